/*
 * Turns the level data tree into JSON text and back. Writing goes through the ToJson overloads,
 * which build ordered JSON from the top object down, set holder keys on the way and hand linked
 * lists to a write callback, leaving the link name in their place. Reading parses the text and
 * goes through the FromJson overloads, which fill freshly made objects and follow links through a
 * read callback. A member that is absent leaves its field as it was. Errors travel as exceptions,
 * with the member's path where the type is wrong, up to the public readers, which catch them and
 * return an empty result.
 */
#include "data/TextForm.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Data {
namespace {

using Json = nlohmann::ordered_json;

// An indent of 1 with a tab character gives one tab per nesting level, and -1 puts all on one
// line. The replace handler swaps invalid UTF-8 for the replacement character, where the default
// handler would throw in the middle of a write.
std::string Dump(const Json& j, bool pretty) {
    return pretty ? j.dump(1, '\t', false, Json::error_handler_t::replace)
                  : j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------------
// Writing

Json Str(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// Keeps a missing list apart from an empty one: the first becomes null, the second [].
Json Ints(const std::optional<std::vector<int32_t>>& a) {
    if (!a) return nullptr;
    Json j = Json::array();
    for (int32_t v : *a) j.push_back(v);
    return j;
}

// Writes a list of objects by calling `each` with the element and its position. A null element
// becomes a JSON null instead of being dropped, so later elements keep their positions, which the
// keys of levels are built from.
template <class T, class F>
Json Objects(const std::optional<std::vector<std::shared_ptr<T>>>& a, F&& each) {
    if (!a) return nullptr;
    Json j = Json::array();
    for (size_t i = 0; i < a->size(); ++i) {
        const auto& e = (*a)[i];
        j.push_back(e ? each(*e, i) : Json(nullptr));
    }
    return j;
}

Json ToJson(const Bubble& b) { return Json{{"x", b.x}, {"y", b.y}, {"c", b.c}, {"t", b.t}}; }

Json ToJson(const BoardCondition& b) {
    Json j = Json::object();
    j["color"] = Ints(b.color);
    j["startColor"] = Ints(b.startColor);
    j["starScore"] = Ints(b.starScore);
    j["moveCount"] = b.moveCount;
    return j;
}

// Takes the level by non-const reference because writing changes it: the key is replaced by `path`
// before the members are collected, so the text and the object hold the same key.
Json ToJson(Level& l, const std::string& path) {
    l.key = path;
    Json j = Json::object();
    j["key"] = Str(l.key);
    j["author"] = Str(l.author);
    j["index"] = l.index;
    j["num"] = l.num;
    j["bubbles"] = Objects(l.bubbles, [](const Bubble& b, size_t) { return ToJson(b); });
    j["boardCondition"] = l.boardCondition ? ToJson(*l.boardCondition) : Json(nullptr);
    j["d"] = l.d;
    j["levelNumber"] = l.levelNumber;
    return j;
}

// An empty path adds no dot: "" and "userdata" give "userdata", while "packages" and "2" give
// "packages.2".
std::string Join(const std::string& path, const std::string& part) { return path.empty() ? part : path + "." + part; }

// Writes the package's levels out through `write` while building its JSON, so a levels file goes
// out before the text of the list that holds the package.
Json ToJson(Package& p, const std::string& path, const TextForm::WriteFn& write) {
    p.key = path;
    Json j = Json::object();
    j["key"] = Str(p.key);
    j["name"] = Str(p.name);
    j["levelCount"] = p.levelCount;
    // A missing list is written as null with no file. An empty list still gets a file, holding [],
    // and a link to it.
    if (!p.levels) {
        j["levels"] = nullptr;
    } else {
        // For a package at "packages.E1" the levels get the keys "packages.E1.levels.0",
        // "packages.E1.levels.1" and so on, and the link is "E1_package".
        const std::string levelsPath = Join(path, "levels");
        Json levels = Objects(p.levels, [&](Level& l, size_t i) { return ToJson(l, Join(levelsPath, std::to_string(i))); });
        const std::string link = p.name.value_or("") + "_package";
        write(link, Dump(levels, true));
        j["levels"] = link;
    }
    j["index"] = p.index;
    return j;
}

Json ToJson(const RewardItem& r) { return Json{{"count", r.count}, {"id", Str(r.id)}}; }
Json ToJson(const CollectBlock& c) { return Json{{"blockNumber", c.blockNumber}, {"color", c.color}}; }

Json ToJson(const WeekendQuest& q) {
    Json j = Json::object();
    j["index"] = q.index;
    j["quantity"] = q.quantity;
    j["rewardItems"] = Objects(q.rewardItems, [](const RewardItem& r, size_t) { return ToJson(r); });
    return j;
}

// The quest types have no key to set, so their writers take const references and need no path.
Json ToJson(const WeekendQuests& w) {
    Json j = Json::object();
    j["index"] = w.index;
    j["name"] = Str(w.name);
    j["collectBlocks"] = Objects(w.collectBlocks, [](const CollectBlock& c, size_t) { return ToJson(c); });
    j["quests"] = Objects(w.quests, [](const WeekendQuest& q, size_t) { return ToJson(q); });
    return j;
}

// ---------------------------------------------------------------------------------------------
// Reading. A member of the wrong type throws TypeError with the member's path; the public
// readers turn it into an error result.

struct TypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// State shared by the root and package readers during one ReadRoot call. It points at the caller's
// callback and error object, so it must not outlive that call.
struct Ctx {
    const TextForm::ReadFn* read = nullptr;  // null: links are not followed
    std::string file;                        // the file being read ("" for the root text)
    TextForm::Error* error = nullptr;
};

// Being noreturn lets ToInt end in a call to it without a return value. A text in place of a count
// gives, for example, "member packages.0.levelCount is not an integer".
[[noreturn]] void Bad(const std::string& path, const char* expected) {
    throw TypeError("member " + path + " is not " + expected);
}

// Null means the member is absent; a member holding a JSON null gives a pointer to that null
// value, and the readers treat the two differently. The pointer refers into `obj` and is good only
// while that lives unchanged.
const Json* Member(const Json& obj, const char* name) {
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}

// Accepts whole numbers that fit 32 bits and throws for the rest, so nothing is cut off silently.
int32_t ToInt(const Json& v, const std::string& at) {
    // The unsigned test comes first because the library also counts unsigned values as integers.
    // Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check below.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) Bad(at, "a 32-bit integer");
        return static_cast<int32_t>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            Bad(at, "a 32-bit integer");
        return static_cast<int32_t>(i);
    }
    // Reached by values such as 2.0, "2", true and null: a number written with a fraction is not
    // taken as an integer even when it is whole.
    Bad(at, "an integer");
}

// An absent member keeps the value in `out`, but a null one throws, since an int has no empty
// state.
void ReadInt(const Json& obj, const char* name, int32_t& out, const std::string& path) {
    if (const Json* v = Member(obj, name)) out = ToInt(*v, Join(path, name));
}

// Three outcomes besides the error: absent keeps `out`, null clears it and a string replaces it.
void ReadStr(const Json& obj, const char* name, std::optional<std::string>& out, const std::string& path) {
    const Json* v = Member(obj, name);
    if (!v) return;
    if (v->is_null()) {
        out.reset();
    } else if (v->is_string()) {
        out = v->get<std::string>();
    } else {
        Bad(Join(path, name), "a string");
    }
}

// Collects into a local list and moves it over at the end, so a bad element throws before `out` is
// touched.
void ReadInts(const Json& obj, const char* name, std::optional<std::vector<int32_t>>& out, const std::string& path) {
    const Json* v = Member(obj, name);
    if (!v) return;
    const std::string at = Join(path, name);
    if (v->is_null()) {
        out.reset();
        return;
    }
    if (!v->is_array()) Bad(at, "an array");
    std::vector<int32_t> values;
    values.reserve(v->size());
    for (size_t i = 0; i < v->size(); ++i) values.push_back(ToInt((*v)[i], Join(at, std::to_string(i))));
    out = std::move(values);
}

// Reads a list from the value itself rather than from a member, so it serves followed links and a
// bare level list as well. The old list is replaced only once each element has been read.
template <class T, class F>
void ReadObjects(const Json& v, std::optional<std::vector<std::shared_ptr<T>>>& out, const std::string& at, F&& each) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!v.is_array()) Bad(at, "an array");
    std::vector<std::shared_ptr<T>> elements;
    elements.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        // Error paths use array positions, also for packages: a bad level is reported under
        // "packages.0.levels.2" though its written key would be "packages.E1.levels.2".
        const std::string ep = Join(at, std::to_string(i));
        if (e.is_null()) {
            // A null element keeps its place, so the positions match those in the text.
            elements.push_back(nullptr);
            continue;
        }
        if (!e.is_object()) Bad(ep, "an object");
        auto obj = std::make_shared<T>();
        each(e, *obj, ep);
        elements.push_back(std::move(obj));
    }
    out = std::move(elements);
}

