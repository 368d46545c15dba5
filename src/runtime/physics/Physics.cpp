#include "runtime/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Collider.h"
#include "runtime/kernel/Engine.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/time/Time.h"
#include "runtime/kernel/Resets.h"

namespace rt {

// The cast loop's door to the shape test of colliders that are not boxes.
struct ColliderShapeCall {
    static bool Raycast(const Collider& c, Vec3 o, Vec3 d, float maxT, float& t, Vec3& n) {
        return c.LocalRaycast(o, d, maxT, t, n);
    }
};

// The registered colliders of one object, as its transform's watch lists them.
struct ColliderWatch {
    static Collider* First(const Transform& t) { return static_cast<Collider*>(t.watcher()); }
    static Collider* Next(const Collider& c) { return c.nextWatched_; }
    static size_t Slot(const Collider& c) { return static_cast<size_t>(c.slot_); }
    static void Add(Collider& c) {
        static const bool hooked = (Transform::SetWatcherGone(&Gone), true);
        (void)hooked;
        Transform& t = c.transform();
        c.watched_ = &t;
        c.nextWatched_ = First(t);
        t.SetWatcher(&c);
    }
    static void Remove(Collider& c) {
        if (Transform* t = c.watched_) {
            if (First(*t) == &c) {
                t->SetWatcher(c.nextWatched_);
            } else {
                for (Collider* p = First(*t); p; p = p->nextWatched_)
                    if (p->nextWatched_ == &c) {
                        p->nextWatched_ = c.nextWatched_;
                        break;
                    }
            }
        }
        c.watched_ = nullptr;
        c.nextWatched_ = nullptr;
    }
    // A watched transform is destroyed before its object's colliders (it is the object's last
    // member): they must not reach it afterwards.
    static void Gone(void* first) {
        for (auto* c = static_cast<Collider*>(first); c;) {
            Collider* next = c->nextWatched_;
            c->watched_ = nullptr;
            c->nextWatched_ = nullptr;
            c = next;
        }
    }
};

namespace {

struct Settings {
    bool hitTriggers = true;
    Vec2 gravity{0, Physics::kDefaultGravityY};
    float maxSpeed = 100.0f;
    bool autoSimulation = true;
};

struct Snapshot {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

Snapshot Take(const Transform& t) { return {t.localPosition(), t.localRotation(), t.localScale()}; }

// Bitwise equality: any change of a value (even -0 to 0) only costs a refresh.
[[gnu::always_inline]] inline bool Same(const Snapshot& s, const Transform& t) {
    const Snapshot live = Take(t);
    return std::memcmp(&s, &live, sizeof(Snapshot)) == 0;
}

// A registered collider, in three parts. The quick part is all a cast reads for the colliders of
// the blocks its ray crosses (one small contiguous array); the hot part is checked against the live
// transforms when something may have moved; the cold part is read only for colliders whose
// transform changed or whose bounds the ray crosses.
struct Quick {
    Vec3 lo, hi;  // world bounds of the shape, grown a little, for a quick rejection
    bool isTrigger = false;
    bool invertible = false;
};

struct Hot {
    const GameObject* object = nullptr;
    Snapshot self{};                     // the object's local transform when cached
    const GameObject* parent = nullptr;  // its parent then: compared with the live one, never followed
    int chain = -1;                      // the parent's chain (see Chain), while it has a parent
    uint32_t chainVersion = 0;
    bool cached = false;
};

struct Cold {
    Collider* collider = nullptr;
    Bounds box;  // local shape box (centre, half-size)
    bool isBox = false;
    float toLocal[12] = {};  // world to local: row-major 3x3, then translation
    // What the last refresh built from the linear part alone (rotation, scale and parents), kept
    // so that a move that only translates (falling bubbles) skips the matrix work: the world
    // matrix and the inverse of its linear part, while that inverse exists.
    Mat4 world;
    double inverse[9] = {};
    bool linearKnown = false;
    // Worked out from the linear part alone by the last full refresh: the half-size of the
    // world bounds and whether the linear part of toLocal is finite.
    Vec3 ext;
    bool linearFinite = false;
};

// The world transform of one parent object, shared by every collider below it (the buttons of a
// panel), and checked against the live transforms at most once per cast. Its version changes
// whenever the parent or one of its ancestors moved, which tells its colliders to refresh.
struct Chain {
    Ref<GameObject> parentRef;           // the object it was built from: a destroyed one reads as none
    const GameObject* parent = nullptr;  // the key; compared, only followed while parentRef lives
    std::vector<Snapshot> snaps;         // the parent's and its ancestors' local transforms, nearest first
    Mat4 world;                          // the parent's local-to-world matrix
    uint32_t version = 0;
    uint64_t checkedIn = 0;  // number of the cast that last checked it
    int users = 0;
};

constexpr size_t kBlock = 16;

struct Block {
    Vec3 lo, hi;
    bool any = false;  // some entry of the block can be hit at all
    int grown = 0;     // refreshes folded in since it was last built exactly
};

struct PhysicsState {
    Settings settings;
    // Enabled colliders on active objects, in the order they were enabled (hot[i] and cold[i]
    // are one collider). Entries are removed in OnDisable, which every destroy runs first, so no
    // entry outlives its collider.
    std::vector<Quick> quick;
    std::vector<Hot> hot;
    std::vector<Cold> cold;
    std::vector<Chain> chains;
    std::vector<int> freeChains;
    std::unordered_map<const GameObject*, int> chainOf;
    uint64_t castNumber = 0;
    // The transform epoch at which a cast last found every entry up to date (0: never, or an
    // entry was added or reshaped since). While no transform or hierarchy has changed since, the
    // next casts (one per camera in a frame) skip the per-entry checks; while only transforms
    // changed, and no parent chain, only the entries of the transforms in the change log are
    // checked. A hierarchy change checks them all.
    uint64_t validAt = 0;
    uint64_t hierarchyAt = 0;  // Transform::hierarchyEpoch() then
    // The broad phase: the union of the quick bounds of each run of kBlock consecutive entries.
    // Falling back to the entries only where the ray crosses a block keeps a cast from reading
    // every entry, and keeps the enable order within and across blocks.
    std::vector<Block> blocks;
    std::vector<uint8_t> blockDirty;
    bool anyBlockDirty = false;
    std::vector<Rigidbody2D*> bodies;
    struct Candidate {
        size_t index;
        float t;
        Vec3 normal;
    };
    std::vector<Candidate> scratch;  // reused by RaycastAll
};

// Never destroyed: colliders that outlive static destruction at exit still find it.
PhysicsState& P() {
    static PhysicsState* p = new PhysicsState;
    return *p;
}

// A reset puts gravity, the speed cap, trigger queries and automatic stepping back to their
// defaults. Colliders and bodies need nothing: the reset destroys their objects first, and they
// leave the registries as they are disabled.
[[maybe_unused]] const bool kResetHooked = Resets::Add("Physics", [] { Physics::Reset(); }, Resets::World);

// A scale this close to zero would make the world matrix singular; a flattened box stays a
// (very thin) box instead, so a ray along the flattened axis still finds its face.
constexpr float kMinScale = 1e-6f;

float SafeScale(float s) {
    if (std::fabs(s) >= kMinScale || std::isnan(s)) return s;
    return s < 0 ? -kMinScale : kMinScale;
}

Mat4 LocalMatrix(const Snapshot& s) {
    return Mat4::TRS(s.position, s.rotation, {SafeScale(s.scale.x), SafeScale(s.scale.y), SafeScale(s.scale.z)});
}

// The chain was built from `p` itself, and that object still lives (an address can be reused).
inline bool BoundTo(const Chain& ch, const GameObject* p) { return ch.parent == p && !ch.parentRef.weak().expired(); }

// Brings a chain up to date for its live parent `p` (the parent of a collider being cast).
[[gnu::noinline]] void CheckChain(Chain& ch, GameObject* p, uint64_t cast) {
    ch.checkedIn = cast;
    if (BoundTo(ch, p)) {
        size_t i = 0;
        bool same = true;
        for (const GameObject* g = p; g && same; g = g->parentPtr(), ++i)
            same = i < ch.snaps.size() && Same(ch.snaps[i], g->transform());
        if (same && i == ch.snaps.size()) return;
    }
    ch.parentRef = RefOf(p);
    ch.parent = p;
    ch.snaps.clear();
    for (const GameObject* g = p; g; g = g->parentPtr()) ch.snaps.push_back(Take(g->transform()));
    Mat4 m;
    for (auto it = ch.snaps.rbegin(); it != ch.snaps.rend(); ++it) m = m * LocalMatrix(*it);
    ch.world = m;
    ++ch.version;
}

int AcquireChain(PhysicsState& s, GameObject* p) {
    auto it = s.chainOf.find(p);
    int id;
    if (it != s.chainOf.end()) {
        id = it->second;
    } else {
        if (!s.freeChains.empty()) {
            id = s.freeChains.back();
            s.freeChains.pop_back();
        } else {
            id = static_cast<int>(s.chains.size());
            s.chains.emplace_back();
        }
        Chain& ch = s.chains[static_cast<size_t>(id)];
        ch = Chain{};
        ch.parent = p;
        s.chainOf.emplace(p, id);
    }
    ++s.chains[static_cast<size_t>(id)].users;
    return id;
}

void ReleaseChain(PhysicsState& s, int id) {
    if (id < 0) return;
    Chain& ch = s.chains[static_cast<size_t>(id)];
    if (--ch.users > 0) return;
    s.chainOf.erase(ch.parent);
    ch = Chain{};
    s.freeChains.push_back(id);
}

[[gnu::always_inline]] inline bool Valid(PhysicsState& s, const Hot& h) {
    if (!h.cached || !Same(h.self, h.object->transform())) return false;
    GameObject* p = h.object->parentPtr();
    if (p != h.parent) return false;
    if (!p) return true;
    Chain& ch = s.chains[static_cast<size_t>(h.chain)];
    if (ch.checkedIn != s.castNumber) CheckChain(ch, p, s.castNumber);
    return h.chainVersion == ch.version;
}

// Brings every parent chain in use up to date in this cast. False when one of them changed (or
// its parent is gone): the entries below it need their checks, and all are checked then.
bool ChainsKept(PhysicsState& s) {
    for (Chain& ch : s.chains) {
        if (ch.users <= 0) continue;
        GameObject* p = ch.parentRef.get();
        if (!p || p != ch.parent) return false;
        const uint32_t before = ch.version;
        if (ch.checkedIn != s.castNumber) CheckChain(ch, p, s.castNumber);
        if (ch.version != before) return false;
    }
    return true;
}

// A block's bounds grown to take in one collider's.
void Widen(Block& k, const Quick& q) {
    if (!k.any) {
        k.lo = q.lo;
        k.hi = q.hi;
        k.any = true;
        return;
    }
    k.lo = {std::min(k.lo.x, q.lo.x), std::min(k.lo.y, q.lo.y), std::min(k.lo.z, q.lo.z)};
    k.hi = {std::max(k.hi.x, q.hi.x), std::max(k.hi.y, q.hi.y), std::max(k.hi.z, q.hi.z)};
}

// A refreshed entry widens its block to take its new bounds in: the block stays a cover of its
// entries without reading all of them. The bounds an entry left behind stay in until the block
// is built exactly again, which happens after kBlock such refreshes.
void GrowBlock(PhysicsState& s, size_t i) {
    const size_t b = i / kBlock;
    if (b >= s.blocks.size() || s.blockDirty[b]) return;  // rebuilt before the next cast anyway
    const Quick& q = s.quick[i];
    if (!q.invertible) return;  // never hit
    Block& k = s.blocks[b];
    if (++k.grown >= static_cast<int>(kBlock)) {
        s.blockDirty[b] = 1;
        s.anyBlockDirty = true;
        return;
    }
    Widen(k, q);
}

// Sizes the blocks to the entries and marks those from entry `from` on for a rebuild.
void ResizeBlocks(PhysicsState& s, size_t from) {
    const size_t n = (s.hot.size() + kBlock - 1) / kBlock;
    s.blocks.resize(n);
    s.blockDirty.resize(n, 1);
    for (size_t b = from / kBlock; b < n; ++b) s.blockDirty[b] = 1;
    s.anyBlockDirty = true;
}

void RebuildBlocks(PhysicsState& s) {
    const size_t n = s.quick.size();
    for (size_t b = 0; b < s.blocks.size(); ++b) {
        if (!s.blockDirty[b]) continue;
        s.blockDirty[b] = 0;
        Block k;
        for (size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) {
            const Quick& q = s.quick[i];
            if (!q.invertible) continue;  // never hit
            Widen(k, q);
        }
        s.blocks[b] = k;
    }
    s.anyBlockDirty = false;
}

void FinishRefresh(Quick& q, Cold& c, const double* A, bool linearSame);

[[gnu::noinline]] void RefreshEntry(PhysicsState& s, size_t i) {
    Quick& q = s.quick[i];
    Hot& h = s.hot[i];
    Cold& c = s.cold[i];
    const Snapshot before = h.self;
    const bool wasCached = h.cached;
    const GameObject* parentBefore = h.parent;
    const int chainBefore = h.chain;
    const uint32_t versionBefore = h.chainVersion;
    h.self = Take(h.object->transform());
    GameObject* p = h.object->parentPtr();
    h.parent = p;
    const Chain* ch = nullptr;
    if (p) {
        const int id = AcquireChain(s, p);
        ReleaseChain(s, h.chain);
        h.chain = id;
        Chain& live = s.chains[static_cast<size_t>(id)];
        if (live.checkedIn != s.castNumber || !BoundTo(live, p)) CheckChain(live, p, s.castNumber);
        h.chainVersion = live.version;
        ch = &live;
    } else {
        ReleaseChain(s, h.chain);
        h.chain = -1;
    }
    h.cached = true;

    // Only the position changed: the linear part, and so its inverse, are the very same values a
    // full rebuild would compute; only the translation column is worked out again (in the same
    // operations as the full product, so the result is bit for bit the same).
    const bool sameLinear =
        wasCached && c.linearKnown && p == parentBefore && (!p || (h.chain == chainBefore && h.chainVersion == versionBefore)) &&
        std::memcmp(&before.rotation, &h.self.rotation, sizeof(Quat)) == 0 &&
        std::memcmp(&before.scale, &h.self.scale, sizeof(Vec3)) == 0;
    if (sameLinear) {
        Mat4& m = c.world;
        const float t[4] = {h.self.position.x, h.self.position.y, h.self.position.z, 1};
        if (ch) {
            for (int row = 0; row < 4; ++row) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += ch->world.m[k * 4 + row] * t[k];
                m.m[12 + row] = sum;
            }
        } else {
            for (int k = 0; k < 3; ++k) m.m[12 + k] = t[k];
        }
        FinishRefresh(q, c, c.inverse, true);
        return;
    }
    c.world = ch ? ch->world * LocalMatrix(h.self) : LocalMatrix(h.self);
    c.linearKnown = false;
    const Mat4& m = c.world;

