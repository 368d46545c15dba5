#pragma once
// Tweens: a value moves from where it is to an end value over a duration, driven in the Tweens
// phase of the frame (Engine.h) by scaled time, or by unscaled time for tweens set so.
//
//   rt::Tweens::LocalMove(tr, {0, 2, 0}, 0.3f).SetEase(rt::Ease::Linear).SetId("Board").OnComplete([] { ... });
//   co_await rt::Tweens::Scale(tr, 1.2f, 0.15f);  // in a routine: resumes in the frame the tween ends
//
// The rules every caller can count on:
// - A tween plays at once and is killed when it completes (SetAutoKill(false) keeps it). Its start
//   value is read on its first update after its delay, not when it is made: a tween made now starts
//   from whatever the value is when it actually begins. Tweens made before the Tweens phase of a
//   frame move in that frame; tweens made by tween callbacks during the update first move in the next.
// - The default ease is OutQuad; a sequence runs its timeline linearly unless given an ease.
// - Kill stops a tween where it is: OnKill runs, OnComplete never does.
// - Complete jumps to the end values (reading the start values first if the tween has not begun).
//   OnUpdate and OnComplete run (and OnKill, as the tween then auto-kills). With `withCallbacks` the
//   OnStart and OnStepComplete callbacks and the callbacks placed in a sequence that the jump passes
//   also run; without it they are skipped (a sequence's pending steps do not happen).
//   CompleteTargetQuietly makes the same jump with no callback at all.
// - A tween with infinite loops never completes: Complete leaves it running; kill it.
// - Tweens put into a sequence belong to it: the sequence drives them, they are not found by id or
//   target, and they cannot be killed, completed or paused on their own.
// - Transform shortcuts have the Transform (`&transform`) as their target and die quietly (no
//   callback at all) when their object is destroyed. Getter/setter tweens can get the same guard
//   with SetLink.
// - Ids are text or integers (the text "5" and the integer 5 are different ids). Kill, Complete and
//   the queries by id or target are hash lookups, never a scan of all tweens.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/tween/Ease.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"

namespace rt {

enum class LoopType : uint8_t {
    Restart,      // every loop runs from the start again
    Yoyo,         // every other loop runs backwards
    Incremental,  // every loop continues from where the last one ended (A to B, B to 2B - A, ...)
};

enum class RotateMode : uint8_t {
    Fast,           // the shortest way to the end angles, never a full turn or more
    FastBeyond360,  // the Euler angles themselves are tweened: 720 turns twice
};

// A tween id: none, an integer or a text.
class TweenId {
public:
    enum class Kind : uint8_t { None, Int, Text };

    TweenId() = default;
    TweenId(const char* text) : kind_(text ? Kind::Text : Kind::None), text_(text ? text : "") {}
    TweenId(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
    TweenId(std::string_view text) : kind_(Kind::Text), text_(text) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    TweenId(I value) : kind_(Kind::Int), int_(static_cast<int64_t>(value)) {}

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }
    int64_t intValue() const { return int_; }
    const std::string& text() const { return text_; }
    bool operator==(const TweenId& o) const {
        return kind_ == o.kind_ && (kind_ != Kind::Int || int_ == o.int_) && (kind_ != Kind::Text || text_ == o.text_);
    }
    std::string ToString() const { return kind_ == Kind::Int ? std::to_string(int_) : text_; }

private:
    Kind kind_ = Kind::None;
    int64_t int_ = 0;
    std::string text_;
};

class Tween;
class SpriteRenderer;
class TextMesh;
class Graphic;
class Material;
class AudioSource;

namespace detail {

struct TweenRef {
    uint32_t slot = 0;
    uint32_t gen = 0;  // 0: the empty handle
    bool operator==(const TweenRef&) const = default;
};

// The operations behind the handles; implemented in Tween.cpp.
struct TweenApi {
    static bool IsActive(TweenRef r);
    static bool IsPlaying(TweenRef r);
    static bool IsComplete(TweenRef r);
    static float Duration(TweenRef r, bool includeLoops);
    static float Elapsed(TweenRef r, bool includeLoops);
    static int CompletedLoops(TweenRef r);
    static int Loops(TweenRef r);

