/*
 * Holds the registry of class records and resolves types, handlers and members by name.
 * Registration obtains a record through Record, fills its members through AddMember and publishes
 * its names through Index. A member access starts at the component's own record and climbs the
 * base chain, shifting the object pointer at each step, so the accessor finally runs on the part
 * of the object that declares the member. Classes::Get and Classes::Set follow that path and log
 * when it fails.
 */
#include "runtime/kernel/ClassInfo.h"

#include <algorithm>
#include <unordered_map>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"

namespace rt {
namespace {

// `records` owns the TypeInfo objects and the maps only point at them. Each record has its own
// allocation, so these pointers survive growth of the vector.
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> records;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    StringMap<const TypeInfo*> byFullName, byName;  // component classes; the first of a name wins
};

// Filled before main by the classes' own registrations, so a function-local object.
Registry& R() {
    static Registry r;
    return r;
}

const TypeInfo* Known(std::string_view typeName, const char* who) {
    const TypeInfo* t = Classes::Find(typeName);
    if (!t) Log::Error(std::string("Classes.") + who + " : unknown type " + std::string(typeName));
    return t;
}

// The public property of that name, else the public field.
const MemberInfo* PublicMember(const Component& c, std::string_view name, const void*& self) {
    const TypeInfo& t = c.type();
    // The lookup needs the address of the part that is t's class, which can differ from the
    // Component address under multiple inheritance. A record without a converter uses the
    // component's address as it is.
    const void* start = t.fromComponent ? t.fromComponent(c) : &c;
    self = start;
    if (const MemberInfo* m = t.FindMember(name, true, true, self)) return m;
    self = start;
    return t.FindMember(name, false, true, self);
}

}  // namespace

// --- handler tables ----------------------------------------------------------------------------

const MessageHandler* HandlerTable::Find(std::string_view name) const {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : &it->second;
}

std::vector<std::string> HandlerTable::Names() const {
    std::vector<std::string> out;
    out.reserve(map_.size());
    for (const auto& [name, h] : map_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

// --- value forms -------------------------------------------------------------------------------

namespace class_detail {

// Checks all the named members before writing one, so a bad dictionary changes nothing: {x: 1, y:
// "a"} returns false with x still at its old value. Absent members and unknown keys are accepted,
// so an empty dictionary succeeds and writes nothing.
bool FloatsFrom(const Value& v, std::initializer_list<std::pair<const char*, float*>> members) {
    if (!v.isDict()) return false;
    const Dict& d = v.asDict();
    for (const auto& [name, out] : members)
        if (const Value* x = d.Find(name); x && !x->isNumber()) return false;
    for (const auto& [name, out] : members)
        if (const Value* x = d.Find(name)) *out = static_cast<float>(x->toNumber());
    return true;
}

Value FloatsTo(std::initializer_list<std::pair<const char*, float>> members) {
    Dict d;
    for (const auto& [name, x] : members) d.Set(name, Value(x));
    return Value(std::move(d));
}

}  // namespace class_detail

// --- records -----------------------------------------------------------------------------------

void TypeInfo::AddMember(MemberInfo m) {
    StringMap<size_t>& index = m.isProperty ? properties_ : fields_;
    if (auto it = index.find(m.name); it != index.end()) {
        // Declaring the same name and kind again replaces the entry in its old slot, which keeps
        // the declaration order and the stored positions valid. A field and a property may share a
        // name, since each kind has its own index.
        members_[it->second] = std::move(m);
        return;
    }
    // The size before the push is the position the new member will get: with two members present,
    // the third is indexed as 2. Swapping these two lines would put every index one too high.
    index.emplace(m.name, members_.size());
    members_.push_back(std::move(m));
}

// Climbs from this class towards the root, converting `at` in step with `t`. `self` is written
// only on a hit, so a failed search leaves the caller's pointer alone. With publicOnly, a
// non-public member does not end the search; a public one of the same name in a base can still be
// found.
const MemberInfo* TypeInfo::FindMember(std::string_view name, bool property, bool publicOnly, const void*& self) const {
    const void* at = self;
    const TypeInfo* t = this;
    // A chain of bases is short; the bound only stops a listing that names itself.
    for (int depth = 0; t && depth < 64; ++depth) {
        const StringMap<size_t>& index = property ? t->properties_ : t->fields_;
        if (auto it = index.find(name); it != index.end()) {
            const MemberInfo& m = t->members_[it->second];
            if (!publicOnly || m.isPublic) {
                self = at;
                return &m;
            }
        }
        // Both links are required: without toBase the base's accessors would be given a pointer to
        // the wrong part of the object.
        if (!t->base || !t->toBase) return nullptr;
        at = t->toBase(at);
        t = t->base;
    }
    return nullptr;
}

std::vector<const MemberInfo*> TypeInfo::AllMembers() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t && chain.size() < 64; t = t->base) chain.push_back(t);
    std::vector<const MemberInfo*> out;
    // Level 0 is this class and higher levels are its bases, so a member is hidden when a lower
    // level has the same name and kind. If a base and this class both have a field `x`, only this
    // class's `x` is listed.
    auto hidden = [&](size_t level, const MemberInfo& m) {
        for (size_t below = 0; below < level; ++below) {
            const auto& index = m.isProperty ? chain[below]->properties_ : chain[below]->fields_;
            if (index.count(m.name)) return true;
        }
        return false;
    };
    // Counts down to reach the root first: a chain of three is visited as levels 2, 1, 0. The test
    // precedes the decrement, so the unsigned counter stops correctly at zero.
    for (size_t level = chain.size(); level-- > 0;)
        for (const MemberInfo& m : chain[level]->members_)
            if (!hidden(level, m)) out.push_back(&m);
    return out;
}

// --- the registry ------------------------------------------------------------------------------

