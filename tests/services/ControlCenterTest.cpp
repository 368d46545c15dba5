// The message service's side in the game: the install's parameter text, the validation and
// grant of gift messages with the store afterwards, the alert, and the fetch against a local
// server and without one (the shipped setting).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "core/PlatformContext.h"
#include "core/PlatformTestSupport.h"
#include "core/UrlText.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/store/Store.h"
#include "services/ControlCenter.h"
#include "services/ControlCenterSetting.h"
#include "services/Encryptor.h"
#include "services/LocalWebServer.h"
#include "wallet/Tillmoor.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

using Vornhale::ControlCenter;
using Vornhale::ControlCenterSetting;
using Vornhale::Encryptor;
using Vornhale::Wallet;

namespace {

// SetUp stores this and kAdid, and kPlain repeats them, so a change to either also needs a new
// kCipher.
const std::string kUuid = "6f1c2a44-1d3b-4c55-9e0a-3b8e2f7d9c10_GUID";
const std::string kAdid = "a0b1c2d3-e4f5-4a6b-8c7d-9e0f1a2b3c4d_GUID";
// The ten pairs stand in the order of ParamTable, which puts appId at index 1 and platform at
// index 8. The install time is stored already escaped and appears here unchanged.
const std::string kPlain = "protocolVer=2.1&appId=plinkett&UUID=" + kUuid + "&aid=" + kAdid +
                           "&it=2024-03-05+07%3a08%3a09+GMT&iv=0.9&cv=1.0&country=KR&platform=go&device=phone";
// openssl enc -aes-128-cbc (key and IV "fade2468cabe1357", -nopad) of kPlain and four characters
// of code 4.
const std::string kCipher =
    "LQlZ+DGi6COcuWxKmrZNxT0wmzl6fFzzXN/DOu43PMOSeuCcd6oNOxdC0p/VzC8QnkYO4Uzq7K6DyoL11Ofqw1O7EL+aYHsIAqWOtS5oHQyf3Z5k"
    "oPBTaYz2eZnsPCjCyXNXuCY/LUUbeXp68UvneIde634N5mL3CBOLSYuZCukXs4W7db8Avug5XbkjzSYoQeExL/jEkYw6ROVrMdo53WXV/jM5c49A"
    "U7m4hOp4+DsFFljTLOIEUUekp3GC9OjzGRudeK+PmF/HPt9q8qJytQ==";

// Escapes the three Base64 characters that have a meaning in a query, with lower-case hex digits:
// "a+b/=" becomes "a%2bb%2f%3d". An unescaped plus would reach the server as a space.
std::string UrlEscapedBase64(std::string s) {
    std::string out;
    for (char c : s) out += c == '+' ? "%2b" : c == '/' ? "%2f" : c == '=' ? "%3d" : std::string(1, c);
    return out;
}

// Gives each test a fixed install profile and cleared services. The services keep static state, so
// ResetAll runs on both sides of a test; the helpers below build message texts in the form
// ParseControlCenterInfo reads.
class ControlCenterTest : public plk::test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ResetAll();
        // The profile is stored before Module::Init, so the identifiers, install time and version
        // are already in place when the platform context comes up.
        rt::Store::SetString("UUID", kUuid);
        rt::Store::SetString("DeviceUniqueId", kAdid);
        rt::Store::SetString("InstallTime", "2024-03-05+07%3a08%3a09+GMT");
        rt::Store::SetString("InstallVersion", "0.9");
        Vornhale::Module::Init();
        // A fatal failure in SetUp makes gtest skip the test body, so tests may use VHPlatform
        // without checking it.
        ASSERT_TRUE(Vornhale::Context::VHPlatform);
    }
    void TearDown() override {
        // The services are cleared while the platform fixture is still up, the reverse of the
        // order in SetUp.
        ResetAll();
        PlatformTest::TearDown();
    }
    static void ResetAll() {
        ControlCenter::Reset();
        ControlCenterSetting::Reset();
        Encryptor::Reset();
        Wallet::Reset();
        Vornhale::Store::Tillmoor::Reset();
        Vornhale::Context::Tillmoor.reset();
    }
    // The shipped catalogue's wallet (coins, boosters).
    static void WakeWallet() {
        ASSERT_TRUE(TillmoorContext::CreateHolder());
        // Saving now puts the wallet's own key in the store, so a later grant rewrites it and does
        // not add to the key count.
        ASSERT_TRUE(Wallet::Save());
    }

    // The idx is fixed because the AlertBody checks vary only the description, item and amount.
    static ControlCenter::Msg Msg(std::string desc, std::string item, std::string amount) {
        ControlCenter::Msg m;
        m.idx = "m";
        m.desc = std::move(desc);
        m.item = std::move(item);
        m.amount = std::move(amount);
        return m;
    }
    // Takes one object or several joined by commas. The level of 3 is what the validation test
    // expects to read back.
    static std::string MessageSet(const std::string& messages) {
        return R"({"protocolVer":"2.1","userLv":3,"message":[)" + messages + "]}";
    }
    // The arguments are spliced in as they are, so a quote or backslash in one would break the
    // JSON. The amount is sent as a string, and title and desc are percent-escaped as the service
    // sends them.
    static std::string Message(const std::string& idx, const std::string& item, const std::string& amount,
                               const std::string& desc = "A%20gift") {
        return R"({"idx":")" + idx + R"(","title":"Hello%21","desc":")" + desc + R"(","item":")" + item +
               R"(","amount":")" + amount + R"(","needAck":"","url":""})";
    }
};

