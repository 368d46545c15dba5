#pragma once
// The JSON text form of the level data, for the data tools and the level editor.
//
// Every stored and run-time field of every object is a member, in declaration order, except
// the root's current package and level. Three members are links to files of their own:
// Root::packages -> "packages", Root::weekendQuests -> "weekendQuests" and Package::levels ->
// "<name>_package"; the member then holds the link name. Before a record holder (level,
// package, user data) is written its key is set to its path in the document: member names and
// array positions joined by ".", a package named by its name ("packages.E1.levels.2").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Root.h"

namespace Data {

class TextForm {
public:
    // Writes a linked file; answers false when it could not be written.
    using WriteFn = std::function<bool(const std::string& name, const std::string& text)>;
    // Reads a linked file; none (with a message in `error`) when it cannot be read.
    using ReadFn = std::function<std::optional<std::string>(const std::string& name, std::string* error)>;

    struct Error {
        bool parse = false;  // a JSON syntax error (line and column known)
        std::string message;
        std::string file;  // the file the error was found in (the link name, or "" for the root text)
        int line = 0;
        int column = 0;
    };

    // The pretty (tab-indented) text of the root; the linked files go out through `write`
    // first, in document order. Sets the keys of every holder in the tree.
    static std::string WriteRoot(Root& root, const WriteFn& write);
    // Parses the root text, following links through `read`. Null on any error.
    static std::shared_ptr<Root> ReadRoot(std::string_view text, const ReadFn& read, Error* error);

    // The editor's level form: compact JSON of one level (its key set to "") or of a list of
    // levels (keys "0", "1", ...). The readers give null on any error.
    static std::string WriteLevel(Level& level, bool pretty = false);
    static std::string WriteLevels(const std::vector<std::shared_ptr<Level>>& levels, bool pretty = false);
    static std::shared_ptr<Level> ReadLevel(std::string_view text, std::string* error = nullptr);
    static std::optional<std::vector<std::shared_ptr<Level>>> ReadLevels(std::string_view text,
                                                                         std::string* error = nullptr);
};

}  // namespace Data
