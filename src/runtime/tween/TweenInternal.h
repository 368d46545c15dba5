#pragma once
// The tween system's storage and the helpers its files share. Not for game code.
//
// The files: TweenSlots.cpp (slots, callbacks, kill and recycling, the id and target index),
// TweenValues.cpp (reading and writing values, the per-frame update), TweenTimeline.cpp (loops,
// sequence timelines, completion), TweenHandle.cpp (the handle operations), TweenCreate.cpp (making
// tweens), Tween.cpp (by id and target, queries), Sequence.cpp (building sequences).
//
// Every tween is a slot with two records: the data an update touches (Hot) and the rest (Cold).
// The Hot records lie in one array in update order (creation order), so that an update is one
// linear pass over them; a slot names its record through the slot table. Cold records stay by
// slot. Both grow in fixed chunks, so a record's address never changes while tween code runs: a
// callback may create tweens while the update holds a reference to the one it is running. A
// handle is a slot and a generation; killing a tween bumps the generation at once, and the slot
// is recycled (its Hot record dropped and the array packed) at the start of the next update,
// once nothing can be walking it.
#include <algorithm>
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

struct Warm;

// A tween's update record: one cache line holding everything the short update path reads and
// writes (flags, ease, time, its first channel, its float setter). The records lie in one array
// in update order; the rest of a tween's state is in its slot's Warm and Cold records.
struct alignas(64) Hot {
    uint16_t flags = 0;  // Flag bits
    Ease ease = Ease::OutQuad;
    Prop prop = Prop::Float;
    uint32_t slot = kNoSlot;  // the tween's slot; kNoSlot: a freed record waiting for the pack
    double elapsed = 0;       // within all loops, without the delay
    double duration = 0;
    float start0 = 0;  // start[0] and change[0] again, for the short path (set with them)
    float change0 = 0;
    std::function<void(float)> setFloat;  // the setter of a Prop::Float tween
    // The tween's Warm record.
    Warm& w() const;
};
static_assert(sizeof(Hot) == 64, "one cache line: see above");
static_assert(kSequence <= 0xFFFFu, "the flags fit Hot::flags");

// What the long paths read, by slot (it outlives the Hot record of a freed tween: the generation).
struct Warm {
    uint32_t gen = 1;
    uint32_t pos = kNoSlot;  // the Hot record's position in the update order; kNoSlot: free
    State state = State::Free;
    LoopType loopType = LoopType::Restart;
    uint8_t mask = 0xF;  // components written (transform shortcuts: kAxis... bits)
    uint8_t dims = 1;
    LinkKind linkKind = LinkKind::None;  // what linkObj points to
    int32_t loops = 1;                   // -1: forever
    float amp = kDefaultOvershoot;
    float period = 0;
    int32_t incOffset = 0;   // loops added by incremental parents
    double invDuration = 0;  // 1 / duration, set when the tween begins (0 for no duration)
    float start[4] = {};
    float change[4] = {};
    float end[4] = {};
    Transform* tr = nullptr;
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
    Setter set;  // the setter of a Vec2, Vec3 or Color tween (a float tween's is Hot::setFloat)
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
        if ((size_ >> kShift) >= chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
        return size_++;
    }
    // Drops the entries from `n` on (they go back to fresh values); the chunks stay for reuse.
    void Truncate(uint32_t n) {
        for (uint32_t i = n; i < size_; ++i) (*this)[i] = T{};
        size_ = n < size_ ? n : size_;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    uint32_t size_ = 0;
};

using TextHash = StringHash;

// The Hot records in update order and the Warm records by slot. `operator[]` takes a slot (of a
// tween not yet freed); `At` a position in the update order.
class HotTable {
public:
    Hot& operator[](uint32_t s) {
        assert(warm_[s].pos != kNoSlot);
        return recs_[warm_[s].pos];
    }
    Warm& W(uint32_t s) { return warm_[s]; }
    // The number of slots.
    uint32_t size() const { return warm_.size(); }
    // The number of records in the update order (freed ones included until the pack).
    uint32_t count() const { return recs_.size(); }
    Hot& At(uint32_t p) { return recs_[p]; }
    // The record at position `p` and how many follow it contiguously before `end` (its chunk).
    Hot* Run(uint32_t p, uint32_t end, uint32_t& n) {
        n = std::min(ChunkPool<Hot>::kChunk - (p & (ChunkPool<Hot>::kChunk - 1)), end - p);
        return &recs_[p];
    }
    uint32_t NewSlot() { return warm_.Grow(); }
    // A fresh record for slot `s` at the end of the update order.
    Hot& Place(uint32_t s) {
        const uint32_t p = recs_.Grow();
        Hot& h = recs_[p];
        h.slot = s;
        warm_[s].pos = p;
        return h;
    }
    // Drops the freed records, keeping the order of the rest.
    void Pack();

private:
    ChunkPool<Hot> recs_;
    ChunkPool<Warm> warm_;
};

struct Core {
    HotTable hot;          // by slot, stored in update order (tweens in a sequence are skipped)
    ChunkPool<Cold> cold;  // by slot
    std::vector<uint32_t> freeList;
    std::vector<uint32_t> scratch;
    uint32_t dirty = 0;  // tweens that died or moved into a sequence since the last compaction
    int busy = 0;        // tween code (or a callback it called) is running: slots must not be recycled
    bool updating = false;
    bool hooked = false;
    std::unordered_map<int64_t, std::vector<uint32_t>> intIds;
    std::unordered_map<std::string, std::vector<uint32_t>, TextHash, std::equal_to<>> textIds;
    std::unordered_map<const void*, std::vector<uint32_t>> targets;
};

inline Core& C() {
    static Core c;
    return c;
}

inline Warm& Hot::w() const { return C().hot.W(slot); }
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

inline void SetFlag(uint16_t& flags, uint32_t flag, bool on) {
    if (on) {
        flags |= flag;
    } else {
        flags &= ~flag;
    }
}

// A live tween becomes dead: handles to it read as gone at once, its slot is recycled later.
inline void MarkDead(Hot& h) {
    Warm& w = h.w();
    assert(w.state == State::Live);
    w.state = State::Dead;
    w.gen = NextGen(w.gen);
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
    const Warm& w = C().hot.W(s);
    return w.gen == gen && w.state == State::Live;
}

// The length of all loops (infinite for endless loops).
inline double Full(const Hot& h) {
    return h.w().loops < 0 ? std::numeric_limits<double>::infinity() : h.duration * h.w().loops;
}

inline bool LinkAlive(const Warm& w) {
    if (w.link.expired()) return false;
    switch (w.linkKind) {
        case LinkKind::Object: return !static_cast<const GameObject*>(w.linkObj)->isDestroyed();
        case LinkKind::Component: return !static_cast<const Component*>(w.linkObj)->isDestroyed();
        case LinkKind::None: break;
    }
    return true;
}

inline bool LinkAlive(const Hot& h) { return LinkAlive(h.w()); }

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
// Recycles the slots of dead tweens and packs the update order.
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
    const uint32_t gen = C().hot.W(s).gen;
    if (!GuardedCall("tween", std::forward<F>(op)) && Same(s, gen)) KillSlot(s, false);
}

}  // namespace rt::tween_internal
