#include "tools/automation/JobResponse.h"

#include <charconv>
#include <utility>

namespace QTR {

JobResponse::JobResponse() : JobResponse(std::string()) {}

JobResponse::JobResponse(std::string text) {
    json_["status"] = "0";
    json_["value"] = std::move(text);
}

JobResponse::JobResponse(Json value) {
    json_["status"] = "0";
    json_["value"] = std::move(value);
}

int JobResponse::Status() const {
    const auto& status = json_["status"];
    if (!status.is_string()) return 0;
    const std::string& text = status.get_ref<const std::string&>();
    int code = 0;
    std::from_chars(text.data(), text.data() + text.size(), code);
    return code;
}

void JobResponse::SetStatus(int code) { json_["status"] = std::to_string(code); }

const Json& JobResponse::Content() const { return json_["value"]; }

std::string JobResponse::ToJsonText() const {
    // A value may carry text a command took from the scene or the request; bytes that are no
    // UTF-8 are replaced rather than failing the whole answer.
    return json_.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace Responses {

JobResponse StringResponse(std::string text) { return JobResponse(std::move(text)); }

JobResponse JSONResponse(Json value) { return JobResponse(std::move(value)); }

JobResponse ErrorResponse() {
    JobResponse response;
    response.SetStatus(JobResponse::EStatus::UnhandledError);
    return response;
}

}  // namespace Responses

}  // namespace QTR
