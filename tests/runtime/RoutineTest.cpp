/*
 * Checks at which point of which frame coroutine tasks run: the first step inside the start call,
 * NextFrame steps in the routine phase of later frames, and waiters as soon as the thing they wait
 * for has ended. Tasks go to the shared runner through Routines::Start or to a component through
 * StartCoroutine, which ends them when that owner goes or is switched off. The tests advance time
 * with Frames and compare Time::frameCount() stamps, tick counts or logs, so one frame too many or
 * too few shows up. The queue for actions posted from other threads is checked against the same
 * frame order.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "runtime/time/Routine.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

// A component that can own routines and also answers the message "CoOnTap" with one. Its log
// carries frame numbers, so a test can tell the step run inside SendMessage from the one a frame
// later.
class Host : public Component {
    RT_COMPONENT(Host, Component, "Test.Host")
public:
    // The handler is found by this string, so it has to match the name given to SendMessage.
    static void BindHandlers(HandlerTable& h) { h.Add("CoOnTap", &Host::CoOnTap); }
    Task CoOnTap(const Value& v) {
        log.push_back("tap " + v.ToString() + " @" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        log.push_back("tap done @" + std::to_string(Time::frameCount()));
    }
    std::vector<std::string> log;
};

class RoutineTest : public plk::test::EngineTest {};

// Records the frame of the start call and of the two following steps, for example 1, 2, 3. The
// vector is held by reference across the waits and must outlive the routine.
Task Steps(std::vector<int>& out) {
    out.push_back(Time::frameCount());
    co_await NextFrame{};
    out.push_back(Time::frameCount());
    co_await NextFrame{};
    out.push_back(Time::frameCount());
}

}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
    std::vector<int> frames;
    // Moves the counter to 1, so a first step inside the call is stamped 1 and one put off to the
    // next frame would be stamped 2.
    Frames(1);
    Routine r = Routines::Start(Steps(frames));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], 1);
    Frames(2);
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(r.done());
}

TEST_F(RoutineTest, ZeroSecondWaitResumesOnTheNextFrameNeverInsideTheCall) {
    int stage = 0;
    // A lambda's captures live in the lambda object, not in the coroutine's frame. It therefore
    // has to be a named local that is still alive when the task resumes; calling a temporary
    // lambda would leave the captures dangling.
    auto t = [&]() -> Task {
        co_await WaitSeconds{0};
        stage = 1;
    };
    Frames(1);
    Routines::Start(t());
    EXPECT_EQ(stage, 0);
    Frames(1);
    EXPECT_EQ(stage, 1);
}

TEST_F(RoutineTest, SecondsWaitUsesScaledTime) {
    int doneAt = -1;
    auto t = [&]() -> Task {
        co_await WaitSeconds{0.5f};
        doneAt = Time::frameCount();
    };
    Routines::Start(t());
    // 29 frames make 29 / 60 s, just short of the half second; the 30th completes it.
    Frames(29);
    EXPECT_EQ(doneAt, -1);
    Frames(2);
    EXPECT_EQ(doneAt, 30);  // 30 frames of 1/60 s

    int realAt = -1;
    Time::SetTimeScale(0);
    // Under a time scale of 0 this wait gets no nearer to its end. If it did finish, doneAt would
    // change from 30 to -2.
    auto scaled = [&]() -> Task { co_await WaitSeconds{0.1f}; doneAt = -2; };
    auto real = [&]() -> Task { co_await WaitRealSeconds{0.1f}; realAt = Time::frameCount(); };
    Routines::Start(scaled());
    Routines::Start(real());
    Frames(10);
    EXPECT_EQ(doneAt, 30);  // frozen
    EXPECT_GT(realAt, 0);
}

TEST_F(RoutineTest, WaitingOnFinishedRoutineSpendsNoFrame) {
    std::vector<int> marks;
    auto quick = []() -> Task { co_return; };
    auto waiter = [&]() -> Task {
        Routine r = Routines::Start(quick());
        EXPECT_TRUE(r.done());
        // The routine has already ended inside Start, so this await goes straight on, and the mark
        // is made before the outer Start call returns.
        co_await r;
        marks.push_back(Time::frameCount());
    };
    Frames(1);
    Routines::Start(waiter());
    EXPECT_EQ(marks, (std::vector<int>{1}));
}

TEST_F(RoutineTest, NestedWaitersResumeInTheFrameTheirRoutineEnds) {
    // Three nested routines: each waits a frame before and after starting its child.
    std::vector<std::string> log;
    // A std::function is used because the lambda has to call itself by name. The depth is a
    // parameter and so is copied into each task, while log and level are shared by reference.
    std::function<Task(int)> level = [&](int depth) -> Task {
        log.push_back("start" + std::to_string(depth) + "@" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        // The child's first step runs right here, in the same frame. When the child ends, this
        // level goes on in that frame too and only its own NextFrame below costs another: level 3
        // ends in frame 5, level 2 in 6 and level 1 in 7.
        if (depth < 3) co_await level(depth + 1);
        co_await NextFrame{};
        log.push_back("end" + std::to_string(depth) + "@" + std::to_string(Time::frameCount()));
    };
    Frames(1);
    Routine outer = Routines::Start(level(1));
    Frames(10);
    EXPECT_TRUE(outer.done());
    EXPECT_EQ(log, (std::vector<std::string>{"start1@1", "start2@2", "start3@3", "end3@5", "end2@6", "end1@7"}));
}

TEST_F(RoutineTest, AwaitingARoutineHandleContinuesOnlyAfterItEnds) {
    int childEnd = -1, parentResume = -1;
    auto child = [&]() -> Task {
        co_await NextFrame{};
        co_await NextFrame{};
        childEnd = Time::frameCount();
    };
    auto parent = [&]() -> Task {
        // Started in frame 1, the child takes its two waits in frames 2 and 3. The parent is
        // resumed within frame 3 as well, not one frame later.
        Routine c = Routines::Start(child());
        co_await c;
        parentResume = Time::frameCount();
    };
    Frames(1);
    Routines::Start(parent());
    Frames(5);
    EXPECT_EQ(childEnd, 3);
    EXPECT_EQ(parentResume, 3);
}

TEST_F(RoutineTest, OwnerBoundRoutinesStopWhenDisabledAndCountAsEnded) {
    auto go = GameObject::Create("A");
    auto host = go->AddComponent<Host>();
    int ticks = 0;
    auto loop = [&]() -> Task {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    Routine r = host->StartCoroutine(loop());
    bool waiterResumed = false;
    auto waiter = [&]() -> Task {
        co_await r;
        waiterResumed = true;
    };
    Routines::Start(waiter());
    Frames(3);
    // One tick inside the start call and one for each of the three frames.
    EXPECT_EQ(ticks, 4);
    // Ends the routine within this call: done() is true before another frame runs, and the count
    // stays at 4 from here on.
    go->SetActive(false);
    EXPECT_TRUE(r.done());
    Frames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(waiterResumed);
    // Starting on an inactive owner is refused.
    LogCapture log;
    // The refusal shows as a handle that is not valid, together with a single log line.
    EXPECT_FALSE(host->StartCoroutine(loop()).valid());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(RoutineTest, SharedRunnerRoutineOutlivesTheObjectThatStartedIt) {
    int ticks = 0;
    auto go = GameObject::Create("A");
    auto loop = [&]() -> Task {
        for (int i = 0; i < 3; ++i) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    // No owner is passed, so destroying the object does not touch the loop, which reaches its
    // three ticks in frames 0, 1 and 2.
    Routines::Start(loop());
    Destroy(go);
    Frames(5);
    EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, StopByHandleAndByName) {
    auto go = GameObject::Create("A");
    auto host = go->AddComponent<Host>();
    int a = 0, b = 0;
    // Nothing is captured; the counter comes in as a reference parameter, so one lambda can drive
    // both a and b.
    auto count = [](int& n) -> Task {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    Routine ra = host->StartCoroutine(count(a), "a");
    host->StartCoroutine(count(b), "b");
    // Brings both counters to 2: one tick at the start and one in this frame. After the stops
    // three more frames must add nothing.
    Frames(1);
    host->StopCoroutine("b");
    Routines::Stop(ra);
    Frames(3);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}

TEST_F(RoutineTest, ExceptionInStepIsLoggedAndEndsOnlyThatRoutine) {
    int other = 0;
    auto bad = []() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("kaput");
    };
    auto good = [&]() -> Task {
        for (int i = 0; i < 3; ++i) {
            ++other;
            co_await NextFrame{};
        }
    };
    LogCapture log;
    // A null owner means the shared runner. The name is what the log line for the exception shows.
    Routine r = Routines::Start(bad(), nullptr, "bad");
    Routines::Start(good());
    Frames(4);
    EXPECT_TRUE(r.done());
    // The other routine shares the runner with the one that threw and still gets all its steps.
    EXPECT_EQ(other, 3);
    EXPECT_TRUE(log.Contains("Exception in routine bad: kaput"));
}

TEST_F(RoutineTest, CoOnHandlerRunsAsRoutineOfItsComponent) {
    auto go = GameObject::Create("A");
    auto host = go->AddComponent<Host>();
    Frames(1);
    // The first part of the handler runs inside SendMessage, so its line is in the log before the
    // next frame begins.
    go->SendMessage("CoOnTap", Value("x"));
    EXPECT_EQ(host->log, (std::vector<std::string>{"tap x @1"}));
    Frames(1);
    EXPECT_EQ(host->log.back(), "tap done @2");
}

TEST_F(RoutineTest, PredicateAndEndOfFrameWaits) {
    bool flag = false;
    std::vector<std::string> log;
    auto t = [&]() -> Task {
        co_await WaitUntil{[&] { return flag; }};
        log.push_back("until@" + std::to_string(Time::frameCount()));
        co_await EndOfFrame{};
        log.push_back("eof@" + std::to_string(Time::frameCount()));
    };
    int hook = Engine::AddHook(Phase::Render, [&] { log.push_back("render"); });
    Routines::Start(t());
    Frames(2);
    // The predicate is still false, so only the render hook can have written anything.
    EXPECT_TRUE(log.empty() || log.back() == "render");
    flag = true;
    log.clear();
    // The changed flag is noticed in the routine phase, before rendering. The wait for the end of
    // the frame begun there finishes in that same frame, after rendering.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"until@3", "render", "eof@3"}));
    // The hook writes to a local vector, so it must be gone before the test returns.
    Engine::RemoveHook(hook);
}

TEST_F(RoutineTest, MainThreadQueueKeepsEachThreadsOrder) {
    std::vector<std::pair<int, int>> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &seen] {
            // The inner action runs later, when the main thread empties the queue, so seen is
            // touched by one thread only and needs no lock. The values t and i are copied because
            // the loops have moved on by then.
            for (int i = 0; i < 500; ++i) MainThread::Post([t, i, &seen] { seen.emplace_back(t, i); });
        });
    for (auto& th : threads) th.join();
    // An action queued during the drain runs in the same frame.
    MainThread::Post([&] { MainThread::Post([&] { seen.emplace_back(9, 0); }); });
    Frames(1);
    // 4 * 500 posted actions plus the nested one. Had the nested one been left for the next frame,
    // the size would be 2000.
    ASSERT_EQ(seen.size(), 2001u);
    int next[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < 2000; ++k) {
        auto [t, i] = seen[k];
        // The threads may be mixed in any way, but next[t] demands that the numbers of one thread
        // come as 0, 1, 2 and so on without gaps.
        EXPECT_EQ(i, next[t]++);
    }
    EXPECT_EQ(seen.back(), std::make_pair(9, 0));
}

TEST_F(RoutineTest, FrameOrderUpdateTweensRoutinesLateEndQueueDestroy) {
    std::vector<std::string> order;
    class Probe : public Component {
        RT_LOCAL_COMPONENT(Probe, Component, "Test.Probe")
    public:
        // Set right after AddComponent and before the first frame, because the callbacks use it
        // without a check.
        std::vector<std::string>* out = nullptr;

    protected:
        void Update() override { out->push_back("update"); }
        void LateUpdate() override { out->push_back("late"); }
        void OnDestroy() override { out->push_back("destroy"); }
    };
    auto go = GameObject::Create("A");
    go->AddComponent<Probe>()->out = &order;
    auto t = [&]() -> Task {
        for (;;) {
            // Waiting first keeps the step inside Start from logging, so the single frame gives
            // exactly one "routine" entry.
            co_await NextFrame{};
            order.push_back("routine");
        }
    };
    Routines::Start(t());
    Engine::AddHook(Phase::Tweens, [&] { order.push_back("tweens"); });
    Engine::AddHook(Phase::Touch, [&] { order.push_back("touch"); });
    auto eof = [&]() -> Task {
        co_await EndOfFrame{};
        order.push_back("eof");
    };
    Routines::Start(eof());
    MainThread::Post([&] { order.push_back("queue"); });
    // The destroy is put off to the end of the frame, so the probe still gets its Update and
    // LateUpdate and "destroy" comes last, after the queue.
    Destroy(go);
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"touch", "update", "tweens", "routine", "late", "eof", "queue",
                                               "destroy"}));
}

TEST_F(RoutineTest, SignalResumesWaitersInsideFireAndAfterwardsSpendsNoFrame) {
    Signal sig;
    std::vector<std::string> log;
    auto waiter = [&](std::string name) -> Task {
        co_await sig;
        log.push_back(name + "@" + std::to_string(Time::frameCount()));
    };
    Frames(1);
    Routines::Start(waiter("a"));
    Routines::Start(waiter("b"));
    Frames(2);
    EXPECT_TRUE(log.empty());
    // Both waiters run before Fire returns, in the order in which they began to wait.
    sig.Fire();
    EXPECT_EQ(log, (std::vector<std::string>{"a@3", "b@3"}));
    // The signal stays fired, so a later waiter passes straight through in the start call.
    Routines::Start(waiter("late"));
    EXPECT_EQ(log.back(), "late@3");
}

namespace {

// Ticks once in the start call and once per frame until it is stopped, so after n frames the count
// is n + 1. It never ends by itself, and the counter must outlive it.
Task TickForever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

// Takes the handle by value, so the coroutine keeps its own copy while it waits; frame is written
// through a reference and has to stay alive.
Task MarkWhenEnded(Routine r, int& frame) {
    co_await r;
    frame = Time::frameCount();
}

}  // namespace

// Every way an owner stops being active and enabled ends its routines, and each counts as ended
// for a waiter on the shared runner. The stop itself is at once (or with the deferred destroy at
// the end of the frame); the waiter resumes at the next routine phase after it.
TEST_F(RoutineTest, OwnerBoundRoutinesStopOnEveryWayTheOwnerGoes) {
    struct Case {
        const char* what;
        std::function<void(GameObject& parent, GameObject& go, Host& host)> end;
        bool atOnce;  // false: at the end of the next frame (deferred destroy)
    };
    const std::vector<Case> cases = {
        {"component disabled", [](GameObject&, GameObject&, Host& h) { h.SetEnabled(false); }, true},
        {"object deactivated", [](GameObject&, GameObject& g, Host&) { g.SetActive(false); }, true},
        {"parent deactivated", [](GameObject& p, GameObject&, Host&) { p.SetActive(false); }, true},
        {"component destroyed now", [](GameObject&, GameObject&, Host& h) { DestroyImmediate(RefOf<Component>(&h)); },
         true},
        {"object destroyed now", [](GameObject&, GameObject& g, Host&) { DestroyImmediate(RefOf(&g)); }, true},
        {"object destroyed", [](GameObject&, GameObject& g, Host&) { Destroy(RefOf(&g)); }, false},
        {"component destroyed", [](GameObject&, GameObject&, Host& h) { Destroy(RefOf<Component>(&h)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = GameObject::Create("P");
        auto go = GameObject::Create("A", parent);
        auto host = go->AddComponent<Host>();
        int ticks = 0;
        Routine r = host->StartCoroutine(TickForever(ticks));
        int resumedAt = -1;
        Routines::Start(MarkWhenEnded(r, resumedAt));
        Frames(2);
        ASSERT_EQ(ticks, 3);
        // The frame counter keeps running from one case to the next, so the resume frames are
        // expressed relative to this one.
        const int stopFrame = Time::frameCount();
        c.end(*parent, *go, *host);
        EXPECT_EQ(r.done(), c.atOnce);
        Frames(1);
        EXPECT_TRUE(r.done());
        // A deferred destroy comes after the routine phase, so the loop gets one more step, from 3
        // to 4. A stop at once leaves it at 3.
        EXPECT_EQ(ticks, c.atOnce ? 3 : 4);
        // In the deferred case the routine ended after this frame's routine phase, so its waiter
        // is still waiting and goes on in the next frame.
        EXPECT_EQ(resumedAt, c.atOnce ? stopFrame + 1 : -1);
        Frames(1);
        EXPECT_EQ(resumedAt, c.atOnce ? stopFrame + 1 : stopFrame + 2);
        Frames(2);
        EXPECT_EQ(ticks, c.atOnce ? 3 : 4);
        DestroyImmediate(parent);
    }
}

// A stop made inside a frame, before the routine phase, lets the waiter go on in that frame.
TEST_F(RoutineTest, WaiterOfARoutineStoppedDuringUpdateResumesInTheSameFrame) {
    auto go = GameObject::Create("A");
    auto host = go->AddComponent<Host>();
    int ticks = 0;
    Routine r = host->StartCoroutine(TickForever(ticks));
    int resumedAt = -1;
    Routines::Start(MarkWhenEnded(r, resumedAt));
    Engine::AddHook(Phase::Update, [&] {
        // The update phase comes before the routine phase, so a stop made here is already visible
        // when the waiters are looked at in frame 3.
        if (Time::frameCount() == 3) host->SetEnabled(false);
    });
    Frames(2);
    EXPECT_EQ(resumedAt, -1);
    Frames(1);
    EXPECT_TRUE(r.done());
    EXPECT_EQ(resumedAt, 3);
}

// A stop by owner reaches that owner's routines only: not another component's routine of the
// same name, nor the shared runner's (and a stop on the shared runner leaves owned ones alone).
TEST_F(RoutineTest, StopByOwnerAndNameReachesOnlyThatOwnersRoutines) {
    auto go = GameObject::Create("A");
    auto first = go->AddComponent<Host>();
    auto second = GameObject::Create("B")->AddComponent<Host>();
    struct Case {
        const char* what;
        std::function<void()> stop;
        bool firstStops, secondStops, sharedStops;
    };
    const std::vector<Case> cases = {
        {"by name on the first", [&] { first->StopCoroutine("r"); }, true, false, false},
        {"all of the second", [&] { second->StopAllCoroutines(); }, false, true, false},
        {"by name on the shared runner", [] { Routines::Stop(nullptr, "r"); }, false, false, true},
        {"another name", [&] { first->StopCoroutine("q"); }, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int a = 0, b = 0, s = 0;
        // All three routines carry the same name, so only the owner can tell them apart.
        Routine ra = first->StartCoroutine(TickForever(a), "r");
        Routine rb = second->StartCoroutine(TickForever(b), "r");
        Routine rs = Routines::Start(TickForever(s), nullptr, "r");
        c.stop();
        EXPECT_EQ(ra.done(), c.firstStops);
        EXPECT_EQ(rb.done(), c.secondStops);
        EXPECT_EQ(rs.done(), c.sharedStops);
        // The loops hold references to counters that end with this pass, and a survivor named "r"
        // would also disturb the next case. Stopping a handle whose routine has already ended does
        // no harm.
        Routines::Stop(ra);
        Routines::Stop(rb);
        Routines::Stop(rs);
    }
}
