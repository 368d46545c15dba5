/*
 * Draws the art tool's sprites with cairo and lists them by collection. Factory functions capture
 * colours or variants and return a Painter, a closure that paints one picture into a w by h area
 * with its origin at the top left, so nothing is drawn while the tables are built. Composite
 * painters call other painters and move the origin first when the inner picture is smaller.
 * SpriteTable() wraps painters with S(), Sliced() and Pivot() into specs whose collection names
 * match the entries of Collections(). Pictures are layered from back to front, and shapes end in a
 * call that clears the current path, since cairo would join leftover points to the next arc.
 */
#include "tools/arttool/SpriteTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/arttool/Paint.h"

namespace ArtTool {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The six bubble colours in colour-value order (red, green, blue, orange, pink, sky): the pop
// colours of the board, a little brightened so the spheres read well.
const Rgb kRed = Rgb::Bytes(232, 28, 36);
const Rgb kGreen = Rgb::Bytes(82, 214, 52);
const Rgb kBlue = Rgb::Bytes(36, 82, 232);
const Rgb kOrange = Rgb::Bytes(254, 150, 34);
const Rgb kPink = Rgb::Bytes(246, 40, 180);
const Rgb kSky = Rgb::Bytes(20, 196, 222);
// Has to stay below the six constants, because objects in one file are initialised from top to
// bottom. MorphOverlay() walks this array, so its order is also the order of the ring's segments.
const Rgb kColours[6] = {kRed, kGreen, kBlue, kOrange, kPink, kSky};
const Rgb kWhite{1, 1, 1, 1};
const Rgb kInk = Rgb::Bytes(44, 30, 72);  // the dark outline of glyphs and texts
const Rgb kGold = Rgb::Bytes(255, 200, 40);
const Rgb kCream = Rgb::Bytes(255, 246, 226);
const Rgb kWoodBase = Rgb::Bytes(176, 112, 58);

// A small deterministic generator, so every build draws the same pixels.
struct Lcg {
    uint32_t s;
    // Steps a linear congruential generator whose unsigned multiplication wraps modulo 2^32.
    // Dropping the low 8 bits leaves 24, and dividing by 2^24 gives a value from 0 up to but not
    // including 1. The same seed and the same order of calls repeat the same numbers.
    double Next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1u << 24);
    }
};

// The common bubble radius: 95 percent of half the shorter side. A 128 pixel sprite gets 60.8,
// which leaves 3.2 pixels around the ball for soft edges.
double R(double w, double h) { return std::min(w, h) * 0.5 * 0.95; }

// ---------------------------------------------------------------------------------------------
// Bubbles

Painter Bubble(Rgb c) {
    // Sphere and centre are worked out at paint time, so one painter serves the 128 pixel board
    // bubble and the 96 pixel interface icon alike.
    return [c](cairo_t* cr, double w, double h) { GlossySphere(cr, w / 2, h / 2, R(w, h), c); };
}

// The upper half of a two-coloured bubble, drawn over the full bubble of the other colour.
Painter HalfBubble(Rgb c) {
    return [c](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        cairo_save(cr);
        // A gentle wave along the seam reads as "two colours" even at small sizes.
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        cairo_line_to(cr, w, cy);
        // Traces the lower border of the clip from right to left in 16 steps, one full sine wave
        // with an amplitude of 0.09 r, about 5.5 pixels at 128. Everything above it keeps the new
        // colour; below it the sprite stays transparent and the other bubble shows.
        for (int i = 0; i <= 16; ++i) {
            const double x = w - w * i / 16.0;
            cairo_line_to(cr, x, cy + std::sin(i / 16.0 * 2 * kPi) * r * 0.09);
        }
        cairo_close_path(cr);
        cairo_clip(cr);
        // A whole sphere is drawn and the clip cuts it, so shading and highlight line up with the
        // full bubble underneath.
        GlossySphere(cr, cx, cy, r, c);
        cairo_restore(cr);
        // The seam line.
        cairo_save(cr);
        // Keeps the ends of the seam inside the ball; without the clip the line would run to the
        // sprite's left and right edges.
        cairo_arc(cr, cx, cy, r * 0.97, 0, 2 * kPi);
        cairo_clip(cr);
        cairo_move_to(cr, 0, cy);
        // Runs from left to right, so the phase is reversed with 16 - i. At x = w / 4 this uses
        // 12/16 of the wave, the same value the clip border had at its step i = 12, and the line
        // lies exactly on the colour change.
        for (int i = 0; i <= 16; ++i) cairo_line_to(cr, w * i / 16.0, cy + std::sin((16 - i) / 16.0 * 2 * kPi) * r * 0.09);
        SetColor(cr, Rgb{1, 1, 1, 0.85});
        cairo_set_line_width(cr, r * 0.06);
        cairo_stroke(cr);
        cairo_restore(cr);
    };
}

// Builds the outline only; the caller fills it. A half circle from left over the top to right
// forms the head, the right side goes down, the hem runs back to the left and closing the path
// draws the left side.
void GhostBody(cairo_t* cr, double cx, double cy, double r) {
    const double top = cy - r * 0.95, bottom = cy + r * 0.92, half = r * 0.82;
    cairo_new_path(cr);
    cairo_arc(cr, cx, top + half, half, kPi, 2 * kPi);
    cairo_line_to(cr, cx + half, bottom - r * 0.12);
    const int waves = 4;
    for (int i = 0; i < waves; ++i) {
        // Each of the four waves is 0.41 r wide: the first curve swings down to `bottom`, the
        // second up into a notch. A wave starts at the x where the previous one ended, and the
        // last ends at cx - half, below the head's left edge.
        const double x0 = cx + half - (2 * half) * i / waves, x1 = cx + half - (2 * half) * (i + 1) / waves;
        const double xm = (x0 + x1) / 2;
        cairo_curve_to(cr, x0, bottom, xm, bottom, xm, bottom - r * 0.12);
        cairo_curve_to(cr, xm, bottom - r * 0.26, x1, bottom - r * 0.26, x1, bottom - r * 0.12);
    }
    cairo_close_path(cr);
}

Painter Ghost(Rgb c) {
    return [c](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        GhostBody(cr, cx, cy, r);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.5, r * 0.1, cx, cy, r * 1.1);
        AddStop(p, 0, c.Lighter(0.65));
        AddStop(p, 0.5, c.Lighter(0.15));
        AddStop(p, 1, c.Darker(0.3));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The gradient is handed over and destroyed by this call, so p must not be touched
        // afterwards. The fill hides the inner half of the stroke, and about 0.035 r of outline
        // remains visible.
        StrokeThenFill(cr, c.Darker(0.55), r * 0.07, p);
        // Eyes and a small mouth.
        for (int s : {-1, 1}) {
            // cairo keeps path points in device space, so an arc drawn under a scale remains an
            // ellipse after the restore. Restoring before painting keeps later strokes from being
            // scaled unevenly; the pattern recurs in many painters below.
            cairo_save(cr);
            cairo_translate(cr, cx + s * r * 0.3, cy - r * 0.18);
            cairo_scale(cr, r * 0.17, r * 0.23);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            SetColor(cr, kWhite);
            cairo_fill(cr);
            // Both pupils move the same 0.04 r to the right and 0.05 r down from the centre of the
            // eye, so the eyes look in one direction instead of being mirrored.
            cairo_arc(cr, cx + s * r * 0.3 + r * 0.04, cy - r * 0.13, r * 0.09, 0, 2 * kPi);
            SetColor(cr, kInk);
            cairo_fill(cr);
        }
        // With y pointing down, the angles 0 to pi cover the lower half of the circle, which gives
        // an open mouth with a flat top.
        cairo_arc(cr, cx, cy + r * 0.2, r * 0.1, 0, kPi);
        SetColor(cr, kInk);
        cairo_fill(cr);
        Highlight(cr, cx, cy, r * 0.9, 0.6);
    };
}

// Wood: a wooden ball with planks and grain; fewer notches and more cracks as it weakens.
Painter Wood(int strength) {
    // `strength` runs from 2 (whole) to 0 (about to break). It controls two things: the cracks
    // below and the row of strength + 1 studs.
    return [strength](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        cairo_save(cr);
        // The clip lets seams, grain and cracks start at or beyond the rim without spilling out of
        // the ball. It is lifted before the studs, which are drawn on top of everything.
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        cairo_clip(cr);
        GlossySphere(cr, cx, cy, r, kWoodBase, 0.8);
        // Plank seams and grain.
        SetColor(cr, kWoodBase.Darker(0.55));
        cairo_set_line_width(cr, r * 0.05);
        // The two control points pull in opposite directions by 0.06 r, so each seam bends down
        // and then up and looks like a curved plank instead of a ruled line.
        for (double k : {-0.36, 0.36}) {
            cairo_move_to(cr, cx - r, cy + k * r);
            cairo_curve_to(cr, cx - r * 0.3, cy + k * r + r * 0.06, cx + r * 0.3, cy + k * r - r * 0.06, cx + r, cy + k * r);
            cairo_stroke(cr);
        }
        SetColor(cr, kWoodBase.Darker(0.35).Alpha(0.7));
        cairo_set_line_width(cr, r * 0.025);
        // Three flat ellipses go down the ball diagonally: at i = 0, 1, 2 they sit 0.72 r above,
        // on and 0.72 r below the centre, shifted by -0.25 r, 0 and 0.25 r.
        for (int i = 0; i < 3; ++i) {
            const double y = cy + (i - 1) * r * 0.72;
            cairo_save(cr);
            cairo_translate(cr, cx + (i - 1) * r * 0.25, y);
            cairo_scale(cr, r * 0.36, r * 0.09);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            cairo_stroke(cr);
        }
        // Cracks.
        SetColor(cr, Rgb::Bytes(50, 24, 8));
        cairo_set_line_width(cr, r * 0.07);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        // Cracks add up. Strength 1 gets this one from the top, strength 0 gets it as well as the
        // two from the sides, so the weaker picture continues the damage of the one before.
        if (strength <= 1) {
            cairo_move_to(cr, cx - r * 0.1, cy - r);
            cairo_line_to(cr, cx + r * 0.05, cy - r * 0.45);
            cairo_line_to(cr, cx - r * 0.15, cy - r * 0.1);
            cairo_line_to(cr, cx + r * 0.12, cy + r * 0.3);
            cairo_stroke(cr);
        }
        if (strength == 0) {
            cairo_move_to(cr, cx + r, cy + r * 0.05);
            cairo_line_to(cr, cx + r * 0.5, cy + r * 0.12);
            cairo_line_to(cr, cx + r * 0.3, cy - r * 0.2);
            cairo_line_to(cr, cx - r * 0.1, cy - r * 0.1);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - r, cy + r * 0.4);
            cairo_line_to(cr, cx - r * 0.45, cy + r * 0.35);
            cairo_line_to(cr, cx - r * 0.2, cy + r * 0.7);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        // Strength notches: three, two or one bright studs along the bottom.
        const int studs = strength + 1;
        // The row is centred for any count: three studs sit at -0.42 r, 0 and 0.42 r, two at -0.21
        // r and 0.21 r, a single one in the middle.
        for (int i = 0; i < studs; ++i) {
            const double x = cx + (i - (studs - 1) / 2.0) * r * 0.42;
            cairo_arc(cr, x, cy + r * 0.62, r * 0.14, 0, 2 * kPi);
            FillStroke(cr, kGold, kInk, r * 0.05);
        }
    };
}

Painter Metal() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        const Rgb steel = Rgb::Bytes(150, 160, 176);
        // A value above 1 lies past the default strength of the shading, where the wood and ice
        // balls stay below it.
        GlossySphere(cr, cx, cy, r, steel, 1.2);
        // A riveted plate with a hex bolt: unmistakably metal.
        cairo_arc(cr, cx, cy, r * 0.6, 0, 2 * kPi);
        cairo_pattern_t* p = cairo_pattern_create_linear(cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6);
        AddStop(p, 0, steel.Lighter(0.5));
        AddStop(p, 1, steel.Darker(0.45));
        cairo_set_source(cr, p);
        // Preserving the path lets the same circle be stroked afterwards. The pattern can be
        // destroyed at once because cairo holds its own reference while it is the source.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        SetColor(cr, steel.Darker(0.65));
        cairo_set_line_width(cr, r * 0.06);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            // The rivets sit on the diagonals at 0.78 r, in the band between the plate's edge at
            // 0.6 r and the rim of the ball.
            const double a = kPi / 4 + i * kPi / 2;
            cairo_arc(cr, cx + std::cos(a) * r * 0.78, cy + std::sin(a) * r * 0.78, r * 0.09, 0, 2 * kPi);
            FillStroke(cr, steel.Lighter(0.6), steel.Darker(0.6), r * 0.03);
        }
        cairo_new_sub_path(cr);
        for (int i = 0; i < 6; ++i) {
            // The first corner lies at angle 0, so the hexagon points left and right. The new
            // sub-path above and the move at i = 0 keep it unconnected to earlier shapes.
            const double a = i * kPi / 3;
            const double x = cx + std::cos(a) * r * 0.3, y = cy + std::sin(a) * r * 0.3;
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        FillStroke(cr, steel.Lighter(0.2), steel.Darker(0.7), r * 0.05);
        cairo_arc(cr, cx, cy, r * 0.12, 0, 2 * kPi);
        SetColor(cr, steel.Darker(0.5));
        cairo_fill(cr);
        // Comes last so that the shine falls over plate, rivets and bolt together; drawn earlier,
        // the plate would cover it.
        Highlight(cr, cx, cy, r, 0.7);
    };
}

Painter Ice() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        GlossySphere(cr, cx, cy, r, Rgb::Bytes(150, 220, 255), 0.7);
        // Frost and facets.
        cairo_save(cr);
        cairo_arc(cr, cx, cy, r * 0.94, 0, 2 * kPi);
        cairo_clip(cr);
        // The frost is fully clear out to 0.4 r and thickens towards the rim. The clip ends it at
        // 0.94 r, where its opacity has reached 0.54, so it stays just inside the sphere's edge.
        cairo_pattern_t* frost = cairo_pattern_create_radial(cx, cy, r * 0.4, cx, cy, r);
        AddStop(frost, 0, Rgb{1, 1, 1, 0});
        AddStop(frost, 1, Rgb{1, 1, 1, 0.6});
        cairo_set_source(cr, frost);
        cairo_paint(cr);
        cairo_pattern_destroy(frost);
        cairo_restore(cr);
        // A snowflake: six arms with side branches.
        cairo_save(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // All six arms are drawn dark and wide first, then all of them again white and narrow.
        // Outlining arm by arm would lay the dark edge of a later arm across the white centre.
        for (int pass = 0; pass < 2; ++pass) {
            SetColor(cr, pass == 0 ? Rgb::Bytes(40, 110, 170) : kWhite);
            cairo_set_line_width(cr, pass == 0 ? r * 0.17 : r * 0.08);
            for (int i = 0; i < 6; ++i) {
                // Subtracting a quarter turn makes the first arm point straight up; the others
                // follow at 60 degree steps.
                const double a = i * kPi / 3 - kPi / 2;
                const double ex = cx + std::cos(a) * r * 0.62, ey = cy + std::sin(a) * r * 0.62;
                cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, ex, ey);
                const double bx = cx + std::cos(a) * r * 0.38, by = cy + std::sin(a) * r * 0.38;
                // Two twigs leave the arm at 0.38 r, each 0.2 r long and turned 0.8 radians, about
                // 46 degrees, to either side. They belong to the same path as the arm and share
                // its stroke.
                for (int s : {-1, 1}) {
                    cairo_move_to(cr, bx, by);
                    cairo_line_to(cr, bx + std::cos(a + s * 0.8) * r * 0.2, by + std::sin(a + s * 0.8) * r * 0.2);
                }
                cairo_stroke(cr);
            }
        }
        cairo_restore(cr);
        Highlight(cr, cx, cy, r, 0.9);
    };
}

