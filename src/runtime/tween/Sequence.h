#pragma once
// A sequence: tweens and callbacks placed on one timeline that plays, loops, is killed and is
// completed as a single tween.
//
//   auto seq = rt::Sequence::Create().SetId("BGM_Fade_1");
//   seq.Append(rt::Tweens::FloatTo(getVol, setVol, 0, 0.5f)).AppendInterval(0.3f).AppendCallback([] { ... });
//
// Placement follows the engine's rules: Append puts a tween at the current end of the timeline,
// Insert at a given time, Join at the time of the tween added last; a tween's own delay is added
// to its position and its loops to its length (infinite loops count once inside a sequence).
// A nested tween reads its start value when the timeline first reaches it, so a tween placed after
// another on the same value starts where that one ended. Callbacks run when the timeline passes
// their time (in either direction for yoyo loops). Incremental loops move every tween of the
// timeline on by its own change each loop (meant for tweens of different values side by side;
// two tweens of one value in a row each move on by their own change). The timeline is fixed once the sequence begins:
// additions after its first update, to a sequence inside another, or of a tween that is already
// running or already in a sequence are refused with a warning.
#include <functional>

#include "runtime/tween/Tween.h"

namespace rt {

class Sequence : public TweenOps<Sequence> {
public:
    Sequence() = default;
    // A new, empty sequence; it plays on the next tween update.
    static Sequence Create();

    Sequence& Append(const Tween& t);
    Sequence& Prepend(const Tween& t);  // at 0, moving everything else later by its length
    Sequence& Join(const Tween& t);
    Sequence& Insert(float atPosition, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& PrependCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atPosition, std::function<void()> fn);

    // A sequence is a tween: it can be put into another sequence.
    operator Tween() const { return Tween(r_); }
};

}  // namespace rt
