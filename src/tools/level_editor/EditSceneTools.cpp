// The editor's tools started from the condition panel: the star check of the episode being
// edited, the level overview, the generator and the generator's two viewers.
#include <string>

#include "data/DataContainer.h"
#include "runtime/kernel/Log.h"
#include "tools/level_editor/EditLevelConditions.h"
#include "tools/level_editor/EditSceneHandler.h"
#include "tools/level_editor/LevelFiles.h"
#include "tools/level_editor/LevelOverview.h"
#include "tools/level_editor/LevelTextTree.h"
#include "tools/level_editor/LevelValidation.h"

namespace {

LevelTextTree ActiveTree() { return LevelTextTree::ForActiveSet(LevelFiles::ProjectRoot()); }

}  // namespace

// Nothing in the editor chooses another package to check, so the check reads the episode the
// designer has open.
void EditSceneHandler::OnStarCheck() {
    if (!conditions) return;
    const LevelTextTree tree = ActiveTree();
    std::string error;
    const auto levels = LevelTextTree::ReadEpisode(tree.EpisodeFolder(conditions->episodeNumber), &error);
    if (!levels) {
        rt::Log::Warning("EditScene : StarCheck cannot read the episode: " + error);
        return;
    }
    LevelValidation::LogStarCheck(*levels);
}

void EditSceneHandler::OnMakeLevelInfo() {
    const std::string& root = LevelFiles::ProjectRoot();
    LevelOverview::MakeLevelInfo((root.empty() ? std::string() : root + "/") + "Assets", DataContainer::GetPostfix());
}

void EditSceneHandler::OnGenerator() { generator_.Generate(ActiveTree()); }

void EditSceneHandler::OnRandomGenerator() {
    if (auto level = generator_.RandomPatternLevel(ActiveTree())) ShowLevel(level);
}

void EditSceneHandler::OnGetRandomGeneratorLevel() {
    if (!conditions) return;
    const std::string choice(GeneratorPackage::Name(conditions->selectGeneratorPackageName));
    if (auto level = generator_.RandomGeneratorLevel(ActiveTree(), choice.empty() ? "all" : choice)) ShowLevel(level);
}
