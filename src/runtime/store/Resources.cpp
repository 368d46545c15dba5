/*
 * Logical names are turned into files under a list of roots, and the loaders build on each other:
 * ResolvePath checks the name and picks the file, LoadText reads it, LoadJson parses it, and
 * LoadSettings turns any failure into an empty object. A missing file is not logged, but an
 * unreadable or malformed one is. Templates are separate from files: a registry, guarded by a
 * mutex, maps names to builder functions.
 */
#include "runtime/store/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Product.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace fs = std::filesystem;

namespace {

std::vector<std::string>& RootList() {
    static std::vector<std::string> roots;
    return roots;
}

// Tried in this order after the name itself has been given no extension of its own.
constexpr const char* kExtensions[] = {".json", ".txt", ".bytes", ""};

template <class Out>
bool ReadFile(const std::string& path, Out& out) {
    // Binary mode keeps the bytes as they are, so the size found by seeking to the end matches
    // what is read.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // tellg gives -1 on failure, which must be caught before the cast to an unsigned size.
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    // An empty file skips the read and succeeds with empty output.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) return false;
    return true;
}

struct TemplateRegistry {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, Templates::Builder, std::less<>> builders;
};

TemplateRegistry& Registry() {
    static TemplateRegistry r;
    return r;
}

}  // namespace

void Resources::SetRoots(std::vector<std::string> roots) { RootList() = std::move(roots); }
void Resources::AddRoot(std::string root) { RootList().push_back(std::move(root)); }
const std::vector<std::string>& Resources::Roots() { return RootList(); }

void Resources::UseDefaultRoots() {
    std::error_code ec;
    // On Linux this link points to the running binary. The error_code overload reports failure
    // without throwing, and the build-tree roots are used then.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = exe.parent_path() / ".." / "share" / Product::FolderName() / "resources";
        if (fs::is_directory(installed, ec)) {
            // Removes the ".." from the path: a binary at /opt/g/bin/app gives
            // /opt/g/share/<product folder>/resources. If that fails, the uncleaned path is used.
            fs::path canonical = fs::weakly_canonical(installed, ec);
            SetRoots({(ec ? installed : canonical).string()});
            return;
        }
    }
    SetRoots(Product::Get().buildResourceRoots);
}

bool Resources::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // A NUL is refused because system calls end a path there, so the file opened would differ from
    // the name checked.
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (true) {
        size_t end = name.find('/', start);
        std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Each part between slashes is tested: "a/b" passes, while "a//b" and "a/" both contain an
        // empty part and are refused.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::optional<std::string> Resources::ResolvePath(std::string_view name) {
    if (!IsSafeName(name)) return std::nullopt;
    // Roots form the outer loop, so an earlier root wins whatever the extension: with roots A and
    // B, A/x.bytes is chosen over B/x.json.
    for (const auto& root : RootList()) {
        if (root.empty()) continue;
        for (const char* ext : kExtensions) {
            // The extension is appended even if the name already has one: "x.json" tries
            // "x.json.json" and others first and matches at the last, empty extension.
            fs::path p = fs::path(root) / (std::string(name) + ext);
            std::error_code ec;
            // Directories do not match, and a file system error counts as not found.
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    }
    return std::nullopt;
}

bool Resources::Exists(std::string_view name) { return ResolvePath(name).has_value(); }

std::optional<std::string> Resources::LoadText(std::string_view name) {
    auto path = ResolvePath(name);
    if (!path) return std::nullopt;
    std::string text;
    if (!ReadFile(*path, text)) {
        Log::Error("Resource " + std::string(name) + " cannot be read");
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view name) {
    auto path = ResolvePath(name);
    if (!path) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!ReadFile(*path, bytes)) {
        Log::Error("Resource " + std::string(name) + " cannot be read");
        return std::nullopt;
    }
    return bytes;
}

std::optional<nlohmann::ordered_json> Resources::LoadJson(std::string_view name) {
    auto text = LoadText(name);
    if (!text) return std::nullopt;
    try {
        return nlohmann::ordered_json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Resource " + std::string(name) + " is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

nlohmann::ordered_json Resources::LoadSettings(std::string_view name) {
    auto j = LoadJson(name);
    if (j && j->is_object()) return std::move(*j);
    // Callers read members by name; anything but an object would throw on the first read.
    if (j) Log::Error("Resource " + std::string(name) + " is not a JSON object");
    return nlohmann::ordered_json::object();
}

// ---------------------------------------------------------------------------------------------
void Templates::Register(std::string name, Builder builder) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    // Registering a name again replaces its builder.
    r.builders.insert_or_assign(std::move(name), std::move(builder));
}

bool Templates::Has(std::string_view name) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    return r.builders.find(name) != r.builders.end();
}

Ref<GameObject> Templates::Instantiate(std::string_view name) {
    // Declared outside the locked block so that it can run after the lock is released. std::mutex
    // is not recursive, so a builder that calls back into Templates would otherwise lock it twice.
    Builder builder;
    {
        auto& r = Registry();
        std::lock_guard lock(r.mutex);
        auto it = r.builders.find(name);
        // An empty builder is treated like an unknown name, because calling an empty std::function
        // throws.
        if (it == r.builders.end() || !it->second) return {};
        builder = it->second;  // a copy: the builder may register further templates
    }
    return builder();
}

// Returns a copy of the names in sorted order, the order of the map, so the caller can use it
// without the lock.
std::vector<std::string> Templates::Names() {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    out.reserve(r.builders.size());
    for (const auto& [k, v] : r.builders) out.push_back(k);
    return out;
}

void Templates::Clear() {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    r.builders.clear();
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Templates", [] { Templates::Clear(); });
}  // namespace

}  // namespace rt
