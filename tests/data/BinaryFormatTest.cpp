// The wire form of the level data: exact bytes written, every reading rule, and the failures
// that must leave no tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <tuple>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include "DataTestSupport.h"
#include "data/BinaryFormat.h"
#include "data/TreeCompare.h"

using namespace plk_test;
using Data::BinaryReader;
using Data::BinaryWriter;

namespace {

// The arguments follow the field numbers 1 to 4, so a row's hex can be read straight off a call:
// MakeBubble(3, 0, 2, 0) gives 08 03 for x and 18 02 for c, and the two zeros give no bytes in the
// default writer.
Data::Bubble MakeBubble(int x, int y, int c, int t) {
    Data::Bubble b;
    b.x = x;
    b.y = y;
    b.c = c;
    b.t = t;
    return b;
}

// The object read from `bytes` (held by pointer: holders are not copyable).
template <class T>
std::shared_ptr<T> Read(const std::vector<uint8_t>& bytes) {
    auto object = std::make_shared<T>();
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failed decode the object is still returned, so a row may go on to
    // report follow-up mismatches.
    EXPECT_TRUE(BinaryReader::Decode(bytes, *object, &error)) << error;
    return object;
}

// Makes an absent array and an empty one look the same. A row that cares about the difference must
// test has_value() itself.
std::vector<int32_t> Ints(const std::optional<std::vector<int32_t>>& a) { return a.value_or(std::vector<int32_t>{}); }

// One table of wire examples. A row with `write` checks that the writer gives exactly `hex`;
// a row with `read` checks what the reader makes of exactly those bytes. Rows with both run
// the example in both directions.
struct WireCase {
    // Also becomes the last part of the test's name, so it must be unique and hold letters, digits
    // and underscores only.
    const char* name;
    // Compared as text with the writer's output, so it needs upper-case digit pairs parted by
    // single spaces.
    const char* hex;
    std::function<std::string()> write;                         // may be empty
    std::function<void(const std::vector<uint8_t>&)> read;       // may be empty
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of WireCase.
// Without it a failing case would be printed as a raw dump of the struct.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name << " [" << c.hex << "]"; }

// Written as 08 00 08 01 08 02 20 1E: one tag for each colour, then moveCount 30 as 1E. Colour 0
// does get its bytes, since leaving out zeros applies to single values and not to array elements.
Data::BoardCondition Colours012Moves30() {
    Data::BoardCondition b;
    b.color = std::vector<int32_t>{0, 1, 2};
    b.moveCount = 30;
    return b;
}

// Shared by the packed and the unpacked row, which is what proves that both spellings give the
// same object.
void ExpectColours012Moves30(const std::vector<uint8_t>& bytes) {
    auto o = Read<Data::BoardCondition>(bytes);
    EXPECT_EQ(Ints(o->color), (std::vector<int32_t>{0, 1, 2}));
    // No bytes were given for these two arrays, so they must stay absent and not turn into empty
    // arrays.
    EXPECT_FALSE(o->startColor.has_value());
    EXPECT_FALSE(o->starScore.has_value());
    EXPECT_EQ(o->moveCount, 30);
}

const std::vector<WireCase>& WireCases() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<WireCase> cases = {
        // The examples every reader and writer of the format must agree on.
        {"BubbleColumn3Colour2", "08 03 18 02", [] { return BinaryWriter::Encode(MakeBubble(3, 0, 2, 0)); },
         [](const auto& b) {
             // A tag is the field number times 8 plus the wire type: 08 is field 1 and 18 (24) is
             // field 3, both varints. y and t are not in the bytes and keep their default 0.
             auto o = Read<Data::Bubble>(b);
             EXPECT_EQ(std::tuple(o->x, o->y, o->c, o->t), std::tuple(3, 0, 2, 0));
         }},
        {"BoardConditionUnpackedColours", "08 00 08 01 08 02 20 1E", [] { return BinaryWriter::Encode(Colours012Moves30()); },
         ExpectColours012Moves30},
        {"PackedColoursGiveTheSameObject", "0A 03 00 01 02 20 1E", nullptr, ExpectColours012Moves30},
        {"MissingMoveCountReads40", "08 01", nullptr,
         [](const auto& b) { EXPECT_EQ(Read<Data::BoardCondition>(b)->moveCount, 40); }},
        {"ExplicitMoveCountZeroReads0", "20 00", nullptr,
         [](const auto& b) { EXPECT_EQ(Read<Data::BoardCondition>(b)->moveCount, 0); }},
        {"CollectBlockAnyColourTakesTenBytes", "10 FF FF FF FF FF FF FF FF FF 01",
         [] {
             Data::CollectBlock c;
             // A negative int is sign-extended to 64 bits before it is written, so -1 needs ten
             // varint bytes: nine FF and a final 01.
             c.color = -1;
             return BinaryWriter::Encode(c);
         },
         [](const auto& b) { EXPECT_EQ(Read<Data::CollectBlock>(b)->color, -1); }},
        {"BubbleRunsSeparatedByNumAppend", "12 02 08 01 12 02 08 02 08 05 12 02 08 03", nullptr,
         [](const auto& b) {
             // The level's num (08 05) stands between the second and the third bubble. The third
             // must join the same array, not start a new one.
             auto o = Read<Data::Level>(b);
             ASSERT_TRUE(o->bubbles.has_value());
             ASSERT_EQ(o->bubbles->size(), 3u);
             EXPECT_EQ((*o->bubbles)[0]->x, 1);
             EXPECT_EQ((*o->bubbles)[1]->x, 2);
             EXPECT_EQ((*o->bubbles)[2]->x, 3);
             EXPECT_EQ(o->num, 5);
         }},
        {"UnknownFieldsOfEveryWireTypeAreSkipped",
         "08 03 38 07 41 01 02 03 04 05 06 07 08 4A 02 FF FF 53 08 01 54 5D 01 02 03 04 18 02 C0 3E 01", nullptr,
         [](const auto& b) {
             // The skipped fields are 7 (varint), 8 (eight fixed bytes), 9 (length-delimited), 10
             // (a group, 53 to 54), 11 (four fixed bytes) and 1000 (two-byte tag C0 3E). The 18 02
             // among them sets c, which shows that each skip ends on the right byte.
             auto o = Read<Data::Bubble>(b);
             EXPECT_EQ(std::tuple(o->x, o->y, o->c, o->t), std::tuple(3, 0, 2, 0));
         }},
        {"RootWithoutUserDataStillHasOne", "", nullptr,
         [](const auto& b) {
             auto root = BinaryReader::DecodeRoot(b);
             ASSERT_TRUE(root);
             // The user data exists even when no bytes mention it, while the arrays of the root
             // stay absent.
             ASSERT_TRUE(root->userdata);
             EXPECT_FALSE(root->userdata->key.has_value());
             EXPECT_FALSE(root->packages.has_value());
             EXPECT_FALSE(root->weekendQuests.has_value());
         }},

        // Writing rules.
        {"MoveCountZeroIsNotWritten", "",
         [] {
             Data::BoardCondition b;
             // The writer leaves out zeros, not defaults. A count of 0 vanishes here, whereas the
             // default 40 is written as 20 28 in a new level.
             b.moveCount = 0;
             return BinaryWriter::Encode(b);
         },
         nullptr},
        {"NullKeyWritesNothing", "", [] { return BinaryWriter::Encode(Data::UserData()); },
         [](const auto& b) { EXPECT_FALSE(Read<Data::UserData>(b)->key.has_value()); }},
        {"EmptyKeyWritesLengthZero", "A2 06 00",
         [] {
             Data::UserData u;
             // A set but empty string differs from an unset one: it goes out as the tag of field
             // 100 (A2 06) and length 0, and must come back as present.
             u.key = "";
             return BinaryWriter::Encode(u);
         },
         [](const auto& b) { EXPECT_EQ(Read<Data::UserData>(b)->key, std::optional<std::string>("")); }},
        {"NewLevelCarriesItsDefaultBoardCondition", "1A 02 20 28", [] { return BinaryWriter::Encode(Data::Level()); },
         nullptr},
        {"NewRootCarriesAnEmptyUserData", "0A 00", [] { return BinaryWriter::Encode(Data::Root()); }, nullptr},
        {"NullElementsAndNullArraysAreSkipped", "12 02 08 01",
         [] {
             Data::Level l;
             // A new level owns a default board condition, which would add 1A 02 20 28 to the
             // expected bytes.
             l.boardCondition = nullptr;
             // The null entries leave no placeholder, so three entries become one on the wire and
             // the positions of the others are not kept.
             l.bubbles = std::vector<std::shared_ptr<Data::Bubble>>{nullptr, std::make_shared<Data::Bubble>(MakeBubble(1, 0, 0, 0)), nullptr};
             return BinaryWriter::Encode(l);
         },
         nullptr},
        {"FieldsGoOutInAscendingNumber", "0A 02 45 31 10 01 92 03 04 A2 06 01 4C A2 06 01 6B",
         [] {
             Data::Package p;
             // Set on purpose in another order than the wire's: name is field 1, levelCount 2,
             // levels 50 (tag 92 03) and key 100 (tag A2 06).
             p.key = "k";
             p.name = "E1";
             p.levelCount = 1;
             auto l = std::make_shared<Data::Level>();
             // Keeps the nested body down to the four bytes of its key, which is the length 04
             // after 92 03.
             l->boardCondition = nullptr;
             l->key = "L";
             p.levels = std::vector<std::shared_ptr<Data::Level>>{l};
             return BinaryWriter::Encode(p);
         },
         [](const auto& b) {
             auto o = Read<Data::Package>(b);
             EXPECT_EQ(o->name, std::optional<std::string>("E1"));
             EXPECT_EQ(o->key, std::optional<std::string>("k"));
             ASSERT_EQ(o->levels->size(), 1u);
             EXPECT_EQ((*o->levels)[0]->key, std::optional<std::string>("L"));
             EXPECT_EQ((*o->levels)[0]->boardCondition->moveCount, 40);  // a fresh element's own default
         }},
        {"ZeroWritingVariantWritesEveryScalar", "08 03 10 00 18 02 20 00",
         [] { return BinaryWriter::Encode(MakeBubble(3, 0, 2, 0), /*withZeros=*/true); }, nullptr},
        {"ZeroWritingVariantStillSkipsNullStrings", "08 00",
         [] { return BinaryWriter::Encode(Data::RewardItem(), /*withZeros=*/true); }, nullptr},

        // Reading rules.
        {"PackedAndUnpackedRunsMixAndAppend", "08 00 0A 02 01 02 18 05 08 03 0A 00", nullptr,
         [](const auto& b) {
             // The runs are 0 alone, 1 and 2 packed, 3 alone, and a packed run of length 0 that
             // adds nothing. The starScore value between them must not end the colour array.
             auto o = Read<Data::BoardCondition>(b);
             EXPECT_EQ(Ints(o->color), (std::vector<int32_t>{0, 1, 2, 3}));
             EXPECT_EQ(Ints(o->starScore), (std::vector<int32_t>{5}));
         }},
        {"LevelWithoutBubblesHasANullArray", "08 01", nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             // Absent, not empty: the array comes into being with its first element, whereas the
             // board condition is there from the start.
             EXPECT_FALSE(o->bubbles.has_value());
             ASSERT_TRUE(o->boardCondition);
             EXPECT_EQ(o->boardCondition->moveCount, 40);
         }},
        // Bubble bodies of every shape: the usual short ones, and those with long varints or
        // extra fields, which must read the same.
        {"BubbleFieldsInAnyOrderLaterReplace", "12 08 20 03 08 01 10 02 08 05", nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             ASSERT_EQ(o->bubbles->size(), 1u);
             const auto& e = *(*o->bubbles)[0];
             // The body sets t to 3, x to 1, y to 2 and then x to 5. The later x wins, and c,
             // which never appears, stays 0.
             EXPECT_EQ(std::tie(e.x, e.y, e.c, e.t), std::make_tuple(5, 2, 0, 3));
         }},
        {"BubbleNegativeTenByteVarint", "12 0B 18 FF FF FF FF FF FF FF FF FF 01 12 02 18 04", nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             ASSERT_EQ(o->bubbles->size(), 2u);
             // The first body is 11 bytes long: the tag 18 and a ten-byte varint for -1. The
             // second bubble reads as 4 only if the first one was consumed to its exact end.
             EXPECT_EQ((*o->bubbles)[0]->c, -1);
             EXPECT_EQ((*o->bubbles)[1]->c, 4);
         }},
        {"BubbleFiveByteVarintKeepsTheLow32Bits", "12 06 08 FF FF FF FF 7F", nullptr,
         [](const auto& b) { EXPECT_EQ((*Read<Data::Level>(b)->bubbles)[0]->x, -1); }},
        {"BubbleUnknownFieldIsSkipped", "12 06 08 02 28 07 10 03", nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             const auto& e = *(*o->bubbles)[0];
             // The unknown field 5 (28 07) sits between x and y, so y proves that reading goes on
             // after the skip.
             EXPECT_EQ(std::tie(e.x, e.y), std::make_tuple(2, 3));
         }},
        // The same shapes followed by more of the level, so that a short body's reader sees the
        // bytes after it and must leave them to the level.
        {"ShortBubbleBodyLeavesTheFollowingFieldsToTheLevel", "12 02 08 01 20 03 08 09 20 04 08 02", nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             ASSERT_EQ(o->bubbles->size(), 1u);
             const auto& e = *(*o->bubbles)[0];
             // The bytes after the bubble, 20 03 and 08 09, would also be valid t and x fields of
             // a bubble. A reader that ran past the two-byte body would give t = 3 and x = 9 here.
             EXPECT_EQ(std::tie(e.x, e.y, e.c, e.t), std::make_tuple(1, 0, 0, 0));
             // Both fields come twice in the level, d as 3 and then 4, num as 9 and then 2. The
             // last values stand.
             EXPECT_EQ(std::tie(o->num, o->d), std::make_tuple(2, 4));
         }},
        {"BubbleRunOfMixedShapesBesideOtherFields",
         "12 06 08 01 10 02 18 03 12 03 18 81 01 12 06 08 80 01 10 80 01 12 04 08 02 28 07 12 00 12 04 20 05 20 06 "
         "20 01 08 01 20 02 08 03",
         nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             ASSERT_EQ(o->bubbles->size(), 6u);
             // Copies a bubble's four fields into one value, so that each expected bubble fits on
             // a line.
             const auto at = [&](size_t i) {
                 const auto& e = *(*o->bubbles)[i];
                 return std::make_tuple(e.x, e.y, e.c, e.t);
             };
             EXPECT_EQ(at(0), std::make_tuple(1, 2, 3, 0));
             // 81 01 is the low seven bits 1 plus 1 times 128, so 129. Values from 128 up take two
             // bytes and leave the one-byte case.
             EXPECT_EQ(at(1), std::make_tuple(0, 0, 129, 0));
             EXPECT_EQ(at(2), std::make_tuple(128, 128, 0, 0));
             EXPECT_EQ(at(3), std::make_tuple(2, 0, 0, 0));
             // A body of length 0 still counts as a bubble, with all fields at 0.
             EXPECT_EQ(at(4), std::make_tuple(0, 0, 0, 0));
             EXPECT_EQ(at(5), std::make_tuple(0, 0, 0, 6));
             // The level's fields follow the run as d 1, num 1, d 2, num 3.
             EXPECT_EQ(std::tie(o->num, o->d), std::make_tuple(3, 2));
         }},
        {"EmptyElementBodyIsADefaultObject", "12 00 1A 00", nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             // Length 0 is an element with default values, not a missing one. In the same way the
             // empty board condition keeps its 40 moves.
             ASSERT_EQ(o->bubbles->size(), 1u);
             EXPECT_EQ((*o->bubbles)[0]->x, 0);
             EXPECT_EQ(o->boardCondition->moveCount, 40);
         }},
        {"SecondBoardConditionMergesIntoTheFirst", "1A 04 08 01 20 05 1A 02 08 02", nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             // The second occurrence is read into the existing object: its colour 2 is added after
             // 1, and the move count 5 from the first stays because the second does not mention
             // it. A fresh object would give {2} and 40.
             EXPECT_EQ(Ints(o->boardCondition->color), (std::vector<int32_t>{1, 2}));
             EXPECT_EQ(o->boardCondition->moveCount, 5);
         }},
        {"LaterScalarsAndStringsReplace", "08 01 08 07 A2 06 01 61 A2 06 00", nullptr,
         [](const auto& b) {
             auto o = Read<Data::Level>(b);
             EXPECT_EQ(o->num, 7);
             // The key is first "a" (61) and then an empty string. The empty one replaces it and
             // counts as present.
             EXPECT_EQ(o->key, std::optional<std::string>(""));
         }},
        {"UserDataOccurrencesMerge", "0A 03 A2 06 00 12 00 0A 00", nullptr,
         [](const auto& b) {
             auto root = BinaryReader::DecodeRoot(b);
             ASSERT_TRUE(root);
             // The second user data (0A 00) is empty and comes after a package. It must not wipe
             // the key that the first one set.
             EXPECT_EQ(root->userdata->key, std::optional<std::string>(""));
             ASSERT_EQ(root->packages->size(), 1u);
         }},
        {"WeekendQuestTable", "1A 12 08 02 12 01 56 1A 02 10 04 22 07 08 01 1A 03 12 01 63", nullptr,
         [](const auto& b) {
             auto root = BinaryReader::DecodeRoot(b);
             ASSERT_TRUE(root);
             // The event body is 12 hex, or 18 bytes: index (2), name (3), one collect block (4)
             // and one quest (9), which in turn holds a reward item. Each nested length has to be
             // right for the last id to be reached.
             const auto& e = *(*root->weekendQuests)[0];
             EXPECT_EQ(e.index, 2);
             EXPECT_EQ(e.name, std::optional<std::string>("V"));
             EXPECT_EQ((*e.collectBlocks)[0]->color, 4);
             EXPECT_EQ((*e.quests)[0]->index, 1);
             EXPECT_EQ((*(*e.quests)[0]->rewardItems)[0]->id, std::optional<std::string>("c"));
         }},
    };
    return cases;
}

