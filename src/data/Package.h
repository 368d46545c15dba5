#pragma once
// A package (episode) of levels, and the neighbour lookup of the level map.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ContextHolder.h"
#include "data/Level.h"

namespace Data {

class Package : public ContextHolder<PackageRecord> {
public:
    using Record = PackageRecord;

    Package() = default;

    std::optional<std::string> key;
    std::optional<std::string> name;
    int32_t levelCount = 0;
    std::optional<std::vector<std::shared_ptr<Level>>> levels;
    int32_t index = 0;  // run-time: position in Root::packages

    // Sum of the best star counts of all its levels (each level's record read on first use).
    int32_t StarCount();

protected:
    const std::optional<std::string>& KeyField() const override { return key; }
};

}  // namespace Data

class PackageInfo {
public:
    // The package after / before the given one in the container's tree, by its run-time index;
    // none past either end (or without a tree).
    static std::shared_ptr<Data::Package> NextPackage(const std::shared_ptr<Data::Package>& package);
    static std::shared_ptr<Data::Package> PrevPackage(const std::shared_ptr<Data::Package>& package);
};