    static void SetEase(TweenRef r, Ease e, float overshootOrAmplitude, float period);
    static void SetDelay(TweenRef r, float seconds);
    static void SetLoops(TweenRef r, int loops, LoopType type);
    static void SetId(TweenRef r, TweenId id);
    static void SetTarget(TweenRef r, const void* target);
    static void SetUpdate(TweenRef r, bool unscaled);
    static void SetAutoKill(TweenRef r, bool autoKill);
    static void SetRelative(TweenRef r, bool relative);
    static void SetLink(TweenRef r, std::weak_ptr<const void> link, const GameObject* go, const Component* comp);
    enum class Callback { Start, Update, StepComplete, Complete, Kill };
    static void SetCallback(TweenRef r, Callback which, std::function<void()> fn);

    static void Kill(TweenRef r, bool complete);
    static void Complete(TweenRef r, bool withCallbacks);
    static void Pause(TweenRef r);
    static void Play(TweenRef r);
    static void Restart(TweenRef r, bool includeDelay);

    // The awaiting side: a tween counts as done when it is no longer active or has completed.
    static bool Done(TweenRef r);
    // Starts a watcher routine that ends when the tween is done (or `token` is gone, that is, the
    // awaiting routine was stopped) and makes `h` wait for it.
    static bool Suspend(TweenRef r, Task::Handle h, Routine& helper, std::shared_ptr<int>& token);
};

}  // namespace detail

// The operations shared by Tween and Sequence handles. A handle is a small value; copies name the
// same tween. Operations on a handle whose tween has died do nothing.
template <class Self>
class TweenOps {
public:
    // Still alive: not killed, and not completed and auto-killed.
    bool IsActive() const { return detail::TweenApi::IsActive(r_); }
    explicit operator bool() const { return IsActive(); }
    bool IsPlaying() const { return detail::TweenApi::IsPlaying(r_); }
    bool IsComplete() const { return detail::TweenApi::IsComplete(r_); }
    // Without the delay; with infinite loops and includeLoops: infinity.
    float Duration(bool includeLoops = true) const { return detail::TweenApi::Duration(r_, includeLoops); }
    float Elapsed(bool includeLoops = true) const { return detail::TweenApi::Elapsed(r_, includeLoops); }
    int CompletedLoops() const { return detail::TweenApi::CompletedLoops(r_); }
    int Loops() const { return detail::TweenApi::Loops(r_); }

    // `overshootOrAmplitude` is the overshoot of the back eases and the amplitude of the elastic
    // ones; `period` is the elastic period (0: the curve's default).
    Self& SetEase(Ease e, float overshootOrAmplitude = kDefaultOvershoot, float period = 0) {
        detail::TweenApi::SetEase(r_, e, overshootOrAmplitude, period);
        return self();
    }
    // Seconds before the tween begins (in a sequence: added to its position).
    Self& SetDelay(float seconds) {
        detail::TweenApi::SetDelay(r_, seconds);
        return self();
    }
    // `loops` -1: forever (inside a sequence: once); 0 counts as 1.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        detail::TweenApi::SetLoops(r_, loops, type);
        return self();
    }
    Self& SetId(TweenId id) {
        detail::TweenApi::SetId(r_, std::move(id));
        return self();
    }
    // Any identity: a transform, a component, a material... (nullptr: none).
    Self& SetTarget(const void* target) {
        detail::TweenApi::SetTarget(r_, target);
        return self();
    }
    // true: driven by unscaled time (keeps running at time scale 0).
    Self& SetUpdate(bool unscaled) {
        detail::TweenApi::SetUpdate(r_, unscaled);
        return self();
    }
    Self& SetAutoKill(bool autoKill) {
        detail::TweenApi::SetAutoKill(r_, autoKill);
        return self();
    }
    // The end value is read as an offset from the start value.
    Self& SetRelative(bool relative = true) {
        detail::TweenApi::SetRelative(r_, relative);
        return self();
    }
    // The tween dies quietly once `owner` is destroyed (checked before every read and write).
    Self& SetLink(const Ref<GameObject>& owner) {
        detail::TweenApi::SetLink(r_, owner.weak(), owner.get(), nullptr);
        return self();
    }
    Self& SetLink(const Ref<Component>& owner) {
        detail::TweenApi::SetLink(r_, owner.weak(), nullptr, owner.get());
        return self();
    }

