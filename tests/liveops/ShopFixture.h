#pragma once
// The shop's tests: the outcome popups' world (shipped resources and catalogue, sounds, the
// advertising manager on demand) on a real store file, so that a test can drop what was not
// saved and read back what was (Restart), with a user record for the purchase flags.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/Context.h"
#include "core/StaticClass.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "liveops/ShopManager.h"
#include "runtime/services/InAppPurchase.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/store/Store.h"
#include "screens/OutcomePopupFixture.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace plk::test {

class ShopTest : public OutcomePopupTest {
protected:
    void SetUp() override {
        OutcomePopupTest::SetUp();
        char tmpl[] = "/tmp/plk_shop_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
        storePath_ = dir_ + "/store.db";
        rt::Store::Close();
        ASSERT_TRUE(rt::Store::OpenFile(storePath_));
        LoadUserData();
        TillmoorContext::CreateHolder();
        rt::NativeAlert::SetAutoAnswer(rt::AlertAutoAnswer::Positive);
    }
    void TearDown() override {
        DataContainer::SetData(nullptr);
        OutcomePopupTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // What a new start of the game would find: only what was saved. The wallet and the user
    // record are read again from the store.
    void Restart() {
        rt::Store::Close();
        ASSERT_TRUE(rt::Store::OpenFile(storePath_));
        Vornhale::Wallet::Reset();
        if (Vornhale::Context::Tillmoor) rt::DestroyImmediate(Vornhale::Context::Tillmoor->gameObjectRef());
        TillmoorContext::CreateHolder();
        LoadUserData();
    }

    Data::UserDataRecord& User() { return root_->userdata->record(); }
    static bool AdsOff() { return rt::Store::GetInt(StaticClass::REMOVE_ADS, 0) != 0; }

public:
    // The counts of the items a purchase may touch.
    using Counts = std::map<std::string, int32_t>;
    static Counts Wallet() {
        Counts c;
        for (const char* id : {"coin", "beam", "rainbow", "lightning", "fire", "specialoffer1", "rookiepack_purchased",
                               "expertpack_purchased", "weekendsale", "adfree"})
            c[id] = Vornhale::Wallet::GetItemCount(id);
        return c;
    }
    static Counts Delta(const Counts& before, const Counts& after) {
        Counts d;
        for (const auto& [id, n] : after)
            if (n != before.at(id)) d[id] = n - before.at(id);
        return d;
    }

protected:
    std::shared_ptr<Data::Root> root_;

private:
    void LoadUserData() {
        root_ = std::make_shared<Data::Root>();
        root_->userdata->key = "userdata";
        DataContainer::SetData(root_);
    }
    std::string dir_, storePath_;
};

}  // namespace plk::test
