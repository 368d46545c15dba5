// The message service's cipher against vectors made with the openssl command line:
//   printf '<padded text and zero fill>' |
//     openssl enc -aes-128-cbc -K 66616465323436386361626531333537 -iv <same> -nopad -base64 -A
// (the key and IV are the bytes of "fade2468cabe1357").
#include <gtest/gtest.h>

#include <string>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "services/ControlCenterSetting.h"
#include "services/Encryptor.h"
#include "support/EngineFixture.h"

using Vornhale::ControlCenterSetting;
using Vornhale::Encryptor;

namespace {

// Sixteen ASCII characters, so the text's bytes are directly an AES-128 key. The tests pass them
// as the IV too, which is also one block of 16 bytes.
const std::string kKeyText = "fade2468cabe1357";
const Encryptor::Bytes kKey(kKeyText.begin(), kKeyText.end());

class EncryptorTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The overloads without a key argument read it from the setting, so the roots point at the
        // shipped resources of the source tree.
        rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
        ControlCenterSetting::Reset();
        Encryptor::Reset();
    }
    void TearDown() override {
        // The last test configures keys of the wrong length. Resetting both classes here keeps
        // such a key out of later tests.
        ControlCenterSetting::Reset();
        Encryptor::Reset();
        EngineTest::TearDown();
    }
};

// A cipher text with its size before Base64, which is a multiple of 16. For "h\xC3\xA9llo" that is
// 6 bytes of text, 11 of padding and 15 zero bytes: 32.
struct Vector {
    const char* name;
    std::string plain;
    std::string cipher;
    size_t cipherBytes;
};

// The text outside ASCII leaves a part block after the character padding: zero bytes fill it.
const Vector kVectors[] = {
    {"empty text: sixteen characters of code 16", "", "u3UDHmvynsUbjMxNtWLuGw==", 16},
    {"15 ASCII characters: one character of code 1", "abcdefghijklmno", "mUcRTqWD0yhbvgQpP19zrA==", 16},
    {"16 ASCII characters: a whole block of code 16", "0123456789abcdef",
     "KZ9gWmNiZZev2gbxsWePkr3bmRmY2dthGYdRQqxTX6k=", 32},
    {"two-byte character: 11 pad characters, 15 zero bytes", "h\xC3\xA9llo",
     "Nn+9vV1GDO2DTaAIN+B0rRE6F7BIv/DBkGJsll7fAu4=", 32},
    {"astral character counts two UTF-16 units: 13 pad characters", "a\xF0\x9F\x98\x80",
     "LkXbNqAdiu0pubhGiNc2n311SRdgjdha81MuGB4Gk2g=", 32},
};

TEST_F(EncryptorTest, EncryptsAndDecryptsTheKnownVectors) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Encryptor::Encrypt(v.plain, kKey, kKey), v.cipher);
        EXPECT_EQ(Encryptor::Base64Decode(v.cipher)->size(), v.cipherBytes);
        // The round trip gives the exact text only if the zero fill is gone before the last
        // character is read as the padding code.
        EXPECT_EQ(Encryptor::Decrypt(v.cipher, kKey, kKey), v.plain);
        // The shipped setting holds the same key.
        EXPECT_EQ(Encryptor::Encrypt(v.plain), v.cipher);
        EXPECT_EQ(Encryptor::Decrypt(v.cipher), v.plain);
    }
}

// The pad count is 16 minus the text's UTF-16 length modulo 16, so a full block gets 16 more. The
// astral case has 3 units and gets 13.
TEST_F(EncryptorTest, CharacterPaddingCountsUtf16Units) {
    const struct {
        std::string text;
        size_t units;
        char pad;
    } cases[] = {
        {"", 0, 16},
        {"abcdefghijklmno", 15, 1},
        {"0123456789abcdef", 16, 16},
        {"h\xC3\xA9llo", 5, 11},
        {"a\xF0\x9F\x98\x80", 3, 13},
        {"\xFF", 1, 15},  // an invalid byte reads as one replacement character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Encryptor::Utf16Length(c.text), c.units);
        const std::string padded = Encryptor::PKCS7_Pad(c.text);
        // Stops the test before the subtraction below could wrap around on a result that is too
        // short.
        ASSERT_GE(padded.size(), static_cast<size_t>(c.pad));
        // Codes 1 to 16 take one byte each in UTF-8, so the last pad bytes are the last pad
        // characters.
        EXPECT_EQ(padded.substr(padded.size() - c.pad), std::string(c.pad, c.pad));
        EXPECT_EQ((Encryptor::Utf16Length(padded)) % 16, 0u);
    }
}

