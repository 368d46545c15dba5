#pragma once
// The base of every automation command. A command keeps only its parameter object and reads each
// parameter by name when it needs it. Process() runs on the main thread, once a frame while its
// job is at the head of the queue: it answers a response when done, or nothing to be stepped
// again next frame. A command fails by throwing; the job answers status 13 with the message.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/kernel/Object.h"
#include "tools/automation/JobResponse.h"

namespace QTR {

// A request body nested deeper than this is refused before it is parsed: the JSON reader, copies
// and dumps recurse once per level, and a few kilobytes of brackets would overflow the stack.
inline constexpr int kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in JSON text, brackets inside strings not counted.
// Stops counting once past `limit`.
int JsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

class JobRequest {
public:
    // Throws std::invalid_argument("JobRequest cannot assign null data") unless `parameters` is
    // a JSON object.
    explicit JobRequest(Json parameters);
    virtual ~JobRequest() = default;
    JobRequest(const JobRequest&) = delete;
    JobRequest& operator=(const JobRequest&) = delete;

    virtual std::optional<JobResponse> Process() = 0;
    // The command's class name with its namespace, e.g. "QTR.Requests.FindElement" (the pump
    // logs it on every frame the job runs).
    virtual std::string FullName() const = 0;

    const Json& Data() const { return data_; }

    // The parameter readers. A JSON number or boolean reads like a string of the same text.
    // Text: none when the member is missing (not the empty text).
    std::optional<std::string> Text(std::string_view name) const;
    // Number: the text parsed as a 32-bit float; missing or unparsable reads as 0.
    float Number(std::string_view name) const;
    // Flag: "true"/"false" in any case; any other non-empty text is true; missing or empty false.
    bool Flag(std::string_view name) const;

    // Element ids (tools/automation/ElementCache.cpp). The cache holds weak handles: a component
    // destroyed since it was cached fails its lookup.
    static std::string ConstructElementId(rt::Component& component);
    static void RegisterElement(const std::string& id, rt::Component& component);
    // Throws when the id resolves to no live component.
    static rt::Component& GetElementById(const std::string& id);

private:
    Json data_;
};

}  // namespace QTR
