/*
 * Plays out the queue that Match prepared and applies the changes that special kinds go through.
 * CoMatch takes bubbles in order of effectTime, empties cells and starts an animation for each; a
 * special bubble calls GetMatchArea again and feeds its finds back into the same queue. The
 * animations carry the delays and get a ScoreReport callback, which is told whether the bubble is
 * to be released, kept or rebound. The Change methods and CloudBubble start coroutines and pass
 * the time to wait to returnTime.
 */
#include "puzzle/PuzzleCtrl.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "audio/VHSoundHelper.h"
#include "pool/VHPool.h"
#include "puzzle/QuestHook.h"
#include "puzzle/ScorePopups.h"
#include "puzzle/ViewList.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Value.h"
#include "runtime/tween/Tween.h"
#include "scene/IHandlerBase.h"
#include "scene/Scene.h"
#include "util/Coordinate.h"

// The pop sequence and the per-turn changes of the special kinds.

namespace {

using View = PuzzleCtrl::View;
using Views = PuzzleCtrl::Views;

using ViewList::Holds;
using ViewList::Same;

using ViewList::Erase;



}  // namespace

// Empties the view's cell when it still holds that view (a beam has no cell at all).
static void EmptyCellOf(BubbleGrid* board, const BubbleHandler& b) {
    // The identity check protects another bubble that occupies the cell by now, and makes a second
    // call for the same bubble harmless.
    if (board && board->Get(b.cell()).get() == &b) board->Destroy(b.cell());
}

// Returns whether the quest counted the bubble, even if nobody listens to the event. The event
// carries effectTime, so the delay must be set before this call.
bool PuzzleCtrl::RaiseQuestPoint(const BubbleHandler& b, int32_t color) {
    if (!QuestHook::Collect(b.t(), color)) return false;
    if (!onQuestPoint.empty()) onQuestPoint.Invoke(1, b.transform().position(), b.effectTime, QuestHook::GetColor(b.t(), color));
    return true;
}

int32_t PuzzleCtrl::DrawLevelColor(const char* what) {
    const std::vector<int32_t>* colors = nullptr;
    if (currentLevel && currentLevel->boardCondition && currentLevel->boardCondition->color)
        colors = &*currentLevel->boardCondition->color;
    if (!colors || colors->empty()) {
        // An empty list would be indexed out of range.
        rt::Log::Warning(std::string(what) + " : the level has no colours; drawing from all six");
        colors = &BubbleColors::All();
    }
    // Indexing relies on Range leaving out its upper bound: three colours need an index from 0 to
    // 2.
    return (*colors)[static_cast<size_t>(random.Range(0, static_cast<int32_t>(colors->size())))];
}

