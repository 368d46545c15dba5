#pragma once
// The offer popups' tests: the live-ops world (data set, frozen calendar at +09:00) with the
// shipped resources and catalogue, the scene manager's roots, the user record under a key of
// its own, and the five offer popups built on first use (so that a test may move the calendar
// before they wake, for the Christmas decoration).
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "liveops/BundlePopups.h"
#include "liveops/LiveopsFixture.h"
#include "liveops/OfferPopups.h"
#include "liveops/ShopManager.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensFixture.h"
#include "wallet/TillmoorContext.h"

namespace plk::test {

class OfferPopupTest : public LiveopsTest, protected ScreenWorld {
protected:
    static constexpr const char* kUserKey = "lo.userdata";
    static constexpr int kShowFrames = 60;  // a popup's show or close animation, with a margin

    void SetUp() override {
        LiveopsTest::SetUp();
        OpenScreenWorld();
        root_->userdata->key = kUserKey;
        TillmoorContext::CreateHolder();  // the shipped catalogue
        // A Wednesday outside both holidays.
        SetNow(Local(2024, 3, 6, 10));
    }
    void TearDown() override {
        CloseScreenWorld();
        LiveopsTest::TearDown();
    }

    void BuildPopups() {
        if (built_) return;
        built_ = true;
        special = Liveops::BuildSpecialOfferPopup(popupRoot)->GetComponent<SpecialOfferPopupHandler>();
        holiday = Liveops::BuildHolidayPackPopup(popupRoot)->GetComponent<HolidayPackPopupHandler>();
        bundle = Liveops::BuildBundlePackPopup(popupRoot)->GetComponent<BundlePackPopupHandler>();
        weekend = Liveops::BuildWeekendSalePopup(popupRoot)->GetComponent<WeekendSalePopupHandler>();
        adsFree = Liveops::BuildAdsFreePopup(popupRoot)->GetComponent<AdsFreePopupHandler>();
        InitScenes();
    }

    // Opens a popup and lets its show animation end; its close results go to results[name].
    void Open(const std::string& name, const rt::Value& param = {}) {
        BuildPopups();
        ASSERT_TRUE(Scene::ShowPopup(name, param, [this, name](const rt::Value& r) { results[name].push_back(r); }));
        Settle();
    }
    // Frames until no popup is moving (at most kShowFrames).
    void Settle() {
        Frames(1);
        for (int i = 1; i < kShowFrames && (Scene::IsPopupShowing() || Scene::IsPopupClosing()); ++i) Frames(1);
    }
    // Sends a button's message to an open popup's object, then lets a close run its course.
    void Tap(const rt::Ref<rt::GameObject>& member, const std::string& message) {
        member->SendMessage(message);
        Settle();
    }
    // The calendar and the frame clock move on together.
    void Pass(std::chrono::seconds s) {
        rt::Calendar::Advance(s);
        Frames(static_cast<int>(s.count()) * 60 + 2);
    }

    Data::UserDataRecord& Record() { return root_->userdata->record(); }
    // The user record as the store holds it (a fresh holder reading the saved text).
    static Data::UserDataRecord Stored() {
        Data::UserData fresh;
        fresh.key = kUserKey;
        return fresh.record();
    }

    static std::string Text(const rt::Ref<rt::TextMesh>& t) { return t ? t->text() : "<none>"; }
    static bool Shown(const rt::Ref<rt::GameObject>& go) { return go && go->activeInHierarchy(); }
    static bool AnyCoinShown(const OfferPopupBase& h) {
        for (const auto& c : h.coins)
            if (Shown(c)) return true;
        return false;
    }

    rt::Ref<SpecialOfferPopupHandler> special;
    rt::Ref<HolidayPackPopupHandler> holiday;
    rt::Ref<BundlePackPopupHandler> bundle;
    rt::Ref<WeekendSalePopupHandler> weekend;
    rt::Ref<AdsFreePopupHandler> adsFree;
    std::map<std::string, std::vector<rt::Value>> results;

private:
    bool built_ = false;
};

}  // namespace plk::test
