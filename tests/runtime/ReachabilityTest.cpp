/*
 * Sets a network state by hand, reads it back, then resets the process-wide state and checks that
 * the hand-set answer is gone. The answer is static, so without that reset it would stay set for
 * tests run later in the process.
 */
#include "runtime/services/Reachability.h"

#include <gtest/gtest.h>

#include "runtime/kernel/Resets.h"

namespace {

TEST(Reachability, AFixedAnswerHoldsUntilTheProcessReset) {
    rt::Reachability::Set(rt::NetworkReachability::NotReachable);
    EXPECT_FALSE(rt::Reachability::IsReachable());
    rt::Reachability::Set(rt::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(rt::Reachability::IsReachable());
    EXPECT_EQ(rt::Reachability::Get(), rt::NetworkReachability::ReachableViaCarrierDataNetwork);
    rt::Resets::Reset();
    // Back to the machine's own answer, which is one of the two desktop answers.
    const rt::NetworkReachability machine = rt::Reachability::Get();
    EXPECT_TRUE(machine == rt::NetworkReachability::NotReachable ||
                machine == rt::NetworkReachability::ReachableViaLocalAreaNetwork);
}

}  // namespace
