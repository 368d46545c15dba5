/*
 * Checks how a resource name becomes a file, and what the text, byte, JSON and settings loaders
 * answer when that goes wrong. The fixture makes a temporary folder with two roots, a and b, in
 * that order, and the tests write files into them to see which one wins. A name is checked first,
 * then the roots are searched in turn, with several extensions tried in each root. The template
 * registry, which builds objects by name, is covered at the end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/store/Resources.h"
#include "support/TestProduct.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        // Saved before the step that can stop SetUp, since TearDown puts these roots back in
        // either case.
        saved_ = Resources::Roots();
        std::string tmpl = (fs::temp_directory_path() / "plk-resources-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and tmpl holds the real path afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "a");
        fs::create_directories(dir_ / "b");
        Resources::SetRoots({(dir_ / "a").string(), (dir_ / "b").string()});
    }
    void TearDown() override {
        Resources::SetRoots(saved_);
        // Registered builders can hold references to a test's local variables, so they must not
        // outlive the test.
        Templates::Clear();
        fs::remove_all(dir_);
    }
    void Write(const std::string& rel, const std::string& text) {
        // The path is relative to the temporary folder, not to a root, so tests name the root
        // themselves, as in a/S.json.
        fs::path p = dir_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string Root(const char* r) const { return (dir_ / r).string(); }

    fs::path dir_;
    std::vector<std::string> saved_;
};

TEST_F(ResourcesTest, UnsafeNamesAreRefused) {
    // The length is given because the text would otherwise end at the NUL. That is also why this
    // name can't sit in the array of C strings below.
    const std::string withNul("a\0b", 3);
    const char* unsafe[] = {"", "/etc/passwd", "..", "../secret", "a/../b", "a/..", "./a", "a/./b", ".",
                            "a\\b", "..\\x", "a//b", "a/", "/"};
    for (const char* name : unsafe) EXPECT_FALSE(Resources::IsSafeName(name)) << '"' << name << '"';
    EXPECT_FALSE(Resources::IsSafeName(withNul));
    // Dots are refused just where they make up a whole path part, so a..b and ...x pass.
    const char* safe[] = {"VHSoundSettings", "Data/levels.bytes", "a..b", "...x", ".hidden", "x.json"};
    for (const char* name : safe) EXPECT_TRUE(Resources::IsSafeName(name)) << name;
}

TEST_F(ResourcesTest, UnsafeNameNeverReachesTheFileSystem) {
    Write("secret.json", "{}");  // beside the roots, reachable only by climbing out
    EXPECT_FALSE(Resources::Exists("../secret"));
    // The full path names a file that exists, so the empty answer comes from the refusal of
    // absolute names and not from a missing file.
    EXPECT_FALSE(Resources::LoadText((dir_ / "secret.json").string()).has_value());
}

TEST_F(ResourcesTest, ExtensionsAreTriedInOrderWithinARoot) {
    Write("a/S.json", "json");
    Write("a/S.txt", "txt");
    Write("a/S.bytes", "bytes");
    Write("a/S", "bare");
    // The order is .json, .txt, .bytes and then the bare name. Removing the winner each time
    // uncovers the next one.
    EXPECT_EQ(Resources::LoadText("S"), "json");
    fs::remove(dir_ / "a/S.json");
    EXPECT_EQ(Resources::LoadText("S"), "txt");
    fs::remove(dir_ / "a/S.txt");
    EXPECT_EQ(Resources::LoadText("S"), "bytes");
    fs::remove(dir_ / "a/S.bytes");
    EXPECT_EQ(Resources::LoadText("S"), "bare");
    EXPECT_EQ(Resources::ResolvePath("S"), (dir_ / "a/S").string());
}

TEST_F(ResourcesTest, NameWithItsExtensionAndSubfolders) {
    // The explicit length keeps the leading zero byte, and the file is written in binary mode, so
    // the three bytes come back unchanged.
    Write("b/Data/set.bytes", std::string("\x00\x01\xff", 3));
    auto bytes = Resources::LoadBytes("Data/set.bytes");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{0, 1, 255}));
    // With or without its extension the name leads to the same file, here in the second root.
    EXPECT_EQ(Resources::LoadBytes("Data/set"), bytes);
}

TEST_F(ResourcesTest, FirstRootWinsAndDirectoriesAreNotFiles) {
    Write("b/T.json", "from b");
    fs::create_directories(dir_ / "a/T.json");  // a folder of that name in the first root
    // The folder a/T.json is passed over, so the search goes on to the second root.
    EXPECT_EQ(Resources::LoadText("T"), "from b");
    Write("a/T.txt", "from a");
    // Now a/T.txt beats b/T.json although .json is tried before .txt: the search finishes one root
    // before it moves to the next.
    EXPECT_EQ(Resources::LoadText("T"), "from a");
    EXPECT_FALSE(Resources::Exists("Missing"));
    EXPECT_FALSE(Resources::LoadBytes("Missing").has_value());
}

TEST_F(ResourcesTest, LoadJsonKeepsOrderAndLogsInvalidJson) {
    Write("a/Good.json", R"({"z":1,"a":2})");
    auto good = Resources::LoadJson("Good");
    ASSERT_TRUE(good.has_value());
    // The keys stay in file order. A sorted JSON object would start with a.
    EXPECT_EQ(good->begin().key(), "z");

    const std::string bad = R"({"z":1,)";
    Write("a/Bad.json", bad);
    std::string what;
    // The expected message is taken from the JSON library itself, so the test doesn't depend on
    // the wording of its errors.
    try {
        auto parsed = nlohmann::ordered_json::parse(bad);
        ADD_FAILURE() << "parsed: " << parsed.dump();
    } catch (const nlohmann::json::exception& e) {
        what = e.what();
    }
    LogCapture cap;
    EXPECT_FALSE(Resources::LoadJson("Bad").has_value());
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(cap.texts()[0], "Resource Bad is not valid JSON: " + what);
}

TEST_F(ResourcesTest, SettingsFallBackToAnEmptyObject) {
    LogCapture cap;
    auto missing = Resources::LoadSettings("VHPoolSetting");
    EXPECT_TRUE(missing.is_object());
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(cap.lines().empty());  // a missing settings object is normal, not an error

    Write("a/Broken.json", "not json");
    // Text that doesn't parse and JSON of another kind both fall back to an empty object, so
    // callers can look up keys without checking first.
    EXPECT_EQ(Resources::LoadSettings("Broken"), nlohmann::ordered_json::object());
    Write("a/List.json", "[1,2]");
    EXPECT_EQ(Resources::LoadSettings("List"), nlohmann::ordered_json::object());
    EXPECT_TRUE(cap.Contains("Resource List is not a JSON object"));

    Write("a/VHSoundSettings.json", R"({"enableSFX":true})");
    EXPECT_EQ(Resources::LoadSettings("VHSoundSettings")["enableSFX"], true);
}

TEST_F(ResourcesTest, WithoutAnInstalledCopyTheDefaultRootsAreTheProductsBuildRoots) {
    // The product is shared by the whole process, so it is put back at the end. The roots need no
    // such step here because TearDown restores them.
    const Product saved = Product::Get();
    Product::Set(plk::test::TestProduct());
    Resources::UseDefaultRoots();
    EXPECT_EQ(Resources::Roots(), plk::test::TestProduct().buildResourceRoots);
    // An empty product names no build roots, so nothing is left to search.
    Product::Set(Product{});
    Resources::UseDefaultRoots();
    EXPECT_TRUE(Resources::Roots().empty()) << "the runtime knows no resources of its own";
    Product::Set(saved);
}

TEST_F(ResourcesTest, TemplatesBuildByNameAndUnknownNamesAnswerNone) {
    int built = 0;
    Templates::Register("Bubble", [&] {
        ++built;
        return Ref<GameObject>();
    });
    Templates::Register("Arrow", [] { return Ref<GameObject>(); });
    EXPECT_TRUE(Templates::Has("Bubble"));
    // Names come back sorted: Arrow is first although it was registered second.
    EXPECT_EQ(Templates::Names(), (std::vector<std::string>{"Arrow", "Bubble"}));
    Templates::Instantiate("Bubble");
    Templates::Instantiate("Bubble");
    // The builder runs anew for each call, and nothing is kept between calls.
    EXPECT_EQ(built, 2);

    LogCapture cap;
    EXPECT_FALSE(Templates::Instantiate("Nope"));
    EXPECT_TRUE(cap.lines().empty());  // the caller logs in its own words

    Templates::Register("Bubble", [] { return Ref<GameObject>(); });  // replaces
    Templates::Instantiate("Bubble");
    // The count stays at 2 because the new builder ran in place of the one that counts.
    EXPECT_EQ(built, 2);
    Templates::Clear();
    EXPECT_FALSE(Templates::Has("Bubble"));
}

}  // namespace
