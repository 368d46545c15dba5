#pragma once
// Builds the shipped level content: the master set and the three alternative sets, each a
// tree of packages of twenty levels that grow from three-colour boards of a few rows to tall
// boards of five or six colours with every bubble kind of the game introduced on the way.
// Deterministic: the same program always builds the same trees.
#include <memory>
#include <string>
#include <vector>

#include "data/Root.h"

namespace DataTool {

struct SetPlan {
    std::string name;        // data-set name: "MASTER", "pavokA", ...
    std::string packagePrefix;  // package names are prefix + 1-based number: "E1", "A1", ...
    int packages = 5;
    uint64_t seed = 0;
};

// The four shipped sets, master first.
std::vector<SetPlan> ShippedSets();

std::shared_ptr<Data::Root> GenerateSet(const SetPlan& plan);

// The interim star-score rule (content/README.md): star 1 is the sum of the pop scores of the
// level's bubbles; stars 2 and 3 are 1.4 and 1.8 times that, rounded up to tens.
std::vector<int32_t> StarScores(const std::vector<std::shared_ptr<Data::Bubble>>& bubbles);
int32_t PopScore(int32_t kind);

}  // namespace DataTool
