#pragma once
// The interface area's registration (called by the composition root): the touch dispatcher of
// the first scene. It measures physical sizes through the main camera when it wakes, so the
// composition root registers the camera before it.
namespace UI {

void Register();

}  // namespace UI