// For lists that cannot be linked: a string here fails as "not an array" instead of being taken
// for a link name.
template <class T, class F>
void ReadObjectsMember(const Json& obj, const char* name, std::optional<std::vector<std::shared_ptr<T>>>& out,
                       const std::string& path, F&& each) {
    const Json* v = Member(obj, name);
    if (v) ReadObjects(*v, out, Join(path, name), each);
}

void FromJson(const Json& j, Bubble& b, const std::string& path) {
    ReadInt(j, "x", b.x, path);
    ReadInt(j, "y", b.y, path);
    ReadInt(j, "c", b.c, path);
    ReadInt(j, "t", b.t, path);
}

void FromJson(const Json& j, BoardCondition& b, const std::string& path) {
    ReadInts(j, "color", b.color, path);
    ReadInts(j, "startColor", b.startColor, path);
    ReadInts(j, "starScore", b.starScore, path);
    ReadInt(j, "moveCount", b.moveCount, path);
}

// The key is taken from the text as it stands; `path` serves only for error messages and does not
// set it.
void FromJson(const Json& j, Level& l, const std::string& path) {
    ReadStr(j, "key", l.key, path);
    ReadStr(j, "author", l.author, path);
    ReadInt(j, "index", l.index, path);
    ReadInt(j, "num", l.num, path);
    ReadObjectsMember(j, "bubbles", l.bubbles, path, [](const Json& e, Bubble& b, const std::string& p) { FromJson(e, b, p); });
    if (const Json* bc = Member(j, "boardCondition")) {
        // A null board condition keeps the level's own: every level has its rules.
        if (!bc->is_null()) {
            if (!bc->is_object()) Bad(Join(path, "boardCondition"), "an object");
            // An existing condition is filled in place, so members missing from the text keep the
            // values it had.
            if (!l.boardCondition) l.boardCondition = std::make_shared<BoardCondition>();
            FromJson(*bc, *l.boardCondition, Join(path, "boardCondition"));
        }
    }
    ReadInt(j, "d", l.d, path);
    ReadInt(j, "levelNumber", l.levelNumber, path);
}

