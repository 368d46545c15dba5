#include "util/ObjectExt.h"

#include <unordered_map>

namespace Vornhale {
namespace {

struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ByName = std::unordered_map<std::string, Members::Member, Hash, std::equal_to<>>;

struct Table {
    ByName fields, properties;
    bool hasBase = false;
    std::type_index base = typeid(void);
    const void* (*toBase)(const void*) = nullptr;
};

std::unordered_map<std::type_index, Table>& Tables() {
    static std::unordered_map<std::type_index, Table> tables;
    return tables;
}

}  // namespace

void Members::Add(std::type_index type, std::string name, Member m) {
    Table& t = Tables()[type];
    (m.isProperty ? t.properties : t.fields)[std::move(name)] = std::move(m);
}

void Members::SetBase(std::type_index type, std::type_index base, const void* (*toBase)(const void*)) {
    Table& t = Tables()[type];
    t.hasBase = true;
    t.base = base;
    t.toBase = toBase;
}

const Members::Member* Members::Find(std::type_index type, std::string_view name, bool property, bool publicOnly,
                                     const void*& self) {
    const auto& tables = Tables();
    const void* at = self;
    // A chain of bases is short; the bound only stops a table that names itself.
    for (int depth = 0; depth < 64; ++depth) {
        auto it = tables.find(type);
        if (it == tables.end()) return nullptr;
        const ByName& list = property ? it->second.properties : it->second.fields;
        if (auto m = list.find(name); m != list.end() && (!publicOnly || m->second.isPublic)) {
            self = at;
            return &m->second;
        }
        if (!it->second.hasBase) return nullptr;
        at = it->second.toBase(at);
        type = it->second.base;
    }
    return nullptr;
}

void Members::Clear() { Tables().clear(); }

namespace member_detail {
std::string Describe(std::type_index type, std::string_view name) {
    return std::string(name) + " of " + type.name();
}
}  // namespace member_detail

}  // namespace Vornhale
