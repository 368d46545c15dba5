// The consent flow headless: which dialog Begin shows where, each dialog driven by its ticks and
// buttons with the flags it stores, the opt-out the settings popup opens, and the links.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "consent/ConsentFixture.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/store/Store.h"
#include "support/EngineFixture.h"
#include "ui/CanvasManager.h"
#include "util/SpriteNames.h"

namespace {

using plk::test::ConsentWorldOf;
using plk::test::EngineTest;
using Vornhale::Platform;

// A test picks a country, calls Begin and drives the dialog through the controller in
// VHConsent::instance. Three things tell how far the flow has come: the flags in the store, the
// scene manager's input lock, and the number of times the finish callback ran. Tests that loop
// over cases call Fresh at the start of each one.
class VHConsentTest : public ConsentWorldOf<EngineTest> {
protected:
    // A new install: no controller, an empty store, input unlocked.
    void Fresh() {
        // Removed at once, because the cases follow each other without a frame between them; a
        // removal put off until later could leave the last case's dialogs beside the new ones.
        if (VHConsent::instance) rt::DestroyImmediate(VHConsent::instance->gameObjectRef());
        VHConsent::Reset();
        Scene::Reset();
        // An empty store in memory keeps an answer given in one case from counting as agreed in
        // the next.
        rt::Store::OpenMemory();
        rt::Screen::SetOrientation(rt::ScreenOrientation::Portrait);
        calls = 0;
    }
    // The callback may run before Begin returns, as it does when the terms were agreed before.
    // Counting the calls also catches a flow that finishes twice.
    void Begin() {
        VHConsent::Begin([this] { ++calls; });
    }
    static rt::Ref<VHConsent> Controller() { return VHConsent::instance; }
    // The names of the controller's active dialogs.
    static std::vector<std::string> Shown() {
        // Without a controller the list is empty, the same as when its dialogs are all hidden.
        // Names come in child order, so a match with a single name also proves that no second
        // dialog is showing.
        std::vector<std::string> out;
        if (!Controller()) return out;
        const rt::GameObject& go = Controller()->gameObject();
        for (size_t i = 0; i < go.childCount(); ++i)
            if (auto c = go.GetChild(i); c && c->activeSelf()) out.push_back(c->name());
        return out;
    }
    // A missing image or sprite reads as "(none)", which fails a comparison with a readable
    // message instead of crashing.
    static std::string SpriteOf(const rt::Ref<rt::Image>& image) {
        return image && image->sprite() ? image->sprite()->name() : std::string("(none)");
    }
    // Each call flips the toggle, so a second one takes the tick away again.
    static void Tick(const rt::Ref<rt::Toggle>& t) { t->Click(); }
    // Looks for the button at any depth and clicks it whatever its picture says. Refusing a press
    // on a gray start button is therefore left to the dialog, and that is what the tests check.
    template <class D>
    static void Press(const rt::Ref<D>& dialog, const char* path) {
        auto go = TransformFindExtensions::FindDeepChild(dialog->gameObject(), path);
        ASSERT_TRUE(go) << path;
        // The type of go depends on the template parameter, so the word template is needed for the
        // compiler to read the angle brackets as a type argument.
        auto button = go->template GetComponent<ConsentButton>();
        ASSERT_TRUE(button) << path;
        button->Click();
    }

