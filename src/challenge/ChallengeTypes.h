#pragma once
// The forms and results of the challenge's popups, and the state of one slot of the week. The
// values are stored (slot states) and passed through the scene manager, so they never change.
#include <cstdint>

enum class CHALLENGELEVEL_STATE : int32_t { LOCK = 0, UNLOCK = 1, CLEAR = 2 };

enum class CHALLENGE_TYPE : int32_t { PLAY = 0, CONTINUE = 1, RETRY = 2 };
enum class CHALLENGE_RESULT : int32_t { PLAY = 0, CONTINUE = 1, RETRY = 2, CLOSE = 3 };
enum class CHALLENGE_ALERT_TYPE : int32_t { COMPLETE = 0, START = 1 };
enum class CHALLENGE_ALERT_RESULT : int32_t { CLOSE = 0, PLAY = 1 };