TEST_F(ControlCenterTest, RequestParameterTextOfAFixedProfile) {
    EXPECT_EQ(Vornhale::WWWVornhale::JoinParameters(ControlCenter::ParamTable()), kPlain);
    // 204 characters: the padding adds four of code 4, and the cipher no zero bytes.
    EXPECT_EQ(Encryptor::Utf16Length(kPlain), 204u);
    // 204 is 12 past a multiple of 16, so four characters are added to reach 208, or 13 blocks.
    EXPECT_EQ(Encryptor::PKCS7_Pad(kPlain), kPlain + "\x04\x04\x04\x04");
    EXPECT_EQ(Encryptor::Base64Decode(kCipher)->size(), 208u);
    // InitParam joins, pads, encrypts, encodes and escapes in one go, so this one comparison
    // covers the whole chain.
    EXPECT_EQ(ControlCenter::InitParam(), UrlEscapedBase64(kCipher));

    // The parameter text is empty until the first fetch builds it, even though InitParam has
    // already been called directly.
    EXPECT_EQ(ControlCenter::requestParam(), "");
    ControlCenter::GetControlCenterInfo();
    EXPECT_EQ(ControlCenter::protocolVersion(), "2.1");
    EXPECT_EQ(ControlCenter::requestParam(), UrlEscapedBase64(kCipher));
    // The way back: unescaping restores the Base64 text, and decryption also drops the four
    // padding characters.
    EXPECT_EQ(Encryptor::Decrypt(Vornhale::UrlText::Unescape(ControlCenter::requestParam())), kPlain);
}

TEST_F(ControlCenterTest, PlatformCodeFollowsTheStoreType) {
    using T = PlatformContext::StoreType;
    const std::pair<T, const char*> cases[] = {
        {T::AppleStore, "ap"}, {T::GoogleStore, "go"}, {T::AmazonStore, "az"}, {T::Tstore, ""}, {T::MacAppStore, ""}};
    for (const auto& [type, code] : cases) {
        // ParamTable reads the context on each call, so a new store type shows without another
        // Init. A store type without a code still keeps its row, with an empty value.
        Vornhale::Context::VHPlatform->storeType = type;
        const auto table = ControlCenter::ParamTable();
        ASSERT_EQ(table.size(), 10u);
        EXPECT_EQ(table[8], (std::pair<std::string, std::string>{"platform", code}));
    }
    // Without the platform context its values go as empty texts.
    rt::DestroyImmediate(Vornhale::Module::Holder());
    EXPECT_EQ(Vornhale::WWWVornhale::JoinParameters({ControlCenter::ParamTable()[1]}), "appId=");
}

