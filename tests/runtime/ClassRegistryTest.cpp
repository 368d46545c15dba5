// The class registry: component types by name, their handlers and members, and members of a
// live component read and written by name.
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/kernel/ClassInfo.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

// The gap between the values shows that an enum travels as its number: Angry is 3, not the second
// entry.
enum class Mood { Calm = 0, Angry = 3 };

// A component with one member for each kind of value the registry converts: numbers, text, vector,
// colour, enum, flag and object reference. The defaults matter, since tests compare against them
// after refused writes.
class Station : public Component {
    RT_COMPONENT(Station, Component, "Test.Reg.Station")
public:
    // The names given here are what callers use, and the order of the property and field calls is
    // the order in which Properties() lists them.
    static void Bind(ClassBinder<Station>& b) {
        b.Handler("Ping", &Station::Ping);
        b.Handler("Say", &Station::Say);
        b.Field("count", &Station::count);
        b.Field("label", &Station::label);
        // Marked non-public for the registry although the C++ member is public, so tests can look
        // at the field directly after a refused write.
        b.Field("secret", &Station::secret, MemberAccess::NonPublic);
        b.Property("speed", &Station::speed, &Station::SetSpeed);
        b.Property("offset", &Station::offset, &Station::SetOffset);
        b.Property("tint", &Station::tint, &Station::SetTint);
        b.Property("mood", &Station::mood, &Station::SetMood);
        b.Property("online", &Station::online, &Station::SetOnline);
        b.Property("target", &Station::target, &Station::SetTarget);
        b.Property("uptime", &Station::uptime);  // read-only
        b.Property("kind", &Station::kind);      // hidden by the subclass
    }
    void Ping() { ++pings; }
    // Takes a Value where Ping takes nothing, so both handler shapes get bound and sent to.
    void Say(const Value& v) { said = v.ToString(); }

    int count = 1;
    std::string label = "north";
    int secret = 5;
    int pings = 0;
    std::string said;

    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    Vec3 offset() const { return offset_; }
    void SetOffset(Vec3 v) { offset_ = v; }
    Color tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }
    Mood mood() const { return mood_; }
    void SetMood(Mood m) { mood_ = m; }
    bool online() const { return online_; }
    void SetOnline(bool on) { online_ = on; }
    Ref<GameObject> target() const { return target_; }
    void SetTarget(Ref<GameObject> t) { target_ = std::move(t); }
    // A constant, so the value read back by name can be checked exactly.
    double uptime() const { return 12.5; }
    std::string kind() const { return "station"; }

private:
    float speed_ = 2;
    Vec3 offset_{1, 2, 3};
    Color tint_{1, 1, 1, 1};
    Mood mood_ = Mood::Calm;
    bool online_ = false;
    Ref<GameObject> target_;
};

// A nested class: its full name joins the outer one with "+".
class Relay : public Station {
    RT_COMPONENT(Relay, Station, "Test.Reg.Station+Relay")
public:
    // Binds this class's own additions; members of Station are reached through the base type and
    // need not be repeated.
    static void Bind(ClassBinder<Relay>& b) {
        b.Handler("Forward", &Relay::Forward);
        b.Field("hops", &Relay::hops);
        // Reuses a name bound by Station, so a lookup on a Relay finds this getter and the base's
        // entry is hidden.
        b.Property("kind", &Relay::relayKind);
    }
    void Forward() { ++forwarded; }
    std::string relayKind() const { return "relay"; }
    int hops = 0;
    int forwarded = 0;
};

// The older form: handlers only.
class Beacon : public Component {
    RT_COMPONENT(Beacon, Component, "Test.Reg.Beacon")
public:
    // The type is still registered and its handlers can be listed, but creating it by name must
    // fail.
    explicit Beacon(int) {}  // no factory: it cannot be made without an argument
    static void BindHandlers(HandlerTable& h) { h.Add("Blink", &Beacon::Blink); }
    void Blink() { ++blinks; }
    int blinks = 0;
};