// Turns the parser's byte offset into a line and column, both counted from 1. `text` must be the
// very text that was parsed. The file name is cleared, so a caller with a linked file sets it
// afterwards.
void SetParseError(TextForm::Error* error, const Json::parse_error& e, std::string_view text) {
    if (!error) return;
    error->parse = true;
    error->message = e.what();
    error->file.clear();
    int line = 1, column = 0;
    const size_t stop = e.byte == 0 ? 0 : std::min(static_cast<size_t>(e.byte - 1), text.size());
    for (size_t i = 0; i < stop; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    error->line = line;
    error->column = column + 1;
}

// A linked member: the link name of a file holding the member's value, or the value itself.
// Answers the value to read, which `storage` keeps alive.
const Json* FollowLink(const Json& v, const std::string& at, Ctx& ctx, Json& storage, std::string& file) {
    // Any value but a string is used in place, null included, which then clears the list in
    // ReadObjects.
    if (!v.is_string()) return &v;
    const std::string link = v.get<std::string>();
    // Tests both the pointer and the function behind it, since calling an empty std::function
    // would throw std::bad_function_call, with no member path in its message.
    if (!ctx.read || !*ctx.read) Bad(at, "an array (links are not followed here)");
    std::string why;
    std::optional<std::string> text = (*ctx.read)(link, &why);
    if (!text) {
        throw TypeError("linked file " + link + " of member " + at + " cannot be read" +
                        (why.empty() ? std::string() : ": " + why));
    }
    try {
        storage = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        // The position is worked out here because only this function has the linked text; ReadRoot
        // holds just the root's.
        SetParseError(ctx.error, e, *text);
        // Must follow SetParseError, which clears the file. The name set here tells ReadRoot to
        // leave the position alone when the rethrown error arrives there.
        if (ctx.error) ctx.error->file = link;
        throw;
    }
    // One step only: a linked file must hold the value itself and not the name of another file.
    if (storage.is_string()) Bad(at, "an array (a linked file holds a link)");
    file = link;
    return &storage;
}

// levelCount is stored as given and not compared with the number of levels read.
void FromJson(const Json& j, Package& p, const std::string& path, Ctx& ctx) {
    ReadStr(j, "key", p.key, path);
    ReadStr(j, "name", p.name, path);
    ReadInt(j, "levelCount", p.levelCount, path);
    if (const Json* v = Member(j, "levels")) {
        // Must stay alive until ReadObjects is done, because `value` points into it when the
        // levels came from a linked file.
        Json storage;
        std::string file;
        const std::string at = Join(path, "levels");
        const Json* value = FollowLink(*v, at, ctx, storage, file);
        ReadObjects(*value, p.levels, at, [](const Json& e, Level& l, const std::string& ep) { FromJson(e, l, ep); });
    }
    ReadInt(j, "index", p.index, path);
}

void FromJson(const Json& j, RewardItem& r, const std::string& path) {
    ReadInt(j, "count", r.count, path);
    ReadStr(j, "id", r.id, path);
}

void FromJson(const Json& j, CollectBlock& c, const std::string& path) {
    ReadInt(j, "blockNumber", c.blockNumber, path);
    ReadInt(j, "color", c.color, path);
}

void FromJson(const Json& j, WeekendQuest& q, const std::string& path) {
    ReadInt(j, "index", q.index, path);
    ReadInt(j, "quantity", q.quantity, path);
    ReadObjectsMember(j, "rewardItems", q.rewardItems, path,
                      [](const Json& e, RewardItem& r, const std::string& p) { FromJson(e, r, p); });
}

void FromJson(const Json& j, WeekendQuests& w, const std::string& path) {
    ReadInt(j, "index", w.index, path);
    ReadStr(j, "name", w.name, path);
    ReadObjectsMember(j, "collectBlocks", w.collectBlocks, path,
                      [](const Json& e, CollectBlock& c, const std::string& p) { FromJson(e, c, p); });
    ReadObjectsMember(j, "quests", w.quests, path,
                      [](const Json& e, WeekendQuest& q, const std::string& p) { FromJson(e, q, p); });
}

void FromJson(const Json& j, Root& r, Ctx& ctx) {
    if (const Json* u = Member(j, "userdata")) {
        // A null member keeps the user data that Root creates for itself, so a root read from text
        // has one either way.
        if (!u->is_null()) {
            if (!u->is_object()) Bad("userdata", "an object");
            if (!r.userdata) r.userdata = std::make_shared<UserData>();
            ReadStr(*u, "key", r.userdata->key, "userdata");
        }
    }
    if (const Json* v = Member(j, "packages")) {
        Json storage;
        std::string file;
        const Json* value = FollowLink(*v, "packages", ctx, storage, file);
        // Captures the context because each package may link to a levels file of its own; the
        // quests below need none.
        ReadObjects(*value, r.packages, "packages",
                    [&](const Json& e, Package& p, const std::string& ep) { FromJson(e, p, ep, ctx); });
    }
    if (const Json* v = Member(j, "weekendQuests")) {
        Json storage;
        std::string file;
        const Json* value = FollowLink(*v, "weekendQuests", ctx, storage, file);
        ReadObjects(*value, r.weekendQuests, "weekendQuests",
                    [](const Json& e, WeekendQuests& w, const std::string& ep) { FromJson(e, w, ep); });
    }
}

}  // namespace

