#pragma once
// The component on the module holder: records first run, install and last-played times,
// writes the start-up banner, samples the frame rate, and turns application pauses into
// "OnGamePause" messages unless a recover point says the player only visited another app.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/time/Time.h"

class PlatformContext : public rt::Component {
    RT_COMPONENT(PlatformContext, rt::Component, "PlatformContext")
public:
    using TimePoint = rt::Calendar::TimePoint;

    enum class StoreType {
        AppleStore = 0,
        GoogleStore = 1,
        Tstore = 2,
        OllehStore = 3,
        AmazonStore = 4,
        BlackBerryStore = 5,
        MacAppStore = 6,
        MetroStore = 7,
        WP8Store = 8,
        FacebookStore = 9,
    };
    static std::optional<StoreType> StoreTypeFromName(std::string_view name);

    PlatformContext() = default;
    // Fields from the holder template's settings (members named as the fields; storeType as a
    // name or its number). Missing members keep their defaults.
    explicit PlatformContext(const nlohmann::ordered_json& settings);

    // Set on the holder template.
    std::string pubID;
    std::string appID;
    std::string appDisplayName;
    std::string bundleVersion;
    std::string bundleIdentifier;
    std::string revision;
    std::string sharedRevision;
    StoreType storeType = StoreType::GoogleStore;
    std::string storeKey;

    // Run-time state.
    bool isFirstRun = false;       // no "lastPlayed" was stored when the context woke
    std::string recoverPoint;      // empty: none
    TimePoint lastPlayed{};        // when the game was last left (UTC)
    TimePoint installed{};         // the first run (UTC)

    // The start-up banner, as logged when the context wakes.
    std::string Banner() const;

protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    rt::Task EchoInput();
    rt::Task SampleFrameRate();
    static void StoreLastPlayed();
};
