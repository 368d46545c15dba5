// Cost of a save of a few changed keys in a store of realistic size, on a real SQLite file.
// Baselines: the same writes to memory without a save, and the same bytes written to a plain
// file followed by fdatasync (the floor a durable save cannot beat): appended, as a journal
// that grows (each sync also commits the file's new size), and written over the same place, as
// a journal that has wrapped after a checkpoint (the sync writes the data only).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"

namespace {

constexpr int kKeys = 2000;
constexpr int kChanged = 10;

// Under $PLK_BENCH_DIR when set (to measure a particular disk), else the system temp folder.
std::filesystem::path MakeTempDir() {
    const char* base = std::getenv("PLK_BENCH_DIR");
    std::string tmpl = (base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                       "plk-storebench-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("Progress.level" + std::to_string(i));
    return keys;
}

void FillStore(const std::vector<std::string>& keys) {
    for (int i = 0; i < kKeys; ++i) {
        if (i % 3 == 0) rt::Store::SetInt(keys[i], i);
        else if (i % 3 == 1) rt::Store::SetFloat(keys[i], i * 0.5f);
        else rt::Store::SetString(keys[i], R"({"stars":3,"score":12345,"cleared":true})");
    }
}

void BM_StoreSave10Of2000(benchmark::State& state) {
    rt::Log::SetStderr(false);
    auto dir = MakeTempDir();
    auto keys = Keys();
    if (!rt::Store::OpenFile((dir / "store.db").string())) {
        state.SkipWithError("cannot open the store");
        return;
    }
    FillStore(keys);
    rt::Store::Save();
    int32_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChanged; ++i) rt::Store::SetInt(keys[static_cast<size_t>(i) * (kKeys / kChanged)], ++n);
        if (!rt::Store::Save()) state.SkipWithError("save failed");
    }
    rt::Store::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSave10Of2000)->Unit(benchmark::kMicrosecond);

void BM_Baseline_StoreSet10NoSave(benchmark::State& state) {
    auto keys = Keys();
    rt::Store::OpenMemory();
    FillStore(keys);
    int32_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChanged; ++i) rt::Store::SetInt(keys[static_cast<size_t>(i) * (kKeys / kChanged)], ++n);
        benchmark::DoNotOptimize(rt::Store::PendingChanges());
    }
    rt::Store::Close();
}
BENCHMARK(BM_Baseline_StoreSet10NoSave)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PlainFileWriteFdatasync(benchmark::State& state) {
    auto dir = MakeTempDir();
    int fd = ::open((dir / "plain.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    // The same payload: ten keys with their type code and an int value.
    std::string payload;
    auto keys = Keys();
    for (int i = 0; i < kChanged; ++i) payload += keys[static_cast<size_t>(i) * (kKeys / kChanged)] + "\x01" + "1234";
    off_t offset = 0;
    for (auto _ : state) {
        if (::pwrite(fd, payload.data(), payload.size(), offset) != static_cast<ssize_t>(payload.size()) ||
            ::fdatasync(fd) != 0)
            state.SkipWithError("write failed");
        offset += static_cast<off_t>(payload.size());
        if (offset > (1 << 22)) offset = 0;
    }
    ::close(fd);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Baseline_PlainFileWriteFdatasync)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PlainFileOverwriteFdatasync(benchmark::State& state) {
    auto dir = MakeTempDir();
    int fd = ::open((dir / "plain.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    std::string payload;
    auto keys = Keys();
    for (int i = 0; i < kChanged; ++i) payload += keys[static_cast<size_t>(i) * (kKeys / kChanged)] + "\x01" + "1234";
    // Written and synced once, so that the file's size never changes below.
    if (::pwrite(fd, payload.data(), payload.size(), 0) != static_cast<ssize_t>(payload.size()) || ::fsync(fd) != 0)
        state.SkipWithError("write failed");
    for (auto _ : state) {
        if (::pwrite(fd, payload.data(), payload.size(), 0) != static_cast<ssize_t>(payload.size()) ||
            ::fdatasync(fd) != 0)
            state.SkipWithError("write failed");
    }
    ::close(fd);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Baseline_PlainFileOverwriteFdatasync)->Unit(benchmark::kMicrosecond);

}  // namespace
