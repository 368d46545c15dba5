#pragma once
// The root of the level data tree, and the user data that owns the user record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ContextHolder.h"
#include "data/Level.h"
#include "data/Package.h"
#include "data/WeekendQuests.h"

namespace Data {

class UserData : public ContextHolder<UserDataRecord> {
public:
    using Record = UserDataRecord;

    UserData() = default;

    std::optional<std::string> key;

protected:
    const std::optional<std::string>& KeyField() const override { return key; }
};

class Root {
public:
    static constexpr const char* FULL_NAME = "Data.Root";

    Root() = default;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    std::shared_ptr<UserData> userdata = std::make_shared<UserData>();
    std::optional<std::vector<std::shared_ptr<Package>>> packages;
    std::optional<std::vector<std::shared_ptr<WeekendQuests>>> weekendQuests;

    // Run-time selection of the screens; never stored.
    std::shared_ptr<Package> currentPackage;
    std::shared_ptr<Level> currentLevel;

    // Stars of the packages in order, stopping before the first locked package.
    int32_t StarCount();
};

}  // namespace Data
