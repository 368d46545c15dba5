/*
 * Interns clip names into one table, where a clip's id is its index in the entries and the map
 * leads from name to id. Find and Register first make sure the manifest was tried, then work on
 * that table; handles look up name and length through their id, so a changed length shows in
 * handles already given out.
 */
#include "runtime/audio/AudioClip.h"

#include <cmath>
#include <deque>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"

namespace rt {
namespace {

struct Entry {
    std::string name;
    float length;
};

struct Table {
    std::deque<Entry> entries;                       // stable addresses: the map keys view them
    std::unordered_map<std::string_view, int> byName;
    bool manifestTried = false;
};

Table& T() {
    static Table t;
    return t;
}

const std::string kNone;

// Infinite lengths become 0 too, so stored lengths are finite and not negative.
float Clean(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

int Intern(std::string_view name, float seconds) {
    Table& t = T();
    if (auto it = t.byName.find(name); it != t.byName.end()) {
        t.entries[static_cast<size_t>(it->second)].length = Clean(seconds);
        return it->second;
    }
    // Entries are only appended, so the size before the push is the new index: the first clip gets
    // 0.
    const int id = static_cast<int>(t.entries.size());
    t.entries.push_back({std::string(name), Clean(seconds)});
    // The key must view the stored copy, because the caller's characters may be gone after the
    // call.
    t.byName.emplace(std::string_view(t.entries.back().name), id);
    return id;
}

}  // namespace

int AudioClip::LoadManifest() {
    Table& t = T();
    // Set before reading, so a missing manifest is not tried again and warned about at every
    // lookup.
    t.manifestTried = true;
    auto json = Resources::LoadJson("audio/clips");
    if (!json || !json->is_object()) {
        Log::Warning("Audio clip manifest audio/clips.json is missing or not an object");
        return -1;
    }
    int n = 0;
    for (auto& [name, value] : json->items()) {
        if (!value.is_number()) {
            Log::Warning("Audio clip manifest: " + name + " has no length, skipped");
            continue;
        }
        Intern(name, value.get<float>());
        ++n;
    }
    return n;
}

AudioClip AudioClip::Find(std::string_view name) {
    Table& t = T();
    if (!t.manifestTried) LoadManifest();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? AudioClip() : AudioClip(it->second);
}

AudioClip AudioClip::Register(std::string_view name, float seconds) {
    if (!T().manifestTried) LoadManifest();  // so that the manifest never overrides code later
    return AudioClip(Intern(name, seconds));
}

int AudioClip::count() { return static_cast<int>(T().entries.size()); }

// Returns a reference, so the empty name has to be an object that outlives the call.
const std::string& AudioClip::name() const {
    return valid() ? T().entries[static_cast<size_t>(id_)].name : kNone;
}

float AudioClip::length() const { return valid() ? T().entries[static_cast<size_t>(id_)].length : 0.0f; }

}  // namespace rt
