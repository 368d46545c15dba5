#pragma once
// The loading screen: the engine scene "Loading" at build index 0. It lights its dots one by
// one (and all out again) every 0.3 s, waits 3 s and then loads the engine scene with build
// index 1, the one holding the start-up director, which takes the loading scene away.
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"

class LoadingHandler : public rt::Component {
    RT_COMPONENT(LoadingHandler, rt::Component, "LoadingHandler")
public:
    static constexpr const char* SCENE_NAME = "Loading";
    static constexpr int BUILD_INDEX = 0;
    static constexpr int GAME_BUILD_INDEX = 1;
    static constexpr float DOT_INTERVAL = 0.3f;
    static constexpr float WAIT_SECONDS = 3;
    static constexpr int FRAME_RATE = 60;

    static void BindHandlers(rt::HandlerTable& h) {
        h.Add("StartLoading", &LoadingHandler::StartLoading);
        h.Add("SetProgress", &LoadingHandler::SetProgress);
    }

    // The loading screen that is up, if any.
    static inline rt::Ref<LoadingHandler> Ins;

    rt::Ref<rt::GameObject> main;
    std::vector<rt::Ref<rt::GameObject>> dots;

    void SetDotsMove();
    rt::Task Loading();
    void StartLoading();
    void SetProgress(const rt::Value&) {}
    // The game scene's load was asked for (once per loading screen).
    bool loadRequested() const { return loadRequested_; }

    // Registers the engine scene "Loading" at BUILD_INDEX.
    static void RegisterScene();
    // The scene's objects: its camera, the backdrop, `main` and the dots.
    static void BuildScene();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Begin();
    rt::Task CoDots();
    bool loadRequested_ = false;
};
