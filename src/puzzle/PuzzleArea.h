#pragma once
// Registration of the puzzle area: the pooled "Bubble" view template and the scene-name source
// that tells the two level controllers apart.
namespace PuzzleArea {
void Register();
}
