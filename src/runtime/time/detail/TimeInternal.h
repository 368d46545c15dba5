#pragma once
namespace rt::detail {
struct TimeInternal {
    static double scaledTime();  // full precision of Time::time()
};
}  // namespace rt::detail
