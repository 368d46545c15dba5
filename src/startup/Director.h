#pragma once
// The start-up director: the first engine scene's component whose wake handler brings the game
// up (data set, platform, scene manager settings, numbering, migrations) and opens the first
// screen. It also answers the holiday, level and music questions of the other screens.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/store/Store.h"
#include "runtime/time/Routine.h"
#include "startup/DirectorServices.h"
#include "util/SingletonComponent.h"

class TextMeshEx;
namespace Data {
class Level;
class Root;
}  // namespace Data
namespace Vornhale {
class InventoryItem;
}

class Director : public SingletonComponent<Director> {
    RT_COMPONENT(Director, SingletonComponent<Director>, "Director")
public:
    using TimePoint = DirectorServices::TimePoint;

    static inline rt::Ref<TextMeshEx> textMeshEx;
    static inline int32_t clearCount = 0;

    std::string bgmName = "background_sound";

    // Start-up.
    void MoveToPlayScene();
    static void SetMaxChannelForClip();
    rt::Task CoWaitAnalyticsInit(std::function<void()> action);

    // Dates.
    static TimePoint GetChristmasStartDate() { return DirectorServices::GetChristmasStartDate(); }
    static TimePoint GetChristmasEndDate() { return DirectorServices::GetChristmasEndDate(); }
    static TimePoint GetValentineStartDate() { return DirectorServices::GetValentineStartDate(); }
    static TimePoint GetValentineEndDate() { return DirectorServices::GetValentineEndDate(); }
    static bool IsChristmas() { return DirectorServices::IsChristmas(); }
    static bool IsValentine() { return DirectorServices::IsValentine(); }
    static bool IsHoliday() { return DirectorServices::IsHoliday(); }
    static TimePoint GetHolidayStartDate() { return DirectorServices::GetHolidayStartDate(); }
    static TimePoint GetHolidayEndDate() { return DirectorServices::GetHolidayEndDate(); }
    static TimePoint GetNextSaturday() { return DirectorServices::GetNextSaturday(); }
    static void ResetHoliday();

    // Levels of the loaded data set.
    static void InitLevelNumber();
    static std::shared_ptr<Data::Level> GetLastLevel();
    static int32_t GetLastLevelNumber();
    static int32_t GetEpisodeNumber(int32_t globalLevelIndex) { return DirectorServices::GetEpisodeNumber(globalLevelIndex); }
    static int32_t GetRelativeLevel(int32_t globalLevelIndex) { return DirectorServices::GetRelativeLevel(globalLevelIndex); }
    static std::string GetLevelPathByLevel(int32_t levelIndex) { return DirectorServices::GetLevelPathByLevel(levelIndex); }
    static int32_t GetVersionScore(const std::string& versionText) { return DirectorServices::GetVersionScore(versionText); }

    // Services on the instance.
    void DataMigration();
    void BGMSetting();
    void OnMergeLevels(const std::shared_ptr<Data::Root>& target, const std::shared_ptr<Data::Root>& master);
    void OnChangedItem(const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t count);
    static void HandlePackageItem(const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t count);
    void SendAnalyticsLog(const std::string& message);
    // Counts the interstitials closed in this run and offers the ads-free popup after the
    // second and the fifth while adverts are shown.
    void OnCloseInterstitial(const rt::Value& sender = {}, const rt::Value& args = {});
    static int32_t closedInterstitialCount() { return closedInterstitials_; }

    // Tests: forget the process-wide state of the director.
    static void Reset();

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void FirstFrame();
    void EndStartSaves();
    // The wake's and the first frame's saves (data-set reset, ids, install facts, migrations,
    // first-run time, the first unlocks) as one commit at the end of the first frame: a first
    // start then creates its store with them in one step, and no step is found half-done after
    // a crash. Ended early by a pause, the quit or the director's end.
    std::optional<rt::Store::Batch> startSaves_;
    int mergeHandler_ = 0;
    int walletHandler_ = 0;
    bool noLevelData_ = false;  // the start-up stopped: nothing to unlock or play
    static inline int32_t closedInterstitials_ = 0;
};
