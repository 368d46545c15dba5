// The game's own readers and writers against the protoc-generated code of the shipped schema,
// on the same bytes, and the shipped data sets against the tools that read them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "DataTestSupport.h"
#include "data/BinaryFormat.h"
#include "data/TreeCompare.h"
#include "level_data_pb.pb.h"

using namespace plk_test;

namespace {

// A file that can't be opened gives an empty vector and no error, so callers have to check the
// size themselves.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The quotes keep three cases apart when compared as text: an absent string gives null, a present
// empty one gives "", and a present string that spells null gives "null" with its quotes.
std::string Opt(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "null"; }

// Field by field; the generated code has no null arrays, so a null array equals an empty one.
void ExpectSame(const DataPb::Root& pb, const Data::Root& d) {
    // An ASSERT failure returns from this helper only. The calling test goes on to its own later
    // checks, so a mismatch in the tree and one in the bytes can both show up in one run.
    ASSERT_TRUE(d.userdata);
    // The tree has a userdata object in any case, so presence is compared at the key. A message
    // without userdata and one whose userdata has no key both match an unset key.
    EXPECT_EQ(pb.has_userdata() && pb.userdata().has_key(), d.userdata->key.has_value());
    if (d.userdata->key) {
        EXPECT_EQ(pb.userdata().key(), *d.userdata->key);
    }
    const size_t packages = d.packages ? d.packages->size() : 0;
    // The counts must agree before the loop starts, because one index is used on both sides. The
    // same guard stands before each nested loop below.
    ASSERT_EQ(static_cast<size_t>(pb.packages_size()), packages);
    for (size_t p = 0; p < packages; ++p) {
        const auto& pp = pb.packages(static_cast<int>(p));
        const auto& dp = *(*d.packages)[p];
        EXPECT_EQ(pp.has_name() ? "\"" + pp.name() + "\"" : "null", Opt(dp.name));
        EXPECT_EQ(pp.has_key() ? "\"" + pp.key() + "\"" : "null", Opt(dp.key));
        // Integers are compared by value alone. An omitted field reads as its default, so this
        // can't tell an omitted zero from a written one; the byte comparisons in the tests do
        // that.
        EXPECT_EQ(pp.levelcount(), dp.levelCount);
        const size_t levels = dp.levels ? dp.levels->size() : 0;
        ASSERT_EQ(static_cast<size_t>(pp.levels_size()), levels);
        for (size_t l = 0; l < levels; ++l) {
            const auto& pl = pp.levels(static_cast<int>(l));
            const auto& dl = *(*dp.levels)[l];
            EXPECT_EQ(pl.num(), dl.num);
            EXPECT_EQ(pl.d(), dl.d);
            EXPECT_EQ(pl.index(), dl.index);
            EXPECT_EQ(pl.has_author() ? "\"" + pl.author() + "\"" : "null", Opt(dl.author));
            EXPECT_EQ(pl.has_key() ? "\"" + pl.key() + "\"" : "null", Opt(dl.key));
            const auto& bc = pl.boardcondition();  // an absent message reads with its defaults
            EXPECT_EQ(bc.movecount(), dl.boardCondition->moveCount);
            // Length and order count as well as the values, so a dropped zero in the middle of an
            // array is a mismatch.
            auto same = [](const google::protobuf::RepeatedField<int32_t>& a, const std::optional<std::vector<int32_t>>& b) {
                return std::vector<int32_t>(a.begin(), a.end()) == b.value_or(std::vector<int32_t>{});
            };
            EXPECT_TRUE(same(bc.color(), dl.boardCondition->color));
            EXPECT_TRUE(same(bc.startcolor(), dl.boardCondition->startColor));
            EXPECT_TRUE(same(bc.starscore(), dl.boardCondition->starScore));
            const size_t bubbles = dl.bubbles ? dl.bubbles->size() : 0;
            ASSERT_EQ(static_cast<size_t>(pl.bubbles_size()), bubbles);
            for (size_t b = 0; b < bubbles; ++b) {
                const auto& pbb = pl.bubbles(static_cast<int>(b));
                const auto& db = *(*dl.bubbles)[b];
                EXPECT_EQ(std::tuple(pbb.x(), pbb.y(), pbb.c(), pbb.t()), std::tuple(db.x, db.y, db.c, db.t));
            }
        }
    }
    const size_t events = d.weekendQuests ? d.weekendQuests->size() : 0;
    ASSERT_EQ(static_cast<size_t>(pb.weekendquests_size()), events);
    for (size_t e = 0; e < events; ++e) {
        const auto& pe = pb.weekendquests(static_cast<int>(e));
        const auto& de = *(*d.weekendQuests)[e];
        EXPECT_EQ(pe.index(), de.index);
        EXPECT_EQ(pe.has_name() ? "\"" + pe.name() + "\"" : "null", Opt(de.name));
        // A null collectBlocks passes here only if the message has no entries either. The loop
        // then doesn't run, and its dereferences are never reached with a null. The quests and
        // rewardItems checks work the same way.
        ASSERT_EQ(static_cast<size_t>(pe.collectblocks_size()), de.collectBlocks ? de.collectBlocks->size() : 0);
        for (int c = 0; c < pe.collectblocks_size(); ++c) {
            EXPECT_EQ(pe.collectblocks(c).blocknumber(), (*de.collectBlocks)[static_cast<size_t>(c)]->blockNumber);
            EXPECT_EQ(pe.collectblocks(c).color(), (*de.collectBlocks)[static_cast<size_t>(c)]->color);
        }
        ASSERT_EQ(static_cast<size_t>(pe.quests_size()), de.quests ? de.quests->size() : 0);
        for (int q = 0; q < pe.quests_size(); ++q) {
            const auto& pq = pe.quests(q);
            const auto& dq = *(*de.quests)[static_cast<size_t>(q)];
            EXPECT_EQ(pq.index(), dq.index);
            EXPECT_EQ(pq.quantity(), dq.quantity);
            ASSERT_EQ(static_cast<size_t>(pq.rewarditems_size()), dq.rewardItems ? dq.rewardItems->size() : 0);
            for (int r = 0; r < pq.rewarditems_size(); ++r) {
                EXPECT_EQ(pq.rewarditems(r).count(), (*dq.rewardItems)[static_cast<size_t>(r)]->count);
                EXPECT_EQ(pq.rewarditems(r).has_id() ? "\"" + pq.rewarditems(r).id() + "\"" : "null",
                          Opt((*dq.rewardItems)[static_cast<size_t>(r)]->id));
            }
        }
    }
}

// Each tree is encoded with and without its zeros, then parsed and serialized again by the
// generated code. Equal bytes ask for more than equal fields: a different field order, an overlong
// varint or a zero kept on one side only would pass ExpectSame but fail here.
TEST(CrossCheck, GeneratedParserReadsOurBytesAndWritesThemBackIdentically) {
    for (uint32_t seed : {11u, 12u, 13u}) {
        // Four packages of five levels with twelve bubbles make 240 bubbles per tree. The seeds
        // are fixed, so a failure repeats, and the message names the seed and the zeros mode.
        auto tree = RandomTree(seed, 4, 5, 12);
        for (bool zeros : {false, true}) {
            const std::string ours = Data::BinaryWriter::Encode(*tree, zeros);
            DataPb::Root pb;
            ASSERT_TRUE(pb.ParseFromString(ours));
            ExpectSame(pb, *tree);
            EXPECT_EQ(pb.SerializeAsString(), ours) << "seed " << seed << " zeros " << zeros;
        }
    }
}

// The opposite direction: the message is built with generated setters and many fields are left
// unset on purpose, so our reader has to supply the same defaults as the generated getters.
TEST(CrossCheck, OurReaderReadsGeneratedBytes) {
    std::mt19937 rng(5);
    DataPb::Root pb;
    pb.mutable_userdata()->set_key("userdata");
    for (int p = 0; p < 3; ++p) {
        auto* package = pb.add_packages();
        package->set_name("E" + std::to_string(p));
        package->set_levelcount(static_cast<int32_t>(rng() % 30));
        for (int l = 0; l < 4; ++l) {
            auto* level = package->add_levels();
            level->set_num(l);
            // Odd levels carry a value from 0 down to -4, so explicit zeros and negatives both can
            // occur; even levels leave the field out.
            if (l % 2) level->set_d(-static_cast<int32_t>(rng() % 5));
            level->set_key("packages.E" + std::to_string(p) + ".levels." + std::to_string(l));
            // The four levels cover the cases of the move count: level 0 has a board condition
            // without one, level 1 an explicit 0, level 2 has 25, and level 3 has no board
            // condition at all.
            if (l != 3) {
                auto* bc = level->mutable_boardcondition();
                // A zero element has to survive reading, or the color after it would move to the
                // first position.
                bc->add_color(0);
                bc->add_color(static_cast<int32_t>(rng() % 6));
                if (l == 1) bc->set_movecount(0);
                if (l == 2) bc->set_movecount(25);
            }
            for (int b = 0; b < 7; ++b) {
                auto* bubble = level->add_bubbles();
                bubble->set_x(b);
                bubble->set_c(static_cast<int32_t>(rng() % 55));
            }
        }
    }
    auto* event = pb.add_weekendquests();
    // Present but empty, which ExpectSame keeps apart from an absent name. The block, quest and
    // reward below set one field or none of their own, so the others are read as defaults.
    event->set_name("");
    event->add_collectblocks()->set_color(-1);
    event->add_quests()->add_rewarditems()->set_id("coin");
    const std::string bytes = pb.SerializeAsString();
    auto tree = Data::BinaryReader::DecodeRoot(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(tree);
    ExpectSame(pb, *tree);
    // An explicit 0 must stay 0 and not be taken for unset, while the level without a board
    // condition gets the default of 40.
    EXPECT_EQ((*(*tree->packages)[0]->levels)[1]->boardCondition->moveCount, 0);
    EXPECT_EQ((*(*tree->packages)[0]->levels)[3]->boardCondition->moveCount, 40);
}

// The parameter is the set's name as it appears in the resource file name. Both tests below run
// once for each name in the list at the end.
class ShippedSet : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedSet, GeneratedParserAndOurReaderAgree) {
    const auto bytes = FileBytes(BuildResources() + "/Data.Root." + GetParam() + ".bin");
    // Stops on an unreadable file. Without this an empty buffer could go on to the parsers, and an
    // empty run of bytes can be a valid protobuf message.
    ASSERT_GT(bytes.size(), 1000u);
    DataPb::Root pb;
    ASSERT_TRUE(pb.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    std::string error;
    auto tree = Data::BinaryReader::DecodeRoot(bytes, &error);
    ASSERT_TRUE(tree) << error;
    ExpectSame(pb, *tree);
    // The data tool writes with the container's binary save: zeros included.
    const std::string again = Data::BinaryWriter::Encode(*tree, /*withZeros=*/true);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two whole binary files.
    EXPECT_TRUE(again == std::string(bytes.begin(), bytes.end()));
}

// Runs the protoc program itself on the .proto file from the source tree, independently of the
// generated classes. The message goes by its schema name Data.Root here, while the C++ code has it
// as DataPb::Root.
TEST_P(ShippedSet, ProtocDecodesItWithTheShippedSchema) {
    const std::string schemaDir = SourceDir() + "/resources/schema";
    const std::string command = std::string(PLK_PROTOC) + " --decode=Data.Root -I " + schemaDir + " " + schemaDir +
                                "/level_data.proto < " + BuildResources() + "/Data.Root." + GetParam() + ".bin";
    // popen hands the command to a shell, which does the input redirection. A non-null pipe only
    // means that the shell was started; whether protoc succeeded shows in the status from pclose.
    // The output is read to its end first, since closing early could break protoc's writing.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    // rfind with position 0 is a starts-with test: it gives 0 on a match and npos otherwise. Only
    // the opening of the text is checked, up to the start of the first package.
    EXPECT_EQ(out.rfind("userdata {\n  key: \"userdata\"\n}\npackages {\n", 0), 0u) << out.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Sets, ShippedSet, ::testing::Values("pavokA", "pavokB", "pavokC", "MASTER"));

}  // namespace
