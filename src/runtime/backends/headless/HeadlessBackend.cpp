/*
 * Supplies a clock with the configured step and copies each drawn frame over the previous one.
 */
#include "runtime/backends/headless/HeadlessBackend.h"

#include "runtime/time/Time.h"

namespace rt {

std::unique_ptr<Clock> HeadlessBackend::clock() { return std::make_unique<FixedStepClock>(options_.step); }

void HeadlessBackend::Draw(const DrawList& frame) {
    last_ = frame;
    ++framesDrawn_;
}

}  // namespace rt
