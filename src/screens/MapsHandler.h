#pragma once
// One page object of the level map: ten level buttons along a stretch of the path. The map
// keeps three of them and moves and refills them as the player scrolls.
#include <array>
#include <vector>

#include "runtime/kernel/Object.h"

class LevelHandler;

class MapsHandler : public rt::Component {
    RT_COMPONENT(MapsHandler, rt::Component, "MapsHandler")
public:
    static constexpr int kEggCount = 10;
    // The page's buttons in display order (from the bottom of the page up).
    std::array<rt::Ref<LevelHandler>, kEggCount> eggs;
    // The dots leading on to the next page; hidden on the last page of the map.
    rt::Ref<rt::GameObject> pathOut;
};

// A marker component of the map's scene data; it has no behaviour.
class OpenMap : public rt::Component {
    RT_COMPONENT(OpenMap, rt::Component, "OpenMap")
};
