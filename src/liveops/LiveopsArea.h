#pragma once
// The live-ops area's registration (called by the composition root): the weekend quest answers
// the level flow's and the pop sequence's questions, and the reminder schedule fills the
// start-up seam that the director, the settings and the map call.
namespace Liveops {

void Register();

}  // namespace Liveops
