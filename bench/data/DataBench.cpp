// Decoding a large data set with the game's reader against the protoc-generated parser of the
// shipped schema on the same bytes, and the whole start-up load of the shipped data sets
// against reading their bytes alone.
#include <benchmark/benchmark.h>

#include <google/protobuf/arena.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/BinaryFormat.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "level_data_pb.pb.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"

namespace {

// 100 packages x 20 levels x 120 bubbles, the shape of a real set: boards of mixed colours and
// kinds, rules with colours and star scores, and keys on every holder.
const std::string& LargeSet() {
    static const std::string bytes = [] {
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return (state >> 16) & 0x7FFF;
        };
        Data::Root root;
        root.userdata->key = "userdata";
        root.packages.emplace();
        for (int p = 0; p < 100; ++p) {
            auto package = std::make_shared<Data::Package>();
            package->name = std::string(1, 'E').append(std::to_string(p + 1));
            package->key = "packages." + *package->name;
            package->levelCount = 20;
            package->levels.emplace();
            for (int l = 0; l < 20; ++l) {
                auto level = std::make_shared<Data::Level>();
                level->key = *package->key + ".levels." + std::to_string(l);
                level->author = "plk-gen";
                level->index = p * 20 + l + 1;
                level->num = l;
                level->d = 1 + l % 5;
                level->bubbles.emplace();
                for (int b = 0; b < 120; ++b) {
                    auto bubble = std::make_shared<Data::Bubble>();
                    bubble->x = b % 11;
                    bubble->y = b / 11;
                    bubble->c = static_cast<int32_t>(next() % 6);
                    bubble->t = next() % 10 == 0 ? static_cast<int32_t>(next() % 32) : 0;
                    level->bubbles->push_back(std::move(bubble));
                }
                level->boardCondition->color = std::vector<int32_t>{0, 1, 2, 3, 4};
                level->boardCondition->starScore = std::vector<int32_t>{1200, 1680, 2160};
                level->boardCondition->moveCount = 30 + l;
                package->levels->push_back(std::move(level));
            }
            root.packages->push_back(std::move(package));
        }
        return Data::BinaryWriter::Encode(root);
    }();
    return bytes;
}

void BM_Decode_HandWrittenReader(benchmark::State& state) {
    const std::string& bytes = LargeSet();
    const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (auto _ : state) {
        auto tree = Data::BinaryReader::DecodeRoot(span);
        if (!tree) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Decode_HandWrittenReader)->Unit(benchmark::kMillisecond);

// Baseline: the generated parser into a fresh message, as the game's reader builds a fresh tree.
void BM_Decode_GeneratedParser(benchmark::State& state) {
    const std::string& bytes = LargeSet();
    for (auto _ : state) {
        auto message = std::make_unique<DataPb::Root>();
        if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Decode_GeneratedParser)->Unit(benchmark::kMillisecond);

// Baseline: the generated parser into a message on an arena, the library's fast path (one
// arena per run, as a fresh tree is built each time).
void BM_Baseline_GeneratedParserArena(benchmark::State& state) {
    const std::string& bytes = LargeSet();
    for (auto _ : state) {
        google::protobuf::Arena arena;
        auto* message = google::protobuf::Arena::CreateMessage<DataPb::Root>(&arena);
        if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Baseline_GeneratedParserArena)->Unit(benchmark::kMillisecond);

// For reference: the generated parser reusing one message's allocations from run to run.
void BM_Decode_GeneratedParserReused(benchmark::State& state) {
    const std::string& bytes = LargeSet();
    DataPb::Root message;
    for (auto _ : state) {
        if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Decode_GeneratedParserReused)->Unit(benchmark::kMillisecond);

void UseShippedSets() {
    rt::Log::SetEnabled(false);
    rt::Resources::SetRoots({PLK_BENCH_RESOURCES});
    rt::Store::OpenMemory();
    rt::Store::SetString("DataSet", "pavokB");
    DataSetLoader::OnMergeLevels.Clear();
    DataSetLoader::OnMergeLevels.Add(&DataSetLoader::MergeLevels);
}

// The start-up load: the set and the master decoded, the set's levels merged into the master.
void BM_Load_DataSetLoader(benchmark::State& state) {
    UseShippedSets();
    for (auto _ : state) {
        if (!DataSetLoader::Load()) state.SkipWithError("load failed");
    }
    DataContainer::SetData(nullptr);
}
BENCHMARK(BM_Load_DataSetLoader)->Unit(benchmark::kMillisecond);

// The start-up load with a set and a master of the large set's size each (4.8 MB), from a
// folder of their own under the system temp folder.
struct LargeSetFolder {
    std::filesystem::path dir;
    LargeSetFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "plk-databench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        for (const char* name : {"Data.Root.pavokB.bin", "Data.Root.MASTER.bin"}) {
            std::ofstream out(dir / name, std::ios::binary);
            out.write(LargeSet().data(), static_cast<std::streamsize>(LargeSet().size()));
        }
    }
    ~LargeSetFolder() { std::filesystem::remove_all(dir); }
};

void UseLargeSets(const LargeSetFolder& folder) {
    UseShippedSets();
    rt::Resources::SetRoots({folder.dir.string()});
}

void BM_Load_DataSetLoaderLargeSets(benchmark::State& state) {
    LargeSetFolder folder;
    UseLargeSets(folder);
    for (auto _ : state) {
        if (!DataSetLoader::Load()) state.SkipWithError("load failed");
    }
    DataContainer::SetData(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * LargeSet().size()));
}
BENCHMARK(BM_Load_DataSetLoaderLargeSets)->Unit(benchmark::kMillisecond);

// Baseline of the large load: reading the two files' bytes alone.
void BM_Baseline_ReadLargeSetsBytesOnly(benchmark::State& state) {
    LargeSetFolder folder;
    UseLargeSets(folder);
    for (auto _ : state) {
        auto set = rt::Resources::LoadBytes("Data.Root.pavokB.bin");
        auto master = rt::Resources::LoadBytes("Data.Root.MASTER.bin");
        if (!set || !master) state.SkipWithError("resources missing");
        benchmark::DoNotOptimize(set);
        benchmark::DoNotOptimize(master);
    }
}
BENCHMARK(BM_Baseline_ReadLargeSetsBytesOnly)->Unit(benchmark::kMillisecond);

// Baseline: only reading the two resources' bytes.
void BM_Load_ReadBytesOnly(benchmark::State& state) {
    UseShippedSets();
    for (auto _ : state) {
        auto set = rt::Resources::LoadBytes("Data.Root.pavokB.bin");
        auto master = rt::Resources::LoadBytes("Data.Root.MASTER.bin");
        if (!set || !master) state.SkipWithError("resources missing");
        benchmark::DoNotOptimize(set);
        benchmark::DoNotOptimize(master);
    }
}
BENCHMARK(BM_Load_ReadBytesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
