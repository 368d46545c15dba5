#pragma once
// Integer grid point: the board, the match and drop searches and the editor address cells with it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class Point {
public:
    // The eight compass steps; a step to the south adds 1 to y.
    enum class CardinalDirection : int32_t { None = -1, N = 0, NE, E, SE, S, SW, W, NW };

    int32_t x = 0;
    int32_t y = 0;

    static const Point Empty;

    constexpr Point() = default;
    constexpr Point(int32_t X, int32_t Y) : x(X), y(Y) {}
    // Each coordinate clamped into [Min, Max]; Max is tested first, so with Min > Max a value
    // above Max still becomes Max.
    constexpr Point(int32_t X, int32_t Y, int32_t Min, int32_t Max) : x(Clamp(X, Min, Max)), y(Clamp(Y, Min, Max)) {}
    constexpr Point(const Point&) = default;
    constexpr Point& operator=(const Point&) = default;

    constexpr int32_t X() const { return x; }
    constexpr int32_t Y() const { return y; }
    constexpr void SetX(int32_t v) { x = v; }
    constexpr void SetY(int32_t v) { y = v; }

    constexpr void Set(const Point& p) { x = p.x; y = p.y; }
    constexpr void Set(int32_t X, int32_t Y) { x = X; y = Y; }
    constexpr void SetFromOffset(const Point& p1, const Point& p2) { Set(p1 - p2); }
    constexpr void SetFromOffset(const Point& p1, const Point& p2, int32_t Min, int32_t Max) {
        const Point d = p1 - p2;
        x = Clamp(d.x, Min, Max);
        y = Clamp(d.y, Min, Max);
    }

    constexpr bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Point& o) const { return !(*this == o); }
    // Coordinates wrap on overflow instead of invoking undefined behaviour.
    friend constexpr Point operator-(const Point& a, const Point& b) { return {WrapSub(a.x, b.x), WrapSub(a.y, b.y)}; }

    bool Equals(const Point& other) const { return *this == other; }
    bool Equals(const Point* other) const { return other != nullptr && *this == *other; }  // absent: false
    constexpr int32_t GetHashCode() const { return x ^ y; }
    std::string ToString() const;  // "[x,y]"

    // Euclidean distance. The sum of squares is formed in 64 bits so that far-apart points
    // cannot overflow; board-sized values give exactly the integer result's square root.
    float DistanceTo(const Point& p) const;
    // The direction in which this point lies as seen from p; None when they are equal.
    CardinalDirection DirectionTo(const Point& p) const;
    // One of the four orthogonal neighbours (a diagonal one is not adjacent).
    bool Adjacent(const Point& p) const { return DistanceTo(p) == 1.0f; }

    // The offset a direction stands for; (0, 0) for None.
    static constexpr Point Offset(CardinalDirection d) {
        switch (d) {
            case CardinalDirection::N: return {0, -1};
            case CardinalDirection::NE: return {1, -1};
            case CardinalDirection::E: return {1, 0};
            case CardinalDirection::SE: return {1, 1};
            case CardinalDirection::S: return {0, 1};
            case CardinalDirection::SW: return {-1, 1};
            case CardinalDirection::W: return {-1, 0};
            case CardinalDirection::NW: return {-1, -1};
            default: return {0, 0};
        }
    }

private:
    static constexpr int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v > hi ? hi : (v < lo ? lo : v); }
    static constexpr int32_t WrapSub(int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
};

inline constexpr Point Point::Empty{0, 0};

template <>
struct std::hash<Point> {
    size_t operator()(const Point& p) const noexcept { return std::hash<int32_t>()(p.GetHashCode()); }
};
