#pragma once
// The advertising settings record: which services are used, their unit ids, the banner rules,
// the click caps and the cool-downs. Stored under "AdsSetting" and carried by remote
// configuration as one compact JSON object whose members are the fields below, in this order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace API::Ads {

enum class BannerColor : int32_t { Black = 0, NoColor = 1 };

struct AdsSetting {
    bool IsUseApplovin = false;
    std::string SDK_KEY_APPLOVIN;
    std::string BANNER_ID_APPLOVIN;
    std::string FULL_REWARD_ID_APPLOVIN;
    std::string FULL_ID_APPLOVIN;
    std::string REWARD_ID_APPLOVIN;
    bool IsUseAppOpenAd = false;
    std::string ID_TIER_1;
    std::string ID_TIER_2;
    std::string ID_TIER_3;
    bool IsShowBanner = false;
    bool IsBannerInStart = false;
    API::Ads::BannerColor BannerColor = API::Ads::BannerColor::Black;
    int32_t MaxClickBanner = 0;
    int32_t TimeBetweenRefocusShow = 5;
    int32_t TimeBetweenShowFull = 20;
    int32_t MaxClickFull = 3;
    int32_t MaxClickVideo = 3;
    bool IsRefocusShowAds = true;

    bool operator==(const AdsSetting&) const = default;

    nlohmann::ordered_json ToJsonObject() const;
    // Compact JSON, members in field order.
    std::string ToJson() const;

    // Reads the members present by name; missing members keep their defaults and unknown ones
    // are ignored. A text that is not a JSON object, or a member of the wrong type, fails: the
    // reason is put in `error` (never the record's content).
    static std::optional<AdsSetting> FromJson(std::string_view text, std::string* error = nullptr);
    static std::optional<AdsSetting> FromJsonObject(const nlohmann::ordered_json& j, std::string* error = nullptr);

    // The record's text for a log line: the SDK key is masked. Works on any text (a text that
    // is not valid JSON has the key's value masked where it can be found).
    static std::string MaskForLog(std::string_view text);
};

}  // namespace API::Ads
