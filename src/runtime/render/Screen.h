#pragma once
// Device screen facts. The backend sets them; headless defaults to a portrait phone
// (720 x 1280 pixels, 320 dpi). Tests and the game's --screen / --dpi options set them too.
// Engine::Reset puts the defaults back.
namespace rt {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Screen {
public:
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1280;
    static constexpr float kDefaultDpi = 320.0f;

    static int width();
    static int height();
    static float dpi();  // 0 when the device does not report it
    static ScreenOrientation orientation();

    // Negative sizes count as 0; a negative or non-finite dpi counts as 0 (not reported).
    static void Set(int width, int height, float dpi);
    static void SetOrientation(ScreenOrientation o);
    static void Reset();  // 720 x 1280, 320 dpi, portrait
};

}  // namespace rt
