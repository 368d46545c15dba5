// The message service fuzz target's checks in the suite: its corpus replayed, then seeded
// random and mutated inputs of each of its three forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../../fuzz/control_center_fuzz.h"
#include "core/Context.h"
#include "runtime/kernel/Log.h"
#include "services/ControlCenter.h"
#include "services/ControlCenterSetting.h"
#include "services/Encryptor.h"
#include "support/EngineFixture.h"
#include "wallet/Tillmoor.h"
#include "wallet/Wallet.h"

namespace {

namespace fs = std::filesystem;

class ControlCenterFuzzTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetAll();
        rt::Log::SetEnabled(false);  // thousands of refused inputs each log a line
        plk::fuzz::PrepareControlCenterCase();
        for (const auto& entry : fs::directory_iterator(std::string(PLK_TEST_SOURCE_DIR) + "/fuzz/corpus/control_center")) {
            std::ifstream in(entry.path(), std::ios::binary);
            corpus.push_back({entry.path().filename().string(),
                              std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
        }
    }
    void TearDown() override {
        rt::Log::SetEnabled(true);
        ResetAll();
        EngineTest::TearDown();
    }
    static void ResetAll() {
        Vornhale::ControlCenter::Reset();
        Vornhale::ControlCenterSetting::Reset();
        Vornhale::Encryptor::Reset();
        Vornhale::Wallet::Reset();
        Vornhale::Store::Tillmoor::Reset();
        Vornhale::Context::Tillmoor.reset();
    }
    static bool Run(const std::vector<uint8_t>& bytes) {
        return plk::fuzz::RunControlCenterCase(bytes.data(), bytes.size());
    }

    struct Seed {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Seed> corpus;
};

TEST_F(ControlCenterFuzzTest, TheCorpusPassesAndItsCipherTextDecrypts) {
    ASSERT_GE(corpus.size(), 4u);
    for (const Seed& s : corpus) EXPECT_TRUE(Run(s.bytes)) << s.name;
    // Without the corpus's key the answers would never reach the message checks.
    for (const Seed& s : corpus) {
        if (s.name != "cipher_set") continue;
        ASSERT_FALSE(s.bytes.empty());
        EXPECT_TRUE(Vornhale::Encryptor::Decrypt(std::string(s.bytes.begin() + 1, s.bytes.end())));
        return;
    }
    ADD_FAILURE() << "the corpus has no cipher_set";
}

TEST_F(ControlCenterFuzzTest, MutatedAndRandomInputsPassTheChecks) {
    ASSERT_FALSE(corpus.empty());
    std::mt19937 gen(20261227);
    for (int i = 0; i < 4000; ++i) {
        std::vector<uint8_t> bytes = corpus[static_cast<size_t>(i) % corpus.size()].bytes;
        switch (i % 4) {
            case 0:  // a few bytes changed, the form kept
                for (int k = 0; k < 3 && bytes.size() > 1; ++k)
                    bytes[1 + gen() % (bytes.size() - 1)] = static_cast<uint8_t>(gen());
                break;
            case 1:  // cut anywhere
                bytes.resize(gen() % (bytes.size() + 1));
                break;
            case 2:  // the same text read as another form
                if (!bytes.empty()) bytes[0] = static_cast<uint8_t>(gen() % 3);
                break;
            default:  // noise
                bytes.resize(gen() % 96);
                for (auto& b : bytes) b = static_cast<uint8_t>(gen());
        }
        ASSERT_TRUE(Run(bytes)) << i;
    }
}

}  // namespace
