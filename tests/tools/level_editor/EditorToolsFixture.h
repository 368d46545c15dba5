/*
 * Builds in-memory levels from short bubble lists and gives every test a directory of its own
 * under the system's temporary path. ToolsTest creates that directory before the test body and
 * deletes it afterwards, so a derived SetUp has to call the base one before it touches dir_.
 * RecordingAlert stands in for the dialog and answers inside the call, so a tool's confirm or
 * cancel branch has already run when the tool returns.
 */
#pragma once
// Shared pieces of the editor tools' tests: a temporary project folder, levels written as
// short bubble lists, and an alert that records what it was asked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "data/Level.h"
#include "runtime/kernel/Log.h"
#include "tools/level_editor/LevelValidation.h"

namespace editor_test {

// The member order is the one MakeLevel passes on to Data::Bubble, so {3, 4, 1, 20} is column 3,
// row 4, colour 1, kind 20.
struct B {
    int x, y, c, t;
};

inline std::shared_ptr<Data::Level> MakeLevel(const std::vector<B>& bubbles,
                                              std::vector<int32_t> colors = {0, 1, 2, 3}) {
    auto level = std::make_shared<Data::Level>();
    std::vector<std::shared_ptr<Data::Bubble>> list;
    for (const B& b : bubbles) list.push_back(std::make_shared<Data::Bubble>(Data::Bubble{b.x, b.y, b.c, b.t}));
    level->bubbles = std::move(list);
    level->boardCondition->color = std::move(colors);
    level->boardCondition->starScore = std::vector<int32_t>{0, 0, 0};
    return level;
}

// An alert that keeps (title, message) of every call and answers with `answer`.
struct RecordingAlert {
    std::vector<std::pair<std::string, std::string>> shown;
    std::vector<std::pair<std::string, std::string>> buttons;
    bool answer = true;

    // The returned function holds a pointer to this object, which must outlive it. The answer is
    // read when the alert is shown, so a test can change it between calls.
    LevelValidation::Alert Get() {
        return [this](const std::string& title, const std::string& message, const std::string& positive,
                      const std::string& negative, std::function<void(bool)> done) {
            shown.emplace_back(title, message);
            buttons.emplace_back(positive, negative);
            if (done) done(answer);
        };
    }
};

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::SetStderr(false);
        rt::Log::SetEnabled(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep parallel runs apart; the removal below clears
        // what an earlier process with the same id may have left.
        dir_ = std::filesystem::temp_directory_path() /
               ("plk-edtools-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Root() const { return dir_.string(); }

    std::filesystem::path dir_;
};

}  // namespace editor_test
