#pragma once
// The frame loop.
//
// One frame, in this order:
//   1. Time      the clock advances; delta, scaled time and frame count are set
//   2. Scenes    engine-scene loads requested with SceneManager::LoadScene are carried out
//   3. Input     the input source is sampled
//   4. Physics   2D bodies are integrated
//   5. Touch     touch dispatch (world-space interface)
//   6. Update    Start for components not yet started, then Update
//   7. Tweens    tweens advance by scaled time
//   8. Routines  routines waiting a frame, seconds or a predicate resume
//   9. Late      LateUpdate
//  10. Recycle   pool recycling hooks
//  11. Render    the backend draws
//  12. EndFrame  routines waiting for the end of the frame resume
//  13. Queue     the main-thread action queue is drained
//  14. Destroy   deferred destroys are carried out
// Tweens advance before waiting routines resume: a routine that waits a frame (or the tween's
// duration) for a tween sees it end in the frame it ends, and what it does then is drawn in that
// same frame. A 0.7 s tween on the fixed 1/60 s step ends in frame 42, and a routine polling it
// every frame goes on in frame 42 too.
// Systems of the runtime and the game attach to the phases with AddHook.
#include <functional>
#include <mutex>
#include <string>

namespace rt {

enum class Phase { Scenes, Input, Physics, Touch, Update, Tweens, Routines, Late, Recycle, Render, EndFrame, Queue, Destroy, Count };

class Engine {
public:
    // Runs one frame.
    static void Step();
    // Runs `frames` frames, stopping early when quit is requested. Returns the frames run.
    static int Run(int frames);

    // Hooks run in their phase in the order added. Returns an id for RemoveHook.
    static int AddHook(Phase phase, std::function<void()> fn);
    static void RemoveHook(int id);

    // Application events, delivered to every component of every active object.
    static void Pause(bool paused);
    static void Focus(bool focused);
    // Sends the quit notification once, then marks the application as quitting.
    static void Quit();
    static bool isQuitting();
    static void RequestQuit();  // Application.Quit(): the loop stops after this frame
    static bool quitRequested();

    // Destroys every object of every scene, stops routines, clears hooks added by tests
    // (hooks marked persistent stay), resets time. For tests and a clean shutdown.
    static void Reset();
    static int AddPersistentHook(Phase phase, std::function<void()> fn);
};

// Actions handed over to the main thread; any thread may post. Drained once per frame in the
// Queue phase; an action posted during the drain runs in the same frame.
class MainThread {
public:
    static void Post(std::function<void()> action);
    static void Drain();
    static size_t Pending();
    static void Clear();
};

}  // namespace rt
