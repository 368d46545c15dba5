#pragma once
// The level being edited and its conditions, as the designer types them beside the board:
// which level (episode E, level L), its move count, difficulty class, colours in play, fixed
// start colours and star scores, and which generator package the viewer draws from. It holds
// data only and reads no files; its commands raise events that the editor scene subscribes to
// while it is shown, so a command given while no scene listens does nothing.
//
// In the window the panel is drawn by EditConditionsPanel; headless (tests) the fields are set
// and the commands called directly.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/Event.h"
#include "runtime/kernel/Object.h"

// Which generator package the viewer draws from; the lower-case value name is the package's
// name, "all" meaning every package.
enum class GENERATOR_PACKAGE_NAME : int32_t {
    ALL = 0,
    HEXA = 1,
    QUAD = 2,
    TRI = 3,
    VER = 4,
    HEXA_QUAD = 5,
    HEXA_TRI = 6,
    HEXA_VER = 7,
    QUAD_TRI = 8,
    QUAD_VER = 9,
    TRI_VER = 10,
};

namespace GeneratorPackage {
inline constexpr std::array<std::string_view, 11> NAMES{
    "all", "hexa", "quad", "tri", "ver", "hexa_quad", "hexa_tri", "hexa_ver", "quad_tri", "quad_ver", "tri_ver"};
// The package name of a choice ("all" for ALL); empty for a value outside the list.
std::string_view Name(GENERATOR_PACKAGE_NAME choice);
}  // namespace GeneratorPackage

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
    std::string packageTextName;
    GENERATOR_PACKAGE_NAME selectGeneratorPackageName = GENERATOR_PACKAGE_NAME::ALL;

    rt::Event<int32_t> OnLevelLoad;
    rt::Event<> OnDeleteLevel;
    rt::Event<int32_t, int32_t> OnChangeLevel;
    rt::Event<> OnNew;
    rt::Event<> OnAdd;
    rt::Event<> OnSaveLevel;
    rt::Event<int32_t, int32_t> OnCopyLevel;
    rt::Event<> OnStarCheck;
    rt::Event<> OnMakeLevelInfo;
    rt::Event<> OnGenerator;
    rt::Event<> OnRandomGenerator;
    rt::Event<> OnGetRandomGeneratorLevel;

    void LoadLevel(int32_t index) { OnLevelLoad.Invoke(index); }
    void ChangeLevel(int32_t level1, int32_t level2) { OnChangeLevel.Invoke(level1, level2); }
    void DeleteLevel() { OnDeleteLevel.Invoke(); }
    void New() { OnNew.Invoke(); }
    void Add() { OnAdd.Invoke(); }
    void SaveLevel() { OnSaveLevel.Invoke(); }
    void CopyLevel(int32_t toLevelNumber, int32_t fromLevelNumber) {
        OnCopyLevel.Invoke(toLevelNumber, fromLevelNumber);
    }
    void StarCheck() { OnStarCheck.Invoke(); }
    void MakeLevelInfo() { OnMakeLevelInfo.Invoke(); }
    void Generator() { OnGenerator.Invoke(); }
    void RandomGenerator() { OnRandomGenerator.Invoke(); }
    void GetRandomGeneratorLevel() { OnGetRandomGeneratorLevel.Invoke(); }

    // The conditions of a new level: 40 moves, class 0, colours 0 to 3, start colours red and
    // green, no star scores. Which level is edited, and the generator choice, stay.
    void Init();
};
