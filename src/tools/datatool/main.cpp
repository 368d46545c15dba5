// plk_datatool: the level content pipeline.
//   plk_datatool build --content DIR --set NAME --out DIR
//       reads the text form of one data set from DIR/NAME/ and writes DIR/Data.Root.NAME.bin
//       (the binary save of the data container), checking that it reads back the same.
//   plk_datatool generate --content DIR
//       writes the text form of the four shipped sets (scripts/regenerate-content.sh).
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

int Build(const std::string& content, const std::string& set, const std::string& out) {
    auto files = std::make_shared<FolderFileSystem>(content);
    JsonFileSystem::SetFileSystem(files);
    DataContainer::SetPostfix(set);
    const std::string rootFile = files->FilePath(Data::Root::FULL_NAME);
    if (rootFile.empty() || !fs::is_regular_file(rootFile)) return Fail("no data set at " + rootFile);

    g_problems = 0;
    std::shared_ptr<Data::Root> tree = DataContainer::Load();
    if (!tree || g_problems > 0) return Fail("the text form of " + set + " does not load cleanly");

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

int Generate(const std::string& content) {
    auto files = std::make_shared<FolderFileSystem>(content);
    JsonFileSystem::SetFileSystem(files);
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
        DataContainer::Save(DataTool::GenerateSet(plan));
        if (g_problems > 0) return Fail("cannot write " + plan.name);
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

    std::string content, set, out;
    CLI::App* build = app.add_subcommand("build", "write the binary form of one data set");
    build->add_option("--content", content, "the content folder (one sub-folder per set)")->required();
    build->add_option("--set", set, "the data-set name")->required();
    build->add_option("--out", out, "the folder that receives Data.Root.<set>.bin")->required();

    CLI::App* generate = app.add_subcommand("generate", "write the text form of the shipped sets");
    generate->add_option("--content", content, "the content folder")->required();

    CLI11_PARSE(app, argc, argv);
    InstallLog(verbose);
    if (build->parsed()) return Build(content, set, out);
    if (generate->parsed()) return Generate(content);
    return 1;
}
