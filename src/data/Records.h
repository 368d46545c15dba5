#pragma once
// The three progress records: the mutable part of the level data. Each is stored as one
// compact JSON object whose members are the fields below, in this order, under its holder's key.
#include <cstdint>
#include <string>
#include <string_view>

namespace Data {

// Data.Level+Record
struct LevelRecord {
    bool locked = true;
    bool isClear = false;
    bool isGainReward = false;
    int32_t starCount = 0;
    int32_t bestScore = 0;
    int32_t tryCount = 0;
    int32_t goodTryCount = 0;
    int32_t continueClickCount = 0;
    int32_t continueImpCount = 0;

    bool operator==(const LevelRecord&) const = default;
};

// Data.Package+Record
struct PackageRecord {
    bool isClear = false;
    bool locked = true;

    bool operator==(const PackageRecord&) const = default;
};

// Data.UserData+Record
struct UserDataRecord {
    bool isFirstPlay = false;
    bool isOpendReview = false;
    bool isOpendSpecialOffer = false;
    bool isOpendHolidayPack = false;
    bool isOpendWeekendSale = false;
    bool isUnlockLightningItem = false;
    bool isUnlockRainbowItem = false;
    bool isFirstFireBooster = true;
    bool isFirstBeamBooster = true;
    bool isFirstCoinPoor = true;
    bool isFirstUseCoin = true;
    bool isFirstBuyIAP = true;
    bool isBuyHolidayPack = false;
    bool notice = true;
    bool dontShowAdsFree = false;
    int32_t showAdsFreeCount = 0;
    std::string specialOfferImpressionTime = "NONE";
    std::string weekendSaleStartTime = "NONE";
    bool showDataSyncPopupAfterRate = false;
    bool showDataSyncPopupAfterFirstPurchase = false;
    bool showDataSyncPopupAfterSecondPurchase = false;

    bool operator==(const UserDataRecord&) const = default;
};

// The JSON form of a record. Write gives the compact text (members in declaration order).
// Read starts from the record's defaults and overwrites the members it finds; members the
// record lacks are ignored. It never throws: on text that is not a JSON object it leaves the
// defaults and answers false; on members of the wrong type it keeps the default of each such
// member, keeps the others, names the bad ones in `badMembers` (comma separated) and answers
// false.
struct RecordJsonResult {
    bool ok = true;
    bool isObject = true;
    std::string badMembers;
};

template <class T>
struct RecordJson {
    static std::string Write(const T& record);
    static RecordJsonResult Read(std::string_view text, T& record);
    static const char* FullName();  // e.g. "Data.Level+Record"
};

extern template struct RecordJson<LevelRecord>;
extern template struct RecordJson<PackageRecord>;
extern template struct RecordJson<UserDataRecord>;

}  // namespace Data
