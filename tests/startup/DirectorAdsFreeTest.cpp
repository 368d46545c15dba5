// The ads-free offer after interstitials: the advertising service's close of an interstitial
// is what the director counts, and a player who ticked "don't show again" is not asked again.
#include <gtest/gtest.h>

#include "data/DataContainer.h"
#include "data/Root.h"
#include "runtime/services/AdMediation.h"
#include "services/AdManager.h"
#include "support/StartupTestKit.h"

namespace {

using namespace startup_test;

// A popup window that does nothing but count its openings. The count is static because the
// component is built inside the start-up, so a test can read it without holding the instance.
class AdsFreeCounter : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(AdsFreeCounter, rt::Component, "Test.AdsFreeCounter")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<AdsFreeCounter>(h);
        IPopupWnd::Bind<AdsFreeCounter>(h);
    }
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value&) override { ++shown; }
    void OnLeavePopup() override {}
    static inline int shown = 0;
};

class DirectorAdsFreeTest : public StartupTest {
protected:
    void StartWithAds() {
        StartOptions options;
        // The popup is attached to an object looked up by name, so "PopupWnd" has to exist by the
        // time this hook runs.
        options.extra = [] {
            rt::GameObject::Create("AdManager")
                ->AddComponent<API::Ads::AdManager>(API::Ads::AdManager::SceneSettings{});
            BuildMember<AdsFreeCounter>(rt::GameObject::Find("PopupWnd"), "AdsFreePopup", 0);
        };
        // The static count survives from one test to the next, so it goes back to zero before each
        // start.
        AdsFreeCounter::shown = 0;
        Start(options);
        Frames(2);
    }
    // The player closes an interstitial: the service reports it hidden.
    void CloseInterstitial() {
        rt::AdMediation::Service().interstitial.hidden.Invoke("full", rt::AdInfo{});
        Frames(3);
        // An offer left open would still be there at the next close, so it is closed before the
        // helper returns.
        if (Scene::IsPopupOpen("AdsFreePopup")) {
            Scene::ClosePopup("AdsFreePopup");
            Frames(3);
        }
    }
};

TEST_F(DirectorAdsFreeTest, TheServicesInterstitialCloseIsCounted) {
    StartWithAds();
    std::vector<int> shownAfter;
    for (int i = 1; i <= 5; ++i) {
        CloseInterstitial();
        shownAfter.push_back(AdsFreeCounter::shown);
    }
    // Running totals after each close: the step from 0 to 1 is the offer after the second close,
    // the step from 1 to 2 the one after the fifth.
    EXPECT_EQ(shownAfter, (std::vector<int>{0, 1, 1, 1, 2}));
    EXPECT_EQ(Director::closedInterstitialCount(), 5);
}

TEST_F(DirectorAdsFreeTest, ATickedDontShowStopsTheOffer) {
    StartWithAds();
    DataContainer::Data()->userdata->record().dontShowAdsFree = true;
    for (int i = 1; i <= 5; ++i) CloseInterstitial();
    EXPECT_EQ(AdsFreeCounter::shown, 0);
    EXPECT_EQ(Director::closedInterstitialCount(), 5);
}

TEST_F(DirectorAdsFreeTest, AGoneDirectorStopsListening) {
    StartWithAds();
    const size_t listening = rt::AdMediation::Service().interstitial.hidden.size();
    rt::DestroyImmediate(rt::GameObject::Find("Director"));
    // Exactly one listener goes, the director's own; others on the same event stay subscribed.
    EXPECT_EQ(rt::AdMediation::Service().interstitial.hidden.size(), listening - 1);
    CloseInterstitial();
    EXPECT_EQ(Director::closedInterstitialCount(), 0);
}

}  // namespace
