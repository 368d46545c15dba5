#pragma once
// The manager's state, shared by the Scene*.cpp files of this folder only.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scene/Scene.h"

namespace scene_detail {

// Members by object name, in the order they were first stored (a later member of the same name
// replaces the earlier one in its place).
class MemberCache {
public:
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    void Put(const std::string& name, rt::Ref<rt::GameObject> member) {
        auto it = index_.find(name);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(member);
            return;
        }
        index_.emplace(name, entries_.size());
        entries_.emplace_back(name, std::move(member));
    }
    bool Contains(std::string_view name) const { return index_.find(std::string(name)) != index_.end(); }
    rt::Ref<rt::GameObject> Find(std::string_view name) const {
        auto it = index_.find(std::string(name));
        return it == index_.end() ? rt::Ref<rt::GameObject>() : entries_[it->second].second;
    }
    const std::vector<std::pair<std::string, rt::Ref<rt::GameObject>>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, rt::Ref<rt::GameObject>>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

struct State {
    rt::Ref<rt::GameObject> currentScene;
    rt::Ref<rt::GameObject> currentPopup;
    bool hasEnteredFirstScene = false;
    MemberCache sceneCache;
    MemberCache popupCache;
    MemberCache overlayCache;
    std::deque<Scene::PopupItem> popupStack;  // back() is the top
    CircularQuene<std::string> sceneHistory{10};
    float popupBaseDepth = 0;
    float sceneChangeTime = 1;
    bool moveBackward = false;
    std::map<std::string, std::shared_ptr<Transition>, std::less<>> transitions;
    std::shared_ptr<Transition> transition;  // the configured one (starts as a separate "Fade")

    // Popups.
    bool isPopupClosing = false;
    int popupShowAnimationCount = 0;
    // Per popup object, a counter bumped by every show and close routine that starts on it: a
    // routine whose popup was shown or closed again meanwhile knows it has been overtaken.
    std::unordered_map<int, unsigned> popupRuns;

    // Overlays, lock, back key.
    bool isLocked = false;
    bool enableAndroidEscapeEvent = false;
    int escapeHookId = 0;
    double passTime = 0;  // summed in double: sixty frames of 1/60 s make a whole second
    rt::Ref<rt::GameObject> blurReplacement;

    State();
};

State& S();

// Logs the missing-key error of a cache lookup.
void LogMissing(std::string_view kind, std::string_view name);

// The curtains of what lies under the popups: the current scene and the active overlays.
void SetSceneAndOverlayCurtains(bool isOn);

}  // namespace scene_detail
