#pragma once
// Text drawn in the world: text, colours, font, size, alignment and anchor.
//
// The headless backend lays text out with a fixed metric so that bounds are stable everywhere:
// an em is characterSize * (fontSize, or 13 when 0) / 10 world units, every character (UTF-8
// code point) advances 0.5 em, and lines are lineSpacing em apart (the first line 1 em high).
// The anchor places that box relative to the object's origin (Upper*: the top edge at 0, Lower*:
// the bottom edge at 0, *Left: the left edge at 0, and so on); alignment arranges lines inside it
// and does not change the box. Empty text has zero bounds at the origin.
// colour is the text's own colour (its vertex colour); the material colour is separate. With
// useGradient the glyphs shade from color (top) to color2 (bottom).
#include <string>

#include "runtime/render/Renderer.h"

namespace rt {

// The engine's text anchor values.
enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class TextMesh : public Renderer {
    RT_COMPONENT(TextMesh, Renderer, "rt.TextMesh")
public:
    static constexpr int kDefaultFontSize = 13;

    // The shared material is the font's ("Font Material"), as the engine gives a new text mesh.
    TextMesh() { SetSharedMaterial(Material::Shared("Font Material")); }
    explicit TextMesh(std::string text) : TextMesh() { text_ = std::move(text); }

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    Color color2() const { return color2_; }
    void SetColor2(Color c) { color2_ = c; }
    bool useGradient() const { return useGradient_; }
    void SetUseGradient(bool on) { useGradient_ = on; }

    const std::string& font() const { return font_; }
    void SetFont(std::string name) { font_ = std::move(name); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size < 0 ? 0 : size; }
    float characterSize() const { return characterSize_; }
    void SetCharacterSize(float s) { characterSize_ = s; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment a) { alignment_ = a; }
    TextAnchor anchor() const { return anchor_; }
    void SetAnchor(TextAnchor a) { anchor_ = a; }

    // Rebuilds the text's mesh (counted; the text is laid out on every read anyway).
    void Commit() { ++commitCount_; }
    int commitCount() const { return commitCount_; }

    // Layout results of the metric above.
    int lineCount() const;
    float em() const;
    Vec2 textSize() const;
    Bounds localBounds() const override;

private:
    std::string text_;
    Color color_ = Color::White();
    Color color2_ = Color::White();
    bool useGradient_ = false;
    std::string font_;
    int fontSize_ = 0;
    float characterSize_ = 1;
    float lineSpacing_ = 1;
    TextAlignment alignment_ = TextAlignment::Left;
    TextAnchor anchor_ = TextAnchor::UpperLeft;
    int commitCount_ = 0;
};

// Shared by the world text and the canvas text: code points per line of UTF-8 text.
struct TextLines {
    int lines = 0;    // 0 for empty text
    int longest = 0;  // code points of the longest line
    static TextLines Measure(const std::string& utf8);
};

}  // namespace rt
