#pragma once
// The tween system's storage and the helpers its files share. Not for game code.
//
// The files: TweenSlots.cpp (slots, callbacks, kill and recycling, the id and target index),
// TweenValues.cpp (reading and writing values, the per-frame update), TweenTimeline.cpp (loops,
// sequence timelines, completion), TweenHandle.cpp (the handle operations), TweenCreate.cpp (making
// tweens), Tween.cpp (by id and target, queries), Sequence.cpp (building sequences).
//
// Every tween is a slot in two parallel pools: the data an update touches (Hot) and the rest
// (Cold). Pools grow in fixed chunks, so a slot's address never changes: a callback may create
// tweens while the update holds a reference to the one it is running. A handle is a slot and a
// generation; killing a tween bumps its slot's generation at once, and the slot is recycled at the
// start of the next update, once nothing can be walking it.
#include <cassert>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "runtime/kernel/StringHash.h"
#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "runtime/tween/Spline.h"
#include "runtime/tween/Tween.h"

namespace rt::tween_internal {

// Times closer than this (seconds) count as equal: 60 fixed steps of 1/60 s reach 1 s exactly.
constexpr double kEps = 1e-6;
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

enum class State : uint8_t { Free, Live, Dead };

// What a tween's life is linked to: it dies quietly once that is destroyed.
enum class LinkKind : uint8_t { None, Object, Component };

// What a tweener writes. Sequence: a timeline of other tweens.
enum class Prop : uint8_t { Float, Vec2, Vec3, Color, LocalPos, Pos, LocalScale, LocalEuler, Sequence };

enum Flag : uint32_t {
    kPlaying = 1u << 0,
    kStarted = 1u << 1,     // start values read (a sequence: its timeline sorted and fixed)
    kPlayedOnce = 1u << 2,  // OnStart delivered
    kComplete = 1u << 3,
    kNested = 1u << 4,  // inside a sequence
    kUnscaled = 1u << 5,
    kAutoKill = 1u << 6,
    kRelative = 1u << 7,
    kHasOnUpdate = 1u << 8,
    kLinked = 1u << 9,  // dies with the object or component in `link`
    kDelayDone = 1u << 10,
    kAlphaOnly = 1u << 11,
    kPath = 1u << 12,
    kFastRotate = 1u << 13,
    kLooping = 1u << 14,   // loops != 1
    kSequence = 1u << 15,  // prop == Sequence
};

// The axes a transform shortcut writes (Hot::mask).
constexpr uint8_t kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxesXYZ = kAxisX | kAxisY | kAxisZ;

// How a move along the timeline reports: Update runs every callback; Jump (Complete without
// callbacks) runs OnUpdate and OnComplete only; Silent (rewinding) runs none.
enum class Mode : uint8_t { Update, Jump, Silent };

using Setter = std::variant<std::monostate, std::function<void(float)>, std::function<void(Vec2)>,
                            std::function<void(Vec3)>, std::function<void(Color)>>;
using Getter = std::variant<std::monostate, std::function<float()>, std::function<Vec2()>, std::function<Vec3()>,
                            std::function<Color()>>;

// Three cache lines; a running tween's update reads the first two only.
struct alignas(64) Hot {
    uint32_t gen = 1;
    uint32_t flags = 0;
    int32_t loops = 1;  // -1: forever
    float amp = kDefaultOvershoot;
    float period = 0;
    State state = State::Free;
    Prop prop = Prop::Float;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    double elapsed = 0;      // within all loops, without the delay
    double invDuration = 0;  // 1 / duration, set when the tween begins (0 for no duration)
    double duration = 0;
    double fastEnd = 0;  // duration - kEps: the last time the short update path may reach
    float start[4] = {};
    float change[4] = {};
    Setter set;
    uint8_t mask = 0xF;  // components written (transform shortcuts: kAxis... bits)
    uint8_t dims = 1;
    LinkKind linkKind = LinkKind::None;  // what linkObj points to
    int32_t incOffset = 0;  // loops added by incremental parents
    Transform* tr = nullptr;
    float end[4] = {};
    const void* linkObj = nullptr;
    std::weak_ptr<const void> link;
};

// One entry of a sequence's timeline: a tween (slot) or a callback (slot kNoSlot).
struct Child {
    double start = 0;
    double end = 0;
    uint32_t slot = kNoSlot;
    std::function<void()> callback;
};

struct Cold {
    double delay = 0;
    double delayElapsed = 0;
    Getter get;
    float endIn[4] = {};  // the end value as given (an offset when relative)
    std::unique_ptr<CatmullRomPath> path;
    TweenId id;
    const void* target = nullptr;
    bool indexed = false;  // listed in the id and target maps
    uint32_t parent = kNoSlot;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    // Sequences.
    std::vector<Child> children;
    double lastInsert = 0;
    double head = 0;         // timeline position last applied
    bool headFresh = true;   // callbacks exactly at `head` are still due
};

template <class T>
class ChunkPool {
public:
    static constexpr uint32_t kShift = 10;
    static constexpr uint32_t kChunk = 1u << kShift;
    T& operator[](uint32_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    uint32_t size() const { return size_; }
    uint32_t Grow() {
        if ((size_ & (kChunk - 1)) == 0) chunks_.push_back(std::make_unique<T[]>(kChunk));
        return size_++;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    uint32_t size_ = 0;
};

using TextHash = StringHash;

// An entry of the update list: the slot and, for the update loop, its record.
struct Active {
    uint32_t slot;
    Hot* hot;
};

struct Core {
    ChunkPool<Hot> hot;
    ChunkPool<Cold> cold;
    std::vector<uint32_t> freeList;
    std::vector<Active> active;  // tweens not in a sequence, in creation order
    std::vector<uint32_t> scratch;
    uint32_t dirty = 0;  // entries of `active` that died or moved into a sequence
    int busy = 0;        // tween code (or a callback it called) is running: slots must not be recycled
    bool updating = false;
    bool hooked = false;
    std::unordered_map<int64_t, std::vector<uint32_t>> intIds;
    std::unordered_map<std::string, std::vector<uint32_t>, TextHash, std::equal_to<>> textIds;
    std::unordered_map<const void*, std::vector<uint32_t>> targets;
};

Core& C();
// The live tween a handle names, or null.
Hot* LiveHot(detail::TweenRef r);
// A new live tween (playing, auto-kill) at the end of the update list.
uint32_t Alloc(Prop prop);
void IndexAdd(uint32_t s);
void IndexRemove(uint32_t s);

// --- small shared helpers ---------------------------------------------------------------------

// Generation 0 is the empty handle's: a slot's generation skips it when it wraps.
inline uint32_t NextGen(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }

// A non-negative, finite-or-infinite number of seconds (NaN and negatives read as 0).
inline double Seconds(double v) { return v > 0 ? v : 0; }

inline void SetFlag(uint32_t& flags, uint32_t flag, bool on) {
    if (on) {
        flags |= flag;
    } else {
        flags &= ~flag;
    }
}

// A live tween becomes dead: handles to it read as gone at once, its slot is recycled later.
inline void MarkDead(Hot& h) {
    assert(h.state == State::Live);
    h.state = State::Dead;
    h.gen = NextGen(h.gen);
    h.flags &= ~kPlaying;
}

// Marks tween code as running, so that a KillAllNow from inside it only marks the tweens dead
// and leaves the recycling of their slots to the next update.
struct Busy {
    Busy() { ++C().busy; }
    ~Busy() {
        assert(C().busy > 0);
        --C().busy;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// The slot still holds the live tween of that generation.
inline bool Same(uint32_t s, uint32_t gen) {
    const Hot& h = C().hot[s];
    return h.gen == gen && h.state == State::Live;
}

// The length of all loops (infinite for endless loops).
inline double Full(const Hot& h) {
    return h.loops < 0 ? std::numeric_limits<double>::infinity() : h.duration * h.loops;
}

inline bool LinkAlive(const Hot& h) {
    if (h.link.expired()) return false;
    switch (h.linkKind) {
        case LinkKind::Object: return !static_cast<const GameObject*>(h.linkObj)->isDestroyed();
        case LinkKind::Component: return !static_cast<const Component*>(h.linkObj)->isDestroyed();
        case LinkKind::None: break;
    }
    return true;
}

// The live tween a handle names when it is not inside a sequence, or null.
inline Hot* LiveRoot(detail::TweenRef r) {
    Hot* h = LiveHot(r);
    return h && !(h->flags & kNested) ? h : nullptr;
}

// --- slots and callbacks (TweenSlots.cpp) ---------------------------------------------------

// Runs one of a tween's callbacks; what it throws is logged.
void Fire(uint32_t s, std::function<void()> Cold::*member);
// Runs the callback at `index` of a sequence's timeline.
void FireChildCallback(uint32_t s, size_t index);
// Kills a tween (its sequence's tweens with it). OnKill runs when asked.
bool KillSlot(uint32_t s, bool fireOnKill);
// Drops dead tweens from the update list and recycles their slots.
void Compact();

// --- values (TweenValues.cpp) -----------------------------------------------------------------

// Reads the start values and works out the end. False when the tween died (its owner is gone).
bool Startup(uint32_t s);
// Writes a tweener's values for loop k at `pos` seconds into it.
void ApplyTweener(Hot& h, uint32_t s, int64_t k, double pos);

// --- time (TweenTimeline.cpp) -----------------------------------------------------------------

// Splits a time within all loops into the loop and the position in it.
void Split(const Hot& h, double time, int64_t& k, double& pos);
// Moves a tween to `to` seconds of its loops and reports it. False when the tween died.
bool Goto(uint32_t s, double to, Mode mode, int64_t incBase);
// One update of a root tween by `dt` seconds: delay, start, move, completion and auto-kill.
void UpdateRoot(uint32_t s, double dt);
// Jumps to the end; OnUpdate and OnComplete run, the rest only `withCallbacks`.
void CompleteSlot(uint32_t s, bool withCallbacks);
// The jump to the end with no callback of any kind; an auto-killing tween then dies as quietly.
void CompleteSlotQuietly(uint32_t s);

// Runs `op` guarded: an exception from a getter or setter is logged and kills the tween.
template <class F>
void Guarded(uint32_t s, F&& op) {
    const Busy busy;
    const uint32_t gen = C().hot[s].gen;
    if (!GuardedCall("tween", std::forward<F>(op)) && Same(s, gen)) KillSlot(s, false);
}

}  // namespace rt::tween_internal
