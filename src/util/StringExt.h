#pragma once
// String tools of the common library: Base64 in a chosen text encoding, the Base64 shape test,
// '&'-separated pair lists, wildcard matching, and clean-up of fetched texts.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Vornhale {

// Texts are held as UTF-8; this is the byte form they take inside Base64.
enum class TextEncoding {
    UTF8,
    ASCII,    // every character outside ASCII becomes '?'
    Unicode,  // UTF-16, little-endian
};

// Malformed input to a decoder.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StringExt {
public:
    // Base64 (RFC 4648, padded) of the text's bytes in `enc`.
    static std::string Base64Encode(std::string_view src, TextEncoding enc = TextEncoding::UTF8);
    // The Base64 text decoded and read as text in `enc` (bytes that do not form text become
    // U+FFFD, or '?' for ASCII). White space inside the input is skipped. Throws FormatError
    // for malformed Base64.
    static std::string Base64Decode(std::string_view src, TextEncoding enc = TextEncoding::UTF8);
    // After trimming white space: a length that is a multiple of 4, made of Base64 letters,
    // digits, '+' and '/', followed by at most three '='.
    static bool IsBase64String(std::string_view s);
    // The text's bytes in ASCII: every character outside ASCII, and every ill-formed UTF-8
    // sequence, becomes '?'.
    static std::string ToAscii(std::string_view text);
    // Splits at every '&' and pairs the parts in turn (key, value, key, value, ...); a later
    // equal key replaces the earlier value. Parts are not split at '='. An odd number of parts
    // throws std::out_of_range.
    static std::map<std::string, std::string> parseQueryString(std::string_view src);
    // Whole-text wildcard match ignoring case: '*' matches any run of characters (line breaks
    // included), '?' exactly one character, everything else itself. As with an end-anchored
    // pattern, one line break at the very end of `str` may follow the match.
    static bool Like(std::string_view str, std::string_view wildcard);
};

}  // namespace Vornhale

class MyAPIExtention {
public:
    // The text with every carriage return removed; the empty text for none.
    static std::string CheckCorrect(std::optional<std::string_view> input);
};