TEST_F(ControlCenterTest, ValidationAndGrantLeaveTheStoreAsExpected) {
    WakeWallet();
    // Marks one id beforehand through UsedKey, the same key that validation looks up, so the "used
    // before" case is dropped.
    rt::Store::SetInt(ControlCenter::UsedKey("used-1"), 1);
    rt::Store::SetInt("RemoveAds", 0);
    const std::string walletBefore = rt::Store::GetString("wallet_inventory");
    const int fireBefore = Wallet::GetItemCount("fire");
    const int coinBefore = Wallet::GetItemCount("coin");

    const struct {
        const char* name;
        std::string json;
        bool kept;    // by validation
        bool marked;  // by UseMessage
        int fire;     // gained
        int coin;
    } cases[] = {
        {"a gift", Message("gift-1", "fire", "3"), true, true, 3, 0},
        {"coins", Message("gift-2", "gamemoney", " 100 "), true, true, 0, 100},
        {"a notice", Message("notice-1", "", "", "Maintenance%20tonight"), true, true, 0, 0},
        {"used before", Message("used-1", "fire", "3"), false, false, 0, 0},
        {"no idx", Message("", "fire", "3"), false, false, 0, 0},
        {"idx naming the wallet's key", Message("wallet_inventory", "fire", "1"), true, true, 1, 0},
        {"idx naming the no-ads flag", Message("RemoveAds", "", "", "x"), true, true, 0, 0},
        {"zero amount", Message("zero-1", "fire", "0"), true, false, 0, 0},
        {"negative amount", Message("neg-1", "fire", "-5"), true, false, 0, 0},
        {"amount past int32", Message("big-1", "fire", "4294967296"), true, true, 0, 0},
        {"amount no integer", Message("nan-1", "fire", "three"), true, true, 0, 0},
        {"item not in the catalogue", Message("sword-1", "sword", "1"), true, false, 0, 0},
        {"neither item nor description", Message("empty-1", "", "", ""), false, false, 0, 0},
    };
    // Running totals over all cases, as the wallet is not reset between them: fire ends 4 above
    // its start (3 + 1) and coin 100 above.
    int fire = fireBefore;
    int coin = coinBefore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = ControlCenter::ParseControlCenterInfo(MessageSet(c.json));
        ASSERT_TRUE(set);
        EXPECT_EQ(set->userLv, 3);
        ASSERT_EQ(set->message.size(), c.kept ? 1u : 0u);
        // A dropped message leaves the set empty, so there is no element 0 to use.
        if (!c.kept) continue;
        const auto& msg = set->message[0];
        // Counted after parsing and just before use, so the difference belongs to UseMessage
        // alone.
        const size_t keys = rt::Store::KeyCount();
        EXPECT_EQ(ControlCenter::UseMessage(msg), c.marked);
        EXPECT_EQ(rt::Store::HasKey(ControlCenter::UsedKey(msg.idx)), c.marked);
        EXPECT_EQ(rt::Store::KeyCount(), keys + (c.marked ? 1 : 0)) << "the marker is the only new key";
        fire += c.fire;
        coin += c.coin;
        EXPECT_EQ(Wallet::GetItemCount("fire"), fire);
        EXPECT_EQ(Wallet::GetItemCount("coin"), coin);
        // Once marked, validation drops it and a second use grants nothing.
        if (c.marked) {
            EXPECT_TRUE(ControlCenter::ParseControlCenterInfo(MessageSet(c.json))->message.empty());
            // msg still refers to the first parsed set, so this bypasses validation and shows that
            // UseMessage checks the marker itself.
            EXPECT_FALSE(ControlCenter::UseMessage(msg));
            EXPECT_EQ(Wallet::GetItemCount("fire"), fire);
        }
    }
    // The hostile ids touched only their own markers.
    EXPECT_EQ(rt::Store::GetInt("RemoveAds", -1), 0);
    EXPECT_NE(rt::Store::GetString("wallet_inventory"), walletBefore);  // saved with the gains
    // The marker is kept under UsedKey(idx), not under the bare id; that is what keeps an id like
    // "RemoveAds" off the game's own keys.
    EXPECT_FALSE(rt::Store::HasKey("gift-1"));
    EXPECT_FALSE(rt::Store::HasKey(ControlCenter::UsedKey("")));
    EXPECT_EQ(rt::Store::PendingChanges(), 0u) << "every grant and marker is flushed";
}

TEST_F(ControlCenterTest, UnreadableMessageSetsGiveNone) {
    // "[]" and "\"x\"" are valid JSON but not objects. They give nullopt, which differs from a
    // readable set without messages.
    for (const std::string& text : {std::string(""), std::string("{"), std::string("[]"), std::string("\"x\"")}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ControlCenter::ParseControlCenterInfo(text), std::nullopt);
    }
    // Members of the wrong type read as empty; only object entries are messages.
    auto set = ControlCenter::ParseControlCenterInfo(
        R"({"userLv":"9","message":[1,{"idx":7,"desc":"x"},{"idx":"ok","desc":"x","amount":5}]})");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->userLv, 0);
    // The 1 is no object, and the numeric idx 7 reads as empty and is dropped like a missing one.
    // The third entry stays because its description is enough without an amount.
    ASSERT_EQ(set->message.size(), 1u);
    EXPECT_EQ(set->message[0].idx, "ok");
    EXPECT_EQ(set->message[0].amount, "");
}

