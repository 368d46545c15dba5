/*
 * Supplies the shapes, strokes, shading and text that sprites are painted with, as free functions
 * on a cairo context. The path functions only add an outline to the current path; FillStroke,
 * StrokeThenFill or DoubleStroke then paints that path and uses it up. SetColor, StrokeThenFill
 * and DoubleStroke leave their source or line width set on the context, while the larger drawing
 * functions save and restore its state.
 */
#include "tools/arttool/Paint.h"

#include <algorithm>
#include <cmath>

namespace ArtTool {
namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Moves each channel towards white by the share t and keeps alpha: 0.4 with t 0.5 becomes 0.7.
// Darker does the same towards black and gives 0.2.
Rgb Rgb::Lighter(double t) const { return {r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a}; }
Rgb Rgb::Darker(double t) const { return {r * (1 - t), g * (1 - t), b * (1 - t), a}; }

void SetColor(cairo_t* cr, Rgb c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
void AddStop(cairo_pattern_t* p, double offset, Rgb c) { cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a); }

// The radius is capped at half the shorter side, so a 100x40 box asked for radius 30 gets 20 and
// round ends. cairo_arc draws a line from the previous point to its start, which supplies the
// straight edges.
void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
    const double r = std::min({radius, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Corners alternate between the two radii at equal angles: 5 points make 10 corners 36 degrees
// apart. With y pointing down, a turn of -90 puts the first tip at the top.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turnDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double a = turnDeg * kPi / 180 + i * kPi / points;
        const double rr = (i % 2 == 0) ? outer : inner;
        const double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Runs from the bottom tip up round the left lobe to the notch, then back down a mirrored right
// lobe.
void HeartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.42);
    cairo_curve_to(cr, cx - s * 0.62, cy - s * 0.02, cx - s * 0.46, cy - s * 0.52, cx, cy - s * 0.22);
    cairo_curve_to(cr, cx + s * 0.46, cy - s * 0.52, cx + s * 0.62, cy - s * 0.02, cx, cy + s * 0.42);
    cairo_close_path(cr);
}

// The points are fractions of s around the centre, so the bolt is s high.
void BoltPath(cairo_t* cr, double cx, double cy, double s) {
    const double pts[][2] = {{0.12, -0.5}, {-0.3, 0.06}, {-0.04, 0.06}, {-0.14, 0.5},
                             {0.3, -0.08}, {0.04, -0.08}, {0.16, -0.5}};
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < std::size(pts); ++i) {
        const double x = cx + pts[i][0] * s, y = cy + pts[i][1] * s;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void CloudPath(cairo_t* cr, double cx, double cy, double w, double h) {
    // Overlapping puffs joined into one outline (cairo's non-zero fill merges them).
    const double puffs[][3] = {{-0.28, 0.12, 0.26}, {0.0, -0.1, 0.34}, {0.28, 0.08, 0.27},
                               {-0.1, 0.2, 0.25}, {0.14, 0.22, 0.24}, {-0.36, 0.26, 0.16}, {0.38, 0.27, 0.16}};
    for (auto& p : puffs) {
        // A new sub-path for each puff stops cairo from joining it to the previous one with a
        // line. Centres stretch with w and h, but the radius follows the shorter side, so puffs
        // stay round.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + p[0] * w, cy + p[1] * h, p[2] * std::min(w, h), 0, 2 * kPi);
    }
}

void GearPath(cairo_t* cr, double cx, double cy, double outer, double inner, int teeth) {
    cairo_new_sub_path(cr);
    const double step = 2 * kPi / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step;
        // A tooth spans 0.22 of a step to each side of its centre. With 8 teeth the step is 45
        // degrees, so the tip runs from -9.9 to 9.9 and the valley from 14.4 to 35.1, which is
        // where the next tooth begins. One flank therefore slopes and the other is radial.
        const double a1 = a - step * 0.22, a2 = a + step * 0.22, a3 = a + step * 0.32, a4 = a + step * 0.78;
        auto at = [&](double ang, double rr) { return std::pair{cx + std::cos(ang) * rr, cy + std::sin(ang) * rr}; };
        auto [x1, y1] = at(a1, outer);
        if (i == 0) cairo_move_to(cr, x1, y1);
        else cairo_line_to(cr, x1, y1);
        auto [x2, y2] = at(a2, outer);
        cairo_line_to(cr, x2, y2);
        auto [x3, y3] = at(a3, inner);
        cairo_line_to(cr, x3, y3);
        auto [x4, y4] = at(a4, inner);
        cairo_line_to(cr, x4, y4);
    }
    cairo_close_path(cr);
}

// The line goes first and an opaque fill covers its inner half, so a width of 6 shows 3 pixels
// outside the shape. This also hides the lines inside overlapping sub-paths such as the cloud's
// puffs. A width of 0 draws no outline.
void FillStroke(cairo_t* cr, Rgb fill, Rgb line, double width) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (width > 0) {
        SetColor(cr, line);
        cairo_set_line_width(cr, width);
        cairo_stroke_preserve(cr);
    }
    SetColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Takes over the caller's reference to the pattern and releases it, so the caller must not destroy
// it again.
void StrokeThenFill(cairo_t* cr, Rgb line, double width, cairo_pattern_t* fill) {
    SetColor(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

// The narrower inner stroke lies on the wider one: widths 10 and 4 leave a border of 3 on each
// side.
void DoubleStroke(cairo_t* cr, Rgb outer, double outerWidth, Rgb inner, double innerWidth) {
    SetColor(cr, outer);
    cairo_set_line_width(cr, outerWidth);
    cairo_stroke_preserve(cr);
    SetColor(cr, inner);
    cairo_set_line_width(cr, innerWidth);
    cairo_stroke(cr);
}

void Highlight(cairo_t* cr, double cx, double cy, double r, double strength) {
    cairo_save(cr);
    // The window's reflection: a soft ellipse at the upper left, brightest at its top.
    cairo_translate(cr, cx - r * 0.3, cy - r * 0.5);
    cairo_rotate(cr, -0.5);
    // The scale turns a unit circle into the ellipse, so the gradient from -1 to 1 runs exactly
    // from its top to its bottom.
    cairo_scale(cr, r * 0.42, r * 0.22);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -1, 0, 1);
    AddStop(p, 0, Rgb{1, 1, 1, strength});
    AddStop(p, 1, Rgb{1, 1, 1, strength * 0.08});
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    // A small sharp glint beside it.
    cairo_save(cr);
    cairo_arc(cr, cx - r * 0.62, cy - r * 0.12, r * 0.075, 0, 2 * kPi);
    SetColor(cr, Rgb{1, 1, 1, strength * 0.9});
    cairo_fill(cr);
    cairo_restore(cr);
}

// flat scales the shading: 1 gives full contrast, while 0 leaves the body in one colour without
// the lower glow. The rim and the highlight do not depend on it.
void GlossySphere(cairo_t* cr, double cx, double cy, double r, Rgb base, double flat) {
    cairo_save(cr);
    // Body: lit from the upper left.
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.02);
    AddStop(body, 0, base.Lighter(0.55 * flat));
    AddStop(body, 0.45, base);
    AddStop(body, 0.85, base.Darker(0.3 * flat));
    AddStop(body, 1, base.Darker(0.5 * flat));
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Light bounced up from below: a crescent along the lower rim.
    cairo_arc(cr, cx, cy, r * 0.97, 0, 2 * kPi);
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy + r * 0.95, r * 0.05, cx, cy + r * 0.55, r * 0.95);
    AddStop(glow, 0, base.Lighter(0.6).Alpha(0.55 * flat));
    AddStop(glow, 1, base.Lighter(0.6).Alpha(0));
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Rim.
    cairo_arc(cr, cx, cy, r - r * 0.03, 0, 2 * kPi);
    SetColor(cr, base.Darker(0.6).Alpha(0.85));
    cairo_set_line_width(cr, r * 0.06);
    cairo_stroke(cr);
    cairo_restore(cr);
    Highlight(cr, cx, cy, r, 0.9);
}

