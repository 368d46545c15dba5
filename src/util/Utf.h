#pragma once
// UTF-8 and UTF-16 conversions shared by the text tools and the message service. Ill-formed input
// never fails: each ill-formed UTF-8 subsequence, and each lone surrogate, becomes U+FFFD, as the
// game's peers read and write them.
#include <string>
#include <string_view>

namespace Vornhale::Utf {

// UTF-8 to code points; each ill-formed subsequence becomes one U+FFFD.
std::u32string DecodeUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);
std::u16string ToUtf16(std::string_view s);
// A lone surrogate (for example a cut made inside a pair) becomes U+FFFD.
std::string ToUtf8(std::u16string_view s);

}  // namespace Vornhale::Utf
