// plk_arttool: the game's placeholder art, drawn at build time.
//   plk_arttool --out DIR [--sheet FILE] [--list]
//       draws every sprite of the table (SpriteTable.cpp) into one atlas per collection and
//       writes DIR/sprites/<collection>.png and .json; --sheet also writes a labelled contact
//       sheet of all sprites; --list prints "collection/sprite" lines and draws nothing.
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "tools/arttool/Atlas.h"
#include "tools/arttool/SpriteTable.h"

int main(int argc, char** argv) {
    CLI::App app{"Draws the game's sprite atlases"};
    std::string out, sheet;
    bool list = false;
    app.add_option("--out", out, "the generated resources folder");
    app.add_option("--sheet", sheet, "where to write the contact sheet PNG");
    app.add_flag("--list", list, "print the sprite names only");
    CLI11_PARSE(app, argc, argv);

    const auto& table = ArtTool::SpriteTable();
    if (list) {
        for (const auto& s : table) std::printf("%s/%s\n", s.collection.c_str(), s.name.c_str());
        return 0;
    }
    if (out.empty()) {
        std::fprintf(stderr, "plk_arttool: error: --out is required\n");
        return 2;
    }
    // A table mistake (a sprite of no collection, a repeated name, an empty size) would only
    // show as a missing picture at run time; refuse it here.
    std::set<std::string> collections, seen;
    for (const auto& c : ArtTool::Collections()) collections.insert(c.name);
    for (const auto& s : table) {
        const std::string key = s.collection + "/" + s.name;
        if (!collections.count(s.collection) || !seen.insert(key).second || s.width <= 0 || s.height <= 0 || !s.paint) {
            std::fprintf(stderr, "plk_arttool: error: bad table entry %s\n", key.c_str());
            return 1;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<ArtTool::PackedAtlas> atlases;
    for (const auto& c : ArtTool::Collections()) {
        atlases.push_back(ArtTool::Pack(c, table));
        if (!ArtTool::WriteAtlas(atlases.back(), out)) return 1;
    }
    if (!sheet.empty() && !ArtTool::WriteContactSheet(atlases, out, sheet)) return 1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("plk_arttool: %zu sprites in %zu atlases (", table.size(), atlases.size());
    for (size_t i = 0; i < atlases.size(); ++i)
        std::printf("%s%s %dx%d", i ? ", " : "", atlases[i].collection->name.c_str(), atlases[i].width, atlases[i].height);
    std::printf(") in %.0f ms\n", ms);
    // Font caches live until the process ends; handing them back keeps the sanitised build's
    // leak check about our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
