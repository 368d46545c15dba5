#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/ObjectExt.h"
#include "util/SceneObjectExt.h"
#include "util/SceneObjectExt2.h"

using Vornhale::MemberAccess;
using Vornhale::MemberError;
using Vornhale::Members;
using Vornhale::ObjectExt;
using Vornhale::SceneObjectExt;
using Vornhale::TypeError;
using VHCommon::SceneObjectExt2;

namespace {

class Score {
public:
    virtual ~Score() = default;
    int best = 10;
    std::string label = "score";
    rt::Color color() const { return color_; }
    void SetColor(rt::Color c) { color_ = c; }
    int seed() const { return seed_; }
    int total() const { return best * 2; }

    // A field and a property of one name.
    float speed = 1;
    float speedProp() const { return speedProp_; }
    void SetSpeedProp(float v) { speedProp_ = v; }

private:
    friend struct Listing;
    rt::Color color_{0.5f, 0.5f, 0.5f, 1};
    int seed_ = 7;
    float speedProp_ = 1;
};

// Something before Score in the layout, so that a Score inside starts at another address.
struct Padding {
    virtual ~Padding() = default;
    double pad[3] = {1, 2, 3};
};

class BonusScore : public Padding, public Score {
public:
    int bonus = 3;
};

struct Listing {
    static void Register() {
        Members::Of<Score>()
            .Field("best", &Score::best)
            .Field("label", &Score::label)
            .Field("seed", &Score::seed_, MemberAccess::NonPublic)
            .Property("color", &Score::color, &Score::SetColor)
            .Property("total", &Score::total)
            .Field("speed", &Score::speed)
            .Property("speed", &Score::speedProp, &Score::SetSpeedProp);
        Members::Of<BonusScore>().Field("bonus", &BonusScore::bonus).Inherits<Score>();
    }
};

class ObjectExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        Members::Clear();
        Listing::Register();
    }
    void TearDown() override { Members::Clear(); }
};

TEST_F(ObjectExtTest, SceneObjectAccessReadsTheFieldElseThePropertyElseTheEmptyValue) {
    Score s;
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(s, "best"), 10);
    EXPECT_EQ(SceneObjectExt::GetPropValue<std::string>(s, "label"), "score");
    EXPECT_EQ(SceneObjectExt::GetPropValue<rt::Color>(s, "color"), rt::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(s, "total"), 20);
    // No such member: the empty value; a colour reads clear, not the default white.
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(s, "missing"), 0);
    EXPECT_EQ(SceneObjectExt::GetPropValue<rt::Color>(s, "tint"), rt::Color(0, 0, 0, 0));
    // A non-public field is not a public member.
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(s, "seed"), 0);
    // The field wins over the property of the same name.
    s.speed = 4;
    EXPECT_EQ(SceneObjectExt2::GetPropValue<float>(s, "speed"), 4);
    // Another type is a type error, not a conversion.
    EXPECT_THROW(SceneObjectExt::GetPropValue<float>(s, "best"), TypeError);
    EXPECT_THROW(SceneObjectExt2::GetPropValue<rt::Color>(s, "label"), TypeError);
}

TEST_F(ObjectExtTest, SceneObjectWriteSetsTheFieldAndThePropertyOfTheName) {
    Score s;
    SceneObjectExt::SetPropValue(s, "best", 42);
    EXPECT_EQ(s.best, 42);
    SceneObjectExt2::SetPropValue(s, "color", rt::Color(1, 0, 0, 0.25f));
    EXPECT_EQ(s.color(), rt::Color(1, 0, 0, 0.25f));
    SceneObjectExt::SetPropValue(s, "speed", 9.0f);
    EXPECT_EQ(s.speed, 9);
    EXPECT_EQ(s.speedProp(), 9);
    SceneObjectExt::SetPropValue(s, "missing", 1);  // nothing to write
    SceneObjectExt::SetPropValue(s, "seed", 1);     // not public
    EXPECT_EQ(s.seed(), 7);
    EXPECT_THROW(SceneObjectExt::SetPropValue(s, "best", 1.5), TypeError);
    EXPECT_THROW(SceneObjectExt::SetPropValue(s, "total", 3), MemberError);  // read-only property
    EXPECT_EQ(s.best, 42);
}

