/*
 * Checks which links may be opened and what is then started for them. Most tests replace the
 * spawner with a recorder and look at the argument list, so no program runs. The spawn tests use
 * the real spawner but put a small script named xdg-open first on PATH, which writes down what it
 * was given. The mode and the spawner are global, so the fixtures reset them before and after each
 * test.
 */
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/services/LinkOpener.h"
#include "support/EngineFixture.h"

using rt::LinkOpener;

namespace {

class LinkOpenerTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LinkOpener::Reset();
    }
    void TearDown() override {
        LinkOpener::Reset();
        EngineTest::TearDown();
    }
    // Launch mode with a recorder in place of the real spawner.
    void Record() {
        // Launch mode is needed for Open to reach the spawner at all. The recorder returns true,
        // which stands for a successful start.
        LinkOpener::SetMode(LinkOpener::Mode::Launch);
        LinkOpener::SetSpawner([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        });
    }
    std::vector<std::vector<std::string>> spawned;
};

struct LinkCase {
    const char* url;
    bool allowed;
};

// The table pairs each link with the expected verdict. The scheme is matched without regard to
// case, two slashes and a host must follow it, and nothing may come before it. Blanks and control
// characters are refused wherever they stand, even at the end.
TEST_F(LinkOpenerTest, OnlyAbsoluteHttpAndHttpsLinksWithAHostAreAllowed) {
    const LinkCase cases[] = {
        {"https://example.com", true},
        {"http://example.com/path?q=1&r=2#frag", true},
        {"HTTPS://Example.com/", true},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http:/example.com", false},
        {"//example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"https://example.com/\t", false},
        {"-https://example.com", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkOpener::IsAllowed(c.url), c.allowed) << c.url;
}

// The recorder is in launch mode, so an empty list means the link was stopped earlier, not that
// launching was off. The refusal is logged together with the link.
TEST_F(LinkOpenerTest, RefusedLinkNeverReachesTheSpawner) {
    Record();
    rt::LogCapture log;
    EXPECT_FALSE(LinkOpener::Open("file:///etc/passwd"));
    EXPECT_FALSE(LinkOpener::Open("javascript:alert(1)"));
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(log.Contains("LinkOpener: refused file:///etc/passwd"));
}

// The link is full of shell syntax and still has to arrive as a single, unchanged element. Two
// elements in all, program and link, show that nothing was split or quoted.
TEST_F(LinkOpenerTest, AllowedLinkIsOneArgumentOfTheOpenerWithoutAShell) {
    Record();
    const std::string url = "https://example.com/?q=$(id)&r=`id`;id|id";
    EXPECT_TRUE(LinkOpener::Open(url));
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", url}));
}

TEST_F(LinkOpenerTest, LogOnlyModeLogsAndStartsNothing) {
    Record();
    // Overrides the mode chosen by Record but keeps its recorder, so a launch would show up in the
    // list. Open still returns true, since logging is the full job in this mode.
    LinkOpener::SetMode(LinkOpener::Mode::LogOnly);
    rt::LogCapture log;
    EXPECT_TRUE(LinkOpener::Open("https://example.com/page"));
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(log.Contains("LinkOpener: https://example.com/page"));
}

// The real spawner against a stand-in "xdg-open" first on PATH: it records its arguments. Shell
// syntax inside the link must arrive as plain text and never run.
class LinkOpenerSpawnTest : public LinkOpenerTest {
protected:
    void SetUp() override {
        LinkOpenerTest::SetUp();
        // The process id keeps test processes running side by side out of each other's directory.
        // Removing it first clears what an earlier run with the same id may have left.
        dir = std::filesystem::temp_directory_path() / ("plk-opener-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        out = dir / "args.txt";
        {
            // The braces close the stream before the script is used. Until then its text might not
            // be on disk, and Linux refuses to execute a file that is open for writing.
            std::ofstream script(dir / "xdg-open");
            // Writes the number of arguments on one line, then the first argument without a line
            // end. The text goes to a .tmp file that is renamed when complete, so a reader that
            // sees the final name also finds the full content.
            script << "#!/bin/sh\n"
                      "printf '%s\\n' \"$#\" > \"$PLK_FAKE_OPENER_OUT.tmp\"\n"
                      "printf '%s' \"$1\" >> \"$PLK_FAKE_OPENER_OUT.tmp\"\n"
                      "mv \"$PLK_FAKE_OPENER_OUT.tmp\" \"$PLK_FAKE_OPENER_OUT\"\n";
        }
        std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        // The old path stays behind the new directory because the script itself needs mv from it.
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
        setenv("PLK_FAKE_OPENER_OUT", out.c_str(), 1);
        LinkOpener::SetMode(LinkOpener::Mode::Launch);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("PLK_FAKE_OPENER_OUT");
        std::filesystem::remove_all(dir);
        LinkOpenerTest::TearDown();
    }
    // The opener is a separate process and may finish after Open has returned. This polls for up
    // to 500 * 10 ms = 5 seconds and returns false if the file has not appeared by then.
    bool WaitForOutput() const {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(out)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::filesystem::path dir, out;
    std::string oldPath;
};

TEST_F(LinkOpenerSpawnTest, OpenerReceivesTheLinkVerbatimAndNoShellRunsIt) {
    // Each of the four commands in the link would create this file if a shell ran it. They are
    // written with ${IFS} in place of a space, because a link holding a real space would be
    // refused before it reached the spawner.
    const std::string marker = (dir / "pwned").string();
    const std::string url = "https://example.com/?a=$(touch${IFS}" + marker + ")&b=`touch${IFS}" + marker +
                            "`;touch${IFS}" + marker + "|touch${IFS}" + marker;
    ASSERT_TRUE(LinkOpener::Open(url));
    ASSERT_TRUE(WaitForOutput());
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1\n" + url);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(LinkOpenerSpawnTest, FileLinkStartsNoProgram) {
    EXPECT_FALSE(LinkOpener::Open("file://" + out.string()));
    // Absence can't be waited for, so this gives a wrongly started script time to write its file
    // before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
