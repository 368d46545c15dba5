#pragma once
// A typed copy of an untyped list of values.
#include <optional>
#include <string>
#include <vector>

#include "runtime/kernel/Value.h"

class ArrayListExtensions {
public:
    // The elements in order; an absent (none) element stays absent, and an element of another
    // kind throws rt::ValueTypeError. T is one of bool, int32_t, int64_t, float, double,
    // std::string or rt::Value.
    template <class T>
    static std::vector<std::optional<T>> ToList(const rt::Array& arrayList) {
        std::vector<std::optional<T>> out;
        out.reserve(arrayList.size());
        for (const rt::Value& v : arrayList) {
            if (v.isNone()) {
                out.emplace_back(std::nullopt);
            } else {
                out.emplace_back(As<T>(v));
            }
        }
        return out;
    }

private:
    template <class T>
    static T As(const rt::Value& v) {
        if constexpr (std::is_same_v<T, bool>) return v.asBool();
        else if constexpr (std::is_same_v<T, int32_t>) return v.asInt32();
        else if constexpr (std::is_same_v<T, int64_t>) return v.asInt64();
        else if constexpr (std::is_same_v<T, float>) return v.asFloat();
        else if constexpr (std::is_same_v<T, double>) return v.asDouble();
        else if constexpr (std::is_same_v<T, std::string>) return v.asString();
        else {
            static_assert(std::is_same_v<T, rt::Value>, "ToList supports the plain value kinds and rt::Value");
            return v;
        }
    }
};
