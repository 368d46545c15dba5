// The commands that report facts, the advertising stand-ins, the static test operations and the
// command table itself.
#include <filesystem>
#include <fstream>

#include "CommandTestFixture.h"
#include "core/Context.h"
#include "core/LinuxExt.h"
#include "runtime/kernel/Engine.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "tools/automation/Requests.h"
#include "wallet/TillmoorContext.h"

namespace plk::test {
namespace {

// Tests the commands that report facts, answer fixed values or run listed static operations,
// mostly by comparing the complete JSON text. Each test prepares the state a command reads, such
// as the catalogue, the store, the device facts or the resource roots, and then sends the command
// through Run or Value. Several tests ask once before that state exists, to fix the answer for
// missing data. The command list's source and the device facts are static, so TearDown clears
// them.
class CommandInfoTest : public CommandTest {
protected:
    // Runs even after a failed ASSERT, so neither the callback nor the facts reach the next test.
    void TearDown() override {
        QTR::Requests::GetEngineCommandList::SetSource(nullptr);
        Vornhale::Native::LinuxExt::SetFacts({});
        CommandTest::TearDown();
    }
};

TEST_F(CommandInfoTest, TheTableHoldsThirtyCommandsInOrdinalOrderWithTheirFullNames) {
    const auto& all = QTR::Requests::AllCommands();
    // ASSERT, because front and back below need a table that is not empty.
    ASSERT_EQ(all.size(), 30u);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        if (i > 0) {
            // The strict comparison rules out duplicate names as well as a wrong order.
            EXPECT_LT(all[i - 1].name, all[i].name);
        }
        // Every command must be constructible from an empty object; missing arguments may only
        // matter once it runs.
        EXPECT_EQ(all[i].make(QTR::Json::object())->FullName(), "QTR.Requests." + all[i].name);
    }
    EXPECT_EQ(all.front().name, "AdShow");
    EXPECT_EQ(all.back().name, "TouchUpElement");
}

TEST_F(CommandInfoTest, StandInsAnswerTheirFixedValues) {
    // Where the value is itself JSON, it is sent as a string, hence the escaped quotes inside it.
    const std::pair<const char*, const char*> cases[] = {
        {"AdShow", R"({"status":"0","value":""})"},
        {"CallAdManagerMethod", R"({"status":"0","value":"{\"result\":\"False\"}"})"},
        {"GetAdConfig", R"({"status":"0","value":"{}"})"},
        {"GetInterstitialZones", R"({"status":"0","value":""})"},
        {"SetTestDevice", R"({"status":"0","value":""})"},
        {"ComplexTapElement", R"({"status":"0","value":""})"},
    };
    for (const auto& [action, text] : cases)
        EXPECT_EQ(Run(action, {{"adtype", "x"}, {"mname", "Show"}}), text) << action;
}

TEST_F(CommandInfoTest, ShopItemsAreListedInCatalogueOrderEachWithAComma) {
    EXPECT_EQ(Run("GetAllShopItems"), R"({"status":"0","value":"{\"items\":\"\"}"})");  // no catalogue
    TillmoorCatalogue c;
    for (const char* name : {"coin_100", "coin_500", "no_ads"}) {
        auto item = std::make_shared<Vornhale::ShopItem>();
        item->id = name;
        item->name = name;
        c.shopItems.push_back(item);
    }
    auto holder = TillmoorContext::CreateHolder(std::move(c));
    // Creating the holder also sets the context, from which the command is expected to read the
    // catalogue.
    ASSERT_EQ(Vornhale::Context::Tillmoor.get(), holder.get());
    // The last item has its comma too, so a client that splits the text gets an empty piece at the
    // end.
    EXPECT_EQ(Run("GetAllShopItems"), R"({"status":"0","value":"{\"items\":\"coin_100,coin_500,no_ads,\"}"})");
}

TEST_F(CommandInfoTest, BootTimeHasTwoDecimalsAndGroupSeparators) {
    // The last case rounds up across a thousand: 999.999 becomes 1,000.00, so the separator must
    // be placed after rounding.
    const std::pair<float, const char*> cases[] = {
        {0, "0.00"}, {3.14159f, "3.14"}, {1234.5f, "1,234.50"}, {1234567.f, "1,234,567.00"}, {999.999f, "1,000.00"},
    };
    // Asked before anything is stored: a missing value reads as zero and is no error.
    EXPECT_EQ(Value("GetPlatformPerformance"), R"({"boottime":"0.00"})");  // not stored
    for (const auto& [seconds, text] : cases) {
        rt::Store::SetFloat("boottime", seconds);
        EXPECT_EQ(Value("GetPlatformPerformance"), std::string(R"({"boottime":")") + text + "\"}") << seconds;
    }
}

TEST_F(CommandInfoTest, ProfileReportsTheUsedMemoryAsANumber) {
    Vornhale::Native::DeviceFacts facts;
    // 212.5 is exact in a float, so the expected text needs no rounding. The number stands in the
    // inner JSON without quotes.
    facts.usedMemoryMB = 212.5f;
    Vornhale::Native::LinuxExt::SetFacts(facts);
    EXPECT_EQ(Run("GetProfile"), R"({"status":"0","value":"{\"memory\":212.5}"})");
}

TEST_F(CommandInfoTest, SceneGraphIsWrittenBackCompactOrNull) {
    // The roots are shared by the whole process; they are saved here and put back at the end of
    // the test.
    const std::vector<std::string> saved = rt::Resources::Roots();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "plk_command_info_scene_graph";
    std::filesystem::create_directories(dir);
    rt::Resources::SetRoots({dir.string()});
    // A file left by an interrupted run would spoil the check for a missing one.
    std::filesystem::remove(dir / "SceneGraph.json");
    EXPECT_EQ(Value("GetSceneGraph"), "null");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it. It has "popups" before "name" and plenty of white space; the answer has
    // neither.
    std::ofstream(dir / "SceneGraph.json")
        << "{\n  \"uScenes\": [ { \"popups\": [\"ReadyPopup\"], \"name\": \"Main\",\n"
           "    \"scenes\": [\"LevelScene\", \"PlayScene\"] } ]\n}\n";
    EXPECT_EQ(
        Run("GetSceneGraph"),
        R"({"status":"0","value":"{\"uScenes\":[{\"name\":\"Main\",\"scenes\":[\"LevelScene\",\"PlayScene\"],\"popups\":[\"ReadyPopup\"]}]}"})");
    rt::Resources::SetRoots(saved);
    std::filesystem::remove_all(dir);
}

TEST_F(CommandInfoTest, EngineCommandListReadsTheServersNames) {
    EXPECT_EQ(Run("GetEngineCommandList"), R"({"status":"0","value":""})");  // no server object
    // The callback receives the server component that the command found and supplies the names to
    // list.
    QTR::Requests::GetEngineCommandList::SetSource([](rt::Component& server) {
        EXPECT_EQ(server.fullTypeName(), "QTR.Server");
        return std::vector<std::string>{"AdShow", "PageSource"};
    });
    // A source alone is not enough: without a server object the answer stays empty.
    EXPECT_EQ(Run("GetEngineCommandList"), R"({"status":"0","value":""})");  // still none
    // The server is found by its class name; a stand-in of that name serves here.
    class Server : public rt::Component {
        RT_LOCAL_COMPONENT(Server, rt::Component, "QTR.Server")
    };
    auto go = rt::GameObject::Create("AppiumServer");
    go->AddComponent<Server>();
    // Each name is followed by a comma and a space, the last one included.
    EXPECT_EQ(Run("GetEngineCommandList"), R"({"status":"0","value":"{\"commands\":\"AdShow, PageSource, \"}"})");
}

TEST_F(CommandInfoTest, CallStaticServesOnlyItsAllowList) {
    // An operation is chosen by class and method together; its argument, where it takes one, comes
    // as "p1".
    EXPECT_EQ(Run("CallStatic", {{"class", "Vornhale.NativeInterface"}, {"method", "GetBundleVersion"}}),
              R"({"status":"0","value":"1.0"})");
    EXPECT_EQ(Run("CallStatic",
                  {{"class", "Vornhale.NativeInterface"}, {"method", "CanOpenURL"}, {"p1", "https://example.com"}}),
              R"({"status":"0","value":"True"})");
    EXPECT_EQ(Run("CallStatic",
                  {{"class", "Vornhale.NativeInterface"}, {"method", "CanOpenURL"}, {"p1", "file:///etc/passwd"}}),
              R"({"status":"0","value":"False"})");
    // Neither a known class with an unlisted method nor an unknown pair gets through. Empty names
    // are refused in the same way, and the text then shows just the dot between them.
    const std::pair<const char*, const char*> refused[] = {
        {"Vornhale.NativeInterface", "OpenURL"},
        {"Vornhale.Profile", "SetUserLv"},
        {"", ""},
    };
    for (const auto& [cls, method] : refused)
        EXPECT_EQ(Run("CallStatic", {{"class", cls}, {"method", method}}),
                  std::string(R"({"status":"13","value":"CallStatic - )") + cls + "." + method +
                      " is not an allowed test operation\"}");
}

TEST_F(CommandInfoTest, TheQuitOperationEndsTheAppThroughTheQuitPathAFrameLater) {
    EXPECT_EQ(Run("CallStatic", {{"class", "Vornhale.NativeInterface"}, {"method", "ApplicationQuit"}}),
              R"({"status":"0","value":""})");
    // The command has already answered while the quit is still pending, so the answer can go out
    // before the app ends.
    EXPECT_FALSE(rt::Engine::quitRequested());
    Frames(2);
    EXPECT_TRUE(rt::Engine::quitRequested());
}

}  // namespace
}  // namespace plk::test
