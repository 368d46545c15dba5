#pragma once
// The level being edited and its conditions, as the designer types them beside the board:
// which level (episode E, level L), its move count, difficulty class, colours in play, fixed
// start colours and star scores. It holds data only and reads no files; its commands raise
// events that the editor scene subscribes to while it is shown, so a command given while no
// scene listens does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/kernel/Event.h"
#include "runtime/kernel/Object.h"

class EditLevelConditions : public rt::Component {
    RT_COMPONENT(EditLevelConditions, rt::Component, "EditLevelConditions")
public:
    int32_t prevEpisodeNumber = 0;
    int32_t prevLevelNumber = 0;
    int32_t episodeNumber = 1;
    int32_t levelNumber = 1;
    std::string author;
    int32_t move = 40;
    int32_t difficulty = 0;
    std::vector<int32_t> color{0, 1, 2, 3};
    std::vector<int32_t> starCount{0, 0, 0};
    std::vector<int32_t> fixedBubble;

    rt::Event<int32_t> OnLevelLoad;
    rt::Event<> OnDeleteLevel;
    rt::Event<int32_t, int32_t> OnChangeLevel;
    rt::Event<> OnNew;
    rt::Event<> OnAdd;
    rt::Event<> OnSaveLevel;
    rt::Event<int32_t, int32_t> OnCopyLevel;

    void LoadLevel(int32_t index) { OnLevelLoad.Invoke(index); }
    void ChangeLevel(int32_t level1, int32_t level2) { OnChangeLevel.Invoke(level1, level2); }
    void DeleteLevel() { OnDeleteLevel.Invoke(); }
    void New() { OnNew.Invoke(); }
    void Add() { OnAdd.Invoke(); }
    void SaveLevel() { OnSaveLevel.Invoke(); }
    void CopyLevel(int32_t toLevelNumber, int32_t fromLevelNumber) {
        OnCopyLevel.Invoke(toLevelNumber, fromLevelNumber);
    }

    // The conditions of a new level: 40 moves, class 0, colours 0 to 3, start colours red and
    // green, no star scores. Which level is edited stays.
    void Init();
};
