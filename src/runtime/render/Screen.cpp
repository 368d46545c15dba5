/*
 * Keeps the screen's size, dpi and orientation in file-level globals that the static accessors
 * read, with Set clamping bad input and a reset hook restoring the defaults.
 */
#include "runtime/render/Screen.h"

#include <cmath>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
float g_dpi = Screen::kDefaultDpi;
ScreenOrientation g_orientation = ScreenOrientation::Portrait;

// A test that changes the screen leaves the next one the default phone.
[[maybe_unused]] const bool kResetHooked = Resets::Add("Screen", [] { Screen::Reset(); }, Resets::World);
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
ScreenOrientation Screen::orientation() { return g_orientation; }
void Screen::Set(int width, int height, float dpi) {
    g_width = width > 0 ? width : 0;
    g_height = height > 0 ? height : 0;
    // Infinity would pass dpi > 0, so isfinite is what turns it into 0; NaN fails both tests.
    g_dpi = std::isfinite(dpi) && dpi > 0 ? dpi : 0.0f;
}
void Screen::SetOrientation(ScreenOrientation o) { g_orientation = o; }
void Screen::Reset() {
    Set(kDefaultWidth, kDefaultHeight, kDefaultDpi);
    g_orientation = ScreenOrientation::Portrait;
}

}  // namespace rt
