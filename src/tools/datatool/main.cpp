// plk_datatool: the level content pipeline.
//   plk_datatool build --content DIR --set NAME --out DIR
//       reads the text form of one data set from DIR/NAME/ and writes DIR/Data.Root.NAME.bin
//       (the binary save of the data container), checking that it reads back the same.
//       The levels of the editor's episode folders (--editor, default DIR/editor) replace
//       those of the set's package at the same position, so the build compiles what the
//       level editor saved.
//   plk_datatool update --content DIR [--set NAME]
//       folds the editor's episode folders into the text form of the sets and writes the
//       episode packages the editor's level overview reads.
//   plk_datatool export --content DIR --set NAME --episode E
//       writes package E of a set as an episode folder, for the level editor to open.
//   plk_datatool generate --content DIR
//       writes the text form of the four shipped sets and the generator's pattern packages
//       (scripts/regenerate-content.sh); edited episodes are folded in as by update.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "data/BinaryFormat.h"
#include "data/DataContainer.h"
#include "data/JsonFileSystem.h"
#include "data/TreeCompare.h"
#include "runtime/kernel/Log.h"
#include "tools/datatool/ContentGenerator.h"
#include "tools/datatool/EpisodeFolders.h"

namespace fs = std::filesystem;

namespace {

int g_problems = 0;

// Warnings and errors always reach standard error; info lines only with --verbose.
void InstallLog(bool verbose) {
    rt::Log::SetStderr(false);
    rt::Log::AddSink([verbose](const rt::LogLine& line) {
        if (line.level == rt::LogLevel::Info && !verbose) return;
        if (line.level != rt::LogLevel::Info) ++g_problems;
        const char* tag = line.level == rt::LogLevel::Error ? "error: " : line.level == rt::LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "plk_datatool: %s%s\n", tag, line.text.c_str());
    });
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "plk_datatool: error: %s\n", text.c_str());
    return 1;
}

// The episodes the editor saved, over the set's packages.
bool Merge(Data::Root& tree, const std::string& editor, const std::string& set) {
    std::string error;
    int merged = 0;
    if (!DataTool::MergeEpisodes(tree, editor, set, error, &merged)) {
        Fail("the editor's levels of " + set + ": " + error);
        return false;
    }
    if (merged > 0) rt::Log::Info(set + ": " + std::to_string(merged) + " episode folders from " + editor);
    return true;
}

