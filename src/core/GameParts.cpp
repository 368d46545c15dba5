/*
 * Keeps three lists of named builder functions and runs them on request in the order they were
 * added. Registration only stores a builder; nothing is made until a Build call, which passes
 * screens and popups the root they belong under.
 */
#include "core/GameParts.h"

#include <utility>

#include "runtime/kernel/Resets.h"

namespace {

struct Object {
    std::string name;
    GameParts::BuildObject build;
    GameParts::Place place;
};

struct Member {
    std::string name;
    GameParts::BuildMember build;
};

struct Parts {
    std::vector<Object> objects;
    std::vector<Member> screens;
    std::vector<Member> popups;
};

// Constructed on first use, so a call made during static initialization still finds the lists
// ready.
Parts& P() {
    static Parts p;
    return p;
}

std::vector<std::string> NamesOf(const std::vector<Member>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.name);
    return out;
}

}  // namespace

void GameParts::AddObject(std::string name, BuildObject build, Place place) {
    P().objects.push_back({std::move(name), std::move(build), place});
}

void GameParts::AddScreen(std::string name, BuildMember build) { P().screens.push_back({std::move(name), std::move(build)}); }
void GameParts::AddPopup(std::string name, BuildMember build) { P().popups.push_back({std::move(name), std::move(build)}); }

void GameParts::BuildObjects(Place place) {
    // A builder must not register further objects: growing the vector would invalidate this loop's
    // iterators. An empty builder is skipped here, yet ObjectNames still lists its name.
    for (const auto& o : P().objects)
        if (o.place == place && o.build) o.build();
}

void GameParts::BuildScreens(const rt::Ref<rt::GameObject>& root) {
    for (const auto& m : P().screens)
        if (m.build) m.build(root);
}

void GameParts::BuildPopups(const rt::Ref<rt::GameObject>& root) {
    for (const auto& m : P().popups)
        if (m.build) m.build(root);
}

std::vector<std::string> GameParts::ObjectNames(Place place) {
    std::vector<std::string> out;
    for (const auto& o : P().objects)
        if (o.place == place) out.push_back(o.name);
    return out;
}

std::vector<std::string> GameParts::ScreenNames() { return NamesOf(P().screens); }
std::vector<std::string> GameParts::PopupNames() { return NamesOf(P().popups); }

// Adding does not check for duplicates, so without this a second registration would build every
// part twice.
void GameParts::Reset() { P() = Parts{}; }

namespace {
// The composition root registers the parts again at every start.
[[maybe_unused]] const bool kReset = rt::Resets::Add("GameParts", [] { GameParts::Reset(); });
}  // namespace
