// A test driver's whole session against the real binary: from the start-up to the level map,
// a level opened, a popup closed, the quit command, and the store the run left behind.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "AutomationGame.h"

namespace {

using namespace automation_test;
using namespace std::chrono_literals;
using nlohmann::json;

struct Answer {
    std::string status;  // "0" when the command succeeded
    std::string value;
    std::string raw;
};

Answer Command(const std::string& action, const json& params = json::object()) {
    const json body = {{"cmd", "action"}, {"action", action}, {"params", params}};
    Answer a;
    a.raw = Action(body.dump());
    const json j = json::parse(a.raw, nullptr, false);
    if (j.is_object()) {
        a.status = j.value("status", "");
        if (j.contains("value")) a.value = j["value"].is_string() ? j["value"].get<std::string>() : j["value"].dump();
    }
    return a;
}

// The element id of the first active object of that name, or none.
std::optional<std::string> FindActive(const std::string& name) {
    const Answer a = Command("FindElement", {{"strategy", "xpath"}, {"selector", name}});
    if (a.status != "0") return std::nullopt;
    const json v = json::parse(a.value, nullptr, false);
    if (!v.is_object() || !v.contains("ELEMENT")) return std::nullopt;
    return v["ELEMENT"].get<std::string>();
}

bool Shown(const std::string& name) { return FindActive(name).has_value(); }

bool Click(const std::string& name) {
    const std::optional<std::string> id = FindActive(name);
    return id && Command("ClickElement", {{"elementId", *id}}).status == "0";
}

std::map<std::string, std::string> StoredValues(const fs::path& file) {
    std::map<std::string, std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto text = sqlite3_column_text(st, 1);
                values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    text ? reinterpret_cast<const char*>(text) : "";
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

TEST(AutomationDrive, ADriverPlaysThroughTheStartUpToTheMapOpensALevelAndQuits) {
    const fs::path dir = fs::temp_directory_path() / ("plk-automation-drive-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path store = dir / "store.db";
    PortLock lock;
    Game game;
    ASSERT_TRUE(game.StartListening(dir / "game.log", {"--store", store.string(), "--debug-log"})) << game.Log();

    // A fresh store plays the first level straight away (after the loading screen).
    ASSERT_TRUE(PollUntil(30s, [] { return Shown("PlayScene"); })) << game.Log();

    // To the map as a player goes: pause, then quit the level. The level's opening (its
    // tutorial, the board's entrance) may refuse the pause for a while, and a popup the level
    // shows first is closed by the driver.
    ASSERT_TRUE(PollUntil(20s, [] {
        if (Shown("LevelScene")) return true;
        if (Shown("SettingPopup")) {
            Click("quit");
            return PollUntil(2s, [] { return Shown("LevelScene"); });
        }
        Click("btnPause");
        if (PollUntil(1s, [] { return Shown("SettingPopup"); })) return false;
        Command("ClosePopup");
        return false;
    }, 200ms)) << game.Log();
    ASSERT_TRUE(PollUntil(5s, [] { return !Shown("PlayScene") && !Shown("SettingPopup"); })) << game.Log();

    // The first level's button on the map opens the ready popup.
    ASSERT_TRUE(PollUntil(10s, [] {
        if (Shown("ReadyPopup")) return true;
        Click("Level0");
        return PollUntil(1s, [] { return Shown("ReadyPopup"); });
    })) << game.Log();

    // Closed by the driver: the map stays, no level starts.
    ASSERT_TRUE(PollUntil(5s, [] {
        if (Command("ClosePopup").status != "0") return false;
        return PollUntil(1500ms, [] { return !Shown("ReadyPopup"); });
    })) << game.Log();
    EXPECT_TRUE(Shown("LevelScene")) << game.Log();
    EXPECT_FALSE(Shown("PlayScene")) << game.Log();

    const Answer quit = Command("CallStatic", {{"class", "Vornhale.NativeInterface"}, {"method", "ApplicationQuit"}});
    EXPECT_EQ(quit.status, "0") << quit.raw;
    EXPECT_EQ(game.Wait(15s), 0) << game.Log();
    EXPECT_EQ(Curl(std::string(kBase) + "/alive"), "");

    const auto values = StoredValues(store);
    ASSERT_TRUE(values.contains("Profile.userLv")) << game.Log();
    constexpr long kTesterBit = 67108864;
    EXPECT_NE(std::stol(values.at("Profile.userLv")) & kTesterBit, 0) << values.at("Profile.userLv");
    EXPECT_TRUE(values.contains("first_run_time"));
    // Written by the pause of the clean stop, so the quit went out through the last save.
    EXPECT_TRUE(values.contains("lastPlayed")) << game.Log();
    fs::remove_all(dir);
}

}  // namespace
