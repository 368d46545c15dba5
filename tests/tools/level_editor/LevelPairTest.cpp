// The editor's two-file exchange on disk: a replace that fails halfway puts the first file
// back, and one file named twice is refused before anything is written.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data/Level.h"
#include "tools/level_editor/LevelFiles.h"

namespace {

namespace fs = std::filesystem;

class LevelPairTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/plk-levelfiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        levelA.index = 1;
        levelB.index = 2;
        for (Data::Level* l : {&levelA, &levelB}) l->bubbles = std::vector<std::shared_ptr<Data::Bubble>>{};
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    // Every entry of the folder: a regular file with its bytes, a folder as "<folder>".
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream s;
            if (entry.is_regular_file()) s << in.rdbuf();
            out[entry.path().filename().string()] = entry.is_regular_file() ? s.str() : "<folder>";
        }
        return out;
    }

    fs::path dir;
    Data::Level levelA, levelB;
};

TEST_F(LevelPairTest, ASecondReplaceThatFailsPutsTheFirstFileBack) {
    // The second target is a folder: both levels are made in full, the first replace works
    // and the second one fails.
    struct Case {
        const char* what;
        bool firstExists;
    } cases[] = {{"the first file existed", true}, {"the first file is new", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir / "b.txt");
        std::ofstream(dir / "b.txt" / "inside") << "x";
        if (c.firstExists) std::ofstream(dir / "a.txt") << "the old level a";
        const auto before = Snapshot();
        std::string why;
        EXPECT_FALSE(LevelFiles::WritePair(Path("a.txt"), levelA, Path("b.txt"), levelB, &why));
        EXPECT_NE(why.find("cannot replace " + Path("b.txt")), std::string::npos) << why;
        EXPECT_EQ(Snapshot(), before);  // no half exchange and nothing left beside the files
    }
}

TEST_F(LevelPairTest, AnExchangeReplacesBothAndLeavesNothingBeside) {
    std::ofstream(dir / "a.txt") << "old a";
    std::ofstream(dir / "b.txt") << "old b";
    std::string why;
    ASSERT_TRUE(LevelFiles::WritePair(Path("a.txt"), levelA, Path("b.txt"), levelB, &why)) << why;
    EXPECT_EQ(LevelFiles::Read(Path("a.txt"))->index, 1);
    EXPECT_EQ(LevelFiles::Read(Path("b.txt"))->index, 2);
    EXPECT_EQ(Snapshot().size(), 2u);
}

TEST_F(LevelPairTest, OneFileNamedTwiceIsRefusedUntouched) {
    std::ofstream(dir / "a.txt") << "old a";
    const auto before = Snapshot();
    for (const std::string& other : {Path("a.txt"), (dir / "." / "a.txt").string()}) {
        SCOPED_TRACE(other);
        std::string why;
        EXPECT_FALSE(LevelFiles::WritePair(Path("a.txt"), levelA, other, levelB, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(Snapshot(), before);
    }
}

}  // namespace
