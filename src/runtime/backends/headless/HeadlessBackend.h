#pragma once
// The headless backend: no window, no device. A fixed-step clock, the given screen facts, the
// silent audio model, automatically answered alerts and logged links. With recording on it keeps
// a copy of every frame's draw records for tests to inspect (off by default: a plain headless
// run skips the draw walk entirely).
#include <memory>

#include "runtime/kernel/Backend.h"
#include "runtime/render/DrawList.h"

namespace rt {

class HeadlessBackend : public Backend {
public:
    struct Options {
        ScreenFacts screen;
        double step = 1.0 / 60.0;
        bool record = false;
    };
    explicit HeadlessBackend(Options options) : options_(options) {}
    HeadlessBackend() : HeadlessBackend(Options{}) {}

    std::string_view name() const override { return "headless"; }
    ScreenFacts screen() const override { return options_.screen; }
    std::unique_ptr<Clock> clock() override;
    bool wantsDrawList() const override { return options_.record; }
    void Draw(const DrawList& frame) override;

    // The records of the last frame (empty before one was drawn or with recording off).
    const DrawList& last() const { return last_; }
    int framesDrawn() const { return framesDrawn_; }

private:
    Options options_;
    DrawList last_;
    int framesDrawn_ = 0;
};

}  // namespace rt
