#pragma once
// CPU-side textures: a grid of 32-bit colours that code fills and reads back, then applies.
//
// Conventions, as the engine's:
//  - Pixel (0, 0) is the bottom-left corner; arrays of pixels run row by row from the bottom
//    row up, each row left to right (index = x + y * width).
//  - A new texture is transparent black (0, 0, 0, 0) everywhere.
//  - Float colours are stored as 8-bit channels: clamped to 0..1, times 255, rounded half to
//    even (NaN stores 0). Reading gives channel / 255.
//  - GetPixel outside the texture follows the wrap mode (Clamp: the nearest edge pixel; Repeat:
//    the coordinates wrap). SetPixel outside the texture changes nothing.
//  - SetPixels with an array whose size does not match the area is refused (error logged,
//    nothing written, false returned).
//  - Apply() hands the pixels to the renderer; the headless backend only counts the uploads.
// RGB24 textures have no alpha: every write stores alpha 255.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"

namespace rt {

enum class TextureFormat { RGBA32, ARGB32, RGB24 };
enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture2D {
public:
    // The largest width or height accepted; larger or non-positive sizes give an empty texture.
    static constexpr int kMaxSize = 16384;

    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = false);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // A resource whose picture a drawing backend shows instead of these pixels (an atlas PNG);
    // empty for textures made in code. Used only when that resource exists.
    const std::string& imageResource() const { return imageResource_; }
    void SetImageResource(std::string r) { imageResource_ = std::move(r); }
    TextureWrapMode wrapMode() const { return wrap_; }
    void SetWrapMode(TextureWrapMode w) { wrap_ = w; }
    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode f) { filter_ = f; }
    Vec2 texelSize() const;  // (1 / width, 1 / height); zero for an empty texture

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 c);

    std::vector<Color> GetPixels() const;
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    bool SetPixels(const std::vector<Color>& colors);
    bool SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
    std::vector<Color32> GetPixels32() const { return pixels_; }
    const std::vector<Color32>& pixels32() const { return pixels_; }
    bool SetPixels32(const std::vector<Color32>& colors);

    // Sends the pixels to the renderer. Counted for tests.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int applyCount() const { return applyCount_; }
    // Pixels were changed since the last Apply.
    bool dirty() const { return dirty_; }
    bool isReadable() const { return readable_; }

    // New size and format; every pixel becomes transparent black. False (nothing changed) for a
    // size out of range.
    bool Reinitialize(int width, int height, TextureFormat format);

    static Color32 ToColor32(Color c);
    static Color ToColor(Color32 c);

private:
    bool BlockInside(int x, int y, int w, int h) const;
    Color32 Store(Color32 c) const;

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_;
    bool mipChain_;
    std::string name_;
    std::string imageResource_;
    TextureWrapMode wrap_ = TextureWrapMode::Repeat;
    FilterMode filter_ = FilterMode::Bilinear;
    std::vector<Color32> pixels_;
    int applyCount_ = 0;
    bool dirty_ = false;
    bool readable_ = true;
};

}  // namespace rt