    int calls = 0;
};

// Korea and the European countries, Britain among them, have one template for each orientation;
// elsewhere a single dialog serves whichever way the screen is turned.
TEST_F(VHConsentTest, BeginShowsTheDialogOfTheCountryInTheOrientationsTemplate) {
    struct Case {
        const char* country;
        rt::ScreenOrientation orientation;
        const char* dialog;
    } cases[] = {
        {"KR", rt::ScreenOrientation::Portrait, "ConsentKR_Portrait"},
        {"KR", rt::ScreenOrientation::LandscapeLeft, "ConsentKR_LandscapeLeft"},
        {"KR", rt::ScreenOrientation::LandscapeRight, "ConsentKR_LandscapeRight"},
        {"KR", rt::ScreenOrientation::PortraitUpsideDown, "ConsentKR_PortraitUpsideDown"},
        {"DE", rt::ScreenOrientation::Portrait, "ConsentEU_Portrait"},
        {"GB", rt::ScreenOrientation::LandscapeLeft, "ConsentEU_LandscapeLeft"},
        {"FR", rt::ScreenOrientation::LandscapeRight, "ConsentEU_LandscapeRight"},
        {"IE", rt::ScreenOrientation::PortraitUpsideDown, "ConsentEU_PortraitUpsideDown"},
        {"US", rt::ScreenOrientation::LandscapeLeft, "ConsentWorld"},
        {"JP", rt::ScreenOrientation::Portrait, "ConsentWorld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        Fresh();
        InCountry(c.country);
        // Set after Fresh, which goes back to portrait, and before Begin, which picks the template
        // by it.
        rt::Screen::SetOrientation(c.orientation);
        Begin();
        EXPECT_TRUE(Scene::IsLocked());
        EXPECT_THAT(Shown(), testing::ElementsAre(c.dialog));
        // The dialog is waiting for an answer, so the flow has not finished and input stays
        // locked.
        EXPECT_EQ(calls, 0);
        // Only the left-hand landscape turns the canvas.
        const rt::Vec2 reference = Controller()->GetComponent<rt::CanvasScaler>()->referenceResolution;
        // The right-hand landscape keeps the upright 640 by 1136 reference although its dialog has
        // a landscape template.
        const bool turned = c.orientation == rt::ScreenOrientation::LandscapeLeft;
        EXPECT_EQ(reference.x, turned ? 1136 : 640);
        EXPECT_EQ(reference.y, turned ? 640 : 1136);
    }
}

TEST_F(VHConsentTest, TermsAgreedBeforeFinishAtOnceWithoutADialog) {
    struct Case {
        const char* what;
        // Lambdas that capture nothing turn into plain function pointers, so each case can carry
        // its own way of having agreed.
        void (*agree)();
    } cases[] = {
        {"the current key", [] { Platform::SetIsTOSAgreed(true); }},
        {"the older terms key", [] { rt::Store::SetInt("VH_TermsAgree", 1); }},
        {"the older EU key", [] { rt::Store::SetInt("GDPR_Agreed", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        InCountry("DE");
        // Comes after Fresh, which would empty the store again.
        c.agree();
        Begin();
        // No frame has run, so the callback was called inside Begin itself.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(Scene::IsLocked());
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(VHConsentTest, TheEuropeanDialogStartsOnceTheTermsAreTickedAndStoresTheTargetingAnswer) {
    struct Case {
        bool terms, targeting;
        const char* look;    // of the start button after the ticks
        const char* stored;  // "Targeting_Ads_Agreed" after pressing start; "" = not started
    } cases[] = {
        {false, false, "btn_gray", ""},
        {false, true, "btn_gray", ""},
        {true, false, "btn_gray", "no"},  // starts, though the button keeps its quiet look
        {true, true, "btn_green", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terms ? "terms" : "-") + (c.targeting ? " targeting" : " -"));
        Fresh();
        InCountry("DE");
        Begin();
        auto eu = Controller()->consentEU;
        ASSERT_TRUE(eu);
        EXPECT_EQ(SpriteOf(eu->startButtonImage), "btn_gray");
        // The start button follows both ticks while starting asks for the terms alone. With terms
        // and no targeting it stays gray, yet the press below starts and stores "no".
        if (c.targeting) Tick(eu->targetingAdsToggle);
        if (c.terms) Tick(eu->termsOfServiceToggle);
        EXPECT_EQ(SpriteOf(eu->startButtonImage), c.look);
        Press(eu, "start");
        // Looks at the first character: an empty string begins with the terminating zero, which
        // marks the case as not started.
        const bool started = *c.stored != 0;
        EXPECT_EQ(calls, started ? 1 : 0);
        EXPECT_EQ(Scene::IsLocked(), !started);
        EXPECT_EQ(eu->gameObject().activeSelf(), !started);
        // A key that was never written reads as an empty string, so the same comparison covers the
        // cases that did not start.
        EXPECT_EQ(rt::Store::GetString("Targeting_Ads_Agreed"), c.stored);
        EXPECT_EQ(rt::Store::GetString("TOS_Agreed"), started ? "yes" : "");
    }
}

TEST_F(VHConsentTest, TheDialogsLabelsNameTheCompanyAndTheKoreanOneTheLinkAndTheAddress) {
    InCountry("DE");
    Begin();
    auto eu = Controller()->consentEU;
    EXPECT_EQ(eu->termsOfServiceCompanyLabel->text(),
              "I agree to the Vornhale Terms of Service and have read the Privacy Policy.");
    EXPECT_THAT(eu->personalCompanyLabel->text(), testing::StartsWith("Vornhale and its advertising partners"));

    // The first part relies on the clean world from SetUp; from here on, the earlier controller
    // and its dialog have to go first.
    Fresh();
    InCountry("KR");
    Begin();
    const std::string text = Controller()->consentKR->termsOfServicesLabel->text();
    EXPECT_THAT(text, testing::StartsWith("Vornhale collects"));
    EXPECT_THAT(text, testing::HasSubstr("https://support.vornhale.example/privacy"));
    // The address appears in the middle of the text and again at its end, so a placeholder used
    // twice has to be filled in both places.
    EXPECT_THAT(text, testing::HasSubstr("write to support@vornhale.example; to see"));
    EXPECT_THAT(text, testing::EndsWith("write to support@vornhale.example."));
    // A brace left over would be a placeholder that was not filled in.
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("{")));

    Fresh();
    InCountry("US");
    Begin();
    EXPECT_THAT(Controller()->consentWorld->termsOfServiceLabel->text(),
                testing::HasSubstr("agree to the Vornhale Terms of Service"));
}

TEST_F(VHConsentTest, TheKoreanDialogWantsBothTicksAndWritesTheOlderKey) {
    struct Case {
        // The four combinations show that neither tick is enough alone.
        bool terms, protection;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terms ? "terms" : "-") + (c.protection ? " protection" : " -"));
        Fresh();
        InCountry("KR");
        Begin();
        auto kr = Controller()->consentKR;
        if (c.terms) Tick(kr->termsOfServiceToggle);
        if (c.protection) Tick(kr->protectionPolicyToggle);
        const bool both = c.terms && c.protection;
        // Unlike in the European dialog, the look of the button and what it does agree here: both
        // need the two ticks.
        EXPECT_EQ(SpriteOf(kr->startButtonImage), both ? "btn_green" : "btn_gray");
        Press(kr, "start");
        EXPECT_EQ(calls, both ? 1 : 0);
        EXPECT_EQ(Scene::IsLocked(), !both);
        EXPECT_EQ(rt::Store::GetInt("VH_TermsAgree", 0), both ? 1 : 0);
        // The dialog writes only the older key; the next check moves it over.
        EXPECT_FALSE(rt::Store::HasKey("TOS_Agreed"));
        // This question also writes: finding the older key, it stores "yes" under the current one.
        // The check that the current key is absent therefore has to come before it.
        EXPECT_EQ(Platform::IsTOSAgreed(), both);
        EXPECT_EQ(rt::Store::GetString("TOS_Agreed"), both ? "yes" : "");
    }
}

TEST_F(VHConsentTest, TheWorldDialogFollowsItsOneTick) {
    InCountry("US");
    Begin();
    auto world = Controller()->consentWorld;
    // Pressed without a tick first, to show that the button does nothing before the terms are
    // agreed.
    Press(world, "start");
    EXPECT_EQ(calls, 0);
    Tick(world->termsOfServiceToggle);
    EXPECT_EQ(SpriteOf(world->startButtonImage), "btn_green");
    Tick(world->termsOfServiceToggle);
    EXPECT_EQ(SpriteOf(world->startButtonImage), "btn_gray");
    // The tick was set and taken away again, so the dialog must go by the present state and not by
    // having once been ticked.
    Press(world, "start");
    EXPECT_EQ(calls, 0);
    Tick(world->termsOfServiceToggle);
    Press(world, "start");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_TRUE(Platform::IsTOSAgreed());
    // This dialog does not ask about targeting, so the key stays absent instead of being stored as
    // "no".
    EXPECT_FALSE(rt::Store::HasKey("Targeting_Ads_Agreed"));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(VHConsentTest, TheOptOutShowsTheStoredAnswerAndKeepsAChangeEvenWithoutSaving) {
    // Stored before the dialog is shown, because the toggle takes its first state from the store.
    Platform::SetIsTargetingAdsAgreed(true);
    // Works without Begin: the controller is there afterwards although nothing else in this test
    // made one.
    VHConsent::ShowOptOutAdsSetting([this] { ++calls; });
    EXPECT_TRUE(Scene::IsLocked());
    auto dialog = Controller()->consentTargetingAds;
    ASSERT_TRUE(dialog);
    EXPECT_THAT(Shown(), testing::ElementsAre("ConsentTargetingAds"));
    EXPECT_TRUE(dialog->targetingAdsToggle->isOn());
    EXPECT_THAT(dialog->termsOfServiceLabel->text(), testing::StartsWith("Vornhale works with"));

    Tick(dialog->targetingAdsToggle);
    // The answer is stored by the tick itself, before save is pressed; the callback still waits
    // for the button.
    EXPECT_EQ(rt::Store::GetString("Targeting_Ads_Agreed"), "no");
    EXPECT_EQ(calls, 0);
    Press(dialog, "save");
    // What save adds is the end of the dialog: it runs the callback, gives the input back and
    // hides the dialog.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_TRUE(Shown().empty());

    // Shown again: the same dialog, now with the answer given, and no callback this time.
    VHConsent::ShowOptOutAdsSetting({});
    // The same object is shown again, not a second copy.
    EXPECT_EQ(Controller()->consentTargetingAds.get(), dialog.get());
    EXPECT_FALSE(dialog->targetingAdsToggle->isOn());
    Tick(dialog->targetingAdsToggle);
    Press(dialog, "save");
    // Still 1 after the second save: the callback of the first showing is not kept, and an empty
    // one is accepted.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_EQ(rt::Store::GetString("Targeting_Ads_Agreed"), "yes");
}

TEST_F(VHConsentTest, TheLinksOpenTheSupportSitesPagesInTheBrowser) {
    InCountry("DE");
    Begin();
    auto eu = Controller()->consentEU;
    Press(eu, "termsLink");
    Press(eu, "privacyLink");
    Press(eu, "partnersLink");
    // Opened while the European dialog is still up, so both are driven within one run and their
    // links land in one list.
    VHConsent::ShowOptOutAdsSetting({});
    auto optOut = Controller()->consentTargetingAds;
    Press(optOut, "partnersLink");
    Press(optOut, "hereLink");
    // The list is compared in order, one entry for each of the five presses. The two partners
    // links share a page, and "hereLink" leads to the privacy page.
    EXPECT_THAT(opened, testing::ElementsAre(
                            "https://support.vornhale.example/terms", "https://support.vornhale.example/privacy",
                            "https://support.vornhale.example/partners", "https://support.vornhale.example/partners",
                            "https://support.vornhale.example/privacy"));
}

TEST_F(VHConsentTest, TheSettingsAssetIsTheCompanysAndAMissingOneIsEmpty) {
    const VHConsentSetting s = VHConsentSetting::Load("Vornhale");
    EXPECT_EQ(s.companyDisplayName, "Vornhale");
    EXPECT_EQ(s.termsOfServiceURL, "https://support.vornhale.example/terms");
    EXPECT_EQ(s.emailAddressForCRM, "support@vornhale.example");
    EXPECT_TRUE(s.DidFillEverything());
    // A name without an asset gives empty settings, not an error, so DidFillEverything is the way
    // to notice that nothing was loaded.
    const VHConsentSetting none = VHConsentSetting::Load("Nobody");
    EXPECT_TRUE(none.companyDisplayName.empty());
    EXPECT_FALSE(none.DidFillEverything());
}

TEST_F(VHConsentTest, TheTickBoxPicturesAreInTheInterfaceAtlas) {
    auto ui = rt::SpriteCollection::Load("UI");
    // Must stop the test here, because the loop below reads through the reference.
    ASSERT_TRUE(ui);
    // Goes through the shared list of names, so a name added there without a picture in the atlas
    // is reported here by name.
    for (std::string_view name : plk::SpriteNames::CONSENT) EXPECT_TRUE(ui->FindDefinition(name)) << name;
}

TEST_F(VHConsentTest, ALabelThatIsNoFormatTextStaysAsItIs) {
    auto go = rt::GameObject::Create("label");
    auto text = go->AddComponent<rt::Text>();
    // The brace is opened but never closed, so this is no valid format text even though a value
    // for {0} is supplied. The label has to keep its words and not end up empty or cut short.
    text->SetText("Terms of {0 Service");
    ConsentText::Format(text, {"Vornhale"});
    EXPECT_EQ(text->text(), "Terms of {0 Service");
}

}  // namespace
