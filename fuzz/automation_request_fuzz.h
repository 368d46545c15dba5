#pragma once
// One fuzz case of the automation's request reading: bytes go to the HTTP request parser in
// pieces whose sizes the input chooses; a complete request's body (and the raw input as well)
// goes through the JSON reading of an action and the parameter readers, as the server reads
// them. Nothing may throw past the readers' own failures, and a complete request must respect
// the caps.
//
// Shared by the libFuzzer target and a regression test that feeds it random inputs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/automation/HttpListener.h"
#include "tools/automation/JobRequest.h"

namespace plk::fuzz {

class ParamProbe : public QTR::JobRequest {
public:
    using JobRequest::JobRequest;
    std::optional<QTR::JobResponse> Process() override { return std::nullopt; }
    std::string FullName() const override { return "QTR.Fuzz.ParamProbe"; }
};

inline bool RunActionBody(std::string_view text) {
    // The server refuses deeper bodies before it parses them.
    if (QTR::JsonNestingDepth(text) > QTR::kMaxJsonDepth) return true;
    const QTR::Json body = QTR::Json::parse(text.begin(), text.end(), nullptr, false);
    if (body.is_discarded() || !body.is_object()) return true;
    auto params = body.find("params");
    if (params == body.end() || !params->is_object()) return true;
    ParamProbe probe(*params);
    for (const auto& [key, value] : params->items()) {
        (void)value;
        (void)probe.Text(key);
        const float n = probe.Number(key);
        if (n != n) return false;  // never NaN
        (void)probe.Flag(key);
    }
    for (const char* name : {"x", "y", "duration", "multiple", "replace", "unicodeKeyboard", "text"}) {
        (void)probe.Number(name);
        (void)probe.Flag(name);
    }
    // The answer's JSON writes whatever text a command echoes.
    (void)QTR::Responses::StringResponse(probe.Text("text").value_or(std::string(text.substr(0, 64)))).ToJsonText();
    return true;
}

inline bool RunRequestCase(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t piece = 1 + data[0] % 64;
    QTR::HttpLimits limits;
    limits.maxHeaderBytes = 2048;
    limits.maxBodyBytes = 4096;
    QTR::HttpRequestParser parser(limits);
    std::string_view rest = all.substr(1);
    while (!rest.empty() && parser.status() == QTR::HttpRequestParser::Status::NeedMore) {
        parser.Feed(rest.substr(0, piece));
        rest.remove_prefix(std::min(piece, rest.size()));
    }
    if (parser.status() == QTR::HttpRequestParser::Status::Complete) {
        const auto& request = parser.Request();
        if (request.body.size() > limits.maxBodyBytes) return false;
        if (request.method.empty() || request.target.empty()) return false;
        if (auto text = request.BodyText()) {
            if (!RunActionBody(*text)) return false;
        }
    }
    return RunActionBody(all);
}

}  // namespace plk::fuzz
