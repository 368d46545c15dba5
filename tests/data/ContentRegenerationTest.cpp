// The shipped level text is the generator's output: running the generator again must give the
// same files, or a designer's regeneration would silently change every level.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ContentRegeneration, TheGeneratorWritesTheShippedLevelTextAgain) {
    const fs::path tool = fs::path(PLK_TEST_BINARY_DIR) / "src/tools/datatool/plk_datatool";
    if (!fs::exists(tool)) GTEST_SKIP() << "no data tool in this build";
    const fs::path out = fs::temp_directory_path() / ("plk-regen-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path shipped = fs::path(PLK_TEST_SOURCE_DIR) / "content";
    // The designers' episode folders are sources, not output: the generator folds them into the
    // sets it writes, so it is given a copy of each.
    const fs::path editorText = shipped / "editor/Assets/Data/text";
    if (fs::exists(editorText))
        for (const auto& e : fs::recursive_directory_iterator(editorText))
            if (e.is_directory() && e.path().filename() == "000_NORMAL") {
                const fs::path to = out / fs::relative(e.path(), shipped);
                fs::create_directories(to);
                fs::copy(e.path(), to, fs::copy_options::recursive);
            }
    const std::string cmd = tool.string() + " generate --content " + out.string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    int compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(shipped)) {
        if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
        const fs::path rel = fs::relative(e.path(), shipped);
        // The editor's generator packages are random and never committed; the episode files are
        // the copies given above.
        if (e.path().filename().string().rfind("generator_", 0) == 0) continue;
        if (rel.string().find("/000_NORMAL/") != std::string::npos) continue;
        ASSERT_TRUE(fs::exists(out / rel)) << rel << " is not generated";
        EXPECT_EQ(ReadAll(e.path()), ReadAll(out / rel)) << rel << " differs from what the generator writes";
        ++compared;
    }
    EXPECT_GT(compared, 20);
    fs::remove_all(out);
}

}  // namespace
