#pragma once
// The tutorial's tests: a play screen member with its real puzzle layout (the controller, its
// camera and queue anchors), the booster buttons and walls the steps point at, a hand-built
// level on the board, the user data and a wallet for the item gifts. The play screen is not
// entered: the controller is made the active one directly, so the play screen's own entry
// does not run.
#include <memory>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "core/Profile.h"
#include "data/DataContainer.h"
#include "data/Level.h"
#include "data/Root.h"
#include "pool/VHPool.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "puzzle/PuzzleLayout.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "screens/Item.h"
#include "screens/PlaySceneHandler.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "screens/TutorialPopupHandler.h"
#include "util/Coordinate.h"
#include "wallet/Tillmoor.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace plk::test {

class TutorialTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        VHPool::Reset();
        PuzzleArea::Register();
        ResetWallet();
        DataContainer::SetPostfix("pavokA");
        logSink_ = rt::Log::AddSink([this](const rt::LogLine& line) { logs.push_back(line.text); });
    }
    void TearDown() override {
        rt::Log::RemoveSink(logSink_);
        ResetWallet();
        DataContainer::SetPostfix("");
        DataContainer::SetData(nullptr);
        Coordinate::PlayPC.reset();
        Coordinate::ChallengePC.reset();
        Coordinate::SetSceneNameSource(nullptr);
        VHPool::Reset();
        rt::Templates::Clear();
        ScreensTest::TearDown();
    }

    static void ResetWallet() {
        Vornhale::Wallet::Reset();
        Vornhale::Store::Tillmoor::Reset();
        Vornhale::Context::Tillmoor.reset();
        Vornhale::Profile::Reset();
    }
    // A wallet with `count` of each booster.
    void WakeWallet(int32_t count) {
        wallet = MakeWallet({{"fire", count}, {"lightning", count}, {"rainbow", count}, {"beam", count}});
    }

    // The play screen's member, its layout and the objects the steps point at. Call before
    // InitScenes; StartPlay switches the member back on after it.
    void BuildPlayScreen() {
        playMember = BuildMember<PlaySceneHandler>(gameRoot, "PlayScene", 1);
        play = playMember->GetComponent<PlaySceneHandler>();
        pc = PuzzleLayout::Build(playMember);
        play->puzzleCtrl = pc;
        play->cam = pc->viewCamera;
        play->leftLine = ScreenKit::Node("leftLine", playMember, {-5.5f, PuzzleLayout::kCameraY, 0});
        play->boxTutorialPosition = ScreenKit::Node("boxTutorialPosition", playMember, {-2, -10.5f, 0});
        const float y = PuzzleLayout::kCameraY - PuzzleLayout::kCameraSize + 1.6f;
        play->fire = Item::Build(playMember, "fire", "icon_fire", {-4.5f, y, -2}, playMember, "OnClickFire");
        play->lightning =
            Item::Build(playMember, "lightning", "icon_lightning", {-1.5f, y, -2}, playMember, "OnClickLightning");
        play->rainbow = Item::Build(playMember, "rainbow", "icon_rainbow", {1.5f, y, -2}, playMember, "OnClickRainbow");
        play->beam = Item::Build(playMember, "beam", "icon_beam", {4.5f, y, -2}, playMember, "OnClickBeam");
    }
    void BuildTutorialPopup() {
        popupMember = Screens::BuildTutorialPopup(popupRoot);
        popup = popupMember->GetComponent<TutorialPopupHandler>();
    }

    // After InitScenes: the play member on again, its controller the active one.
    void StartPlay() {
        playMember->SetActive(true);
        Coordinate::PlayPC = pc;
        Coordinate::SetSceneNameSource([] { return std::string(Coordinate::PLAY_SCENE); });
    }

    // The shown level `shown` (levelNumber shown - 1) with a few rows, loaded and started, and
    // the user data holding it.
    void LoadLevel(int32_t shown) {
        level = std::make_shared<Data::Level>();
        level->levelNumber = shown - 1;
        level->bubbles.emplace();
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x)
                level->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{x, y, (x / 2 + y) % 3, 0}));
        level->boardCondition->color = std::vector<int32_t>{0, 1, 2};
        level->boardCondition->moveCount = 20;
        level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
        if (!data) {
            data = std::make_shared<Data::Root>();
            data->userdata->key = "userdata";
            DataContainer::SetData(data);
        }
        data->currentLevel = level;
        play->currentlevel = level;
        pc->LoadLevel(level.get(), false, false);
        for (int i = 0; i < 600 && pc->IsStart; ++i) Frames(1);
        Frames(31);
        pc->shooterState = ShooterState::Stay;
        pc->GameStart();
    }

    int CountLogs(const std::string& text) const {
        int n = 0;
        for (const std::string& l : logs) n += l == text ? 1 : 0;
        return n;
    }

    // Runs frames until the predicate holds (at most `limit`); whether it held.
    template <class P>
    static bool FramesUntil(P&& done, int limit = 600) {
        for (int n = 0; n < limit && !done(); ++n) Frames(1);
        return done();
    }

    rt::Ref<rt::GameObject> playMember, popupMember;
    rt::Ref<PlaySceneHandler> play;
    rt::Ref<PuzzleCtrl> pc;
    rt::Ref<TutorialPopupHandler> popup;
    rt::Ref<TillmoorContext> wallet;
    std::shared_ptr<Data::Level> level;
    std::shared_ptr<Data::Root> data;
    std::vector<std::string> logs;

private:
    int logSink_ = 0;
};

}  // namespace plk::test
