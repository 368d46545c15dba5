#pragma once
// The level editor's scene, "EditScene": the board painter beside a palette, and the level
// files of the text tree (one JSON file a level, one folder an episode, see LevelFiles). The
// handler loads a level onto the board and into the conditions, saves them back, inserts,
// appends, swaps, copies and deletes level files of the episode, keeps the brush, cycles the
// data set and leaves to the level map. Questions and errors go to the designer as system
// alerts; the ones that destroy a level ask first.
//
// The scene exists only when the game runs as the editor (LevelEditorArea); no screen of the
// game leads here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/Level.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "scene/IHandlerBase.h"
#include "tools/level_editor/LevelGenerator.h"

class BubbleHandler;
class EditCtrl;
class EditLevelConditions;
namespace rt {
class Camera;
class SpriteRenderer;
class TextMesh;
}  // namespace rt

class EditSceneHandler : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(EditSceneHandler, rt::Component, "EditSceneHandler")
public:
    static constexpr const char* SCENE_NAME = "EditScene";
    // A palette entry whose colour is KEEP leaves the brush's colour as it was.
    static constexpr int32_t KEEP = -1;
    struct PaletteEntry {
        const char* handler;
        int32_t color;
        int32_t kind;
    };
    static constexpr std::array<PaletteEntry, 29> PALETTE{{
        {"OnClickRamdomColor", 99, 0},
        {"OnClickRed", 0, 0},
        {"OnClickGreen", 1, 0},
        {"OnClickBlue", 2, 0},
        {"OnClickYellow", 3, 0},
        {"OnClickPurple", 4, 0},
        {"OnClickOrange", 5, 0},
        {"OnClickRandomDuo", 99, 11},
        {"OnClickGhostEnable", KEEP, 20},
        {"OnClickGhostDisable", KEEP, 21},
        {"OnClickFire", 0, 7},
        {"OnClickLightning", 0, 5},
        {"OnClickMetal", 0, 1},
        {"OnClickIce", 0, 2},
        {"OnClickSpike", 0, 3},
        {"OnClickMorph", 0, 4},
        {"OnClickRainbow", 0, 8},
        {"OnClickCloud", 0, 9},
        {"OnClickSpikeEnable", 0, 30},
        {"OnClickSpikeDisable", 0, 31},
        {"OnClickWood1", 0, 10},
        {"OnClickWood2", 1, 10},
        {"OnClickWood3", 2, 10},
        {"OnClickPlus", KEEP, 60},
        {"OnClickMinus", KEEP, 61},
        {"OnClickPaint", KEEP, 62},
        {"OnClickChain", KEEP, 13},
        {"OnClickMagic", KEEP, 22},
        {"OnClickWaterballoon", KEEP, 32},
    }};

    static void BindHandlers(rt::HandlerTable& h);
    // The scene's member under the screens' root: its camera, the board with its own camera on
    // the left, the palette and buttons on the right (EditSceneLayout.cpp).
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);
    // The layer of the palette's objects: the scene camera draws only it, the board's camera
    // only the board.
    static constexpr int PANEL_LAYER = 5;

    // --- set in the scene ---------------------------------------------------------------------------
    rt::Ref<rt::Camera> cam;
    rt::Ref<rt::GameObject> curtain;
    rt::Ref<EditCtrl> editCtrl;
    rt::Ref<EditLevelConditions> conditions;
    rt::Ref<BubbleHandler> currentBubble;  // the brush's preview
    rt::Ref<rt::GameObject> btn;           // the palette and the buttons
    rt::Ref<rt::TextMesh> dataSet;
    rt::Ref<rt::TextMesh> levelIndex;

    std::shared_ptr<Data::Level> level;  // the loaded level, or none
    std::vector<std::string> dataSetNames;

    // --- the scene ------------------------------------------------------------------------------------
    void DoDataExchange() override {}
    void OnEnterScene(const rt::Value& param) override;
    void OnLeaveScene() override;
    void OnEscape();

    // The palette beside the board, by the camera's shape: x -0.7 from an aspect of 0.6 on,
    // else 1.1; the board's camera takes the screen left of it.
    void PlaceButtonPanel(float aspect);

    // --- commands of the conditions ---------------------------------------------------------------
    void OnLevelLoad(int32_t unused);
    void OnNew();
    void OnAdd();
    void OnSaveLevel();
    void OnChangeLevel(int32_t a, int32_t b);
    void OnCopyLevel(int32_t to, int32_t from);
    void OnDeleteLevel();
    // The tools' commands: validation and the star-1 score, the overview, the pattern
    // generator and its two viewers (EditSceneTools.cpp).
    void OnStarCheck();
    void OnMakeLevelInfo();
    void OnGenerator();
    void OnRandomGenerator();
    void OnGetRandomGeneratorLevel();

    // --- test play -----------------------------------------------------------------------------------
    // Saves the level (as Save "update" does), loads it back, makes it the current level and
    // plays it in "PlayScene" in edit mode, which leads back here. A failed save plays nothing.
    void OnClickPlay();
    static constexpr const char* PLAY_SCENE_NAME = "PlayScene";

    // --- the docked panel ------------------------------------------------------------------------------
    // The share of the screen's width, from the left edge, that the condition panel covers in
    // the window (0 headless: no panel is drawn and the board keeps its room).
    void SetDockedPanelShare(float share);
    float dockedPanelShare() const { return dockShare_; }

    // --- buttons -------------------------------------------------------------------------------------
    void OnClickClear();
    void OnClickLeft();
    void OnClickRight();
    void OnClickDataSet();
    // The palette button PALETTE[I].
    template <size_t I>
    void OnClickPalette() {
        SetBrush(PALETTE[I]);
    }
    void SetBrush(const PaletteEntry& entry);

    // --- the level files ------------------------------------------------------------------------------
    // Loads the level file of the conditions' (E, L) onto the board and into the conditions; a
    // missing file leaves both as they were.
    void LoadLevel();
    // Puts a level on the board and its conditions into the panel (no file is touched).
    void ShowLevel(const std::shared_ptr<Data::Level>& shown);
    // The highest level number of the episode folder when the folder holds exactly the files
    // 1.txt to N.txt; none (after the folder alert) otherwise.
    std::optional<int32_t> GetLastNumber();
    // "new" (after the last level), "add" (at L, later levels move up) or "update" (level L).
    bool Save(std::string_view type);
    // A new level record of the conditions and the board.
    std::shared_ptr<Data::Level> GetLevel() const;
    void ChangeLevel(int32_t a, int32_t b);
    void CopyLevel(int32_t to, int32_t from);
    void DeleteLevel();

    // The file of level `l` of the edited episode in the active data set; none, after an alert,
    // when the data-set name cannot be a folder.
    std::optional<std::string> LevelPath(int32_t l);
    std::optional<std::string> EpisodeFolder();

    // The button panel's layout (the palette's columns follow the room beside the board).
    void ArrangePanel();

