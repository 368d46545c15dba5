#pragma once
// A canvas text label. Laid out headless with the same fixed metric as TextMesh: an em is the
// font size in canvas units, each character advances 0.5 em, lines are lineSpacing em apart.
// With best fit the size used is the largest from resizeTextMinSize to resizeTextMaxSize at
// which the text fits the rectangle (the minimum when none fits).
#include <string>

#include "runtime/canvas/Canvas.h"
#include "runtime/render/TextMesh.h"

namespace rt {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
    RT_COMPONENT(Text, Graphic, "rt.UI.Text")
public:
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    const std::string& font() const { return font_; }
    void SetFont(std::string name) { font_ = std::move(name); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = s < 0 ? 0 : s; }
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle s) { fontStyle_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool on) { richText_ = on; }
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on) { bestFit_ = on; }
    int resizeTextMinSize() const { return minSize_; }
    void SetResizeTextMinSize(int s) { minSize_ = s; }
    int resizeTextMaxSize() const { return maxSize_; }
    void SetResizeTextMaxSize(int s) { maxSize_ = s; }
    HorizontalWrapMode horizontalOverflow() const { return hWrap_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { hWrap_ = m; }
    VerticalWrapMode verticalOverflow() const { return vWrap_; }
    void SetVerticalOverflow(VerticalWrapMode m) { vWrap_ = m; }

    // The unwrapped text's size at the font size.
    float preferredWidth() const;
    float preferredHeight() const;
    // The size the text is drawn at (best fit applied against the rectangle).
    int appliedFontSize() const;

private:
    Vec2 SizeAt(int fontSize) const;

    std::string text_;
    std::string font_ = "Arial";
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    bool richText_ = true;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;
    HorizontalWrapMode hWrap_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode vWrap_ = VerticalWrapMode::Truncate;
};

}  // namespace rt
