/*
 * Gives the data tests their inputs and a clean process to run in. The byte helpers turn hex text
 * into bytes and back and assemble protobuf fields by hand, so a test can feed the reader exact
 * input. The tree builders make either small trees with predictable keys or seeded random ones
 * that mix nulls, empties, zeros and extremes. The fixture resets the global store, container,
 * file system, merge event and record pool before a test, and points the resource lookup at a
 * temporary folder, where WriteSet puts encoded trees for the loader to find.
 */
#include "DataTestSupport.h"

#include <fstream>
#include <random>

#include <unistd.h>

#include "data/ContextHolder.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"

namespace plk_test {

// Only hex digits count and the rest is skipped, so "12 7F" and "127f" give the same two bytes. A
// 0x prefix doesn't work: its 0 is taken as a digit and shifts the pairs. A single digit left at
// the end is dropped.
std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char ch : hex) {
        // isxdigit is undefined for negative values, which a plain char can have.
        if (std::isxdigit(static_cast<unsigned char>(ch))) digits += ch;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Two upper-case digits per byte with single spaces between, so 10 and 255 give "0A FF". Bytes
// reads this form back.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Hex(const std::string& bytes) { return Hex(std::vector<uint8_t>(bytes.begin(), bytes.end())); }

// Builds one length-delimited field: key, body length, body. The body can be the result of other
// Field and Cat calls, which nests messages.
std::vector<uint8_t> Field(int number, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    auto varint = [&](uint64_t v) {
        // Sends seven bits at a time, lowest first, with the top bit set while more follow. A body
        // length of 300 becomes AC 02: the low bits 2C with 80 added, then 300 >> 7 = 2.
        while (v >= 0x80) {
            out.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<uint8_t>(v));
    };
    // The shift binds tighter than the or, so field 2 gives 2 << 3 | 2 = 0x12.
    varint(static_cast<uint64_t>(number) << 3 | 2);
    varint(body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::shared_ptr<Data::Level> MakeLevel(const std::string& key, int num, int bubbles) {
    auto level = std::make_shared<Data::Level>();
    level->key = key;
    level->num = num;
    // Runs through 1 to 5, so this field is never zero for a level number from 0 up.
    level->d = 1 + num % 5;
    level->bubbles.emplace();
    for (int i = 0; i < bubbles; ++i) {
        auto b = std::make_shared<Data::Bubble>();
        // Fills rows of eleven from the left: bubble 12 lands at x 1, y 1 with color 0.
        b->x = i % 11;
        b->y = i / 11;
        b->c = i % 3;
        level->bubbles->push_back(b);
    }
    level->boardCondition->color = std::vector<int32_t>{0, 1, 2};
    level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
    return level;
}

// Keys follow tag.package.level, both counted from 0, and the loader tests compare them literally:
// tag M, package 1, level 2 gives "M.1.2". The level's number is its position. Weekend quests stay
// unset.
std::shared_ptr<Data::Root> MakeTree(const std::string& tag, int packages, int levels, int bubbles) {
    auto root = std::make_shared<Data::Root>();
    root->userdata->key = tag + ".user";
    root->packages.emplace();
    for (int p = 0; p < packages; ++p) {
        auto package = std::make_shared<Data::Package>();
        package->key = tag + "." + std::to_string(p);
        package->name = tag + "P" + std::to_string(p);
        package->levelCount = levels;
        package->levels.emplace();
        for (int l = 0; l < levels; ++l) {
            package->levels->push_back(MakeLevel(tag + "." + std::to_string(p) + "." + std::to_string(l), l, bubbles));
        }
        root->packages->push_back(package);
    }
    return root;
}

// The same seed gives the same tree. Values are taken with % from the generator, whose sequence
// the standard fixes, while the standard distributions may differ between libraries. Adding or
// moving a draw changes all values drawn after it.
std::shared_ptr<Data::Root> RandomTree(uint32_t seed, int packages, int levels, int bubbles) {
    std::mt19937 rng(seed);
    // Both ends are included: pick(0, 10) takes the remainder by 11.
    auto pick = [&](int lo, int hi) { return static_cast<int32_t>(lo + static_cast<int64_t>(rng() % static_cast<uint32_t>(hi - lo + 1))); };
    // A quarter each of zeros, values that fit a one-byte varint, negatives, and anything in 32
    // bits, so the encodings' edge cases come up often.
    auto anyInt = [&]() -> int32_t {
        switch (rng() % 4) {
            case 0: return 0;
            case 1: return pick(1, 127);
            case 2: return -pick(1, 1000);
            default: return static_cast<int32_t>(rng());
        }
    };
    // Absent and present-but-empty each come up a quarter of the time, because the format has to
    // keep them apart.
    auto text = [&](const std::string& base) -> std::optional<std::string> {
        switch (rng() % 4) {
            case 0: return std::nullopt;
            case 1: return std::string();
            default: return base + std::to_string(rng() % 1000);
        }
    };
    auto ints = [&]() -> std::optional<std::vector<int32_t>> {
        // Null a quarter of the time, otherwise zero to four elements, so a null array and an
        // empty one both occur.
        if (rng() % 4 == 0) return std::nullopt;
        std::vector<int32_t> v(rng() % 5);
        for (auto& x : v) x = anyInt();
        return v;
    };
    auto root = std::make_shared<Data::Root>();
    root->userdata->key = text("user");
    root->packages.emplace();
    for (int p = 0; p < packages; ++p) {
        auto package = std::make_shared<Data::Package>();
        package->key = text("packages.");
        package->name = text("E");
        package->levelCount = anyInt();
        package->levels.emplace();
        for (int l = 0; l < levels; ++l) {
            auto level = std::make_shared<Data::Level>();
            level->key = text("packages.E.levels.");
            level->author = text("author");
            level->index = anyInt();
            level->num = anyInt();
            level->d = anyInt();
            level->bubbles.emplace();
            for (int b = 0; b < bubbles; ++b) {
                auto bubble = std::make_shared<Data::Bubble>();
                bubble->x = pick(0, 10);
                bubble->y = pick(0, 20);
                bubble->c = rng() % 8 == 0 ? anyInt() : pick(0, 5);
                bubble->t = rng() % 4 == 0 ? pick(0, 1200) : 0;
                level->bubbles->push_back(bubble);
            }
            level->boardCondition->color = ints();
            level->boardCondition->startColor = ints();
            level->boardCondition->starScore = ints();
            // 40 is what an unset move count reads as, so it is drawn more often than chance would
            // give, to cover a real value equal to the default.
            level->boardCondition->moveCount = rng() % 5 == 0 ? 40 : pick(1, 99);
            package->levels->push_back(level);
        }
        root->packages->push_back(package);
    }
    root->weekendQuests.emplace();
    for (int e = 0; e < 3; ++e) {
        auto event = std::make_shared<Data::WeekendQuests>();
        event->index = anyInt();
        event->name = text("event");
        event->collectBlocks.emplace();
        for (int c = 0; c < 2; ++c) {
            auto block = std::make_shared<Data::CollectBlock>();
            block->blockNumber = anyInt();
            block->color = rng() % 2 ? -1 : pick(0, 5);
            event->collectBlocks->push_back(block);
        }
        event->quests.emplace();
        for (int s = 0; s < 3; ++s) {
            auto stage = std::make_shared<Data::WeekendQuest>();
            stage->index = s;
            stage->quantity = anyInt();
            stage->rewardItems.emplace();
            for (int r = 0; r < 2; ++r) {
                auto reward = std::make_shared<Data::RewardItem>();
                reward->count = anyInt();
                reward->id = text("coin");
                stage->rewardItems->push_back(reward);
            }
            event->quests->push_back(stage);
        }
        root->weekendQuests->push_back(event);
    }
    return root;
}

std::string SourceDir() { return PLK_TEST_SOURCE_DIR; }
std::string BuildResources() { return std::string(PLK_TEST_BINARY_DIR) + "/resources"; }

// Silencing stderr comes first, since calls below such as SetPostfix write log lines. The state
// reset here is global to the process, so without this a test would start with what the last one
// left.
void DataTest::SetUp() {
    rt::Log::SetStderr(false);
    rt::Store::OpenMemory();
    JsonFileSystem::SetFileSystem(nullptr);
    DataContainer::SetData(nullptr);
    DataContainer::SetPostfix("");
    DataSetLoader::OnMergeLevels.Clear();
    ContextPool::Reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep tests running at the same time out of each other's
    // folders. Parameterized names contain slashes, which would make nested folders, so they are
    // replaced.
    std::string leaf = "plk-data-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
    for (char& ch : leaf) {
        if (ch == '/') ch = '_';
    }
    dir_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "res");
    // The temporary folder is the only root, so a test finds just the resources it wrote itself.
    rt::Resources::SetRoots({(dir_ / "res").string()});
    DataContainer::SetDataFolder((dir_ / "data").string());
}

void DataTest::TearDown() {
    DataContainer::SetData(nullptr);
    JsonFileSystem::SetFileSystem(nullptr);
    // A handler may have captured the fixture, which is about to be destroyed.
    DataSetLoader::OnMergeLevels.Clear();
    std::error_code ec;
    // The overload with an error code doesn't throw, so a folder that can't be deleted doesn't
    // fail the test.
    std::filesystem::remove_all(dir_, ec);
}

// Replaces a file of the same name, which lets a test overwrite what its SetUp wrote.
void DataTest::WriteResource(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir_ / "res" / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void DataTest::WriteSet(const std::string& set, const Data::Root& tree) {
    const std::string bytes = Data::BinaryWriter::Encode(tree);
    // The name must match the one the container builds from its postfix, or the load won't find
    // the set.
    WriteResource("Data.Root." + set + ".bin", std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace plk_test
