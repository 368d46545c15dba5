// The condition panel's model: its twelve commands and their events, what each does to the
// level being edited once the editor scene listens, the conditions of a new level, the
// generator choice's package names, and the room the docked panel takes from the board.
#include <functional>
#include <string>
#include <vector>

#include "runtime/render/OverlayUI.h"
#include "tools/level_editor/EditorFixture.h"

namespace plk::test {
namespace {

using Command = std::function<void(EditLevelConditions&)>;

// Every event of the conditions, recorded as "Name(args)" in the order raised.
void RecordEvents(EditLevelConditions& c, std::vector<std::string>& seen) {
    // Makes a handler for an event without arguments. The inner lambda copies the name pointer,
    // because the parameter is gone by the time the event is raised, but refers to the caller's
    // list, which must outlive every raise.
    auto none = [&seen](const char* name) { return [&seen, name] { seen.emplace_back(std::string(name) + "()"); }; };
    // The same for two numbers, kept in the order they are passed: ChangeLevel(3, 9) is recorded
    // as "OnChangeLevel(3,9)".
    auto two = [&seen](const char* name) {
        return [&seen, name](int32_t a, int32_t b) {
            seen.push_back(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
        };
    };
    c.OnLevelLoad.Add([&seen](int32_t i) { seen.push_back("OnLevelLoad(" + std::to_string(i) + ")"); });
    c.OnDeleteLevel.Add(none("OnDeleteLevel"));
    c.OnChangeLevel.Add(two("OnChangeLevel"));
    c.OnNew.Add(none("OnNew"));
    c.OnAdd.Add(none("OnAdd"));
    c.OnSaveLevel.Add(none("OnSaveLevel"));
    c.OnCopyLevel.Add(two("OnCopyLevel"));
    c.OnStarCheck.Add(none("OnStarCheck"));
    c.OnMakeLevelInfo.Add(none("OnMakeLevelInfo"));
    c.OnGenerator.Add(none("OnGenerator"));
    c.OnRandomGenerator.Add(none("OnRandomGenerator"));
    c.OnGetRandomGeneratorLevel.Add(none("OnGetRandomGeneratorLevel"));
}

// Couples one call with the exact text RecordEvents must write for it. The two numbers of a call
// differ, so arguments passed in the wrong order would show.
struct CommandCase {
    Command run;
    const char* raised;
};

const std::vector<CommandCase>& AllCommands() {
    static const std::vector<CommandCase> cases = {
        {[](EditLevelConditions& c) { c.LoadLevel(7); }, "OnLevelLoad(7)"},
        {[](EditLevelConditions& c) { c.ChangeLevel(3, 9); }, "OnChangeLevel(3,9)"},
        {[](EditLevelConditions& c) { c.DeleteLevel(); }, "OnDeleteLevel()"},
        {[](EditLevelConditions& c) { c.New(); }, "OnNew()"},
        {[](EditLevelConditions& c) { c.Add(); }, "OnAdd()"},
        {[](EditLevelConditions& c) { c.SaveLevel(); }, "OnSaveLevel()"},
        // The target comes first, the source second.
        {[](EditLevelConditions& c) { c.CopyLevel(4, 11); }, "OnCopyLevel(4,11)"},
        {[](EditLevelConditions& c) { c.StarCheck(); }, "OnStarCheck()"},
        {[](EditLevelConditions& c) { c.MakeLevelInfo(); }, "OnMakeLevelInfo()"},
        {[](EditLevelConditions& c) { c.Generator(); }, "OnGenerator()"},
        {[](EditLevelConditions& c) { c.RandomGenerator(); }, "OnRandomGenerator()"},
        {[](EditLevelConditions& c) { c.GetRandomGeneratorLevel(); }, "OnGetRandomGeneratorLevel()"},
    };
    return cases;
}

class ConditionPanelTest : public EditorTest {};

TEST_F(ConditionPanelTest, EachCommandRaisesOnlyItsOwnEventWithItsArguments) {
    // A component of its own, apart from the fixture's conditions, so the handlers added here are
    // the only ones it has.
    rt::Ref<rt::GameObject> go = rt::GameObject::Create("panel");
    rt::Ref<EditLevelConditions> c = go->AddComponent<EditLevelConditions>();
    // Nobody listens yet: every command does nothing (and nothing throws).
    for (const CommandCase& k : AllCommands()) k.run(*c);

    std::vector<std::string> seen;
    RecordEvents(*c, seen);
    for (const CommandCase& k : AllCommands()) {
        // Emptied before each command, so comparing with a list of one entry proves both that the
        // right event came once and that no other came with it.
        seen.clear();
        k.run(*c);
        EXPECT_EQ(seen, std::vector<std::string>{k.raised});
    }
}

TEST_F(ConditionPanelTest, TheSceneListensToAllTwelveEventsOnlyWhileItIsShown) {
    EditLevelConditions& c = *conditions;
    // Counts the handlers of each event. Comparing the whole list with twelve equal numbers
    // catches a single event that was left out or joined twice.
    auto counts = [&c] {
        return std::vector<size_t>{c.OnLevelLoad.size(), c.OnDeleteLevel.size(), c.OnChangeLevel.size(),
                                   c.OnNew.size(), c.OnAdd.size(), c.OnSaveLevel.size(), c.OnCopyLevel.size(),
                                   c.OnStarCheck.size(), c.OnMakeLevelInfo.size(), c.OnGenerator.size(),
                                   c.OnRandomGenerator.size(), c.OnGetRandomGeneratorLevel.size()};
    };
    EXPECT_EQ(counts(), std::vector<size_t>(12, 0));
    Enter();
    EXPECT_EQ(counts(), std::vector<size_t>(12, 1));
    // Entering again (back from a test play) does not listen twice.
    Scene::ChangeTo("LevelScene");
    // The scene change is given a frame, after which every handler must be gone; any that stayed
    // would make the count 2 on the next Enter.
    Frames(1);
    EXPECT_EQ(counts(), std::vector<size_t>(12, 0));
    Enter();
    EXPECT_EQ(counts(), std::vector<size_t>(12, 1));
}

// The seven file commands on an episode of three levels, edited at level 2. A file's tag is the
// one it was written with (-1: no file; 30: a new level's 40 moves); the board's tag is the x of
// its only bubble (0: empty).
struct FileCase {
    const char* name;
    Command run;
    int levelAfter;
    std::vector<int> files;  // levels 1 to 4
    int board;
};

TEST_F(ConditionPanelTest, EachFileCommandChangesTheLevelBeingEdited) {
    // A tag is the move count less 10, so saving 60 moves leaves 50. New appends level 4 and goes
    // there, while add puts the new level at 2 and shifts old 2 and 3 to 3 and 4. Delete closes
    // the gap, so old level 3 becomes level 2 and is shown. Swapping 1 and 3 leaves the board
    // alone, but copying 3 onto 2 reloads it, as 2 is being edited. LoadLevel(0) keeps the level
    // number already set.
    const FileCase cases[] = {
        {"load", [](EditLevelConditions& c) { c.levelNumber = 3, c.LoadLevel(0); }, 3, {1, 2, 3, -1}, 3},
        {"new", [](EditLevelConditions& c) { c.New(); }, 4, {1, 2, 3, 30}, 0},
        {"add", [](EditLevelConditions& c) { c.Add(); }, 2, {1, 30, 2, 3}, 0},
        {"save", [](EditLevelConditions& c) { c.move = 60, c.SaveLevel(); }, 2, {1, 50, 3, -1}, 2},
        {"swap", [](EditLevelConditions& c) { c.ChangeLevel(1, 3); }, 2, {3, 2, 1, -1}, 2},
        {"copy", [](EditLevelConditions& c) { c.CopyLevel(2, 3); }, 2, {1, 3, 3, -1}, 3},
        {"delete", [](EditLevelConditions& c) { c.DeleteLevel(); }, 2, {1, 3, -1, -1}, 3},
    };
    for (const FileCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from the same three files, since the one before may have added, moved
        // or deleted some.
        fs::remove_all(Episode(1));
        WriteEpisode(1, 3);
        conditions->episodeNumber = 1;
        // Set before Enter, because entering loads the level named here: the save and swap cases
        // expect board 2 without any load command.
        conditions->levelNumber = 2;
        Enter();
        k.run(*conditions);
        Frames(3);  // copy and delete ask first; the answer comes a frame later
        EXPECT_EQ(conditions->levelNumber, k.levelAfter);
        std::vector<int> files;
        // Looks one level past the three written, where new and add leave a file and the other
        // commands must not.
        for (int l = 1; l <= 4; ++l) files.push_back(TagOf(1, l));
        EXPECT_EQ(files, k.files);
        const auto bubbles = ctrl->GetBubbles();
        // The new and add cases end with an empty board, which has no first bubble to read.
        EXPECT_EQ(bubbles.empty() ? 0 : bubbles[0]->x, k.board);
        // Leaving the scene drops its listeners, so the next case's Enter starts afresh and a
        // command is not handled twice.
        Scene::ChangeTo("LevelScene");
        Frames(1);
    }
}

TEST_F(ConditionPanelTest, InitGivesTheNewLevelsConditionsWhateverWasLoaded) {
    EditLevelConditions& c = *conditions;
    c.episodeNumber = 4;
    c.levelNumber = 9;
    c.move = 12;
    c.difficulty = 3;
    c.color = {5};
    c.starCount = {1, 2, 3, 4};
    c.fixedBubble = {4, 4, 4};
    c.selectGeneratorPackageName = GENERATOR_PACKAGE_NAME::QUAD_VER;
    // Everything set above differs from a new level's values, so a field that Init misses would
    // show. The lists are replaced as a whole: four star counts become three zeros. Episode, level
    // number and generator choice say where the designer is working, not what the level holds, and
    // must survive.
    c.Init();
    EXPECT_EQ(c.move, 40);
    EXPECT_EQ(c.difficulty, 0);
    EXPECT_EQ(c.color, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(c.fixedBubble, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(c.starCount, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(c.episodeNumber, 4);
    EXPECT_EQ(c.levelNumber, 9);
    EXPECT_EQ(c.selectGeneratorPackageName, GENERATOR_PACKAGE_NAME::QUAD_VER);
}

TEST_F(ConditionPanelTest, TheGeneratorChoiceNamesItsPackage) {
    const std::pair<GENERATOR_PACKAGE_NAME, const char*> cases[] = {
        {GENERATOR_PACKAGE_NAME::ALL, "all"},           {GENERATOR_PACKAGE_NAME::HEXA, "hexa"},
        {GENERATOR_PACKAGE_NAME::QUAD, "quad"},         {GENERATOR_PACKAGE_NAME::TRI, "tri"},
        {GENERATOR_PACKAGE_NAME::VER, "ver"},           {GENERATOR_PACKAGE_NAME::HEXA_QUAD, "hexa_quad"},
        {GENERATOR_PACKAGE_NAME::HEXA_TRI, "hexa_tri"}, {GENERATOR_PACKAGE_NAME::HEXA_VER, "hexa_ver"},
        {GENERATOR_PACKAGE_NAME::QUAD_TRI, "quad_tri"}, {GENERATOR_PACKAGE_NAME::QUAD_VER, "quad_ver"},
        {GENERATOR_PACKAGE_NAME::TRI_VER, "tri_ver"},
    };
    // The choice is printed as its number on failure, to tell which pair went wrong.
    for (auto [choice, name] : cases) EXPECT_EQ(GeneratorPackage::Name(choice), name) << static_cast<int>(choice);
    // A value that matches none of the eleven choices gives an empty name.
    EXPECT_EQ(GeneratorPackage::Name(static_cast<GENERATOR_PACKAGE_NAME>(11)), "");
    EXPECT_EQ(EditLevelConditions{}.selectGeneratorPackageName, GENERATOR_PACKAGE_NAME::ALL);
}

TEST_F(ConditionPanelTest, HeadlessTheBoardKeepsItsRoomAndADockedPanelMovesItOver) {
    Enter();
    // No window hosts the overlay: no panel, the board starts at the left edge.
    EXPECT_FLOAT_EQ(handler->dockedPanelShare(), 0);
    EXPECT_FLOAT_EQ(ctrl->viewCamera->rect().x, 0);

    // With a view 10 units high, this aspect makes it 16 units wide; the shares below are parts of
    // that width.
    handler->cam->SetAspect(1.6f);  // the editor's landscape window
    handler->SetDockedPanelShare(0.225f);
    const rt::Rect board = ctrl->viewCamera->rect();
    EXPECT_FLOAT_EQ(board.x, 0.225f);
    // The board keeps its whole width (7.4 units of the 10-unit height), and the palette begins
    // after it.
    EXPECT_NEAR(board.width * 1.6f * 10, 7.4f, 0.01f);
    const float halfWidth = 5 * 1.6f;
    // Turns the left edge of the button column, 0.15 left of the button's position, from units
    // around the centre into a share of the view. The board ends at 0.225 + 0.4625 = 0.6875, which
    // is 3 units right of the centre, so the button has to stand near x = 3.15.
    const float columnLeft = (handler->btn->transform().localPosition().x - 0.15f + halfWidth) / (2 * halfWidth);
    EXPECT_NEAR(columnLeft, board.x + board.width, 0.001f);

    handler->SetDockedPanelShare(0);
    EXPECT_FLOAT_EQ(ctrl->viewCamera->rect().x, 0);
    // The wide aspect is still set here, so the column's place without a panel is a fixed one and
    // is not worked out from the window.
    EXPECT_FLOAT_EQ(handler->btn->transform().localPosition().x, -0.7f);
    handler->cam->ResetAspect();
}

// --- the overlay's input rule ----------------------------------------------------------------------

TEST(OverlayUITest, WhatTheOverlayCapturesNeverReachesTheGameButReleasesAlwaysDo) {
    using T = rt::InputEvent::Type;
    // The three flags are the expected answers when nothing is captured, when the overlay has the
    // pointer, and when it has the keyboard. Pointer capture holds back presses, moves and
    // scrolling but lets keys through, and keyboard capture holds back KeyDown alone. Releases
    // pass in every case, as the game would otherwise keep holding a key or pointer that it saw go
    // down before the capture.
    struct Case {
        T type;
        bool free, pointerTaken, keysTaken;
    };
    const Case cases[] = {
        {T::PointerDown, true, false, true},  {T::PointerMove, true, false, true}, {T::MouseMove, true, false, true},
        {T::MouseDown, true, false, true},    {T::Scroll, true, false, true},      {T::KeyDown, true, true, false},
        {T::PointerUp, true, true, true},     {T::PointerCancel, true, true, true}, {T::MouseUp, true, true, true},
        {T::KeyUp, true, true, true},
    };
    for (const Case& k : cases) {
        rt::InputEvent e;
        e.type = k.type;
        // The first value of the pair is the pointer, the second the keyboard.
        EXPECT_EQ(rt::OverlayUI::ReachesGame(e, {false, false}), k.free) << static_cast<int>(k.type);
        EXPECT_EQ(rt::OverlayUI::ReachesGame(e, {true, false}), k.pointerTaken) << static_cast<int>(k.type);
        EXPECT_EQ(rt::OverlayUI::ReachesGame(e, {false, true}), k.keysTaken) << static_cast<int>(k.type);
    }
}

TEST(OverlayUITest, DrawingsRunInOrderUntilRemovedEvenWhenOneRemovesItself) {
    // The list of drawings is shared by the whole process, so it is emptied here and again at the
    // end, leaving nothing that refers to this test's locals.
    rt::OverlayUI::Reset();
    std::vector<int> ran;
    // Declared ahead of the drawing, which needs its own id to remove itself. The id is known only
    // once Add returns, so the lambda refers to the variable and reads it when drawn.
    int second = 0;
    const int first = rt::OverlayUI::Add([&] { ran.push_back(1); });
    second = rt::OverlayUI::Add([&] {
        ran.push_back(2);
        rt::OverlayUI::Remove(second);
    });
    rt::OverlayUI::Add([&] { ran.push_back(3); });
    // The first pass runs 1, 2, 3: the removal in the middle must not make the list skip 3. The
    // second runs 1, 3, and the last, with the first drawing removed, only 3.
    rt::OverlayUI::DrawAll();
    rt::OverlayUI::DrawAll();
    rt::OverlayUI::Remove(first);
    rt::OverlayUI::DrawAll();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 1, 3, 3}));
    // Adding and drawing do not count as having a window to host the overlay.
    EXPECT_FALSE(rt::OverlayUI::Hosted());
    rt::OverlayUI::Reset();
}

}  // namespace
}  // namespace plk::test
