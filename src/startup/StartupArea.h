#pragma once
// The start-up area's registration (called by the composition root): the director's object,
// made after the screen roots (it finds the screens when it wakes) with its counter component.
namespace Startup {

void Register();

}  // namespace Startup
