/*
 * Picks one of the named data sets from a stored name or a draw, reads its tree and the master
 * tree, and leaves the merged master in the container. Load settles the name and passes it to
 * LoadInternal; Toggle enters the same path with the next name in the cycle. Both work on the
 * static postfix and tree of DataContainer and on the context pool, so a failed switch has to put
 * these back. The merge is reached through handlers of OnMergeLevels, for which MergeLevelsAs
 * supplies the copying.
 */
#include "data/DataSetLoader.h"

#include <algorithm>

#include "data/DataContainer.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"
#include "util/VHTool.h"

MergeLevelsEvent DataSetLoader::OnMergeLevels;

// The ratios are rising upper bounds, not shares: with 10, 20, 30 an index of 9 gives the first
// set, 10 the second, 29 the third, and 30 the master name.
std::string DataSetLoader::SetNameForIndex(int index) {
    for (size_t i = 0; i < dataSetNames.size(); ++i) {
        if (dataSetRatios[i] > index) return std::string(dataSetNames[i]);
    }
    return std::string(MASTER_NAME);
}

bool DataSetLoader::IsDataSetName(std::string_view name) {
    return std::find(dataSetNames.begin(), dataSetNames.end(), name) != dataSetNames.end();
}

std::string DataSetLoader::NextSetName(std::string_view current) {
    auto it = std::find(dataSetNames.begin(), dataSetNames.end(), current);
    // The master name is not in the list, so it is followed by itself; "pavokC" wraps to "pavokA".
    if (it == dataSetNames.end()) return std::string(MASTER_NAME);
    ++it;
    if (it == dataSetNames.end()) it = dataSetNames.begin();
    return std::string(*it);
}

namespace {

// Every tree load empties the record pool; a tree that is kept after a failed switch gets its
// holders listed again, in the order the reader constructed them.
void RelistHolders(const std::shared_ptr<Data::Root>& tree) {
    // Needed even for a null tree: the pool is given raw pointers, and the trees read by the
    // failed attempt are about to be released.
    ContextPool::Reset();
    if (!tree) return;
    if (tree->userdata) ContextPool::Add(tree->userdata.get());
    if (!tree->packages) return;
    for (const auto& package : *tree->packages) {
        if (!package) continue;
        ContextPool::Add(package.get());
        if (!package->levels) continue;
        for (const auto& level : *package->levels) {
            if (level) ContextPool::Add(level.get());
        }
    }
}

}  // namespace

int DataSetLoader::UniqueIndex() { return VHCommon::VHTool::GetUniqueIndex(UNIQUE_INDEX_RANGE); }

bool DataSetLoader::Load() {
    std::string name = rt::Store::GetString(DATA_SET_KEY, "");
    if (!IsDataSetName(name)) {
        name = SetNameForIndex(UniqueIndex());
        rt::Store::SetString(DATA_SET_KEY, name);
    }
    return LoadInternal(name);
}

bool DataSetLoader::LoadInternal(const std::string& name) {
    // Either the whole merged tree of the new set, or what the container held before: the
    // master tree is taken only once both trees have been read.
    const std::string previousPostfix = DataContainer::GetPostfix();
    // HasData is asked first because Data would itself load a tree when none is held.
    std::shared_ptr<Data::Root> previous = DataContainer::HasData() ? DataContainer::Data() : nullptr;
    auto giveUp = [&] {
        DataContainer::SetPostfix(previousPostfix);
        DataContainer::SetData(previous);
        RelistHolders(previous);
        return false;
    };

    // LoadBinary takes no name and reads whatever the postfix selects, so the postfix must be set
    // before each read.
    DataContainer::SetPostfix(name);
    std::shared_ptr<Data::Root> setTree = DataContainer::LoadBinary();
    if (!setTree) return giveUp();

    DataContainer::SetPostfix(std::string(MASTER_NAME));
    std::shared_ptr<Data::Root> master = DataContainer::LoadBinary();
    if (!master) return giveUp();
    DataContainer::SetData(master);

    // A handler may fail with the master half merged; that tree is then dropped, and the previous
    // one was never touched.
    if (OnMergeLevels.Invoke(setTree, master) > 0) {
        rt::Log::Error(std::string("DataSetLoader.LoadInternal : merging ") + name + " failed");
        return giveUp();
    }
    // Toggle finds its next set from this postfix; left at the master name, it would never get
    // back into the cycle.
    DataContainer::SetPostfix(name);
    return true;
}

bool DataSetLoader::Toggle(const std::function<void()>& onCompleteReload) {
    const bool ok = LoadInternal(NextSetName(DataContainer::GetPostfix()));
    // Runs after a failed switch too; only the return value tells the outcome.
    if (onCompleteReload) onCompleteReload();
    return ok;
}

void DataSetLoader::MergeLevelsAs(const std::shared_ptr<Data::Root>& set, const std::shared_ptr<Data::Root>& master,
                                  std::string_view who) {
    if (!set || !master) {
        rt::Log::Error(std::string(who) + " : no tree to merge");
        return;
    }
    if (!set->packages) return;
    const size_t masterPackages = master->packages ? master->packages->size() : 0;
    const size_t setPackages = set->packages->size();
    if (setPackages > masterPackages) {
        rt::Log::Warning(std::string(who) + " : the set has " + std::to_string(setPackages) +
                         " packages, the master " + std::to_string(masterPackages) + "; the rest is left out");
    }
    for (size_t i = 0; i < std::min(setPackages, masterPackages); ++i) {
        const auto& from = (*set->packages)[i];
        const auto& into = (*master->packages)[i];
        if (!from || !from->levels) continue;
        // A null master package counts as zero levels, which keeps the loop below from
        // dereferencing it.
        const size_t masterLevels = into && into->levels ? into->levels->size() : 0;
        const size_t setLevels = from->levels->size();
        if (setLevels > masterLevels) {
            rt::Log::Warning(std::string(who) + " : package " + std::to_string(i) + " of the set has " +
                             std::to_string(setLevels) + " levels, the master " + std::to_string(masterLevels) +
                             "; the rest is left out");
        }
        for (size_t j = 0; j < std::min(setLevels, masterLevels); ++j) {
            // The pointer is shared, not the level copied. With 3 set levels against 5 in the
            // master, positions 0 to 2 are replaced and 3 and 4 stay; a null set level also leaves
            // the master's.
            if ((*from->levels)[j]) (*into->levels)[j] = (*from->levels)[j];
        }
    }
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("DataSetLoader", [] { DataSetLoader::OnMergeLevels.Clear(); });
}  // namespace