    // After any delay, before the first values are written (once, even when looping).
    Self& OnStart(std::function<void()> fn) { return Set(detail::TweenApi::Callback::Start, std::move(fn)); }
    // After every update that wrote values.
    Self& OnUpdate(std::function<void()> fn) { return Set(detail::TweenApi::Callback::Update, std::move(fn)); }
    Self& OnStep(std::function<void()> fn) { return OnUpdate(std::move(fn)); }
    // At the end of every loop.
    Self& OnStepComplete(std::function<void()> fn) { return Set(detail::TweenApi::Callback::StepComplete, std::move(fn)); }
    Self& OnComplete(std::function<void()> fn) { return Set(detail::TweenApi::Callback::Complete, std::move(fn)); }
    // When the tween is killed, also by its auto-kill after completing.
    Self& OnKill(std::function<void()> fn) { return Set(detail::TweenApi::Callback::Kill, std::move(fn)); }

    // `complete`: jump to the end first (as Complete without callbacks).
    void Kill(bool complete = false) const { detail::TweenApi::Kill(r_, complete); }
    void Complete(bool withCallbacks = false) const { detail::TweenApi::Complete(r_, withCallbacks); }
    void Pause() const { detail::TweenApi::Pause(r_); }
    void Play() const { detail::TweenApi::Play(r_); }
    void TogglePause() const { IsPlaying() ? Pause() : Play(); }
    // Back to the start values and plays again (the start values are not read again).
    void Restart(bool includeDelay = true) const { detail::TweenApi::Restart(r_, includeDelay); }

    // `co_await tween` in a routine: resumes at the end of the frame in which the tween completes
    // or dies (at once when it already has).
    struct Awaiter {
        detail::TweenRef r;
        Routine helper;
        std::shared_ptr<int> token;  // lives in the awaiting routine's frame
        bool await_ready() const { return detail::TweenApi::Done(r); }
        bool await_suspend(Task::Handle h) { return detail::TweenApi::Suspend(r, h, helper, token); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{r_, {}, {}}; }

    detail::TweenRef ref() const { return r_; }
    bool operator==(const TweenOps& o) const { return r_ == o.r_; }

protected:
    detail::TweenRef r_;

private:
    Self& self() { return static_cast<Self&>(*this); }
    Self& Set(detail::TweenApi::Callback which, std::function<void()> fn) {
        detail::TweenApi::SetCallback(r_, which, std::move(fn));
        return self();
    }
};

class Tween : public TweenOps<Tween> {
public:
    Tween() = default;
    explicit Tween(detail::TweenRef r) { r_ = r; }
};

// Creation and control of tweens.
class Tweens {
public:
    // --- through a getter and a setter ----------------------------------------------------
    template <class G, class S>
    static Tween To(G&& get, S&& set, float end, float duration) {
        return FloatTo(std::forward<G>(get), std::forward<S>(set), end, duration);
    }
    template <class G, class S>
    static Tween To(G&& get, S&& set, Vec2 end, float duration) {
        return Vec2To(std::forward<G>(get), std::forward<S>(set), end, duration);
    }
    template <class G, class S>
    static Tween To(G&& get, S&& set, Vec3 end, float duration) {
        return Vec3To(std::forward<G>(get), std::forward<S>(set), end, duration);
    }
    template <class G, class S>
    static Tween To(G&& get, S&& set, Color end, float duration) {
        return ColorTo(std::forward<G>(get), std::forward<S>(set), end, duration);
    }
    static Tween FloatTo(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static Tween Vec2To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
    static Tween Vec3To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
    static Tween ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
    // Only the alpha moves; the colour's r, g, b are read back at every step and kept.
    static Tween Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration);
    // Euler angles in degrees.
    static Tween Rotate(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 endEuler, float duration,
                        RotateMode mode = RotateMode::Fast);
    // Along a Catmull-Rom curve through `points` at constant speed (the value jumps to the first
    // point when the tween begins). `resolution`: straight samples per section.
    static Tween Path(std::function<void(Vec3)> set, std::vector<Vec3> points, float duration, int resolution = 10);

