// The JSON text form of the data tools, the editor's level form, and the binary files of the
// container's tool operations.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "DataTestSupport.h"
#include "data/DataContainer.h"
#include "data/JsonFileSystem.h"
#include "data/TextForm.h"
#include "data/TreeCompare.h"
#include "runtime/kernel/Log.h"

using namespace plk_test;

namespace {

// Text files in memory, in the order they were written.
class MemoryFileSystem : public IJsonFileSystem {
public:
    // Looks the path up exactly as given; the .txt ending appears only in the error text, which
    // tests compare word for word. A missing file gives nullopt, and error may be null when the
    // caller does not want the reason.
    std::optional<std::string> Read(const std::string& path, std::string* error) override {
        auto it = files.find(path);
        if (it == files.end()) {
            if (error) *error = "Could not find file '" + path + ".txt'.";
            return std::nullopt;
        }
        return it->second;
    }
    // A second write to the same path replaces the content but adds another entry to order, so a
    // file written twice would be noticed.
    bool Write(const std::string& path, const std::string& content) override {
        files[path] = content;
        order.push_back(path);
        return true;
    }
    // Contexts are not kept here: a load gives empty text whatever was saved before.
    std::string LoadContext(const std::string&) override { return {}; }
    void SaveContext(const std::string&, const std::string&) override {}

    // Public, so that a test can plant its input or inspect the output without going through Read
    // and Write.
    std::map<std::string, std::string> files;
    std::vector<std::string> order;
};

// Puts the text files in memory for each test, so Save and Load of the container run without
// touching the disk.
class TextForm : public DataTest {
protected:
    void SetUp() override {
        // The base fixture sets up a file system of its own, so it has to run before the one in
        // memory is installed, not after.
        DataTest::SetUp();
        fs_ = std::make_shared<MemoryFileSystem>();
        JsonFileSystem::SetFileSystem(fs_);
    }
    // The same object JsonFileSystem works with, so what the container writes can be seen here
    // directly.
    std::shared_ptr<MemoryFileSystem> fs_;
};

// Two packages of three levels each and one weekend quest. The package names matter: they become
// part of the linked file names and of the keys.
std::shared_ptr<Data::Root> SmallTree() {
    auto root = MakeTree("x", 2, 3);
    (*root->packages)[0]->name = "E1";
    (*root->packages)[1]->name = "E2";
    auto event = std::make_shared<Data::WeekendQuests>();
    event->name = "Rush";
    root->weekendQuests = std::vector<std::shared_ptr<Data::WeekendQuests>>{event};
    return root;
}

TEST_F(TextForm, SaveWritesLinkedFilesAndSetsKeysToTreePaths) {
    auto root = SmallTree();
    rt::LogCapture log;
    DataContainer::Save(root);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Data.Root Saving"});
    // Linked files are written before the file that names them: first the levels of each package,
    // then the two lists, and the root last.
    EXPECT_EQ(fs_->order, (std::vector<std::string>{"E1_package", "E2_package", "packages", "weekendQuests", "Data.Root"}));
    // The root keeps only file names for its two lists, and the text is indented with tabs.
    EXPECT_EQ(fs_->files["Data.Root"],
              "{\n\t\"userdata\": {\n\t\t\"key\": \"userdata\"\n\t},\n\t\"packages\": \"packages\",\n\t\"weekendQuests\": \"weekendQuests\"\n}");
    // Save changes the tree it is given: the keys MakeTree handed out are replaced by the paths of
    // the objects in the tree.
    EXPECT_EQ(root->userdata->key, std::optional<std::string>("userdata"));
    EXPECT_EQ((*root->packages)[0]->key, std::optional<std::string>("packages.E1"));
    // Packages appear in a key by name but levels by position, so the third level of E2 ends in 2.
    EXPECT_EQ((*(*root->packages)[1]->levels)[2]->key, std::optional<std::string>("packages.E2.levels.2"));

    // The ordered variant keeps members as they stand in the text. The plain json type sorts them
    // by name, which would make the order checks below meaningless.
    auto packages = nlohmann::ordered_json::parse(fs_->files["packages"]);
    EXPECT_EQ(packages[1]["levels"], "E2_package");
    std::vector<std::string> members;
    for (const auto& [k, v] : packages[0].items()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"key", "name", "levelCount", "levels", "index"}));
    auto levels = nlohmann::ordered_json::parse(fs_->files["E1_package"]);
    members.clear();
    for (const auto& [k, v] : levels[0].items()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"key", "author", "index", "num", "bubbles", "boardCondition", "d", "levelNumber"}));
    // An absent startColor is written as null, not left out, so the set of members is the same as
    // for a level that has one.
    EXPECT_EQ(levels[0]["boardCondition"].dump(), R"({"color":[0,1,2],"startColor":null,"starScore":[100,200,300],"moveCount":40})");
    EXPECT_EQ(levels[0]["bubbles"][1].dump(), R"({"x":1,"y":0,"c":1,"t":0})");
}

