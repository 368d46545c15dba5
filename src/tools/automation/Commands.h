#pragma once
// The command classes the server registers when it wakes: their wire names (the class name
// without namespace), in the order the server registers them (ordinal order of the names).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/automation/JobRequest.h"

namespace QTR {

struct CommandClass {
    std::string name;  // the "action" of a request, e.g. "FindElement"
    std::function<std::unique_ptr<JobRequest>(Json parameters)> make;
};

namespace Requests {
// Every command of the automation (tools/automation/Commands.cpp).
const std::vector<CommandClass>& AllCommands();
}  // namespace Requests

}  // namespace QTR
