/*
 * Keeps the overlay's drawings and the host's callbacks in one state object, shared by
 * registration, coordinate mapping and DrawAll. Without a host, mapping falls back to a plain flip
 * and a scale of 1. A reset of the world drops the drawings but carries the host over, while Reset
 * clears both.
 */
#include "runtime/render/OverlayUI.h"

#include <utility>
#include <vector>

#include "runtime/kernel/Resets.h"
#include "runtime/render/Screen.h"

namespace rt {
namespace {

struct State {
    std::vector<std::pair<int, OverlayUI::Draw>> draws;
    int nextId = 1;
    bool hosted = false;
    OverlayUI::Host host;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

int OverlayUI::Add(Draw draw) {
    // Ids keep counting up across a reset of the world, so an old id cannot remove a newer
    // drawing; only Reset starts again at 1.
    const int id = S().nextId++;
    S().draws.emplace_back(id, std::move(draw));
    return id;
}

void OverlayUI::Remove(int id) {
    auto& draws = S().draws;
    for (auto it = draws.begin(); it != draws.end(); ++it)
        if (it->first == id) {
            draws.erase(it);
            return;
        }
}

size_t OverlayUI::Count() { return S().draws.size(); }

bool OverlayUI::Hosted() { return S().hosted; }

Vec2 OverlayUI::FromScreen(Vec2 p) {
    if (S().hosted && S().host.fromScreen) return S().host.fromScreen(p);
    // On a screen 720 high, y = 700 from the bottom becomes 20 from the top.
    return {p.x, static_cast<float>(Screen::height()) - p.y};
}

float OverlayUI::Scale() { return S().hosted && S().host.scale ? S().host.scale() : 1.0f; }

bool OverlayUI::ReachesGame(const InputEvent& e, Capture capture) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::PointerUp:
        case T::PointerCancel:
        case T::MouseUp:
        case T::KeyUp: return true;
        case T::PointerDown:
        case T::PointerMove:
        case T::MouseMove:
        case T::MouseDown:
        case T::Scroll: return !capture.pointer;
        case T::KeyDown: return !capture.keyboard;
    }
    return true;
}

void OverlayUI::SetHost(Host host) {
    S().host = std::move(host);
    S().hosted = true;
}

void OverlayUI::ClearHost() {
    S().host = {};
    S().hosted = false;
}

void OverlayUI::DrawAll() {
    // A drawing may remove itself (its scene was left from a panel button): run a copy.
    const auto draws = S().draws;
    // A drawing removed by an earlier one still runs this time, and one added during the run waits
    // for the next call.
    for (const auto& [id, draw] : draws)
        if (draw) draw();
}

void OverlayUI::Reset() { S() = State{}; }

[[maybe_unused]] const bool kOverlayReset = Resets::Add("OverlayUI", [] {
    // The window, when there is one, stays its host across a reset of the world.
    const bool hosted = S().hosted;
    OverlayUI::Host host = S().host;
    S().draws.clear();
    S().hosted = hosted;
    S().host = std::move(host);
});

}  // namespace rt
