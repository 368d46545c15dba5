#pragma once
// The numbers of bubble kinds, colours and transient states as level files and the rules use
// them, the kind sets the rules test, and the per-kind pop and drop scores.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>


enum class BubbleColor : int32_t { Red = 0, Green = 1, Blue = 2, Orange = 3, Pink = 4, Sky = 5 };

// Colour values of a record: 0-5 plain, RANDOM_COLOR in level files only, low + high * 10 for a
// two-coloured Normal bubble, a wood's strength for Wood.
namespace BubbleColors {
inline constexpr int32_t COUNT = 6;
inline constexpr int32_t RANDOM_COLOR = 99;
inline constexpr bool IsPlain(int32_t c) { return c >= 0 && c < COUNT; }
inline constexpr bool IsTwoColored(int32_t c) { return c > 9; }
inline constexpr int32_t Low(int32_t c) { return c % 10; }
inline constexpr int32_t High(int32_t c) { return c / 10; }
// The colour's name, or "" for a value that is no colour (never an out-of-range read).
std::string_view Name(int32_t c);
// The six plain colours, the draw of last resort when a level gives none.
const std::vector<int32_t>& All();
}  // namespace BubbleColors

enum class BubbleType : int32_t {
    Normal = 0,
    Metal = 1,
    Ice = 2,
    Spike = 3,
    Morph = 4,
    Lightning = 5,
    Fire = 7,
    Rainbow = 8,
    Cloud = 9,
    Wood = 10,
    Duo = 11,
    Beam = 12,
    Chain = 13,
    GhostEnable = 20,
    GhostDisable = 21,
    Magic = 22,
    SpikeEnable = 30,
    SpikeDisable = 31,
    Waterballoon = 32,
    Event = 50,
    Plus = 60,
    Minus = 61,
    Paint = 62,
    Baby = 1000,
    Wolf = 1100,
    WolfNeighbor = 1101,
    Carrot = 1200,
};

enum class BubbleState : int32_t {
    Stay = 0,
    Match = 1,
    Lightning = 2,
    Fire = 3,
    Rainbow = 4,
    Drop = 5,
    Spike = 6,
    LightningMatch = 7,
    FireMatch = 8,
    RainbowMatch = 9,
    Ice = 10,
    Cloud = 11,
    Wood = 12,
    Link = 13,
    Unlink = 14,
    Beam = 15,
    BeamMatch = 16,
    Chain = 17,
    Magic = 18,
    MagicMatch = 19,
    Waterballoon = 20,
    WaterballoonMatch = 21,
};

constexpr int32_t ToInt(BubbleType t) { return static_cast<int32_t>(t); }

// The kind's name as the item events carry it ("Fire", "Beam" ...), "" for a value that is no kind.
std::string_view BubbleTypeName(int32_t type);

// Pop and drop score by kind; a value that is no kind scores 0.
class BubbleScore {
public:
    static const std::map<int32_t, int32_t>& matchScore();
    static const std::map<int32_t, int32_t>& dropScore();
    static int32_t MatchScore(int32_t type);
    static int32_t DropScore(int32_t type);
};
