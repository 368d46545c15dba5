#pragma once
// Where the JSON layer reads and writes text files and keeps progress records.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class IJsonFileSystem {
public:
    virtual ~IJsonFileSystem() = default;
    // The text of a text file, or none (with the reason in `error` when given).
    virtual std::optional<std::string> Read(const std::string& path, std::string* error) = 0;
    // Writes a text file; false when it was not written.
    virtual bool Write(const std::string& path, const std::string& content) = 0;
    // The stored text of a record; empty when none.
    virtual std::string LoadContext(const std::string& key) = 0;
    virtual void SaveContext(const std::string& key, const std::string& content) = 0;
};

// The installed file system. Every forwarder installs a ResourceFileSystem first when none is
// installed yet, so a record read before any data load still works.
class JsonFileSystem {
public:
    static bool HasVaileFileSystem();
    static void SetFileSystem(std::shared_ptr<IJsonFileSystem> fs);
    static std::shared_ptr<IJsonFileSystem> Get();  // installs the default when none

    static std::optional<std::string> Read(const std::string& path, std::string* error = nullptr);
    static bool Write(const std::string& path, const std::string& content);
    static std::string LoadContext(const std::string& key);
    static void SaveContext(const std::string& key, const std::string& content);
};

// The game's file system: text files under the data folder's "/Data/text/<subPath>/", records
// in the key-value store (saved without a flush). It never writes text files. Both file
// systems turn only confined names into paths (no absolute paths, "..", or backslashes): the
// names come from the files themselves.
class ResourceFileSystem : public IJsonFileSystem {
public:
    static std::string subPath;  // the active data set's sub-folder (set with the postfix)

    std::optional<std::string> Read(const std::string& path, std::string* error) override;
    bool Write(const std::string& path, const std::string& content) override;
    std::string LoadContext(const std::string& key) override;
    void SaveContext(const std::string& key, const std::string& content) override;
};

// The data tools' file system: text files under "<root>/<subPath>/<path>.txt" (read and
// written), records kept in memory.
class FolderFileSystem : public IJsonFileSystem {
public:
    explicit FolderFileSystem(std::string root) : root_(std::move(root)) {}

    std::optional<std::string> Read(const std::string& path, std::string* error) override;
    bool Write(const std::string& path, const std::string& content) override;
    std::string LoadContext(const std::string& key) override;
    void SaveContext(const std::string& key, const std::string& content) override;

    const std::string& root() const { return root_; }
    std::string FilePath(const std::string& path) const;  // "" when the name is refused

    // Writes `bytes` beside `file` and renames the result into place, so a reader never sees
    // half a file. False, with the reason in `error`, when it was not written.
    static bool WriteReplacing(const std::string& file, std::string_view bytes, std::string& error);

private:
    std::string root_;
    std::map<std::string, std::string> records_;
};