// The black hole: a dark vortex ringed by spikes; the switching one wears hazard colours.
Painter Spike(bool switching) {
    // The flag changes colours only; the shape is the same for both kinds, so an edit to the
    // geometry affects both sprites.
    return [switching](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        const Rgb spike = switching ? Rgb::Bytes(255, 170, 20) : Rgb::Bytes(190, 150, 235);
        const Rgb body = switching ? Rgb::Bytes(40, 44, 70) : Rgb::Bytes(60, 20, 100);
        const int n = 10;
        StarPath(cr, cx, cy, r, r * 0.72, n, -90);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, r);
        AddStop(p, 0, spike.Lighter(0.3));
        AddStop(p, 1, spike.Darker(0.35));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        StrokeThenFill(cr, spike.Darker(0.6), r * 0.05, p);
        // The disc's radius equals the inner radius of the star, so it covers the star's body and
        // leaves just the ten tips standing out around it.
        cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * kPi);
        cairo_pattern_t* b = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r * 0.72);
        // Black in the middle, the body colour at 0.55 and a lighter edge make the disc look
        // hollow, the reverse of the light-centred glossy spheres.
        AddStop(b, 0, Rgb{0, 0, 0, 1});
        AddStop(b, 0.55, body);
        AddStop(b, 1, body.Lighter(0.35));
        cairo_set_source(cr, b);
        cairo_fill(cr);
        cairo_pattern_destroy(b);
        // Swirl arms.
        cairo_save(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SetColor(cr, (switching ? spike : Rgb::Bytes(220, 160, 255)).Alpha(0.85));
        cairo_set_line_width(cr, r * 0.07);
        for (int i = 0; i < 3; ++i) {
            const double a0 = i * 2 * kPi / 3;
            // Each arm is a spiral of 20 short lines: while t goes from 0 to 1 it turns 2.4
            // radians and the radius grows from 0.12 r to 0.62 r. That stays inside the 0.72 r
            // disc.
            for (int k = 0; k <= 20; ++k) {
                const double t = k / 20.0;
                const double a = a0 + t * 2.4, rr = r * (0.12 + 0.5 * t);
                const double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
                if (k == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        Highlight(cr, cx, cy, r * 0.72, 0.45);
    };
}

// Overlays drawn in front of a colour bubble (the inner colour layer shows through).
Painter MorphOverlay() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        // A ring of all six colours says "this one changes".
        for (int i = 0; i < 6; ++i) {
            // Each sixth of the ring is its own path, because a stroke has one colour. The
            // segments begin at the top and go clockwise on screen; the band covers 0.835 r to
            // 0.965 r.
            cairo_arc(cr, cx, cy, r * 0.9, i * kPi / 3 - kPi / 2, (i + 1) * kPi / 3 - kPi / 2);
            SetColor(cr, kColours[i].Lighter(0.2));
            cairo_set_line_width(cr, r * 0.13);
            cairo_stroke(cr);
        }
        // The thin white circle overlaps the outer edge of the coloured band, so it must be drawn
        // after the segments.
        cairo_arc(cr, cx, cy, r * 0.97, 0, 2 * kPi);
        SetColor(cr, Rgb{1, 1, 1, 0.9});
        cairo_set_line_width(cr, r * 0.04);
        cairo_stroke(cr);
        OutlinedText(cr, "?", cx, cy + r * 0.03, r * 1.15, kWhite, kInk, r * 0.2);
    };
}

Painter ChainOverlay() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        const Rgb steel = Rgb::Bytes(176, 184, 198);
        cairo_save(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        cairo_clip(cr);
        // Two chains cross on the diagonals: d = 1 runs from top left to bottom right, d = -1 from
        // bottom left to top right. The second is drawn over the first.
        for (int d : {1, -1}) {
            for (int i = -3; i <= 3; ++i) {
                const double t = i * 0.3;
                cairo_save(cr);
                cairo_translate(cr, cx + t * r, cy + d * t * r);
                // Even links lie along the chain and odd ones are turned by a quarter, like real
                // chain links. For i = -3 the remainder is -1, which is not 0, so negative odd
                // links are turned too.
                cairo_rotate(cr, d * kPi / 4 + (i % 2 == 0 ? 0 : kPi / 2));
                // The scale makes the unit circle a 0.2 r by 0.12 r link. It is undone before the
                // stroke, so the wire has the same thickness all around.
                cairo_scale(cr, r * 0.2, r * 0.12);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr);
                DoubleStroke(cr, kInk, r * 0.13, steel, r * 0.07);
            }
        }
        cairo_restore(cr);
        // The padlock where the chains cross.
        RoundRectPath(cr, cx - r * 0.26, cy - r * 0.06, r * 0.52, r * 0.42, r * 0.08);
        FillStroke(cr, kGold, kInk, r * 0.06);
        // Half a circle over the top of the lock body. Its ends sit at cy - 0.08 r, right at the
        // upper edge of the body, so the shackle appears to grow out of it.
        cairo_arc(cr, cx, cy - r * 0.08, r * 0.16, kPi, 2 * kPi);
        SetColor(cr, kInk);
        cairo_set_line_width(cr, r * 0.09);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy + r * 0.12, r * 0.06, 0, 2 * kPi);
        SetColor(cr, kInk);
        cairo_fill(cr);
    };
}

Painter BadgeOverlay(bool plus) {
    return [plus](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        const Rgb c = plus ? Rgb::Bytes(60, 200, 70) : Rgb::Bytes(220, 40, 50);
        // The badge covers half the bubble's radius and leaves the colour visible around it.
        // Everything else of the sprite remains transparent.
        cairo_arc(cr, cx, cy, r * 0.5, 0, 2 * kPi);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r * 0.5, 0, cy + r * 0.5);
        AddStop(p, 0, c.Lighter(0.3));
        AddStop(p, 1, c.Darker(0.25));
        StrokeThenFill(cr, kWhite, r * 0.12, p);
        // The sign as two bars, thick enough to read at 32 px.
        const double len = r * 0.62, th = r * 0.2;
        RoundRectPath(cr, cx - len / 2, cy - th / 2, len, th, th * 0.3);
        if (plus) RoundRectPath(cr, cx - th / 2, cy - len / 2, th, len, th * 0.3);
        // The plus is two overlapping bars in one path. Under the winding rule the shared square
        // in the middle is filled; an even-odd fill would leave it empty.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        FillStroke(cr, kWhite, kInk, r * 0.08);
        Highlight(cr, cx, cy, r * 0.5, 0.5);
    };
}

Painter Lightning() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        GlossySphere(cr, cx, cy, r, Rgb::Bytes(70, 40, 180));
        BoltPath(cr, cx, cy + r * 0.02, r * 1.45);
        FillStroke(cr, Rgb::Bytes(255, 236, 60), kWhite, r * 0.16);
        // The path is built a second time because FillStroke cleared it. The thin orange line runs
        // along the middle of the wide white border, which makes a double edge.
        BoltPath(cr, cx, cy + r * 0.02, r * 1.45);
        SetColor(cr, Rgb::Bytes(255, 160, 0));
        cairo_set_line_width(cr, r * 0.04);
        cairo_stroke(cr);
        Highlight(cr, cx, cy, r, 0.6);
    };
}

// Starts at the tip and goes down the right side and back up the left. The left side has an extra
// point at (-0.12 s, -0.32 s), where a second, shorter tongue splits off, so the flame is
// deliberately uneven. It reaches from 0.55 s above cy to 0.5 s below.
void FlamePath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - s * 0.55);
    cairo_curve_to(cr, cx + s * 0.1, cy - s * 0.25, cx + s * 0.45, cy - s * 0.1, cx + s * 0.38, cy + s * 0.2);
    cairo_curve_to(cr, cx + s * 0.32, cy + s * 0.45, cx + s * 0.1, cy + s * 0.5, cx, cy + s * 0.5);
    cairo_curve_to(cr, cx - s * 0.1, cy + s * 0.5, cx - s * 0.36, cy + s * 0.45, cx - s * 0.38, cy + s * 0.2);
    cairo_curve_to(cr, cx - s * 0.42, cy - s * 0.05, cx - s * 0.2, cy - s * 0.1, cx - s * 0.12, cy - s * 0.32);
    cairo_curve_to(cr, cx - s * 0.02, cy - s * 0.2, cx - s * 0.05, cy - s * 0.4, cx, cy - s * 0.55);
    cairo_close_path(cr);
}

void Flame(cairo_t* cr, double cx, double cy, double s) {
    FlamePath(cr, cx, cy, s);
    // The gradient ends match the highest and lowest points of the path, so the full range from
    // red tip to yellow base is used at any size.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - s * 0.55, 0, cy + s * 0.5);
    AddStop(p, 0, Rgb::Bytes(255, 70, 20));
    AddStop(p, 0.6, Rgb::Bytes(255, 150, 20));
    AddStop(p, 1, Rgb::Bytes(255, 220, 60));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    StrokeThenFill(cr, Rgb::Bytes(120, 20, 0), s * 0.07, p);
    // The inner flame is half as big and moved down by 0.18 s. It spans about -0.1 s to 0.43 s
    // around cy and therefore stays within the outer one.
    FlamePath(cr, cx, cy + s * 0.18, s * 0.5);
    SetColor(cr, Rgb::Bytes(255, 250, 190));
    cairo_fill(cr);
}

// Fire bubble: a round black bomb with a lit fuse and a flame emblem.
Painter Bomb() {
    return [](cairo_t* cr, double w, double h) {
        // The ball is 10 percent smaller than a normal bubble and sits a little lower, which frees
        // the upper right corner for fuse and spark. The outermost point of the spark then reaches
        // about 0.94 of the normal radius above the centre.
        const double cx = w / 2, cy = h / 2 + R(w, h) * 0.06, r = R(w, h) * 0.9;
        // Fuse cap and fuse.
        cairo_save(cr);
        cairo_translate(cr, cx + r * 0.55, cy - r * 0.62);
        cairo_rotate(cr, kPi / 4);
        // Drawn around the moved and rotated origin, so the cap tilts 45 degrees towards the fuse.
        // The transform is dropped before painting, but the path stays where it was.
        RoundRectPath(cr, -r * 0.2, -r * 0.12, r * 0.4, r * 0.26, r * 0.05);
        cairo_restore(cr);
        FillStroke(cr, Rgb::Bytes(120, 120, 130), kInk, r * 0.05);
        cairo_move_to(cr, cx + r * 0.68, cy - r * 0.75);
        cairo_curve_to(cr, cx + r * 0.78, cy - r * 0.9, cx + r * 0.86, cy - r * 0.86, cx + r * 0.86, cy - r * 0.94);
        SetColor(cr, Rgb::Bytes(160, 120, 70));
        cairo_set_line_width(cr, r * 0.08);
        cairo_stroke(cr);
        // Painted after cap and fuse, so the ball hides the inner part of the cap, which then
        // looks plugged into it. The flame and the spark follow on top.
        GlossySphere(cr, cx, cy, r, Rgb::Bytes(58, 56, 72), 1.0);
        Flame(cr, cx, cy + r * 0.05, r * 1.05);
        StarPath(cr, cx + r * 0.86, cy - r * 0.94, r * 0.17, r * 0.07, 6);
        FillStroke(cr, Rgb::Bytes(255, 240, 120), Rgb::Bytes(255, 120, 0), r * 0.04);
    };
}

Painter Rainbow() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        cairo_save(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        cairo_clip(cr);
        // Concentric arcs like a rainbow, from the bottom.
        const Rgb bands[] = {Rgb::Bytes(240, 40, 40), Rgb::Bytes(255, 150, 30), Rgb::Bytes(255, 230, 40),
                             Rgb::Bytes(80, 210, 60), Rgb::Bytes(40, 150, 240), Rgb::Bytes(150, 70, 220)};
        SetColor(cr, Rgb::Bytes(110, 50, 190));
        cairo_paint(cr);
        // Paints whole discs from largest to smallest around a point 1.1 r below the centre. Each
        // one covers all but the outer 0.22 r of the one before, and that rim is the visible band;
        // reversing the order would leave a single colour.
        for (int i = 0; i < 6; ++i) {
            cairo_arc(cr, cx, cy + r * 1.1, r * (2.0 - i * 0.22), 0, 2 * kPi);
            SetColor(cr, bands[i]);
            cairo_fill(cr);
        }
        // The last coloured disc has a radius of 0.9 r, so this white one leaves it a band of 0.22
        // r as well.
        cairo_arc(cr, cx, cy + r * 1.1, r * 0.68, 0, 2 * kPi);
        SetColor(cr, kWhite);
        cairo_fill(cr);
        // Shading over the stripes makes it a sphere.
        cairo_pattern_t* s = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.02);
        AddStop(s, 0, Rgb{1, 1, 1, 0.45});
        AddStop(s, 0.5, Rgb{1, 1, 1, 0});
        AddStop(s, 1, Rgb{0, 0, 0, 0.4});
        cairo_set_source(cr, s);
        // Fills the whole clip, which is still the ball. The gradient adds white at the upper
        // left, nothing half way and dark at the rim, so the stripes below remain readable.
        cairo_paint(cr);
        cairo_pattern_destroy(s);
        cairo_restore(cr);
        // Drawn after the clip is gone; its outline centred on 0.97 r ends exactly at the ball's
        // edge.
        cairo_arc(cr, cx, cy, r * 0.97, 0, 2 * kPi);
        SetColor(cr, Rgb{0.25, 0.1, 0.4, 0.8});
        cairo_set_line_width(cr, r * 0.06);
        cairo_stroke(cr);
        StarPath(cr, cx, cy + r * 0.05, r * 0.36, r * 0.16, 5);
        FillStroke(cr, kWhite, kInk, r * 0.07);
        Highlight(cr, cx, cy, r, 0.9);
    };
}

Painter BeamShot() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        GlossySphere(cr, cx, cy, r, Rgb::Bytes(0, 170, 200));
        // A bright vertical beam with a double chevron: it flies straight through.
        cairo_save(cr);
        cairo_arc(cr, cx, cy, r * 0.94, 0, 2 * kPi);
        cairo_clip(cr);
        // The gradient runs across the beam, clear at both sides and almost solid in the middle.
        // The rectangle spans the full height and the clip trims it to the ball.
        cairo_pattern_t* g = cairo_pattern_create_linear(cx - r * 0.35, 0, cx + r * 0.35, 0);
        AddStop(g, 0, Rgb{1, 1, 1, 0});
        AddStop(g, 0.5, Rgb{1, 1, 1, 0.95});
        AddStop(g, 1, Rgb{1, 1, 1, 0});
        cairo_rectangle(cr, cx - r * 0.35, 0, r * 0.7, h);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
        for (int i = 0; i < 2; ++i) {
            // The second chevron is 0.42 r lower, which is also the height of one chevron, so its
            // tip reaches the level of the first one's feet.
            const double y = cy - r * 0.05 + i * r * 0.42;
            cairo_move_to(cr, cx - r * 0.48, y);
            cairo_line_to(cr, cx, y - r * 0.42);
            cairo_line_to(cr, cx + r * 0.48, y);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            DoubleStroke(cr, Rgb::Bytes(0, 80, 120), r * 0.24, kWhite, r * 0.12);
        }
        Highlight(cr, cx, cy, r, 0.6);
    };
}

Painter Cloud() {
    // Width and height are used separately here instead of a common radius, so the cloud fills the
    // sprite's box and not a circle in it.
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2;
        CloudPath(cr, cx, cy - h * 0.02, w * 0.9, h * 0.9);
        SetColor(cr, Rgb::Bytes(120, 160, 220));
        cairo_set_line_width(cr, w * 0.05);
        // The outline goes first and keeps the path for the fill, which then hides its inner half.
        // At 128 pixels the line is 6.4 wide and about 3.2 remain visible.
        cairo_stroke_preserve(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, h * 0.1, 0, h * 0.9);
        AddStop(p, 0, kWhite);
        AddStop(p, 0.6, Rgb::Bytes(240, 246, 255));
        AddStop(p, 1, Rgb::Bytes(184, 208, 244));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // Soft shine on the top puff.
        cairo_save(cr);
        cairo_translate(cr, cx - w * 0.06, cy - h * 0.2);
        cairo_scale(cr, w * 0.18, h * 0.08);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColor(cr, Rgb{1, 1, 1, 0.9});
        cairo_fill(cr);
    };
}

