/*
 * Formats the member-and-class text for error messages; the type name's spelling is
 * implementation-defined.
 */
#include "util/ObjectExt.h"

namespace Vornhale {
namespace member_detail {

std::string Describe(std::type_index type, std::string_view name) {
    return std::string(name) + " of " + type.name();
}

}  // namespace member_detail
}  // namespace Vornhale
