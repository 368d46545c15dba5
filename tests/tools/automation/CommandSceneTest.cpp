// The screen commands: popups, scene changes and engine-scene loads, all by registered names.
#include "CommandTestFixture.h"
#include "runtime/kernel/SceneManager.h"

namespace plk::test {
namespace {

// Runs the screen commands through the fixture's Run, which takes one step of a command and
// returns the whole response text. Each test then checks that text together with what Scene
// reports as its current scene and top popup. A refused command has to leave both as they were, so
// the failure cases look at the state again after some frames. Tests of delayed changes count
// frames, because a command answers before its change is complete.
class CommandSceneTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        BuildScreens({"LevelScene", "PlayScene"}, {"ReadyPopup", "SettingPopup"});
        // One frame follows the change, so every test body starts with LevelScene current and no
        // popup open.
        Scene::ChangeTo("LevelScene");
        Frames(1);
    }
};

TEST_F(CommandSceneTest, OpenAndClosePopupAnswerThePopupOnTop) {
    EXPECT_EQ(Run("ClosePopup"), R"({"status":"0","value":""})");  // none open: nothing changes
    EXPECT_EQ(Run("OpenPopup", {{"popup", "ReadyPopup"}}), R"({"status":"0","value":"ReadyPopup"})");
    EXPECT_EQ(Run("OpenPopup", {{"popup", "SettingPopup"}}), R"({"status":"0","value":"SettingPopup"})");
    // An unknown popup is a normal answer with status 0 and a failure text, not status 13.
    // SettingPopup stays on top, so the next ClosePopup removes it and answers ReadyPopup, the one
    // left showing.
    EXPECT_EQ(Run("OpenPopup", {{"popup", "../NoSuchPopup"}}), R"({"status":"0","value":"Popup Open failed"})");
    EXPECT_EQ(Run("ClosePopup"), R"({"status":"0","value":"ReadyPopup"})");
    EXPECT_EQ(Run("ClosePopup"), R"({"status":"0","value":""})");
    EXPECT_EQ(TopPopup(), "<none>");
}

TEST_F(CommandSceneTest, ChangeSceneClosesEveryPopupThenChangesWithItsParameter) {
    Scene::ShowPopup("ReadyPopup");
    Scene::ShowPopup("SettingPopup");
    // The answer comes in the first step, before the change has happened. The frames below carry
    // it out.
    EXPECT_EQ(Run("ChangeScene", {{"scene", "PlayScene"}, {"param", {{"level", 7}, {"hard", true}}}}),
              R"({"status":"0","value":""})");
    // The top popup closes at once, the next 0.3 s later, the scene 0.3 s after that.
    EXPECT_EQ(TopPopup(), "ReadyPopup");
    // The 0.3 s wait has to end after frame 17 and by frame 19, which fits 18 frames of 1/60 s.
    Frames(17);
    EXPECT_EQ(TopPopup(), "ReadyPopup");
    Frames(2);
    EXPECT_EQ(TopPopup(), "<none>");
    EXPECT_EQ(Current(), "LevelScene");
    Frames(19);
    EXPECT_EQ(Current(), "PlayScene");
    auto play = Handler<CommandTestScreen>("PlayScene");
    // Exactly one entry is required: it guards the index below and shows that the screen was
    // entered once.
    ASSERT_EQ(play->params.size(), 1u);
    EXPECT_EQ(rt::ToJson(play->params[0]).dump(), R"({"level":7,"hard":true})");
}

TEST_F(CommandSceneTest, ASceneEndingInPopupIsShownOverTheCurrentScene) {
    // The ending "Popup" sends the name to the popups, and the popup is up without a frame being
    // run.
    EXPECT_EQ(Value("ChangeScene", {{"scene", "ReadyPopup"}, {"param", "stage-3"}}), "");
    EXPECT_EQ(TopPopup(), "ReadyPopup");
    EXPECT_EQ(Current(), "LevelScene");
    auto ready = Handler<CommandTestPopup>("ReadyPopup");
    ASSERT_EQ(ready->params.size(), 1u);
    EXPECT_EQ(ready->params[0].asString(), "stage-3");
}