// Both lists are taken by value, so the coroutine owns them and the references below stay valid.
// The loop never suspends: everything is started in one pass, and the stagger comes from the
// effectTime handed to each animation.
rt::Task PuzzleCtrl::CoMatch(Views nextMatchBubbles, int32_t soundIndex, float /*offsetTime*/, Views matchBubbles) {
    const int32_t sound = soundIndex + 1;
    Views& queue = nextMatchBubbles;
    Views& handled = matchBubbles;
    ScoreInfo& info = *scoreInfo;
    BubbleGrid* board = grid.get();

    // The queue's front is queue[head]; what lies before it has been taken.
    size_t head = 0;
    while (head < queue.size()) {
        const View b = queue[head++];
        // Area searches and neighbour lists can queue a bubble twice; the second entry is dropped
        // here.
        if (!b || Holds(handled, b)) continue;
        handled.push_back(b);
        BubbleHandler& bubble = *b;
        const BubbleType kind = bubble.kind();
        const View hit = bubble.hitBubble;
        const bool hitSpecial = hit && IsSpecialBubble(hit->t());
        const bool twoColored = bubble.IsTwoColoredNormal();

        // Drawn in front while it pops; what stays in place keeps its depth.
        if (!(kind == BubbleType::Ice || kind == BubbleType::Wood || (twoColored && hit && !hitSpecial))) {
            // The copy is changed and written back. This precedes the branches below, so special
            // bubbles are moved forward too.
            rt::Vec3 p = bubble.transform().position();
            p.z -= 1.0f;
            bubble.transform().SetPosition(p);
        }

        if (IsSpecialBubble(bubble.t())) {
            RaiseQuestPoint(bubble, -1);
            if (kind != BubbleType::Beam) EmptyCellOf(board, bubble);
            StartCoroutine(bubble.CoAnimationSpecialMatch(bubble.effectTime, bubble.cell(), true, ScoreReport(ReportEnd::Release)));
            // The entries already taken must go before the area is searched and the queue sorted,
            // since sorting would mix them with the waiting ones. After this the queue holds just
            // what is still to come.
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
            // A Magic bubble queued by Match at -0.1 gets an area at 0; one reached later at 0.2
            // gets its area at 0.3.
            const float areaTime = bubble.effectTime + (kind == BubbleType::Magic ? 0.1f : 0.0f);
            const Steps area = GetMatchArea(b, -1, areaTime, true, queue);
            for (const Views& step : area)
                for (const View& x : step) {
                    // Leaving out handled bubbles keeps two specials within each other's reach
                    // from setting each other off forever. A bubble already waiting keeps its
                    // earlier hitBubble.
                    if (!x || Same(x, b) || Holds(queue, x) || Holds(handled, x)) continue;
                    // Recording the special as the hitter makes a two-coloured bubble pop whole
                    // later on.
                    x->hitBubble = b;
                    queue.push_back(x);
                    if (!Holds(info.matchBubbles, x)) {
                        info.matchBubbles.push_back(x);
                        info.popScore += x->matchScore;
                        info.popComboPositions.push_back(x->transform().position());
                    }
                }
            // The new finds may be due before bubbles already waiting, so the order has to be
            // restored before the next one is taken.
            queue = SortingByEffectTime(queue);
            continue;
        }

        // The count changes before the destroy test, so it applies even to a bubble that then
        // stays on the board.
        if (kind == BubbleType::Minus) remainCount -= 2;
        if (kind == BubbleType::Plus) remainCount += 2;

        if (!IsDestroyType(bubble.t())) {
            // The bubble stays on the board, so it must not remain listed as matched or handled.
            Erase(info.matchBubbles, b);
            Erase(handled, b);
            continue;
        }

        switch (kind) {
            case BubbleType::Ice:
                Erase(info.matchBubbles, b);
                // Ice reached by a colour group is still in Stay and turns into a normal bubble in
                // its cell, without counting as matched.
                if (bubble.state == BubbleState::Stay || bubble.state == BubbleState::Match) {
                    Erase(handled, b);
                    SetIceBubble(b);
                    continue;
                }
                break;  // hit by a special or lying next to a rainbow shot: it pops
            case BubbleType::Rainbow:
                VHSoundHelper::Play("27_item rainbow paint", false, 1);
                break;
            case BubbleType::Cloud:
                // A cloud skips the shared pop at the end, so it raises no quest point and has to
                // leave the board here.
                if (board) board->RemoveCloud(b);
                EmptyCellOf(board, bubble);
                StartCoroutine(bubble.CoAnimationCloud(bubble.effectTime, bubble.cell(), 1, true, ScoreReport(ReportEnd::Release)));
                continue;
            case BubbleType::Wood:
                // The colour field of wood counts the hits it still survives. Starting at 2, the
                // first hit leaves 1, the second leaves 0, and the third removes it.
                if (bubble.c() < 1) {
                    StartCoroutine(bubble.CoAnimationWood(bubble.effectTime, bubble.cell(), 1, true, ScoreReport(ReportEnd::Release)));
                    EmptyCellOf(board, bubble);
                } else {
                    bubble.data->c -= 1;
                    Erase(info.matchBubbles, b);
                    // A surviving wood bubble starts no animation with a ScoreReport, so its
                    // points are added directly.
                    AddScore(bubble.matchScore);
                    ShowWoodScore(bubble);
                    bubble.SetData(bubble.data, BubbleState::Wood);
                }
                continue;
            case BubbleType::Chain:
                // The chain comes off but the bubble keeps its cell and colour, which is why the
                // cell is not emptied and the report is Rebind.
                bubble.state = BubbleState::Stay;
                bubble.data->t = ToInt(BubbleType::Normal);
                StartCoroutine(bubble.CoAnimationChain(bubble.effectTime, bubble.cell(), 1, true, ScoreReport(ReportEnd::Rebind)));
                continue;
            case BubbleType::Paint:
                if (board) {
                    const std::vector<int32_t> colors = board->GetRemainColor(10);
                    for (const Point& p : Coordinate::NeighborsOf(bubble.x(), bubble.y())) {
                        const View n = board->Get(p);
                        // Neighbours a special has taken carry another state, such as FireMatch,
                        // and are not repainted. The paint bubble itself then goes on to the
                        // shared pop.
                        if (n && n->kind() == BubbleType::Normal && n->state == BubbleState::Stay)
                            StartCoroutine(n->CoChangePaintBubble(bubble.effectTime, colors));
                    }
                }
                break;
            default:
                if (hitSpecial || !twoColored) {
                    if (kind == BubbleType::Waterballoon && board) {
                        // No colour is drawn, and nothing recoloured, when none remains.
                        const std::vector<int32_t> colors = board->GetRemainColor(10);
                        if (!colors.empty()) {
                            // Drawn once before the loop, so all bubbles around the balloon change
                            // to the same colour.
                            const int32_t color = colors[static_cast<size_t>(random.Range(0, static_cast<int32_t>(colors.size())))];
                            for (const Point& p : Coordinate::GetNeighbor2Points(bubble.cell(), 2)) {
                                const View n = board->Get(p);
                                if (n && n->kind() == BubbleType::Normal && n->state == BubbleState::Stay)
                                    StartCoroutine(n->CoChangeWaterballoonBubble(bubble.effectTime, color));
                            }
                        }
                    }
                    break;
                }
                // A two-coloured bubble goes on to pop whole only when a rainbow hit it and both
                // colour floods marked it Match. With any other hit that is not special it loses
                // one colour.
                if (!(hit && hit->kind() == BubbleType::Rainbow) || bubble.state != BubbleState::Match) {
                    // One colour goes, the other stays on the board.
                    if (bubble.matchedColor == -1) bubble.matchedColor = hit ? hit->c() : BubbleColors::Low(bubble.c());
                    // A matchedColor of -1 means no flood chose one, so the hitter's colour was
                    // used. For colours 2 and 5 hit by a shot of colour 2, the 2 is passed on as
                    // the colour that goes.
                    const int32_t m = bubble.matchedColor;
                    bubble.state = BubbleState::Stay;
                    StartCoroutine(bubble.CoAnimationMatch(hit ? hit->kind() : BubbleType::Normal, bubble.effectTime, sound, true, m,
                                                           ScoreReport(ReportEnd::Keep)));
                    // Just the lost colour can count for the quest; the cell stays filled because
                    // the bubble is still there.
                    RaiseQuestPoint(bubble, bubble.matchedColor);
                    continue;
                }
                break;  // both colours of a rainbow reached it: it pops whole
        }

        // Pop.
        EmptyCellOf(board, bubble);
        const int32_t c = bubble.c();
        // The high colour is tried only if the low one did not count, so a two-coloured bubble
        // earns one quest point at most.
        if (!RaiseQuestPoint(bubble, BubbleColors::Low(c)) && BubbleColors::IsTwoColored(c))
            RaiseQuestPoint(bubble, BubbleColors::High(c));
        StartCoroutine(bubble.CoAnimationMatch(hit ? hit->kind() : BubbleType::Normal, bubble.effectTime, sound, true,
                                               hit ? hit->c() : c, ScoreReport(ReportEnd::Release)));
    }
    // The single suspension comes after the whole queue is done, so cells, remainCount and
    // scoreInfo are already up to date when the coroutine pauses.
    co_await rt::NextFrame{};
}

