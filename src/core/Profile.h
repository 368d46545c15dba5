#pragma once
// The per-install facts kept in the key-value store: install and advertising ids, install
// version and time, the update check, session counters, the user-level flag word that switches
// developer and tester behaviour, and a short history of measured frame rates.
// A static facade; its state is set up on first use and lives for the process.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "runtime/time/Time.h"

namespace rt {
class GameObject;
}

namespace Vornhale {

class Profile {
public:
    using TimePoint = rt::Calendar::TimePoint;

    // Named parts of the user-level flag word.
    static constexpr int32_t SUPERUSER = 1073741824;  // bit 30
    static constexpr int32_t LOG_LOCAL = 536870912;   // bit 29
    static constexpr int32_t LOG_REMOTE = 268435456;  // bit 28
    static constexpr int32_t ENABLE_CHEAT = 134217728;  // bit 27: developer cheats of the map
    static constexpr int32_t AD_TEST = 67108864;      // bit 26: tester mode, the automation server
    static constexpr int32_t DUMMY_AD = 16777216;     // bit 24
    static constexpr int32_t ECHO_INPUT = 8388608;    // bit 23
    static constexpr int32_t BIG_MOUTH = 4194304;     // bit 22
    static constexpr int32_t IAP_WHALE = 16384;       // bit 14: reads as a paying player
    static constexpr int32_t AD_FREQ = 3840;          // bits 8 to 11: advert frequency in quarters
    static constexpr int32_t F_QUARTER = 1;
    static constexpr int32_t F_HALF = 2;
    static constexpr int32_t F_ONE = 4;
    static constexpr int32_t F_TWO = 8;
    static constexpr int32_t F_THREE = 12;
    static constexpr int32_t DEFAULT_USER_LV = 1024;  // F_ONE in the frequency field

    static constexpr size_t kMaxFpsSamples = 120;

    // Once per start: the update check.
    static void Init();

    // --- the flag word
    static int32_t UserLv();
    // Stores the word (0 or below becomes DEFAULT_USER_LV) under "Profile.userLv". In tester
    // mode it also creates the persisting "AppiumServer" object, once, and hands it to the
    // automation factory, which adds the automation server's component.
    static void SetUserLv(int32_t lv);
    // The automation area registers its factory (the composition root, until that area exists).
    // Without one, tester mode makes the object alone and logs that no server is registered.
    using AutomationFactory = std::function<void(rt::GameObject& server)>;
    static void SetAutomationFactory(AutomationFactory factory);
    static bool IsSuperUser();
    static bool IsLogLocal();
    static bool IsLogRemote();
    static bool IsEnableCheat();
    static bool IsAdTest();
    static bool IsDummyAD();
    static bool IsEchoInput();
    static bool IsBigMouth();
    static bool IsIapWhale();
    static float AdFrequency();
    static float GetFloat4Bit(int32_t iv);

    // --- ids
    // The install id: "<guid>_GUID", created and flushed at its first read.
    static std::string UUID();
    // The advertising id: the device bridge's stable advertiser id, or UUID when it has none.
    static std::string ADID();

    // --- install and versions
    static std::string InstallVersion();
    static void SetInstallVersion(std::string version);
    static bool IsVersionChanged();
    static std::string OldVersion();
    static std::string CurrentVersion();
    static TimePoint InstallTime();
    static void SetInstallTime(TimePoint utc);
    // "yyyy-MM-dd HH:mm:ss GMT" of the install time, URL-escaped: the stored form.
    static std::string InstallTimeStr();
    static int16_t DaysAfterInstall();

    // --- counters and reports
    static std::string LastStageName();
    static void SetLastStageName(const std::string& name);
    static int32_t DailySessionCount();
    static void SetDailySessionCount(int32_t count);
    static int32_t AccumSessionCount();
    static void SetAccumSessionCount(int32_t count);
    static bool IsServerReportDate();
    static std::string IntegrityCheckKey();
    static void SetIntegrityCheckKey(const std::string& key);
    static float UsedMemory();

    // --- frame rate
    static void UpdateFPSHistory(float fps);
    static float FPS();  // mean of the kept samples; 0 before the first
    static size_t FPSSampleCount();

    // "SU(False) LL(False) LR(False) EC(False) AT(False) DA(False) EI(False) IW(False) FQ(1)"
    static std::string ToString();

    // Forgets the process state, as a new start would (the automation factory too).
    static void Reset();

private:
    static void CheckCurrentVersion();
};

}  // namespace Vornhale
