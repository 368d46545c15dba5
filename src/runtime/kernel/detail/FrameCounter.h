#pragma once
// The frame number, readable without a call on hot paths (routine waits).
namespace rt::detail {
inline int g_frameCount = 0;
}  // namespace rt::detail