    double L[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) L[r][k] = m.m[k * 4 + r];
    const double det = L[0][0] * (L[1][1] * L[2][2] - L[1][2] * L[2][1]) -
                       L[0][1] * (L[1][0] * L[2][2] - L[1][2] * L[2][0]) +
                       L[0][2] * (L[1][0] * L[2][1] - L[1][1] * L[2][0]);
    q.invertible = std::isfinite(det) && det != 0.0;
    if (!q.invertible) return;
    const double inv = 1.0 / det;
    const double A[9] = {
        (L[1][1] * L[2][2] - L[1][2] * L[2][1]) * inv, (L[0][2] * L[2][1] - L[0][1] * L[2][2]) * inv,
        (L[0][1] * L[1][2] - L[0][2] * L[1][1]) * inv,
        (L[1][2] * L[2][0] - L[1][0] * L[2][2]) * inv, (L[0][0] * L[2][2] - L[0][2] * L[2][0]) * inv,
        (L[0][2] * L[1][0] - L[0][0] * L[1][2]) * inv,
        (L[1][0] * L[2][1] - L[1][1] * L[2][0]) * inv, (L[0][1] * L[2][0] - L[0][0] * L[2][1]) * inv,
        (L[0][0] * L[1][1] - L[0][1] * L[1][0]) * inv,
    };
    std::copy(A, A + 9, c.inverse);
    c.linearKnown = true;
    FinishRefresh(q, c, A, false);
}

// The translation of the world-to-local transform and the quick bounds, from the world matrix
// and the inverse of its linear part. `linearSame`: only the translation changed since the last
// call, so what comes from the linear part alone is still in place.
void FinishRefresh(Quick& q, Cold& c, const double* A, bool linearSame) {
    const Mat4& m = c.world;
    if (!linearSame) {
        c.linearFinite = true;
        for (int k = 0; k < 9; ++k) {
            c.toLocal[k] = static_cast<float>(A[k]);
            if (!std::isfinite(c.toLocal[k])) c.linearFinite = false;
        }
        const Vec3 e = c.box.extents;
        c.ext = {std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
                 std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
                 std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z};
    }
    q.invertible = c.linearFinite;
    for (int r = 0; r < 3; ++r) {
        double tr = 0;
        for (int k = 0; k < 3; ++k) tr -= A[r * 3 + k] * m.m[12 + k];
        c.toLocal[9 + r] = static_cast<float>(tr);
        if (!std::isfinite(c.toLocal[9 + r])) q.invertible = false;
    }

    const Vec3 ctr = m.MultiplyPoint(c.box.center), ext = c.ext;
    // Grown so that rounding in the quick test never rejects what the exact test would hit.
    const Vec3 pad{1e-4f * (1 + std::fabs(ctr.x) + ext.x), 1e-4f * (1 + std::fabs(ctr.y) + ext.y),
                   1e-4f * (1 + std::fabs(ctr.z) + ext.z)};
    q.lo = ctr - ext - pad;
    q.hi = ctr + ext + pad;
    if (!std::isfinite(q.lo.x + q.lo.y + q.lo.z + q.hi.x + q.hi.y + q.hi.z)) q.invertible = false;
}

void Refresh(PhysicsState& s, size_t i) {
    RefreshEntry(s, i);
    GrowBlock(s, i);
}

// What a cast works out once for all entries.
struct PreparedRay {
    Ray ray;
    float o[3];
    float inv[3];  // 1 / direction along the axes the ray moves on
    bool still[3];  // the ray does not move along this axis
};

PreparedRay Prepare(const Ray& r) {
    PreparedRay p{r, {r.origin.x, r.origin.y, r.origin.z}, {}, {}};
    const float d[3] = {r.direction.x, r.direction.y, r.direction.z};
    for (int k = 0; k < 3; ++k) {
        p.still[k] = d[k] == 0;
        p.inv[k] = p.still[k] ? 0.f : 1.0f / d[k];
    }
    return p;
}

// Quick test against the grown world bounds: false means the exact test cannot hit either.
// Written without early exits: the branches would be taken at random.
[[gnu::always_inline]] inline bool MayHit(Vec3 boxLo, Vec3 boxHi, const PreparedRay& p, float maxT) {
    const float lo[3] = {boxLo.x, boxLo.y, boxLo.z}, hi[3] = {boxHi.x, boxHi.y, boxHi.z};
    float t0 = 0, t1 = maxT;
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        if (p.still[k]) {  // the same for every entry of a cast, so well predicted
            inside &= (p.o[k] >= lo[k]) & (p.o[k] <= hi[k]);
            continue;
        }
        const float a = (lo[k] - p.o[k]) * p.inv[k], b = (hi[k] - p.o[k]) * p.inv[k];
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
    }
    return inside & (t0 <= t1);
}

// The exact test of a ray that crosses an entry's bounds: entry distance t and world normal.
[[gnu::noinline]] bool Exact(const Cold& c, const PreparedRay& p, float maxT, float& t, Vec3& normal) {
    const float* A = c.toLocal;
    const Vec3 o = p.ray.origin, d = p.ray.direction;
    // The local ray keeps the world parameter: o' + t d' is the image of o + t d, so t is the
    // world distance along the normalised direction.
    const Vec3 lo{A[0] * o.x + A[1] * o.y + A[2] * o.z + A[9], A[3] * o.x + A[4] * o.y + A[5] * o.z + A[10],
                  A[6] * o.x + A[7] * o.y + A[8] * o.z + A[11]};
    const Vec3 ld{A[0] * d.x + A[1] * d.y + A[2] * d.z, A[3] * d.x + A[4] * d.y + A[5] * d.z,
                  A[6] * d.x + A[7] * d.y + A[8] * d.z};
    Vec3 n;
    if (c.isBox) {
        int axis = -1;
        float sign = 0;
        if (!BoxCollider::Slab(lo, ld, c.box.center, c.box.extents, maxT, t, axis, sign)) return false;
        (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    } else if (!ColliderShapeCall::Raycast(*c.collider, lo, ld, maxT, t, n)) {
        return false;
    }
    // Normals go through the transpose of the inverse linear part.
    normal = Vec3{A[0] * n.x + A[3] * n.y + A[6] * n.z, A[1] * n.x + A[4] * n.y + A[7] * n.z,
                  A[2] * n.x + A[5] * n.y + A[8] * n.z}
                 .Normalized();
    return true;
}

// The cast against one entry. Kept small so that the loop over all entries stays tight.
// The entry's cache is up to date.
[[gnu::always_inline]] inline bool Cast(PhysicsState& s, size_t i, const PreparedRay& p, uint32_t mask, float maxT,
                                        float& t, Vec3& normal) {
    const Quick& q = s.quick[i];
    const Cold& c = s.cold[i];
    if (!q.invertible || !MayHit(q.lo, q.hi, p, maxT)) return false;
    const Hot& h = s.hot[i];
    // The layer is read live (it may change at any time), after the cheap rejection.
    const auto layer = static_cast<unsigned>(h.object->layer());
    if (layer >= 32u || ((mask >> layer) & 1u) == 0) return false;
    return Exact(c, p, maxT, t, normal);
}

bool ValidRay(const Ray& r, float maxDistance) {
    if (!(maxDistance >= 0)) return false;  // also NaN
    const Vec3 o = r.origin, d = r.direction;
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z)) return false;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return false;
    return d.SqrLength() > 0;
}

