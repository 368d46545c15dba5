#pragma once
// Drawing helpers of the art tool: colours, shapes and the glossy looks every sprite shares.
// Every helper draws with cairo in sprite pixels (origin top left, y down) and leaves the
// cairo state as it found it.
#include <string>

#include <cairo.h>

namespace ArtTool {

struct Rgb {
    double r = 1, g = 1, b = 1, a = 1;
    static constexpr Rgb Bytes(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    Rgb Lighter(double t) const;  // towards white by t (0..1)
    Rgb Darker(double t) const;   // towards black by t
    Rgb Alpha(double a2) const { return {r, g, b, a2}; }
};

void SetColor(cairo_t* cr, Rgb c);
void AddStop(cairo_pattern_t* p, double offset, Rgb c);

// Paths (added to the current path; nothing is filled).
void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turnDeg = -90);
void HeartPath(cairo_t* cr, double cx, double cy, double size);
void BoltPath(cairo_t* cr, double cx, double cy, double size);
void CloudPath(cairo_t* cr, double cx, double cy, double w, double h);
void GearPath(cairo_t* cr, double cx, double cy, double outer, double inner, int teeth);

// Fills the current path with `fill` and strokes it with `line` of width `width`, clearing the path.
void FillStroke(cairo_t* cr, Rgb fill, Rgb line, double width);
// Strokes the current path with `line` of width `width`, then fills it with `fill` over the
// stroke's inner half, clearing the path. Takes the pattern: it is destroyed here.
void StrokeThenFill(cairo_t* cr, Rgb line, double width, cairo_pattern_t* fill);
// Strokes the current path twice, a wide `outer` line under a narrow `inner` one, clearing it:
// a line with an outline.
void DoubleStroke(cairo_t* cr, Rgb outer, double outerWidth, Rgb inner, double innerWidth);

// A glossy sphere: body shading, rim, bottom glow and the highlight. `flat` < 1 softens the shading.
void GlossySphere(cairo_t* cr, double cx, double cy, double r, Rgb base, double flat = 1.0);
// The highlight alone (an overlay for shapes that are no sphere).
void Highlight(cairo_t* cr, double cx, double cy, double r, double strength = 0.85);

// Text centred on (cx, cy), DejaVu Sans Bold, filled over a round outline.
void OutlinedText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill, Rgb outline,
                  double outlineWidth, Rgb fillBottom = {-1, 0, 0, 0});
// Plain small text with its left baseline at (x, y).
void PlainText(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb c, bool bold = false);

// A rounded, bevelled box (panels and buttons): base colour, outline, gloss on the top half.
void BevelBox(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb base, Rgb outline,
              double lip = 0.0);

}  // namespace ArtTool
