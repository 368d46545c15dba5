/*
 * Draws a random UUID with libuuid and writes it as text.
 */
#include "core/Guid.h"

#include <uuid/uuid.h>

namespace Vornhale {

std::string Guid::NewText() {
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters and the terminating null.
    char text[37];
    uuid_unparse_lower(id, text);
    return std::string(text);
}

}  // namespace Vornhale
