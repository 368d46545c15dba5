#pragma once
// The challenge area's registration (called by the composition root after live ops): the
// challenge's scenes and popups, and its answers to the map overlay's and the reminder
// schedule's questions.
namespace ChallengeArea {

void Register();

}  // namespace ChallengeArea
