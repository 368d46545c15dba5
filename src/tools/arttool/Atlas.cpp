/*
 * Turns the sprite table into image files. Pack lays one collection out on shelves, WriteAtlas
 * paints the result with cairo and writes a PNG and its JSON, and WriteContactSheet reads the PNGs
 * back to draw labelled previews, so it has to run after WriteAtlas with the same output
 * directory. A PackedAtlas holds pointers to the collection and the sprite specs, so both must
 * outlive it. Output goes to a temporary name and is then renamed over the target.
 */
#include "tools/arttool/Atlas.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>

#include <nlohmann/json.hpp>

#include "tools/arttool/Paint.h"

namespace ArtTool {
namespace fs = std::filesystem;

namespace {

// Writes beside the target and renames, so a build never sees half a file.
bool ReplaceFile(const fs::path& tmp, const fs::path& target) {
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        std::fprintf(stderr, "plk_arttool: error: cannot place %s: %s\n", target.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// The caller keeps ownership of the surface. When the write fails, an existing target is left as
// it was.
bool WritePng(cairo_surface_t* s, const fs::path& target) {
    const fs::path tmp = target.string() + ".tmp";
    if (cairo_surface_write_to_png(s, tmp.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "plk_arttool: error: cannot write %s\n", tmp.c_str());
        return false;
    }
    return ReplaceFile(tmp, target);
}

}  // namespace

// With padding 2 and width 100, sprites of 60x40, 50x30 and 30x30 go like this: the first lands at
// (2,2); the second would end at 64 + 50 + 2 = 116, so it opens a shelf at y 2 + 40 + 2 = 44 and
// lands at (2,44); the third fits beside it at (54,44).
PackedAtlas Pack(const CollectionSpec& collection, const std::vector<SpriteSpec>& table, int padding) {
    PackedAtlas a;
    a.collection = &collection;
    std::vector<const SpriteSpec*> specs;
    for (const auto& s : table)
        if (s.collection == collection.name) specs.push_back(&s);
    // Only these indices are sorted, so specs and placed both stay in table order.
    std::vector<size_t> order(specs.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first keeps the shelves tight; stable, so the layout only moves when the table does.
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return specs[l]->height > specs[r]->height; });
    std::vector<Placement> placed(specs.size());
    int x = padding, y = padding, shelf = 0, width = collection.atlasWidth;
    for (size_t i : order) {
        const SpriteSpec* s = specs[i];
        // A sprite too wide for the atlas widens it: 120 pixels with padding 2 makes a width of
        // 124. It also means that a sprite at the start of a shelf always fits, so the test below
        // cannot leave an empty shelf behind.
        width = std::max(width, s->width + 2 * padding);
        if (x + s->width + padding > width) {
            x = padding;
            y += shelf + padding;
            shelf = 0;
        }
        placed[i] = {s, x, y};
        x += s->width + padding;
        // The tallest sprite so far sets how far down the next shelf starts.
        shelf = std::max(shelf, s->height);
    }
    a.width = width;
    // Adds the last shelf and rounds up to a multiple of 4: 76 stays 76 and 77 becomes 80. A
    // collection without sprites still gets a height of 4 with padding 2.
    a.height = (y + shelf + padding + 3) / 4 * 4;
    a.placements = std::move(placed);
    return a;
}

bool WriteAtlas(const PackedAtlas& atlas, const std::string& outDir) {
    const fs::path dir = fs::path(outDir) / "sprites";
    // The error code is not looked at here; a missing directory shows up when the PNG cannot be
    // written.
    std::error_code ec;
    fs::create_directories(dir, ec);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, atlas.width, atlas.height);
    cairo_t* cr = cairo_create(surface);
    const std::string& name = atlas.collection->name;

    nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
    for (const Placement& p : atlas.placements) {
        const SpriteSpec& s = *p.spec;
        // The clip keeps a paint function inside its own box and the translation lets it draw from
        // (0,0). Without the restore, clips would intersect from sprite to sprite and soon leave
        // nothing to draw on.
        cairo_save(cr);
        cairo_rectangle(cr, p.x, p.y, s.width, s.height);
        cairo_clip(cr);
        cairo_translate(cr, p.x, p.y);
        s.paint(cr, s.width, s.height);
        cairo_restore(cr);
        // A cairo context keeps its first error and ignores later drawing, so checking after each
        // sprite is what lets the message name the right one.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "plk_arttool: error: drawing %s/%s failed: %s\n", name.c_str(), s.name.c_str(),
                         cairo_status_to_string(cairo_status(cr)));
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            return false;
        }
        // In an atlas 76 high, a sprite 30 high at y 44 gets a rect y of 76 - 44 - 30 = 2.
        nlohmann::ordered_json j;
        j["name"] = s.name;
        // Atlas boxes count from the bottom-left corner.
        j["rect"] = {p.x, atlas.height - p.y - s.height, s.width, s.height};
        // A centred pivot and a zero border are left out, so a reader has to take those as the
        // defaults.
        if (s.pivot != std::array<double, 2>{0.5, 0.5}) j["pivot"] = {s.pivot[0], s.pivot[1]};
        if (s.border != std::array<int, 4>{0, 0, 0, 0}) j["border"] = s.border;
        sprites.push_back(std::move(j));
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    // One sprite a line, so a change to the table reads as a small diff of the output.
    nlohmann::ordered_json texture = {
        {"name", name}, {"image", "sprites/" + name + ".png"}, {"width", atlas.width}, {"height", atlas.height}};
    // The outer object is put together by hand to control the line breaks; dump() still does the
    // quoting and escaping of the values.
    std::string text = "{\n \"name\": " + nlohmann::ordered_json(name).dump() + ",\n \"texture\": " + texture.dump() +
                       ",\n \"pixelsPerUnit\": " + nlohmann::ordered_json(atlas.collection->pixelsPerUnit).dump() +
                       ",\n \"sprites\": [\n";
    // The last entry gets no comma, because JSON does not allow a trailing one.
    for (size_t i = 0; i < sprites.size(); ++i) text += "  " + sprites[i].dump() + (i + 1 < sprites.size() ? ",\n" : "\n");
    text += " ]\n}\n";

    const bool pngOk = WritePng(surface, dir / (name + ".png"));
    cairo_surface_destroy(surface);
    if (!pngOk) return false;
    const fs::path json = dir / (name + ".json");
    const fs::path tmp = json.string() + ".tmp";
    {
        // The enclosing block closes the stream before the file is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            std::fprintf(stderr, "plk_arttool: error: cannot write %s\n", tmp.c_str());
            return false;
        }
    }
    return ReplaceFile(tmp, json);
}

