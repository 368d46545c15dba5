#pragma once
// The reminder schedule's entry points as the areas below live ops see them (the start-up
// director, the map and its popups, the weekly challenge). Live ops installs the real schedule;
// until then each call only logs that it ran.
#include <functional>

class MarrowdaleAlarm {
public:
    struct Hooks {
        std::function<void()> registerAlarm;  // cancel every reminder and register them all again
        std::function<void()> allUnRegister;  // cancel every reminder
        std::function<void()> registerDailyAlarm;
        std::function<void()> registerRewardDailyAlarm;
        std::function<void()> registerSpinAlarm;
        std::function<void()> registerSpecialOfferAlarm;
        std::function<void()> registerXmasPackAlarm;
        std::function<void()> registerValentinePackAlarm;
        std::function<void()> registerQuestAlarm;
        std::function<void()> registerChallengeAlarm;
    };
    // Empty functions keep the logging default of their slot.
    static void Install(Hooks hooks);
    // Every slot back to its default (registered with rt::Resets).
    static void Reset();

    static void RegisterAlarm();
    static void AllUnRegister();
    static void RegisterDailyAlarm();
    static void RegisterRewardDailyAlarm();
    static void RegisterSpinAlarm();
    static void RegisterSpecialOfferAlarm();
    static void RegisterXmasPackAlarm();
    static void RegisterValentinePackAlarm();
    static void RegisterQuestAlarm();
    static void RegisterChallengeAlarm();

    // The whole schedule only (kept for callers that install nothing else).
    static void SetImplementation(std::function<void()> registerAlarm);
};