// The cases fail at different steps: reading the Base64, the whole-block check, or the padding.
// One decrypts to "\x05" and zeros, so a single character claims five of padding.
TEST_F(EncryptorTest, BadCipherTextsAndPaddingsFailToDecrypt) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not Base64", "!!!!notbase64!!!"},
        {"Base64 with white space", "u3UDHmvynsUb jMxNtWLuGw=="},
        {"Base64 of a part block", "AAAAAAAAAAAAAAAAAAAA"},            // 15 bytes
        {"padding code 17", "XNx/bm7oVh3aSiUwUfEYSQ=="},               // "0123456789abcde\x11"
        {"padding longer than the text", "9nlR1gf2uhT1Nt8RN0xoOg=="},  // "\x05" and 15 zero bytes
        {"only zero bytes", "CL6bsqEej6rSZtoXNndeAQ=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encryptor::Decrypt(c.text, kKey, kKey), std::nullopt);
    }
    EXPECT_EQ(Encryptor::PKCS7_UnPad(""), std::nullopt);
    // The last character's code is 0, outside the range 1 to 16 that a padding code can have.
    EXPECT_EQ(Encryptor::PKCS7_UnPad(std::string("ab\0", 3)), std::nullopt);
    EXPECT_EQ(Encryptor::PKCS7_UnPad("ab\x02\x02"), "ab");
}

TEST_F(EncryptorTest, KeyedXorEncoding) {
    // 'a'^'k' 0x0a, 'b'^'k' 0x09, 'c'^'k' 0x08; U+00E9 ^ 'k' keeps its low byte 0x82.
    EXPECT_EQ(Encryptor::EncodeWithKey("abc", "k"), "CgkI");
    EXPECT_EQ(Encryptor::EncodeWithKey("\xC3\xA9", "k"), "gg==");
    // The key repeats along the text, so each character meets itself and gives zero: four zero
    // bytes.
    EXPECT_EQ(Encryptor::EncodeWithKey("abab", "ab"), "AAAAAA==");
    // With no key character to combine with, the result is no value rather than the plain text.
    EXPECT_EQ(Encryptor::EncodeWithKey("abc", ""), std::nullopt);
}

TEST_F(EncryptorTest, AnUnusableKeySettingEncryptsNothingAndNeverLogsTheKey) {
    // One byte short, one byte long, and empty.
    for (const std::string& key : {std::string("fade2468cabe135"), std::string("fade2468cabe13579"), std::string()}) {
        SCOPED_TRACE(key);
        Encryptor::Reset();
        ControlCenterSetting::Configure({key, "", 10});
        rt::LogCapture log;
        EXPECT_EQ(Encryptor::Encrypt("abc"), "");
        EXPECT_EQ(Encryptor::Decrypt("u3UDHmvynsUbjMxNtWLuGw=="), std::nullopt);
        // Encrypting and decrypting both met the bad key, yet the message appears once and names
        // only the length.
        EXPECT_EQ(log.Count("Encryptor : the cipher key of ControlCenterSetting must be 16 bytes, not " +
                            std::to_string(key.size())),
                  1);
        if (!key.empty()) {
            // Looks for the first 12 characters, so a shortened key in the log fails too. An empty
            // key is skipped because every line contains the empty string.
            EXPECT_FALSE(log.ContainsPart(key.substr(0, 12)));
        }
    }
}

}  // namespace
