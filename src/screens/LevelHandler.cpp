/*
 * Drives one level button on the map. SetData gives it a package and a level, hides it if either
 * is missing, and otherwise has DoDataExchange draw the level's record. A tap finds the map's
 * handler through the scene root and passes the pair on, unless the level is locked. With cheats
 * enabled, a tap first rewrites and saves the progress leading up to that level, so the lock no
 * longer matters.
 */
#include "screens/LevelHandler.h"

#include <fmt/format.h>

#include "audio/VHSoundHelper.h"
#include "core/Profile.h"
#include "data/DataContainer.h"
#include "data/Level.h"
#include "data/Package.h"
#include "data/Root.h"
#include "scene/Scene.h"
#include "screens/LevelSceneHandler.h"
#include "screens/ScreenKit.h"

void LevelHandler::Awake() {
    eggImage = GetComponent<rt::Image>();
    eggButton = GetComponent<rt::EventTrigger>();
    // The trigger is added if the object came without one, so the click below always has somewhere
    // to register.
    if (!eggButton) eggButton = gameObject().AddComponent<rt::EventTrigger>();
    rt::Ref<LevelHandler> self = rt::RefOf(this);
    eggButton->Add(rt::EventTriggerType::PointerClick, [self](rt::PointerEventData&) {
        if (self) self->OnClick_Self();
    });
}

void LevelHandler::SetData(std::shared_ptr<Data::Package> package_, std::shared_ptr<Data::Level> level_) {
    package = std::move(package_);
    level = std::move(level_);
    // A position the data does not fill (a short package, a map past the packages) has no
    // button rather than one that opens nothing.
    const bool exists = package && level;
    // The active flag is touched only when it really changes, so refreshing a visible button does
    // not toggle it.
    if (gameObject().activeSelf() != exists) gameObject().SetActive(exists);
    if (exists) DoDataExchange();
}

void LevelHandler::DoDataExchange() {
    if (!level) return;
    const Data::LevelRecord& r = level->record();
    const std::string number = fmt::format("{}", level->levelNumber + 1);
    if (levelNum) levelNum->SetText(number);
    if (levelNumShadow) levelNumShadow->SetText(number);
    // Locked wins over cleared: sprite 0 is for a locked level, 2 for a cleared one and 1 for one
    // open but not yet cleared.
    if (eggImage) eggImage->SetSprite(r.locked ? eggSprites[0] : r.isClear ? eggSprites[2] : eggSprites[1]);
    // With a starCount of 2, positions 0 and 1 turn yellow and position 2 stays black.
    for (size_t i = 0; i < star.size(); ++i)
        if (star[i]) star[i]->SetSprite(static_cast<int32_t>(i) < r.starCount ? yellowStar : blackStar);
    ScreenKit::Show(starRow, r.isClear && !r.locked);
    auto root = DataContainer::Data();
    // Compares the shared objects, not their numbers, so the mark needs the very same Level
    // instance that the root holds.
    ScreenKit::Show(currentMark, root && root->currentLevel == level);
}

void LevelHandler::OnClick_Self() {
    VHSoundHelper::Play("common_button");
    if (!package || !level) return;
    rt::Ref<rt::GameObject> parent = rt::RefOf(gameObject().parentPtr());
    auto sceneRoot = Scene::FindSceneRoot(parent);
    auto map = sceneRoot ? sceneRoot->GetComponent<LevelSceneHandler>() : rt::Ref<LevelSceneHandler>();
    // Cheat runs before the map is told, so the level is already unlocked when OnClickLevel
    // receives it.
    if (Vornhale::Profile::IsEnableCheat())
        Cheat(package, level);
    else if (level->record().locked)
        return;
    if (map) map->OnClickLevel(package, level);
}

// Unlocks every package up to the chosen one and marks those before it as cleared. With package
// index 2, packages 0 to 2 open and 0 and 1 count as cleared, while the chosen package's own clear
// flag is left alone. The second loop bound guards against an index past the list.
void LevelHandler::Cheat(const std::shared_ptr<Data::Package>& package, const std::shared_ptr<Data::Level>& level) {
    auto root = DataContainer::Data();
    if (!root || !root->packages || !package || !level) return;
    auto& packages = *root->packages;
    for (int32_t i = 0; i <= package->index && i < static_cast<int32_t>(packages.size()); ++i) {
        const auto& p = packages[static_cast<size_t>(i)];
        if (!p) continue;
        p->record().locked = false;
        if (i > 0 && packages[static_cast<size_t>(i - 1)]) {
            packages[static_cast<size_t>(i - 1)]->record().isClear = true;
            packages[static_cast<size_t>(i - 1)]->SaveContext();
        }
        p->SaveContext();
        if (!p->levels) continue;
        for (const auto& l : *p->levels) {
            if (!l) continue;
            Data::LevelRecord& r = l->record();
            r.locked = false;
            // The chosen level is only unlocked and saved, keeping its clear flag, stars and
            // score; the break leaves the levels after it untouched.
            if (l->levelNumber == level->levelNumber) {
                l->SaveContext();
                break;
            }
            r.isClear = true;
            r.isGainReward = true;
            r.starCount = 3;
            // A level without a third star score counts its best score as 0.
            const auto& scores = l->boardCondition ? l->boardCondition->starScore : std::nullopt;
            // With star scores of 1000, 2000 and 3000 the best score becomes 3000; with only two
            // entries it becomes 0.
            r.bestScore = scores && scores->size() > 2 ? (*scores)[2] : 0;
            l->SaveContext();
        }
    }
}