void PuzzleCtrl::ShowWoodScore(const BubbleHandler& wood) {
    // A missing template gives no text; the score has been counted already.
    rt::Ref<BubbleScoreHandler> text = VHPool::GetItem<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME, gameObjectRef());
    if (!text) return;
    rt::Vec3 p = wood.transform().position();
    // Only the copied position moves towards the viewer; the wood stays where it is.
    p.z -= 55.0f;
    text->transform().SetPosition(p);
    text->SetData(std::to_string(wood.matchScore));
}

// Pulls the shot into the spike while shrinking it to half size. The shot is kept in a local, so
// the bubble given back after the wait is the same one even if moveShooter has changed meanwhile.
rt::Task PuzzleCtrl::CoSpikeBubble(View spikeBubble) {
    const View shot = moveShooter;
    if (!shot) co_return;
    // The cell is emptied before the wait, so the board does not count the shot while it is still
    // being animated.
    if (grid) EmptyCellOf(grid.get(), *shot);
    if (spikeBubble) {
        rt::Vec3 target = spikeBubble->transform().position();
        target.z -= 1.0f;
        rt::Tweens::Move(shot->transform(), target, 0.3f);
    }
    rt::Tweens::Scale(shot->transform(), rt::Vec3{0.5f, 0.5f, 0.5f}, 0.3f);
    shot->StartTail();
    // Matches the 0.3 seconds of both tweens; a shorter wait would hand the bubble back to the
    // pool while it is still moving.
    co_await rt::WaitSeconds{0.3f};
    if (shot) VHPool::Abandon(shot->gameObjectRef());
}