// The objects a cast reads lie all over the heap; asking for them a few entries ahead lets the
// loads overlap instead of waiting for each in turn.
constexpr size_t kPrefetchAhead = 8;

[[gnu::always_inline]] inline void Prefetch(const PhysicsState& s, size_t i) {
    if (i >= s.hot.size()) return;
    // The object's header (layer, parent) and its transform.
    const char* g = reinterpret_cast<const char*>(s.hot[i].object);
    const char* t = reinterpret_cast<const char*>(&s.hot[i].object->transform());
    for (const char* q = g; q < t; q += 64) __builtin_prefetch(q);
    __builtin_prefetch(t);
    __builtin_prefetch(t + sizeof(Transform) - 1);
}

inline bool Wanted(const Quick& q, bool triggers) { return triggers || !q.isTrigger; }

// Starts a cast: `visit(i)` for each entry the query wants whose block the ray may cross, in
// enable order. `maxT` is read before each block, so a visit that shortens it prunes the rest.
// While no transform or hierarchy changed since every entry was last checked, the entries are
// trusted as they are; otherwise all are checked (and the moved ones refreshed) first.
template <class Visit>
[[gnu::always_inline]] inline void Sweep(PhysicsState& s, bool triggers, const PreparedRay& p, const float& maxT,
                                         Visit&& visit) {
    ++s.castNumber;
    const uint64_t epoch = Transform::epoch();
    const size_t n = s.hot.size();
    if (s.validAt != epoch) {
        const uint64_t hierarchy = Transform::hierarchyEpoch();
        if (s.validAt != 0 && s.hierarchyAt == hierarchy && ChainsKept(s)) {
            // Only the logged transforms can have changed an entry.
            Transform::TakeChanged([&s](Transform& t) {
                for (Collider* c = ColliderWatch::First(t); c; c = ColliderWatch::Next(*c)) {
                    const size_t i = ColliderWatch::Slot(*c);
                    if (!Valid(s, s.hot[i])) Refresh(s, i);
                }
            });
        } else {
            for (size_t i = 0; i < n; ++i) {
                Prefetch(s, i + kPrefetchAhead);
                if (!Valid(s, s.hot[i])) Refresh(s, i);
            }
            Transform::TakeChanged([](Transform&) {});  // all checked: the log is spent
        }
        s.validAt = epoch;
        s.hierarchyAt = hierarchy;
    }
    if (s.anyBlockDirty) RebuildBlocks(s);
    for (size_t b = 0; b < s.blocks.size(); ++b) {
        const Block& k = s.blocks[b];
        if (!k.any || !MayHit(k.lo, k.hi, p, maxT)) continue;
        for (size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i)
            if (Wanted(s.quick[i], triggers)) visit(i);
    }
}

