/*
 * Turns the advertising record into compact JSON and back, and hides the SDK key in text meant for
 * a log. Writing sets the members in a fixed order; reading starts from a default record, and a
 * typed helper per member overwrites a field when its member is present. The first helper that
 * fails ends the chain, and the caller gets no record, just the reason. Parsing runs without
 * exceptions, so bad text comes back as a discarded value. Masking does not go through the record:
 * it edits the parsed JSON, or the raw text, so members unknown to the record stay in the log
 * line.
 */
#include "services/AdsSetting.h"

#include <cmath>
#include <limits>
#include <algorithm>

namespace API::Ads {
namespace {

constexpr const char* kSdkKey = "SDK_KEY_APPLOVIN";

void Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Returns false only for a member of the wrong type. A missing member is a success that leaves out
// as it was, which is how the record's defaults survive. A member that is present but null counts
// as the wrong type, not as missing.
bool ReadBool(const nlohmann::ordered_json& j, const char* name, bool& out, std::string* error) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    if (!it->is_boolean()) {
        Fail(error, std::string(name) + " is not a boolean");
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadText(const nlohmann::ordered_json& j, const char* name, std::string& out, std::string* error) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    if (!it->is_string()) {
        Fail(error, std::string(name) + " is not a text");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Takes whole numbers in either JSON form: 5 and 5.0 both give 5, while 5.5, 2147483648 and "5"
// fail. On failure out keeps its value.
bool ReadInt(const nlohmann::ordered_json& j, const char* name, int32_t& out, std::string* error) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (it->is_number_integer()) {
        // Signed and unsigned integers alike; compared as doubles to stay clear of overflow.
        const double d = it->is_number_unsigned() ? double(it->get<uint64_t>()) : double(it->get<int64_t>());
        // A double holds each int32 exactly, so the comparison is exact at both limits. The cast
        // comes after the check because converting an out-of-range double to an integer is
        // undefined. A number outside the range falls through to the shared failure below.
        if (d >= lo && d <= hi) {
            out = static_cast<int32_t>(d);
            return true;
        }
    } else if (it->is_number_float()) {
        const double d = it->get<double>();
        // The floor comparison lets through whole values alone, so nothing is rounded silently.
        if (std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi) {
            out = static_cast<int32_t>(d);
            return true;
        }
    }
    Fail(error, std::string(name) + " is not a 32-bit integer");
    return false;
}

}  // namespace

nlohmann::ordered_json AdsSetting::ToJsonObject() const {
    nlohmann::ordered_json j;
    // An ordered_json keeps its members in the order they are first assigned, so the order of
    // these lines is the order of the text.
    j["IsUseApplovin"] = IsUseApplovin;
    j["SDK_KEY_APPLOVIN"] = SDK_KEY_APPLOVIN;
    j["BANNER_ID_APPLOVIN"] = BANNER_ID_APPLOVIN;
    j["FULL_REWARD_ID_APPLOVIN"] = FULL_REWARD_ID_APPLOVIN;
    j["FULL_ID_APPLOVIN"] = FULL_ID_APPLOVIN;
    j["REWARD_ID_APPLOVIN"] = REWARD_ID_APPLOVIN;
    j["IsUseAppOpenAd"] = IsUseAppOpenAd;
    j["ID_TIER_1"] = ID_TIER_1;
    j["ID_TIER_2"] = ID_TIER_2;
    j["ID_TIER_3"] = ID_TIER_3;
    j["IsShowBanner"] = IsShowBanner;
    j["IsBannerInStart"] = IsBannerInStart;
    j["BannerColor"] = static_cast<int32_t>(BannerColor);
    j["MaxClickBanner"] = MaxClickBanner;
    j["TimeBetweenRefocusShow"] = TimeBetweenRefocusShow;
    j["TimeBetweenShowFull"] = TimeBetweenShowFull;
    j["MaxClickFull"] = MaxClickFull;
    j["MaxClickVideo"] = MaxClickVideo;
    j["IsRefocusShowAds"] = IsRefocusShowAds;
    return j;
}

std::string AdsSetting::ToJson() const {
    // An indent of -1 gives one line without spaces. With the replace handler, bytes that are not
    // valid UTF-8 become U+FFFD; the default handler would throw.
    return ToJsonObject().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<AdsSetting> AdsSetting::FromJsonObject(const nlohmann::ordered_json& j, std::string* error) {
    if (!j.is_object()) {
        Fail(error, "the text is not a JSON object");
        return std::nullopt;
    }
    AdsSetting s;
    // ReadInt needs an int32_t to write to, so the enum travels through this variable. It starts
    // from the record's default, so a missing member converts back to Black.
    int32_t color = static_cast<int32_t>(s.BannerColor);
    // The && chain stops at the first failure, so error names the first bad member in this order.
    // The record may be half filled by then and is dropped below.
    const bool ok = ReadBool(j, "IsUseApplovin", s.IsUseApplovin, error) &&
                    ReadText(j, "SDK_KEY_APPLOVIN", s.SDK_KEY_APPLOVIN, error) &&
                    ReadText(j, "BANNER_ID_APPLOVIN", s.BANNER_ID_APPLOVIN, error) &&
                    ReadText(j, "FULL_REWARD_ID_APPLOVIN", s.FULL_REWARD_ID_APPLOVIN, error) &&
                    ReadText(j, "FULL_ID_APPLOVIN", s.FULL_ID_APPLOVIN, error) &&
                    ReadText(j, "REWARD_ID_APPLOVIN", s.REWARD_ID_APPLOVIN, error) &&
                    ReadBool(j, "IsUseAppOpenAd", s.IsUseAppOpenAd, error) &&
                    ReadText(j, "ID_TIER_1", s.ID_TIER_1, error) && ReadText(j, "ID_TIER_2", s.ID_TIER_2, error) &&
                    ReadText(j, "ID_TIER_3", s.ID_TIER_3, error) &&
                    ReadBool(j, "IsShowBanner", s.IsShowBanner, error) &&
                    ReadBool(j, "IsBannerInStart", s.IsBannerInStart, error) &&
                    ReadInt(j, "BannerColor", color, error) &&
                    ReadInt(j, "MaxClickBanner", s.MaxClickBanner, error) &&
                    ReadInt(j, "TimeBetweenRefocusShow", s.TimeBetweenRefocusShow, error) &&
                    ReadInt(j, "TimeBetweenShowFull", s.TimeBetweenShowFull, error) &&
                    ReadInt(j, "MaxClickFull", s.MaxClickFull, error) &&
                    ReadInt(j, "MaxClickVideo", s.MaxClickVideo, error) &&
                    ReadBool(j, "IsRefocusShowAds", s.IsRefocusShowAds, error);
    if (!ok) return std::nullopt;
    // The enum has a fixed int32_t base, so the cast is defined for any number read, named or not:
    // 7 is kept and would be written back as 7.
    s.BannerColor = static_cast<API::Ads::BannerColor>(color);
    return s;
}

std::optional<AdsSetting> AdsSetting::FromJson(std::string_view text, std::string* error) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Fail(error, "the text is not valid JSON");
        return std::nullopt;
    }
    return FromJsonObject(j, error);
}

std::string AdsSetting::MaskForLog(std::string_view text) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
        bool masked = false;
        for (auto& [key, value] : j.items())
            if (key == kSdkKey && !(value.is_string() && value.get<std::string>().empty())) {
                value = "***";
                masked = true;
            }
        // With nothing to hide the text goes back byte for byte, spacing included. Otherwise it is
        // written anew in compact form.
        if (!masked) return std::string(text);
        return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    // Not a JSON object: mask whatever follows the key's name as a quoted value. A plain scan,
    // not a regular expression: the text comes from outside and a long value must not exhaust
    // the stack of a backtracking matcher.
    static constexpr std::string_view kQuotedKey = "\"SDK_KEY_APPLOVIN\"";
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::string out;
    // Everything before this offset has already gone to out. It moves only when a value is masked,
    // so the stretches between matches are copied once and in order.
    size_t copied = 0;
    size_t at = text.find(kQuotedKey);
    while (at != std::string_view::npos) {
        size_t i = at + kQuotedKey.size();
        while (i < text.size() && space(text[i])) ++i;
        if (i < text.size() && text[i] == ':') {
            ++i;
            while (i < text.size() && space(text[i])) ++i;
        } else {
            // No colon follows, so the name stands here as something other than a key. npos sends
            // it to the skip below.
            i = std::string_view::npos;
        }
        if (i == std::string_view::npos || i >= text.size() || text[i] != '"') {
            // The search resumes one character on, so a later occurrence that does carry a quoted
            // value is still found.
            at = text.find(kQuotedKey, at + 1);
            continue;
        }
        const size_t valueStart = i + 1;
        // A backslash steps over two characters, so an escaped quote does not end the value early.
        // A backslash at the very end steps one past the text, hence the clamp. A value without a
        // closing quote is masked to the end.
        size_t valueEnd = valueStart;
        while (valueEnd < text.size() && text[valueEnd] != '"') valueEnd += text[valueEnd] == '\\' ? 2 : 1;
        valueEnd = std::min(valueEnd, text.size());
        // This copies up to and including the opening quote; the closing quote comes with the next
        // copy, since copied is set to its position. For example "SDK_KEY_APPLOVIN": "ab", 1
        // becomes "SDK_KEY_APPLOVIN": "***", 1.
        out.append(text.substr(copied, valueStart - copied));
        if (valueEnd > valueStart) out += "***";
        copied = valueEnd;
        at = text.find(kQuotedKey, valueEnd);
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace API::Ads
