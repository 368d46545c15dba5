// Stub: the commands' owner replaces this file wholesale.
#include "tools/automation/Commands.h"

namespace QTR::Requests {

const std::vector<CommandClass>& AllCommands() {
    static const std::vector<CommandClass> commands;
    return commands;
}

}  // namespace QTR::Requests