RaycastHit MakeHit(const Cold& c, const Ray& ray, float t, Vec3 n) {
    RaycastHit hit;
    hit.collider = RefOf(c.collider);
    hit.point = ray.GetPoint(t);
    hit.normal = n;
    hit.distance = t;
    return hit;
}

}  // namespace

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

void Physics::AddCollider(Collider* c) {
    if (c->slot_ >= 0) return;
    PhysicsState& s = P();
    Quick q;
    q.isTrigger = c->isTrigger_;
    Hot h;
    h.object = &c->gameObject();
    Cold k;
    k.collider = c;
    k.box = c->LocalBounds();
    k.isBox = c->boxShape_;
    s.quick.push_back(q);
    s.hot.push_back(h);
    s.cold.push_back(std::move(k));
    c->slot_ = static_cast<int>(s.hot.size()) - 1;
    ColliderWatch::Add(*c);
    ResizeBlocks(s, s.hot.size() - 1);
    s.validAt = 0;
}

void Physics::RemoveCollider(Collider* c) {
    if (c->slot_ < 0) return;
    PhysicsState& s = P();
    const auto at = static_cast<size_t>(c->slot_);
    if (at < s.cold.size() && s.cold[at].collider == c) {
        ReleaseChain(s, s.hot[at].chain);
        s.quick.erase(s.quick.begin() + static_cast<std::ptrdiff_t>(at));
        s.hot.erase(s.hot.begin() + static_cast<std::ptrdiff_t>(at));
        s.cold.erase(s.cold.begin() + static_cast<std::ptrdiff_t>(at));
        for (size_t j = at; j < s.cold.size(); ++j) s.cold[j].collider->slot_ = static_cast<int>(j);
        ResizeBlocks(s, at);
    }
    ColliderWatch::Remove(*c);
    c->slot_ = -1;
}