// With packages E1 and E2 the calls to `write` are "E1_package", "E2_package", "packages" and
// "weekendQuests", and the root text is returned last. A missing list makes no call and is written
// as null.
std::string TextForm::WriteRoot(Root& root, const WriteFn& write) {
    Json j = Json::object();
    if (root.userdata) {
        root.userdata->key = "userdata";
        j["userdata"] = Json{{"key", Str(root.userdata->key)}};
    } else {
        j["userdata"] = nullptr;
    }
    if (!root.packages) {
        j["packages"] = nullptr;
    } else {
        // Packages are keyed by name and not by position, so the index that Objects passes goes
        // unused.
        Json packages = Objects(root.packages, [&](Package& p, size_t) {
            return ToJson(p, "packages." + p.name.value_or(""), write);
        });
        write("packages", Dump(packages, true));
        j["packages"] = "packages";
    }
    if (!root.weekendQuests) {
        j["weekendQuests"] = nullptr;
    } else {
        Json quests = Objects(root.weekendQuests, [](const WeekendQuests& w, size_t) { return ToJson(w); });
        write("weekendQuests", Dump(quests, true));
        j["weekendQuests"] = "weekendQuests";
    }
    return Dump(j, true);
}

std::shared_ptr<Root> TextForm::ReadRoot(std::string_view text, const ReadFn& read, Error* error) {
    Ctx ctx;
    ctx.read = &read;
    ctx.error = error;
    try {
        Json j = Json::parse(text.begin(), text.end());
        // Member lookups on a value that is not an object find nothing, so without this check a
        // text such as [] would give a default root instead of an error.
        if (!j.is_object()) throw TypeError("the root text is not a JSON object");
        auto root = std::make_shared<Root>();
        FromJson(j, *root, ctx);
        return root;
    } catch (const Json::parse_error& e) {
        if (error) {
            // A linked file's error already carries its own position.
            if (!(error->parse && !error->file.empty())) SetParseError(error, e, text);
        }
    } catch (const std::exception& e) {
        // Errors other than syntax errors have no place in the text, so line and column are 0 and
        // the message carries the path. An exception from the read callback also ends here if it
        // derives from std::exception.
        if (error) {
            error->parse = false;
            error->message = e.what();
            error->line = 0;
            error->column = 0;
        }
    }
    return nullptr;
}