TEST_F(CommandSceneTest, UnknownNamesChangeNothing) {
    // The second name takes the popup ending yet fails with the same message as a screen. In the
    // third the screen exists, but the unknown engine scene stops the whole command.
    const std::pair<QTR::Json, const char*> cases[] = {
        {{{"scene", "NoScene"}}, "ChangeScene - no screen named NoScene"},
        {{{"scene", "../etc/passwdPopup"}}, "ChangeScene - no screen named ../etc/passwdPopup"},
        {{{"scene", "PlayScene"}, {"engineScene", "/tmp/evil"}}, "ChangeScene - no engine scene named /tmp/evil"},
    };
    for (const auto& [params, message] : cases) {
        SCOPED_TRACE(message);
        // Step gives status 0 to whatever Process() returns, so status 13 here means that the
        // command threw.
        EXPECT_EQ(Run("ChangeScene", params), std::string(R"({"status":"13","value":")") + message + "\"}");
    }
    // 40 frames outlast the 38 that the change with two popups needed above, so a late change
    // would show.
    Frames(40);
    EXPECT_EQ(Current(), "LevelScene");
    EXPECT_EQ(TopPopup(), "<none>");
}

TEST_F(CommandSceneTest, AParamNestedTooDeeplyIsALoggedFailure) {
    QTR::Json deep = 1;
    // Wraps the number in 100 arrays, well past the limit of 32.
    for (int i = 0; i < 100; ++i) deep = QTR::Json::array({std::move(deep)});
    std::vector<std::string> warnings;
    // The sink writes to a local vector by reference, so it has to be removed before the test
    // returns.
    const int sink = rt::Log::AddSink([&](const rt::LogLine& line) {
        if (line.level == rt::LogLevel::Warning) warnings.push_back(line.text);
    });
    EXPECT_EQ(Run("ChangeScene", {{"scene", "PlayScene"}, {"param", deep}}),
              R"({"status":"13","value":"ChangeScene - malformed param: nested deeper than 32"})");
    rt::Log::RemoveSink(sink);
    EXPECT_EQ(warnings, std::vector<std::string>{"ChangeScene - malformed param: nested deeper than 32"});
    Frames(5);
    EXPECT_EQ(Current(), "LevelScene");
}

TEST_F(CommandSceneTest, LoadLevelTakesOnlyRegisteredNamesAndBuildIndices) {
    int builtA = 0, builtB = 0;
    rt::SceneManager::Register(
        "Alpha", [&] { ++builtA; }, 0);
    rt::SceneManager::Register(
        "Beta", [&] { ++builtB; }, 1);
    EXPECT_EQ(Run("LoadLevel", {{"name", "Beta"}}), R"({"status":"0","value":""})");
    Frames(1);
    EXPECT_EQ(builtB, 1);
    // An empty name counts as no name, and the index decides.
    EXPECT_EQ(Run("LoadLevel", {{"name", ""}, {"index", 0}}), R"({"status":"0","value":""})");
    Frames(1);
    EXPECT_EQ(builtA, 1);
    EXPECT_EQ(Run("LoadLevel", {{"name", "Gamma"}}),
              R"({"status":"13","value":"LoadLevel - no engine scene named Gamma"})");
    EXPECT_EQ(Run("LoadLevel", {{"index", "7"}}),
              R"({"status":"13","value":"LoadLevel - no engine scene with build index 7"})");
    // "1x" must not be read as 1, which would load Beta.
    EXPECT_EQ(Run("LoadLevel", {{"index", "1x"}}),
              R"({"status":"13","value":"LoadLevel - no engine scene with build index 1x"})");
    EXPECT_EQ(Run("LoadLevel"), R"({"status":"13","value":"LoadLevel - no engine scene with build index "})");
    Frames(1);
    // Still one build each: none of the four refused loads ran a builder.
    EXPECT_EQ(builtA + builtB, 2);
}

}  // namespace
}  // namespace plk::test
