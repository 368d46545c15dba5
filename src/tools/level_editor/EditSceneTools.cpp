// The editor's tools started from the condition panel: star check, overview, generator and the
// generator's two viewers. Their work lives with the validation and generator code; until it
// is wired here each command says so in the log, so a designer's press is never silently lost.
#include <string>

#include "runtime/kernel/Log.h"
#include "tools/level_editor/EditSceneHandler.h"

namespace {

void NotWired(const char* command) {
    rt::Log::Warning(std::string("EditScene : ") + command + " is not wired to its tool yet");
}

}  // namespace

void EditSceneHandler::OnStarCheck() { NotWired("StarCheck"); }
void EditSceneHandler::OnMakeLevelInfo() { NotWired("MakeLevelInfo"); }
void EditSceneHandler::OnGenerator() { NotWired("Generator"); }
void EditSceneHandler::OnRandomGenerator() { NotWired("RandomGenerator"); }
void EditSceneHandler::OnGetRandomGeneratorLevel() { NotWired("GetRandomGeneratorLevel"); }