// Reduces member records to their names, so a whole listing, order included, can be compared in
// one check.
std::vector<std::string> Names(const std::vector<const MemberInfo*>& members) {
    std::vector<std::string> out;
    for (const auto* m : members) out.push_back(m->name);
    return out;
}

class ClassRegistryTest : public plk::test::EngineTest {};

}  // namespace

TEST_F(ClassRegistryTest, ComponentTypesAreListedByFullAndShortNameBeforeAnyInstanceExists) {
    // No component has been created in this test, so the entries asked for below do not depend on
    // an instance.
    const auto types = Classes::ComponentTypes();
    auto has = [&](const char* full) {
        return std::any_of(types.begin(), types.end(), [&](const TypeInfo* t) { return t->fullName == full; });
    };
    EXPECT_TRUE(has("rt.Component"));
    EXPECT_TRUE(has("Test.Reg.Station"));
    EXPECT_TRUE(has("Test.Reg.Station+Relay"));
    EXPECT_TRUE(has("Test.Reg.Beacon"));
    EXPECT_TRUE(has("rt.Camera"));  // the runtime's own components too
    // The order by full name gives a stable listing that does not depend on the order of
    // registration.
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end(),
                               [](const TypeInfo* a, const TypeInfo* b) { return a->fullName < b->fullName; }));

    const TypeInfo* relay = Classes::Find("Test.Reg.Station+Relay");
    ASSERT_NE(relay, nullptr);
    // Pointers are compared, not names: a type has one record, so lookups by full name, short name
    // and C++ type must meet at the same address.
    EXPECT_EQ(relay, &Relay::StaticType());
    EXPECT_EQ(relay->name, "Relay");
    EXPECT_EQ(relay->base, &Station::StaticType());
    EXPECT_EQ(Classes::Find("Relay"), relay);  // the short name
    EXPECT_EQ(Classes::Of(typeid(Relay)), relay);
    EXPECT_TRUE(relay->IsA(Component::StaticType()));
    EXPECT_EQ(Classes::Find("Test.Reg.Nothing"), nullptr);
}

TEST_F(ClassRegistryTest, HandlersAndPropertiesAreListedWithTheBasesFirstAndHiddenNamesOnce) {
    EXPECT_EQ(Classes::HandlerNames("Test.Reg.Station"), (std::vector<std::string>{"Ping", "Say"}));
    // Here Relay's own Forward stands ahead of the inherited handlers, whereas in the property
    // list below the base's members lead.
    EXPECT_EQ(Classes::HandlerNames("Relay"), (std::vector<std::string>{"Forward", "Ping", "Say"}));
    EXPECT_EQ(Classes::HandlerNames("Test.Reg.Beacon"), (std::vector<std::string>{"Blink"}));

    const auto station = Classes::Properties("Test.Reg.Station");
    EXPECT_EQ(Names(station), (std::vector<std::string>{"count", "label", "secret", "speed", "offset", "tint", "mood",
                                                       "online", "target", "uptime", "kind"}));
    const auto relay = Classes::Properties("Test.Reg.Station+Relay");
    // The eleven names of Station lose "kind", which returns at the end where Relay binds it after
    // "hops": 11 - 1 + 2 = 12 entries.
    EXPECT_EQ(Names(relay), (std::vector<std::string>{"count", "label", "secret", "speed", "offset", "tint", "mood",
                                                     "online", "target", "uptime", "hops", "kind"}));
    // Index 9 relies on the order checked just above; a member added to Station before "uptime"
    // shifts it.
    const MemberInfo* uptime = relay[9];
    EXPECT_TRUE(uptime->isProperty);
    EXPECT_TRUE(uptime->readable());
    // Bound with a getter and no setter, which is what makes a property read-only.
    EXPECT_FALSE(uptime->writable());
    EXPECT_EQ(uptime->type, std::type_index(typeid(double)));
    EXPECT_FALSE(relay[2]->isPublic);  // "secret"
    EXPECT_FALSE(relay[0]->isProperty);
}

