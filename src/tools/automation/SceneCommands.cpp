// The screen commands: popups, scene changes and engine-scene loads. Every name they take is
// looked up in the scene manager's caches or the engine-scene registry before anything moves.
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/time/Routine.h"
#include "scene/Scene.h"
#include "tools/automation/Requests.h"
#include "util/TaskManager.h"

namespace QTR::Requests {

namespace {

// The length test must come first: for a text shorter than the ending, the subtraction would wrap
// round and compare would throw.
bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Deeper than any screen's parameter; the conversion to a value recurses once a level.
constexpr size_t kMaxParamDepth = 32;

// Walks the value with its own stack instead of recursing, so measuring a deep value cannot itself
// use up the call stack. A scalar or an empty array counts 1, and [[5]] counts 3.
size_t Depth(const Json& root) {
    size_t deepest = 0;
    std::vector<std::pair<const Json*, size_t>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [j, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        // One value past the limit settles the matter, so the walk ends there: the result is then
        // 33, not the true depth.
        if (depth > kMaxParamDepth) break;
        if (j->is_structured())
            for (const Json& child : *j) stack.emplace_back(&child, depth + 1);
    }
    return deepest;
}

std::string TopPopupName() {
    rt::Ref<rt::GameObject> top = Scene::CurrentPopup();
    return top ? top->name() : std::string();
}

// The arguments are taken by value because the coroutine keeps them across its waits, when the
// Process that started it has returned and its strings are gone.
rt::Task ChangeSceneRoutine(std::string scene, std::string engineScene, rt::Value param) {
    // The current popup is looked up afresh on each turn, so stacked popups go one after another
    // and the change below starts only once none is left.
    for (rt::Ref<rt::GameObject> popup = Scene::CurrentPopup(); popup; popup = Scene::CurrentPopup()) {
        // A refusal (another popup closing or showing) is asked again after the wait.
        Scene::ClosePopup(popup->name());
        co_await rt::WaitSeconds{ChangeScene::kPopupCloseWait};
    }
    // The order matches the checks in ChangeScene::Process: an engine scene wins, and only without
    // one does the ending of the name choose between popup and screen.
    if (!engineScene.empty())
        Scene::ChangeEngineScene(engineScene, scene, param, "Loading");
    else if (EndsWith(scene, "Popup"))
        Scene::ShowPopup(scene, param);
    else
        Scene::ChangeTo(scene, param);
}

}  // namespace

// All checks run before the routine starts, so a refused command has closed no popup. The answer
// only says that the routine was started, not that the new screen has been reached.
std::optional<JobResponse> ChangeScene::Process() {
    const std::string scene = Text("scene").value_or("");
    const std::string engineScene = Text("engineScene").value_or("");
    if (!engineScene.empty()) {
        if (!rt::SceneManager::IsRegistered(engineScene))
            throw std::runtime_error("ChangeScene - no engine scene named " + engineScene);
    } else if (EndsWith(scene, "Popup") ? !Scene::FindPopupMember(scene) : !Scene::FindSceneMember(scene)) {
        throw std::runtime_error("ChangeScene - no screen named " + scene);
    }
    // The parameter travels as a value; the entered screen checks its shape.
    rt::Value param;
    if (auto it = Data().find("param"); it != Data().end()) {
        std::string problem;
        // Measured before the conversion, since running out of stack in there would not arrive as
        // an exception that the handler below could catch.
        if (Depth(*it) > kMaxParamDepth) {
            problem = "nested deeper than " + std::to_string(kMaxParamDepth);
        } else {
            try {
                param = rt::FromJson(*it);
            } catch (const std::exception& e) {
                problem = e.what();
            }
        }
        if (!problem.empty()) {
            rt::Log::Warning("ChangeScene - malformed param: " + problem);
            throw std::runtime_error("ChangeScene - malformed param: " + problem);
        }
    }
    TaskManager::StartRoutine(ChangeSceneRoutine(scene, engineScene, std::move(param)));
    return Responses::StringResponse();
}

// With nothing open this is a plain success. Otherwise the answer names the popup that is current
// right after the close was asked for, or is empty.
std::optional<JobResponse> ClosePopup::Process() {
    rt::Ref<rt::GameObject> top = Scene::CurrentPopup();
    if (!top) return Responses::StringResponse();
    Scene::ClosePopup(top->name());
    return Responses::StringResponse(TopPopupName());
}

// A refused popup is reported as ordinary answer text, not as an exception, so a driver has to
// compare the text.
std::optional<JobResponse> OpenPopup::Process() {
    const std::string name = Text("popup").value_or("");
    if (!Scene::ShowPopup(name)) return Responses::StringResponse("Popup Open failed");
    return Responses::StringResponse(TopPopupName());
}

// The name wins: the index is read only when the name is missing or empty.
std::optional<JobResponse> LoadLevel::Process() {
    const std::string name = Text("name").value_or("");
    if (!name.empty()) {
        if (!rt::SceneManager::IsRegistered(name))
            throw std::runtime_error("LoadLevel - no engine scene named " + name);
        rt::SceneManager::LoadScene(name);
        return Responses::StringResponse();
    }
    const std::string index = Text("index").value_or("");
    int buildIndex = -1;
    auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), buildIndex);
    // The whole text has to be a number that fits an int: "3" passes, while "3a" leaves a rest and
    // "+3" or " 3" is not parsed at all.
    bool known = !index.empty() && ec == std::errc() && end == index.data() + index.size();
    if (known) {
        known = false;
        for (const rt::SceneInfo& s : rt::SceneManager::Registered()) known = known || s.buildIndex == buildIndex;
    }
    if (!known) throw std::runtime_error("LoadLevel - no engine scene with build index " + index);
    rt::SceneManager::LoadScene(buildIndex);
    return Responses::StringResponse();
}

}  // namespace QTR::Requests