// The sheet's height is added up first and the drawing below advances y by the same amounts, so a
// new or changed section must be altered in both places. An atlas image that cannot be read back
// is reported and its sprites are left out, but the sheet is still written.
bool WriteContactSheet(const std::vector<PackedAtlas>& atlases, const std::string& outDir, const std::string& path) {
    const int cell = 150, thumb = 120, cols = 12, labelH = 26, headH = 44, margin = 16;
    int total = 0;
    // The division rounds up to whole rows: 13 sprites in 12 columns take (13 + 11) / 12 = 2 rows,
    // which is 44 + 2 * 176 = 396 pixels with the heading.
    for (const auto& a : atlases) total += headH + ((int(a.placements.size()) + cols - 1) / cols) * (cell + labelH);
    // A row of composed bubbles (the overlay kinds over a colour bubble, the halves over the
    // other colour), the way the board layers them.
    const std::vector<std::pair<std::string, std::string>> composed = {
        {"bbl_blue", "half_pink_ball"}, {"bbl_red", "hlaf_sky_ball"}, {"bbl_green", "bbl_morph"},
        {"bbl_orange", "bbl_plus"},     {"bbl_sky", "bbl_minus"},     {"bbl_pink", "bbl_chain"}};
    total += headH + cell + labelH;
    // Every bubble picture again at board size (64 pixels), where the glyphs must read.
    const int small = 64, smallStep = 70, smallCols = (cols * cell) / smallStep;
    int ballCount = 0;
    for (const auto& a : atlases)
        if (a.collection->name == "Ball") ballCount = static_cast<int>(a.placements.size());
    total += headH + ((ballCount + smallCols - 1) / smallCols) * smallStep;
    const int width = margin * 2 + cols * cell, height = total + margin * 2;

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    SetColor(cr, Rgb::Bytes(52, 54, 70));
    cairo_paint(cr);

    std::map<std::string, cairo_surface_t*> images;
    std::map<std::string, const PackedAtlas*> byName;
    for (const auto& a : atlases) {
        const fs::path png = fs::path(outDir) / "sprites" / (a.collection->name + ".png");
        cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
        // Cairo reports a failed load through the surface's status, not a null pointer. Storing
        // null here is the mark that drawSprite and the clean-up loop test for.
        if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "plk_arttool: error: cannot read back %s\n", png.c_str());
            cairo_surface_destroy(img);
            img = nullptr;
        }
        images[a.collection->name] = img;
        byName[a.collection->name] = &a;
    }

    // Shrinks a sprite to fit the box but never enlarges it, then centres it. A 240x120 sprite in
    // a box of 120 gets scale 0.5, is drawn 120x60 and sits 30 below the box's top.
    auto drawSprite = [&](const PackedAtlas& a, const Placement& p, double x, double y, double box) {
        cairo_surface_t* img = images[a.collection->name];
        if (!img) return;
        const double scale = std::min(1.0, box / std::max(p.spec->width, p.spec->height));
        const double w = p.spec->width * scale, h = p.spec->height * scale;
        cairo_save(cr);
        cairo_translate(cr, x + (box - w) / 2, y + (box - h) / 2);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        cairo_scale(cr, scale, scale);
        // The offset brings the sprite's corner in the atlas to the origin. It is in atlas pixels,
        // so the source must be set after the scale; the clip above hides the neighbouring
        // sprites.
        cairo_set_source_surface(cr, img, -p.x, -p.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    // A pattern of 8 by 8 squares behind the sprite makes its transparent parts visible.
    auto checker = [&](double x, double y, double s) {
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
                cairo_rectangle(cr, x + i * s / 8, y + j * s / 8, s / 8, s / 8);
                SetColor(cr, (i + j) % 2 ? Rgb::Bytes(92, 94, 112) : Rgb::Bytes(112, 114, 134));
                cairo_fill(cr);
            }
    };
    // Shortens a name until it fits the cell. Each pass drops four characters and adds two dots,
    // so "bbl_orange" becomes "bbl_or.." and then "bbl_..". The size test ends the loop for very
    // short text. The font set here must match the one PlainText uses, or the measured width would
    // be wrong.
    auto label = [&](const std::string& text, double x, double y) {
        std::string t = text;
        while (t.size() > 3) {
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, 12);
            cairo_text_extents_t e;
            cairo_text_extents(cr, t.c_str(), &e);
            if (e.x_advance <= cell - 6) break;
            t = t.substr(0, t.size() - 4) + "..";
        }
        PlainText(cr, t, x, y, 12, Rgb::Bytes(235, 235, 245));
    };

    double y = margin;
    for (const auto& a : atlases) {
        PlainText(cr,
                  a.collection->name + "  (" + std::to_string(a.width) + " x " + std::to_string(a.height) + ", " +
                      std::to_string(a.placements.size()) + " sprites)",
                  margin, y + 30, 22, Rgb::Bytes(255, 220, 120), true);
        y += headH;
        for (size_t i = 0; i < a.placements.size(); ++i) {
            // The remainder picks the column and the whole division the row, so index 13 lands in
            // column 1 of row 1.
            const double x = margin + (i % cols) * cell;
            const double cy = y + (i / cols) * (cell + labelH);
            checker(x + (cell - thumb) / 2.0, cy + (cell - thumb) / 2.0, thumb);
            drawSprite(a, a.placements[i], x + (cell - thumb) / 2.0, cy + (cell - thumb) / 2.0, thumb);
            label(a.placements[i].spec->name, x + 6, cy + cell + 12);
        }
        y += ((int(a.placements.size()) + cols - 1) / cols) * (cell + labelH);
    }
    PlainText(cr, "Ball, layered as on the board", margin, y + 30, 22, Rgb::Bytes(255, 220, 120), true);
    y += headH;
    if (auto it = byName.find("Ball"); it != byName.end()) {
        const PackedAtlas& ball = *it->second;
        auto find = [&](const std::string& n) -> const Placement* {
            for (const auto& p : ball.placements)
                if (p.spec->name == n) return &p;
            return nullptr;
        };
        for (size_t i = 0; i < composed.size(); ++i) {
            const double x = margin + i * cell + (cell - thumb) / 2.0, cy = y + (cell - thumb) / 2.0;
            checker(x, cy, thumb);
            // The order matters: the second picture is painted over the first. A name that is not
            // in the atlas is skipped.
            for (const std::string& n : {composed[i].first, composed[i].second})
                if (const Placement* p = find(n)) drawSprite(ball, *p, x, cy, thumb);
            label(composed[i].first + "+" + composed[i].second.substr(0, 8), margin + i * cell + 6, y + cell + 12);
        }
    }
    y += cell + labelH;
    PlainText(cr, "Ball at board size (64 px)", margin, y + 30, 22, Rgb::Bytes(255, 220, 120), true);
    y += headH;
    if (auto it = byName.find("Ball"); it != byName.end()) {
        const PackedAtlas& ball = *it->second;
        for (size_t i = 0; i < ball.placements.size(); ++i) {
            const double x = margin + (i % smallCols) * smallStep, cy = y + (i / smallCols) * smallStep;
            SetColor(cr, Rgb::Bytes(70, 60, 140));
            cairo_rectangle(cr, x, cy, small, small);
            cairo_fill(cr);
            drawSprite(ball, ball.placements[i], x, cy, small);
        }
    }

    cairo_destroy(cr);
    // The map owns these surfaces, so they are released only after the last drawSprite call.
    for (auto& [n, img] : images)
        if (img) cairo_surface_destroy(img);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const bool ok = WritePng(sheet, path);
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace ArtTool