class Wire : public ::testing::TestWithParam<WireCase> {};

TEST_P(Wire, WritesAndReadsTheExactBytes) {
    const WireCase& c = GetParam();
    // A row with neither function would pass without checking anything.
    ASSERT_TRUE(c.write || c.read);
    if (c.write) {
        // Comparing the hex text and not the raw string makes a mismatch readable in the test
        // output.
        EXPECT_EQ(Hex(c.write()), c.hex);
    }
    if (c.read) {
        // The reader gets the bytes from the table, not those just written, so an error in the
        // writer cannot hide one in the reader. A fatal assertion inside the function ends that
        // function only.
        c.read(Bytes(c.hex));
    }
}

// gtest refuses to run when two generated names are equal or hold other characters than letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Wire, ::testing::ValuesIn(WireCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

struct FailCase {
    const char* name;
    std::vector<uint8_t> root;  // a whole resource
    // A part of the message that must appear: the type whose body holds the bad field, the field
    // number and the reason. The byte offset is left out because it depends on the wrapping around
    // the body.
    const char* errorPart;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

// A bad body placed inside a bubble of a level of a package, so the failure must travel up
// through every level of the tree.
std::vector<uint8_t> DeepInBubble(const std::string& hex) { return Field(2, Field(50, Field(2, Bytes(hex)))); }

// A bad bubble body in the middle of a run, with more of the level after it.
std::vector<uint8_t> DeepInRun(const std::string& hex) {
    // Good bubbles before and after the bad one and then fields of the level. In the body 08 01 10
    // the value of y is cut off, but the next byte in the buffer is 12: a reader that ignored the
    // body's end would take it as y = 18 and see no error.
    return Field(2, Field(50, Cat({Bytes("12 02 08 01"), Field(2, Bytes(hex)), Bytes("12 02 08 02 20 01 08 01 20 02 08 03")})));
}

// The type of a field is checked before its wire type is judged: 0F is the known field 1 with wire
// type 7 and gives "wrong wire type", while 3E is the unknown field 7 with wire type 6 and gives
// "cannot be skipped".
const std::vector<FailCase>& FailCases() {
    static const std::vector<FailCase> cases = {
        {"TruncatedVarint", DeepInBubble("08"), "Data.Bubble field 1: truncated varint"},
        {"TruncatedLongVarint", DeepInBubble("08 FF FF"), "Data.Bubble field 1: truncated varint"},
        {"WrongWireTypeOfScalar", DeepInBubble("0A 00"), "Data.Bubble field 1: wrong wire type"},
        {"WrongWireTypeInARun", DeepInRun("0A 00"), "Data.Bubble field 1: wrong wire type"},
        {"Fixed32InARun", DeepInRun("1D 01 00 00 00"), "Data.Bubble field 3: wrong wire type"},
        {"ZeroTagInARun", DeepInRun("08 01 00 00"), "Data.Bubble: invalid or truncated field tag"},
        {"TruncatedVarintInARun", DeepInRun("08 01 10"), "Data.Bubble field 2: truncated varint"},
        {"WrongWireTypeOfMessage", Bytes("10 01"), "Data.Root field 2: wrong wire type"},
        {"WrongWireTypeOfMoveCount", Field(2, Field(50, Bytes("1A 02 22 00"))), "Data.BoardCondition field 4: wrong wire type"},
        {"WrongWireTypeOfString", Field(2, Bytes("08 01")), "Data.Package field 1: wrong wire type"},
        {"Fixed32ForAnInt", DeepInBubble("1D 01 00 00 00"), "Data.Bubble field 3: wrong wire type"},
        {"LengthBeyondTheBody", Field(2, Bytes("92 03 05 08 01")), "Data.Package field 50: length past the end"},
        {"LengthBeyondTheResource", Bytes("12 7F 08 01"), "Data.Root field 2: length past the end"},
        {"StringLengthBeyondTheBody", Field(2, Bytes("0A 05 41 42")), "Data.Package field 1: length past the end"},
        {"TruncatedLength", Bytes("12"), "Data.Root field 2: truncated length"},
        {"TruncatedPackedRun", Field(2, Field(50, Bytes("1A 03 0A 01 80"))), "Data.BoardCondition field 1: truncated varint in packed run"},
        {"PackedRunLongerThanBody", Field(2, Field(50, Bytes("1A 02 0A 05"))), "Data.BoardCondition field 1: length past the end"},
        {"ZeroTag", DeepInBubble("08 01 00"), "Data.Bubble: invalid or truncated field tag"},
        {"CutTag", Bytes("0A 00 92"), "Data.Root: invalid or truncated field tag"},
        {"LoneEndGroup", DeepInBubble("3C"), "Data.Bubble field 7: unknown field cannot be skipped"},
        {"UnclosedGroup", DeepInBubble("3B 08 01"), "Data.Bubble field 7: unknown field cannot be skipped"},
        {"InvalidWireType", Bytes("0F"), "Data.Root field 1: wrong wire type"},
        {"InvalidWireTypeUnknownField", Bytes("3E"), "Data.Root field 7: unknown field cannot be skipped"},
        {"UnknownFieldLengthBeyondTheEnd", Bytes("3A 09 00"), "Data.Root field 7: unknown field cannot be skipped"},
    };
    return cases;
}

class BinaryFail : public ::testing::TestWithParam<FailCase> {};

TEST_P(BinaryFail, GivesNoTree) {
    std::string error;
    // The failure lies up to three messages deep, and still no partly filled root may come back.
    EXPECT_EQ(BinaryReader::DecodeRoot(GetParam().root, &error), nullptr);
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    // Each message must also say where in the bytes reading stopped.
    EXPECT_NE(error.find(" at byte "), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryFail, ::testing::ValuesIn(FailCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every cut of a valid data set must fail cleanly (or, where the cut falls between two fields
// of the root, give the shorter tree): never crash, never keep half an element.
TEST(BinaryTruncation, EveryPrefixOfADataSetFailsOrEndsAtARootField) {
    auto tree = RandomTree(7, 2, 3, 4);
    // The default writer is enough here, as only the places where fields end matter and not the
    // values.
    const std::string full = BinaryWriter::Encode(*tree);
    std::vector<size_t> rootFieldEnds;
    {
        // Offsets at which a root field ends: the only cuts that still decode.
        google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(full.data()), static_cast<int>(full.size()));
        // A cut at 0 leaves no bytes, which is a valid root without packages.
        rootFieldEnds.push_back(0);
        // ReadTag gives 0 at the end of the input, which ends the loop.
        while (uint32_t tag = in.ReadTag()) {
            ASSERT_TRUE(google::protobuf::internal::WireFormatLite::SkipField(&in, tag));
            rootFieldEnds.push_back(static_cast<size_t>(in.CurrentPosition()));
        }
    }
    int decoded = 0;
    for (size_t cut = 0; cut < full.size(); ++cut) {
        // A copy that ends at the cut, so the bytes after it are not there for the reader to find.
        std::vector<uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        auto root = BinaryReader::DecodeRoot(prefix);
        const bool atFieldEnd = std::find(rootFieldEnds.begin(), rootFieldEnds.end(), cut) != rootFieldEnds.end();
        EXPECT_EQ(root != nullptr, atFieldEnd) << "cut at " << cut;
        decoded += root != nullptr;
    }
    // The last field end is the full size, which the loop over cuts leaves out. With ends at 0, 40
    // and 90 the cuts 0 and 40 decode, so 2 = 3 - 1. The sum fails if the walk above stopped
    // before the end.
    EXPECT_EQ(decoded, static_cast<int>(rootFieldEnds.size()) - 1);
}

TEST(BinaryRoundTrip, BothWritersReadBackTheSameTree) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        auto tree = RandomTree(seed, 3, 4, 6);
        for (bool zeros : {false, true}) {
            // The tree must survive both with zeros left out and with zeros written.
            const std::string bytes = BinaryWriter::Encode(*tree, zeros);
            auto back = BinaryReader::DecodeRoot(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            ASSERT_TRUE(back);
            EXPECT_EQ(Data::FirstDifference(*tree, *back, Data::CompareMode::AsBinary), "") << "seed " << seed;
            // The computed size must match the bytes really written, for both settings of zeros.
            EXPECT_EQ(BinaryWriter::Size(*tree, zeros), bytes.size());
        }
    }
}

// Levels share the blocks their bubbles are read into: runs that fill a block, that cross into
// the next one and that are larger than a block must all read back whole, as distinct objects,
// and a bubble kept after its tree is gone must stay readable.
TEST(BinaryRoundTrip, BubbleRunsAcrossAndBeyondTheSharedBlocks) {
    Data::Root tree;
    tree.packages.emplace();
    auto package = std::make_shared<Data::Package>();
    package->levels.emplace();
    int serial = 0;
    // The running totals are 4000, 4090, 4091, 4097, 13097, 13097, 17193 and 17196. Which runs
    // fill or cross a block follows from the reader's block size, so these counts must be chosen
    // anew if that size changes.
    for (int count : {4000, 90, 1, 6, 9000, 0, 4096, 3}) {
        auto level = std::make_shared<Data::Level>();
        // An empty array has no wire form and would come back absent, so the level with no bubbles
        // leaves it absent from the start.
        if (count > 0) level->bubbles.emplace();
        for (int i = 0; i < count; ++i, ++serial) {
            auto b = std::make_shared<Data::Bubble>();
            // The values mix short and long bodies within one run: y needs two bytes from serial
            // 1408 on (1408 / 11 = 128), and t is negative, thus ten bytes, at each multiple of 13
            // above 0, such as -13 at serial 13.
            b->x = serial % 11;
            b->y = serial / 11;  // past one byte for most
            b->c = serial % 7 == 0 ? 99 : serial % 6;
            b->t = serial % 13 == 0 ? -serial : serial % 3;
            level->bubbles->push_back(std::move(b));
        }
        package->levels->push_back(std::move(level));
    }
    tree.packages->push_back(std::move(package));
    const std::string bytes = BinaryWriter::Encode(tree);
    auto back = BinaryReader::DecodeRoot(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(back);
    EXPECT_EQ(Data::FirstDifference(tree, *back, Data::CompareMode::AsBinary), "");

    std::vector<const Data::Bubble*> seen;
    for (const auto& level : *(*back->packages)[0]->levels) {
        if (!level->bubbles) continue;
        for (const auto& b : *level->bubbles) seen.push_back(b.get());
    }
    // All 17196 bubbles must be there before their addresses are compared.
    ASSERT_EQ(seen.size(), static_cast<size_t>(serial));
    std::sort(seen.begin(), seen.end());
    // After sorting, equal addresses lie side by side, so this finds a bubble that was handed out
    // twice.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());

    // The last bubble of the 9000 run, held by a copy of the pointer. A reference into the tree
    // would dangle after the reset below.
    const std::shared_ptr<Data::Bubble> kept = (*(*(*back->packages)[0]->levels)[4]->bubbles)[8999];
    const auto& original = *(*(*tree.packages)[0]->levels)[4]->bubbles->back();
    // Drops the tree that was read, while the source tree, which the expected values refer to,
    // lives on. From here the kept pointer alone must keep the bubble's memory alive.
    back.reset();
    EXPECT_EQ(std::tie(kept->x, kept->y, kept->c, kept->t), std::tie(original.x, original.y, original.c, original.t));
}

TEST(BinaryRoundTrip, ZeroWritingKeepsAMoveCountOfZero) {
    Data::BoardCondition b;
    b.moveCount = 0;
    const std::string plain = BinaryWriter::Encode(b), zeros = BinaryWriter::Encode(b, true);
    // The plain form drops the 0, so the reader falls back to its default and 0 turns into 40.
    // With zeros written the bytes are 20 00 and the value survives.
    EXPECT_EQ(Read<Data::BoardCondition>(std::vector<uint8_t>(plain.begin(), plain.end()))->moveCount, 40);
    EXPECT_EQ(Read<Data::BoardCondition>(std::vector<uint8_t>(zeros.begin(), zeros.end()))->moveCount, 0);
}

}  // namespace
