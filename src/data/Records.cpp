/*
 * Turns the progress records into compact JSON text and back, driven by one table of names and
 * member pointers per record type. Write and Read walk the same table, so an entry there is what
 * makes a member persist in both directions. The JSON type keeps insertion order, so the table
 * also fixes the order of the text. Read judges members one by one and reports misfits in its
 * result instead of throwing.
 */
#include "data/Records.h"

#include <array>
#include <limits>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

namespace Data {
namespace {

using Json = nlohmann::ordered_json;

// The pointer's type selects the conversion at compile time. A member of a further type needs a
// new alternative here and a branch in Read, whose last branch takes whatever is neither bool nor
// int32_t for a string.
template <class T>
struct Field {
    const char* name;
    std::variant<bool T::*, int32_t T::*, std::string T::*> member;
};

// Declared without a body, so a record type that has no table fails to compile.
template <class T>
struct Fields;

template <>
struct Fields<LevelRecord> {
    using R = LevelRecord;
    static constexpr const char* fullName = "Data.Level+Record";
    // The array size must match the entries: a larger number would leave a trailing entry with a
    // null name, which Write and Read would use as a key.
    static inline const std::array<Field<R>, 9> list{{
        {"locked", &R::locked},
        {"isClear", &R::isClear},
        {"isGainReward", &R::isGainReward},
        {"starCount", &R::starCount},
        {"bestScore", &R::bestScore},
        {"tryCount", &R::tryCount},
        {"goodTryCount", &R::goodTryCount},
        {"continueClickCount", &R::continueClickCount},
        {"continueImpCount", &R::continueImpCount},
    }};
};

template <>
struct Fields<PackageRecord> {
    using R = PackageRecord;
    static constexpr const char* fullName = "Data.Package+Record";
    static inline const std::array<Field<R>, 2> list{{
        {"isClear", &R::isClear},
        {"locked", &R::locked},
    }};
};

template <>
struct Fields<UserDataRecord> {
    using R = UserDataRecord;
    static constexpr const char* fullName = "Data.UserData+Record";
    // These strings are the keys in saved text. Changing one makes Read pass over the value saved
    // under the old key and keep the default, while renaming just the C++ member leaves saves
    // readable.
    static inline const std::array<Field<R>, 21> list{{
        {"isFirstPlay", &R::isFirstPlay},
        {"isOpendReview", &R::isOpendReview},
        {"isOpendSpecialOffer", &R::isOpendSpecialOffer},
        {"isOpendHolidayPack", &R::isOpendHolidayPack},
        {"isOpendWeekendSale", &R::isOpendWeekendSale},
        {"isUnlockLightningItem", &R::isUnlockLightningItem},
        {"isUnlockRainbowItem", &R::isUnlockRainbowItem},
        {"isFirstFireBooster", &R::isFirstFireBooster},
        {"isFirstBeamBooster", &R::isFirstBeamBooster},
        {"isFirstCoinPoor", &R::isFirstCoinPoor},
        {"isFirstUseCoin", &R::isFirstUseCoin},
        {"isFirstBuyIAP", &R::isFirstBuyIAP},
        {"isBuyHolidayPack", &R::isBuyHolidayPack},
        {"notice", &R::notice},
        {"dontShowAdsFree", &R::dontShowAdsFree},
        {"showAdsFreeCount", &R::showAdsFreeCount},
        {"specialOfferImpressionTime", &R::specialOfferImpressionTime},
        {"weekendSaleStartTime", &R::weekendSaleStartTime},
        {"showDataSyncPopupAfterRate", &R::showDataSyncPopupAfterRate},
        {"showDataSyncPopupAfterFirstPurchase", &R::showDataSyncPopupAfterFirstPurchase},
        {"showDataSyncPopupAfterSecondPurchase", &R::showDataSyncPopupAfterSecondPurchase},
    }};
};

// Leaves `out` alone when it answers false, so the caller keeps its default. 3000000000 is above
// 2147483647 and is refused.
bool ToInt32(const Json& v, int32_t& out) {
    // Must come before the signed test, which is true for unsigned values as well; a number above
    // the int64_t range would otherwise wrap. The parser stores 5 as unsigned and -5 as signed.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(i);
        return true;
    }
    // Fractions and exponent forms end here, even 3.0, as do strings, booleans and null.
    return false;
}

}  // namespace

template <class T>
const char* RecordJson<T>::FullName() {
    return Fields<T>::fullName;
}

template <class T>
std::string RecordJson<T>::Write(const T& record) {
    Json j = Json::object();
    for (const auto& f : Fields<T>::list) {
        std::visit([&](auto member) { j[f.name] = record.*member; }, f.member);
    }
    // Invalid UTF-8 in a string member is replaced rather than thrown: a save never fails.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class T>
RecordJsonResult RecordJson<T>::Read(std::string_view text, T& record) {
    // Clears what the caller's record held: with an old bestScore of 500, reading {"tryCount":3}
    // gives bestScore 0 and tryCount 3.
    record = T{};
    RecordJsonResult result;
    // With exceptions off, a syntax error yields a discarded value. Empty text does too, so an
    // empty store entry is answered as not an object.
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        result.ok = false;
        result.isObject = false;
        return result;
    }
    for (const auto& f : Fields<T>::list) {
        auto it = j.find(f.name);
        // An absent member is no error, so text written with a shorter table still reads as ok.
        if (it == j.end()) continue;
        const Json& v = *it;
        bool fits = std::visit(
            [&](auto member) -> bool {
                using M = std::remove_reference_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<M, bool>) {
                    // The type is tested first because get would throw on a mismatch; 0 and 1 are
                    // not taken as booleans.
                    if (!v.is_boolean()) return false;
                    record.*member = v.get<bool>();
                    return true;
                } else if constexpr (std::is_same_v<M, int32_t>) {
                    return ToInt32(v, record.*member);
                } else {
                    // Null fits a string member and makes it empty, replacing even a default such
                    // as "NONE"; for the other types null is a misfit.
                    if (v.is_null()) {
                        record.*member = std::string();
                        return true;
                    }
                    if (!v.is_string()) return false;
                    record.*member = v.get<std::string>();
                    return true;
                }
            },
            f.member);
        // The loop goes on after a misfit. {"locked":1,"starCount":"3","bestScore":70} gives
        // badMembers "locked, starCount", keeps true and 0 for those two and still takes 70.
        // isObject stays true, which sets this case apart from unreadable text.
        if (!fits) {
            result.ok = false;
            if (!result.badMembers.empty()) result.badMembers += ", ";
            result.badMembers += f.name;
        }
    }
    return result;
}

// The template bodies exist only here and the header declares these instances extern, so a new
// record type needs a line in both places to link.
template struct RecordJson<LevelRecord>;
template struct RecordJson<PackageRecord>;
template struct RecordJson<UserDataRecord>;

}  // namespace Data
