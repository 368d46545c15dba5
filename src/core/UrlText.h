#pragma once
// URL query escaping of stored texts and link values: a space becomes "+", every byte other
// than a letter, a digit or one of "-_.~" becomes "%" and two lower-case hexadecimal digits.
#include <string>
#include <string_view>

namespace Vornhale {

class UrlText {
public:
    static std::string Escape(std::string_view text);
    // Undoes Escape: "+" is a space, "%hh" a byte; a "%" without two hexadecimal digits stays.
    static std::string Unescape(std::string_view text);
};

}  // namespace Vornhale
