// Stub: replaced by the server's owner.
#include "tools/automation/JobResponse.h"

#include <string>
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

int JobResponse::Status() const { return std::stoi(json_["status"].get<std::string>()); }

void JobResponse::SetStatus(int code) { json_["status"] = std::to_string(code); }

const Json& JobResponse::Content() const { return json_["value"]; }

std::string JobResponse::ToJsonText() const { return json_.dump(); }

namespace Responses {
JobResponse StringResponse(std::string text) { return JobResponse(std::move(text)); }
JobResponse JSONResponse(Json value) { return JobResponse(std::move(value)); }
JobResponse ErrorResponse() {
    JobResponse r;
    r.SetStatus(JobResponse::EStatus::UnhandledError);
    return r;
}
}  // namespace Responses

}  // namespace QTR
