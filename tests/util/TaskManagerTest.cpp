/*
 * Checks when work handed to TaskManager runs, relative to the call and to the engine's frames.
 * The tests advance time themselves with Frames(n), so they can say exactly in which frame a
 * callback is due. Callbacks note the frame number or raise a counter captured by reference, so
 * those locals must live until the last frame of the test has run.
 */
#include <cmath>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "util/TaskManager.h"

using namespace rt;

namespace {

class TaskManagerTest : public plk::test::EngineTest {};

// Notes the frame on both sides of one suspension. The vector is held by reference across it and
// must outlive the routine.
Task TwoSteps(std::vector<int>& frames) {
    frames.push_back(Time::frameCount());
    co_await NextFrame{};
    frames.push_back(Time::frameCount());
}

Task AwaitOther(Routine other, std::vector<int>& frames) {
    co_await other;
    frames.push_back(Time::frameCount());
}

TEST_F(TaskManagerTest, StartRoutineRunsTheFirstStepInsideTheCall) {
    Frames(1);
    std::vector<int> frames, waiter;
    Routine r = TaskManager::StartRoutine(TwoSteps(frames));
    ASSERT_TRUE(r.valid());
    EXPECT_EQ(frames, std::vector<int>{1});
    // The waiter suspends on a routine that is still running, so it has recorded nothing when the
    // call returns.
    TaskManager::StartRoutine(AwaitOther(r, waiter));
    EXPECT_TRUE(waiter.empty());
    Frames(1);
    EXPECT_EQ(frames, (std::vector<int>{1, 2}));
    EXPECT_EQ(waiter, std::vector<int>{2});  // resumes in the frame its routine ends
    EXPECT_TRUE(r.done());
}

TEST_F(TaskManagerTest, DoNextFrameRunsAfterTheGivenNumberOfFrames) {
    struct Case { int count; int ranAt; };  // frames after the call; 0: inside it
    // A count of zero or less does not wait at all: the action has already run when DoNextFrame
    // returns.
    const Case cases[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {5, 5}};
    for (const auto& c : cases) {
        Frames(1);
        const int start = Time::frameCount();
        int ran = -1;
        TaskManager::DoNextFrame([&] { ran = Time::frameCount() - start; }, c.count);
        if (c.ranAt == 0) {
            EXPECT_EQ(ran, 0) << "count " << c.count;
            continue;
        }
        EXPECT_EQ(ran, -1) << "count " << c.count;
        // Stops one frame short to show that the action is not early. For a count of 5 that is
        // four frames, then one more.
        Frames(c.ranAt - 1);
        EXPECT_EQ(ran, -1) << "count " << c.count;
        Frames(1);
        EXPECT_EQ(ran, c.ranAt) << "count " << c.count;
    }
}

TEST_F(TaskManagerTest, DoSecondsAfterWaitsScaledTimeAndNeverRunsInsideTheCall) {
    Frames(1);
    int zero = 0, nan = 0, tenth = 0;
    TaskManager::DoSecondsAfter([&] { ++zero; }, 0);
    TaskManager::DoSecondsAfter([&] { ++nan; }, std::nanf(""));
    TaskManager::DoSecondsAfter([&] { ++tenth; }, 0.1f);  // six frames of 1/60 s
    EXPECT_EQ(zero + nan + tenth, 0);
    Frames(1);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(nan, 1);
    // Five frames in all, about 0.083 s, which is less than 0.1 s.
    Frames(4);
    EXPECT_EQ(tenth, 0);
    // Eight frames in all. The slack keeps rounding in the summed frame times from deciding the
    // result.
    Frames(3);
    EXPECT_EQ(tenth, 1);

    int paused = 0;
    // At scale 0 no scaled time passes, so twenty frames bring the action no nearer. Back at scale
    // 1, 0.05 s is three frames and five are enough.
    Time::SetTimeScale(0);
    TaskManager::DoSecondsAfter([&] { ++paused; }, 0.05f);
    Frames(20);
    EXPECT_EQ(paused, 0);
    Time::SetTimeScale(1);
    Frames(5);
    EXPECT_EQ(paused, 1);
}

TEST_F(TaskManagerTest, SharedRunnerWorkSurvivesAnEngineSceneChange) {
    SceneManager::Register("First", [] { GameObject::Create("Thing"); });
    SceneManager::Register("Second", [] {});
    SceneManager::LoadSceneNow("First");
    int ran = 0;
    // The delay of two frames spans the load: one frame passes before it and one after.
    TaskManager::DoNextFrame([&] { ++ran; }, 2);
    Frames(1);
    SceneManager::LoadSceneNow("Second");
    EXPECT_FALSE(GameObject::Find("Thing"));
    Frames(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(TaskManagerTest, MainThreadActionsRunInTheNextFramesDrain) {
    Frames(1);
    std::vector<std::string> order;
    TaskManager::ExecuteOnMainThread([&] {
        order.push_back("first");
        // An action queued by a running action joins the same drain behind those already waiting,
        // which is why one frame is enough for all three.
        TaskManager::ExecuteOnMainThread([&] { order.push_back("queued while draining"); });
    });
    TaskManager::ExecuteOnMainThread({});  // an absent action is skipped
    TaskManager::ExecuteOnMainThread([&] { order.push_back("second"); });
    EXPECT_TRUE(order.empty());
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "queued while draining"}));
}

}  // namespace
