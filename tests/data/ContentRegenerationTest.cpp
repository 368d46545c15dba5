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
    const std::string cmd = tool.string() + " generate --content " + out.string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    const fs::path shipped = fs::path(PLK_TEST_SOURCE_DIR) / "content";
    int compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(shipped)) {
        if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
        const fs::path rel = fs::relative(e.path(), shipped);
        ASSERT_TRUE(fs::exists(out / rel)) << rel << " is not generated";
        EXPECT_EQ(ReadAll(e.path()), ReadAll(out / rel)) << rel << " differs from what the generator writes";
        ++compared;
    }
    EXPECT_GT(compared, 20);
    fs::remove_all(out);
}

}  // namespace
