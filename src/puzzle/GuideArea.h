#pragma once
// The marker of one cell that an item shot will reach: filled over a bubble, empty over a free
// cell. Pooled under the template name "GuideArea".
#include "pool/VHRecycler.h"
#include "runtime/kernel/Object.h"

class GuideArea : public VHRecycler {
    RT_COMPONENT(GuideArea, VHRecycler, "GuideArea")
public:
    static constexpr const char* POOL_NAME = "GuideArea";

    rt::Ref<rt::GameObject> guideArea;       // the filled marker
    rt::Ref<rt::GameObject> guideAreaEmpty;  // the empty marker

    void ShowGuideArea();
    void ShowGuideAreaEmpty();
    void TurnOff();

    // Registers the pool template (a marker with its two children) unless one exists.
    static void RegisterTemplate();
};