private:
    // The message box of the platform; `answer` gets true for the positive button.
    void Alert(const std::string& title, const std::string& message, const std::string& positive,
               const std::string& negative = {}, std::function<void(bool)> answer = {});
    void MissingFileAlert(const std::string& path);
    void RefreshPreview();
    void ShowDataSet();
    void Subscribe();
    void Unsubscribe();
    std::shared_ptr<Data::Level> ReadOrAlert(const std::string& path);
    bool WriteOrAlert(const std::string& path, Data::Level& record);
    bool CopyOrAlert(const std::string& from, const std::string& to);

    template <size_t... I>
    static void BindPalette(rt::HandlerTable& h, std::index_sequence<I...>) {
        (h.Add(PALETTE[I].handler, &EditSceneHandler::OnClickPalette<I>), ...);
    }

    std::vector<std::pair<int, int>> subscriptions_;  // (event slot, id)

    // --- layout (EditSceneLayout.cpp) ---
    std::vector<rt::Ref<rt::GameObject>> paletteButtons_;  // in PALETTE order
    std::vector<rt::Ref<rt::GameObject>> actionButtons_;
    rt::Ref<rt::GameObject> selection_;  // the frame behind the brush's palette button
    rt::Ref<rt::GameObject> header_;
    rt::Ref<rt::GameObject> help_;
    rt::Ref<rt::GameObject> brushCaption_;
    rt::Ref<rt::TextMesh> brushName_;
    rt::Ref<rt::SpriteRenderer> previewMark_;
    rt::Vec3 previewScale_{1, 1, 1};
    size_t selected_ = 1;
    float dockShare_ = 0;
    int overlayPanel_ = 0;  // the condition panel's drawing in the window's overlay, 0: none

    // --- tools (EditSceneTools.cpp) ---
    // The generator and its cache of generated packages, kept while the scene lives.
    LevelGenerator generator_;
};
