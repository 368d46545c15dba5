/*
 * Keeps a texture's pixels in one row-major vector and converts between float colours and 8-bit
 * channels on the way in and out. The pixel setters pass each colour through Store, which applies
 * the format's alpha rule, and then set dirty_, which Apply clears. Single reads outside the
 * texture wrap or clamp, while block access is refused unless BlockInside accepts it. Width,
 * height and the vector's length must change together, since every index is computed from them.
 */
#include "runtime/render/Texture2D.h"

#include <cmath>
#include <string>

#include "runtime/kernel/Log.h"

namespace rt {
namespace {

bool SizeOk(int w, int h) { return w > 0 && h > 0 && w <= Texture2D::kMaxSize && h <= Texture2D::kMaxSize; }

uint8_t Channel(float v) {
    // Converting NaN to an integer is undefined, so it is caught before the cast. In the default
    // rounding mode 0.5 gives 127.5, which rounds to the even 128.
    if (std::isnan(v)) return 0;
    return static_cast<uint8_t>(std::nearbyint(mathf::Clamp01(v) * 255.0f));
}

int Wrap(int v, int size, TextureWrapMode mode) {
    if (mode == TextureWrapMode::Clamp) return v < 0 ? 0 : (v >= size ? size - 1 : v);
    // The remainder in C++ takes the sign of the dividend: with size 4, -1 gives -1 and is lifted
    // to 3, while -4 gives 0 and stays.
    int m = v % size;
    return m < 0 ? m + size : m;
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) : format_(format), mipChain_(mipChain) {
    // A refused size still yields an object, with width and height 0 and no pixels; the other
    // methods have to cope with that state.
    if (!SizeOk(width, height)) {
        Log::Error("Texture2D: size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
        return;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{});
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
    return std::make_shared<Texture2D>(width, height, format, mipChain);
}

Vec2 Texture2D::texelSize() const {
    if (width_ <= 0 || height_ <= 0) return {};
    return {1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_)};
}

Color32 Texture2D::ToColor32(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

Color Texture2D::ToColor(Color32 c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
            static_cast<float>(c.a) / 255.0f};
}

Color32 Texture2D::Store(Color32 c) const {
    if (format_ == TextureFormat::RGB24) c.a = 255;
    return c;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // This must come before Wrap: with a size of 0, Repeat would divide by zero and Clamp could
    // return -1.
    if (pixels_.empty()) return {};
    x = Wrap(x, width_, wrap_);
    y = Wrap(y, height_, wrap_);
    return pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width_)];
}

Color Texture2D::GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    // An empty texture has width 0, so this test also turns away every write to it. A rejected
    // write leaves dirty_ as it was.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width_)] = Store(c);
    dirty_ = true;
}

void Texture2D::SetPixel(int x, int y, Color c) { SetPixel32(x, y, ToColor32(c)); }

bool Texture2D::BlockInside(int x, int y, int w, int h) const {
    if (x < 0 || y < 0 || w < 0 || h < 0) return false;
    // The sums are made in 64 bits so that a large x + w cannot overflow int. A block of zero
    // width passes even at x == width_, as it touches no pixel.
    return static_cast<int64_t>(x) + w <= width_ && static_cast<int64_t>(y) + h <= height_;
}

// On an empty texture this asks for a 0 x 0 block, which is accepted and gives an empty vector
// without an error.
std::vector<Color> Texture2D::GetPixels() const { return GetPixels(0, 0, width_, height_); }

std::vector<Color> Texture2D::GetPixels(int x, int y, int w, int h) const {
    std::vector<Color> out;
    if (!BlockInside(x, y, w, h)) {
        Log::Error("Texture2D.GetPixels: the block lies outside the texture");
        return out;
    }
    out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.push_back(ToColor(pixels_[static_cast<size_t>(x + i) + static_cast<size_t>(y + j) * width_]));
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) { return SetPixels(0, 0, width_, height_, colors); }

bool Texture2D::SetPixels(int x, int y, int w, int h, const std::vector<Color>& colors) {
    if (!BlockInside(x, y, w, h)) {
        Log::Error("Texture2D.SetPixels: the block lies outside the texture");
        return false;
    }
    // The count is checked before the first write, so a refused call never leaves a half-written
    // block, and the unchecked colors[k++] below stays in range.
    if (colors.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
        Log::Error("Texture2D.SetPixels: " + std::to_string(colors.size()) + " colours for a block of " +
                   std::to_string(w) + " x " + std::to_string(h));
        return false;
    }
    size_t k = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            pixels_[static_cast<size_t>(x + i) + static_cast<size_t>(y + j) * width_] = Store(ToColor32(colors[k++]));
    dirty_ = true;
    return true;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    // Matching lengths are the only condition, so an empty array is accepted for an empty texture.
    if (colors.size() != pixels_.size()) {
        Log::Error("Texture2D.SetPixels32: " + std::to_string(colors.size()) + " colours for a texture of " +
                   std::to_string(width_) + " x " + std::to_string(height_));
        return false;
    }
    for (size_t i = 0; i < colors.size(); ++i) pixels_[i] = Store(colors[i]);
    dirty_ = true;
    return true;
}

void Texture2D::Apply(bool, bool makeNoLongerReadable) {
    ++applyCount_;
    dirty_ = false;
    // The pixels are kept in either case; this lowers the flag that isReadable() reports, and
    // Reinitialize does not raise it again.
    if (makeNoLongerReadable) readable_ = false;
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format) {
    if (!SizeOk(width, height)) {
        Log::Error("Texture2D.Reinitialize: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is out of range");
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    // Old pixels are not carried over; assign resizes the vector and overwrites every element,
    // even when the size is unchanged.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{});
    // Unlike the constructor, this marks the texture dirty, because pixels applied earlier no
    // longer match the contents.
    dirty_ = true;
    return true;
}

}  // namespace rt
