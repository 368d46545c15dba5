#pragma once
// What one automation command answers: {"status": "<code>", "value": ...}, "status" first.
// The value is a text, a JSON object or a JSON array; commands that write JSON of their own carry
// it as a text.
#include <string>

#include <nlohmann/json.hpp>

namespace QTR {

// Member order matters on the wire, so every JSON the automation writes keeps insertion order.
using Json = nlohmann::ordered_json;

class JobResponse {
public:
    // Numbered as the driver's wire protocol numbers them; there is no 30 or 31.
    enum class EStatus : int {
        Success = 0,
        IndexOutOfBounds = 1,
        NoCollection = 2,
        NoString = 3,
        NoStringLength = 4,
        NoStringWrapper = 5,
        NoSuchDriver = 6,
        NoSuchElement = 7,
        NoSuchFrame = 8,
        UnknownCommand = 9,
        ObsoleteElement = 10,
        ElementNotDisplayed = 11,
        InvalidElementState = 12,
        UnhandledError = 13,
        ExpectedError = 14,
        ElementNotSelectable = 15,
        NoSuchDocument = 16,
        UnexpectedJavaScriptError = 17,
        NoScriptResult = 18,
        XPathLookupError = 19,
        NoSuchCollection = 20,
        Timeout = 21,
        NullPointer = 22,
        NoSuchWindow = 23,
        InvalidCookieDomain = 24,
        UnableToSetCookie = 25,
        UnexpectedAlertOpen = 26,
        NoAlertPresent = 27,
        AsyncScriptTimeout = 28,
        InvalidElementCoordinates = 29,
        InvalidSelector = 32,
    };

    // Status 0 and the empty text.
    JobResponse();
    explicit JobResponse(std::string text);
    // A JSON object or array as the value.
    explicit JobResponse(Json value);

    int Status() const;
    void SetStatus(int code);
    void SetStatus(EStatus code) { SetStatus(static_cast<int>(code)); }
    const Json& Content() const;

    // The compact JSON text of the whole response.
    std::string ToJsonText() const;

private:
    Json json_;
};

namespace Responses {
// Status 0 and the text (the empty text when none is given).
JobResponse StringResponse(std::string text = {});
// Status 0 and a JSON object or array. Use ordered members: the driver reads them in order.
JobResponse JSONResponse(Json value);
// Status 13 and the empty text; also the server's default answer.
JobResponse ErrorResponse();
}  // namespace Responses

}  // namespace QTR
