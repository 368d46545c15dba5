/*
 * Renders a camera on request into a temporary target and copies the pixels to a texture. Both
 * BuildTexture2D forms and Clear go through Render, which checks the camera and the size, makes
 * its target the active one, fills it, counts the renderers and puts the previous target back.
 */
#include "ui/RenderTextureCamera.h"

#include <algorithm>

#include "runtime/kernel/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Screen.h"

namespace {

// Returned by reference so that Render can both read and replace the pointer; null stands for the
// screen.
RenderTextureCamera::RenderTarget*& Active() {
    static RenderTextureCamera::RenderTarget* active = nullptr;
    return active;
}

bool SizeOk(int w, int h) { return w > 0 && h > 0 && w <= rt::Texture2D::kMaxSize && h <= rt::Texture2D::kMaxSize; }

}  // namespace

const RenderTextureCamera::RenderTarget* RenderTextureCamera::ActiveTarget() { return Active(); }

void RenderTextureCamera::Awake() {
    // The screen size is read once, at wake, and replaces the set width and height; a later change
    // of the screen is not followed here.
    if (useFullScreen) {
        width = rt::Screen::width();
        height = rt::Screen::height();
    }
    if (auto cam = GetComponent<rt::Camera>()) cam->SetEnabled(false);
}

bool RenderTextureCamera::Render(rt::Texture2D* into) {
    auto cam = GetComponent<rt::Camera>();
    if (!cam) {
        rt::Log::Error("RenderTextureCamera : no camera on " + gameObject().name());
        return false;
    }
    if (!SizeOk(width, height)) {
        rt::Log::Error("RenderTextureCamera : size out of range " + std::to_string(width) + " x " +
                       std::to_string(height));
        return false;
    }
    // A temporary target with a 16-bit depth buffer becomes the camera's target and the active one.
    RenderTarget target{width, height, 16, {}};
    // The target is a local object, so the pointer to it must be replaced before Render returns;
    // ActiveTarget would otherwise hand out a dead object.
    RenderTarget* previous = Active();
    Active() = &target;

    // One render: the headless backend clears to the camera's colour and draws no geometry.
    const rt::Color32 clear = cam->clearFlags() == rt::CameraClearFlags::Nothing ||
                                      cam->clearFlags() == rt::CameraClearFlags::Depth
                                  ? rt::Color32{0, 0, 0, 0}
                                  : rt::Texture2D::ToColor32(cam->backgroundColor());
    // Widened before the product, so the pixel count is not worked out in int.
    target.pixels.assign(size_t(width) * size_t(height), clear);
    int drawn = 0;
    // Each layer is one bit of the mask: a renderer on layer 5 counts when bit 1 << 5, or 32, is
    // set.
    const int mask = cam->cullingMask();
    for (const auto& r : rt::Renderer::AllEnabled())
        if (r && (mask & (1 << r->gameObject().layer()))) ++drawn;
    lastRendered_ = drawn;
    ++renderCount_;

    if (into) {
        // Read the rectangle (0, 0, width, height) of the active target into the texture at (0, 0).
        const int w = std::min(width, into->width());
        const int h = std::min(height, into->height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) into->SetPixel32(x, y, target.pixels[size_t(x) + size_t(y) * size_t(width)]);
        into->Apply();
    }
    Active() = previous;
    return true;
}

std::shared_ptr<rt::Texture2D> RenderTextureCamera::BuildTexture2D() {
    // Checked before Create, so that no texture is asked for with a size out of range.
    if (!GetComponent<rt::Camera>() || !SizeOk(width, height)) {
        Render(nullptr);  // logs why
        return rt::Texture2D::Create(0, 0, rt::TextureFormat::ARGB32, useMipMap);
    }
    auto texture = rt::Texture2D::Create(width, height, rt::TextureFormat::ARGB32, useMipMap);
    Render(texture.get());
    return texture;
}

// The result of Render is dropped: on failure the texture keeps its pixels and only the log tells.
void RenderTextureCamera::BuildTexture2D(rt::Texture2D& texture2d) { Render(&texture2d); }

void RenderTextureCamera::Clear() {
    auto cam = GetComponent<rt::Camera>();
    if (!cam) {
        Render(nullptr);
        return;
    }
    const int mask = cam->cullingMask();
    // With mask 0 no renderer passes, so the last count becomes 0 while the render count still
    // goes up. The camera's own mask must be put back afterwards or later builds would count
    // nothing.
    cam->SetCullingMask(0);
    Render(nullptr);
    cam->SetCullingMask(mask);
}
