/*
 * Holds a command's JSON parameters and reads single members as text, numbers or flags; it also
 * measures how deeply JSON text nests. Text() looks the member up and flattens it to a string, and
 * Number() and Flag() both start from that string, so 5 and "5" read alike. The parameter object
 * is set once in the constructor and the readers leave it unchanged.
 */
#include "tools/automation/JobRequest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace QTR {
namespace {

// A number or a boolean reads like the string of its JSON text; objects and arrays give their
// compact JSON text.
std::optional<std::string> TextOf(const Json& member) {
    // An explicit null reads the same as a missing member.
    if (member.is_null()) return std::nullopt;
    if (member.is_string()) return member.get<std::string>();
    return member.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            // A stray closer must not take the depth below zero, or "]][[" would count 0 instead
            // of 2.
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

JobRequest::JobRequest(Json parameters) : data_(std::move(parameters)) {
    if (!data_.is_object()) throw std::invalid_argument("JobRequest cannot assign null data");
}

std::optional<std::string> JobRequest::Text(std::string_view name) const {
    auto it = data_.find(name);
    if (it == data_.end()) return std::nullopt;
    return TextOf(*it);
}

float JobRequest::Number(std::string_view name) const {
    const auto text = Text(name);
    if (!text) return 0.0f;
    std::string_view s(*text);
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    // from_chars accepts no leading plus, so one is dropped; "+-5" keeps its plus and reads as 0.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    float value = 0.0f;
    // Parsing stops at the first character that does not fit. The check of `end` below makes
    // "12px" read as 0, not 12.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A coordinate or duration must be a finite number: NaN and the infinities read as no number.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(value)) return 0.0f;
    return value;
}

bool JobRequest::Flag(std::string_view name) const {
    const auto text = Text(name);
    if (!text || text->empty()) return false;
    auto equalsNoCase = [&](std::string_view word) {
        if (text->size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>((*text)[i])) != word[i]) return false;
        return true;
    };
    // Only this word and the empty text are false; "0" and "no" count as true.
    if (equalsNoCase("false")) return false;
    return true;
}

}  // namespace QTR
