/*
 * Implements a tagged value over a variant, the insertion-ordered Dict it can hold, and the
 * conversions to and from JSON. The variant's index doubles as the kind, which drives access,
 * comparison, text and JSON output. Dicts, arrays and object references sit behind shared
 * pointers, so copies of a Value share one container. The typed accessors throw on a wrong kind,
 * while toNumber, operator[] and Dict::Get answer with a fallback. Conversion and comparison both
 * count their depth, since a container can hold itself.
 */
#include "runtime/kernel/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Object.h"

namespace rt {

// The variant holds this through a shared_ptr, which allows the full type to be defined here
// alone.
struct ObjectHandle {
    Ref<GameObject> ref;
};
struct ComponentHandle {
    Ref<Component> ref;
};

namespace {

// One static None that lookups can return by reference when nothing is found; it outlives every
// caller's use during normal running.
const Value& NoneValue() {
    static const Value none;
    return none;
}

// Containers can hold themselves (they are shared), and JSON from outside can nest without
// bound; both walks stop at this depth instead of running off the stack.
constexpr int kMaxDepth = 512;

template <class F>
std::string Shortest(F f) {
    // Spelled out here because to_chars would write "nan" and "inf".
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same number,
    // so 0.1f gives "0.1". The float and double instances can differ for that reason. The result
    // is not null-terminated, hence the end pointer below.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// The double whose shortest text equals the float's shortest text: 0.1f becomes 0.1 in JSON,
// not 0.100000001490116.
double FloatToJsonDouble(float f) {
    // Non-finite numbers have no decimal text to go through; the JSON library writes them as null.
    if (!std::isfinite(f)) return static_cast<double>(f);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    auto p = std::from_chars(buf, r.ptr, d);
    return p.ec == std::errc() ? d : static_cast<double>(f);
}

// Indexed by Kind and by the variant's index, so the order here must match both.
const char* const kKindNames[] = {"None", "Bool", "Int32",  "Int64",     "Float",  "Double", "String",
                                  "Enum", "Dict", "Array", "Object", "Component", "Shared"};

// Being noreturn, it lets the accessors end with this call and no return statement.
[[noreturn]] void TypeError(Value::Kind expected, const Value& actual) {
    throw ValueTypeError(std::string("Value is ") + actual.kindName() + ", expected " +
                         kKindNames[static_cast<int>(expected)]);
}

// Nesting depth of the comparison running on this thread (see kMaxDepth).
thread_local int t_compareDepth = 0;

// The destructor brings the count back on every way out of a comparison, including an early false
// or an exception.
struct DepthGuard {
    DepthGuard() { ++t_compareDepth; }
    ~DepthGuard() { --t_compareDepth; }
};

bool DictEqual(const Dict& a, const Dict& b) {
    // The same container is equal to itself without a walk, even if it holds a NaN, which is
    // unequal to itself when compared as a number.
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    // Same keys with equal values, in any order: the order of insertion is not content.
    for (const auto& [k, v] : a.entries()) {
        // Set keeps keys unique, so with equal sizes one direction is enough: {a:1, b:2} equals
        // {b:2, a:1}. Each lookup is a linear scan, so the cost grows with the square of the size.
        const Value* o = b.Find(k);
        if (!o || !(v == *o)) return false;
    }
    return true;
}

bool ArrayEqual(const Array& a, const Array& b) {
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

// Writes a value as JSON, going down one depth per container. Kinds without a JSON form become
// null, and a Float goes through its shortest text.
nlohmann::ordered_json ToJsonAt(const Value& v, int depth) {
    using J = nlohmann::ordered_json;
    switch (v.kind()) {
        case Value::Kind::None: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Int32: return v.asInt32();
        case Value::Kind::Int64: return v.asInt64();
        case Value::Kind::Float: return FloatToJsonDouble(v.asFloat());
        case Value::Kind::Double: return v.asDouble();
        case Value::Kind::String: return v.asString();
        // Only the number is written, so an enum read back from JSON is a plain integer.
        case Value::Kind::Enum: return v.asEnum().value;
        case Value::Kind::Dict: {
            // The outermost container has depth 0, so 512 nested levels are written and a
            // container at the next level becomes null. This is what ends a cycle.
            if (depth >= kMaxDepth) return nullptr;
            J out = J::object();
            for (const auto& [k, e] : v.asDict().entries()) out[k] = ToJsonAt(e, depth + 1);
            return out;
        }
        case Value::Kind::Array: {
            if (depth >= kMaxDepth) return nullptr;
            J out = J::array();
            for (const auto& e : v.asArray()) out.push_back(ToJsonAt(e, depth + 1));
            return out;
        }
        case Value::Kind::Object:
        case Value::Kind::Component:
        case Value::Kind::Shared: return nullptr;
    }
    return nullptr;
}

// A template because it serves both the sorted and the insertion-ordered JSON type. Unlike the
// writing side, it throws on excess depth instead of cutting the data short.
template <class J>
Value FromJsonAt(const J& j, int depth) {
    // Only containers are checked: a number inside the 512th level is accepted, another array
    // there is not.
    if ((j.is_object() || j.is_array()) && depth >= kMaxDepth)
        throw ValueTypeError("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return Value(j.template get<bool>());
        case nlohmann::json::value_t::number_integer: {
            auto i = j.template get<int64_t>();
            // The narrowest fitting kind is chosen: -5 becomes Int32, -3000000000 becomes Int64.
            // Code that calls asInt64 on parsed data has to allow for small numbers arriving as
            // Int32.
            if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
                return Value(static_cast<int32_t>(i));
            return Value(i);
        }
        // The parser gives non-negative integers this type. 2147483647 stays Int32, 2147483648
        // becomes Int64, and what exceeds Int64 becomes a Double, which may round it.
        case nlohmann::json::value_t::number_unsigned: {
            auto u = j.template get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return Value(static_cast<int32_t>(u));
            if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Value(static_cast<int64_t>(u));
            return Value(static_cast<double>(u));
        }
        // JSON has no single-precision kind, so a Float that was written out comes back as a
        // Double and no longer compares equal to the original.
        case nlohmann::json::value_t::number_float: return Value(j.template get<double>());
        case nlohmann::json::value_t::string: return Value(j.template get_ref<const std::string&>());
        case nlohmann::json::value_t::object: {
            Dict d;
            for (auto it = j.begin(); it != j.end(); ++it) d.Set(it.key(), FromJsonAt(it.value(), depth + 1));
            return Value(std::move(d));
        }
        case nlohmann::json::value_t::array: {
            Array a;
            a.reserve(j.size());
            for (const auto& e : j) a.push_back(FromJsonAt(e, depth + 1));
            return Value(std::move(a));
        }
        default: return Value();  // null, binary, discarded
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
Dict::Dict(std::initializer_list<std::pair<std::string, Value>> init) {
    entries_.reserve(init.size());
    // Going through Set keeps keys unique: {a:1, b:2, a:3} ends as a:3, b:2, with the last value
    // in the first position.
    for (const auto& [k, v] : init) Set(k, v);
}

bool Dict::Contains(std::string_view key) const { return Find(key) != nullptr; }

// A linear scan. The pointer leads into entries_, so adding or removing a key can invalidate it.
const Value* Dict::Find(std::string_view key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

Value* Dict::Find(std::string_view key) {
    for (auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

// A missing key and a stored None look the same here; Contains tells them apart.
const Value& Dict::Get(std::string_view key) const {
    const Value* v = Find(key);
    return v ? *v : NoneValue();
}

void Dict::Set(std::string key, Value v) {
    if (Value* existing = Find(key)) {
        *existing = std::move(v);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(v));
}

// Erasing shifts the later entries down, which keeps their order. Returns false when the key was
// not there.
bool Dict::Remove(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

size_t Dict::size() const { return entries_.size(); }
bool Dict::empty() const { return entries_.empty(); }
void Dict::clear() { entries_.clear(); }
const std::vector<std::pair<std::string, Value>>& Dict::entries() const { return entries_; }

// ---------------------------------------------------------------------------------------------
Value::Value() = default;
Value::Value(std::nullptr_t) {}
Value::Value(bool b) : data_(b) {}
Value::Value(int32_t i) : data_(i) {}
Value::Value(int64_t i) : data_(i) {}
Value::Value(float f) : data_(f) {}
Value::Value(double d) : data_(d) {}
Value::Value(const char* s) {
    // A null pointer leaves the value as None; an empty string is still a String.
    if (s) data_ = std::string(s);
}
Value::Value(std::string s) : data_(std::move(s)) {}
Value::Value(std::string_view s) : data_(std::string(s)) {}
Value::Value(EnumValue e) : data_(std::move(e)) {}
// The container moves into a new shared block, which later copies of this Value point to.
Value::Value(Dict d) : data_(std::make_shared<Dict>(std::move(d))) {}
Value::Value(Array a) : data_(std::make_shared<Array>(std::move(a))) {}
// Shares the caller's container instead of copying it. A null pointer gives None, so a value of
// kind Dict never starts with a null pointer, and asDict dereferences without a check.
Value::Value(std::shared_ptr<Dict> d) {
    if (d) data_ = std::move(d);
}
Value::Value(std::shared_ptr<Array> a) {
    if (a) data_ = std::move(a);
}
// An empty reference still makes a value of kind Object, not None; ToString shows it as "null".
Value::Value(const Ref<GameObject>& o) : data_(std::make_shared<ObjectHandle>(ObjectHandle{o})) {}
Value::Value(const Ref<Component>& c) : data_(std::make_shared<ComponentHandle>(ComponentHandle{c})) {}

// The variant's alternatives are declared in the order of Kind.
Value::Kind Value::kind() const { return static_cast<Kind>(data_.index()); }

const char* Value::kindName() const { return kKindNames[data_.index()]; }

// Bool and Enum are left out, although toNumber does accept a Bool.
bool Value::isNumber() const {
    Kind k = kind();
    return k == Kind::Int32 || k == Kind::Int64 || k == Kind::Float || k == Kind::Double;
}

// This and the accessors below match the exact kind and convert nothing: asInt64 on an Int32
// throws ValueTypeError. Use toNumber where any numeric kind will do.
bool Value::asBool() const {
    if (auto* p = std::get_if<bool>(&data_)) return *p;
    TypeError(Kind::Bool, *this);
}
int32_t Value::asInt32() const {
    if (auto* p = std::get_if<int32_t>(&data_)) return *p;
    TypeError(Kind::Int32, *this);
}
int64_t Value::asInt64() const {
    if (auto* p = std::get_if<int64_t>(&data_)) return *p;
    TypeError(Kind::Int64, *this);
}
float Value::asFloat() const {
    if (auto* p = std::get_if<float>(&data_)) return *p;
    TypeError(Kind::Float, *this);
}
double Value::asDouble() const {
    if (auto* p = std::get_if<double>(&data_)) return *p;
    TypeError(Kind::Double, *this);
}
const std::string& Value::asString() const {
    if (auto* p = std::get_if<std::string>(&data_)) return *p;
    TypeError(Kind::String, *this);
}
const EnumValue& Value::asEnum() const {
    if (auto* p = std::get_if<EnumValue>(&data_)) return *p;
    TypeError(Kind::Enum, *this);
}
// The reference is mutable although the method is const: constness covers the Value, not the
// shared container. A change made through it shows in every Value that shares the Dict.
Dict& Value::asDict() const {
    if (auto* p = std::get_if<std::shared_ptr<Dict>>(&data_)) return **p;
    TypeError(Kind::Dict, *this);
}
Array& Value::asArray() const {
    if (auto* p = std::get_if<std::shared_ptr<Array>>(&data_)) return **p;
    TypeError(Kind::Array, *this);
}
Ref<GameObject> Value::asObject() const {
    if (auto* p = std::get_if<std::shared_ptr<ObjectHandle>>(&data_)) return (*p)->ref;
    TypeError(Kind::Object, *this);
}
Ref<Component> Value::asComponent() const {
    if (auto* p = std::get_if<std::shared_ptr<ComponentHandle>>(&data_)) return (*p)->ref;
    TypeError(Kind::Component, *this);
}

// Never throws for a wrong kind: strings, enums, containers and None give the fallback. An Int64
// beyond 2^53 in size may be rounded.
double Value::toNumber(double fallback) const {
    switch (kind()) {
        case Kind::Bool: return std::get<bool>(data_) ? 1.0 : 0.0;
        case Kind::Int32: return std::get<int32_t>(data_);
        case Kind::Int64: return static_cast<double>(std::get<int64_t>(data_));
        case Kind::Float: return std::get<float>(data_);
        case Kind::Double: return std::get<double>(data_);
        default: return fallback;
    }
}

// A wrong kind or a missing key gives None, so a chain such as v["a"]["b"] needs no checks between
// steps. The reference leads into the container and lasts only while that entry stays in place.
const Value& Value::operator[](std::string_view key) const {
    if (auto* p = std::get_if<std::shared_ptr<Dict>>(&data_)) return (*p)->Get(key);
    return NoneValue();
}

const Value& Value::operator[](size_t index) const {
    // An index past the end gives None as well; the array does not grow.
    if (auto* p = std::get_if<std::shared_ptr<Array>>(&data_))
        if (index < (*p)->size()) return (**p)[index];
    return NoneValue();
}

bool Value::operator==(const Value& o) const {
    // Kinds must match before contents are looked at, so Int32 1 differs from both Int64 1 and
    // Double 1.0.
    if (data_.index() != o.data_.index()) return false;
    switch (kind()) {
        case Kind::None: return true;
        case Kind::Bool: return std::get<bool>(data_) == std::get<bool>(o.data_);
        case Kind::Int32: return std::get<int32_t>(data_) == std::get<int32_t>(o.data_);
        case Kind::Int64: return std::get<int64_t>(data_) == std::get<int64_t>(o.data_);
        case Kind::Float: return std::get<float>(data_) == std::get<float>(o.data_);
        case Kind::Double: return std::get<double>(data_) == std::get<double>(o.data_);
        case Kind::String: return std::get<std::string>(data_) == std::get<std::string>(o.data_);
        case Kind::Enum: return std::get<EnumValue>(data_) == std::get<EnumValue>(o.data_);
        case Kind::Dict: {
            // Dicts and arrays share this count. Two separate arrays that each hold themselves go
            // down 512 levels and then compare as unequal, instead of recursing without end.
            if (t_compareDepth >= kMaxDepth) return false;
            DepthGuard guard;
            return DictEqual(asDict(), o.asDict());
        }
        case Kind::Array: {
            if (t_compareDepth >= kMaxDepth) return false;
            DepthGuard guard;
            return ArrayEqual(asArray(), o.asArray());
        }
        case Kind::Object: return asObject() == o.asObject();
        case Kind::Component: return asComponent() == o.asComponent();
        case Kind::Shared: return std::get<SharedData>(data_) == std::get<SharedData>(o.data_);
    }
    return false;
}

// Text for people, not a format to read back: a string comes without quotes at the top level but
// quoted inside a container, and true is "True" alone but "true" within an array.
std::string Value::ToString() const {
    switch (kind()) {
        case Kind::None: return "null";
        case Kind::Bool: return std::get<bool>(data_) ? "True" : "False";
        case Kind::Int32: return std::to_string(std::get<int32_t>(data_));
        case Kind::Int64: return std::to_string(std::get<int64_t>(data_));
        case Kind::Float: return Shortest(std::get<float>(data_));
        case Kind::Double: return Shortest(std::get<double>(data_));
        case Kind::String: return std::get<std::string>(data_);
        case Kind::Enum: return std::to_string(std::get<EnumValue>(data_).value);
        case Kind::Dict:
        case Kind::Array:
            // Replace, not throw, on text that is not UTF-8: this is for logs.
            return ToJson(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        case Kind::Object: {
            // The reference may no longer lead to an object, so the pointer is tested before the
            // name is read.
            auto* o = asObject().get();
            return o ? o->name() + " (GameObject)" : "null";
        }
        case Kind::Component: {
            auto* c = asComponent().get();
            return c ? c->gameObject().name() + " (" + c->fullTypeName() + ")" : "null";
        }
        case Kind::Shared: return std::get<SharedData>(data_).ptr ? "(shared data)" : "null";
    }
    return "null";
}

// ---------------------------------------------------------------------------------------------
Value FromJson(const nlohmann::json& j) { return FromJsonAt(j, 0); }
// This overload keeps the key order of the JSON text; the plain json type has already sorted its
// keys before they reach the Dict.
Value FromJson(const nlohmann::ordered_json& j) { return FromJsonAt(j, 0); }
nlohmann::ordered_json ToJson(const Value& v) { return ToJsonAt(v, 0); }

}  // namespace rt
