// The small shared mechanisms: the multicast event, the guarded call, the service slot and the
// first-match search of a subtree.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/kernel/Event.h"
#include "runtime/kernel/Guarded.h"
#include "runtime/services/ServiceSlot.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class KernelHelpersTest : public plk::test::EngineTest {};

}  // namespace

// The first handler changes the list while it is being walked. Invoke returns the number of
// handlers that threw, so 0 means a clean raise and says nothing about how many ran.
TEST_F(KernelHelpersTest, AnEventRunsItsHandlersInOrderWhileTheyAddAndRemoveEachOther) {
    Event<int> ev;
    std::vector<std::string> seen;
    // The handlers capture these ids by reference, because second and self are assigned only after
    // the lambdas using them have been built. A copy would hold 0 for good.
    int second = 0, late = 0;
    ev.Add([&](int v) {
        seen.push_back("first " + std::to_string(v));
        ev.Remove(second);  // a later handler removed during the raise does not run
        late = ev.Add([&](int w) { seen.push_back("late " + std::to_string(w)); });
    });
    second = ev.Add([&](int) { seen.push_back("second"); });
    int self = 0;
    self = ev.Add([&](int) {
        seen.push_back("once");
        ev.Remove(self);  // removing itself
    });
    EXPECT_EQ(ev.Invoke(1), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "once"}));
    // The handler added during the first raise runs from the next one on.
    seen.clear();
    // The next raise runs the first handler again, which stores a new id in late. Saving the old
    // one keeps both for the checks below.
    const int firstLate = late;
    EXPECT_TRUE(ev.Remove(firstLate));
    EXPECT_EQ(ev.Invoke(2), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 2"}));
    EXPECT_TRUE(ev.Contains(late));  // the one added by this raise
    EXPECT_FALSE(ev.Contains(firstLate));
    EXPECT_FALSE(ev.Remove(firstLate));  // twice
    EXPECT_EQ(ev.Add(nullptr), 0);   // an empty handler is refused
    // The first handler and the one added by the second raise remain. The refused null handler
    // added nothing.
    EXPECT_EQ(ev.size(), 2u);
}

// Two handlers throw and a third still runs; the return value counts the two failures. The int
// carries no message, so its log line ends without the colon and detail that the runtime_error
// gets.
TEST_F(KernelHelpersTest, AThrowingHandlerEndsOnlyItsOwnCallWhateverItThrows) {
    LogCapture log;
    Event<> ev;
    int ran = 0;
    ev.Add([] { throw std::runtime_error("kaput"); });
    ev.Add([] { throw 42; });
    ev.Add([&] { ++ran; });
    EXPECT_EQ(ev.Invoke(), 2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("Exception in an event handler: kaput"));
    EXPECT_TRUE(log.Contains("Exception in an event handler"));
}

// The first handler raises the event again up to depth 2, before the second handler of the outer
// raise has had its turn.
TEST_F(KernelHelpersTest, AnEventRaisedOrClearedFromItsOwnHandlerStaysConsistent) {
    Event<int> ev;
    std::vector<int> seen;
    ev.Add([&](int depth) {
        seen.push_back(depth);
        if (depth < 2) ev.Invoke(depth + 1);
    });
    ev.Add([&](int depth) {
        seen.push_back(10 + depth);
        if (depth == 0) ev.Clear();
    });
    // Depths 0, 1 and 2 are recorded on the way in, then 12, 11 and 10 as the raises unwind. Clear
    // runs last, at depth 0, when the inner raises are already finished.
    ev.Invoke(0);
    // The nested raises ran both handlers; the clear in the outer raise stopped nothing that
    // had already run and left the event empty.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 12, 11, 10}));
    EXPECT_TRUE(ev.empty());
    // Nothing is left to run, so the count stays at six. The event itself stays usable, as the Add
    // below shows.
    ev.Invoke(0);
    EXPECT_EQ(seen.size(), 6u);
    // A copy takes the handlers.
    int hits = 0;
    ev.Add([&](int) { ++hits; });
    Event<int> copy = ev;
    copy.Invoke(0);
    EXPECT_EQ(hits, 1);
}