Painter Magic() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        GlossySphere(cr, cx, cy, r, Rgb::Bytes(160, 50, 230));
        StarPath(cr, cx, cy + r * 0.05, r * 0.66, r * 0.17, 4, -90);
        FillStroke(cr, Rgb::Bytes(255, 250, 200), Rgb::Bytes(90, 10, 130), r * 0.1);
        // Each row holds an x offset, a y offset and a size, all as fractions of r, so the small
        // sparkles keep their places at every sprite size.
        const double sp[][3] = {{0.5, -0.45, 0.18}, {-0.5, 0.42, 0.14}, {0.45, 0.5, 0.12}};
        for (auto& s : sp) {
            StarPath(cr, cx + s[0] * r, cy + s[1] * r, s[2] * r, s[2] * r * 0.3, 4, -90);
            SetColor(cr, kWhite);
            cairo_fill(cr);
        }
        Highlight(cr, cx, cy, r, 0.7);
    };
}

Painter WaterBalloon() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = R(w, h);
        const Rgb water = Rgb::Bytes(70, 150, 250);
        GlossySphere(cr, cx, cy, r, water.Alpha(0.92), 0.8);
        // Water line inside.
        cairo_save(cr);
        cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * kPi);
        cairo_clip(cr);
        cairo_move_to(cr, 0, cy + r * 0.2);
        // Two full waves cross the ball, 0.06 r high. The path then goes down to the sprite's
        // lower corners, and the clip cuts the filled area to the inside of the balloon.
        for (int i = 0; i <= 20; ++i) cairo_line_to(cr, w * i / 20.0, cy + r * 0.2 + std::sin(i / 20.0 * 4 * kPi) * r * 0.06);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        SetColor(cr, Rgb::Bytes(20, 80, 200, 0.55));
        cairo_fill(cr);
        cairo_restore(cr);
        // A drop.
        cairo_move_to(cr, cx, cy - r * 0.55);
        cairo_curve_to(cr, cx + r * 0.1, cy - r * 0.3, cx + r * 0.35, cy - r * 0.05, cx + r * 0.35, cy + r * 0.15);
        // The curve before ends at the arc's start on the right, and the curve after begins where
        // the arc ends on the left, so cairo adds no connecting lines and the drop has a smooth
        // outline.
        cairo_arc(cr, cx, cy + r * 0.15, r * 0.35, 0, kPi);
        cairo_curve_to(cr, cx - r * 0.35, cy - r * 0.05, cx - r * 0.1, cy - r * 0.3, cx, cy - r * 0.55);
        cairo_close_path(cr);
        FillStroke(cr, kWhite, Rgb::Bytes(20, 60, 150), r * 0.08);
        Highlight(cr, cx, cy, r, 0.8);
    };
}

// ---------------------------------------------------------------------------------------------
// Effects

Painter SoftDisc(Rgb c) {
    // The radius reaches the nearest sprite edge, where the opacity is zero, so the glow has no
    // visible border. Opacity is scaled from the colour's own alpha: fx_glow goes from 0.9 over
    // 0.54 at 0.4 of the radius down to 0.
    return [c](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        AddStop(p, 0, c);
        AddStop(p, 0.4, c.Alpha(c.a * 0.6));
        AddStop(p, 1, c.Alpha(0));
        cairo_set_source(cr, p);
        // Paints the whole sprite without a path. Outside the gradient's circle cairo extends the
        // last colour, which is fully transparent here.
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    };
}

Painter Ring() {
    // Both passes use the same circle: a wide faint one as a glow and a narrow solid one as the
    // core. The wide stroke ends at 0.97 of the half size, so the sprite edge does not cut it.
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
        cairo_arc(cr, cx, cy, r * 0.82, 0, 2 * kPi);
        SetColor(cr, Rgb{1, 1, 1, 0.35});
        cairo_set_line_width(cr, r * 0.3);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, r * 0.82, 0, 2 * kPi);
        SetColor(cr, kWhite);
        cairo_set_line_width(cr, r * 0.1);
        cairo_stroke(cr);
    };
}

Painter Sparkle(Rgb c) {
    return [c](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
        // Builds a glow painter and calls it at once, at half opacity, so it lies behind the star.
        // The effect has no border of its own.
        SoftDisc(c.Alpha(0.5))(cr, w, h);
        StarPath(cr, cx, cy, r * 0.95, r * 0.16, 4, -90);
        SetColor(cr, c);
        cairo_fill(cr);
        // The smaller white star is turned by 45 degrees, so its points fall between those of the
        // first and the two together form eight rays.
        StarPath(cr, cx, cy, r * 0.5, r * 0.1, 4, -45);
        SetColor(cr, kWhite);
        cairo_fill(cr);
    };
}

// One irregular splinter for several materials: the colour alone makes it ice, wood or metal.
// Coordinates are fractions of both sides, so the 40 by 48 version is stretched a little.
Painter Shard(Rgb c) {
    return [c](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w * 0.5, h * 0.05);
        cairo_line_to(cr, w * 0.92, h * 0.55);
        cairo_line_to(cr, w * 0.45, h * 0.95);
        cairo_line_to(cr, w * 0.1, h * 0.4);
        cairo_close_path(cr);
        FillStroke(cr, c, c.Darker(0.5), std::min(w, h) * 0.06);
        cairo_move_to(cr, w * 0.5, h * 0.15);
        cairo_line_to(cr, w * 0.3, h * 0.45);
        SetColor(cr, Rgb{1, 1, 1, 0.8});
        cairo_set_line_width(cr, std::min(w, h) * 0.07);
        cairo_stroke(cr);
    };
}

// Three fading discs overlap, and their opacities add up in the middle, which gives a denser core
// with a lumpy edge. With the positions and sizes used, no disc leaves a square sprite.
Painter Puff(Rgb c) {
    return [c](cairo_t* cr, double w, double h) {
        for (auto [x, y, s] : {std::tuple{0.38, 0.55, 0.3}, {0.62, 0.55, 0.28}, {0.5, 0.38, 0.3}}) {
            cairo_arc(cr, w * x, h * y, std::min(w, h) * s, 0, 2 * kPi);
            // Each disc needs its own gradient centred on it, since gradient positions are fixed
            // coordinates and do not follow the path.
            cairo_pattern_t* p = cairo_pattern_create_radial(w * x, h * y, 0, w * x, h * y, std::min(w, h) * s);
            AddStop(p, 0, c);
            AddStop(p, 1, c.Alpha(0));
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
    };
}

// A strip filled with a left-to-right gradient through `stops` (offset, colour).
Painter GradientStrip(std::vector<std::pair<double, Rgb>> stops) {
    // The list is moved into the closure and lives as long as the painter. Each row of the picture
    // is the same, so the strip can be stretched in height without a visible change.
    return [stops = std::move(stops)](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        for (const auto& [offset, c] : stops) AddStop(p, offset, c);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
}

Painter BeamStrip() {
    // The transparent end stops repeat the blue of the next stop with alpha 0, so the edges fade
    // out in blue instead of shifting towards another colour.
    return GradientStrip({{0, Rgb{0.3, 0.9, 1, 0}},
                          {0.3, Rgb{0.3, 0.9, 1, 0.7}},
                          {0.5, Rgb{1, 1, 1, 1}},
                          {0.7, Rgb{0.3, 0.9, 1, 0.7}},
                          {1, Rgb{0.3, 0.9, 1, 0}}});
}

Painter BoltFx() {
    return [](cairo_t* cr, double w, double h) {
        SoftDisc(Rgb{1, 0.95, 0.5, 0.5})(cr, w, h);
        // The size comes from the shorter side: in the 64 by 128 sprite the bolt gets 57.6, and
        // the glow behind it a radius of 32.
        BoltPath(cr, w / 2, h / 2, std::min(w, h) * 0.9);
        FillStroke(cr, Rgb::Bytes(255, 245, 140), kWhite, std::min(w, h) * 0.05);
    };
}

Painter FlameFx() {
    return [](cairo_t* cr, double w, double h) { Flame(cr, w / 2, h / 2, std::min(w, h) * 0.9); };
}

Painter AimDot() {
    return [](cairo_t* cr, double w, double h) {
        const double r = std::min(w, h) / 2;
        cairo_arc(cr, w / 2, h / 2, r * 0.8, 0, 2 * kPi);
        // The half-transparent border is a quarter of the radius wide. At 24 pixels the dot's
        // outer edge lies at 11.1 of the 12 available.
        FillStroke(cr, kWhite, Rgb{0.1, 0.1, 0.3, 0.5}, r * 0.25);
    };
}

Painter Trail() { return GradientStrip({{0, Rgb{1, 1, 1, 0}}, {0.5, Rgb{1, 1, 1, 0.9}}, {1, Rgb{1, 1, 1, 0}}}); }

// ---------------------------------------------------------------------------------------------
// Interface: panels, buttons, icons, digits

Painter Panel(Rgb base, Rgb outline) {
    // All measures are fixed pixels and not fractions, because the panels are nine-slice sprites.
    // The corner, 3 pixels of margin plus a radius of 28, has to fit into the slice border, 40 for
    // the panels and 36 for the bar; a larger radius would be stretched along with the middle.
    return [base, outline](cairo_t* cr, double w, double h) {
        const double m = 3;
        // The shadow has the panel's size but sits 3 pixels lower. Panel and shadow are both 3
        // pixels shorter than the margins allow, so the shadow still fits into the sprite.
        RoundRectPath(cr, m, m + 3, w - 2 * m, h - 2 * m - 3, 28);
        SetColor(cr, Rgb{0, 0, 0, 0.25});
        cairo_fill(cr);
        RoundRectPath(cr, m, m, w - 2 * m, h - 2 * m - 3, 28);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, m, 0, h - m);
        AddStop(p, 0, base.Lighter(0.3));
        AddStop(p, 1, base.Darker(0.06));
        // Half of the 6 pixel line lies outside the path, which is exactly the margin m, so the
        // outline touches the sprite edge without being cut.
        StrokeThenFill(cr, outline, 6, p);
        // The inner line begins 12 pixels in and its corner ends at 32, still within the smallest
        // slice border of 36 in use.
        RoundRectPath(cr, m + 9, m + 9, w - 2 * m - 18, h - 2 * m - 21, 20);
        SetColor(cr, base.Darker(0.1).Alpha(0.6));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    };
}

Painter Button(Rgb base) {
    return [base](cairo_t* cr, double w, double h) {
        // As with the panels, the 3 pixel inset plus the radius of 30 stays below the slice border
        // of 40, so stretching a button leaves its round corners alone.
        BevelBox(cr, 3, 3, w - 6, h - 6, 30, base, base.Darker(0.6), 10);
    };
}

Painter RoundButton(Rgb base) {
    return [base](cairo_t* cr, double w, double h) {
        const double cx = w / 2, r = std::min(w, h) / 2 - 3;
        // The dark disc sits 5 pixels lower than the face painted after it, and what remains
        // visible at the bottom looks like the side of a raised button.
        cairo_arc(cr, cx, h / 2 + 4, r - 2, 0, 2 * kPi);
        FillStroke(cr, base.Darker(0.4), base.Darker(0.65), 5);
        cairo_arc(cr, cx, h / 2 - 1, r - 4, 0, 2 * kPi);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        AddStop(p, 0, base.Lighter(0.35));
        AddStop(p, 1, base.Darker(0.1));
        StrokeThenFill(cr, base.Darker(0.65), 5, p);
        cairo_save(cr);
        cairo_translate(cr, cx, h * 0.3);
        cairo_scale(cr, r * 0.65, r * 0.35);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColor(cr, Rgb{1, 1, 1, 0.35});
        cairo_fill(cr);
    };
}

Painter Bar(Rgb fill, Rgb outline) {
    return [fill, outline](cairo_t* cr, double w, double h) {
        // A radius of half the inner height gives fully round ends: 18 for a 40 pixel bar.
        RoundRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        AddStop(p, 0, fill.Lighter(0.35));
        AddStop(p, 0.5, fill);
        AddStop(p, 1, fill.Darker(0.25));
        StrokeThenFill(cr, outline, 4, p);
        // The gloss is a pill as well, since its radius is half its height: for a 40 pixel bar it
        // is 11.2 high with a radius of 5.6.
        RoundRectPath(cr, 8, 6, w - 16, (h - 12) * 0.4, (h - 12) * 0.2);
        SetColor(cr, Rgb{1, 1, 1, 0.35});
        cairo_fill(cr);
    };
}

// The one coin drawing shared by the single coin, the piles and the chest. The darker disc below
// the ball shows as a thin edge at the bottom and gives the coin its thickness, so its lowest
// point is 1.08 r below cy.
void CoinAt(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy + r * 0.08, r, 0, 2 * kPi);
    SetColor(cr, Rgb::Bytes(180, 100, 0));
    cairo_fill(cr);
    GlossySphere(cr, cx, cy, r, Rgb::Bytes(255, 196, 30), 0.7);
    cairo_arc(cr, cx, cy, r * 0.7, 0, 2 * kPi);
    SetColor(cr, Rgb::Bytes(200, 120, 0));
    cairo_set_line_width(cr, r * 0.09);
    cairo_stroke(cr);
    StarPath(cr, cx, cy + r * 0.03, r * 0.42, r * 0.18, 5);
    FillStroke(cr, Rgb::Bytes(255, 240, 150), Rgb::Bytes(190, 110, 0), r * 0.06);
}

Painter Coin() {
    return [](cairo_t* cr, double w, double h) { CoinAt(cr, w / 2, h / 2, std::min(w, h) * 0.44); };
}

// Piles of coins, bigger for bigger prizes.
Painter CoinPile(int count) {
    return [count](cairo_t* cr, double w, double h) {
        // The coins shrink as the pile grows: at 128 pixels the radius is 38.4 for one coin, 33.3
        // for two or three and 28.2 for more.
        const double r = std::min(w, h) * (count <= 1 ? 0.3 : count <= 3 ? 0.26 : 0.22);
        const double pos[][2] = {{0.5, 0.6}, {0.32, 0.66}, {0.68, 0.66}, {0.5, 0.42}, {0.3, 0.46}, {0.7, 0.46}};
        // Draws from the last place to the first, so the front coin, entry 0, ends up on top.
        // `count` must not exceed the six places in `pos`.
        for (int i = count - 1; i >= 0; --i) CoinAt(cr, w * pos[i][0], h * pos[i][1], r);
    };
}

// The everyday coin pair: the wheel's small coin prize and the coin every fly-in launches, so it
// carries no caption of its own.
Painter CoinDay() {
    // Two coins take the middle size of CoinPile(), and the one at the left is painted first,
    // under the front one.
    return [](cairo_t* cr, double w, double h) { CoinPile(2)(cr, w, h); };
}

Painter StarIcon(bool full) {
    return [full](cairo_t* cr, double w, double h) {
        // A five-pointed star reaches r above its centre but only about 0.81 r below it, so the
        // centre moves down by 3 percent. At 128 pixels the free space becomes about 6 above and
        // 10 below instead of 3 and 14.
        const double cx = w / 2, cy = h / 2 + h * 0.03, r = std::min(w, h) * 0.48;
        if (full) {
            StarPath(cr, cx, cy, r, r * 0.5, 5);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
            AddStop(p, 0, Rgb::Bytes(255, 245, 120));
            AddStop(p, 0.5, Rgb::Bytes(255, 200, 30));
            AddStop(p, 1, Rgb::Bytes(245, 140, 0));
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            StrokeThenFill(cr, Rgb::Bytes(150, 70, 0), r * 0.1, p);
            // A translucent smaller star, moved up and left, serves as the shine.
            StarPath(cr, cx - r * 0.05, cy - r * 0.1, r * 0.42, r * 0.2, 5);
            SetColor(cr, Rgb{1, 1, 1, 0.45});
            cairo_fill(cr);
        } else {
            // The empty star uses the same centre, radii and outline width as the full one, so
            // switching between the two pictures does not make the star jump.
            StarPath(cr, cx, cy, r, r * 0.5, 5);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            FillStroke(cr, Rgb::Bytes(70, 60, 100, 0.85), Rgb::Bytes(30, 24, 50), r * 0.1);
            StarPath(cr, cx, cy, r * 0.62, r * 0.31, 5);
            SetColor(cr, Rgb::Bytes(110, 100, 150, 0.8));
            cairo_fill(cr);
        }
    };
}

