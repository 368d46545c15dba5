/*
 * Fills the platform component from JSON settings, then runs it through the engine's callbacks.
 * Waking publishes the component in Context, decides whether this is a first run, loads or creates
 * the stored dates and starts the coroutines. Pausing and quitting both write the last-played date
 * that a later wake reads back. Pause and resume share recoverPoint: while it holds a name no
 * "OnGamePause" goes out, and the resume empties it.
 */
#include "core/PlatformContext.h"

#include <cmath>

#include "core/DateText.h"
#include "core/Profile.h"
#include "core/Context.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Screen.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace {

constexpr const char* kLastPlayed = "lastPlayed";
constexpr const char* kInstalled = "installed";

// The position in this table is cast to StoreType, so the order must follow the enum: "Tstore" at
// index 2 gives StoreType::Tstore.
constexpr const char* kStoreNames[] = {"AppleStore", "GoogleStore", "Tstore",     "OllehStore", "AmazonStore",
                                       "BlackBerryStore", "MacAppStore", "MetroStore", "WP8Store", "FacebookStore"};

// A missing member leaves the field as it was without a word; a member of another type is logged
// and leaves it too.
void ReadText(const nlohmann::ordered_json& j, const char* name, std::string& field) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (it->is_string())
        field = it->get<std::string>();
    else
        rt::Log::Error(std::string("PlatformContext: ") + name + " must be a text");
}

// Stored dates are written in one invariant form; a text that does not read back is not a
// date (it may come from an older build that wrote the culture's own form).
std::optional<PlatformContext::TimePoint> ReadDate(const char* key) {
    if (!rt::Store::HasKey(key)) return std::nullopt;
    return Vornhale::DateText::Parse(rt::Store::GetString(key));
}

}  // namespace

std::optional<PlatformContext::StoreType> PlatformContext::StoreTypeFromName(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(kStoreNames)); ++i)
        if (name == kStoreNames[i]) return static_cast<StoreType>(i);
    return std::nullopt;
}

PlatformContext::PlatformContext(const nlohmann::ordered_json& j) {
    if (!j.is_object()) return;
    ReadText(j, "pubID", pubID);
    ReadText(j, "appID", appID);
    ReadText(j, "appDisplayName", appDisplayName);
    ReadText(j, "bundleVersion", bundleVersion);
    ReadText(j, "bundleIdentifier", bundleIdentifier);
    ReadText(j, "revision", revision);
    ReadText(j, "sharedRevision", sharedRevision);
    ReadText(j, "storeKey", storeKey);
    auto it = j.find("storeType");
    if (it == j.end()) return;
    std::optional<StoreType> type;
    if (it->is_string()) {
        type = StoreTypeFromName(it->get<std::string>());
    } else if (it->is_number_integer()) {
        // The range is checked in 64 bits before the cast, so -1 or 10 leaves type empty, is
        // logged below and keeps the GoogleStore default. A number written as 1.0 is not an
        // integer to the JSON library and ends the same way.
        const auto n = it->get<int64_t>();
        if (n >= 0 && n < static_cast<int64_t>(std::size(kStoreNames))) type = static_cast<StoreType>(n);
    }
    if (type)
        storeType = *type;
    else
        rt::Log::Error("PlatformContext: unknown storeType " + it->dump());
}

std::string PlatformContext::Banner() const {
    const std::string rule(60, '=');
    // Identifier and version come from the native bridge here, not from the bundleIdentifier and
    // bundleVersion fields read from the settings.
    return rule + "\n\t" + appID + " (" + Vornhale::NativeInterface::GetBundleIdentifier() +
           ") Version: " + Vornhale::NativeInterface::GetBundleVersion() + "[r" + revision + "/" + sharedRevision +
           "]\n\tScreen - Width: " + std::to_string(rt::Screen::width()) +
           ", Height: " + std::to_string(rt::Screen::height()) + "\n" + rule;
}

void PlatformContext::Awake() {
    Vornhale::Context::VHPlatform = rt::RefOf(this);
    // Reading the agreement once moves an older agreement over to the current key.
    if (Vornhale::Platform::IsEU()) Vornhale::Platform::IsTOSAgreed();

    const auto now = rt::Calendar::UtcNow();
    // Only the key's presence counts, so an unreadable date is still no first run. This component
    // writes the key on pause and quit alone, not while waking.
    isFirstRun = !rt::Store::HasKey(kLastPlayed);
    lastPlayed = ReadDate(kLastPlayed).value_or(now);
    if (auto stored = ReadDate(kInstalled)) {
        installed = *stored;
    } else {
        // Reached for a missing and for an unreadable date alike; writing the current time gives
        // the next start a date it can parse.
        installed = now;
        rt::Store::SetString(kInstalled, Vornhale::DateText::Format(now));
    }

    rt::Log::Info("Initialize //Debugger");
    rt::Log::Info(Banner());

    if (Vornhale::Profile::IsEchoInput()) StartCoroutine(EchoInput(), "EchoInput");
    StartCoroutine(SampleFrameRate(), "SampleFrameRate");
}

rt::Task PlatformContext::EchoInput() {
    // A tester's switch kept for the input tools: the loop reads nothing the game acts on.
    for (;;) co_await rt::NextFrame{};
}

rt::Task PlatformContext::SampleFrameRate() {
    for (;;) {
        const int frames = rt::Time::frameCount();
        const double started = rt::Time::realtimeSinceStartup();
        // The rate is taken over the measured time, as the wait can run longer than asked: 120
        // frames in 2.4 s are recorded as 50.
        co_await rt::WaitSeconds{2.0f};
        const double seconds = rt::Time::realtimeSinceStartup() - started;
        if (seconds > 0)
            Vornhale::Profile::UpdateFPSHistory(
                static_cast<float>(std::round((rt::Time::frameCount() - frames) / seconds)));
    }
}

void PlatformContext::StoreLastPlayed() {
    rt::Store::SetString(kLastPlayed, Vornhale::DateText::Format(rt::Calendar::UtcNow()));
}

void PlatformContext::OnApplicationPause(bool paused) {
    if (paused) {
        // Stored before the recover point is looked at, so a visit to another application updates
        // the date as well.
        StoreLastPlayed();
        if (!recoverPoint.empty()) return;
        gameObject().BroadcastMessage("OnGamePause", rt::Value(true), false);
        return;
    }
    if (recoverPoint.empty()) {
        gameObject().BroadcastMessage("OnGamePause", rt::Value(false), false);
        Vornhale::Platform::GetControlCenterInfo();
    }
    // Cleared only after the test above, so one recover point silences both the pause and its
    // matching resume, and the next pause counts as a game pause again.
    recoverPoint.clear();
}

void PlatformContext::OnApplicationQuit() { StoreLastPlayed(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Context", [] {
    // Awake fills VHPlatform again when a new context wakes.
    Vornhale::Context::VHPlatform.reset();
    Vornhale::Context::Tillmoor.reset();
});
}  // namespace
