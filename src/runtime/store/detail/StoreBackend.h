#pragma once
// Where rt::Store keeps its keys between runs. No backend at all is the in-memory store.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

using StoreValue = std::variant<std::string, int32_t, float>;

class StoreBackend {
public:
    virtual ~StoreBackend() = default;

    // Every stored entry. Rows that cannot be read as one of the three types are skipped and
    // counted in `skipped`.
    virtual bool LoadAll(std::vector<std::pair<std::string, StoreValue>>& out, int& skipped,
                         std::string& error) = 0;

    struct Changes {
        bool deleteAll = false;  // applied first
        std::vector<const std::string*> deleted;
        std::vector<std::pair<const std::string*, const StoreValue*>> written;
    };
    // Applies the changes all together or not at all.
    virtual bool Write(const Changes& changes, std::string& error) = 0;
};

}  // namespace rt
