#pragma once
// The results the level flow's popups close with, shared by each popup and its opener. The
// popups' handlers name them as their own (ContinuePopupHandler::CONTINUEPOPUP_RESULT, ...).
#include <cstdint>

// The clear popup's choice.
enum class ClearType : int32_t { Next = 0, Replay = 1, Close = 2 };

// The continue popup: paid with coins (five moves and a beam), earned by a video (five moves),
// or given up.
enum class CONTINUEPOPUP_RESULT : int32_t { ADDFIVEMOVE = 0, ADDTHREEMOVE = 1, STOP = 2 };

// The fail popup: restart with a starting beam, restart, or leave the level.
enum class FAILPOPUP_RESULT : int32_t { ADDBEAM = 0, RETRY = 1, STOP = 2 };

// The settings popup opened as the pause ("Pause"): stay, restart, or quit the level.
enum class PAUSE_RESULT : int32_t { STAY = 0, RETRY = 1, QUIT = 2 };

// The weekend-quest alert shown before a level's goal bubbles would be lost.
enum class WEEKEND_QUEST_ALERT_TYPE : int32_t { QUEST_ALERT = 1 };
enum class WEEKEND_QUEST_ALERT_RESULT : int32_t { CLOSE = 0, CONTINUE = 1 };

// The weekly challenge's alert: COMPLETE pays the week's reward, START announces a newly drawn
// week (PLAY goes to the challenge map).
enum class CHALLENGE_ALERT_TYPE : int32_t { COMPLETE = 0, START = 1 };
enum class CHALLENGE_ALERT_RESULT : int32_t { CLOSE = 0, PLAY = 1 };
