#pragma once
// The charge gauge of a booster on the play screen: a fill line that rises with the charge,
// a full mark, a hint arrow and the combo count above it.
#include <cstdint>

#include "runtime/kernel/Object.h"

namespace rt {
class TextMesh;
}

class ComboProgress : public rt::Component {
    RT_COMPONENT(ComboProgress, rt::Component, "ComboProgress")
public:
    rt::Ref<rt::GameObject> gaugeFull;
    rt::Ref<rt::GameObject> gaugeLine;
    rt::Ref<rt::GameObject> arrow;
    rt::Ref<rt::TextMesh> comboText;
    rt::Ref<rt::Component> aniComboText;  // set by the scene; no operation uses it
    bool isFullGauge = false;

    void InitGauge();
    void SetGauge(int32_t comboCount, int32_t popCombo);
    void SetArrow(bool isActive);
};
