// The window's overlay as the editor uses it: while a tool draws in it, an alert is a modal
// dialog inside the window that the keyboard answers, and the game sees no key until then.
#include <optional>
#include <string>

#include "runtime/input/Input.h"
#include "runtime/render/OverlayUI.h"
#include "runtime/services/NativeAlert.h"
#include "support/WindowFixture.h"

namespace plk::test {
namespace {

using rt::Input;
using rt::KeyCode;

class OverlayWindowTest : public WindowTest {
protected:
    void TearDown() override {
        rt::OverlayUI::Reset();
        WindowTest::TearDown();
    }
    static void PushKey(SDL_Keycode key, SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
};

TEST_F(OverlayWindowTest, AnAlertWaitsInTheWindowAndTakesTheKeysUntilAnswered) {
    OpenWindow();
    ASSERT_TRUE(rt::OverlayUI::Hosted());
    struct Case {
        SDL_Keycode key;
        SDL_Scancode code;
        const char* answer;
    };
    const Case cases[] = {{SDLK_RETURN, SDL_SCANCODE_RETURN, "Yes"}, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "No"}};
    int panelFrames = 0;
    rt::OverlayUI::Add([&panelFrames] { ++panelFrames; });
    Frames(1);
    EXPECT_EQ(panelFrames, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        std::optional<rt::AlertAnswer> answer;
        rt::NativeAlert::Show({"Check", "Delete the level?", "Yes", "No"}, [&answer](const rt::AlertAnswer& a) {
            answer = a;
        });
        Frames(3);
        EXPECT_FALSE(answer) << "the alert must wait for the designer";
        PushKey(k.key, k.code, true);
        Frames(1);
        EXPECT_FALSE(Input::GetKey(KeyCode::Escape)) << "the game saw a key meant for the alert";
        EXPECT_FALSE(Input::GetKey(KeyCode::Return)) << "the game saw a key meant for the alert";
        PushKey(k.key, k.code, false);
        Frames(2);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->canceled);
        EXPECT_EQ(answer->button, k.answer);
    }
    // Answered: the keys are the game's again.
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
    Frames(1);
    EXPECT_GE(panelFrames, 10);
}

}  // namespace
}  // namespace plk::test