int Build(const std::string& content, const std::string& editor, const std::string& set, const std::string& out) {
    auto files = std::make_shared<FolderFileSystem>(content);
    JsonFileSystem::SetFileSystem(files);
    DataContainer::SetPostfix(set);
    const std::string rootFile = files->FilePath(Data::Root::FULL_NAME);
    if (rootFile.empty() || !fs::is_regular_file(rootFile)) return Fail("no data set at " + rootFile);

    g_problems = 0;
    std::shared_ptr<Data::Root> tree = DataContainer::Load();
    if (!tree || g_problems > 0) return Fail("the text form of " + set + " does not load cleanly");
    if (!Merge(*tree, editor, set)) return 1;

    // The container's binary save goes to a staging data folder; the finished file is moved
    // into place in one step, so the build never sees half a data set.
    const fs::path staging = fs::path(out) / (".datatool-" + set);
    std::error_code ec;
    fs::remove_all(staging, ec);
    DataContainer::SetDataFolder(staging.string());
    if (!DataContainer::SaveBinary(tree)) return Fail("cannot write the binary form of " + set);
    const std::string written = DataContainer::BinaryFilePath();

    std::ifstream in(written, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    std::shared_ptr<Data::Root> back = Data::BinaryReader::DecodeRoot(bytes, &error);
    if (!back) return Fail("the written " + set + " does not decode: " + error);
    const std::string diff = Data::FirstDifference(*tree, *back, Data::CompareMode::AsBinary);
    if (!diff.empty()) return Fail("the written " + set + " reads back different at " + diff);

    fs::create_directories(out, ec);
    const fs::path target = fs::path(out) / (std::string(Data::Root::FULL_NAME) + "." + set + ".bin");
    fs::rename(written, target, ec);
    if (ec) return Fail("cannot place " + target.string() + ": " + ec.message());
    fs::remove_all(staging, ec);
    return 0;
}

int Update(const std::string& content, const std::string& editor, const std::string& only) {
    auto files = std::make_shared<FolderFileSystem>(content);
    JsonFileSystem::SetFileSystem(files);
    for (const DataTool::SetPlan& plan : DataTool::ShippedSets()) {
        if (!only.empty() && plan.name != only) continue;
        DataContainer::SetPostfix(plan.name);
        g_problems = 0;
        std::shared_ptr<Data::Root> tree = DataContainer::Load();
        if (!tree || g_problems > 0) return Fail("the text form of " + plan.name + " does not load cleanly");
        if (!Merge(*tree, editor, plan.name)) return 1;
        DataContainer::Save(tree);
        if (g_problems > 0) return Fail("cannot write " + plan.name);
        std::string error;
        if (!DataTool::WriteEpisodePackages(*tree, editor, plan.name, error)) return Fail(error);
        std::printf("plk_datatool: updated %s\n", plan.name.c_str());
    }
    return 0;
}

int Export(const std::string& content, const std::string& editor, const std::string& set, int episode) {
    auto files = std::make_shared<FolderFileSystem>(content);
    JsonFileSystem::SetFileSystem(files);
    DataContainer::SetPostfix(set);
    const std::string rootFile = files->FilePath(Data::Root::FULL_NAME);
    if (rootFile.empty() || !fs::is_regular_file(rootFile)) return Fail("no data set at " + rootFile);
    g_problems = 0;
    std::shared_ptr<Data::Root> tree = DataContainer::Load();
    if (!tree || g_problems > 0) return Fail("the text form of " + set + " does not load cleanly");
    std::string error;
    if (!DataTool::ExportEpisode(*tree, editor, set, episode, error)) return Fail(error);
    return 0;
}

int Generate(const std::string& content) {
    auto files = std::make_shared<FolderFileSystem>(content);
    JsonFileSystem::SetFileSystem(files);
    const std::string editor = DataTool::EditorRoot(content);
    std::string error;
    if (!DataTool::WritePatternPackages(editor, error)) return Fail(error);
    for (const DataTool::SetPlan& plan : DataTool::ShippedSets()) {
        // A regenerated set replaces the old one whole: no stale package file stays behind.
        const fs::path folder = fs::path(content) / plan.name;
        std::error_code ec;
        if (fs::is_directory(folder, ec)) {
            for (const auto& entry : fs::directory_iterator(folder, ec)) {
                if (entry.path().extension() == ".txt") fs::remove(entry.path(), ec);
            }
        }
        DataContainer::SetPostfix(plan.name);
        g_problems = 0;
        std::shared_ptr<Data::Root> tree = DataTool::GenerateSet(plan);
        if (!Merge(*tree, editor, plan.name)) return 1;
        DataContainer::Save(tree);
        if (g_problems > 0) return Fail("cannot write " + plan.name);
        // Not committed, but written like the rest, so that a tree that had them still
        // reads as the generator's output.
        if (!DataTool::WriteEpisodePackages(*tree, editor, plan.name, error)) return Fail(error);
        std::printf("plk_datatool: wrote %s\n", folder.string().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plinkett level content pipeline"};
    app.require_subcommand(1);
    bool verbose = false;
    app.add_flag("-v,--verbose", verbose, "show every log line");

    std::string content, set, out, editor;
    int episode = 0;
    CLI::App* build = app.add_subcommand("build", "write the binary form of one data set");
    build->add_option("--content", content, "the content folder (one sub-folder per set)")->required();
    build->add_option("--set", set, "the data-set name")->required();
    build->add_option("--out", out, "the folder that receives Data.Root.<set>.bin")->required();
    build->add_option("--editor", editor, "the level editor's project folder (default: <content>/editor)");

    CLI::App* update = app.add_subcommand("update", "fold the editor's episode folders into the text form");
    update->add_option("--content", content, "the content folder")->required();
    update->add_option("--set", set, "only this data set");
    update->add_option("--editor", editor, "the level editor's project folder (default: <content>/editor)");

    CLI::App* exportCmd = app.add_subcommand("export", "write a package as an episode folder for the editor");
    exportCmd->add_option("--content", content, "the content folder")->required();
    exportCmd->add_option("--set", set, "the data-set name")->required();
    exportCmd->add_option("--episode", episode, "the package's position, from 1")->required();
    exportCmd->add_option("--editor", editor, "the level editor's project folder (default: <content>/editor)");

    CLI::App* generate = app.add_subcommand("generate", "write the text form of the shipped sets");
    generate->add_option("--content", content, "the content folder")->required();

    CLI11_PARSE(app, argc, argv);
    InstallLog(verbose);
    if (editor.empty()) editor = DataTool::EditorRoot(content);
    if (build->parsed()) return Build(content, editor, set, out);
    if (update->parsed()) return Update(content, editor, set);
    if (exportCmd->parsed()) return Export(content, editor, set, episode);
    if (generate->parsed()) return Generate(content);
    return 1;
}
