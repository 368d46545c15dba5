/*
 * Converts texts to and from Base64, checks and splits strings, and matches wildcards. Encoding
 * turns the UTF-8 input into bytes of the chosen TextEncoding and then into Base64 digits;
 * decoding takes the same two steps backwards. Ill-formed input text doesn't fail but turns into
 * replacement characters, whereas malformed Base64 throws FormatError. Wildcard matching works on
 * UTF-16 units, with case folded by a small built-in mapping.
 */
#include "util/StringExt.h"

#include "util/Utf.h"

#include <vector>

namespace Vornhale {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

using Utf::AppendUtf8;
using Utf::DecodeUtf8;
using Utf::ToUtf16;

// Well-formed UTF-8: every ill-formed subsequence replaced by U+FFFD.
std::string CleanUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : DecodeUtf8(s)) AppendUtf8(out, cp);
    return out;
}

std::string EncodeText(std::string_view text, TextEncoding enc) {
    switch (enc) {
        case TextEncoding::UTF8:
            return CleanUtf8(text);
        case TextEncoding::ASCII: {
            std::string out;
            // Works per code point, so a two-byte letter such as U+00E9 becomes a single '?'.
            for (char32_t cp : DecodeUtf8(text)) out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
            return out;
        }
        case TextEncoding::Unicode: {
            std::string out;
            // Low byte first and no byte order mark: "A" becomes the bytes 41 00.
            for (char16_t u : ToUtf16(text)) {
                out.push_back(static_cast<char>(u & 0xFF));
                out.push_back(static_cast<char>(u >> 8));
            }
            return out;
        }
    }
    return {};
}

std::string DecodeText(const std::string& bytes, TextEncoding enc) {
    switch (enc) {
        case TextEncoding::UTF8:
            return CleanUtf8(bytes);
        case TextEncoding::ASCII: {
            std::string out = bytes;
            for (char& c : out) {
                // Here each byte from 0x80 up gets its own '?', as the input is raw bytes and not
                // UTF-8.
                if (static_cast<unsigned char>(c) >= 0x80) c = '?';
            }
            return out;
        }
        case TextEncoding::Unicode: {
            std::string out;
            const size_t units = bytes.size() / 2;
            auto unit = [&](size_t k) -> char32_t {
                // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into
                // the upper bits.
                return static_cast<unsigned char>(bytes[2 * k]) | (static_cast<unsigned char>(bytes[2 * k + 1]) << 8);
            };
            for (size_t k = 0; k < units; ++k) {
                const char32_t u = unit(k);
                // The test k + 1 < units has to come before unit(k + 1), which would otherwise
                // read past the end.
                if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
                    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600. The extra ++k skips the second half.
                    AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
                    ++k;
                } else if (u >= 0xD800 && u <= 0xDFFF) {
                    AppendUtf8(out, kReplacement);  // a lone surrogate
                } else {
                    AppendUtf8(out, u);
                }
            }
            // A last byte without a partner can't form a unit and counts as one replacement
            // character.
            if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
            return out;
        }
    }
    return {};
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the digit's value from 0 to 63, or -1 for other characters. '=' is among those, so padding
// has to be cut off before digits are read.
int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// White space as the trimming of texts knows it.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Simple lower-case mapping of one UTF-16 unit: ASCII, Latin-1, basic Greek and Cyrillic.
char16_t FoldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
    if (c < 0xC0) return c;
    // 0xD7 is the multiplication sign, which has no case, though it lies amid the capitals.
    if (c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
    // The small form of U+0178 lies in Latin-1, so no fixed offset fits it.
    if (c == 0x178) return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
    // These Cyrillic capitals lie 0x50 below their small forms, unlike the main block above with
    // 0x20.
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    return c;
}

// Whole-text glob match; '*' and '?' in the pattern are the only special characters.
bool Glob(std::u16string_view str, std::u16string_view pat) {
    size_t s = 0, p = 0;
    // Remembers the latest '*' and where its match began. On a mismatch that star takes one more
    // unit and the rest is tried again; earlier stars never need another try. For "abcbd" and
    // "a*bd" the star first takes nothing, then "b", then "bc", and the rest fits.
    size_t starP = std::u16string_view::npos, starS = 0;
    while (s < str.size()) {
        // Tested before the literal comparison, so that a '*' in the text can't use up the
        // pattern's star as an ordinary character.
        if (p < pat.size() && pat[p] == u'*') {
            starP = p++;
            starS = s;
        } else if (p < pat.size() && (pat[p] == u'?' || FoldCase(pat[p]) == FoldCase(str[s]))) {
            ++p;
            ++s;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == u'*') ++p;
    // The text is used up here and leftover stars match nothing, so whatever else remains in the
    // pattern means no match.
    return p == pat.size();
}

}  // namespace

