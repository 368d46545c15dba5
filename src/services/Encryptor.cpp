#include "services/Encryptor.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "services/ControlCenterSetting.h"

namespace Vornhale {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The peer works on UTF-16 strings; the paddings count and cut in those units, so the text is
// taken there and back. An invalid UTF-8 sequence reads as one U+FFFD, as the peer's decoder
// reads it.
std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            len = 4;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool ok = i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A lone surrogate (a cut made inside a pair) becomes U+FFFD, as the peer's encoder writes it.
std::string ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// AES-128-CBC over whole blocks, the cipher's own padding off (the caller has filled the blocks).
std::optional<Encryptor::Bytes> RunCipher(const Encryptor::Bytes& in, const Encryptor::Bytes& key,
                                          const Encryptor::Bytes& iv, bool encrypt) {
    if (key.size() != Encryptor::kBlock || iv.size() != Encryptor::kBlock) return std::nullopt;
    if (in.size() % Encryptor::kBlock != 0 || in.size() > static_cast<size_t>(INT_MAX - 32)) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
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

bool& Warned() {
    static bool warned = false;
    return warned;
}

}  // namespace

std::optional<Encryptor::Bytes> Encryptor::ConfiguredKey() {
    const std::string& text = ControlCenterSetting::Current().cipherKey;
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
    const size_t n = kBlock - units.size() % kBlock;
    units.append(n, static_cast<char16_t>(n));
    return ToUtf8(units);
}

std::optional<std::string> Encryptor::PKCS7_UnPad(std::string_view text) {
    std::u16string units = ToUtf16(text);
    if (units.empty()) return std::nullopt;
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
    for (size_t i = 0; i < t.size(); ++i) out.push_back(static_cast<uint8_t>((t[i] ^ k[i % k.size()]) & 0xFF));
    return Base64Encode(out);
}

std::string Encryptor::Base64Encode(const Bytes& bytes) {
    if (bytes.empty()) return {};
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
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (!Base64Char(text[i])) return std::nullopt;
    if (text.empty()) return Bytes{};
    Bytes out(text.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

size_t Encryptor::Utf16Length(std::string_view utf8) { return ToUtf16(utf8).size(); }

void Encryptor::Reset() { Warned() = false; }

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("Encryptor", [] { Encryptor::Reset(); });
}  // namespace

}  // namespace Vornhale