TEST_F(ClassRegistryTest, MembersRoundTripThroughValuesByName) {
    auto go = GameObject::Create("S");
    auto other = GameObject::Create("Other");
    auto relay = go->AddComponent<Relay>();
    // Access goes through the base reference, so the registry has to find Relay's members from the
    // object's actual type.
    Component& c = *relay;

    // The entries mix double, int and float on purpose; they are converted on the way in and read
    // back as floats.
    Dict offset{{"x", 4.0}, {"y", 5}, {"z", -1.5f}};
    Dict tint{{"r", 0.5}, {"g", 0}, {"b", 1}, {"a", 0.25}};
    struct Case {
        const char* name;
        Value in;
        Value out;  // what reading it back gives
    };
    const std::vector<Case> cases{
        {"count", Value(7), Value(7)},
        {"count", Value(9.0), Value(9)},  // any number is taken
        {"label", Value("south"), Value("south")},
        {"speed", Value(3), Value(3.0f)},
        {"offset", Value(offset), Value(Dict{{"x", 4.0f}, {"y", 5.0f}, {"z", -1.5f}})},
        {"tint", Value(tint), Value(Dict{{"r", 0.5f}, {"g", 0.0f}, {"b", 1.0f}, {"a", 0.25f}})},
        {"mood", Value(3), Value(3)},
        {"mood", Value::Enum("Mood", 0), Value(0)},
        {"online", Value(true), Value(true)},
        {"target", Value(other), Value(other)},
        {"hops", Value(int64_t{4}), Value(4)},
    };
    // The cases run in order on one object, so later writes to the same name win: count ends at 9
    // and mood at 0, which is Calm.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " = " + k.in.ToString());
        EXPECT_TRUE(Classes::Set(c, k.name, k.in));
        EXPECT_EQ(Classes::Get(c, k.name), k.out);
    }
    // The writes reached the object itself.
    EXPECT_EQ(relay->count, 9);
    EXPECT_EQ(relay->speed(), 3.0f);
    EXPECT_EQ(relay->offset(), Vec3(4, 5, -1.5f));
    EXPECT_EQ(relay->mood(), Mood::Calm);
    EXPECT_EQ(relay->hops, 4);
    EXPECT_EQ(relay->target(), other);
    // A dictionary with some members of a vector changes only those.
    EXPECT_TRUE(Classes::Set(c, "offset", Value(Dict{{"y", 8}})));
    // Only y was in the dictionary, so x and z keep 4 and -1.5 from the earlier write.
    EXPECT_EQ(relay->offset(), Vec3(4, 8, -1.5f));
    // Read-only and hidden members read as their class says.
    EXPECT_EQ(Classes::Get(c, "uptime"), Value(12.5));
    EXPECT_EQ(Classes::Get(c, "kind"), Value("relay"));
    // The same name on a plain Station gives the base's value, so the hiding applies to Relay
    // alone.
    EXPECT_EQ(Classes::Get(*go->AddComponent<Station>(), "kind"), Value("station"));
}

