#include "puzzle/BubbleHandler.h"

#include "puzzle/PuzzleCtrl.h"

// The rule-bearing steps of the routines: record changes, waits and reports. The pictures,
// effects and sounds belong to the view and are added around these steps.

void BubbleHandler::SetData(std::shared_ptr<Data::Bubble> record, BubbleState /*playState*/) {
    data = std::move(record);
    state = BubbleState::Stay;
    effectTime = 0;
    matchScore = data ? BubbleScore::MatchScore(data->t) : 0;
    dropScore = data ? BubbleScore::DropScore(data->t) : 0;
}

int32_t BubbleHandler::ScorePoints(bool isScore) const { return isScore && matchScore > 0 ? matchScore : 0; }

namespace {
void Send(const BubbleHandler::Report& callback, const rt::Ref<BubbleHandler>& self, int32_t points) {
    if (callback) callback(self, points);
}
}  // namespace

rt::Task BubbleHandler::CoAnimationMatch(BubbleType hitType, float offsetTime, int32_t /*soundIndex*/, bool isScore,
                                         int32_t matchColor, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    bool stays = false;
    if (data && BubbleColors::IsTwoColored(data->c) && (hitType == BubbleType::Normal || hitType == BubbleType::Rainbow)) {
        data->c = matchColor == BubbleColors::High(data->c) ? BubbleColors::Low(data->c) : BubbleColors::High(data->c);
        stays = true;
    }
    co_await rt::WaitSeconds{offsetTime};
    co_await rt::WaitSeconds{0.11f};
    if (!self) co_return;
    if (stays) SetData(data, BubbleState::Stay);
    const int32_t points = ScorePoints(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationSpecialMatch(float offsetTime, Point, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    if (kind() == BubbleType::Lightning) co_await rt::WaitSeconds{0.3f};
    co_await rt::WaitSeconds{0.11f};
    if (!self) co_return;
    const int32_t points = ScorePoints(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationCloud(float offsetTime, Point, int32_t, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    co_await rt::WaitSeconds{0.5f};
    if (!self) co_return;
    const int32_t points = ScorePoints(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationWood(float offsetTime, Point, int32_t, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    const int32_t points = ScorePoints(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationIron(float offsetTime, Point cell, int32_t soundIndex, bool isScore, Report callback) {
    return CoAnimationWood(offsetTime, cell, soundIndex, isScore, std::move(callback));
}

rt::Task BubbleHandler::CoAnimationChain(float offsetTime, Point, int32_t, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    co_await rt::WaitSeconds{0.5f};
    if (!self) co_return;
    const int32_t points = ScorePoints(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationDrop(float offsetTime, float, rt::Vec3, rt::Vec3 targetPosition, Point, float,
                                        Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    // Until the physics fall exists, the bubble reaches the floor at once.
    (void)targetPosition;
    co_await rt::WaitSeconds{0.41f};
    if (!self) co_return;
    if (dropScore <= 0) dropScore = 0;
    else if (data && data->t == ToInt(BubbleType::Normal) && BubbleColors::IsTwoColored(data->c)) dropScore = 50;
    co_await rt::EndOfFrame{};
    Send(callback, self, dropScore);
}

rt::Task BubbleHandler::CoClearAnimation(int32_t, int32_t, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{0.7f};
    co_await rt::WaitSeconds{0.15f};
    co_await rt::WaitSeconds{0.35f};
    if (!self) co_return;
    const int32_t points = PuzzleCtrl::IsChargingBubble(t()) ? 2500 : 500;
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAppearBubble(std::function<void()> done, float) {
    co_await rt::WaitSeconds{0.3f};
    if (done) done();
}

rt::Task BubbleHandler::CoDisappearBubble(std::function<void()> done) {
    co_await rt::WaitSeconds{0.3f};
    if (done) done();
}

rt::Task BubbleHandler::CoChangePaintBubble(float offsetTime, std::vector<int32_t> colors) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    if (!self || !data || colors.empty()) co_return;
    (void)colors;  // the colour draw comes with the view's paint change
}

rt::Task BubbleHandler::CoChangeMorphBubble(float offsetTime, int32_t color) {
    if (data) data->c = color;
    co_await rt::WaitSeconds{offsetTime};
}

rt::Task BubbleHandler::CoChangeSpikeBubble(float offsetTime) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    if (!self || !data) co_return;
    if (data->t == ToInt(BubbleType::SpikeDisable)) data->t = ToInt(BubbleType::SpikeEnable);
    else if (data->t == ToInt(BubbleType::SpikeEnable)) data->t = ToInt(BubbleType::SpikeDisable);
}

rt::Task BubbleHandler::CoChangeGhostBubble(float offsetTime) {
    if (!data) co_return;
    if (data->t == ToInt(BubbleType::GhostDisable)) data->t = ToInt(BubbleType::GhostEnable);
    else if (data->t == ToInt(BubbleType::GhostEnable)) data->t = ToInt(BubbleType::GhostDisable);
    else co_return;
    co_await rt::WaitSeconds{offsetTime};
}

rt::Task BubbleHandler::CoChangeWaterballoonBubble(float offsetTime, int32_t color) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    if (data) data->c = color;
    co_await rt::WaitSeconds{offsetTime};
    if (self && data) SetData(data, BubbleState::Stay);
}

void BubbleHandler::StartTail() {}
void BubbleHandler::StartShooterComboTail() {}
void BubbleHandler::StopTail() {}
