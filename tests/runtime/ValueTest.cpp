/*
 * Exercises the Value variant and its Dict and Array containers: the kind a constructor picks,
 * typed reads that throw on a mismatch, lenient reads that fall back, text, equality, and JSON in
 * both directions. Table-driven tests loop over rows that pair a value with its expected result.
 * Copies of a Value share one container, and the tests on copying and on cycles rest on that. The
 * plain tests run without a fixture; the last one creates game objects and so runs on the engine
 * fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Value.h"
#include "support/EngineFixture.h"

namespace rt {
// Readable failure messages.
void PrintTo(const Value& v, std::ostream* os) { *os << v.kindName() << " " << v.ToString(); }
}  // namespace rt

using namespace rt;
using nlohmann::ordered_json;

namespace {

// The static type of the argument picks the kind. A null C string and an empty shared_ptr<Dict>
// collapse to None, but an empty Ref keeps its Object or Component kind, so kind() alone does not
// tell whether a handle points at anything.
TEST(ValueTest, EachConstructorGivesItsKind) {
    struct Case {
        Value v;
        Value::Kind kind;
        const char* name;
    } cases[] = {
        {Value(), Value::Kind::None, "None"},
        {Value(nullptr), Value::Kind::None, "None"},
        {Value(static_cast<const char*>(nullptr)), Value::Kind::None, "None"},
        {Value(true), Value::Kind::Bool, "Bool"},
        {Value(int32_t{7}), Value::Kind::Int32, "Int32"},
        {Value(int64_t{7}), Value::Kind::Int64, "Int64"},
        {Value(1.5f), Value::Kind::Float, "Float"},
        {Value(1.5), Value::Kind::Double, "Double"},
        {Value("text"), Value::Kind::String, "String"},
        {Value(std::string_view("text")), Value::Kind::String, "String"},
        {Value::Enum("PopupResult", 2), Value::Kind::Enum, "Enum"},
        {Value(Dict{}), Value::Kind::Dict, "Dict"},
        {Value(Array{}), Value::Kind::Array, "Array"},
        {Value(std::shared_ptr<Dict>()), Value::Kind::None, "None"},
        {Value(Ref<GameObject>()), Value::Kind::Object, "Object"},
        {Value(Ref<Component>()), Value::Kind::Component, "Component"},
        {Value::Shared(std::make_shared<int>(3)), Value::Kind::Shared, "Shared"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.kind(), c.kind) << c.name;
        EXPECT_STREQ(c.v.kindName(), c.name);
    }
}

// A strict read converts nothing, not even Int32 to Int64 or Float to Double. The error text gives
// the stored kind first, then the requested one.
TEST(ValueTest, StrictReadsNameExpectedAndActualKinds) {
    struct Case {
        Value v;
        std::function<void(const Value&)> read;
        const char* message;
    } cases[] = {
        {Value(1), [](const Value& v) { v.asBool(); }, "Value is Int32, expected Bool"},
        {Value(true), [](const Value& v) { v.asInt32(); }, "Value is Bool, expected Int32"},
        {Value(1), [](const Value& v) { v.asInt64(); }, "Value is Int32, expected Int64"},
        {Value(1.0), [](const Value& v) { v.asFloat(); }, "Value is Double, expected Float"},
        {Value(1.0f), [](const Value& v) { v.asDouble(); }, "Value is Float, expected Double"},
        {Value(), [](const Value& v) { v.asString(); }, "Value is None, expected String"},
        {Value("x"), [](const Value& v) { v.asEnum(); }, "Value is String, expected Enum"},
        {Value(Array{}), [](const Value& v) { v.asDict(); }, "Value is Array, expected Dict"},
        {Value(Dict{}), [](const Value& v) { v.asArray(); }, "Value is Dict, expected Array"},
        {Value(Ref<Component>()), [](const Value& v) { v.asObject(); }, "Value is Component, expected Object"},
        {Value(Ref<GameObject>()), [](const Value& v) { v.asComponent(); }, "Value is Object, expected Component"},
    };
    for (const auto& c : cases) {
        try {
            c.read(c.v);
            // Records a non-fatal failure, so the remaining rows still run. An exception of some
            // other type would leave the loop and fail the test at that row.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ValueTypeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// asShared answers a wrong type or another kind with nullptr, where the strict reads throw.
// Equality compares the pointer and not what it points at, so two separate strings reading "level"
// differ.
TEST(ValueTest, SharedDataReadsOnlyAsItsOwnType) {
    auto p = std::make_shared<std::string>("level");
    Value v = Value::Shared(p);
    EXPECT_EQ(v.asShared<std::string>(), p);
    EXPECT_EQ(v.asShared<int>(), nullptr);
    EXPECT_EQ(Value(1).asShared<std::string>(), nullptr);
    EXPECT_EQ(v, Value::Shared(p));
    EXPECT_FALSE(v == Value::Shared(std::make_shared<std::string>("level")));
}

TEST(ValueTest, ToNumberIsLenientOnlyForNumbersAndBools) {
    EXPECT_EQ(Value(true).toNumber(), 1.0);
    // 2 to the 40th does not fit 32 bits but is exact in a double, so a plain equality check is
    // sound.
    EXPECT_EQ(Value(int64_t{1} << 40).toNumber(), std::ldexp(1.0, 40));
    EXPECT_EQ(Value(2.5f).toNumber(), 2.5);
    // Strings and enums yield the fallback argument: "3" is not parsed and the enum's 4 is
    // ignored. A Bool converts to a number even though isNumber() denies it.
    EXPECT_EQ(Value("3").toNumber(-1), -1);
    EXPECT_EQ(Value::Enum("E", 4).toNumber(-1), -1);
    EXPECT_TRUE(Value(1.0f).isNumber());
    EXPECT_FALSE(Value(true).isNumber());
}

TEST(ValueTest, ToStringTexts) {
    // Inside a container values print as JSON, so true stays lower case and "x" is quoted. On its
    // own a Bool prints "True" and a string prints bare.
    Dict nested{{"a", 1}, {"b", "x"}, {"c", Array{true, Value(), 0.5f}}};
    // Floats print with the digits their own width needs: 0.1f gives 0.1, not the longer tail it
    // would show once widened to double.
    struct Case {
        Value v;
        const char* text;
    } cases[] = {
        {Value(), "null"},
        {Value(true), "True"},
        {Value(false), "False"},
        {Value(-42), "-42"},
        {Value(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
        {Value(0.1f), "0.1"},
        {Value(1.0f), "1"},
        {Value(16777216.0f), "16777216"},
        {Value(0.1), "0.1"},
        {Value(1.0 / 3.0), "0.3333333333333333"},
        {Value(-2.5), "-2.5"},
        {Value(std::nan("")), "NaN"},
        {Value(-std::numeric_limits<float>::infinity()), "-Infinity"},
        {Value("say \"hi\""), "say \"hi\""},
        {Value::Enum("PopupResult", 3), "3"},
        {Value(nested), R"({"a":1,"b":"x","c":[true,null,0.5]})"},
        {Value(Array{}), "[]"},
        {Value(Dict{{"s", "\xff"}}), "{\"s\":\"\xEF\xBF\xBD\"}"},  // not UTF-8: replaced, no throw
        {Value(Ref<GameObject>()), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.ToString(), c.text);
}

// Replacing "a" keeps its slot and "b" goes to the end, hence "zamb". A repeated key in the
// initializer list leaves one entry holding the last value.
TEST(ValueTest, DictKeepsInsertionOrderAndSetReplacesInPlace) {
    Dict d{{"z", 1}, {"a", 2}, {"m", 3}};
    d.Set("a", "two");
    d.Set("b", 4);
    std::string order;
    for (const auto& [k, v] : d.entries()) order += k;
    EXPECT_EQ(order, "zamb");
    EXPECT_EQ(d.Get("a"), Value("two"));
    EXPECT_TRUE(d.Get("missing").isNone());
    EXPECT_TRUE(d.Remove("z"));
    EXPECT_FALSE(d.Remove("z"));
    EXPECT_EQ(d.size(), 3u);
    EXPECT_EQ(d.entries().front().first, "a");
    Dict dup{{"k", 1}, {"k", 2}};
    EXPECT_EQ(dup.size(), 1u);
    EXPECT_EQ(dup.Get("k"), Value(2));
}

// Copying a Value copies a handle, so a write through the copy shows in the source. Code that
// needs an independent container has to build a new one.
TEST(ValueTest, CopiesShareDictionariesAndArrays) {
    Value params = Dict{{"isEdit", false}};
    Value copy = params;
    copy.asDict().Set("addMoveCount", 0);
    EXPECT_EQ(params["addMoveCount"], Value(0));
    Value list = Array{1};
    Value alias = list;
    alias.asArray().push_back(2);
    EXPECT_EQ(list.asArray().size(), 2u);
    EXPECT_EQ(list[1], Value(2));
    // Lenient indexing: an index past the end, a string key on an array and a key on a plain
    // number each give None instead of throwing.
    EXPECT_TRUE(list[5].isNone());
    EXPECT_TRUE(list["key"].isNone());
    EXPECT_TRUE(Value(3)["key"].isNone());
}

// Kinds must match before content is compared, so 1 as Int32 differs from 1 as Int64. An enum's
// type name counts as well as its number.
TEST(ValueTest, EqualityByKindAndContent) {
    EXPECT_FALSE(Value(true) == Value(1));
    EXPECT_FALSE(Value(1) == Value(int64_t{1}));
    EXPECT_FALSE(Value(1.0f) == Value(1.0));
    EXPECT_FALSE(Value("1") == Value(1));
    EXPECT_EQ(Value::Enum("A", 1), Value::Enum("A", 1));
    EXPECT_FALSE(Value::Enum("A", 1) == Value::Enum("B", 1));
    // Separate containers with the same content are equal; a dictionary's order is not content.
    EXPECT_EQ(Value(Dict{{"a", 1}, {"b", Array{1, "x"}}}), Value(Dict{{"b", Array{1, "x"}}, {"a", 1}}));
    EXPECT_FALSE(Value(Dict{{"a", 1}}) == Value(Dict{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(Value(Array{1, 2}) == Value(Array{2, 1}));
    EXPECT_FALSE(Value(Dict{{"a", Dict{{"b", 1}}}}) == Value(Dict{{"a", Dict{{"b", 2}}}}));
}

// The sample sits on the limits: 2147483647 is the last Int32, one more needs Int64, and
// -2147483649 is one below the smallest Int32. The value of "u" is 2 to the 64th minus 1, too big
// for Int64, so it becomes a Double. 1.0 stays a Double although it is whole.
TEST(ValueTest, FromJsonPicksNarrowestIntegerAndKeepsOrder) {
    auto j = ordered_json::parse(
        R"({"z":1,"a":2147483647,"big":2147483648,"neg":-2147483649,"u":18446744073709551615,)"
        R"("f":1.0,"b":true,"n":null,"s":"x","arr":[1,{"k":[]}]})");
    Value v = FromJson(j);
    std::string order;
    for (const auto& [k, e] : v.asDict().entries()) order += k + ",";
    EXPECT_EQ(order, "z,a,big,neg,u,f,b,n,s,arr,");
    EXPECT_EQ(v["z"], Value(1));
    EXPECT_EQ(v["a"], Value(2147483647));
    EXPECT_EQ(v["big"], Value(int64_t{2147483648}));
    EXPECT_EQ(v["neg"], Value(int64_t{-2147483649}));
    EXPECT_TRUE(v["u"].isDouble());
    EXPECT_EQ(v["f"], Value(1.0));
    EXPECT_EQ(v["b"], Value(true));
    EXPECT_TRUE(v["n"].isNone());
    EXPECT_TRUE(v["arr"][1]["k"].isArray());
    // The unordered flavour converts the same way.
    EXPECT_EQ(FromJson(nlohmann::json::parse(R"({"a":[1,2.5]})")), Value(Dict{{"a", Array{1, 2.5}}}));
}

TEST(ValueTest, JsonRoundTripKeepsEveryJsonValue) {
    // -9000000000 lies outside Int32, so the trip also passes through Int64; the empty objects
    // must come back as objects and not as null.
    auto j = ordered_json::parse(R"({"k":[1,-9000000000,0.25,"s",false,null,{"x":{}}],"e":{}})");
    EXPECT_EQ(ToJson(FromJson(j)), j);
}

// A float must come out as 0.1 and not as its widened double digits. An enum is written as its
// bare number, and kinds without a JSON form become null while keeping their key.
TEST(ValueTest, ToJsonOfNonJsonKinds) {
    Value v = Dict{{"f", 0.1f}, {"e", Value::Enum("PopupResult", 2)}, {"o", Ref<GameObject>()},
                   {"sh", Value::Shared(std::make_shared<int>(1))}, {"i64", int64_t{-5}}};
    EXPECT_EQ(ToJson(v).dump(), R"({"f":0.1,"e":2,"o":null,"sh":null,"i64":-5})");
}

// FromJson bounds its nesting depth and throws beyond it. The limit must lie somewhere from 100
// levels, which have to pass, to below 100000, which have to be refused.
TEST(ValueTest, DeepJsonIsRefusedWithoutRunningOffTheStack) {
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    auto j = ordered_json::parse(deep);
    EXPECT_THROW(FromJson(j), ValueTypeError);
    std::string fine(100, '[');
    fine += std::string(100, ']');
    EXPECT_NO_THROW(FromJson(ordered_json::parse(fine)));
}

TEST(ValueTest, SelfContainingDictionaryStillPrintsAndCompares) {
    Value a = Dict{};
    // Set stores a handle to the very dictionary it is called on, which makes a cycle. ToString
    // has to cope with it too, because PrintTo calls it when a check fails.
    a.asDict().Set("self", a);
    Value b = Dict{};
    b.asDict().Set("self", b);
    EXPECT_EQ(a, a);
    EXPECT_FALSE(a == b);  // would never end without the depth limit
    EXPECT_FALSE(a.ToString().empty());
    a.asDict().clear();  // break the cycles so nothing leaks
    b.asDict().clear();
}

class ValueObjectTest : public plk::test::EngineTest {};

// The string given to the macro is the type name that ToString shows in brackets, as in "Ball
// (Test.Marker)".
class Marker : public Component {
    RT_COMPONENT(Marker, Component, "Test.Marker")
};

TEST_F(ValueObjectTest, HandlesReadAsNoneOnceDestroyed) {
    auto go = GameObject::Create("Ball");
    auto marker = go->AddComponent<Marker>();
    Value o(go);
    // The braces matter: with round brackets this line would declare a function named c taking a
    // parameter named marker.
    Value c{Ref<Component>(marker)};
    EXPECT_EQ(o.asObject(), go);
    EXPECT_EQ(o, Value(go));
    EXPECT_EQ(c.asComponent().get(), marker.get());
    EXPECT_EQ(o.ToString(), "Ball (GameObject)");
    EXPECT_EQ(c.ToString(), "Ball (Test.Marker)");
    // Even a live object has no JSON form, so this null does not signal destruction.
    EXPECT_TRUE(ToJson(o).is_null());
    // Takes effect at once, with no frame in between, and takes the marker down with its owner.
    // The Values still exist afterwards, but their handles read as empty.
    DestroyImmediate(go);
    EXPECT_FALSE(o.asObject());
    EXPECT_FALSE(c.asComponent());
    EXPECT_EQ(o.ToString(), "null");
    EXPECT_EQ(c.ToString(), "null");
}

}  // namespace