TEST_F(ClassRegistryTest, UnknownNamesAndUnfitValuesFailSoftlyWithALogLine) {
    LogCapture log;
    auto go = GameObject::Create("S");
    auto st = go->AddComponent<Station>();
    Component& c = *st;

    // An empty Value stands for failure here, so a caller who must tell it from a real empty value
    // needs the log line or the member list.
    EXPECT_EQ(Classes::Get(c, "nope"), Value());
    EXPECT_TRUE(log.Contains("Classes.Get : Test.Reg.Station has no property nope"));
    EXPECT_FALSE(Classes::Set(c, "nope", Value(1)));
    EXPECT_TRUE(log.Contains("Classes.Set : Test.Reg.Station has no property nope"));
    // A non-public field is not reachable by name.
    EXPECT_EQ(Classes::Get(c, "secret"), Value());
    EXPECT_FALSE(Classes::Set(c, "secret", Value(1)));
    // Read from the object itself, because the registry refuses to show this field.
    EXPECT_EQ(st->secret, 5);
    EXPECT_FALSE(Classes::Set(c, "uptime", Value(1.0)));
    EXPECT_TRUE(log.Contains("Classes.Set : Test.Reg.Station.uptime cannot be written as a value"));
    // A value of a kind the member cannot take changes nothing.
    EXPECT_FALSE(Classes::Set(c, "count", Value("many")));
    EXPECT_TRUE(log.Contains("Classes.Set : Test.Reg.Station.count does not take a String"));
    // Conversion is not symmetrical with numbers: an int member accepts 9.0, but a bool member
    // does not accept 1.
    EXPECT_FALSE(Classes::Set(c, "online", Value(1)));
    // A vector member that cannot be converted fails the whole write, and x is still 1 afterwards.
    EXPECT_FALSE(Classes::Set(c, "offset", Value(Dict{{"x", "far"}})));
    // The member holds a GameObject, and a reference to a component on that object is not turned
    // into one.
    EXPECT_FALSE(Classes::Set(c, "target", Value(Ref<Component>(st))));
    EXPECT_EQ(st->count, 1);
    EXPECT_FALSE(st->online());
    EXPECT_EQ(st->offset(), Vec3(1, 2, 3));

    EXPECT_TRUE(Classes::HandlerNames("Test.Reg.Nothing").empty());
    EXPECT_TRUE(log.Contains("Classes.HandlerNames : unknown type Test.Reg.Nothing"));
    EXPECT_TRUE(Classes::Properties("Test.Reg.Nothing").empty());
    EXPECT_FALSE(Classes::Create("Test.Reg.Nothing", *go));
    EXPECT_TRUE(log.Contains("Classes.Create : unknown type Test.Reg.Nothing"));
    EXPECT_FALSE(Classes::Create("Test.Reg.Beacon", *go));
    // The type is known, so the message differs from the one for an unknown name: what is missing
    // is a way to construct it without arguments.
    EXPECT_TRUE(log.Contains("Classes.Create : Test.Reg.Beacon cannot be made by name"));
    // The one component is the Station added at the start; the failed creations left nothing
    // half-attached.
    EXPECT_EQ(go->components().size(), 1u);
}

TEST_F(ClassRegistryTest, ATypeMadeByNameIsAWorkingComponentWithItsInheritedHandlers) {
    auto go = GameObject::Create("S");
    // The result is typed as the base class, so the caller casts it with As() to reach Relay's own
    // members.
    Ref<Component> made = Classes::Create("Test.Reg.Station+Relay", *go);
    ASSERT_TRUE(made);
    Ref<Relay> relay = made.As<Relay>();
    ASSERT_TRUE(relay);
    EXPECT_EQ(Classes::FindOn(*go, "Relay"), made);
    EXPECT_EQ(Classes::FindOn(*go, "Test.Reg.Station"), made);  // a subclass counts
    EXPECT_FALSE(Classes::FindOn(*go, "Test.Reg.Beacon"));
    // The result of 1 matches the single component on the object that has this handler.
    EXPECT_EQ(go->SendMessage("Ping"), 1);  // bound by the base
    EXPECT_EQ(go->SendMessage("Forward"), 1);
    // The argument is passed on as a Value, and Say stores its text form, which is checked below.
    EXPECT_EQ(go->SendMessage("Say", Value("hi")), 1);
    EXPECT_EQ(relay->pings, 1);
    EXPECT_EQ(relay->forwarded, 1);
    EXPECT_EQ(relay->said, "hi");
}

// A class inside a function uses the local macro, and its entry appears when an instance is first
// added rather than at program start.
TEST_F(ClassRegistryTest, AClassDefinedInAFunctionEntersTheRegistryWithItsFirstInstance) {
    class Probe : public Component {
        RT_LOCAL_COMPONENT(Probe, Component, "Test.Reg.LocalProbe")
    public:
        static void BindHandlers(HandlerTable& h) { h.Add("Poke", &Probe::Poke); }
        void Poke() {}
    };
    auto go = GameObject::Create("P");
    // This has to come before the lookups: adding the component is what puts the type into the
    // registry.
    go->AddComponent<Probe>();
    ASSERT_NE(Classes::Find("Test.Reg.LocalProbe"), nullptr);
    EXPECT_EQ(Classes::HandlerNames("Test.Reg.LocalProbe"), (std::vector<std::string>{"Poke"}));
}