rt::Task PuzzleCtrl::CoWoodBubble() {
    const View shot = moveShooter;
    if (!shot) co_return;
    if (grid) EmptyCellOf(grid.get(), *shot);
    // The callback ignores the points, so a shot lost against wood scores nothing and is merely
    // given back to the pool.
    StartCoroutine(shot->CoAnimationMatch(shot->kind(), 0.0f, 1, false, shot->c(), [](const View& view, int32_t) {
        if (view) VHPool::Abandon(view->gameObjectRef());
    }));
    co_return;
}

// The kind is changed in the data before SetData applies it, and the cell is left alone. The
// colour is the one the data holds by then, which GetStepMatchBubble sets when a group reaches the
// ice.
void PuzzleCtrl::SetIceBubble(const View& iceBubble) {
    if (!iceBubble || !iceBubble->data) return;
    iceBubble->data->t = ToInt(BubbleType::Normal);
    iceBubble->SetData(iceBubble->data, BubbleState::Ice);
}

// Each morph bubble draws its own colour. The 0.3 is reported even if there was none to change, as
// in the ghost and spike versions.
void PuzzleCtrl::ChangeMorphBubble(ReturnTime returnTime) {
    if (grid)
        for (const View& v : grid->GetBubbles(BubbleType::Morph))
            StartCoroutine(v->CoChangeMorphBubble(0.0f, DrawLevelColor("ChangeMorphBubble")));
    if (returnTime) returnTime(0.3f);
}

void PuzzleCtrl::ChangeGhostBubble(ReturnTime returnTime) {
    if (grid)
        for (const View& v : grid->GetGhostBubbles()) StartCoroutine(v->CoChangeGhostBubble(0.0f));
    if (returnTime) returnTime(0.3f);
}

void PuzzleCtrl::ChangeSpikeBubble(ReturnTime returnTime) {
    if (grid)
        for (const View& v : grid->GetChangeSpikeBubbles()) StartCoroutine(v->CoChangeSpikeBubble(0.0f));
    if (returnTime) returnTime(0.3f);
}

void PuzzleCtrl::SetRemainCloudState() {
    if (!grid) return;
    for (const View& v : grid->GetUnLinkCloud()) v->state = BubbleState::Cloud;
}

void PuzzleCtrl::CloudBubble(ReturnTime returnTime) {
    bool any = false;
    if (grid) {
        for (const View& v : grid->GetCloudBubbles()) {
            any = true;
            v->effectTime = 0;
            // RemoveCloud comes before the cell is emptied, the same order as in CoMatch.
            grid->RemoveCloud(v);
            EmptyCellOf(grid.get(), *v);
            StartCoroutine(v->CoAnimationCloud(0.0f, v->cell(), 1, true, ScoreReport(ReportEnd::Release)));
        }
    }
    // Unlike the other changes, this costs no waiting time when there was no cloud.
    if (returnTime) returnTime(any ? 0.5f : 0.0f);
}

// With nothing to drop, or in a challenge, the shooter returns to Stay at once. Otherwise
// shooterState is left as it is and the change depends on the receiver of the message.
void PuzzleCtrl::ChangeShooterStateAfterMatch(const Views& dropBubbles) {
    if (isChallenge || dropBubbles.empty()) {
        shooterState = ShooterState::Stay;
        return;
    }
    // The play screen puts the shooter back to rest; without a screen nothing does, and the
    // message must not be lost silently.
    if (!Scene::SendMessage<IGameScene>("ShowTutorial", rt::Value(int32_t{1}), true))
        rt::Log::Error("SendMessage ShowTutorial has no receiver!");
}

void PuzzleCtrl::SetRemainGhost() {
    if (grid) grid->SetRemainGhost();
}

bool PuzzleCtrl::IsCollidingBubble(rt::Vec3 start, rt::Vec3 end) const { return grid && grid->IsCollidingBubble(start, end); }

// The shot comes first whatever its kind; just the neighbours are filtered, so a non-empty result
// does not prove that a special is present.
PuzzleCtrl::Views PuzzleCtrl::GetSpecialBubbles() const {
    Views out;
    if (!moveShooter) return out;
    out.push_back(moveShooter);
    if (grid)
        for (const View& n : grid->GetNeighborBubbles(moveShooter))
            if (IsSpecialBubble(n->t())) out.push_back(n);
    return out;
}

// Marks the clouds touching the shot and removes nothing from the board.
void PuzzleCtrl::SetCloudState() {
    if (!moveShooter || !grid) return;
    for (const View& n : grid->GetNeighborBubbles(moveShooter))
        if (n->kind() == BubbleType::Cloud) n->state = BubbleState::Cloud;
}
