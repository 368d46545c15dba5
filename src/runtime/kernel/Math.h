/*
 * Gives the engine its inline value maths. The types are plain aggregates or near to it: copied by
 * value, holding no pointers or shared state, with arithmetic that returns new values and compound
 * operators that change in place. Vec2 and Vec3 feed the larger types, so a transform is built
 * from a Vec3 position, a Quat rotation and a Vec3 scale through Mat4::TRS, then applied to points
 * or vectors. The scalar helpers in mathf cover interpolation, tolerant comparison and
 * float-to-integer conversion with defined results for extreme input.
 */
#pragma once
// Small value types of the engine's maths: vectors, colours, quaternions, rectangles and bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rt {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact, member by member: values that differ by one rounding step are unequal, and a NaN
    // member makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    // A vector of length 1e-12 or less gives zero instead of a division by nearly nothing, so a
    // caller cannot assume that the result has length 1.
    Vec2 Normalized() const { float l = Length(); return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{}; }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // t is not clamped: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vec2 can be passed wherever a Vec3 is taken; z becomes 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const { float l = Length(); return l > 1e-12f ? Vec3{x / l, y / l, z / l} : Vec3{}; }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the operands matters: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them
    // negates the result.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

// Colour with float channels in 0..1.
struct Color {
    // A default Color is opaque white, while a default Color32 is fully transparent black.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha is scaled along with the other channels and nothing is clamped: opaque white times 2
    // has every channel at 2, outside the usual range.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// 8-bit colour, as textures store it.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quat&) const = default;
    // Rotation order Z, then X, then Y (the engine's Euler convention), angles in degrees.
    static Quat Euler(Vec3 deg);
    Vec3 ToEuler() const;  // degrees in 0..360
    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;  // rotate v
    // This is the conjugate, which equals the inverse only for a quaternion of length 1; there is
    // no division by the squared length.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    static Quat Identity() { return {}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // Half-open, so rectangles that share an edge never both claim a point on it: with x = 0 and
    // width = 10, 0 is inside and 10 is outside. A zero or negative width or height contains
    // nothing.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// Axis-aligned box by centre and half-size.
struct Bounds {
    Vec3 center;
    Vec3 extents;
    constexpr bool operator==(const Bounds&) const = default;
    constexpr Vec3 size() const { return extents * 2; }
    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    // Expects mn to be no greater than mx on each axis, otherwise extents turn negative. From
    // (0,0,0) and (4,2,2) come centre (2,1,1) and extents (2,1,1).
    static Bounds FromMinMax(Vec3 mn, Vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
    void Encapsulate(Vec3 p);
    void Encapsulate(const Bounds& b);
    bool Contains(Vec3 p) const;
};

// 4x4 matrix, column-major, for transforms.
struct Mat4 {
    // Starts as the identity. Column-major means that row r of column c is at m[c * 4 + r].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;
    Vec3 MultiplyVector(Vec3 v) const;
    Mat4 Inverse() const;  // general inverse; identity when singular
};

namespace mathf {
// NaN fails both comparisons and is returned unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float LerpClamped(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Zero counts as positive and gives 1, so the result is never 0.
inline float Sign(float v) { return v >= 0 ? 1.f : -1.f; }
inline bool Approximately(float a, float b) {
    // The tolerance is one millionth of the larger magnitude, but at least 0.000008, which keeps
    // comparisons near zero usable. Around 1000 it is about 0.001; below a magnitude of 8 the
    // fixed minimum applies.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
// Float to int that never invokes undefined behaviour: NaN gives 0, out-of-range values saturate.
inline int32_t SafeToInt(double v) {
    // Must come first: NaN fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    // Only in-range values get here, and the cast drops the fraction towards zero: -2.7 gives -2,
    // whereas FloorToInt gives -3.
    return static_cast<int32_t>(v);
}
// nearbyint follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
inline int32_t RoundToInt(double v) { return SafeToInt(std::nearbyint(v)); }  // half to even
inline int32_t FloorToInt(double v) { return SafeToInt(std::floor(v)); }
inline int32_t CeilToInt(double v) { return SafeToInt(std::ceil(v)); }
// Degrees difference in -180..180.
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
float PingPong(float t, float length);
}  // namespace mathf

}  // namespace rt
