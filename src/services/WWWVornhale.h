#pragma once
// The query text of the message service: the install's parameters joined, encrypted and made
// safe for a URL.
#include <string>
#include <utility>
#include <vector>

namespace Vornhale {

class WWWVornhale {
public:
    // Pairs in the order the server reads them.
    using Table = std::vector<std::pair<std::string, std::string>>;

    // "name=value&..." without the last "&"; names and values go in as they are (the cipher
    // text is what gets escaped).
    static std::string JoinParameters(const Table& table);
    // The joined text, encrypted, with "+", "/" and "=" of the Base64 escaped as %2b, %2f, %3d.
    // Empty for an empty table or when the cipher has no key.
    static std::string GetParametar(const Table& table);
};

}  // namespace Vornhale
