/*
 * Forwards static reminder calls to functions held in one shared table of slots, so callers need
 * no link to the code that schedules. Install merges functions into the table, and each entry
 * point looks up its slot when called, so a later Install shows from the next call on. An empty
 * slot falls back to a log line. A static initialiser registers Reset, which empties the table,
 * with rt::Resets.
 */
#include "startup/MarrowdaleAlarm.h"

#include <string>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace {
// Built on first use, so the table exists even when another file's static initialiser calls in
// early.
MarrowdaleAlarm::Hooks& Installed() {
    static MarrowdaleAlarm::Hooks hooks;
    return hooks;
}

// An empty AllUnRegister slot logs "MarrowdaleAlarm.AllUnRegister : no reminder registry in this
// build, nothing cancelled."
void Call(const std::function<void()>& hook, const char* name, const char* nothing) {
    if (hook) {
        hook();
        return;
    }
    rt::Log::Info(std::string("MarrowdaleAlarm.") + name + " : no reminder registry in this build, nothing " + nothing + ".");
}

// An empty function is skipped, so one Install can add to what an earlier one set but cannot clear
// a slot.
void Keep(std::function<void()>& slot, std::function<void()>& given) {
    if (given) slot = std::move(given);
}
}  // namespace

// A new field in Hooks needs its own Keep line here, or installing it has no effect.
void MarrowdaleAlarm::Install(Hooks hooks) {
    auto& h = Installed();
    Keep(h.registerAlarm, hooks.registerAlarm);
    Keep(h.allUnRegister, hooks.allUnRegister);
    Keep(h.registerDailyAlarm, hooks.registerDailyAlarm);
    Keep(h.registerRewardDailyAlarm, hooks.registerRewardDailyAlarm);
    Keep(h.registerSpinAlarm, hooks.registerSpinAlarm);
    Keep(h.registerSpecialOfferAlarm, hooks.registerSpecialOfferAlarm);
    Keep(h.registerXmasPackAlarm, hooks.registerXmasPackAlarm);
    Keep(h.registerValentinePackAlarm, hooks.registerValentinePackAlarm);
    Keep(h.registerQuestAlarm, hooks.registerQuestAlarm);
    Keep(h.registerChallengeAlarm, hooks.registerChallengeAlarm);
}

void MarrowdaleAlarm::Reset() { Installed() = Hooks{}; }

void MarrowdaleAlarm::RegisterAlarm() { Call(Installed().registerAlarm, "RegisterAlarm", "registered"); }
void MarrowdaleAlarm::AllUnRegister() { Call(Installed().allUnRegister, "AllUnRegister", "cancelled"); }
void MarrowdaleAlarm::RegisterDailyAlarm() { Call(Installed().registerDailyAlarm, "RegisterDailyAlarm", "registered"); }
void MarrowdaleAlarm::RegisterRewardDailyAlarm() {
    Call(Installed().registerRewardDailyAlarm, "RegisterRewardDailyAlarm", "registered");
}
void MarrowdaleAlarm::RegisterSpinAlarm() { Call(Installed().registerSpinAlarm, "RegisterSpinAlarm", "registered"); }
void MarrowdaleAlarm::RegisterSpecialOfferAlarm() {
    Call(Installed().registerSpecialOfferAlarm, "RegisterSpecialOfferAlarm", "registered");
}
void MarrowdaleAlarm::RegisterXmasPackAlarm() { Call(Installed().registerXmasPackAlarm, "RegisterXmasPackAlarm", "registered"); }
void MarrowdaleAlarm::RegisterValentinePackAlarm() {
    Call(Installed().registerValentinePackAlarm, "RegisterValentinePackAlarm", "registered");
}
void MarrowdaleAlarm::RegisterQuestAlarm() { Call(Installed().registerQuestAlarm, "RegisterQuestAlarm", "registered"); }
void MarrowdaleAlarm::RegisterChallengeAlarm() {
    Call(Installed().registerChallengeAlarm, "RegisterChallengeAlarm", "registered");
}

// Unlike Install, this assigns even an empty function, so nullptr puts the slot back to logging.
void MarrowdaleAlarm::SetImplementation(std::function<void()> registerAlarm) { Installed().registerAlarm = std::move(registerAlarm); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("MarrowdaleAlarm", [] { MarrowdaleAlarm::Reset(); });
}  // namespace