std::string StringExt::Base64Encode(std::string_view src, TextEncoding enc) {
    const std::string bytes = EncodeText(src, enc);
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const size_t rest = bytes.size() - i;
    // One byte fills two digits, with four zero bits at the end: "M" (4D) gives 19 and 16, hence
    // "TQ==". Two bytes fill three digits and take one '='.
    if (rest == 1) {
        const uint32_t v = b(i) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        const uint32_t v = (b(i) << 16) | (b(i + 1) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out += "=";
    }
    return out;
}

std::string StringExt::ToAscii(std::string_view text) { return EncodeText(text, TextEncoding::ASCII); }

std::string StringExt::Base64Decode(std::string_view src, TextEncoding enc) {
    std::string clean;
    clean.reserve(src.size());
    for (char c : src) {
        if (!IsBase64Space(c)) clean.push_back(c);
    }
    // Checked after white space is removed, so wrapped lines don't matter. Empty input passes and
    // decodes to an empty string.
    if (clean.size() % 4 != 0) throw FormatError("Base64Decode: the length is not a multiple of 4");
    // Counts up to three '=' at the end, one more than allowed, so that excess padding can be told
    // apart below.
    size_t pad = 0;
    while (pad < clean.size() && pad < 3 && clean[clean.size() - 1 - pad] == '=') ++pad;
    if (pad > 2) throw FormatError("Base64Decode: too much padding");
    std::string bytes;
    bytes.reserve(clean.size() / 4 * 3);
    const size_t body = clean.size() - pad;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t k = 0; k < body; ++k) {
        const int d = Base64Digit(clean[k]);
        if (d < 0) throw FormatError("Base64Decode: not a Base64 character");
        // Old bits simply shift out at the top of the unsigned value; only the lowest `bits` of
        // them, at most 12, are still needed.
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        // Emits a byte as soon as eight bits are there. Bits left at the end are dropped: "TQ=="
        // brings 12 bits, one byte and 4 unused.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return DecodeText(bytes, enc);
}

bool StringExt::IsBase64String(std::string_view s) {
    // Only white space at the ends is ignored; inside the text it makes the answer false. An empty
    // or blank text counts as Base64.
    const std::u32string cps = DecodeUtf8(s);
    size_t first = 0, last = cps.size();
    while (first < last && IsWhiteSpace(cps[first])) ++first;
    while (last > first && IsWhiteSpace(cps[last - 1])) --last;
    // Anything outside ASCII can never match the letter set, whatever its length.
    for (size_t k = first; k < last; ++k) {
        // This also makes the later cast to char lossless, so a wide code point can't be cut down
        // to a valid digit.
        if (cps[k] >= 0x80) return false;
    }
    if ((last - first) % 4 != 0) return false;
    size_t k = first;
    while (k < last && Base64Digit(static_cast<char>(cps[k])) >= 0) ++k;
    size_t equals = 0;
    while (k < last && cps[k] == U'=') {
        ++k;
        ++equals;
    }
    return k == last && equals <= 3;
}

std::map<std::string, std::string> StringExt::parseQueryString(std::string_view src) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t amp = src.find('&', start);
        if (amp == std::string_view::npos) {
            parts.push_back(src.substr(start));
            break;
        }
        parts.push_back(src.substr(start, amp - start));
        start = amp + 1;
    }
    // Names and values are taken in turn from the parts between '&': "a&1&b&2" gives a = 1 and b =
    // 2. Empty input is one empty part and so throws. For a repeated name the last value stays.
    if (parts.size() % 2 != 0) throw std::out_of_range("parseQueryString: a key without a value");
    std::map<std::string, std::string> out;
    for (size_t k = 0; k < parts.size(); k += 2) out[std::string(parts[k])] = std::string(parts[k + 1]);
    return out;
}

bool StringExt::Like(std::string_view str, std::string_view wildcard) {
    const std::u16string text = ToUtf16(str);
    const std::u16string pat = ToUtf16(wildcard);
    if (Glob(text, pat)) return true;
    // A final newline may stay unmatched, so "abc\n" fits "abc". The full text is tried first for
    // patterns that cover the newline themselves, such as "abc?".
    return !text.empty() && text.back() == u'\n' && Glob(std::u16string_view(text).substr(0, text.size() - 1), pat);
}

}  // namespace Vornhale

// Drops carriage returns, turning "\r\n" into "\n"; a missing input gives the same empty string as
// an empty one.
std::string MyAPIExtention::CheckCorrect(std::optional<std::string_view> input) {
    if (!input) return {};
    std::string out;
    out.reserve(input->size());
    for (char c : *input) {
        if (c != '\r') out.push_back(c);
    }
    return out;
}