void Physics::UpdateShape(Collider* c) {
    if (c->slot_ < 0) return;
    const auto at = static_cast<size_t>(c->slot_);
    PhysicsState& s = P();
    s.cold[at].box = c->LocalBounds();
    s.quick[at].isTrigger = c->isTrigger_;
    s.hot[at].cached = false;  // the world bounds follow the shape
    s.validAt = 0;
}

void Physics::AddBody(Rigidbody2D* b) {
    auto& v = P().bodies;
    if (std::find(v.begin(), v.end(), b) == v.end()) v.push_back(b);
}

void Physics::RemoveBody(Rigidbody2D* b) {
    auto& v = P().bodies;
    auto it = std::find(v.begin(), v.end(), b);
    if (it != v.end()) v.erase(it);
}

std::optional<RaycastHit> Physics::CastOne(const Collider& c, const Ray& ray, float maxDistance) {
    if (c.slot_ < 0 || !ValidRay(ray, maxDistance)) return std::nullopt;
    PhysicsState& s = P();
    ++s.castNumber;
    const auto at = static_cast<size_t>(c.slot_);
    if (!Valid(s, s.hot[at])) Refresh(s, at);
    float t = 0;
    Vec3 n;
    if (!Cast(s, at, Prepare(ray), 0xFFFFFFFFu, maxDistance, t, n)) return std::nullopt;
    return MakeHit(s.cold[at], ray, t, n);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    if (!ValidRay(ray, maxDistance)) return std::nullopt;
    PhysicsState& s = P();
    const bool triggers = s.settings.hitTriggers;
    const auto mask = static_cast<uint32_t>(layerMask);
    const PreparedRay p = Prepare(ray);
    size_t best = s.hot.size();
    float bestT = maxDistance;
    Vec3 bestN;
    Sweep(s, triggers, p, bestT, [&](size_t i) {
        float t;
        Vec3 n;
        // The best distance so far prunes farther shapes; an equal distance keeps the earlier
        // collider.
        if (Cast(s, i, p, mask, bestT, t, n) && (best == s.hot.size() || t < bestT)) {
            best = i;
            bestT = t;
            bestN = n;
        }
    });
    if (best == s.hot.size()) return std::nullopt;
    return MakeHit(s.cold[best], ray, bestT, bestN);
}