TEST_F(TextForm, LoadReadsBackWhatSaveWrote) {
    // The edits that follow give the round trip values it could easily lose: package indexes, a
    // level number, an absent author and a start colour list that is present but empty.
    auto root = SmallTree();
    (*root->packages)[0]->index = 0;
    (*root->packages)[1]->index = 1;
    (*(*root->packages)[1]->levels)[0]->levelNumber = 3;
    (*(*root->packages)[0]->levels)[1]->author = std::nullopt;
    (*(*root->packages)[0]->levels)[2]->boardCondition->startColor = std::vector<int32_t>{};
    DataContainer::Save(root);
    // Opened after Save, so that only the line of Load is counted below.
    rt::LogCapture log;
    auto back = DataContainer::Load();
    ASSERT_TRUE(back);
    // FirstDifference gives an empty text when the trees match, so a failure shows in its message
    // where they part.
    EXPECT_EQ(Data::FirstDifference(*root, *back), "");
    EXPECT_EQ((*back->packages)[1]->index, 1);
    EXPECT_EQ((*(*back->packages)[1]->levels)[0]->levelNumber, 3);
    ASSERT_EQ(log.texts().size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the line is the load time, which
    // changes from run to run.
    EXPECT_EQ(log.texts()[0].rfind("Data.Root Loading done - ", 0), 0u);
}

TEST_F(TextForm, MissingRootFileGivesAnEmptyTreeWithAWarning) {
    rt::LogCapture log;
    auto tree = DataContainer::Load();
    // A missing root file is not an error: the caller gets a usable tree without packages. Text
    // that is there but cannot be read gives null instead, as the error cases below show.
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->packages.has_value());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Could not find file 'Data.Root.txt'. Data.Root.Load() Fail, Making empty one"});
    EXPECT_EQ(log.lines()[0].level, rt::LogLevel::Warning);
}

struct BadText {
    const char* name;
    // The complete content of the file system for this case, keyed by path without .txt; a link to
    // a path not listed here is a missing file.
    std::map<std::string, std::string> files;
    const char* error;  // the whole error line
};

class TextFormError : public TextForm, public ::testing::WithParamInterface<BadText> {};

TEST_P(TextFormError, GivesNullAndOneError) {
    fs_->files = GetParam().files;
    rt::LogCapture log;
    EXPECT_EQ(DataContainer::Load(), nullptr);
    const auto lines = log.lines();
    // Two lines are expected: the error, and then the load time line, which is written even when
    // the load failed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, rt::LogLevel::Error);
    EXPECT_EQ(lines[0].text, GetParam().error);
    EXPECT_EQ(lines[1].text.rfind("Data.Root Loading done - ", 0), 0u);
}

