/*
 * Builds a string of cell digits from InputManager's pointer events and runs the action registered
 * under exactly that string. Start subscribes the three handlers, which capture this, so OnDestroy
 * has to remove them.
 */
#include "input/InputPatternManager.h"

#include "input/InputManager.h"

int InputPatternManager::RegisterPattern(const std::string& p, Action action) {
    if (!action || p.empty()) return 0;
    auto inst = Instance();
    if (!inst || inst->map.count(p)) return 0;
    // Tokens count up from 1, so 0 is free to mean refused, and an old token can't remove a later
    // registration of the same pattern.
    const int token = ++lastToken_;
    inst->map[p] = {token, std::move(action)};
    return token;
}

void InputPatternManager::UnRegisterPattern(const std::string& p, int token) {
    auto inst = Instance();
    if (!inst) return;
    auto it = inst->map.find(p);
    if (it != inst->map.end() && it->second.token == token) inst->map.erase(it);
}

void InputPatternManager::Start() {
    if (!viewCamera) viewCamera = rt::Camera::main();
    downId_ = InputManager::onMouseDown.Add([this](rt::Vec3 p) { Down(p); });
    dragId_ = InputManager::onMouseDrag.Add([this](rt::Vec3 p) { Drag(p); });
    upId_ = InputManager::onMouseUp.Add([this](rt::Vec3 p) { Up(p); });
}

void InputPatternManager::OnDestroy() {
    InputManager::onMouseDown.Remove(downId_);
    InputManager::onMouseDrag.Remove(dragId_);
    InputManager::onMouseUp.Remove(upId_);
}

int InputPatternManager::CellOf(rt::Vec3 screen) const {
    const rt::Camera* cam = viewCamera.get();
    if (!cam) return -1;
    const rt::Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    const rt::Vec3 c = cam->transform().position();
    const float dx = w.x - c.x, dy = w.y - c.y;
    const float h = cam->orthographicSize(), a = h * cam->aspect();
    const int col = dx < -a / 3 ? -1 : (dx < a / 3 ? 0 : 1);
    const int row = dy < -h / 3 ? -1 : (dy < h / 3 ? 0 : 1);
    const rt::Vec2 centre{col * 2 * a / 3, row * 2 * h / 3};
    // With h = 5 and aspect 0.5, a is 2.5 and the radius 0.75; a point at (-1.6, 0.1) gives column
    // -1, row 0 and so cell 4.
    if ((rt::Vec2{dx, dy} - centre).Length() < (a + h) / 10) return col + 3 * row + 5;
    return -1;
}

void InputPatternManager::Down(rt::Vec3 p) {
    // A press between cells leaves -1 here, which makes Drag and Up ignore the rest of the
    // gesture.
    patternIndex = CellOf(p);
    if (patternIndex >= 0) pattern = std::to_string(patternIndex);
}

void InputPatternManager::Drag(rt::Vec3 p) {
    if (patternIndex < 0) return;
    const int cell = CellOf(p);
    // Gaps add nothing, and neither does coming back to the cell just left; 1 to 2 and back to 1
    // gives "121".
    if (cell >= 0 && cell != patternIndex) {
        pattern += std::to_string(cell);
        patternIndex = cell;
    }
}

void InputPatternManager::Up(rt::Vec3 p) {
    if (patternIndex < 0 || CellOf(p) < 0) return;
    auto it = map.find(pattern);
    if (it != map.end() && it->second.action) it->second.action();
}
