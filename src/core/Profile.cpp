/*
 * Keeps one process-wide state record and mirrors its lasting parts in the key-value store.
 * Methods that need the record go through Ready(), whose first call applies the stored flag word.
 * Install id, version and time are loaded lazily: the cached copy, then the stored key, then a
 * fresh value that is stored at once. Init runs the update check, and until then the old and
 * current versions are empty. Counters and the stage name skip the record and use the store
 * directly.
 */
#include "core/Profile.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <numeric>

#include <fmt/format.h>

#include "core/DateText.h"
#include "core/Guid.h"
#include "core/UrlText.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Value.h"
#include "runtime/kernel/Resets.h"

namespace Vornhale {
namespace {

constexpr const char* kUserLvKey = "Profile.userLv";
constexpr const char* kInstallTimeFormat = "%Y-%m-%d %H:%M:%S GMT";
constexpr const char* kAutomationObject = "AppiumServer";

// An empty optional means "not loaded yet", which keeps a loaded but empty text apart from one
// that was never read.
struct ProfileState {
    bool initialised = false;
    int32_t userLv = Profile::DEFAULT_USER_LV;
    std::optional<std::string> uuid;
    std::optional<std::string> adid;
    std::optional<Profile::TimePoint> installTime;  // none: not loaded yet
    std::optional<std::string> installVersion;
    bool isVersionChanged = false;
    std::string oldVersion;
    std::string currentVersion;
    std::deque<float> fpsHistory;
    Profile::AutomationFactory automationFactory;
};

// Built at the first call, so the record is usable even by code that runs during static
// initialisation.
ProfileState& S() {
    static ProfileState s;
    return s;
}

// The static state is set up on first use: the stored flag word goes through SetUserLv, which
// rewrites an unusable word and may start the automation server.
ProfileState& Ready() {
    ProfileState& s = S();
    if (!s.initialised) {
        // Set before SetUserLv, which calls Ready() itself; with the flag still false the two
        // would call each other without end.
        s.initialised = true;
        Profile::SetUserLv(rt::Store::GetInt(kUserLvKey, Profile::DEFAULT_USER_LV));
    }
    return s;
}

bool Has(int32_t flag) { return (Ready().userLv & flag) != 0; }

const char* BoolText(bool b) { return b ? "True" : "False"; }

// Cut to whole seconds because the stored install time has no fraction; the value cached now
// equals the one a later start reads back.
Profile::TimePoint NowSeconds() { return std::chrono::floor<std::chrono::seconds>(rt::Calendar::UtcNow()); }

}  // namespace

void Profile::Init() { CheckCurrentVersion(); }

// --- the flag word ----------------------------------------------------------------------------

int32_t Profile::UserLv() { return Ready().userLv; }

void Profile::SetUserLv(int32_t lv) {
    ProfileState& s = Ready();  // the first use applies the stored word before this one
    // A word with bit 31 set is negative as an int32_t, so it falls back to the default as well.
    s.userLv = lv <= 0 ? DEFAULT_USER_LV : lv;
    rt::Store::SetInt(kUserLvKey, s.userLv);
    if (rt::Engine::isQuitting() || (s.userLv & AD_TEST) == 0) return;
    // The lookup by name keeps repeated calls from making a second server. Clearing AD_TEST later
    // returns above and leaves an existing object in place.
    if (rt::GameObject::Find(kAutomationObject)) return;
    auto server = rt::GameObject::Create(kAutomationObject);
    if (s.automationFactory)
        s.automationFactory(*server);
    else
        rt::Log::Warning("Profile : tester mode without an automation server in this build");
    rt::DontDestroyOnLoad(server);
}

// Goes to S() and not Ready(), which could apply a stored tester word and create the server object
// before the factory is in place. Register the factory before other uses of the profile for the
// same reason.
void Profile::SetAutomationFactory(AutomationFactory factory) { S().automationFactory = std::move(factory); }

bool Profile::IsSuperUser() { return Has(SUPERUSER); }
bool Profile::IsLogLocal() { return Has(LOG_LOCAL); }
bool Profile::IsLogRemote() { return Has(LOG_REMOTE); }
bool Profile::IsEnableCheat() { return Has(ENABLE_CHEAT); }
bool Profile::IsAdTest() { return Has(AD_TEST); }
bool Profile::IsDummyAD() { return Has(DUMMY_AD); }
bool Profile::IsEchoInput() { return Has(ECHO_INPUT); }
bool Profile::IsBigMouth() { return Has(BIG_MOUTH); }
bool Profile::IsIapWhale() { return Has(IAP_WHALE); }
// Bits 8 to 11 hold quarters, giving 0 to 3.75. The default word 1024 shifted right by 8 is 4, and
// 4 * 0.25 is 1.
float Profile::AdFrequency() { return GetFloat4Bit((Ready().userLv >> 8) & 15); }
float Profile::GetFloat4Bit(int32_t iv) { return static_cast<float>(iv) * 0.25f; }

// --- ids ----------------------------------------------------------------------------------------

std::string Profile::UUID() {
    ProfileState& s = Ready();
    if (s.uuid) return *s.uuid;
    // A stored id is taken as it stands; only a missing key creates a new one.
    if (rt::Store::HasKey("UUID")) {
        s.uuid = rt::Store::GetString("UUID");
    } else {
        s.uuid = Guid::NewText() + "_GUID";
        rt::Store::SetString("UUID", *s.uuid);
        rt::Store::Save();
    }
    return *s.uuid;
}

std::string Profile::ADID() {
    ProfileState& s = Ready();
    if (s.adid) return *s.adid;
    std::string id = NativeInterface::StaticAdvertiserIdentifier();
    // The choice is cached but not stored: if the bridge has no id at the first call, UUID serves
    // until Reset or the next start.
    s.adid = id.empty() ? UUID() : id;
    return *s.adid;
}

// --- install and versions ------------------------------------------------------------------------

std::string Profile::InstallVersion() {
    ProfileState& s = Ready();
    if (s.installVersion) return *s.installVersion;
    if (rt::Store::HasKey("InstallVersion")) {
        s.installVersion = rt::Store::GetString("InstallVersion");
        return *s.installVersion;
    }
    // With no stored version, the running one is recorded as the install version. The call also
    // fills the optional that the next line dereferences.
    SetInstallVersion(NativeInterface::GetBundleVersion());
    return *s.installVersion;
}

void Profile::SetInstallVersion(std::string version) {
    ProfileState& s = Ready();
    s.installVersion = std::move(version);
    rt::Store::SetString("InstallVersion", *s.installVersion);
    rt::Store::Save();
}

bool Profile::IsVersionChanged() { return Ready().isVersionChanged; }
std::string Profile::OldVersion() { return Ready().oldVersion; }
std::string Profile::CurrentVersion() { return Ready().currentVersion; }

void Profile::CheckCurrentVersion() {
    ProfileState& s = Ready();
    // On a fresh install InstallVersion() returns the running version, so both texts are equal and
    // no update is announced. An install with a stored InstallVersion of "1.0" but no
    // CurrentVersion, now running "1.2", does announce one.
    std::string old = rt::Store::HasKey("CurrentVersion") ? rt::Store::GetString("CurrentVersion") : InstallVersion();
    std::string current = NativeInterface::GetBundleVersion();
    s.oldVersion = old;
    s.currentVersion = current;
    if (old != current) {
        rt::Log::Info("Profile.OnAppVersionChanged " + old + " => " + current);
        // Listeners get an array, old version first. Both version texts are already set here,
        // while isVersionChanged follows once the call returns.
        Platform::BroadcastMessage("OnAppVersionChanged", rt::Value(rt::Array{rt::Value(old), rt::Value(current)}));
        s.isVersionChanged = true;
    }
    // Storing the running version makes the next start compare equal, so a change is announced
    // once.
    rt::Store::SetString("CurrentVersion", current);
}

Profile::TimePoint Profile::InstallTime() {
    ProfileState& s = Ready();
    if (s.installTime) return *s.installTime;
    const std::string stored = rt::Store::GetString("InstallTime");
    std::optional<TimePoint> parsed;
    if (!stored.empty()) {
        // SetInstallTime stores the URL-escaped form, so the escapes must be undone before the
        // exact format can match.
        const std::string text = UrlText::Unescape(stored);
        parsed = DateText::ParseExact(text, kInstallTimeFormat);
        if (!parsed) rt::Log::Error("Profile.InstallTime parse Error : " + text);
    }
    // Missing and unreadable texts both end in SetInstallTime, which overwrites the key with the
    // current time and fills the optional returned below.
    if (parsed)
        s.installTime = *parsed;
    else
        SetInstallTime(NowSeconds());
    return *s.installTime;
}

void Profile::SetInstallTime(TimePoint utc) {
    ProfileState& s = Ready();
    // Must come before InstallTimeStr(), which reads the time through InstallTime(); with the
    // optional still empty and no stored key, that would call back here without end.
    s.installTime = utc;
    rt::Store::SetString("InstallTime", InstallTimeStr());
    rt::Store::Save();
}

std::string Profile::InstallTimeStr() { return UrlText::Escape(DateText::FormatUtc(InstallTime(), kInstallTimeFormat)); }

int16_t Profile::DaysAfterInstall() {
    // Counting from the UTC midnight of the install day gives calendar days: installed at 23:00
    // and asked at 01:00 the next day is 25 hours, so 1. A clock set back before that midnight
    // gives a negative count.
    const auto installDay = std::chrono::floor<std::chrono::days>(InstallTime());
    const auto days = std::chrono::floor<std::chrono::days>(rt::Calendar::UtcNow() - installDay).count();
    // Clamped in 64 bits, since a plain cast of a large count to int16_t would wrap.
    return static_cast<int16_t>(std::clamp<int64_t>(days, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// --- counters and reports --------------------------------------------------------------------------

std::string Profile::LastStageName() { return rt::Store::GetString("KRESH.LastStage", "initial"); }

void Profile::SetLastStageName(const std::string& name) {
    rt::Store::SetString("KRESH.LastStage", name);
    // LastStageName() reads the first key only; this one receives the same text.
    rt::Store::SetString("FirebaseAnalytics.LastStage", name);
    rt::Store::Save();
}

int32_t Profile::DailySessionCount() {
    const std::string today = DateText::FormatUtc(rt::Calendar::UtcNow(), "%Y-%m-%d");
    // Reading also performs the daily reset: when the stored date is not today in UTC, today's
    // date and a count of 0 are written.
    if (rt::Store::GetString("DailySessionCountDate") == today) return rt::Store::GetInt("DailySessionCount", 0);
    rt::Store::SetString("DailySessionCountDate", today);
    rt::Store::SetInt("DailySessionCount", 0);
    rt::Store::Save();
    return 0;
}

// Leaves the date alone, so read DailySessionCount() first on a new day. Otherwise the next read
// finds the old date and sets the count just stored back to 0.
void Profile::SetDailySessionCount(int32_t count) {
    rt::Store::SetInt("DailySessionCount", count);
    rt::Store::Save();
}

int32_t Profile::AccumSessionCount() { return rt::Store::GetInt("AccumSessionCount", 0); }

void Profile::SetAccumSessionCount(int32_t count) {
    rt::Store::SetInt("AccumSessionCount", count);
    rt::Store::Save();
}

bool Profile::IsServerReportDate() {
    if (!rt::Store::HasKey("UserStaticsReportTime")) return true;
    const std::string text = rt::Store::GetString("UserStaticsReportTime");
    // Two written forms are accepted. A text that fits neither counts as due, like a missing key,
    // so an unreadable value cannot hold reports back for good.
    auto due = DateText::Parse(text);
    if (!due) due = DateText::ParseExact(text, "%Y-%m-%d %H:%M:%S");
    if (!due) return true;
    return rt::Calendar::UtcNow() > *due;
}

std::string Profile::IntegrityCheckKey() { return rt::Store::GetString("UserStatics.ICK"); }

void Profile::SetIntegrityCheckKey(const std::string& key) {
    rt::Store::SetString("UserStatics.ICK", key);
    rt::Store::Save();
}

float Profile::UsedMemory() { return NativeInterface::GetUsedMemoryByMegabytes(); }

// --- frame rate ------------------------------------------------------------------------------------

void Profile::UpdateFPSHistory(float fps) {
    auto& h = Ready().fpsHistory;
    // PlatformContext adds a sample about every two seconds, so the 120 kept cover roughly four
    // minutes.
    h.push_back(fps);
    while (h.size() > kMaxFpsSamples) h.pop_front();
}

float Profile::FPS() {
    const auto& h = Ready().fpsHistory;
    if (h.empty()) return 0.0f;
    // The 0.0 start value makes the sum a double; an integer 0 would cut the fraction at each
    // step.
    const double sum = std::accumulate(h.begin(), h.end(), 0.0);
    return static_cast<float>(sum / static_cast<double>(h.size()));
}

size_t Profile::FPSSampleCount() { return Ready().fpsHistory.size(); }

std::string Profile::ToString() {
    // fmt prints a float in its shortest form, so a frequency of 1 reads FQ(1).
    return fmt::format("SU({}) LL({}) LR({}) EC({}) AT({}) DA({}) EI({}) IW({}) FQ({})", BoolText(IsSuperUser()),
                       BoolText(IsLogLocal()), BoolText(IsLogRemote()), BoolText(IsEnableCheat()),
                       BoolText(IsAdTest()), BoolText(IsDummyAD()), BoolText(IsEchoInput()),
                       BoolText(IsIapWhale()), AdFrequency());
}

// Stored keys stay; with initialised false again, the next use applies the stored flag word anew.
void Profile::Reset() { S() = ProfileState{}; }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Profile", [] { Profile::Reset(); });
}  // namespace

}  // namespace Vornhale
