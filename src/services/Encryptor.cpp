/*
 * Encrypts and decrypts the texts exchanged with the message service. Encrypt pads the text in
 * UTF-16 units, turns it into UTF-8 bytes, fills the last block with zeros, runs AES-128-CBC and
 * encodes the result as Base64; Decrypt undoes these steps in reverse order. The short forms use
 * the configured key as both key and IV. A failure shows as an empty string from Encrypt and as no
 * value from Decrypt. EncodeWithKey stands apart: it is a repeating XOR that shares just the
 * Base64 step.
 */
#include "services/Encryptor.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "services/ControlCenterSetting.h"
#include "util/Utf.h"

namespace Vornhale {
namespace {

// The peer works on UTF-16 strings; the paddings count and cut in those units, so the text is
// taken there and back.
using Utf::ToUtf16;
using Utf::ToUtf8;

// Lets a unique_ptr own the context, so each early return in RunCipher frees it.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// AES-128-CBC over whole blocks, the cipher's own padding off (the caller has filled the blocks).
std::optional<Encryptor::Bytes> RunCipher(const Encryptor::Bytes& in, const Encryptor::Bytes& key,
                                          const Encryptor::Bytes& iv, bool encrypt) {
    if (key.size() != Encryptor::kBlock || iv.size() != Encryptor::kBlock) return std::nullopt;
    // With the cipher's padding off, a part block could not be finished. The upper limit keeps the
    // length within the int that OpenSSL takes, with room for the extra block.
    if (in.size() % Encryptor::kBlock != 0 || in.size() > static_cast<size_t>(INT_MAX - 32)) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Left on, the cipher would add a block of its own when encrypting, and check and strip
    // padding when decrypting.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // One spare block, because an update may write up to a block more than its input; the resize
    // at the end cuts the buffer to what was written.
    Encryptor::Bytes out(in.size() + Encryptor::kBlock);
    int len = 0;
    int total = 0;
    if (!in.empty() && EVP_CipherUpdate(ctx.get(), out.data(), &len, in.data(), static_cast<int>(in.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
    total += len;
    out.resize(static_cast<size_t>(total));
    return out;
}

bool Base64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Limits the key error to one log line until Reset, since each call with a bad key comes through
// the same check.
bool& Warned() {
    static bool warned = false;
    return warned;
}

}  // namespace

std::optional<Encryptor::Bytes> Encryptor::ConfiguredKey() {
    const std::string& text = ControlCenterSetting::Current().cipherKey;
    // The length is counted in bytes, so a character outside ASCII takes up more than one of the
    // 16.
    if (text.size() == kBlock) return Bytes(text.begin(), text.end());
    if (!Warned()) {
        Warned() = true;
        // The length only: the key itself is a secret shared with the server.
        rt::Log::Error(std::string("Encryptor : the cipher key of ") + ControlCenterSetting::kResource +
                       " must be 16 bytes, not " + std::to_string(text.size()));
    }
    return std::nullopt;
}

std::string Encryptor::Encrypt(std::string_view text) {
    auto key = ConfiguredKey();
    return key ? Encrypt(text, *key, *key) : std::string();
}

std::string Encryptor::Encrypt(std::string_view text, const Bytes& key, const Bytes& iv) {
    // "abc" gets 13 units of code 13 and makes exactly 16 bytes. "é" is one unit and gets 15 more,
    // but takes two bytes in UTF-8, so the 17 bytes are filled up to 32.
    const std::string padded = PKCS7_Pad(text);
    Bytes plain(padded.begin(), padded.end());
    // The peer's zero fill: only text outside ASCII leaves a part block after the padding.
    if (plain.size() % kBlock != 0) plain.resize(plain.size() + kBlock - plain.size() % kBlock, 0);
    auto cipher = RunCipher(plain, key, iv, true);
    return cipher ? Base64Encode(*cipher) : std::string();
}

std::optional<std::string> Encryptor::Decrypt(std::string_view text) {
    auto key = ConfiguredKey();
    if (!key) return std::nullopt;
    return Decrypt(text, *key, *key);
}

std::optional<std::string> Encryptor::Decrypt(std::string_view text, const Bytes& key, const Bytes& iv) {
    auto cipher = Base64Decode(text);
    if (!cipher || cipher->empty()) return std::nullopt;
    auto plain = RunCipher(*cipher, key, iv, false);
    if (!plain) return std::nullopt;
    // The zero fill goes before the text is read: left in, it would hide the padding behind
    // a last character of code 0.
    while (!plain->empty() && plain->back() == 0) plain->pop_back();
    const std::string decoded(plain->begin(), plain->end());
    return PKCS7_UnPad(decoded);
}

std::string Encryptor::PKCS7_Pad(std::string_view text) {
    std::u16string units = ToUtf16(text);
    // Runs from 1 to 16: 5 units get 11 more, and a length that is already a multiple of 16 gets a
    // full 16, so there is padding to remove in every case.
    const size_t n = kBlock - units.size() % kBlock;
    units.append(n, static_cast<char16_t>(n));
    return ToUtf8(units);
}

std::optional<std::string> Encryptor::PKCS7_UnPad(std::string_view text) {
    std::u16string units = ToUtf16(text);
    if (units.empty()) return std::nullopt;
    // The last unit holds the padding's length: 16 units ending in code 13 leave 3. The check
    // against the size keeps the subtraction below from wrapping.
    const size_t n = units.back();
    if (n < 1 || n > kBlock || n > units.size()) return std::nullopt;
    units.resize(units.size() - n);
    return ToUtf8(units);
}

std::optional<std::string> Encryptor::EncodeWithKey(std::string_view text, std::string_view key) {
    const std::u16string k = ToUtf16(key);
    if (k.empty()) return std::nullopt;
    const std::u16string t = ToUtf16(text);
    Bytes out;
    out.reserve(t.size());
    // The key repeats along the text and the low byte of each result is kept. Text "AB" with key
    // "k" gives 0x2A and 0x29, which encode as "Kik=".
    for (size_t i = 0; i < t.size(); ++i) out.push_back(static_cast<uint8_t>((t[i] ^ k[i % k.size()]) & 0xFF));
    return Base64Encode(out);
}

std::string Encryptor::Base64Encode(const Bytes& bytes) {
    if (bytes.empty()) return {};
    // Four characters for each started group of three bytes, plus one for the terminating zero
    // that EVP_EncodeBlock writes: 16 bytes need 24 + 1. The resize then drops the zero.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<Encryptor::Bytes> Encryptor::Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX / 2)) return std::nullopt;
    size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    // Checked here because EVP_DecodeBlock tolerates some surrounding white space. An "=" anywhere
    // but in the last two places fails as well.
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (!Base64Char(text[i])) return std::nullopt;
    if (text.empty()) return Bytes{};
    Bytes out(text.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here: "Kik="
    // decodes to 3 bytes, of which 2 remain.
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

size_t Encryptor::Utf16Length(std::string_view utf8) { return ToUtf16(utf8).size(); }

// Lets a bad key be reported once more after a reset.
void Encryptor::Reset() { Warned() = false; }

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("Encryptor", [] { Encryptor::Reset(); });
}  // namespace

}  // namespace Vornhale
