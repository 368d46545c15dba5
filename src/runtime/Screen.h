#pragma once
// Device screen facts. The backend sets them; headless defaults to a portrait phone.
namespace rt {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Screen {
public:
    static int width();
    static int height();
    static float dpi();  // 0 when the device does not report it
    static ScreenOrientation orientation();

    static void Set(int width, int height, float dpi);
    static void SetOrientation(ScreenOrientation o);
    static void Reset();  // 720 x 1280, 320 dpi, portrait
};

}  // namespace rt
