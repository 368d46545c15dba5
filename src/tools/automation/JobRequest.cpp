// Stub: replaced by the server's owner.
#include "tools/automation/JobRequest.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace QTR {

JobRequest::JobRequest(Json parameters) : data_(std::move(parameters)) {
    if (!data_.is_object()) throw std::invalid_argument("JobRequest cannot assign null data");
}

std::optional<std::string> JobRequest::Text(std::string_view name) const {
    auto it = data_.find(name);
    if (it == data_.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

float JobRequest::Number(std::string_view name) const {
    std::optional<std::string> t = Text(name);
    if (!t) return 0;
    std::string_view s = *t;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return 0;
    return v;
}

bool JobRequest::Flag(std::string_view name) const {
    std::optional<std::string> t = Text(name);
    if (!t || t->empty()) return false;
    std::string lower;
    for (char c : *t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "false") return false;
    return true;
}

}  // namespace QTR
