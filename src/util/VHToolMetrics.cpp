// VHTool: physical and world lengths for cameras, and the canvas pixel rate.
#include <cmath>

#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/render/Screen.h"
#include "util/VHTool.h"

namespace VHCommon {
namespace {
constexpr float kMillimetersPerInch = 25.4f;
}

float VHTool::ConvertPixelToMillimeter(const rt::Camera* camera, float pixel) {
    if (!camera) return -1.0f;
    // Dots per inch over 25.4 gives pixels per millimetre: at 254 DPI that is 10, so 50 pixels
    // come out as 5 mm. The camera is only tested for null; its values play no part in the result.
    return pixel / (GetScreenDPI() / kMillimetersPerInch);
}

float VHTool::ConvertPixelToWorldLength(const rt::Camera* camera, float pixel) {
    if (!camera) return -1.0f;
    const float pixelHeight = static_cast<float>(camera->pixelHeight());
    if (!(pixelHeight > 0)) return 0.0f;  // a camera that covers no pixels maps nothing
    float viewHeight = 2.0f * camera->orthographicSize();
    // A Camera2D on the same object overrides the orthographic size, which is half the view height
    // and is doubled above for that reason.
    if (auto cam2d = camera->GetComponent<rt::Camera2D>()) viewHeight = cam2d->screenExtents().height;
    return viewHeight / pixelHeight * pixel;
}

float VHTool::ConvertMillimeterToWorldLength(const rt::Camera* camera, float millimeter) {
    if (!camera) return -1.0f;
    // World length of one pixel, times pixels per millimetre, times millimetres. A camera with no
    // pixels gives 0 through the first factor.
    return ConvertPixelToWorldLength(camera, 1.0f) * (GetScreenDPI() / kMillimetersPerInch) * millimeter;
}

float VHTool::GetRateCanvasPixel(const rt::CanvasScaler* scaler) {
    if (!scaler) return 1.0f;
    const float w = static_cast<float>(rt::Screen::width()), h = static_cast<float>(rt::Screen::height());
    // The longer screen side is compared with the reference of the same axis, a square counting as
    // portrait: 1080x1920 against a reference y of 1280 gives 1.5.
    const float reference = h >= w ? scaler->referenceResolution.y : scaler->referenceResolution.x;
    if (!(reference > 0) || !std::isfinite(reference)) return 1.0f;
    return (h >= w ? h : w) / reference;
}

}  // namespace VHCommon
