#pragma once
// A camera that draws only on demand, into a texture of a set size (the screen's size with
// useFullScreen). The camera is switched off when this wakes, so it draws nothing by itself.
//
// Each build takes a temporary render target of width x height with a 16-bit depth buffer,
// renders the camera into it once, reads it back into a 32-bit ARGB texture and releases the
// target. The headless backend draws no geometry: a render fills the target with the camera's
// clear colour and counts the renderers the culling mask lets through.
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/render/Camera.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/Texture2D.h"

class RenderTextureCamera : public rt::Component {
    RT_COMPONENT(RenderTextureCamera, rt::Component, "RenderTextureCamera")
public:
    bool useFullScreen = false;
    int width = 256;
    int height = 256;
    bool useMipMap = false;

    // A new texture with one render of the camera; an empty one (0 x 0) without a camera or
    // with a size outside 1..Texture2D::kMaxSize (logged).
    std::shared_ptr<rt::Texture2D> BuildTexture2D();
    // The same, read into `texture2d` at (0, 0) (the part that fits).
    void BuildTexture2D(rt::Texture2D& texture2d);
    // A render with nothing culled in: the target holds only the clear colour.
    void Clear();

    // --- the render target model
    struct RenderTarget {
        int width = 0;
        int height = 0;
        int depthBits = 0;
        std::vector<rt::Color32> pixels;  // bottom row first
    };
    // The render target that is active now (none: the screen).
    static const RenderTarget* ActiveTarget();
    // Renders made and the renderers drawn by the last one.
    int renderCount() const { return renderCount_; }
    int lastRenderedRenderers() const { return lastRendered_; }

protected:
    void Awake() override;

private:
    bool Render(rt::Texture2D* into);

    int renderCount_ = 0;
    int lastRendered_ = 0;
};
