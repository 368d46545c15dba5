#pragma once
// One level button of the map: an egg showing whether its level is locked, open or cleared,
// the level's number and, once cleared, its stars. A tap selects the level on the map.
#include <array>
#include <memory>
#include <vector>

#include "pool/VHRecycler.h"
#include "runtime/canvas/EventTrigger.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/Text.h"
#include "runtime/render/Sprite.h"

namespace Data {
class Level;
class Package;
}  // namespace Data

class LevelHandler : public VHRecycler {
    RT_COMPONENT(LevelHandler, VHRecycler, "LevelHandler")
public:
    // Set in the scene: [0] locked, [1] open and not cleared, [2] cleared.
    std::array<std::shared_ptr<rt::Sprite>, 3> eggSprites;
    std::vector<rt::Ref<rt::Image>> star;
    std::shared_ptr<rt::Sprite> yellowStar, blackStar;
    rt::Ref<rt::Text> levelNum;
    // The number's drop shadow, kept in step with it.
    rt::Ref<rt::Text> levelNumShadow;
    // The row the stars sit on (shown for cleared levels) and the mark of the current level.
    rt::Ref<rt::GameObject> starRow, currentMark;

    // Taken from the button's own object when it wakes.
    rt::Ref<rt::Image> eggImage;
    rt::Ref<rt::EventTrigger> eggButton;

    // Bound data.
    std::shared_ptr<Data::Package> package;
    std::shared_ptr<Data::Level> level;

    // Binds the button to a level and shows it; a missing level hides the button.
    void SetData(std::shared_ptr<Data::Package> package, std::shared_ptr<Data::Level> level);
    void DoDataExchange();
    void OnClick_Self();

    // The developer cheat: every level before `level` cleared with three stars, every package
    // before its package cleared, and `level` with its package unlocked; each changed record
    // saved.
    static void Cheat(const std::shared_ptr<Data::Package>& package, const std::shared_ptr<Data::Level>& level);

protected:
    void Awake() override;
};