TEST_F(ObjectExtTest, ObjectExtUsesPublicPropertiesOnlyAndAnyFieldForSetFieldValue) {
    Score s;
    EXPECT_TRUE(ObjectExt::HasProperty(s, "color"));
    EXPECT_FALSE(ObjectExt::HasProperty(s, "best"));  // a field, not a property
    EXPECT_EQ(ObjectExt::GetPropValue<int>(s, "total"), 20);
    EXPECT_THROW(ObjectExt::GetPropValue<int>(s, "best"), MemberError);
    EXPECT_THROW(ObjectExt::SetPropValue(s, "nothing", 1), MemberError);
    ObjectExt::SetPropValue(s, "speed", 2.0f);
    EXPECT_EQ(s.speedProp(), 2);
    EXPECT_EQ(s.speed, 1);  // the field of that name is left alone
    ObjectExt::SetFieldValue(s, "seed", 99);  // not public, still written
    EXPECT_EQ(s.seed(), 99);
    ObjectExt::SetFieldValue(s, "best", 5);
    EXPECT_EQ(s.best, 5);
    EXPECT_THROW(ObjectExt::SetFieldValue(s, "color", rt::Color()), MemberError);  // a property
    EXPECT_THROW(ObjectExt::SetFieldValue(s, "seed", std::string("x")), TypeError);
}

TEST_F(ObjectExtTest, LookupFollowsTheDynamicTypeAndItsBases) {
    BonusScore b;
    b.best = 11;
    const Score& asBase = b;  // a Score that does not start where the object does
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(asBase, "bonus"), 3);
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(asBase, "best"), 11);
    EXPECT_EQ(ObjectExt::GetPropValue<int>(b, "total"), 22);
    SceneObjectExt::SetPropValue(b, "color", rt::Color(0, 1, 0, 1));
    EXPECT_EQ(b.color(), rt::Color(0, 1, 0, 1));
    ObjectExt::SetFieldValue(b, "seed", 1);
    EXPECT_EQ(b.seed(), 1);
    EXPECT_EQ(b.pad[0], 1);  // nothing written beside the member
    // A class that lists nothing shows what its caller's listed type shows.
    struct Unlisted : Score {};
    Unlisted u;
    u.best = 4;
    const Score& held = u;
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(held, "best"), 4);
    EXPECT_TRUE(ObjectExt::HasProperty(held, "color"));
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(u, "best"), 0);  // held as itself: nothing listed
    // A class with no listing has no members.
    Padding p;
    EXPECT_FALSE(ObjectExt::HasProperty(p, "color"));
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(p, "best"), 0);
}

}  // namespace

namespace {

// A component binds one member itself; util's listing adds another to the same record.
class Gauge : public rt::Component {
    RT_COMPONENT(Gauge, rt::Component, "Test.Gauge")
public:
    static void Bind(rt::ClassBinder<Gauge>& b) { b.Field("level", &Gauge::level); }
    int level = 3;
    int extra = 8;
};

}  // namespace

TEST_F(ObjectExtTest, AComponentsBoundAndListedMembersShareOneRecordAndAClearKeepsTheBoundOnes) {
    Members::Of<Gauge>().Field("extra", &Gauge::extra);
    Gauge g;
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(g, "level"), 3);  // bound by the class
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(g, "extra"), 8);  // listed here
    const rt::Component& asComponent = g;
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(asComponent, "level"), 3);  // through the dynamic type
    auto names = [] {
        std::vector<std::string> out;
        for (const auto* m : rt::Classes::Properties("Test.Gauge")) out.push_back(m->name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"level", "extra"}));
    EXPECT_EQ(rt::Classes::Of(typeid(Gauge)), &Gauge::StaticType());

    Members::Clear();
    EXPECT_EQ(names(), (std::vector<std::string>{"level"}));
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(g, "extra"), 0);
    EXPECT_EQ(SceneObjectExt::GetPropValue<int>(g, "level"), 3);
    EXPECT_EQ(rt::Classes::Of(typeid(Score)), nullptr);  // the plain listings are gone
}