size_t Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance, int layerMask) {
    results.clear();
    if (!ValidRay(ray, maxDistance)) return 0;
    PhysicsState& s = P();
    const bool triggers = s.settings.hitTriggers;
    const auto mask = static_cast<uint32_t>(layerMask);
    const PreparedRay p = Prepare(ray);
    auto& found = s.scratch;
    found.clear();
    Sweep(s, triggers, p, maxDistance, [&](size_t i) {
        float t;
        Vec3 n;
        if (Cast(s, i, p, mask, maxDistance, t, n)) found.push_back({i, t, n});
    });
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
    for (const auto& f : found) results.push_back(MakeHit(s.cold[f.index], ray, f.t, f.normal));
    found.clear();
    return results.size();
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    RaycastAll(ray, out, maxDistance, layerMask);
    return out;
}

bool Physics::queriesHitTriggers() { return P().settings.hitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { P().settings.hitTriggers = on; }
size_t Physics::colliderCount() { return P().hot.size(); }

Vec2 Physics::gravity2D() { return P().settings.gravity; }
void Physics::SetGravity2D(Vec2 g) {
    if (std::isfinite(g.x) && std::isfinite(g.y)) P().settings.gravity = g;
}
float Physics::maxTranslationSpeed2D() { return P().settings.maxSpeed; }
void Physics::SetMaxTranslationSpeed2D(float v) {
    if (v > 0) P().settings.maxSpeed = v;  // NaN and non-positive refused
}
bool Physics::autoSimulation2D() { return P().settings.autoSimulation; }
void Physics::SetAutoSimulation2D(bool on) { P().settings.autoSimulation = on; }

void Physics::Simulate2D(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    PhysicsState& s = P();
    const Vec2 g = s.settings.gravity;
    const float maxSpeed = s.settings.maxSpeed;
    // A step writes transforms only; nothing here enables or disables bodies.
    for (size_t i = 0; i < s.bodies.size(); ++i) s.bodies[i]->Step(dt, g, maxSpeed);
}

void Physics::Reset() {
    P().settings = Settings{};
    P().validAt = 0;
    P().scratch.clear();
}

void Physics::EnsureHooked() {
    static const bool hooked = [] {
        Engine::AddPersistentHook(Phase::Physics, [] {
            if (P().settings.autoSimulation) Simulate2D(Time::deltaTime());
        });
        return true;
    }();
    (void)hooked;
}

}  // namespace rt