// Syntax errors name the file that holds them with line and column. In SyntaxInRoot the third line
// is two tabs, a brace and a comma, so the comma is at column 4. The other two faults are found
// only after parsing, when no text position is left, so they give the member's path in the tree
// and Line:0 Col:0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFormError,
    ::testing::Values(
        BadText{"SyntaxInRoot",
                {{"Data.Root", "{\n\t\"packages\": [\n\t\t{,\n\t]\n}"}},
                "JsonDeserializationException : [json.exception.parse_error.101] parse error at line 3, column 4: syntax error "
                "while parsing object key - unexpected ','; expected string literal  on Data.Root.txt Line:3  Col:4"},
        BadText{"SyntaxInLinkedFile",
                {{"Data.Root", R"({"packages": "packages"})"}, {"packages", "[\n{\"name\": }]"}},
                "JsonDeserializationException : [json.exception.parse_error.101] parse error at line 2, column 10: syntax error "
                "while parsing value - unexpected '}'; expected '[', '{', or a literal  on packages.txt Line:2  Col:10"},
        BadText{"WrongMemberType",
                {{"Data.Root", R"({"packages": [{"name": "E1", "levels": [{"num": "three"}]}]})"}},
                "JsonDeserializationException : member packages.0.levels.0.num is not an integer  on Data.Root.txt Line:0  Col:0"},
        BadText{"MissingLinkedFile",
                {{"Data.Root", R"({"packages": [{"name": "E1", "levels": "E1_package"}]})"}},
                "JsonDeserializationException : linked file E1_package of member packages.0.levels cannot be read: Could not find "
                "file 'E1_package.txt'.  on Data.Root.txt Line:0  Col:0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelForm, LevelsWrittenAloneGetPathKeysAndReadBack) {
    auto level = MakeLevel("old", 4, 2);
    const std::string text = Data::TextForm::WriteLevel(*level);
    // The key is the level's path within the written text. A level written alone is itself the
    // root of that text, so its path is empty and "old" does not appear.
    EXPECT_EQ(text,
              R"({"key":"","author":null,"index":0,"num":4,"bubbles":[{"x":0,"y":0,"c":0,"t":0},{"x":1,"y":0,"c":1,"t":0}],)"
              R"("boardCondition":{"color":[0,1,2],"startColor":null,"starScore":[100,200,300],"moveCount":40},"d":5,"levelNumber":0})");
    auto back = Data::TextForm::ReadLevel(text);
    ASSERT_TRUE(back);
    // Writing the level read back must give the very same text, so nothing in the form is lost or
    // changed on the way.
    EXPECT_EQ(Data::TextForm::WriteLevel(*back), text);

    auto list = Data::TextForm::WriteLevels({MakeLevel("a", 0, 1), MakeLevel("b", 1, 1)});
    auto levels = Data::TextForm::ReadLevels(list);
    ASSERT_TRUE(levels);
    // In a list the path is the position, so the second level reads back with the key 1 instead of
    // b.
    EXPECT_EQ((*levels)[1]->key, std::optional<std::string>("1"));
    std::string error;
    EXPECT_EQ(Data::TextForm::ReadLevel("{\"bubbles\": 3}", &error), nullptr);
    EXPECT_EQ(error, "member bubbles is not an array");
}

TEST(LevelForm, AbsentMembersKeepDefaultsAndNullBoardConditionKeepsTheLevelsOwn) {
    // The null and the unknown member are both accepted without an error.
    auto level = Data::TextForm::ReadLevel(R"({"num": 2, "boardCondition": null, "unknown": [1]})");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->num, 2);
    // A new level already owns a board condition. A null leaves it in place, so code may go on
    // using boardCondition without checking it.
    ASSERT_TRUE(level->boardCondition);
    EXPECT_EQ(level->boardCondition->moveCount, 40);
    // Missing bubbles stay unset, which is not the same as an empty list.
    EXPECT_FALSE(level->bubbles.has_value());
}

class ResourceFiles : public DataTest {};