    // --- transform shortcuts (target: &transform) -------------------------------------------
    static Tween LocalMove(Transform& t, Vec3 end, float duration);
    static Tween LocalMoveX(Transform& t, float end, float duration);
    static Tween LocalMoveY(Transform& t, float end, float duration);
    static Tween LocalMoveZ(Transform& t, float end, float duration);
    static Tween Move(Transform& t, Vec3 end, float duration);  // world position
    static Tween MoveX(Transform& t, float end, float duration);
    static Tween MoveY(Transform& t, float end, float duration);
    static Tween MoveZ(Transform& t, float end, float duration);
    static Tween Scale(Transform& t, Vec3 end, float duration);
    static Tween Scale(Transform& t, float uniform, float duration);
    static Tween ScaleX(Transform& t, float end, float duration);
    static Tween ScaleY(Transform& t, float end, float duration);
    static Tween ScaleZ(Transform& t, float end, float duration);
    // Local Euler angles. With FastBeyond360 (and SetRelative for a turn by an amount) the angles
    // run past 360 as given: (0, 0, -720) turns twice.
    static Tween LocalRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween Path(Transform& t, std::vector<Vec3> worldPoints, float duration, int resolution = 10);
    static Tween LocalPath(Transform& t, std::vector<Vec3> localPoints, float duration, int resolution = 10);

    // --- render and audio shortcuts (TweenShortcuts.cpp) -------------------------------------
    // Target: the component (a material: the Material itself); each dies quietly with it.
    static Tween ColorTo(SpriteRenderer& r, Color end, float duration);
    static Tween Fade(SpriteRenderer& r, float alpha, float duration);
    static Tween ColorTo(TextMesh& t, Color end, float duration);
    static Tween Fade(TextMesh& t, float alpha, float duration);
    static Tween ColorTo(Graphic& g, Color end, float duration);  // canvas image or text
    static Tween Fade(Graphic& g, float alpha, float duration);
    static Tween ColorTo(const std::shared_ptr<Material>& m, Color end, float duration);  // "_Color"
    static Tween Fade(const std::shared_ptr<Material>& m, float alpha, float duration);
    static Tween Volume(AudioSource& a, float end, float duration);
    static Tween Pitch(AudioSource& a, float end, float duration);

    // Calls `fn` after `delay` seconds (scaled unless `unscaled`); killable like any tween.
    static Tween DelayedCall(float delay, std::function<void()> fn, bool unscaled = false);

    // --- by id or target (only tweens not inside a sequence); the count affected is returned --
    static int Kill(const TweenId& id, bool complete = false);
    static int KillTarget(const void* target, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const TweenId& id, bool withCallbacks = false);
    static int CompleteTarget(const void* target, bool withCallbacks = false);
    static int CompleteAll(bool withCallbacks = false);
    // Jumps the target's tweens to their end values without any callback at all (no OnUpdate,
    // OnComplete or OnKill, nor a sequence's steps); those that auto-kill then die as quietly.
    // For a caller that replaces a running tween with its own, whose completion would undo it.
    static int CompleteTargetQuietly(const void* target);
    static int Pause(const TweenId& id);
    static int PauseTarget(const void* target);
    static int Play(const TweenId& id);
    static int PlayTarget(const void* target);
    // Alive at all.
    static bool IsActive(const TweenId& id);
    static bool IsActiveTarget(const void* target);
    // Alive, playing and not yet complete.
    static bool IsTweening(const TweenId& id);
    static bool IsTweeningTarget(const void* target);
    // Live tweens that are not inside a sequence.
    static int ActiveCount();

    // Drops every tween at once without any callback (engine reset).
    static void KillAllNow();
    // One update of every live tween by these deltas. The engine calls it in the Tweens phase
    // (registered once, on first use); benches and tools may call it directly.
    static void Advance(float scaledDelta, float unscaledDelta);
};

}  // namespace rt
