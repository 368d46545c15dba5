/*
 * Computes the size and bounds of a text from a fixed metric, without glyph data. Measure counts
 * lines and code points, em() turns the font settings into world units, and textSize() combines
 * them for localBounds() to place by the anchor. Nothing is cached, so each read scans the text
 * again.
 */
#include "runtime/render/TextMesh.h"

#include <cmath>

namespace rt {

TextLines TextLines::Measure(const std::string& s) {
    TextLines out;
    if (s.empty()) return out;
    out.lines = 1;
    int current = 0;
    for (unsigned char c : s) {
        if (c == '\n') {
            out.longest = std::max(out.longest, current);
            current = 0;
            // A trailing newline opens another line: "ab\n" measures 2 lines, longest 2.
            ++out.lines;
        } else if ((c & 0xC0) != 0x80 && c != '\r') {  // count lead bytes only
            ++current;
        }
    }
    out.longest = std::max(out.longest, current);
    return out;
}

int TextMesh::lineCount() const { return TextLines::Measure(text_).lines; }

float TextMesh::em() const {
    const int size = fontSize_ > 0 ? fontSize_ : kDefaultFontSize;
    const float e = characterSize_ * static_cast<float>(size) * 0.1f;
    return std::isfinite(e) ? e : 0.0f;
}

Vec2 TextMesh::textSize() const {
    const TextLines m = TextLines::Measure(text_);
    if (m.lines == 0) return {};
    const float e = em();
    // With the default settings em is 1.3, so "ab\ncde" is 3 * 0.5 * 1.3 = 1.95 wide and 1.3 + 1.3
    // = 2.6 high.
    return {static_cast<float>(m.longest) * 0.5f * e, e + static_cast<float>(m.lines - 1) * lineSpacing_ * e};
}

namespace {
Bounds AnchoredBox(Vec2 size, TextAnchor anchor) {
    const int a = static_cast<int>(anchor);
    // The anchor values run row by row in threes: MiddleRight is 5, giving column 2 and row 1.
    const int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    const float left = col == 0 ? 0 : (col == 1 ? -size.x / 2 : -size.x);
    const float bottom = row == 0 ? -size.y : (row == 1 ? -size.y / 2 : 0);
    return Bounds::FromMinMax({left, bottom, 0}, {left + size.x, bottom + size.y, 0});
}
}  // namespace

Bounds TextMesh::localBounds() const {
    const Vec2 size = textSize();
    if (size.x == 0 && size.y == 0) return {};
    return AnchoredBox(size, anchor_);
}

}  // namespace rt
