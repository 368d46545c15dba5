#include "puzzle/ComboProgress.h"

#include <algorithm>
#include <string>

#include "audio/VHSoundHelper.h"
#include "runtime/render/TextMesh.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"

namespace {

// The fill line's height runs from kLineEmpty (no charge) to kLineEmpty + kLineSpan (full).
constexpr float kLineEmpty = -0.785f;
constexpr float kLineSpan = 1.385f;
constexpr float kLineZ = 0.8f;
constexpr float kLineTime = 0.3f;
constexpr rt::Vec3 kTextRest{0, 0, 3};
constexpr rt::Vec3 kTextRaised{0, 1.6f, 3};

void Show(const rt::Ref<rt::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// The combo text's sequence has the text's transform as its target, so one kill by target
// stops it together with any tween of the transform itself.
void StopText(rt::TextMesh& text) {
    rt::Tweens::KillTarget(&text.transform());
    rt::Tweens::KillTarget(&text);
}

}  // namespace

void ComboProgress::InitGauge() {
    if (gaugeLine) rt::Tweens::KillTarget(&gaugeLine->transform());
    if (comboText) {
        StopText(*comboText.get());
        comboText->gameObject().SetActive(false);
    }
    Show(gaugeFull, false);
    if (gaugeLine) gaugeLine->transform().SetLocalPosition({0, kLineEmpty, kLineZ});
    isFullGauge = false;
    Show(arrow, false);
}

void ComboProgress::SetGauge(int32_t comboCount, int32_t popCombo) {
    if (popCombo == 0 || isFullGauge) return;
    if (gaugeLine) rt::Tweens::KillTarget(&gaugeLine->transform());
    if (popCombo < comboCount) {
        VHSoundHelper::Play("54_common fill", false, 1);
    } else {
        VHSoundHelper::Play("16_charging Booster max", false, 1);
        Show(gaugeFull, true);
    }
    // A charge that needs nothing is full at once (and never divides by zero).
    const float fill = comboCount > 0 ? std::min(1.0f, static_cast<float>(popCombo) / static_cast<float>(comboCount)) : 1.0f;
    if (fill >= 1) isFullGauge = true;
    if (gaugeLine) rt::Tweens::LocalMove(gaugeLine->transform(), {0, fill * kLineSpan + kLineEmpty, kLineZ}, kLineTime);

    if (popCombo > 1 && comboText) {
        rt::TextMesh& text = *comboText.get();
        StopText(text);
        text.SetText("Combo\n x" + std::to_string(popCombo));
        text.transform().SetLocalPosition(kTextRest);
        text.gameObject().SetActive(true);
        rt::Ref<rt::TextMesh> shown = comboText;
        rt::Sequence::Create()
            .Insert(0, rt::Tweens::LocalMove(text.transform(), kTextRaised, 0.5f))
            .Insert(1, rt::Tweens::LocalMove(text.transform(), kTextRest, 0.5f))
            .SetTarget(&text.transform())
            .SetLink(text.gameObjectRef())
            .OnComplete([shown] {
                if (shown) shown->gameObject().SetActive(false);
            });
    }
}

void ComboProgress::SetArrow(bool isActive) { Show(arrow, isActive); }
