#pragma once
// Common fixture: a clean engine, an in-memory store and a quiet log for every test.
#include <gtest/gtest.h>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"

namespace plk::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::SetStderr(false);
        rt::Log::SetEnabled(true);
        rt::Engine::Reset();
        rt::Calendar::UseSystem();
        rt::Store::OpenMemory();
    }
    void TearDown() override {
        rt::Engine::Reset();
        rt::SceneManager::ClearRegistry();
        rt::Store::Close();
        rt::Calendar::UseSystem();
    }
    // Runs n frames.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) rt::Engine::Step();
    }
};

}  // namespace plk::test
