/*
 * Keeps one product record in a function-local static, built on first use, and works out a data
 * folder name from it.
 */
#include "runtime/kernel/Product.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace rt {
namespace {

Product& Current() {
    static Product p;
    return p;
}

}  // namespace

void Product::Set(Product product) { Current() = std::move(product); }
const Product& Product::Get() { return Current(); }

std::string Product::FolderName() {
    if (!Current().folderName.empty()) return Current().folderName;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A failed link read leaves the name empty, so the next line returns "rt".
    std::string name = ec ? std::string() : exe.filename().string();
    return name.empty() ? "rt" : name;
}

}  // namespace rt