Painter Digit(int d) {
    return [d](cairo_t* cr, double w, double h) {
        // The glyph is centred in a cell of the same size for every digit, so numbers built from
        // these sprites keep an even spacing. At 88 pixels high the text size is 73.9 and the
        // outline 11.4.
        OutlinedText(cr, std::to_string(d), w / 2, h / 2, h * 0.84, Rgb::Bytes(255, 250, 220), kInk, h * 0.13,
                     Rgb::Bytes(255, 190, 40));
    };
}

Painter Label(std::string text, Rgb fill, Rgb fillBottom, double size = 0.62) {
    return [text, fill, fillBottom, size](cairo_t* cr, double w, double h) {
        double s = h * size;
        // The measuring font has to be the one OutlinedText() draws with, otherwise the width
        // below would not apply to the drawn text.
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, s);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text.c_str(), &e);
        // Only shrinks, never enlarges. On a 320 pixel sprite the limit is 281.6, so a text
        // measured at 352 gets 0.8 of its size. The outline is derived from the reduced size and
        // shrinks too, and a width of 0 skips the division.
        if (e.width > w * 0.88) s *= w * 0.88 / e.width;  // always fits with its outline
        OutlinedText(cr, text, w / 2, h / 2, s, fill, kInk, s * 0.16, fillBottom);
    };
}

// An icon drawn on a round badge, so every icon shares one look.
Painter IconBadge(Rgb base, std::function<void(cairo_t*, double, double, double)> glyph) {
    return [base, glyph](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.46;
        cairo_arc(cr, cx, cy + r * 0.05, r, 0, 2 * kPi);
        SetColor(cr, base.Darker(0.55));
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, r * 0.96, 0, 2 * kPi);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
        AddStop(p, 0, base.Lighter(0.35));
        AddStop(p, 1, base.Darker(0.15));
        StrokeThenFill(cr, base.Darker(0.6), r * 0.08, p);
        // The glyph is drawn between badge and gloss, so the faint light at the top falls over
        // both and they look like one surface.
        glyph(cr, cx, cy, r);
        cairo_save(cr);
        cairo_translate(cr, cx, cy - r * 0.52);
        cairo_scale(cr, r * 0.6, r * 0.28);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColor(cr, Rgb{1, 1, 1, 0.28});
        cairo_fill(cr);
    };
}

void GlyphGear(cairo_t* cr, double cx, double cy, double r) {
    GearPath(cr, cx, cy, r * 0.72, r * 0.54, 8);
    cairo_new_sub_path(cr);
    // The hole runs backwards, from 2 pi to 0. Under cairo's default winding rule an inner circle
    // of opposite direction cancels the outer shape. The new sub-path before it avoids a line from
    // the gear's rim to the hub.
    cairo_arc_negative(cr, cx, cy, r * 0.22, 2 * kPi, 0);
    FillStroke(cr, kWhite, kInk, r * 0.1);
}

// The shape lies mostly to the left of cx, from -0.55 r to 0.05 r, which leaves the right side of
// the badge for the sound waves or the cross.
void Speaker(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx - r * 0.55, cy - r * 0.2);
    cairo_line_to(cr, cx - r * 0.3, cy - r * 0.2);
    cairo_line_to(cr, cx + r * 0.05, cy - r * 0.5);
    cairo_line_to(cr, cx + r * 0.05, cy + r * 0.5);
    cairo_line_to(cr, cx - r * 0.3, cy + r * 0.2);
    cairo_line_to(cr, cx - r * 0.55, cy + r * 0.2);
    cairo_close_path(cr);
    FillStroke(cr, kWhite, kInk, r * 0.1);
}

void Waves(cairo_t* cr, double cx, double cy, double r) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double k : {0.3, 0.52}) {
        // Two arcs open to the right, each 0.8 radians above and below the horizontal. The loop
        // strokes them one by one, because DoubleStroke() clears the path and a second arc in the
        // same path would be joined to the first.
        cairo_arc(cr, cx + r * 0.05, cy, r * k, -0.8, 0.8);
        DoubleStroke(cr, kInk, r * 0.2, kWhite, r * 0.1);
    }
}

// `s` is half the width of the cross. Both bars form one path, so the dark outline is laid under
// both before any colour is applied and no dark line cuts through the middle.
void Cross(cairo_t* cr, double cx, double cy, double s, Rgb fill) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - s, cy - s);
    cairo_line_to(cr, cx + s, cy + s);
    cairo_move_to(cr, cx + s, cy - s);
    cairo_line_to(cr, cx - s, cy + s);
    DoubleStroke(cr, kInk, s * 0.75, fill, s * 0.42);
}

void NoteGlyph(cairo_t* cr, double cx, double cy, double r) {
    // Left stem, slanted beam and right stem are one continuous line. The two heads are painted
    // afterwards and cover the lower ends of the stems.
    cairo_move_to(cr, cx - r * 0.2, cy + r * 0.35);
    cairo_line_to(cr, cx - r * 0.2, cy - r * 0.45);
    cairo_line_to(cr, cx + r * 0.4, cy - r * 0.6);
    cairo_line_to(cr, cx + r * 0.4, cy + r * 0.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    DoubleStroke(cr, kInk, r * 0.2, kWhite, r * 0.1);
    for (auto [x, y] : {std::pair{cx - r * 0.35, cy + r * 0.38}, std::pair{cx + r * 0.25, cy + r * 0.23}}) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, r * 0.2, r * 0.15);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        FillStroke(cr, kWhite, kInk, r * 0.08);
    }
}

// The left and right halves use mirrored control points around cx, so a change on one side has to
// be repeated on the other.
void BellGlyph(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx - r * 0.5, cy + r * 0.3);
    cairo_curve_to(cr, cx - r * 0.35, cy + r * 0.1, cx - r * 0.45, cy - r * 0.55, cx, cy - r * 0.55);
    cairo_curve_to(cr, cx + r * 0.45, cy - r * 0.55, cx + r * 0.35, cy + r * 0.1, cx + r * 0.5, cy + r * 0.3);
    cairo_close_path(cr);
    FillStroke(cr, kWhite, kInk, r * 0.1);
    cairo_arc(cr, cx, cy + r * 0.42, r * 0.12, 0, 2 * kPi);
    FillStroke(cr, kWhite, kInk, r * 0.08);
}

void LockGlyph(cairo_t* cr, double cx, double cy, double r) {
    // The bow and its right leg are drawn in one go, the left leg separately up to the arc's
    // starting point. Both legs end 0.1 r below the top of the body, which is painted next and
    // hides their round or flat ends.
    cairo_arc(cr, cx, cy - r * 0.12, r * 0.3, kPi, 2 * kPi);
    cairo_line_to(cr, cx + r * 0.3, cy + r * 0.05);
    cairo_move_to(cr, cx - r * 0.3, cy + r * 0.05);
    cairo_line_to(cr, cx - r * 0.3, cy - r * 0.12);
    DoubleStroke(cr, kInk, r * 0.24, Rgb::Bytes(200, 205, 215), r * 0.12);
    RoundRectPath(cr, cx - r * 0.48, cy - r * 0.05, r * 0.96, r * 0.7, r * 0.12);
    FillStroke(cr, kGold, kInk, r * 0.1);
    cairo_arc(cr, cx, cy + r * 0.22, r * 0.1, 0, 2 * kPi);
    SetColor(cr, kInk);
    cairo_fill(cr);
}

Painter Lock() {
    // No badge behind this one, so the glyph gets a larger radius, 0.62 of the shorter side, where
    // a badge would pass 0.46.
    return [](cairo_t* cr, double w, double h) { LockGlyph(cr, w / 2, h / 2 + h * 0.02, std::min(w, h) * 0.62); };
}

Painter Heart() {
    return [](cairo_t* cr, double w, double h) {
        const double s = std::min(w, h);
        HeartPath(cr, w / 2, h / 2 + s * 0.06, s * 1.02);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        AddStop(p, 0, Rgb::Bytes(255, 120, 140));
        AddStop(p, 1, Rgb::Bytes(210, 10, 50));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        StrokeThenFill(cr, Rgb::Bytes(110, 0, 30), s * 0.07, p);
        cairo_save(cr);
        // The shine is a small ellipse on the left lobe. Rotation comes before scaling, so the
        // ellipse is stretched along its own tilted axis and not sheared.
        cairo_translate(cr, w * 0.34, h * 0.36);
        cairo_rotate(cr, -0.6);
        cairo_scale(cr, s * 0.1, s * 0.06);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColor(cr, Rgb{1, 1, 1, 0.8});
        cairo_fill(cr);
    };
}

// Booster icons: the booster bubble itself on a round badge.
Painter BoosterIcon(Painter bubble, Rgb badge) {
    return IconBadge(badge, [bubble](cairo_t* cr, double cx, double cy, double r) {
        cairo_save(cr);
        // The bubble painter thinks it has a sprite of s by s pixels. For a 96 pixel icon the
        // badge radius is 44.2 and s is 70.7; shifting the origin by half of s centres it, and the
        // restore also undoes line settings the painter changed.
        const double s = r * 1.6;
        cairo_translate(cr, cx - s / 2, cy - s / 2);
        bubble(cr, s, s);
        cairo_restore(cr);
    });
}

Painter Gift(Rgb box, Rgb ribbon) {
    return [box, ribbon](cairo_t* cr, double w, double h) {
        const double s = std::min(w, h);
        // The box is centred sideways and 0.76 s wide. Lid, ribbon and bow are placed relative to
        // its corner, so moving x or y moves the whole gift.
        const double x = w / 2 - s * 0.38, y = h * 0.38, bw = s * 0.76, bh = s * 0.52;
        RoundRectPath(cr, x, y, bw, bh, s * 0.05);
        FillStroke(cr, box, box.Darker(0.6), s * 0.04);
        RoundRectPath(cr, x - s * 0.05, y - s * 0.12, bw + s * 0.1, s * 0.17, s * 0.04);
        FillStroke(cr, box.Lighter(0.15), box.Darker(0.6), s * 0.04);
        // The ribbon begins at the top of the lid and is longer by the lid's 0.12 s, so it ends
        // level with the bottom of the box. It must follow both boxes to lie over them.
        cairo_rectangle(cr, w / 2 - s * 0.07, y - s * 0.12, s * 0.14, bh + s * 0.12);
        FillStroke(cr, ribbon, ribbon.Darker(0.5), s * 0.03);
        // `side` mirrors position and rotation together, so the two loops of the bow tilt away
        // from each other.
        for (int side : {-1, 1}) {
            cairo_save(cr);
            cairo_translate(cr, w / 2 + side * s * 0.13, y - s * 0.19);
            cairo_rotate(cr, side * 0.5);
            cairo_scale(cr, s * 0.15, s * 0.08);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            FillStroke(cr, ribbon, ribbon.Darker(0.5), s * 0.03);
        }
        cairo_rectangle(cr, x + s * 0.04, y + s * 0.04, bw * 0.3, bh * 0.3);
        SetColor(cr, Rgb{1, 1, 1, 0.25});
        cairo_fill(cr);
    };
}

Painter PackIcon(Rgb box, std::string label) {
    return [box, label](cairo_t* cr, double w, double h) {
        // The gift gets only 86 percent of the height, and the band that starts at 0.72 h covers
        // its lower end.
        Gift(box, kGold)(cr, w, h * 0.86);
        RoundRectPath(cr, w * 0.06, h * 0.72, w * 0.88, h * 0.24, h * 0.08);
        FillStroke(cr, Rgb::Bytes(255, 80, 80), kInk, 3);
        cairo_save(cr);
        cairo_translate(cr, w * 0.06, h * 0.72);
        // The label is laid out within the band and not the sprite, hence the shifted origin. In a
        // 128 pixel icon the band is 112.6 wide, so text wider than about 99 is made smaller.
        Label(label, kWhite, kCream, 0.7)(cr, w * 0.88, h * 0.24);
        cairo_restore(cr);
    };
}

Painter LevelBall(Rgb c) {
    return [c](cairo_t* cr, double w, double h) {
        const double r = std::min(w, h) * 0.46;
        // The shadow has the ball's size and sits 0.08 r lower, so only a thin crescent shows once
        // the ball is painted over it.
        cairo_arc(cr, w / 2, h / 2 + r * 0.08, r, 0, 2 * kPi);
        SetColor(cr, Rgb{0, 0, 0, 0.3});
        cairo_fill(cr);
        GlossySphere(cr, w / 2, h / 2, r, c);
        cairo_arc(cr, w / 2, h / 2, r * 0.62, 0, 2 * kPi);
        SetColor(cr, Rgb{1, 1, 1, 0.25});
        cairo_fill(cr);
    };
}

// Level buttons of the map (locked, open, cleared).
Painter Egg(int look) {
    return [look](cairo_t* cr, double w, double h) {
        // 0 is grey with a lock, 1 blue without a mark and 2 gold with a tick. Any other value
        // would also be gold, but without the tick.
        const Rgb c = look == 0 ? Rgb::Bytes(150, 150, 170) : look == 1 ? Rgb::Bytes(80, 170, 255) : Rgb::Bytes(255, 190, 40);
        const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.42;
        cairo_save(cr);
        cairo_translate(cr, cx, cy + r * 0.12);
        cairo_scale(cr, 1, 0.55);
        // The circle is flattened to 55 percent in height around a point slightly below the
        // centre, so it looks like a shadow on the ground that shows at both sides of the ball.
        cairo_arc(cr, 0, 0, r * 1.08, 0, 2 * kPi);
        cairo_restore(cr);
        SetColor(cr, Rgb{0, 0, 0, 0.25});
        cairo_fill(cr);
        GlossySphere(cr, cx, cy, r, c);
        if (look == 0) LockGlyph(cr, cx, cy + r * 0.05, r * 0.9);
        if (look == 2) {
            cairo_move_to(cr, cx - r * 0.4, cy);
            cairo_line_to(cr, cx - r * 0.1, cy + r * 0.32);
            cairo_line_to(cr, cx + r * 0.45, cy - r * 0.3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            DoubleStroke(cr, kInk, r * 0.3, kWhite, r * 0.16);
        }
    };
}

Painter PlusMinusText(bool plus) {
    return Label(plus ? "+2" : "-2", plus ? Rgb::Bytes(200, 255, 180) : Rgb::Bytes(255, 200, 200),
                 plus ? Rgb::Bytes(60, 200, 60) : Rgb::Bytes(230, 40, 50), 0.8);
}

Painter ParticleLine(int i) {
    return [i](cairo_t* cr, double w, double h) {
        // The brightest point moves to the right with i: 0.62, 0.74, 0.86 and 0.98 for the four
        // lines in the table. It has to stay below the end stop at 1, so i = 4 is the largest
        // usable value.
        const double t = 0.5 + 0.12 * i;
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        AddStop(p, 0, Rgb{1, 1, 1, 0});
        AddStop(p, t, Rgb{1, 1, 1, 0.95});
        AddStop(p, 1, Rgb{1, 1, 1, 0});
        RoundRectPath(cr, 0, h * 0.3, w, h * 0.4, h * 0.2);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
}

// The launcher: a cannon ring the next bubble sits in, on a stand.
Painter Shooter() {
    return [](cairo_t* cr, double w, double h) {
        // The seat's centre lies at 0.42 of the height from the top. The table's pivot for this
        // sprite is 1 - 0.42, counted from the bottom, so both numbers have to change together.
        const double cx = w / 2, cy = h * 0.42, r = std::min(w, h) * 0.36;
        const Rgb body = Rgb::Bytes(90, 70, 200);
        cairo_move_to(cr, cx - r * 1.25, h * 0.96);
        cairo_curve_to(cr, cx - r * 1.1, cy + r * 0.6, cx + r * 1.1, cy + r * 0.6, cx + r * 1.25, h * 0.96);
        cairo_close_path(cr);
        FillStroke(cr, body.Darker(0.2), kInk, 5);
        cairo_arc(cr, cx, cy, r * 1.18, 0, 2 * kPi);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.5, r * 0.1, cx, cy, r * 1.2);
        AddStop(p, 0, body.Lighter(0.5));
        AddStop(p, 1, body.Darker(0.35));
        StrokeThenFill(cr, kInk, 5, p);
        // The seat of the loaded bubble.
        cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * kPi);
        SetColor(cr, Rgb{0.08, 0.05, 0.2, 0.75});
        cairo_fill(cr);
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4;
            cairo_arc(cr, cx + std::cos(a) * r * 1.05, cy + std::sin(a) * r * 1.05, r * 0.06, 0, 2 * kPi);
            SetColor(cr, kGold);
            cairo_fill(cr);
        }
    };
}