TEST_F(ResourceFiles, ReadsUnderTheDataFolderAndNeverWrites) {
    // The file system adds the text folder, subPath and the .txt ending itself, so Read is given
    // just the bare name.
    const auto folder = dir_ / "data" / "Data" / "text" / "pavokA";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Data.Root.txt") << "{}";
    ResourceFileSystem::subPath = "pavokA";
    ResourceFileSystem files;
    EXPECT_EQ(files.Read("Data.Root", nullptr), std::optional<std::string>("{}"));
    // This path leads back to the very file read above, so the refusal comes from how the path is
    // written and not from a missing file.
    EXPECT_EQ(files.Read("../pavokA/Data.Root", nullptr), std::nullopt);
    EXPECT_EQ(files.Read("/etc/passwd", nullptr), std::nullopt);
    rt::LogCapture log;
    EXPECT_FALSE(files.Write("Data.Root", "{}"));
    EXPECT_EQ(log.texts(), std::vector<std::string>{"ResourceFileSystem.Write is not implemented while writing Data.Root"});
    // Unlike Write, saving a context does work here, and a key that was not saved loads as empty
    // text.
    files.SaveContext("k", "v");
    EXPECT_EQ(files.LoadContext("k"), "v");
    EXPECT_EQ(files.LoadContext("none"), "");
    // subPath is static and outlives the files object, so it is cleared to keep it from reaching
    // the next test.
    ResourceFileSystem::subPath.clear();
}

TEST_F(ResourceFiles, SaveBinaryWritesEveryZeroAndLoadBinaryFromFileHoldsTheResult) {
    // The postfix becomes part of both the file name and the first log line, so it has to be set
    // before saving.
    DataContainer::SetPostfix("pavokA");
    auto tree = MakeTree("z", 1, 2);
    rt::LogCapture log;
    ASSERT_TRUE(DataContainer::SaveBinary(tree));
    const std::string file = (dir_ / "data" / "Data" / "Resources" / "Data.Root.pavokA.bin.bytes").string();
    EXPECT_EQ(DataContainer::BinaryFilePath(), file);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Data.Root.pavokA Saving", file + " Saving Done"}));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from taking this line for
    // a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, Data::BinaryWriter::Encode(*tree, /*withZeros=*/true));
    // Shows that the tree does contain zero values: the two encodings differ, so the check above
    // could not pass with the wrong one.
    EXPECT_NE(bytes, Data::BinaryWriter::Encode(*tree));

    log.Clear();
    auto loaded = DataContainer::LoadBinaryFromFile(file);
    ASSERT_TRUE(loaded);
    // A load does not just return the tree, it also makes it the one the container holds.
    EXPECT_EQ(DataContainer::Data(), loaded);
    EXPECT_EQ(Data::FirstDifference(*tree, *loaded), "");
    auto lines = log.texts();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "start loading down loaded file : " + file);
    EXPECT_EQ(lines[1], "File Exist : " + file);
    EXPECT_EQ(lines[2].rfind("Download Binary Loading done - ", 0), 0u);

    log.Clear();
    EXPECT_EQ(DataContainer::LoadBinaryFromFile(file + ".none"), nullptr);
    // A failed load drops the tree held before it. Callers cannot count on the old data after a
    // null result.
    EXPECT_FALSE(DataContainer::HasData());
    EXPECT_TRUE(log.Contains("File not Exist : " + file + ".none"));
}

// A failed write reports itself and leaves neither the target changed nor a temporary file.
TEST_F(ResourceFiles, WritesThatCannotBeDoneReportFailureAndLeaveNoTemporaryFile) {
    // The data folder is a plain file: nothing can be written below it.
    std::ofstream(dir_ / "blocker") << "x";
    DataContainer::SetDataFolder((dir_ / "blocker").string());
    rt::LogCapture log;
    EXPECT_FALSE(DataContainer::SaveBinary(MakeTree("z", 1, 1)));
    EXPECT_TRUE(log.ContainsPart("DataContainer.SaveBinary : cannot write "));

    // The target name is taken by a folder that holds a file: the rename cannot replace it.
    FolderFileSystem files((dir_ / "text").string());
    std::filesystem::create_directories(dir_ / "text" / "Data.Root.txt" / "inside");
    log.Clear();
    EXPECT_FALSE(files.Write("Data.Root", "{}"));
    EXPECT_TRUE(log.ContainsPart("FolderFileSystem.Write cannot replace "));
    // The folder in the way must survive with what it holds; a failed replace must not clear the
    // target first.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "text" / "Data.Root.txt" / "inside"));
    // The content goes to this temporary name before the rename, so the failing path has to remove
    // it again.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "text" / "Data.Root.txt.tmp"));
}

}  // namespace
