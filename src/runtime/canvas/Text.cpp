/*
 * Measures a label with the fixed metric, unwrapped, and picks the font size it is drawn at; best
 * fit repeats that measurement at falling sizes until one fits the rectangle.
 */
#include "runtime/canvas/Text.h"

#include <algorithm>

namespace rt {

Vec2 Text::SizeAt(int size) const {
    const TextLines m = TextLines::Measure(text_);
    if (m.lines == 0) return {};
    const float e = static_cast<float>(size);
    // With size 20, spacing 1 and 3 lines of at most 8 characters this gives 80 by 60.
    return {static_cast<float>(m.longest) * 0.5f * e, e + static_cast<float>(m.lines - 1) * lineSpacing_ * e};
}

float Text::preferredWidth() const { return SizeAt(fontSize_).x; }
float Text::preferredHeight() const { return SizeAt(fontSize_).y; }

int Text::appliedFontSize() const {
    if (!bestFit_) return fontSize_;
    const Rect r = const_cast<Text*>(this)->rectTransform().rect();
    const int lo = std::max(0, minSize_);
    for (int s = std::min(maxSize_, 4096); s > lo; --s) {  // no label is drawn larger
        const Vec2 size = SizeAt(s);
        if (size.x <= r.width && size.y <= r.height) return s;
    }
    return lo;
}

}  // namespace rt
