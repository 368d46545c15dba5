// Stub: the tutorial helper replaces this file.
#include "screens/PlaySceneHandler.h"

rt::Task PlaySceneHandler::CoShowTutorial(int32_t) { co_return; }