// The description may be a callable, which is run only when something was thrown, so building it
// costs nothing on the normal path. The counter is 1 at the end: the successful call skipped it,
// and the third call passes plain text instead.
TEST_F(KernelHelpersTest, AGuardedCallLogsAnyExceptionAndDescribesItselfOnlyWhenOneIsThrown) {
    LogCapture log;
    int described = 0;
    auto what = [&] {
        ++described;
        return std::string("the probe");
    };
    EXPECT_TRUE(GuardedCall(what, [] {}));
    EXPECT_EQ(described, 0);
    EXPECT_FALSE(GuardedCall(what, [] { throw std::logic_error("bent"); }));
    EXPECT_FALSE(GuardedCall("a hook", [] { throw "text"; }));
    EXPECT_EQ(described, 1);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Exception in the probe: bent", "Exception in a hook"}));
}

namespace {
struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string Hello() const = 0;
};
struct GreeterStandIn : Greeter {
    std::string Hello() const override { return "stand-in " + word; }
    void Configure(const std::string& w) { word = w; }
    std::string word = "hi";
};
// Has no Configure method, so settings given to the slot have nowhere to go while this one is
// installed.
struct RealGreeter : Greeter {
    std::string Hello() const override { return "real"; }
};
}  // namespace

TEST_F(KernelHelpersTest, AServiceSlotNeverHoldsNothingAndConfiguresOnlyItsStandIn) {
    ServiceSlot<Greeter, GreeterStandIn> slot;
    EXPECT_EQ(slot.service().Hello(), "stand-in hi");
    slot.Configure(std::string("there"));
    EXPECT_EQ(slot.service().Hello(), "stand-in there");
    slot.Install(std::make_shared<RealGreeter>());
    EXPECT_EQ(slot.service().Hello(), "real");
    EXPECT_EQ(slot.standIn(), nullptr);
    slot.Configure(std::string("ignored"));
    slot.Install(nullptr);  // a fresh stand-in, not the configured one
    ASSERT_NE(slot.standIn(), nullptr);
    EXPECT_EQ(slot.service().Hello(), "stand-in hi");
    slot.Configure(std::string("again"));
    slot.Reset();
    EXPECT_EQ(slot.service().Hello(), "stand-in hi");
}

// Two objects are named Hit, one below A and one below B. The search goes down into A before it
// reaches B, so a1 must win.
TEST_F(KernelHelpersTest, FindFirstWalksDepthFirstAndStopsAtTheFirstMatch) {
    auto root = GameObject::Create("Root");
    auto a = GameObject::Create("A", root);
    auto a1 = GameObject::Create("Hit", a);
    auto b = GameObject::Create("B", root);
    auto hidden = GameObject::Create("Hidden", b);
    GameObject::Create("Hit", b);
    // Deep is not switched off itself; only its parent is. It is thus out of reach for a search
    // that leaves out inactive objects.
    hidden->SetActive(false);
    GameObject::Create("Deep", hidden);

    // The list records each object the predicate was asked about, which proves that the walk
    // stopped and did not just return the right object.
    std::vector<std::string> visited;
    auto hit = root->FindFirst(false, [&](const GameObject& g) {
        visited.push_back(g.name());
        return g.name() == "Hit";
    });
    EXPECT_EQ(hit, a1);
    EXPECT_EQ(visited, (std::vector<std::string>{"Root", "A", "Hit"}));  // nothing after the match

    auto named = [](const char* n) { return [n](const GameObject& g) { return g.name() == n; }; };
    EXPECT_FALSE(root->FindFirst(false, named("Deep")));  // under an inactive object
    EXPECT_TRUE(root->FindFirst(true, named("Deep")));
    EXPECT_FALSE(root->FindFirst(false, named("None")));
    EXPECT_EQ(FindFirstInScenes(false, named("B")), b);
    EXPECT_EQ(GameObject::Find("Hit"), a1);
}
