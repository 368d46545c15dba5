/*
 * Keeps one table with a row per bubble kind and answers lookups of a kind's name, pop score and
 * drop score from it. Names are found by scanning the table, while scores come from two maps built
 * from it on first use and kept from then on. A number without a row gives an empty name or a
 * score of 0 instead of an error.
 */
#include "puzzle/BubbleKinds.h"

#include <array>

namespace {

struct KindRow {
    BubbleType type;
    std::string_view name;
    int32_t pop;
    int32_t drop;
};

// The size must equal the number of rows. Set too high, it adds zeroed rows that read as type 0,
// and BuildTable would then overwrite Normal's 10 and 20 with 0.
constexpr std::array<KindRow, 27> kKinds{{
    {BubbleType::Normal, "Normal", 10, 20},
    {BubbleType::Metal, "Metal", 0, 50},
    {BubbleType::Ice, "Ice", 50, 50},
    {BubbleType::Spike, "Spike", 0, 50},
    {BubbleType::Morph, "Morph", 50, 50},
    {BubbleType::Lightning, "Lightning", 10, 20},
    {BubbleType::Fire, "Fire", 10, 20},
    {BubbleType::Rainbow, "Rainbow", 10, 20},
    {BubbleType::Cloud, "Cloud", 50, 10},
    {BubbleType::Wood, "Wood", 10, 50},
    {BubbleType::Duo, "Duo", 10, 50},
    {BubbleType::Beam, "Beam", 10, 20},
    {BubbleType::Chain, "Chain", 10, 20},
    {BubbleType::GhostEnable, "GhostEnable", 50, 50},
    {BubbleType::GhostDisable, "GhostDisable", 50, 50},
    {BubbleType::Magic, "Magic", 10, 20},
    {BubbleType::SpikeEnable, "SpikeEnable", 50, 50},
    {BubbleType::SpikeDisable, "SpikeDisable", 50, 50},
    {BubbleType::Waterballoon, "Waterballoon", 10, 20},
    {BubbleType::Event, "Event", 10, 20},
    {BubbleType::Plus, "Plus", 10, 20},
    {BubbleType::Minus, "Minus", 10, 20},
    {BubbleType::Paint, "Paint", 10, 50},
    {BubbleType::Baby, "Baby", 510, 20},
    {BubbleType::Wolf, "Wolf", 500, 500},
    {BubbleType::WolfNeighbor, "WolfNeighbor", 0, 0},
    {BubbleType::Carrot, "Carrot", 510, 50},
}};

// Scans because the kind numbers have gaps (5 to 7, 13 to 20, 62 to 1000) and cannot serve as an
// index. The pointer leads into the constant table, so it stays valid.
const KindRow* FindKind(int32_t type) {
    for (const KindRow& k : kKinds)
        if (ToInt(k.type) == type) return &k;
    return nullptr;
}

std::map<int32_t, int32_t> BuildTable(bool pop) {
    std::map<int32_t, int32_t> table;
    for (const KindRow& k : kKinds) table[ToInt(k.type)] = pop ? k.pop : k.drop;
    return table;
}

// Indexed by colour number, so the order must follow BubbleColor.
constexpr std::array<std::string_view, BubbleColors::COUNT> kColorNames{"Red", "Green", "Blue", "Orange", "Pink", "Sky"};

}  // namespace

std::string_view BubbleColors::Name(int32_t c) {
    // A two-coloured value such as 31 is not plain and gets the empty name.
    return IsPlain(c) ? kColorNames[static_cast<size_t>(c)] : std::string_view();
}

const std::vector<int32_t>& BubbleColors::All() {
    static const std::vector<int32_t> all{0, 1, 2, 3, 4, 5};
    return all;
}

std::string_view BubbleTypeName(int32_t type) {
    const KindRow* k = FindKind(type);
    return k ? k->name : std::string_view();
}

const std::map<int32_t, int32_t>& BubbleScore::matchScore() {
    static const std::map<int32_t, int32_t> table = BuildTable(true);
    return table;
}

const std::map<int32_t, int32_t>& BubbleScore::dropScore() {
    static const std::map<int32_t, int32_t> table = BuildTable(false);
    return table;
}

int32_t BubbleScore::MatchScore(int32_t type) {
    auto it = matchScore().find(type);
    // A result of 0 does not prove the kind unknown: Metal also pops for 0.
    return it == matchScore().end() ? 0 : it->second;
}

int32_t BubbleScore::DropScore(int32_t type) {
    auto it = dropScore().find(type);
    return it == dropScore().end() ? 0 : it->second;
}
