#pragma once
// Audio clips by name, with their lengths from the clip manifest.
//
// The manifest is the resource "audio/clips.json": an object from clip name to length in seconds
// (the placeholder sounds are synthesised to exactly these lengths). It is read on the first
// lookup or registration; LoadManifest() reads it again (after the resource roots changed), adding new names and
// updating lengths. Clips can also be registered in code.
// A clip is a small handle (an interned id): names are stored once and never removed, so a
// handle stays valid for the whole run and looking a clip up, copying it and playing it never
// allocate. Main thread only.
#include <string>
#include <string_view>

namespace rt {

class AudioClip {
public:
    AudioClip() = default;  // none

    // The clip of that name, or none when the manifest (and code) do not know it.
    static AudioClip Find(std::string_view name);
    // Adds the clip, or sets its length when it is known. A negative or NaN length counts as 0.
    static AudioClip Register(std::string_view name, float seconds);
    // Reads the manifest now; returns the number of clips it listed (-1 when it is missing or not
    // an object).
    static int LoadManifest();
    static int count();

    bool valid() const { return id_ >= 0; }
    explicit operator bool() const { return valid(); }
    int id() const { return id_; }
    const std::string& name() const;  // empty for none
    float length() const;             // 0 for none
    bool operator==(const AudioClip& o) const { return id_ == o.id_; }

private:
    explicit AudioClip(int id) : id_(id) {}
    int id_ = -1;
};

}  // namespace rt
