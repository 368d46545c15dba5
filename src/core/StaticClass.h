#pragma once
// Names of shared stored keys, and the store links: rating, more games and sharing the app.
#include <string>

class StaticClass {
public:
    static constexpr const char* REMOVE_ADS = "RemoveAds";        // int: the no-ads flag
    static constexpr const char* RATE = "IsRate";                 // int: 1 once the store page was opened
    static constexpr const char* ADS_SETTING = "AdsSetting";      // the advertising settings record
    static constexpr const char* ALARM_SETTING = "AlarmSetting";  // the reminder settings record
    static constexpr const char* MORE_GAME = "MoreGame";          // text: the more-games link

    static std::string MoreGameLink();
    static void SetMoreGameLink(const std::string& link);

    // The game runs as its Android build.
    static bool IsAndroid() { return true; }
    static bool IsIOS() { return false; }
    // The tablet shape: a screen aspect of at least 4:3 and below 1.775.
    static bool IsIpad();
    static bool IsIpadAspect(float aspect);

    // The store's web page of this application.
    static std::string StorePageLink();
    // Opens the store page and stores 1 under "IsRate".
    static void RateApp();
    // Opens the more-games link, or the store page when there is none.
    static void MoreGame();
    // Shares the store page link as plain text.
    static void ShareApp();
};