Painter ArrowIcon() {  // the tutorial pointer, pointing down
    return [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w * 0.35, h * 0.06);
        cairo_line_to(cr, w * 0.65, h * 0.06);
        cairo_line_to(cr, w * 0.65, h * 0.5);
        cairo_line_to(cr, w * 0.92, h * 0.5);
        cairo_line_to(cr, w * 0.5, h * 0.94);
        cairo_line_to(cr, w * 0.08, h * 0.5);
        cairo_line_to(cr, w * 0.35, h * 0.5);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        AddStop(p, 0, Rgb::Bytes(255, 240, 120));
        AddStop(p, 1, Rgb::Bytes(255, 150, 0));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        StrokeThenFill(cr, kInk, std::min(w, h) * 0.07, p);
    };
}

Painter Finger() {
    return [](cairo_t* cr, double w, double h) {
        const Rgb skin = Rgb::Bytes(255, 222, 190);
        const double s = std::min(w, h);
        RoundRectPath(cr, w * 0.4, h * 0.05, s * 0.2, h * 0.55, s * 0.1);
        FillStroke(cr, skin, kInk, s * 0.04);
        RoundRectPath(cr, w * 0.22, h * 0.42, s * 0.62, h * 0.5, s * 0.18);
        FillStroke(cr, skin, kInk, s * 0.04);
        // Paints the finger a second time without an outline. That removes the piece of the palm's
        // border that crossed the finger, so hand and finger become one shape.
        RoundRectPath(cr, w * 0.4, h * 0.05, s * 0.2, h * 0.45, s * 0.1);
        SetColor(cr, skin);
        cairo_fill(cr);
        cairo_move_to(cr, w * 0.44, h * 0.12);
        cairo_line_to(cr, w * 0.56, h * 0.12);
        SetColor(cr, Rgb::Bytes(230, 170, 150));
        cairo_set_line_width(cr, s * 0.03);
        cairo_stroke(cr);
    };
}

Painter Mascot() {
    return [](cairo_t* cr, double w, double h) {
        const Rgb green = Rgb::Bytes(110, 200, 80);
        const double s = std::min(w, h);
        // Everything is placed relative to this point in units of s. The parts are painted from
        // back to front, so the body hides the roots of tail and spikes and the head overlaps the
        // body.
        const double cx = w / 2, cy = h * 0.58;
        // Tail, body, belly, head, spikes.
        cairo_move_to(cr, cx + s * 0.2, cy + s * 0.25);
        cairo_curve_to(cr, cx + s * 0.45, cy + s * 0.3, cx + s * 0.48, cy + s * 0.05, cx + s * 0.46, cy - s * 0.02);
        cairo_curve_to(cr, cx + s * 0.4, cy + s * 0.1, cx + s * 0.3, cy + s * 0.12, cx + s * 0.18, cy + s * 0.08);
        cairo_close_path(cr);
        FillStroke(cr, green, kInk, s * 0.02);
        for (int i = 0; i < 4; ++i) {
            // A star with three points serves as a spike. Each step goes right and down along the
            // back and tilts the spike 20 degrees further.
            StarPath(cr, cx - s * 0.02 + i * s * 0.06, cy - s * 0.32 + i * s * 0.1, s * 0.07, s * 0.03, 3, -90 + i * 20);
            FillStroke(cr, Rgb::Bytes(255, 170, 40), kInk, s * 0.015);
        }
        cairo_save(cr);
        cairo_translate(cr, cx, cy + s * 0.08);
        cairo_scale(cr, s * 0.25, s * 0.3);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        FillStroke(cr, green, kInk, s * 0.02);
        cairo_save(cr);
        cairo_translate(cr, cx - s * 0.03, cy + s * 0.14);
        cairo_scale(cr, s * 0.15, s * 0.2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColor(cr, Rgb::Bytes(250, 240, 180));
        cairo_fill(cr);
        for (int side : {-1, 1}) {  // feet
            cairo_save(cr);
            cairo_translate(cr, cx + side * s * 0.13, cy + s * 0.37);
            cairo_scale(cr, s * 0.1, s * 0.05);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            FillStroke(cr, green.Darker(0.15), kInk, s * 0.02);
        }
        cairo_save(cr);
        cairo_translate(cr, cx - s * 0.05, cy - s * 0.3);
        cairo_scale(cr, s * 0.26, s * 0.2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        FillStroke(cr, green, kInk, s * 0.02);
        for (int side : {-1, 1}) {
            cairo_arc(cr, cx - s * 0.05 + side * s * 0.1, cy - s * 0.36, s * 0.06, 0, 2 * kPi);
            FillStroke(cr, kWhite, kInk, s * 0.012);
            cairo_arc(cr, cx - s * 0.05 + side * s * 0.1 + s * 0.012, cy - s * 0.35, s * 0.03, 0, 2 * kPi);
            SetColor(cr, kInk);
            cairo_fill(cr);
        }
        // The arc leaves out 0.2 radians at both ends of the lower half circle, which makes a
        // smile with slightly raised corners.
        cairo_arc(cr, cx - s * 0.05, cy - s * 0.25, s * 0.09, 0.2, kPi - 0.2);
        SetColor(cr, kInk);
        cairo_set_line_width(cr, s * 0.02);
        cairo_stroke(cr);
        for (int side : {-1, 1}) {  // cheeks
            cairo_arc(cr, cx - s * 0.05 + side * s * 0.18, cy - s * 0.25, s * 0.035, 0, 2 * kPi);
            SetColor(cr, Rgb::Bytes(255, 120, 130, 0.6));
            cairo_fill(cr);
        }
    };
}

Painter Background(Rgb top, Rgb bottom, Rgb dots, uint32_t seed, int count = 46) {
    return [top, bottom, dots, seed, count](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        AddStop(p, 0, top);
        AddStop(p, 1, bottom);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        // Soft diagonal stripes.
        cairo_save(cr);
        SetColor(cr, Rgb{1, 1, 1, 0.035});
        // A stripe leans to the right by the full height h on its way up, so the first one has to
        // start at -h to cover the upper left area. On a 720 by 1280 background this gives 23
        // stripes, 40 wide and 90 apart.
        for (double x = -h; x < w; x += 90) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x + h, 0);
            cairo_line_to(cr, x + h + 40, 0);
            cairo_line_to(cr, x + 40, h);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        cairo_restore(cr);
        // Floating bubbles of light.
        Lcg rng{seed};
        for (int i = 0; i < count; ++i) {
            // The four values are drawn in declaration order, so swapping them or adding a call
            // changes every bubble after it. Radii run from 10 to 70 and opacities from 0.05 to
            // 0.17; the rim and the glint use multiples of that opacity.
            const double x = rng.Next() * w, y = rng.Next() * h, r = 10 + rng.Next() * 60, a = 0.05 + rng.Next() * 0.12;
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
            SetColor(cr, dots.Alpha(a));
            cairo_fill_preserve(cr);
            SetColor(cr, dots.Alpha(a * 1.8));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_arc(cr, x - r * 0.35, y - r * 0.35, r * 0.18, 0, 2 * kPi);
            SetColor(cr, Rgb{1, 1, 1, a * 2});
            cairo_fill(cr);
        }
        // Vignette.
        cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h / 2, h * 0.3, w / 2, h / 2, h * 0.75);
        AddStop(v, 0, Rgb{0, 0, 0, 0});
        // The darkening starts at 0.3 h from the centre and would reach 0.3 at 0.75 h. The corners
        // of a 720 by 1280 picture are about 734 pixels away, which gives roughly 0.18 there.
        AddStop(v, 1, Rgb{0, 0, 0, 0.3});
        cairo_set_source(cr, v);
        cairo_paint(cr);
        cairo_pattern_destroy(v);
    };
}

// A header picture of the ready popup: a sky with hills.
Painter Scenery(Rgb sky, Rgb hill, uint32_t seed) {
    return [sky, hill, seed](cairo_t* cr, double w, double h) {
        RoundRectPath(cr, 0, 0, w, h, 24);
        // The clip stays in force for the rest of this painter, so both the sky and the hills are
        // cut to the rounded corners.
        cairo_clip(cr);
        Background(sky.Lighter(0.3), sky, kWhite, seed)(cr, w, h);
        // The far hills come first, lighter and higher; the near ones cover their lower part.
        for (int layer = 0; layer < 2; ++layer) {
            const Rgb c = layer == 0 ? hill.Lighter(0.25) : hill;
            const double base = h * (layer == 0 ? 0.7 : 0.82);
            cairo_move_to(cr, 0, h);
            for (int i = 0; i <= 24; ++i) {
                const double x = w * i / 24.0;
                // The crest swings by 0.08 h around its base, so the far hills stay between 0.62 h
                // and 0.78 h. The seed also shifts the phase of the wave, which gives each picture
                // its own outline.
                cairo_line_to(cr, x, base - std::sin(i / 24.0 * kPi * (2 + layer) + seed) * h * 0.08);
            }
            cairo_line_to(cr, w, h);
            cairo_close_path(cr);
            SetColor(cr, c);
            cairo_fill(cr);
        }
    };
}

// A tutorial card: a soft panel with the kind shown big between two plain bubbles.
Painter TutorialCard(Painter hero, Painter overlay = nullptr, Rgb under = kBlue) {
    // Without an overlay the card shows just the hero. With one, a bubble of colour `under` is
    // painted first, then the hero, then the overlay. Passing Nothing() as overlay still counts as
    // having one, which is how the two-colour card gets the blue ball beneath its pink half.
    return [hero, overlay, under](cairo_t* cr, double w, double h) {
        RoundRectPath(cr, 4, 4, w - 8, h - 8, 22);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        AddStop(p, 0, Rgb::Bytes(220, 240, 255));
        AddStop(p, 1, Rgb::Bytes(170, 200, 250));
        StrokeThenFill(cr, Rgb::Bytes(90, 110, 200), 6, p);
        // Runs a painter in a square of side s centred on a point. Painters draw from their own
        // top left corner, so the origin is moved there and restored afterwards.
        auto at = [&](const Painter& f, double cx, double cy, double s) {
            cairo_save(cr);
            cairo_translate(cr, cx - s / 2, cy - s / 2);
            f(cr, s, s);
            cairo_restore(cr);
        };
        const double s = h * 0.6;
        at(Bubble(kGreen), w * 0.18, h * 0.58, s * 0.7);
        at(Bubble(kOrange), w * 0.82, h * 0.58, s * 0.7);
        if (overlay) at(Bubble(under), w / 2, h / 2, s);
        at(hero, w / 2, h / 2, s);
        if (overlay) at(overlay, w / 2, h / 2, s);
        StarPath(cr, w * 0.12, h * 0.2, h * 0.07, h * 0.03, 4);
        SetColor(cr, kWhite);
        cairo_fill(cr);
        StarPath(cr, w * 0.88, h * 0.2, h * 0.05, h * 0.02, 4);
        // The source colour is still white from the star before, since filling clears the path but
        // not the colour.
        cairo_fill(cr);
    };
}

// A callable that paints nothing. It differs from a null Painter: TutorialCard() tests the overlay
// for null, and it calls the hero without a test, so a card without a hero needs this one.
Painter Nothing() {
    return [](cairo_t*, double, double) {};
}

// Both painters get the same area and b covers a. Used for banners, where a box is laid under its
// text.
Painter Stack(Painter a, Painter b) {
    return [a, b](cairo_t* cr, double w, double h) {
        a(cr, w, h);
        b(cr, w, h);
    };
}

// Leaves border and pivot at the defaults of SpriteSpec; Sliced() and Pivot() set them afterwards.
// The strings and the painter are taken by value and moved into the result.
SpriteSpec S(std::string c, std::string n, int w, int h, Painter p) {
    SpriteSpec s;
    s.collection = std::move(c);
    s.name = std::move(n);
    s.width = w;
    s.height = h;
    s.paint = std::move(p);
    return s;
}

SpriteSpec Sliced(std::string c, std::string n, int w, int h, int border, Painter p) {
    SpriteSpec s = S(std::move(c), std::move(n), w, h, std::move(p));
    // The same border applies to all four sides. Twice the border has to stay below both width and
    // height so that a middle part remains to stretch; a 96 by 40 bar with 18 keeps 4 pixels in
    // height.
    s.border = {border, border, border, border};
    return s;
}

// Works on a copy and returns it, so it can wrap S() directly in the table. The values are
// fractions of the sprite's size, with y counted from the bottom.
SpriteSpec Pivot(SpriteSpec s, double px, double py) {
    s.pivot = {px, py};
    return s;
}

}  // namespace

// Every collection name used in SpriteTable() appears in this list, so a sprite in a new
// collection needs a line here as well.
const std::vector<CollectionSpec>& Collections() {
    // Bubbles are drawn at 128 pixels; the bubble view scales its pictures by 1.8, so 230.4
    // pixels per unit make a bubble exactly one board cell wide.
    static const std::vector<CollectionSpec> list = {
        {"Ball", 230.4, 1024},
        {"UI", 100, 2048},
        {"Effects", 100, 1024},
        {"Tutorial", 100, 1024},
        {"Backgrounds", 100, 1448},
    };
    return list;
}