TEST_F(ControlCenterTest, AlertShowsTheGiftAndItsOkGrantsIt) {
    WakeWallet();
    std::vector<rt::AlertRequest> shown;
    std::vector<rt::NativeAlert::Callback> pending;
    // The presenter only records the request and keeps its callback, so the test can look at the
    // wallet before it answers the alert.
    rt::NativeAlert::SetPresenter([&](const rt::AlertRequest& r, rt::NativeAlert::Callback done) {
        shown.push_back(r);
        pending.push_back(std::move(done));
    });
    const int coins = Wallet::GetItemCount("coin");
    auto set = ControlCenter::ParseControlCenterInfo(MessageSet(Message("gift-9", "gamemoney", "100")));
    ASSERT_EQ(set->message.size(), 1u);
    ControlCenter::InvokeMessageCallback(set->message[0]);  // no handlers: the alert
    Frames(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Hello!");
    // The description is unescaped and the item goes on a second line, where "gamemoney" appears
    // as "coin".
    EXPECT_EQ(shown[0].message, "A gift\ncoin x 100");
    EXPECT_EQ(shown[0].positiveButton, "OK");
    // Showing the alert grants nothing; the coins come only with the answer below.
    EXPECT_EQ(Wallet::GetItemCount("coin"), coins);
    pending[0]({false, "OK"});
    Frames(2);
    EXPECT_EQ(Wallet::GetItemCount("coin"), coins + 100);
    EXPECT_EQ(rt::Store::GetInt(ControlCenter::UsedKey("gift-9")), 1);

    // A catalogue item shows its display name; a notice its text alone.
    EXPECT_EQ(ControlCenter::AlertBody(Msg("", "fire", "2")), "Fire Bomb x 2");
    EXPECT_EQ(ControlCenter::AlertBody(Msg("Soon%21", "", "")), "Soon!");
    // No body is made for an unknown item, an unreadable amount or a message with neither item nor
    // text.
    EXPECT_EQ(ControlCenter::AlertBody(Msg("", "sword", "1")), std::nullopt);
    EXPECT_EQ(ControlCenter::AlertBody(Msg("", "fire", "x")), std::nullopt);
    EXPECT_EQ(ControlCenter::AlertBody(Msg("", "", "")), std::nullopt);
}

TEST_F(ControlCenterTest, TheShippedSettingFetchesNothingAndGrantsNothing) {
    WakeWallet();
    int arrived = 0;
    ControlCenter::OnMessageArrived.Add([&](const ControlCenter::Msg&) { ++arrived; });
    const size_t keys = rt::Store::KeyCount();
    // The capture starts after the wallet is up, so only lines logged by the two fetches count.
    rt::LogCapture log;
    ControlCenter::GetControlCenterInfo();
    Frames(5);
    ControlCenter::GetControlCenterInfo();  // a resume fetches again, as quietly
    Frames(5);
    EXPECT_EQ(arrived, 0);
    EXPECT_FALSE(ControlCenter::data());
    EXPECT_EQ(rt::Store::KeyCount(), keys);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(ControlCenterTest, AFetchFromALocalServerHandsOverTheValidMessages) {
    WakeWallet();
    rt::Store::SetInt(ControlCenter::UsedKey("old"), 1);
    // The answer is encrypted as the service would send it. Of its three messages "old" is already
    // marked and the last has no idx, which leaves "new".
    const std::string answer = Encryptor::Encrypt(
        MessageSet(Message("new", "fire", "2") + "," + Message("old", "fire", "2") + "," + Message("", "fire", "2")));
    plk::test::LocalWebServer web;
    std::string query;
    std::mutex mutex;
    web.server().Get("/messages", [&](const httplib::Request& req, httplib::Response& res) {
        // The handler runs on a server thread while the test reads query on its own, so both sides
        // take the lock.
        std::lock_guard lock(mutex);
        query = req.get_param_value("p");
        res.set_content(answer, "text/plain");
    });
    web.Start();
    // Starts from the loaded setting and replaces only the address, leaving its other values as
    // shipped.
    auto s = ControlCenterSetting::Load();
    s.messageUrl = web.Url("http", "/messages");
    ControlCenterSetting::Configure(s);

    std::vector<std::string> arrived;
    ControlCenter::OnMessageArrived.Add([&](const ControlCenter::Msg& m) { arrived.push_back(m.idx); });
    ControlCenter::GetControlCenterInfo();
    // The answer arrives asynchronously, so frames are stepped until data() holds the parsed set;
    // the checks below rely on it.
    ASSERT_TRUE(plk::test::StepUntil([&] { return ControlCenter::data().has_value(); }));
    EXPECT_EQ(arrived, std::vector<std::string>{"new"});
    {
        std::lock_guard lock(mutex);
        // The server's query parser unescapes the parameter: it gets the Base64 text.
        EXPECT_EQ(query, kCipher);
    }
    // The handler took the message over: nothing is granted without it.
    EXPECT_FALSE(rt::Store::HasKey(ControlCenter::UsedKey("new")));
}

}  // namespace
