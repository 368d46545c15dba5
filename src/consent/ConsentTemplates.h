#pragma once
// The consent flow's object templates: the controller "VHConsent" (an overlay canvas drawn over
// every screen), the dialogs "ConsentKR_<orientation>", "ConsentEU_<orientation>" for each of
// the four orientations, "ConsentWorld", "ConsentTargetingAds", and "EventSystem" when nothing
// else has registered one.
namespace ConsentTemplates {

// The canvas sorting order of the consent canvas: over the game's own canvases.
inline constexpr int kSortingOrder = 1000;

// Registers the templates not yet registered; later calls do nothing.
void Register();

}  // namespace ConsentTemplates
