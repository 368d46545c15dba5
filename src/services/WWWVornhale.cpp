#include "services/WWWVornhale.h"

#include "core/UrlText.h"
#include "services/Encryptor.h"

namespace Vornhale {

std::string WWWVornhale::JoinParameters(const Table& table) {
    std::string out;
    for (const auto& [name, value] : table) {
        if (!out.empty()) out += '&';
        out += name;
        out += '=';
        out += value;
    }
    return out;
}

std::string WWWVornhale::GetParametar(const Table& table) {
    if (table.empty()) return {};
    // Base64 holds letters, digits, "+", "/" and "=": the URL escape changes exactly the last three.
    return UrlText::Escape(Encryptor::Encrypt(JoinParameters(table)));
}

}  // namespace Vornhale
