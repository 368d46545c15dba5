#pragma once
// rt::Value: the one dynamic value type of messages, parameters and results.
// Arrays and dictionaries are shared on copy, as the reference-typed parameters
// of screen messages are: a handler that changes a parameter dictionary changes
// the caller's.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rt {

class GameObject;
class Component;
template <class T> class Ref;
class Value;

struct EnumValue {
    std::string type;   // the enumeration's type name, e.g. "PopupResult"
    int64_t value = 0;
    bool operator==(const EnumValue&) const = default;
};

// Ordered string-keyed dictionary (insertion order is kept).
class Dict {
public:
    Dict() = default;
    Dict(std::initializer_list<std::pair<std::string, Value>> init);

    bool Contains(std::string_view key) const;
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);
    const Value& Get(std::string_view key) const;  // none when absent
    void Set(std::string key, Value v);            // replaces in place or appends
    bool Remove(std::string_view key);
    size_t size() const;
    bool empty() const;
    void clear();
    const std::vector<std::pair<std::string, Value>>& entries() const;

private:
    std::vector<std::pair<std::string, Value>> entries_;
};

using Array = std::vector<Value>;

struct ObjectHandle;      // holds a Ref<GameObject>
struct ComponentHandle;   // holds a Ref<Component>

struct SharedData {
    std::shared_ptr<void> ptr;
    std::type_index type = typeid(void);
    bool operator==(const SharedData& o) const { return ptr == o.ptr; }
};

class Value {
public:
    enum class Kind { None, Bool, Int32, Int64, Float, Double, String, Enum, Dict, Array, Object, Component, Shared };

    Value();
    Value(std::nullptr_t);
    Value(bool b);
    Value(int32_t i);
    Value(int64_t i);
    Value(float f);
    Value(double d);
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s);
    Value(EnumValue e);
    Value(Dict d);
    Value(Array a);
    Value(std::shared_ptr<Dict> d);
    Value(std::shared_ptr<Array> a);
    Value(const Ref<GameObject>& o);
    Value(const Ref<Component>& c);
    template <class T>
    static Value Shared(std::shared_ptr<T> p) {
        Value v;
        v.data_ = SharedData{std::static_pointer_cast<void>(std::move(p)), typeid(T)};
        return v;
    }
    static Value Enum(std::string type, int64_t value) { return Value(EnumValue{std::move(type), value}); }

    Kind kind() const;
    const char* kindName() const;
    bool isNone() const { return kind() == Kind::None; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt32() const { return kind() == Kind::Int32; }
    bool isInt64() const { return kind() == Kind::Int64; }
    bool isFloat() const { return kind() == Kind::Float; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isNumber() const;  // any of the four numeric kinds
    bool isString() const { return kind() == Kind::String; }
    bool isEnum() const { return kind() == Kind::Enum; }
    bool isDict() const { return kind() == Kind::Dict; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isComponent() const { return kind() == Kind::Component; }
    bool isShared() const { return kind() == Kind::Shared; }

    // Strict reads: each throws rt::ValueTypeError when the kind differs.
    bool asBool() const;
    int32_t asInt32() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    const std::string& asString() const;
    const EnumValue& asEnum() const;
    Dict& asDict() const;     // the shared dictionary
    Array& asArray() const;   // the shared array
    Ref<GameObject> asObject() const;
    Ref<Component> asComponent() const;
    template <class T>
    std::shared_ptr<T> asShared() const {
        auto* s = std::get_if<SharedData>(&data_);
        if (!s || s->type != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<T>(s->ptr);
    }

    // Lenient numeric read: any numeric kind (or bool) converted, otherwise `fallback`.
    double toNumber(double fallback = 0.0) const;

    // Dictionary and array shortcuts; none when this is not a dictionary / array or the entry is missing.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](size_t index) const;

    // Equality by kind and content (dictionaries and arrays compare their elements).
    bool operator==(const Value& o) const;

    // Display text, e.g. for logs: none -> "null", true -> "True", dictionaries as JSON.
    std::string ToString() const;

private:
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, EnumValue,
                 std::shared_ptr<Dict>, std::shared_ptr<Array>, std::shared_ptr<ObjectHandle>,
                 std::shared_ptr<ComponentHandle>, SharedData>
        data_;
};

struct ValueTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// JSON conversions live here and nowhere else. Integers become Int32 when they fit, else Int64;
// JSON floating numbers become Double. Objects, components and shared data become null in JSON.
Value FromJson(const nlohmann::json& j);
Value FromJson(const nlohmann::ordered_json& j);
nlohmann::ordered_json ToJson(const Value& v);

}  // namespace rt
