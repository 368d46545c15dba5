#pragma once
// The sound tool's table: a recipe for every clip name of the sound table. Adding a clip is one
// line in SoundTable() (SoundTable.cpp); a name without a line gets a soft chime.
#include <functional>
#include <string>
#include <vector>

#include "tools/arttool/Synth.h"

namespace ArtTool {

// Fills a track of the clip's length (seconds).
using Recipe = std::function<void(Track& t, double length)>;

struct ClipSpec {
    std::string name;
    Recipe make;
    bool loop = false;  // a seamless loop (the music)
};

const std::vector<ClipSpec>& SoundTable();
// The recipe of a name, or the fallback chime.
const ClipSpec& FindClip(const std::string& name);

// Renders one clip of that length.
Track Render(const ClipSpec& clip, double length);

}  // namespace ArtTool
