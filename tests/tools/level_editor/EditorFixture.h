#pragma once
// The editor's tests: the screens' world with the "EditScene" member built and entered, a
// temporary project root for the level text tree, and helpers that write and read level files
// there. Alerts are answered by the headless automatic answer (positive unless a test says
// otherwise) a frame after they are shown; every alert is also recorded.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/LinuxExt.h"
#include "data/DataContainer.h"
#include "data/Level.h"
#include "data/TextForm.h"
#include "pool/VHPool.h"
#include "runtime/input/Input.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/render/Camera.h"
#include "runtime/services/NativeAlert.h"
#include "screens/ScreensFixture.h"
#include "tools/level_editor/EditCtrl.h"
#include "tools/level_editor/EditLevelConditions.h"
#include "tools/level_editor/EditSceneHandler.h"
#include "tools/level_editor/LevelEditorArea.h"
#include "tools/level_editor/LevelFiles.h"
#include "util/Coordinate.h"

namespace plk::test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class EditorTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        char pattern[] = "/tmp/plk-editor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        LevelFiles::SetProjectRoot(root.string());
        DataContainer::SetPostfix("");
        rt::NativeAlert::Reset();
        // An alert a test left unanswered would keep the platform's one alert slot taken.
        Vornhale::Native::LinuxExt::Reset();
        rt::ScriptedInput::Get().Clear();
        LevelEditorArea::RegisterTemplates();
        Scene::SetTransitionName("Delay");
        Scene::SetSceneChangeTime(0);
        member = EditSceneHandler::Build(gameRoot);
        levelScene = BuildMember<RecordingScene>(gameRoot, "LevelScene", 1)->GetComponent<RecordingScene>();
        InitScenes();
        handler = member->GetComponent<EditSceneHandler>();
        conditions = handler->conditions;
        ctrl = handler->editCtrl;
    }
    void TearDown() override {
        rt::ScriptedInput::Get().Clear();
        rt::NativeAlert::Reset();
        Vornhale::Native::LinuxExt::Reset();
        LevelFiles::Reset();
        DataContainer::SetPostfix("");
        std::error_code ec;
        fs::remove_all(root, ec);
        ScreensTest::TearDown();
    }

    // Enters the scene (the board is emptied and (E, L) loaded).
    void Enter() {
        Scene::ChangeTo(EditSceneHandler::SCENE_NAME);
        Frames(1);
    }

    fs::path Episode(int e) const {
        char name[32];
        std::snprintf(name, sizeof name, "%03d_episode%d", e, e);
        return root / "Assets/Data/text/000_NORMAL" / name;
    }
    // A level file whose only bubble tells the levels apart: colour `tag % 6` at (tag % 11, 0),
    // and whose index and num are the ones it was written with.
    void WriteLevel(int e, int l, int tag) {
        fs::create_directories(Episode(e));
        Data::Level level;
        level.index = l + 20 * e - 20;
        level.num = level.index - 1;
        level.bubbles = std::vector<std::shared_ptr<Data::Bubble>>{
            std::make_shared<Data::Bubble>(Data::Bubble{tag % 11, 0, tag % 6, 0})};
        level.boardCondition->moveCount = 10 + tag;
        // Every colour a tag can paint, so that each written level passes the editor's checks.
        level.boardCondition->color = std::vector<int32_t>{0, 1, 2, 3, 4, 5};
        std::ofstream(Episode(e) / (std::to_string(l) + ".txt")) << Data::TextForm::WriteLevel(level);
    }
    void WriteEpisode(int e, int count) {
        for (int l = 1; l <= count; ++l) WriteLevel(e, l, l);
    }
    std::shared_ptr<Data::Level> ReadLevel(int e, int l) const {
        return LevelFiles::Read((Episode(e) / (std::to_string(l) + ".txt")).string());
    }
    // The tag a level was written with (its move count minus 10), or -1 when absent.
    int TagOf(int e, int l) const {
        auto level = ReadLevel(e, l);
        return level ? level->boardCondition->moveCount - 10 : -1;
    }
    // Every file below the root with its bytes.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file()) out[fs::relative(entry.path(), root).string()] = ReadText(entry.path());
        return out;
    }
    // Records every alert and answers it with `answer`. The platform shows one alert at a time
    // (a second one while the first is open is dropped), so tests let a frame pass between
    // commands that ask.
    void RecordAlerts(bool positive = true) {
        rt::NativeAlert::SetPresenter([this, positive](const rt::AlertRequest& r, rt::NativeAlert::Callback done) {
            alerts.push_back(r);
            done({false,
                  positive ? r.positiveButton : (r.negativeButton.empty() ? r.positiveButton : r.negativeButton)});
        });
    }

    fs::path root;
    rt::Ref<rt::GameObject> member;
    rt::Ref<EditSceneHandler> handler;
    rt::Ref<EditLevelConditions> conditions;
    rt::Ref<EditCtrl> ctrl;
    rt::Ref<RecordingScene> levelScene;
    std::vector<rt::AlertRequest> alerts;
};

}  // namespace plk::test