// Replaces the key the level had in the tree, so writing the root again is what restores its full
// path.
std::string TextForm::WriteLevel(Level& level, bool pretty) { return Dump(ToJson(level, ""), pretty); }

// Null levels keep their place: a level, a null and a level are written with the keys "0" and "2"
// around a null.
std::string TextForm::WriteLevels(const std::vector<std::shared_ptr<Level>>& levels, bool pretty) {
    Json j = Json::array();
    for (size_t i = 0; i < levels.size(); ++i) {
        j.push_back(levels[i] ? ToJson(*levels[i], std::to_string(i)) : Json(nullptr));
    }
    return Dump(j, pretty);
}

// Syntax and type errors both end up as message text alone, without the separate line and column
// that ReadRoot gives.
std::shared_ptr<Level> TextForm::ReadLevel(std::string_view text, std::string* error) {
    try {
        Json j = Json::parse(text.begin(), text.end());
        if (!j.is_object()) throw TypeError("a level is not a JSON object");
        auto level = std::make_shared<Level>();
        FromJson(j, *level, "");
        return level;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return nullptr;
}

std::optional<std::vector<std::shared_ptr<Level>>> TextForm::ReadLevels(std::string_view text, std::string* error) {
    try {
        Json j = Json::parse(text.begin(), text.end());
        // Also turns away a bare null, which ReadObjects would accept as a missing list. An empty
        // result therefore means failure, and [] gives an empty list.
        if (!j.is_array()) throw TypeError("a level list is not a JSON array");
        std::optional<std::vector<std::shared_ptr<Level>>> levels;
        // The empty start path makes error paths begin with the position, such as "3.num".
        ReadObjects(j, levels, "", [](const Json& e, Level& l, const std::string& p) { FromJson(e, l, p); });
        return levels;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

}  // namespace Data
