#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "util/Singleton.h"
#include "util/SingletonComponent.h"

using namespace rt;

namespace {

class Fader : public SingletonComponent<Fader> {
    RT_COMPONENT(Fader, SingletonComponent<Fader>, "Test.Fader")
public:
    int inits = 0;

protected:
    void Init() override { ++inits; }
};

// Like the director: its own wake handler, which does not run the base's.
class Boss : public SingletonComponent<Boss> {
    RT_COMPONENT(Boss, SingletonComponent<Boss>, "Test.Boss")
public:
    bool woke = false;

protected:
    void Awake() override { woke = true; }
};

// Removes itself the moment it wakes, so that a temporary instance cannot be made.
class Vanishing : public SingletonComponent<Vanishing> {
    RT_COMPONENT(Vanishing, SingletonComponent<Vanishing>, "Test.Vanishing")
protected:
    void Awake() override { DestroyImmediate(RefOf<Component>(this)); }
};

class Counter : public Singleton<Counter> {
    friend class Singleton<Counter>;
    Counter() { ++constructed; }

public:
    static inline int constructed = 0;
    int value = 0;
};

// The engine reset between tests destroys the previous test's instance, which then reads as none.
class SingletonTest : public plk::test::EngineTest {};

TEST_F(SingletonTest, FindsTheSceneInstanceWithoutCreatingOne) {
    auto go = GameObject::Create("Fader");
    auto fader = go->AddComponent<Fader>();
    EXPECT_EQ(fader->inits, 1);
    LogCapture cap;
    EXPECT_EQ(Fader::Instance().get(), fader.get());
    EXPECT_TRUE(fader->IsValid());
    EXPECT_TRUE(cap.texts().empty());
}

TEST_F(SingletonTest, CreatesATemporaryInstanceWhenNoneExists) {
    LogCapture cap;
    auto inst = Fader::Instance();
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->name(), "Temp Instance of Test.Fader");
    EXPECT_EQ(inst->inits, 1);
    EXPECT_TRUE(cap.Contains("No instance of Test.Fader, a temporary one is created."));
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(Fader::Instance().get(), inst.get());  // stored: no second object
    EXPECT_EQ(cap.lines().size(), 1u);
}

TEST_F(SingletonTest, LaterDuplicateDestroysItselfButNotItsObject) {
    auto first = GameObject::Create("A")->AddComponent<Fader>();
    auto other = GameObject::Create("B");
    LogCapture cap;
    auto dup = other->AddComponent<Fader>();
    EXPECT_TRUE(cap.Contains("Destory for SingletonComponent"));
    EXPECT_EQ(dup->inits, 0);
    EXPECT_FALSE(dup->IsValid());
    Frames(1);
    EXPECT_FALSE(dup);
    EXPECT_TRUE(other);
    EXPECT_EQ(Fader::Instance().get(), first.get());
}

TEST_F(SingletonTest, DestroyedInstanceCountsAsAbsent) {
    auto go = GameObject::Create("A");
    go->AddComponent<Fader>();
    Destroy(go);
    Frames(1);
    LogCapture cap;
    auto inst = Fader::Instance();
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->name(), "Temp Instance of Test.Fader");
    EXPECT_EQ(cap.lines().size(), 1u);
}

TEST_F(SingletonTest, QuitClearsTheStoredInstance) {
    auto go = GameObject::Create("A");
    auto fader = go->AddComponent<Fader>();
    Engine::Quit();
    // Once cleared, the instance must be searched for again: an inactive one is not found.
    go->SetActive(false);
    LogCapture cap;
    auto inst = Fader::Instance();
    EXPECT_NE(inst.get(), fader.get());
    EXPECT_TRUE(cap.Contains("No instance of Test.Fader, a temporary one is created."));
}

TEST_F(SingletonTest, OwnWakeHandlerIsFoundBySearch) {
    auto boss = GameObject::Create("Boss")->AddComponent<Boss>();
    EXPECT_TRUE(boss->woke);
    LogCapture cap;
    EXPECT_EQ(Boss::Instance().get(), boss.get());
    EXPECT_TRUE(cap.texts().empty());
}

TEST_F(SingletonTest, FailedCreationIsAnErrorAndGivesNone) {
    LogCapture cap;
    EXPECT_FALSE(Vanishing::Instance());
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"No instance of Test.Vanishing, a temporary one is created.",
                                                     "Problem during the creation of Test.Vanishing"}));
    // Nothing is stored: the next call searches and tries again.
    cap.Clear();
    EXPECT_FALSE(Vanishing::Instance());
    EXPECT_EQ(cap.Count("Problem during the creation of Test.Vanishing"), 1);
}

TEST(PlainSingletonTest, CreatedOnceOnFirstUse) {
    Counter::Instance().value = 7;
    EXPECT_EQ(Counter::Instance().value, 7);
    EXPECT_EQ(&Counter::Instance(), &Counter::Instance());
    // Once for the whole process, however often this test runs.
    EXPECT_EQ(Counter::constructed, 1);
}

}  // namespace
