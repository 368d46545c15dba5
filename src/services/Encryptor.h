#pragma once
// The symmetric cipher of the makers' message service: request parameters go out encrypted and
// answers come back encrypted, both as Base64 text.
//
// The peer's scheme, kept byte for byte: AES-128-CBC whose key is also the initialisation
// vector, a character padding counted in UTF-16 units, and zero bytes filling the last block.
// A fixed IV and no authentication mean this hides the text from a casual reader only: it gives
// no integrity, so nothing decrypted here may be trusted more than plain text from the network.
//
// The key is a setting ("cipherKey" of the ControlCenterSetting resource), never a constant of
// the code, and is never written to the log.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vornhale {

class Encryptor {
public:
    using Bytes = std::vector<uint8_t>;
    static constexpr size_t kBlock = 16;

    // The configured key's bytes (also the IV); none when the setting is missing or is not 16
    // bytes of UTF-8 (logged once, without the value).
    static std::optional<Bytes> ConfiguredKey();

    // Base64 cipher text of `text` (UTF-8); empty when there is no usable key.
    static std::string Encrypt(std::string_view text);
    static std::string Encrypt(std::string_view text, const Bytes& key, const Bytes& iv);

    // The plain text, or none when the text is no Base64 of whole blocks, the key is unusable,
    // or the padding is not one the peer writes (a last character of 1 to 16 within the text).
    static std::optional<std::string> Decrypt(std::string_view text);
    static std::optional<std::string> Decrypt(std::string_view text, const Bytes& key, const Bytes& iv);

    // n = 16 - (UTF-16 length mod 16) characters of code n appended (1 to 16 of them).
    static std::string PKCS7_Pad(std::string_view text);
    // Drops as many characters as the last one's code; none when that code is outside 1..16 or
    // longer than the text, or the text is empty.
    static std::optional<std::string> PKCS7_UnPad(std::string_view text);

    // Each UTF-16 unit XOR the key's unit at the same position (cycling), low 8 bits, as Base64.
    // None for an empty key.
    static std::optional<std::string> EncodeWithKey(std::string_view text, std::string_view key);

    static std::string Base64Encode(const Bytes& bytes);
    // Standard alphabet with "=" padding, no white space; none for anything else.
    static std::optional<Bytes> Base64Decode(std::string_view text);

    // UTF-16 units of UTF-8 text; an invalid sequence counts as one U+FFFD.
    static size_t Utf16Length(std::string_view utf8);

    static void Reset();  // the missing-key error may be logged again (tests)
};

}  // namespace Vornhale