TypeInfo& Classes::Record(std::type_index type) {
    Registry& r = R();
    if (auto it = r.byType.find(type); it != r.byType.end()) return *it->second;
    auto rec = std::make_unique<TypeInfo>();
    rec->cppType = type;
    TypeInfo& t = *rec;
    r.records.push_back(std::move(rec));
    r.byType.emplace(type, &t);
    return t;
}

const TypeInfo& Classes::RegisterRoot(TypeInfo info) {
    TypeInfo& t = Record(info.cppType);
    // Assigns into the existing record instead of replacing it, so pointers already taken to it
    // stay valid. Index must follow, because it reads the names that have just arrived.
    t = std::move(info);
    Index(t);
    return t;
}

// emplace leaves an existing key alone. If A.Server registers before B.Server, "Server" keeps
// finding A.Server, while B.Server is still reachable by its full name.
void Classes::Index(TypeInfo& t) {
    R().byFullName.emplace(t.fullName, &t);
    R().byName.emplace(t.name, &t);
}

std::vector<const TypeInfo*> Classes::ComponentTypes() {
    std::vector<const TypeInfo*> out;
    for (const auto& rec : R().records)
        if (rec->isComponent) out.push_back(rec.get());
    // Records lie in registration order, which can vary with static initialization across source
    // files; sorting makes the listing repeatable.
    std::sort(out.begin(), out.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->fullName < b->fullName; });
    return out;
}

const TypeInfo* Classes::Find(std::string_view typeName) {
    const Registry& r = R();
    if (auto it = r.byFullName.find(typeName); it != r.byFullName.end()) return it->second;
    if (auto it = r.byName.find(typeName); it != r.byName.end()) return it->second;
    return nullptr;
}

const TypeInfo* Classes::Of(std::type_index type) {
    const Registry& r = R();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

Ref<Component> Classes::Create(std::string_view typeName, GameObject& go) {
    const TypeInfo* t = Known(typeName, "Create");
    if (!t) return {};
    if (!t->create) {
        Log::Error("Classes.Create : " + t->fullName + " cannot be made by name");
        return {};
    }
    return t->create(go);
}

Ref<Component> Classes::FindOn(const GameObject& go, std::string_view typeName) {
    // Uses Find rather than Known, so asking for an unknown type returns an empty handle without
    // logging an error.
    const TypeInfo* t = Find(typeName);
    if (!t) return {};
    for (const auto& c : go.components())
        if (!c->isDestroyed() && c->type().IsA(*t)) return Ref<Component>(c);
    return {};
}

std::vector<std::string> Classes::HandlerNames(std::string_view typeName) {
    const TypeInfo* t = Known(typeName, "HandlerNames");
    return t ? t->handlers.Names() : std::vector<std::string>{};
}

std::vector<const MemberInfo*> Classes::Properties(std::string_view typeName) {
    const TypeInfo* t = Known(typeName, "Properties");
    return t ? t->AllMembers() : std::vector<const MemberInfo*>{};
}

Value Classes::Get(const Component& c, std::string_view member) {
    const void* self = nullptr;
    const MemberInfo* m = PublicMember(c, member, self);
    if (!m) {
        Log::Error("Classes.Get : " + c.fullTypeName() + " has no property " + std::string(member));
        return {};
    }
    if (!m->getValue) {
        Log::Error("Classes.Get : " + c.fullTypeName() + "." + m->name + " cannot be read as a value");
        return {};
    }
    return m->getValue(self);
}

bool Classes::Set(Component& c, std::string_view member, const Value& value) {
    const void* self = nullptr;
    const MemberInfo* m = PublicMember(c, member, self);
    if (!m) {
        Log::Error("Classes.Set : " + c.fullTypeName() + " has no property " + std::string(member));
        return false;
    }
    if (!m->setValue) {
        Log::Error("Classes.Set : " + c.fullTypeName() + "." + m->name + " cannot be written as a value");
        return false;
    }
    // The cast is sound because `self` points into `c`, which this function received as non-const;
    // PublicMember merely passes it through as const. The bound accessors convert the value into a
    // copy first, so a kind that does not fit returns false before the field or setter is touched.
    if (!m->setValue(const_cast<void*>(self), value)) {
        Log::Error("Classes.Set : " + c.fullTypeName() + "." + m->name + " does not take a " + value.kindName());
        return false;
    }
    return true;
}

const MemberInfo* Classes::FindMember(std::type_index type, std::string_view name, bool property, bool publicOnly,
                                      const void*& self) {
    // Looks the record up with Of, not Record, so a query about an undeclared class returns null
    // without creating a record for it.
    const TypeInfo* t = Of(type);
    return t ? t->FindMember(name, property, publicOnly, self) : nullptr;
}

// Invalidates MemberInfo pointers obtained earlier, as member lists are rebuilt and whole records
// freed. Callers must look members up again afterwards.
void Classes::ForgetListedMembers() {
    Registry& r = R();
    for (auto& rec : r.records) {
        if (!rec->isComponent) continue;
        std::vector<MemberInfo> kept;
        for (auto& m : rec->members_)
            if (!m.listed) kept.push_back(std::move(m));
        rec->members_.clear();
        rec->fields_.clear();
        rec->properties_.clear();
        // Adding the kept members again rebuilds both indexes, since removal shifts positions: if
        // the second of three members was listed, the third moves from 2 to 1.
        for (auto& m : kept) rec->AddMember(std::move(m));
    }
    std::erase_if(r.records, [&](const std::unique_ptr<TypeInfo>& rec) {
        if (rec->isComponent) return false;
        // The map entry has to go before the record is freed, or Of and Record would hand out a
        // dangling pointer for that type.
        r.byType.erase(rec->cppType);
        return true;
    });
}

}  // namespace rt
