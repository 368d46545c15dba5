// plk_soundtool: the game's placeholder sounds, synthesised at build time.
//   plk_soundtool --settings VHSoundSettings.json --manifest clips.json --out DIR
//       writes DIR/audio/<clip>.wav for every clip of both tables, each exactly as long as the
//       tables say (16-bit mono, 44.1 kHz). The two tables must agree on every length they share.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "tools/arttool/SoundTable.h"

namespace fs = std::filesystem;

namespace {

// Returns false both when the file can't be opened and when its text isn't valid JSON, so callers
// print one message for either case. The assignment happens after the parse succeeds, so out keeps
// its old value on failure. What shape the JSON has is left for the caller to check.
bool ReadJson(const std::string& path, nlohmann::json& out) {
    std::ifstream in(path);
    if (!in) return false;
    try {
        out = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

// A clip name becomes a file name: only names that stay one plain file inside audio/ are taken.
bool SafeClipName(const std::string& n) {
    // Both dot names contain no separator and would pass the loop below, yet they name
    // directories.
    if (n.empty() || n == "." || n == "..") return false;
    for (char c : n)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Synthesises the game's sound clips"};
    std::string settings, manifest, out;
    app.add_option("--settings", settings, "the sound table (VHSoundSettings.json)")->required();
    app.add_option("--manifest", manifest, "the clip manifest (audio/clips.json)")->required();
    app.add_option("--out", out, "the generated resources folder")->required();
    CLI11_PARSE(app, argc, argv);

    std::map<std::string, double> clips;
    // Both tables go through this one gate, which fills clips and prints its own error, so the
    // callers just return 1 on false. The from argument serves the messages alone.
    auto take = [&](const std::string& name, const nlohmann::json& len, const std::string& from) {
        // is_number() has to come first: get<double>() throws on a string or null, and the short
        // circuit prevents that. Accepted lengths are above 0 and at most 600 seconds, so 600
        // passes while 0 and 600.1 fail.
        if (!len.is_number() || !std::isfinite(len.get<double>()) || len.get<double>() <= 0 || len.get<double>() > 600) {
            std::fprintf(stderr, "plk_soundtool: error: %s: clip %s has no usable length\n", from.c_str(), name.c_str());
            return false;
        }
        if (!SafeClipName(name)) {
            std::fprintf(stderr, "plk_soundtool: error: %s: clip name \"%s\" is no file name\n", from.c_str(), name.c_str());
            return false;
        }
        // emplace leaves an existing entry alone, so the first length read is the one rendered.
        // With 1.5 stored, a second 1.5000004 is accepted and 1.5 stays, while 1.51 stops the run.
        // A name repeated within one table is held to the same comparison.
        auto [it, fresh] = clips.emplace(name, len.get<double>());
        if (!fresh && std::fabs(it->second - len.get<double>()) > 1e-6) {
            std::fprintf(stderr, "plk_soundtool: error: clip %s is %g s in one table and %g s in the other\n",
                         name.c_str(), it->second, len.get<double>());
            return false;
        }
        return true;
    };
    nlohmann::json s, m;
    // The order of these tests matters: contains() guards the non-const operator[], which would
    // otherwise insert a null member under a missing key.
    if (!ReadJson(settings, s) || !s.is_object() || !s.contains("audioClips") || !s["audioClips"].is_array()) {
        std::fprintf(stderr, "plk_soundtool: error: %s is no sound table\n", settings.c_str());
        return 1;
    }
    for (const auto& c : s["audioClips"]) {
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || !c.contains("length")) {
            std::fprintf(stderr, "plk_soundtool: error: %s: a clip without name or length\n", settings.c_str());
            return 1;
        }
        if (!take(c["name"].get<std::string>(), c["length"], settings)) return 1;
    }
    if (!ReadJson(manifest, m) || !m.is_object()) {
        std::fprintf(stderr, "plk_soundtool: error: %s is no clip manifest\n", manifest.c_str());
        return 1;
    }
    // The manifest is a plain object from clip name to length, unlike the settings table with its
    // array of records. The length's type is checked in take.
    for (const auto& [name, len] : m.items())
        if (!take(name, len, manifest)) return 1;

    const auto start = std::chrono::steady_clock::now();
    const fs::path dir = fs::path(out) / "audio";
    std::error_code ec;
    fs::create_directories(dir, ec);
    int fallbacks = 0;
    // The map iterates in name order, so clips are rendered in the same order however the tables
    // list them.
    for (const auto& [name, length] : clips) {
        const ArtTool::ClipSpec& spec = ArtTool::FindClip(name);
        // A spec with an empty name is the fallback; it is still rendered to the clip's full
        // length and is just counted for the closing line.
        if (spec.name.empty()) ++fallbacks;
        ArtTool::Track t = ArtTool::Render(spec, length);
        const fs::path target = dir / (name + ".wav");
        // The samples go to a temporary file beside the target and are renamed afterwards, so a
        // write that fails midway leaves no partial file under the .wav name. Staying in one
        // directory also keeps the rename within one file system.
        const fs::path tmp = target.string() + ".tmp";
        if (!ArtTool::WriteWav(tmp.string(), t.samples())) {
            std::fprintf(stderr, "plk_soundtool: error: cannot write %s\n", tmp.c_str());
            return 1;
        }
        fs::rename(tmp, target, ec);
        if (ec) {
            std::fprintf(stderr, "plk_soundtool: error: cannot place %s: %s\n", target.c_str(), ec.message().c_str());
            return 1;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("plk_soundtool: %zu clips (%d with the default chime) in %.0f ms\n", clips.size(), fallbacks, ms);
    return 0;
}
