/*
 * Holds the screen facts in file-level variables, which the getters return and the setters replace
 * with the values as given.
 */
#include "runtime/Screen.h"

namespace rt {
namespace {
int g_width = 720;
int g_height = 1280;
float g_dpi = 320.0f;
ScreenOrientation g_orientation = ScreenOrientation::Portrait;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
ScreenOrientation Screen::orientation() { return g_orientation; }
void Screen::Set(int width, int height, float dpi) {
    g_width = width;
    g_height = height;
    g_dpi = dpi;
}
void Screen::SetOrientation(ScreenOrientation o) { g_orientation = o; }
// Repeats the initial values of the variables above, so a changed default must be changed in both
// places.
void Screen::Reset() {
    Set(720, 1280, 320.0f);
    g_orientation = ScreenOrientation::Portrait;
}

}  // namespace rt