// An immediately called lambda builds the list once, on first use, and lets the entries share the
// size and button colours declared at its top. A name alone does not identify a sprite: bbl_red
// exists in both Ball and UI, and aim_dot in both Effects and UI.
const std::vector<SpriteSpec>& SpriteTable() {
    static const std::vector<SpriteSpec> table = [] {
        const int B = 128;  // bubble size in pixels
        const Rgb btnGreen = Rgb::Bytes(90, 200, 60), btnBlue = Rgb::Bytes(50, 140, 240),
                  btnOrange = Rgb::Bytes(255, 150, 30), btnRed = Rgb::Bytes(235, 60, 70),
                  btnPurple = Rgb::Bytes(150, 80, 230), btnYellow = Rgb::Bytes(255, 205, 40),
                  btnGray = Rgb::Bytes(150, 150, 165);
        std::vector<SpriteSpec> t = {
            // Bubbles: the colour pictures, upper halves, ghosts, wood and the special kinds.
            S("Ball", "bbl_red", B, B, Bubble(kRed)),
            S("Ball", "bbl_green", B, B, Bubble(kGreen)),
            S("Ball", "bbl_blue", B, B, Bubble(kBlue)),
            S("Ball", "bbl_orange", B, B, Bubble(kOrange)),
            S("Ball", "bbl_pink", B, B, Bubble(kPink)),
            S("Ball", "bbl_sky", B, B, Bubble(kSky)),
            S("Ball", "half_red_ball", B, B, HalfBubble(kRed)),
            S("Ball", "half_green_ball", B, B, HalfBubble(kGreen)),
            S("Ball", "half_blue_ball", B, B, HalfBubble(kBlue)),
            S("Ball", "half_orange_ball", B, B, HalfBubble(kOrange)),
            S("Ball", "half_pink_ball", B, B, HalfBubble(kPink)),
            S("Ball", "hlaf_sky_ball", B, B, HalfBubble(kSky)),
            S("Ball", "bbl_ghost_red", B, B, Ghost(kRed)),
            S("Ball", "bbl_ghost_green", B, B, Ghost(kGreen)),
            S("Ball", "bbl_ghost_blue", B, B, Ghost(kBlue)),
            S("Ball", "bbl_ghost_orange", B, B, Ghost(kOrange)),
            S("Ball", "bbl_ghost_pink", B, B, Ghost(kPink)),
            S("Ball", "bbl_ghost_sky", B, B, Ghost(kSky)),
            S("Ball", "ghost", B, B, Ghost(Rgb::Bytes(235, 235, 250))),
            S("Ball", "bbl_wood_01", B, B, Wood(2)),
            S("Ball", "bbl_wood_02", B, B, Wood(1)),
            S("Ball", "bbl_wood_03", B, B, Wood(0)),
            S("Ball", "bbl_metal", B, B, Metal()),
            S("Ball", "bbl_ice", B, B, Ice()),
            S("Ball", "bbl_spike", B, B, Spike(false)),
            S("Ball", "bbl_switchspike", B, B, Spike(true)),
            S("Ball", "bbl_morph", B, B, MorphOverlay()),
            S("Ball", "bbl_lightning", B, B, Lightning()),
            S("Ball", "bbl_bomb", B, B, Bomb()),
            S("Ball", "bbl_rainbow", B, B, Rainbow()),
            S("Ball", "bbl_beamshot", B, B, BeamShot()),
            S("Ball", "bbl_chain", B, B, ChainOverlay()),
            S("Ball", "bbl_cloud", B, B, Cloud()),
            S("Ball", "bbl_plus", B, B, BadgeOverlay(true)),
            S("Ball", "bbl_minus", B, B, BadgeOverlay(false)),
            S("Ball", "bbl_magic", B, B, Magic()),
            S("Ball", "bbl_waterballoon", B, B, WaterBalloon()),

            // Effects of the board.
            S("Effects", "fx_glow", 128, 128, SoftDisc(Rgb{1, 1, 1, 0.9})),
            S("Effects", "fx_ring", 128, 128, Ring()),
            S("Effects", "fx_sparkle", 64, 64, Sparkle(Rgb::Bytes(255, 240, 150))),
            S("Effects", "fx_star", 48, 48, [](cairo_t* cr, double w, double h) {
                 StarPath(cr, w / 2, h / 2, w * 0.46, w * 0.2, 5);
                 FillStroke(cr, Rgb::Bytes(255, 230, 90), Rgb::Bytes(200, 120, 0), 2);
             }),
            S("Effects", "fx_dot", 32, 32, SoftDisc(kWhite)),
            S("Effects", "fx_smoke", 96, 96, Puff(Rgb{0.85, 0.85, 0.9, 0.7})),
            S("Effects", "fx_cloud_puff", 96, 96, Puff(Rgb{1, 1, 1, 0.95})),
            S("Effects", "fx_ice_shard", 40, 48, Shard(Rgb::Bytes(180, 235, 255))),
            S("Effects", "fx_wood_chip", 40, 40, Shard(kWoodBase)),
            S("Effects", "fx_metal_shard", 40, 40, Shard(Rgb::Bytes(170, 176, 190))),
            S("Effects", "fx_chain_link", 48, 32, [](cairo_t* cr, double w, double h) {
                 // The ellipse is 19.2 by 11.5 pixels from centre to edge and the outer line adds
                 // 4, so the link just fits into 48 by 32.
                 cairo_save(cr);
                 cairo_translate(cr, w / 2, h / 2);
                 cairo_scale(cr, w * 0.4, h * 0.36);
                 cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                 cairo_restore(cr);
                 DoubleStroke(cr, kInk, 8, Rgb::Bytes(176, 184, 198), 4);
             }),
            S("Effects", "fx_flame", 96, 96, FlameFx()),
            S("Effects", "fx_bolt", 64, 128, BoltFx()),
            S("Effects", "fx_beam", 64, 512, BeamStrip()),
            S("Effects", "fx_paint_splash", 96, 96, [](cairo_t* cr, double w, double h) {
                 // A fixed seed keeps the splash identical in each build. Each expression draws a
                 // single number, distance first and then radius, so the result does not depend on
                 // the order in which arguments are evaluated.
                 Lcg rng{7};
                 for (int i = 0; i < 9; ++i) {
                     const double a = i * 2 * kPi / 9, d = w * (0.2 + rng.Next() * 0.2);
                     cairo_arc(cr, w / 2 + std::cos(a) * d, h / 2 + std::sin(a) * d, w * (0.06 + rng.Next() * 0.06), 0, 2 * kPi);
                 }
                 cairo_arc(cr, w / 2, h / 2, w * 0.26, 0, 2 * kPi);
                 SetColor(cr, kWhite);
                 cairo_fill(cr);
             }),
            S("Effects", "aim_dot", 24, 24, AimDot()),
            S("Effects", "trail", 32, 128, Trail()),

            // Backgrounds (portrait screen size).
            S("Backgrounds", "bg_play", 720, 1280,
              Background(Rgb::Bytes(40, 60, 150), Rgb::Bytes(30, 170, 200), Rgb::Bytes(180, 230, 255), 11, 18)),
            S("Backgrounds", "bg_map", 720, 1280,
              Background(Rgb::Bytes(110, 200, 255), Rgb::Bytes(120, 210, 110), Rgb::Bytes(255, 255, 255), 23)),
            S("Backgrounds", "bg_loading", 720, 1280,
              Background(Rgb::Bytes(255, 120, 170), Rgb::Bytes(255, 190, 90), Rgb::Bytes(255, 255, 220), 37)),
            S("Backgrounds", "bg_challenge", 720, 1280,
              Background(Rgb::Bytes(90, 40, 160), Rgb::Bytes(220, 70, 170), Rgb::Bytes(255, 200, 255), 41)),

            // Panels and bars (nine-slice).
            Sliced("UI", "panel", 128, 128, 40, Panel(kCream, Rgb::Bytes(120, 70, 40))),
            Sliced("UI", "panel_blue", 128, 128, 40, Panel(Rgb::Bytes(170, 210, 255), Rgb::Bytes(40, 60, 150))),
            Sliced("UI", "panel_dark", 128, 128, 40, Panel(Rgb::Bytes(40, 36, 80, 0.85), Rgb::Bytes(20, 16, 40))),
            Sliced("UI", "panel_inner", 96, 96, 30, [](cairo_t* cr, double w, double h) {
                // Margin and radius add up to 25, inside the slice border of 30, so the corners
                // keep their shape when the panel is stretched.
                RoundRectPath(cr, 3, 3, w - 6, h - 6, 22);
                FillStroke(cr, Rgb::Bytes(240, 222, 190), Rgb::Bytes(200, 170, 130), 4);
            }),
            Sliced("UI", "ribbon", 256, 96, 40, [](cairo_t* cr, double w, double h) {
                BevelBox(cr, 4, 10, w - 8, h - 20, 20, Rgb::Bytes(235, 60, 90), Rgb::Bytes(110, 10, 40), 8);
            }),
            Sliced("UI", "bar_bg", 96, 40, 18, Bar(Rgb::Bytes(50, 40, 90), Rgb::Bytes(20, 14, 40))),
            Sliced("UI", "bar_fill", 96, 40, 18, Bar(Rgb::Bytes(255, 200, 40), Rgb::Bytes(150, 80, 0))),
            Sliced("UI", "bar_fill_green", 96, 40, 18, Bar(Rgb::Bytes(100, 220, 60), Rgb::Bytes(30, 100, 20))),
            Sliced("UI", "white", 16, 16, 4, [](cairo_t* cr, double, double) {
                SetColor(cr, kWhite);
                cairo_paint(cr);
            }),

            // Buttons (nine-slice) and round icon buttons.
            Sliced("UI", "btn_green", 160, 96, 40, Button(btnGreen)),
            Sliced("UI", "btn_blue", 160, 96, 40, Button(btnBlue)),
            Sliced("UI", "btn_orange", 160, 96, 40, Button(btnOrange)),
            Sliced("UI", "btn_red", 160, 96, 40, Button(btnRed)),
            Sliced("UI", "btn_purple", 160, 96, 40, Button(btnPurple)),
            Sliced("UI", "btn_yellow", 160, 96, 40, Button(btnYellow)),
            Sliced("UI", "btn_gray", 160, 96, 40, Button(btnGray)),
            S("UI", "btn_round_green", 112, 112, RoundButton(btnGreen)),
            S("UI", "btn_round_blue", 112, 112, RoundButton(btnBlue)),
            S("UI", "btn_round_red", 112, 112, RoundButton(btnRed)),
            S("UI", "btn_round_orange", 112, 112, RoundButton(btnOrange)),

            // Icons.
            S("UI", "coin", 96, 96, Coin()),
            S("UI", "coin_1", 128, 128, CoinPile(1)),
            S("UI", "coin_2", 128, 128, CoinPile(3)),
            S("UI", "coin_3", 128, 128, CoinPile(6)),
            S("UI", "coin_day1", 128, 128, CoinDay()),
            S("UI", "heart", 96, 96, Heart()),
            S("UI", "icon_moves", 96, 96, IconBadge(btnBlue, [](cairo_t* cr, double cx, double cy, double r) {
                  // The arc covers 270 degrees and leaves a gap at the lower left. A three-pointed
                  // star at its starting end, near (-0.43 r, -0.14 r), serves as the arrow head.
                  cairo_arc(cr, cx, cy, r * 0.45, -kPi * 0.9, kPi * 0.6);
                  DoubleStroke(cr, kInk, r * 0.26, kWhite, r * 0.13);
                  StarPath(cr, cx - r * 0.45, cy - r * 0.05, r * 0.26, r * 0.26 * 0.5, 3, -120);
                  FillStroke(cr, kWhite, kInk, r * 0.06);
              })),
            S("UI", "icon_settings", 96, 96, IconBadge(btnGray, GlyphGear)),
            S("UI", "icon_sound_on", 96, 96, IconBadge(btnGreen, [](cairo_t* cr, double cx, double cy, double r) {
                  // Moved left by 0.15 r to make room for the two waves, which are drawn around
                  // the unshifted centre.
                  Speaker(cr, cx - r * 0.15, cy, r);
                  Waves(cr, cx, cy, r);
              })),
            S("UI", "icon_sound_off", 96, 96, IconBadge(btnGray, [](cairo_t* cr, double cx, double cy, double r) {
                  Speaker(cr, cx - r * 0.15, cy, r);
                  Cross(cr, cx + r * 0.38, cy, r * 0.2, Rgb::Bytes(255, 90, 90));
              })),
            S("UI", "icon_music_on", 96, 96, IconBadge(btnPurple, NoteGlyph)),
            S("UI", "icon_music_off", 96, 96, IconBadge(btnGray, [](cairo_t* cr, double cx, double cy, double r) {
                  NoteGlyph(cr, cx, cy, r);
                  Cross(cr, cx + r * 0.4, cy + r * 0.42, r * 0.2, Rgb::Bytes(255, 90, 90));
              })),
            S("UI", "icon_notice_on", 96, 96, IconBadge(btnOrange, BellGlyph)),
            S("UI", "icon_notice_off", 96, 96, IconBadge(btnGray, [](cairo_t* cr, double cx, double cy, double r) {
                  BellGlyph(cr, cx, cy, r);
                  Cross(cr, cx + r * 0.42, cy + r * 0.42, r * 0.2, Rgb::Bytes(255, 90, 90));
              })),
            S("UI", "icon_lock", 96, 96, Lock()),
            S("UI", "icon_close", 96, 96, IconBadge(btnRed, [](cairo_t* cr, double cx, double cy, double r) {
                  Cross(cr, cx, cy, r * 0.36, kWhite);
              })),
            S("UI", "icon_back", 96, 96, IconBadge(btnBlue, [](cairo_t* cr, double cx, double cy, double r) {
                  // Shaft and head are separate lines in one path, so the dark outline is stroked
                  // under both and no seam shows where they meet.
                  cairo_move_to(cr, cx + r * 0.45, cy);
                  cairo_line_to(cr, cx - r * 0.35, cy);
                  cairo_move_to(cr, cx - r * 0.05, cy - r * 0.35);
                  cairo_line_to(cr, cx - r * 0.42, cy);
                  cairo_line_to(cr, cx - r * 0.05, cy + r * 0.35);
                  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                  DoubleStroke(cr, kInk, r * 0.3, kWhite, r * 0.16);
              })),
            S("UI", "icon_play", 96, 96, IconBadge(btnGreen, [](cairo_t* cr, double cx, double cy, double r) {
                  // The corners at -0.25 r and 0.45 r put the triangle's centre of mass almost on
                  // the badge's centre; equal distances would make it look shifted to the left.
                  cairo_move_to(cr, cx - r * 0.25, cy - r * 0.42);
                  cairo_line_to(cr, cx + r * 0.45, cy);
                  cairo_line_to(cr, cx - r * 0.25, cy + r * 0.42);
                  cairo_close_path(cr);
                  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                  FillStroke(cr, kWhite, kInk, r * 0.12);
              })),
            S("UI", "icon_pause", 96, 96, IconBadge(btnOrange, [](cairo_t* cr, double cx, double cy, double r) {
                  RoundRectPath(cr, cx - r * 0.34, cy - r * 0.4, r * 0.24, r * 0.8, r * 0.06);
                  RoundRectPath(cr, cx + r * 0.1, cy - r * 0.4, r * 0.24, r * 0.8, r * 0.06);
                  FillStroke(cr, kWhite, kInk, r * 0.1);
              })),
            S("UI", "icon_plus", 64, 64, IconBadge(btnGreen, [](cairo_t* cr, double cx, double cy, double r) {
                  RoundRectPath(cr, cx - r * 0.5, cy - r * 0.13, r, r * 0.26, r * 0.08);
                  RoundRectPath(cr, cx - r * 0.13, cy - r * 0.5, r * 0.26, r, r * 0.08);
                  // As in the plus badge, both bars share one path and the winding rule keeps the
                  // crossing filled.
                  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                  FillStroke(cr, kWhite, kInk, r * 0.1);
              })),
            S("UI", "icon_shop", 96, 96, IconBadge(btnYellow, [](cairo_t* cr, double cx, double cy, double r) {
                  // Handle, front, bottom, back and upper edge of the cart are drawn as one open
                  // line; the two wheels are separate dots below it.
                  cairo_move_to(cr, cx - r * 0.6, cy - r * 0.4);
                  cairo_line_to(cr, cx - r * 0.4, cy - r * 0.4);
                  cairo_line_to(cr, cx - r * 0.25, cy + r * 0.2);
                  cairo_line_to(cr, cx + r * 0.45, cy + r * 0.2);
                  cairo_line_to(cr, cx + r * 0.55, cy - r * 0.25);
                  cairo_line_to(cr, cx - r * 0.35, cy - r * 0.25);
                  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                  DoubleStroke(cr, kInk, r * 0.22, kWhite, r * 0.1);
                  for (double x : {-0.15, 0.35}) {
                      cairo_arc(cr, cx + x * r, cy + r * 0.42, r * 0.1, 0, 2 * kPi);
                      FillStroke(cr, kWhite, kInk, r * 0.06);
                  }
              })),
            S("UI", "icon_fire", 96, 96, BoosterIcon(Bomb(), btnOrange)),
            S("UI", "icon_bomb", 96, 96, BoosterIcon(Bomb(), btnOrange)),
            S("UI", "icon_lightning", 96, 96, BoosterIcon(Lightning(), btnPurple)),
            S("UI", "icon_rainbow", 96, 96, BoosterIcon(Rainbow(), btnBlue)),
            S("UI", "icon_beam", 96, 96, BoosterIcon(BeamShot(), Rgb::Bytes(0, 199, 214))),
            S("UI", "special_ball_1", 96, 96, Bomb()),
            S("UI", "special_ball_2", 96, 96, BeamShot()),
            S("UI", "special_ball_3", 96, 96, Lightning()),
            S("UI", "special_ball_4", 96, 96, Rainbow()),
            S("UI", "icon_rookiepack", 128, 128, PackIcon(Rgb::Bytes(80, 180, 255), "ROOKIE")),
            S("UI", "icon_expertpack", 128, 128, PackIcon(Rgb::Bytes(170, 90, 240), "EXPERT")),
            S("UI", "icon_masterpack", 128, 128, PackIcon(Rgb::Bytes(255, 120, 40), "MASTER")),
            S("UI", "red_gift", 128, 128, Gift(Rgb::Bytes(230, 50, 60), kGold)),
            S("UI", "purple_gift", 128, 128, Gift(Rgb::Bytes(150, 70, 220), kGold)),
            S("UI", "yellow_gift", 128, 128, Gift(Rgb::Bytes(255, 200, 40), Rgb::Bytes(230, 50, 60))),

            // Stars.
            S("UI", "star_full", 128, 128, StarIcon(true)),
            S("UI", "star_empty", 128, 128, StarIcon(false)),
            S("UI", "star_small_full", 48, 48, StarIcon(true)),
            S("UI", "star_small_empty", 48, 48, StarIcon(false)),

            // Digits and texts.
            S("UI", "num_0", 64, 88, Digit(0)),
            S("UI", "num_1", 64, 88, Digit(1)),
            S("UI", "num_2", 64, 88, Digit(2)),
            S("UI", "num_3", 64, 88, Digit(3)),
            S("UI", "num_4", 64, 88, Digit(4)),
            S("UI", "num_5", 64, 88, Digit(5)),
            S("UI", "num_6", 64, 88, Digit(6)),
            S("UI", "num_7", 64, 88, Digit(7)),
            S("UI", "num_8", 64, 88, Digit(8)),
            S("UI", "num_9", 64, 88, Digit(9)),
            S("UI", "bbl_plus_2", 96, 64, PlusMinusText(true)),
            S("UI", "bbl_minus_2", 96, 64, PlusMinusText(false)),
            S("UI", "title_pause", 320, 80, Label("PAUSE", kWhite, Rgb::Bytes(255, 210, 90))),
            S("UI", "title_settings", 320, 80, Label("SETTINGS", kWhite, Rgb::Bytes(255, 210, 90))),
            S("UI", "banner_10moves", 400, 96, Stack(
                [](cairo_t* cr, double w, double h) {
                    BevelBox(cr, 4, 6, w - 8, h - 12, 30, Rgb::Bytes(235, 60, 90), Rgb::Bytes(110, 10, 40), 6);
                },
                Label("10 MOVES LEFT!", kWhite, Rgb::Bytes(255, 230, 120), 0.45))),

            // Goal and quest icons (the quest names them by colour).
            S("UI", "bbl_red", 96, 96, Bubble(kRed)),
            S("UI", "bbl_green", 96, 96, Bubble(kGreen)),
            S("UI", "bbl_blue", 96, 96, Bubble(kBlue)),
            S("UI", "bbl_orange", 96, 96, Bubble(kOrange)),
            S("UI", "bbl_pink", 96, 96, Bubble(kPink)),
            S("UI", "bbl_sky", 96, 96, Bubble(kSky)),
            S("UI", "obj_levelball_green", 96, 96, LevelBall(kGreen)),
            S("UI", "obj_levelball_sky", 96, 96, LevelBall(kSky)),
            S("UI", "obj_levelball_blue", 96, 96, LevelBall(kBlue)),
            S("UI", "obj_levelball_pink", 96, 96, LevelBall(kPink)),
            S("UI", "obj_levelball_red", 96, 96, LevelBall(kRed)),
            // Ready popups.
            // A holly sprig with snow on its leaves, the card's Christmas decoration.
            S("UI", "xmas_deco", 128, 96, [](cairo_t* cr, double w, double h) {
                const Rgb leaf = Rgb::Bytes(40, 150, 60), leafLine = Rgb::Bytes(15, 70, 30);
                // Runs once per side with every x offset multiplied by `side`, so the right leaf
                // is an exact mirror of the left one. Leaf, vein and snow of one side are finished
                // before the other begins.
                for (int side : {-1, 1}) {
                    // A pointed leaf from the sprig's middle out to one side.
                    const double x0 = w * 0.5, y0 = h * 0.52, x1 = w * (0.5 + side * 0.44), y1 = h * 0.38;
                    cairo_move_to(cr, x0, y0);
                    cairo_curve_to(cr, w * (0.5 + side * 0.12), h * 0.12, w * (0.5 + side * 0.34), h * 0.14, x1, y1);
                    // Returns along the lower edge to the starting point in the middle, with
                    // control points lower than those of the upper edge, which gives the leaf its
                    // belly.
                    cairo_curve_to(cr, w * (0.5 + side * 0.34), h * 0.62, w * (0.5 + side * 0.14), h * 0.78, x0, y0);
                    cairo_close_path(cr);
                    FillStroke(cr, leaf, leafLine, 3);
                    cairo_move_to(cr, x0, y0);
                    cairo_line_to(cr, w * (0.5 + side * 0.36), h * 0.42);
                    SetColor(cr, leaf.Lighter(0.35));
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                    // Snow along the leaf's top.
                    cairo_move_to(cr, w * (0.5 + side * 0.1), h * 0.28);
                    cairo_curve_to(cr, w * (0.5 + side * 0.2), h * 0.16, w * (0.5 + side * 0.32), h * 0.18,
                                   w * (0.5 + side * 0.38), h * 0.28);
                    SetColor(cr, kWhite);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                    cairo_set_line_width(cr, 5);
                    cairo_stroke(cr);
                }
                const Rgb berry = Rgb::Bytes(225, 30, 45);
                GlossySphere(cr, w * 0.42, h * 0.62, h * 0.14, berry);
                GlossySphere(cr, w * 0.58, h * 0.62, h * 0.14, berry);
                // The lowest berry is painted last and overlaps the two above it.
                GlossySphere(cr, w * 0.5, h * 0.78, h * 0.14, berry);
            }),
            S("UI", "egg_locked", 112, 112, Egg(0)),
            S("UI", "egg_open", 112, 112, Egg(1)),
            S("UI", "egg_cleared", 112, 112, Egg(2)),
            // Outcome popups.
            S("UI", "particle_line01", 128, 16, ParticleLine(1)),
            S("UI", "particle_line02", 128, 16, ParticleLine(2)),
            S("UI", "particle_line03", 128, 16, ParticleLine(3)),
            S("UI", "particle_line04", 128, 16, ParticleLine(4)),
            S("UI", "popup_bg_0", 480, 240, Scenery(Rgb::Bytes(90, 170, 255), Rgb::Bytes(90, 190, 80), 3)),
            S("UI", "popup_bg_1", 480, 240, Scenery(Rgb::Bytes(255, 150, 120), Rgb::Bytes(200, 120, 200), 5)),
            S("UI", "popup_bg_2", 480, 240, Scenery(Rgb::Bytes(120, 100, 220), Rgb::Bytes(60, 160, 170), 9)),

            // Play screen HUD.
            // The booster buttons' round backing, their count badge and the unlimited mark.
            S("UI", "hud_booster_bg", 128, 128, RoundButton(Rgb::Bytes(70, 60, 140))),
            S("UI", "hud_badge", 48, 48, [](cairo_t* cr, double w, double h) {
                // The 3 pixels left free hold the outer half of the 4 pixel border with 1 pixel to
                // spare.
                cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - 3, 0, 2 * kPi);
                FillStroke(cr, Rgb::Bytes(235, 50, 70), kWhite, 4);
            }),
            S("UI", "hud_unlimited", 48, 48, [](cairo_t* cr, double w, double h) {
                cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - 3, 0, 2 * kPi);
                FillStroke(cr, Rgb::Bytes(60, 190, 70), kWhite, 4);
                // An eight on its side: two loops meeting in the middle.
                cairo_save(cr);
                cairo_translate(cr, w / 2, h / 2);
                cairo_set_line_width(cr, 3.5);
                // The loops have radius 0.13 w and centres 0.14 w from the middle, so their inner
                // edges are about 1 pixel apart at 48 pixels. The 3.5 pixel line closes that gap,
                // and the two rings read as one figure.
                cairo_arc(cr, -w * 0.14, 0, w * 0.13, 0, 2 * kPi);
                // Without a new sub-path cairo would draw a straight line from the first ring to
                // the start of the second.
                cairo_new_sub_path(cr);
                cairo_arc(cr, w * 0.14, 0, w * 0.13, 0, 2 * kPi);
                SetColor(cr, kWhite);
                cairo_stroke(cr);
                cairo_restore(cr);
            }),
            // The bars behind the top and bottom of the screen.
            Sliced("UI", "hud_bar", 96, 96, 36, Panel(Rgb::Bytes(46, 36, 96, 0.92), Rgb::Bytes(20, 14, 46))),
            // The clear banner and the firework burst over it.
            S("UI", "banner_clear", 480, 120, Stack(
                [](cairo_t* cr, double w, double h) {
                    BevelBox(cr, 4, 8, w - 8, h - 16, 40, Rgb::Bytes(255, 190, 40), Rgb::Bytes(150, 80, 0), 6);
                },
                Label("LEVEL CLEAR!", kWhite, Rgb::Bytes(255, 240, 160), 0.5))),
            S("UI", "hud_firework", 128, 128, [](cairo_t* cr, double w, double h) {
                const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
                const Rgb rays[] = {Rgb::Bytes(255, 220, 80), Rgb::Bytes(255, 110, 150), Rgb::Bytes(120, 220, 255)};
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                for (int i = 0; i < 12; ++i) {
                    const double a = i * kPi / 6;
                    cairo_move_to(cr, cx + std::cos(a) * r * 0.25, cy + std::sin(a) * r * 0.25);
                    cairo_line_to(cr, cx + std::cos(a) * r * 0.85, cy + std::sin(a) * r * 0.85);
                    cairo_set_line_width(cr, 5);
                    // The colours repeat after three rays. The dot at the end of the ray is filled
                    // with the same source, which is still set after the stroke.
                    SetColor(cr, rays[i % 3]);
                    cairo_stroke(cr);
                    cairo_arc(cr, cx + std::cos(a) * r * 0.92, cy + std::sin(a) * r * 0.92, 4, 0, 2 * kPi);
                    cairo_fill(cr);
                }
            }),
            // Play screen pieces.
            Pivot(S("UI", "shooter", 224, 224, Shooter()), 0.5, 1 - 0.42),
            S("UI", "aim_dot", 24, 24, AimDot()),
            Pivot(S("UI", "mascot", 256, 256, Mascot()), 0.5, 0.0),
            Pivot(S("UI", "finger", 96, 128, Finger()), 0.5, 1.0),
            S("UI", "arrow", 96, 112, ArrowIcon()),

            // Tutorial popup.
            // Tutorial card pictures.
            S("Tutorial", "level_1", 320, 200, TutorialCard(Bubble(kBlue))),
            S("Tutorial", "bubble-tutorial", 320, 200, TutorialCard(Bubble(kPink))),
            S("Tutorial", "metal-bubble-tutorial", 320, 200, TutorialCard(Metal())),
            S("Tutorial", "rainbowbubble-tutorial", 320, 200, TutorialCard(Rainbow())),
            S("Tutorial", "tutorial-lightning", 320, 200, TutorialCard(Lightning())),
            S("Tutorial", "frozen-bubble-tutorial", 320, 200, TutorialCard(Ice())),
            S("Tutorial", "portalbubblepurple-tutorial", 320, 200, TutorialCard(Spike(false))),
            S("Tutorial", "portalbubble-tutorial", 320, 200, TutorialCard(Spike(true))),
            S("Tutorial", "question-bubble-tutorial", 320, 200, TutorialCard(Nothing(), MorphOverlay(), kGreen)),
            S("Tutorial", "character-bubble-tutorial", 320, 200, TutorialCard(Ghost(kSky))),
            S("Tutorial", "cloud-bubble-tutorial", 320, 200, TutorialCard(Cloud())),
            S("Tutorial", "earth-bubble-tutorial", 320, 200, TutorialCard(Wood(2))),
            S("Tutorial", "minus-bubble-tutorial", 320, 200, TutorialCard(Nothing(), BadgeOverlay(false), kRed)),
            S("Tutorial", "plus-bubble-tutorial", 320, 200, TutorialCard(Nothing(), BadgeOverlay(true), kGreen)),
            S("Tutorial", "two-color-bubble-tutorial", 320, 200, TutorialCard(HalfBubble(kPink), Nothing(), kBlue)),
            // Level map.
            // A stepping stone of the path between the eggs.
            S("UI", "map_path_dot", 32, 32, [](cairo_t* cr, double w, double h) {
                // Slightly larger than the stone and 2 pixels lower, so a soft edge of shadow
                // shows beneath it.
                cairo_arc(cr, w / 2, h / 2 + 2, w * 0.36, 0, 2 * kPi);
                SetColor(cr, Rgb{0, 0, 0, 0.22});
                cairo_fill(cr);
                cairo_arc(cr, w / 2, h / 2, w * 0.34, 0, 2 * kPi);
                FillStroke(cr, Rgb::Bytes(255, 248, 225), Rgb::Bytes(170, 120, 70), 3);
            }),
            // The halo behind the current level: a soft golden glow with a ring of rays.
            S("UI", "map_current", 192, 192, [](cairo_t* cr, double w, double h) {
                const double cx = w / 2, cy = h / 2, r = w / 2;
                cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r * 0.2, cx, cy, r);
                AddStop(g, 0, Rgb::Bytes(255, 250, 200, 0.95));
                AddStop(g, 0.45, Rgb::Bytes(255, 220, 90, 0.75));
                // The glow reaches zero exactly at the sprite's edge, so no circle border is
                // visible behind the level.
                AddStop(g, 1, Rgb::Bytes(255, 200, 40, 0));
                cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
                for (int i = 0; i < 12; ++i) {
                    const double a = 2 * kPi * i / 12;
                    // All twelve rays are collected in one path, each beginning with its own move,
                    // and stroked together after the loop.
                    cairo_move_to(cr, cx + std::cos(a) * r * 0.62, cy + std::sin(a) * r * 0.62);
                    cairo_line_to(cr, cx + std::cos(a) * r * 0.9, cy + std::sin(a) * r * 0.9);
                }
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_width(cr, r * 0.07);
                SetColor(cr, Rgb::Bytes(255, 255, 255, 0.7));
                cairo_stroke(cr);
            }),
            // Snow along the map's top bar for the Christmas weeks.
            S("UI", "map_snow", 600, 48, [](cairo_t* cr, double w, double h) {
                cairo_move_to(cr, 0, h * 0.2);
                cairo_line_to(cr, w, h * 0.2);
                cairo_line_to(cr, w, h * 0.55);
                // Hangs the lower edge in bumps of 50 pixels from right to left. The width should
                // be a multiple of 50 for the last bump to end at x = 0; 600 gives 12. A bump sags
                // to 0.85 h, three quarters of the way to its control points.
                for (double x = w; x > 0; x -= 50)
                    cairo_curve_to(cr, x - 12, h * 0.95, x - 38, h * 0.95, x - 50, h * 0.55);
                cairo_close_path(cr);
                FillStroke(cr, Rgb::Bytes(255, 255, 255), Rgb::Bytes(190, 215, 240), 3);
            }),
            // Map overlay.
            // The offers wear a gift with their name; the events a round badge with a glyph.
            S("UI", "icon_special_offer", 128, 128, PackIcon(Rgb::Bytes(230, 50, 60), "OFFER")),
            S("UI", "icon_holiday_pack", 128, 128, PackIcon(Rgb::Bytes(40, 170, 90), "HOLIDAY")),
            S("UI", "icon_weekend_sale", 128, 128, IconBadge(Rgb::Bytes(255, 120, 40), [](cairo_t* cr, double cx, double cy, double r) {
                OutlinedText(cr, "%", cx, cy + r * 0.04, r * 1.1, kWhite, kInk, r * 0.14);
            })),
            // A pennant on its pole.
            S("UI", "icon_weekend_quest", 128, 128, IconBadge(Rgb::Bytes(40, 150, 230), [](cairo_t* cr, double cx, double cy, double r) {
                // The pole's right edge is at -0.3 r, the same x where the pennant starts, so the
                // cloth is attached without a gap.
                cairo_rectangle(cr, cx - r * 0.42, cy - r * 0.6, r * 0.12, r * 1.2);
                FillStroke(cr, kWhite, kInk, r * 0.06);
                cairo_move_to(cr, cx - r * 0.3, cy - r * 0.6);
                cairo_line_to(cr, cx + r * 0.5, cy - r * 0.36);
                cairo_line_to(cr, cx - r * 0.3, cy - r * 0.1);
                cairo_close_path(cr);
                FillStroke(cr, kGold, kInk, r * 0.08);
            })),
            // A cup on its foot.
            S("UI", "icon_challenge", 128, 128, IconBadge(Rgb::Bytes(150, 80, 230), [](cairo_t* cr, double cx, double cy, double r) {
                cairo_move_to(cr, cx - r * 0.46, cy - r * 0.5);
                cairo_line_to(cr, cx + r * 0.46, cy - r * 0.5);
                cairo_curve_to(cr, cx + r * 0.46, cy + r * 0.1, cx + r * 0.2, cy + r * 0.2, cx, cy + r * 0.2);
                // Mirrors the previous curve and ends at the left end of the rim, so closing the
                // path adds nothing but a clean joint.
                cairo_curve_to(cr, cx - r * 0.2, cy + r * 0.2, cx - r * 0.46, cy + r * 0.1, cx - r * 0.46, cy - r * 0.5);
                cairo_close_path(cr);
                FillStroke(cr, kGold, kInk, r * 0.08);
                cairo_rectangle(cr, cx - r * 0.08, cy + r * 0.2, r * 0.16, r * 0.24);
                // Stem and foot are added to one path and painted together; the foot starts at
                // 0.44 r, where the stem ends.
                cairo_rectangle(cr, cx - r * 0.3, cy + r * 0.44, r * 0.6, r * 0.14);
                FillStroke(cr, kGold, kInk, r * 0.06);
            })),
            // A wheel of eight coloured wedges with its pointer.
            S("UI", "icon_lucky_spin", 128, 128, [](cairo_t* cr, double w, double h) {
                const double cx = w / 2, cy = h / 2 + h * 0.03, r = std::min(w, h) * 0.42;
                const Rgb wedges[] = {Rgb::Bytes(235, 60, 70), Rgb::Bytes(255, 205, 40), Rgb::Bytes(60, 170, 240),
                                      Rgb::Bytes(90, 200, 90)};
                for (int i = 0; i < 8; ++i) {
                    // Starting each wedge at the centre makes cairo add the straight line to the
                    // start of the arc, and closing the path adds the other radius. Four colours
                    // over eight wedges give opposite wedges the same colour.
                    cairo_move_to(cr, cx, cy);
                    cairo_arc(cr, cx, cy, r, 2 * kPi * i / 8, 2 * kPi * (i + 1) / 8);
                    cairo_close_path(cr);
                    SetColor(cr, wedges[i % 4]);
                    cairo_fill(cr);
                }
                cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
                cairo_set_line_width(cr, r * 0.1);
                SetColor(cr, kInk);
                cairo_stroke(cr);
                cairo_arc(cr, cx, cy, r * 0.16, 0, 2 * kPi);
                FillStroke(cr, kGold, kInk, r * 0.06);
                cairo_move_to(cr, cx - r * 0.16, cy - r * 1.1);
                cairo_line_to(cr, cx + r * 0.16, cy - r * 1.1);
                // The tip lies at 0.78 r, inside the rim, so the pointer overlaps the wheel. It is
                // drawn last for that reason.
                cairo_line_to(cr, cx, cy - r * 0.78);
                cairo_close_path(cr);
                FillStroke(cr, kWhite, kInk, r * 0.06);
            }),
            // Privacy consent: the consent dialogs' tick box and the tick drawn over it.
            S("UI", "consent_check_box", 64, 64, [](cairo_t* cr, double w, double h) {
                RoundRectPath(cr, w * 0.1, h * 0.1, w * 0.8, h * 0.8, w * 0.16);
                FillStroke(cr, kWhite, kInk, w * 0.07);
            }),
            S("UI", "consent_check_mark", 64, 64, [](cairo_t* cr, double w, double h) {
                cairo_move_to(cr, w * 0.2, h * 0.5);
                cairo_line_to(cr, w * 0.42, h * 0.72);
                cairo_line_to(cr, w * 0.84, h * 0.2);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_width(cr, w * 0.17);
                SetColor(cr, Rgb::Bytes(40, 150, 60));
                cairo_stroke(cr);
            }),

            // --- Shop: the coin store's remove-ads badge and the chest of its biggest coin pack.
            // "AD" on a red badge, struck through.
            S("UI", "icon_noads", 128, 128, IconBadge(btnRed, [](cairo_t* cr, double cx, double cy, double r) {
                OutlinedText(cr, "AD", cx, cy + r * 0.04, r * 0.78, kWhite, kInk, r * 0.12);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_move_to(cr, cx - r * 0.62, cy + r * 0.62);
                cairo_line_to(cr, cx + r * 0.62, cy - r * 0.62);
                // The bar is stroked over the text with its own dark outline, so it stays distinct
                // from the white letters it crosses.
                DoubleStroke(cr, kInk, r * 0.26, kWhite, r * 0.13);
            })),
            // An open wooden chest heaped with coins.
            S("UI", "coin_chest", 128, 128, [](cairo_t* cr, double w, double h) {
                const Rgb wood = Rgb::Bytes(176, 104, 48);
                // The lid, tipped back behind the heap.
                RoundRectPath(cr, w * 0.16, h * 0.12, w * 0.68, h * 0.22, h * 0.05);
                FillStroke(cr, wood.Darker(0.2), kInk, 3);
                const double heap[][2] = {{0.3, 0.42}, {0.5, 0.36}, {0.7, 0.42}, {0.4, 0.3},
                                          {0.6, 0.3},  {0.5, 0.46}, {0.24, 0.5}, {0.76, 0.5}};
                // Painted after the lid and before the front of the chest, so the coins cover the
                // lid and the box hides the lower part of the heap. Within the heap, later entries
                // lie on top.
                for (const auto& c : heap) CoinAt(cr, w * c[0], h * c[1], w * 0.13);
                BevelBox(cr, w * 0.12, h * 0.5, w * 0.76, h * 0.4, h * 0.06, wood, kInk);
                // The iron band and the lock.
                cairo_rectangle(cr, w * 0.12, h * 0.6, w * 0.76, h * 0.07);
                FillStroke(cr, Rgb::Bytes(120, 120, 135), kInk, 2);
                RoundRectPath(cr, w * 0.43, h * 0.56, w * 0.14, h * 0.16, h * 0.03);
                FillStroke(cr, kGold, kInk, 2.5);
            }),

            // ---- weekly challenge ------------------------------------------------------------
            // A slot not yet reachable: the map ball in slate grey.
            S("UI", "obj_levelball_lock", 96, 96, LevelBall(Rgb::Bytes(140, 144, 165))),
            // Offer popups.
            // The master bundle's heap: more coins than the expert's six, piled in three rows.
            S("UI", "coin_4", 128, 128, [](cairo_t* cr, double w, double h) {
                const double r = std::min(w, h) * 0.18;
                const double pos[][2] = {{0.22, 0.74}, {0.5, 0.76}, {0.78, 0.74}, {0.36, 0.56}, {0.64, 0.56},
                                         {0.16, 0.52}, {0.84, 0.52}, {0.5, 0.38}, {0.3, 0.36}, {0.7, 0.36}};
                // Goes from the last entry to the first, so the bottom row ends in front. The
                // start index has to match the ten places in `pos`.
                for (int i = 9; i >= 0; --i) CoinAt(cr, w * pos[i][0], h * pos[i][1], r);
            }),
            S("UI", "icon_check", 64, 64, [](cairo_t* cr, double w, double h) {
                cairo_move_to(cr, w * 0.14, h * 0.52);
                cairo_line_to(cr, w * 0.4, h * 0.78);
                cairo_line_to(cr, w * 0.88, h * 0.2);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                // The dark line is 0.26 w wide and the green one 0.15 w, which leaves an outline
                // of about 3.5 pixels on each side at 64 pixels.
                DoubleStroke(cr, kInk, w * 0.26, Rgb::Bytes(70, 200, 60), w * 0.15);
            }),

            // Level editor.
            // A board cell's background: a soft hexagon with a faint rim, dim enough that the
            // bubbles painted over it stay the eye's first stop.
            S("Ball", "editor_tile", B, B, [](cairo_t* cr, double w, double h) {
                const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.5;
                for (int i = 0; i < 6; ++i) {
                    // The offset of 30 degrees puts corners at the top and bottom and straight
                    // sides at left and right. At 128 pixels the hexagon is about 125 high and 109
                    // wide.
                    const double a = kPi / 6 + i * kPi / 3;
                    const double x = cx + std::cos(a) * r * 0.98, y = cy + std::sin(a) * r * 0.98;
                    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
                }
                cairo_close_path(cr);
                FillStroke(cr, Rgb::Bytes(60, 66, 100, 0.55), Rgb::Bytes(120, 130, 180, 0.7), r * 0.05);
            }),
            // The random colour: a grey glass bubble with a question mark.
            S("Ball", "editor_random", B, B, [](cairo_t* cr, double w, double h) {
                GlossySphere(cr, w / 2, h / 2, R(w, h), Rgb::Bytes(150, 150, 170));
                OutlinedText(cr, "?", w / 2, h / 2 + h * 0.02, h * 0.56, kWhite, kInk, h * 0.05);
            }),
            // The random pair: the grey bubble split by the two-colour seam, with its mark.
            S("Ball", "editor_random_duo", B, B, [](cairo_t* cr, double w, double h) {
                const double cx = w / 2, cy = h / 2, r = R(w, h);
                GlossySphere(cr, cx, cy, r, Rgb::Bytes(120, 120, 140));
                cairo_save(cr);
                // A straight cut through the middle, where HalfBubble() uses a wave. The lighter
                // sphere is drawn whole and clipped, so its shading continues that of the darker
                // one below.
                cairo_rectangle(cr, 0, 0, w, cy);
                cairo_clip(cr);
                GlossySphere(cr, cx, cy, r, Rgb::Bytes(190, 190, 205));
                cairo_restore(cr);
                cairo_move_to(cr, cx - r, cy);
                cairo_line_to(cr, cx + r, cy);
                cairo_set_line_width(cr, r * 0.06);
                SetColor(cr, kInk.Alpha(0.6));
                cairo_stroke(cr);
                OutlinedText(cr, "?", cx, cy + h * 0.02, h * 0.5, kWhite, kInk, h * 0.05);
            }),

            // --- Lucky spin and daily reward calendar -------------------------------------------
            // The wheel: eight wedges, slot i centred i x 45 degrees clockwise of the top, coin
            // slots (even) in warm tones and booster slots (odd) in cool ones, light enough for
            // dark counts; a gold rim with bulbs. The hub is a picture of its own that stays put.
            S("UI", "spin_wheel", 512, 512, [](cairo_t* cr, double w, double h) {
                const double cx = w / 2, cy = h / 2, rim = std::min(w, h) * 0.49, r = rim * 0.9;
                const Rgb wedges[] = {Rgb::Bytes(255, 226, 120), Rgb::Bytes(160, 214, 255), Rgb::Bytes(255, 190, 150),
                                      Rgb::Bytes(196, 240, 170), Rgb::Bytes(255, 226, 120), Rgb::Bytes(230, 190, 255),
                                      Rgb::Bytes(255, 190, 150), Rgb::Bytes(170, 236, 236)};
                cairo_arc(cr, cx, cy, rim, 0, 2 * kPi);
                FillStroke(cr, Rgb::Bytes(255, 186, 30), kInk, rim * 0.03);
                for (int i = 0; i < 8; ++i) {
                    // Slot 0 is centred on the top and each slot spans 22.5 degrees to either side
                    // of its middle. Anything placed over the wheel by slot number relies on this
                    // angle.
                    const double mid = -kPi / 2 + kPi / 4 * i;
                    cairo_move_to(cr, cx, cy);
                    cairo_arc(cr, cx, cy, r, mid - kPi / 8, mid + kPi / 8);
                    cairo_close_path(cr);
                    SetColor(cr, wedges[i]);
                    // Keeps the wedge's path so that its white border can be stroked from it. Each
                    // new wedge covers half of the border it shares with the one before.
                    cairo_fill_preserve(cr);
                    cairo_set_line_width(cr, r * 0.025);
                    SetColor(cr, kWhite);
                    cairo_stroke(cr);
                }
                // Drawn after the wedges so that the brown circle hides the outer ends of their
                // white borders.
                cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
                cairo_set_line_width(cr, r * 0.03);
                SetColor(cr, Rgb::Bytes(170, 90, 20));
                cairo_stroke(cr);
                for (int i = 0; i < 16; ++i) {
                    // Sixteen bulbs at 22.5 degree steps, offset by half a step, so none lies on a
                    // wedge's border or its middle line. They are centred between r and the rim,
                    // in a band about 25 pixels wide at 512.
                    const double a = kPi / 8 * i + kPi / 16;
                    cairo_arc(cr, cx + std::cos(a) * (rim + r) / 2, cy + std::sin(a) * (rim + r) / 2, rim * 0.032, 0,
                              2 * kPi);
                    FillStroke(cr, i % 2 ? kWhite : Rgb::Bytes(255, 250, 200), Rgb::Bytes(170, 90, 20), rim * 0.01);
                }
            }),
            // The pointer over the top of the wheel, its tip down.
            S("UI", "spin_pointer", 96, 128, [](cairo_t* cr, double w, double h) {
                const double cx = w / 2, r = w * 0.36;
                // The upper half circle runs from left to right, the line goes down to the tip and
                // closing the path draws the left flank, so the pointer is one outline shaped like
                // a drop.
                cairo_arc(cr, cx, r + 6, r, kPi, 2 * kPi);
                cairo_line_to(cr, cx, h - 6);
                cairo_close_path(cr);
                FillStroke(cr, Rgb::Bytes(235, 50, 70), kInk, 5);
                cairo_arc(cr, cx, r + 6, r * 0.38, 0, 2 * kPi);
                FillStroke(cr, kGold, kInk, 3);
            }),
            // The wheel's hub: a gold boss with a star.
            S("UI", "spin_hub", 128, 128, [](cairo_t* cr, double w, double h) {
                const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.42;
                cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
                FillStroke(cr, kGold, kInk, r * 0.1);
                // The shine is laid on before the star, so it brightens the gold alone and the
                // star keeps its flat colour.
                Highlight(cr, cx, cy, r, 0.6);
                StarPath(cr, cx, cy, r * 0.62, r * 0.28, 5);
                FillStroke(cr, Rgb::Bytes(255, 120, 40), kInk, r * 0.06);
            }),
            // The badge of a button that plays a rewarded video.
            S("UI", "icon_video", 64, 64, [](cairo_t* cr, double w, double h) {
                RoundRectPath(cr, 4, 10, w - 8, h - 20, 8);
                FillStroke(cr, Rgb::Bytes(235, 50, 70), kWhite, 3);
                // The triangle lies slightly to the right of the middle, from 0.4 w to 0.68 w, so
                // its weight is centred near 0.49 w.
                cairo_move_to(cr, w * 0.4, h * 0.33);
                cairo_line_to(cr, w * 0.68, h * 0.5);
                cairo_line_to(cr, w * 0.4, h * 0.67);
                cairo_close_path(cr);
                SetColor(cr, kWhite);
                cairo_fill(cr);
            }),
        };
        return t;
    }();
    return table;
}

}  // namespace ArtTool
