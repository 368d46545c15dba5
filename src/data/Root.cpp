/*
 * Adds up stars over the package tree and finds a package's neighbours, where a package's index
 * serves as its position in the root's list.
 */
#include "data/Root.h"

#include "data/DataContainer.h"

namespace Data {

// A missing level list counts 0, and null levels add nothing.
int32_t Package::StarCount() {
    int32_t sum = 0;
    if (!levels) return 0;
    for (const auto& level : *levels) {
        if (level) sum += level->record().starCount;
    }
    return sum;
}

// A null package is skipped, but a locked one ends the sum: unlocked packages with 5 and 7 stars,
// a locked one, then one with 4 give 12.
int32_t Root::StarCount() {
    int32_t sum = 0;
    if (!packages) return 0;
    for (const auto& package : *packages) {
        if (!package) continue;
        if (package->record().locked) break;
        sum += package->StarCount();
    }
    return sum;
}

}  // namespace Data

namespace {

// The position is 64-bit so that the callers' index + 1 and index - 1 cannot overflow an int32_t.
// Positions outside the list give null, so the first package has no previous one and the last no
// next.
std::shared_ptr<Data::Package> PackageAt(int64_t position) {
    std::shared_ptr<Data::Root> root = DataContainer::Data();
    if (!root || !root->packages || position < 0) return nullptr;
    if (position >= static_cast<int64_t>(root->packages->size())) return nullptr;
    return (*root->packages)[static_cast<size_t>(position)];
}

}  // namespace

std::shared_ptr<Data::Package> PackageInfo::NextPackage(const std::shared_ptr<Data::Package>& package) {
    if (!package) return nullptr;
    return PackageAt(static_cast<int64_t>(package->index) + 1);
}

std::shared_ptr<Data::Package> PackageInfo::PrevPackage(const std::shared_ptr<Data::Package>& package) {
    if (!package) return nullptr;
    return PackageAt(static_cast<int64_t>(package->index) - 1);
}
