#pragma once
// Chooses the data set of this install and loads it: the set's tree and the master tree, with
// the set's levels merged into the master, which becomes the tree of the run.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/Root.h"
#include "runtime/kernel/Event.h"

// The merge step's event: (set tree, master tree). A handler that throws stops the load
// (DataSetLoader::LoadInternal gives up).
using MergeLevelsEvent = rt::Event<const std::shared_ptr<Data::Root>&, const std::shared_ptr<Data::Root>&>;

class DataSetLoader {
public:
    static constexpr std::array<std::string_view, 3> dataSetNames{"pavokA", "pavokB", "pavokC"};
    static constexpr std::array<int, 3> dataSetRatios{10, 20, 30};
    static constexpr std::string_view MASTER_NAME = "MASTER";
    static constexpr int UNIQUE_INDEX_RANGE = 30;
    static constexpr std::string_view DATA_SET_KEY = "DataSet";

    static MergeLevelsEvent OnMergeLevels;

    // Loads the set stored under "DataSet", drawing and storing one first when none of the
    // three is stored. False when a tree could not be loaded: then nothing was merged and the
    // container keeps what it held before; the caller stops the start-up.
    static bool Load();
    static bool LoadInternal(const std::string& name);
    // Switches to the set after the current postfix (or to the master set) without storing the
    // choice, then calls `onCompleteReload` when given.
    static bool Toggle(const std::function<void()>& onCompleteReload);

    // The draw: the first set whose ratio is above the index, else the master set.
    static std::string SetNameForIndex(int index);
    static bool IsDataSetName(std::string_view name);
    // Toggle's choice after `current`.
    static std::string NextSetName(std::string_view current);
    // The draw index of this install: VHTool.GetUniqueIndex(UNIQUE_INDEX_RANGE).
    static int UniqueIndex();

    // The merge step: puts the set's level at position j of package i into the master's
    // package i, for every position the master has; everything else of the master stays.
    // Positions past the master's extent are logged (under `who`) and left out.
    static void MergeLevels(const std::shared_ptr<Data::Root>& set, const std::shared_ptr<Data::Root>& master) {
        MergeLevelsAs(set, master, "DataSetLoader.MergeLevels");
    }
    static void MergeLevelsAs(const std::shared_ptr<Data::Root>& set, const std::shared_ptr<Data::Root>& master,
                              std::string_view who);
};
