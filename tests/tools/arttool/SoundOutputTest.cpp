// The synthesised clips against the sound table and the clip manifest: every clip exists as a
// 16-bit WAV of the stated length, is audible without clipping, starts and ends without a
// click, and the music loops without a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct Wav {
    bool ok = false;
    int rate = 0, channels = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;
};

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

// Walks the chunks, so it reads any well-formed PCM file and not only the tool's layout.
Wav ReadWav(const fs::path& p) {
    Wav w;
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return w;
    size_t at = 12;
    bool fmt = false;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const uint32_t size = Le(b, at + 4, 4);
        const size_t body = at + 8;
        if (body + size > b.size()) return w;
        if (id == "fmt " && size >= 16) {
            w.format = Le(b, body, 2);
            w.channels = Le(b, body + 2, 2);
            w.rate = Le(b, body + 4, 4);
            w.bits = Le(b, body + 14, 2);
            fmt = true;
        } else if (id == "data" && fmt) {
            w.samples.resize(size / 2);
            for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = static_cast<int16_t>(Le(b, body + 2 * i, 2));
            w.ok = true;
        }
        at = body + size + (size & 1);
    }
    return w;
}

std::map<std::string, double> Table() {
    std::map<std::string, double> out;
    std::ifstream s(fs::path(PLK_TEST_SOURCE_DIR) / "resources/VHSoundSettings.json");
    const auto settings = nlohmann::json::parse(s);
    for (const auto& c : settings["audioClips"]) out[c["name"].get<std::string>()] = c["length"].get<double>();
    std::ifstream m(fs::path(PLK_TEST_SOURCE_DIR) / "resources/audio/clips.json");
    const auto manifest = nlohmann::json::parse(m);
    for (const auto& [name, len] : manifest.items()) out.emplace(name, len.get<double>());
    return out;
}

fs::path ClipPath(const std::string& name) { return fs::path(PLK_TEST_GENERATED_DIR) / "audio" / (name + ".wav"); }

}  // namespace

TEST(SoundOutputTest, EveryClipOfTheTablesHasItsLengthAndIsAudibleWithoutClipping) {
    const auto clips = Table();
    ASSERT_GE(clips.size(), 40u);
    for (const auto& [name, length] : clips) {
        SCOPED_TRACE(name);
        const Wav w = ReadWav(ClipPath(name));
        ASSERT_TRUE(w.ok) << "missing or unreadable";
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.bits, 16);
        ASSERT_EQ(w.channels, 1);
        ASSERT_GT(w.rate, 0);
        EXPECT_NEAR(double(w.samples.size()) / w.rate, length, 0.01);
        int peak = 0;
        double energy = 0;
        for (int16_t v : w.samples) {
            peak = std::max(peak, std::abs(int(v)));
            energy += double(v) * v;
        }
        EXPECT_GT(peak, 32767 * 0.3) << "too quiet";
        EXPECT_LT(peak, 32767 * 0.95) << "too close to clipping";
        EXPECT_GT(std::sqrt(energy / w.samples.size()), 32767 * 0.01) << "nearly silent";
    }
}

TEST(SoundOutputTest, OneShotsStartAndEndSilentAndTheMusicLoopsWithoutASeam) {
    for (const auto& [name, length] : Table()) {
        SCOPED_TRACE(name);
        const Wav w = ReadWav(ClipPath(name));
        ASSERT_TRUE(w.ok && w.samples.size() > 2);
        const auto& s = w.samples;
        if (name == "background_sound") {
            // The step across the seam is no larger than the steps inside the tune.
            int largest = 0;
            for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
            EXPECT_LE(std::abs(s.front() - s.back()), largest);
            // And the loop does not fade out into its seam: the last second is as loud as the first.
            const size_t sec = static_cast<size_t>(w.rate);
            double head = 0, tail = 0;
            for (size_t i = 0; i < sec; ++i) {
                head += std::abs(s[i]);
                tail += std::abs(s[s.size() - 1 - i]);
            }
            EXPECT_GT(tail, head * 0.5);
            EXPECT_GT(head, tail * 0.5);
        } else {
            EXPECT_LE(std::abs(s.front()), 64);
            EXPECT_LE(std::abs(s.back()), 64);
        }
    }
}
