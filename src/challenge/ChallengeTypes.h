#pragma once
// The forms and results of the challenge's popups, and the state of one slot of the week. The
// values are stored (slot states) and passed through the scene manager, so they never change.
#include <cstdint>

// The alert's form and result are shared with the map overlay, which opens it too.
#include "screens/PopupResults.h"

enum class CHALLENGELEVEL_STATE : int32_t { LOCK = 0, UNLOCK = 1, CLEAR = 2 };

enum class CHALLENGE_TYPE : int32_t { PLAY = 0, CONTINUE = 1, RETRY = 2 };
enum class CHALLENGE_RESULT : int32_t { PLAY = 0, CONTINUE = 1, RETRY = 2, CLOSE = 3 };
