// VHTool: plain, merged and opaque textures, and the full-screen canvas image.
#include <string>

#include "runtime/canvas/Image.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Screen.h"
#include "runtime/render/Texture2D.h"
#include "util/SceneObjectExt.h"
#include "util/VHTool.h"

namespace VHCommon {

std::shared_ptr<rt::Texture2D> VHTool::CreateDummyTexture(int32_t width, int32_t height, rt::Color color) {
    auto t = rt::Texture2D::Create(width, height, rt::TextureFormat::RGBA32);
    // The bounds come from the created texture, not from the arguments, so the loops stay inside
    // whatever size it really has.
    for (int32_t y = 0; y < t->height(); ++y)
        for (int32_t x = 0; x < t->width(); ++x) t->SetPixel(x, y, color);
    t->Apply();
    return t;
}

// The scale is a fraction of the screen height and the width follows as a fraction of the screen
// width, which keeps the texture's aspect. A 200x100 texture at 0.5 on a 1000x2000 screen gets
// width (2000/1000) * (200/100) * 0.5 = 2, that is 2000 by 1000 pixels.
rt::Ref<rt::Image> VHTool::MakeGUITexture(const std::shared_ptr<rt::Texture2D>& texture, float screenScaleHeight) {
    if (!texture) {
        rt::Log::Error("MakeGUITexture: no texture");
        return {};
    }
    auto image = Vornhale::SceneObjectExt::CreateTemporaryObjectWithComponent<rt::Image>();
    const float sw = static_cast<float>(rt::Screen::width()), sh = static_cast<float>(rt::Screen::height());
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    const float s = screenScaleHeight;
    // An empty screen or texture has no aspect: the image gets no width rather than a NaN.
    const float w = sw > 0 && th > 0 ? (sh / sw) * (tw / th) * s : 0.0f;
    rt::Transform& tr = image->transform();
    tr.SetLocalScale({w, s, 1});
    // Half the size on both axes, so an image centred on its position has its lower left corner at
    // the origin.
    tr.SetPosition({w * 0.5f, s * 0.5f, 0.5f});
    return image;
}

// Textures fill the grid from left to right, starting with the cells at the highest pixel rows.
// All pixels go to a buffer first, so a failure part way returns false and leaves the target
// unchanged.
bool VHTool::MergeTexture2D(rt::Texture2D& target, const std::vector<std::shared_ptr<rt::Texture2D>>& textures,
                            int32_t xCount, int32_t yCount) {
    const int32_t W = target.width(), H = target.height();
    // Integer division: with 10 pixels and 3 columns the cells are 3 wide and the last pixel
    // column keeps the buffer's initial value. A count of zero gives empty cells and copies
    // nothing.
    const int32_t cw = xCount != 0 ? W / xCount : 0;
    const int32_t ch = yCount != 0 ? H / yCount : 0;
    const int64_t total = static_cast<int64_t>(W) * H;
    std::vector<rt::Color32> buffer(static_cast<size_t>(total));
    int32_t col = 0, row = 0;
    for (const auto& src : textures) {
        if (!src) {
            rt::Log::Error("MergeTexture2D: a texture of the list is none");
            return false;
        }
        const int64_t left = static_cast<int64_t>(cw) * col;
        // The row is counted down from the top. In a 4x4 target with 2x2 cells, texture 0 starts
        // at pixel row 2 * (2 - 1 - 0) = 2, while a fifth texture would start at -2 and is caught
        // by the index test below.
        const int64_t bottom = static_cast<int64_t>(ch) * (static_cast<int64_t>(yCount) - 1 - row);
        // The row must advance before the column wraps, because both lines test the old column.
        if (col + 1 >= xCount) ++row;
        col = col + 1 >= xCount ? 0 : col + 1;
        const auto& px = src->pixels32();
        const int32_t sw = src->width(), sh = src->height();
        for (int32_t i = 0; i < ch; ++i) {
            for (int32_t j = 0; j < cw; ++j) {
                const int64_t index = (left + j) + (bottom + i) * static_cast<int64_t>(W);
                if (index < 0 || index >= total) {
                    rt::Log::Error("MergeTexture2D: the cell of texture " + src->name() + " lies outside the target");
                    return false;
                }
                // Nearest lower source pixel, without blending: a source 4 wide in a cell 2 wide
                // is read at columns 0 and 2.
                const auto sx = static_cast<int32_t>(static_cast<float>(j) * static_cast<float>(sw) / static_cast<float>(cw));
                const auto sy = static_cast<int32_t>(static_cast<float>(i) * static_cast<float>(sh) / static_cast<float>(ch));
                if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;  // an empty source adds nothing
                buffer[static_cast<size_t>(index)] = px[static_cast<size_t>(sx) + static_cast<size_t>(sy) * sw];
            }
        }
    }
    target.SetPixels32(buffer);
    target.Apply();
    return true;
}

void VHTool::ConvertToNonTransparent(rt::Texture2D& texture) {
    auto px = texture.GetPixels32();
    for (auto& c : px) c.a = 255;
    texture.SetPixels32(px);
    texture.Apply();
}

}  // namespace VHCommon
