// Stub: the element addressing's owner replaces this file wholesale.
#include <stdexcept>

#include "tools/automation/JobRequest.h"

namespace QTR {

std::string JobRequest::ConstructElementId(rt::Component& component) { return std::to_string(component.GetInstanceID()); }

void JobRequest::RegisterElement(const std::string&, rt::Component&) {}

rt::Component& JobRequest::GetElementById(const std::string& id) { throw std::runtime_error("no element " + id); }

}  // namespace QTR
