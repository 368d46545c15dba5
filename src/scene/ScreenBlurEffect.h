#pragma once
// The full-screen blur image effect of a camera, as the scene manager drives it behind dialogs.
// The runtime has no image effects yet: this holds the settings a backend would draw with.
#include <string>

#include "runtime/kernel/Object.h"

class ScreenBlurEffect : public rt::Component {
    RT_COMPONENT(ScreenBlurEffect, rt::Component, "ScreenBlurEffect")
public:
    int downsample = 1;
    float blurSize = 3;
    int blurIterations = 2;
    std::string shader;
};
