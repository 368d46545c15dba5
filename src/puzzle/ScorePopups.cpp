/*
 * Fills the pop-ups with their content and animates them. SetData stores what is shown, passes it
 * to the text or sprite when there is one, and calls DoDataExchange, which hands a colour tween to
 * RiseAndFade; the resulting sequence goes through RunThenGiveBack, which returns the object to
 * the pool at the end. ShowQuestPoint skips the rise and goes to RunThenGiveBack directly. With no
 * text or sprite the timing still runs, so the object still goes back.
 */
#include "puzzle/ScorePopups.h"

#include <cstdlib>

#include "pool/VHPool.h"
#include "runtime/tween/Tween.h"
#include "util/SpriteNames.h"

namespace {
constexpr rt::Color kClearWhite{1, 1, 1, 0};

// The search resumes behind the inserted value, so a value that itself contains "{0}" cannot make
// the loop endless.
std::string FillFirstArgument(std::string format, const std::string& value) {
    for (size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", at + value.size()))
        format.replace(at, 3, value);
    return format;
}
}  // namespace

// ---- ScorePopup --------------------------------------------------------------------------------

void ScorePopup::Stop() {
    if (running_.IsActive()) running_.Kill();
    running_ = {};
}

void ScorePopup::OnDisable() { Stop(); }

void ScorePopup::RiseAndFade(rt::Vec3 rise, rt::Tween tint) {
    Stop();
    rt::Transform& tr = transform();
    tr.SetLocalScale({START_SCALE, START_SCALE, START_SCALE});
    // The target is fixed now, although the move begins only at 0.3 s, so the object must already
    // stand in its place when this is called.
    const rt::Vec3 end = tr.position() + rise;
    auto seq = rt::Sequence::Create();
    seq.Insert(0, rt::Tweens::Scale(tr, SWELL_SCALE, 0.15f).SetEase(rt::Ease::OutBack));
    seq.Insert(0.15f, rt::Tweens::Scale(tr, 1, 0.15f));
    seq.Insert(0.3f, rt::Tweens::Move(tr, end, 0.3f));
    // An empty tween means there is nothing to colour; the fade otherwise runs alongside the move.
    if (tint.IsActive()) seq.Insert(0.3f, tint);
    RunThenGiveBack(seq);
}

void ScorePopup::RunThenGiveBack(rt::Tween tween) {
    // A tween that is already the running one must not be killed just before it is linked again.
    if (!(tween == running_)) Stop();
    auto self = rt::RefOf(this);
    running_ = tween;
    running_.SetLink(gameObjectRef()).OnComplete([self] {
        // Only an object that still exists and is still taken goes back, so one returned in the
        // meantime is not given back twice.
        if (self && self->State == RECYCLE_STATE::OCCUPIED) VHPool::Abandon(self->gameObjectRef());
    });
}

// ---- BubbleScoreHandler ------------------------------------------------------------------------

void BubbleScoreHandler::SetData(const std::string& message) {
    shown = message;
    if (text) text->SetText(message);
    DoDataExchange();
}

void BubbleScoreHandler::DoDataExchange() {
    if (!text) {
        RiseAndFade({0, RISE, 0}, {});
        return;
    }
    // The previous fade left this pooled text transparent, so it needs its opaque colour back
    // first.
    text->SetColor(rt::Color::White());
    RiseAndFade({0, RISE, 0}, rt::Tweens::ColorTo(*text, kClearWhite, 0.3f));
}

void BubbleScoreHandler::ShowQuestPoint(int32_t point, const std::string& format, rt::Color color) {
    Stop();
    shown = FillFirstArgument(format, std::to_string(point));
    transform().SetLocalScale({SWELL_SCALE, SWELL_SCALE, SWELL_SCALE});
    if (!text) {
        // An empty interval stands in for the fade and keeps the same time until the give-back.
        RunThenGiveBack(rt::Sequence::Create().AppendInterval(QUEST_POINT_TIME));
        return;
    }
    text->SetColor(color);
    text->SetText(shown);
    RunThenGiveBack(rt::Tweens::ColorTo(*text, {color.r, color.g, color.b, 0}, QUEST_POINT_TIME));
}

// ---- BubbleComboScoreHandler -------------------------------------------------------------------

void BubbleComboScoreHandler::SetData(const std::string& message) {
    shown = message;
    if (text) text->SetText(message);
    DoDataExchange();
}

void BubbleComboScoreHandler::DoDataExchange() {
    const rt::Vec3 rise{0, RISE, -TOWARD_CAMERA};
    if (!text) {
        RiseAndFade(rise, {});
        return;
    }
    text->SetColor(rt::Color::White());
    RiseAndFade(rise, rt::Tweens::ColorTo(*text, kClearWhite, 0.3f));
}

// ---- PlusMinusHandler --------------------------------------------------------------------------

void PlusMinusHandler::SetData(BubbleType type) {
    shown = std::string(plk::SpriteNames::PLUS_MINUS[type == BubbleType::Minus ? 1 : 0]);
    // No collection without resources (the rules' tests): nothing to show, nothing to log.
    if (sprite && sprite->collection()) sprite->SetSprite(shown);
    DoDataExchange();
}

void PlusMinusHandler::DoDataExchange() {
    if (!sprite) {
        RiseAndFade({0, RISE, 0}, {});
        return;
    }
    sprite->SetColor(rt::Color::White());
    RiseAndFade({0, RISE, 0}, rt::Tweens::ColorTo(*sprite, kClearWhite, 0.3f));
}

// ---- RemainPlusMinusHandler --------------------------------------------------------------------

void RemainPlusMinusHandler::SetData(int32_t count) {
    // In 64 bits, so that the most negative count has a magnitude too.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(count));
    // The sign comes from the format and the number is the bare magnitude: -3 gives "- 3", 0 gives
    // "+ 0".
    shown = FillFirstArgument(count < 0 ? "- {0}" : "+ {0}", std::to_string(magnitude));
    if (text) {
        text->SetText(shown);
        text->SetColor(count < 0 ? LOSS_COLOR : GAIN_COLOR);
    }
    DoDataExchange();
}

void RemainPlusMinusHandler::DoDataExchange() {
    if (!text) {
        RiseAndFade({0, RISE, 0}, {});
        return;
    }
    RiseAndFade({0, RISE, 0}, rt::Tweens::ColorTo(*text, kClearWhite, 0.3f));
}