void OutlinedText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill, Rgb outline,
                  double outlineWidth, Rgb fillBottom) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centres the drawn ink rather than the advance width, which is why the bearings are
    // subtracted.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (outlineWidth > 0) {
        SetColor(cr, outline);
        cairo_set_line_width(cr, outlineWidth);
        cairo_stroke_preserve(cr);
    }
    // A negative red value in fillBottom means a flat fill; otherwise the colour runs from fill at
    // the top to fillBottom.
    if (fillBottom.r >= 0) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - e.height / 2, 0, cy + e.height / 2);
        AddStop(p, 0, fill);
        AddStop(p, 1, fillBottom);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    } else {
        SetColor(cr, fill);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Here x and y give the left end of the baseline, not the centre as in OutlinedText.
void PlainText(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb c, bool bold) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    SetColor(cr, c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

// h includes the lip. At height 50 with lip 6, the face covers 0 to 44 and the darker box 6 to 50,
// so 6 pixels of it show below. Half of the outline falls outside the given box.
void BevelBox(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb base, Rgb outline, double lip) {
    cairo_save(cr);
    const double ow = std::max(2.0, std::min(w, h) * 0.05);
    // The darker lip below gives buttons their pressable depth.
    if (lip > 0) {
        RoundRectPath(cr, x, y + lip, w, h - lip, radius);
        FillStroke(cr, base.Darker(0.35), outline, ow);
    }
    const double bh = h - lip;
    RoundRectPath(cr, x, y, w, bh, radius);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + bh);
    AddStop(p, 0, base.Lighter(0.25));
    AddStop(p, 1, base.Darker(0.12));
    StrokeThenFill(cr, outline, ow, p);
    // Gloss on the upper half.
    const double inset = ow * 1.2;
    // The inset keeps the gloss off the outline, and the corner radius shrinks with it but not
    // below 1.
    RoundRectPath(cr, x + inset, y + inset, w - 2 * inset, bh * 0.45, std::max(1.0, radius - inset));
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + inset, 0, y + bh * 0.5);
    AddStop(g, 0, Rgb{1, 1, 1, 0.55});
    AddStop(g, 1, Rgb{1, 1, 1, 0.08});
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

}  // namespace ArtTool
