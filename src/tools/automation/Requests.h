#pragma once
// The automation's commands. Each class name is the command's name on the wire; Process() runs
// on the main thread and answers, or (only TouchLongClickElement) answers nothing until a later
// frame. A failure throws; the job answers status 13 with the message.
//
// Names that choose code or content come only from fixed tables: CallStatic and
// ElementReflection from allow-lists, LoadLevel and ChangeScene from the registered engine
// scenes and the scene manager's screens. No request text becomes a file path.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/kernel/Object.h"
#include "tools/automation/JobRequest.h"

namespace QTR::Requests {

#define QTR_REQUEST_CLASS(Name)                                                       \
    class Name : public JobRequest {                                                  \
    public:                                                                           \
        explicit Name(Json parameters) : JobRequest(std::move(parameters)) {}        \
        std::optional<JobResponse> Process() override;                               \
        std::string FullName() const override { return "QTR.Requests." #Name; }

// --- advertising and device stand-ins (InfoCommands.cpp) ---------------------------------------
QTR_REQUEST_CLASS(AdShow)
};
QTR_REQUEST_CLASS(CallAdManagerMethod)
};
QTR_REQUEST_CLASS(GetAdConfig)
};
QTR_REQUEST_CLASS(GetInterstitialZones)
};
QTR_REQUEST_CLASS(SetTestDevice)
};
QTR_REQUEST_CLASS(CallStatic)
    // The allowed static test operations, "class.method" (full class names), in table order.
    static std::vector<std::string> AllowedOperations();
};
QTR_REQUEST_CLASS(GetAllShopItems)
};
QTR_REQUEST_CLASS(GetPlatformPerformance)
};
QTR_REQUEST_CLASS(GetProfile)
};
QTR_REQUEST_CLASS(GetSceneGraph)
};

class GetEngineCommandList : public JobRequest {
public:
    // Reads the registered command names off the server component (the server installs it).
    using Source = std::function<std::vector<std::string>(rt::Component& server)>;
    static void SetSource(Source source);

    explicit GetEngineCommandList(Json parameters) : JobRequest(std::move(parameters)) {}
    // Finds the server, the "QTR.Server" component of the object "AppiumServer", here on the
    // main thread: commands are built on the listener's thread, which must not walk the scene.
    std::optional<JobResponse> Process() override;
    std::string FullName() const override { return "QTR.Requests.GetEngineCommandList"; }
};

// --- screens and engine scenes (SceneCommands.cpp) ---------------------------------------------
QTR_REQUEST_CLASS(ChangeScene)
    // Seconds between closing one popup and looking at the next.
    static constexpr float kPopupCloseWait = 0.3f;
};
QTR_REQUEST_CLASS(ClosePopup)
};
QTR_REQUEST_CLASS(OpenPopup)
};
QTR_REQUEST_CLASS(LoadLevel)
};

// --- elements (ElementCommands.cpp) -----------------------------------------------------------
QTR_REQUEST_CLASS(FindElement)
};
QTR_REQUEST_CLASS(GetElementAttribute)
    enum class EAttribute { NAME = 0, CLASSNAME = 1, DISPLAYED = 2, ENABLED = 3, SELECTED = 4 };
};
QTR_REQUEST_CLASS(GetElementLocation)
};
QTR_REQUEST_CLASS(GetElementSize)
};
QTR_REQUEST_CLASS(GetElementText)
};
QTR_REQUEST_CLASS(SetElementText)
};
QTR_REQUEST_CLASS(ClearElementText)
};
QTR_REQUEST_CLASS(ElementReflection)
    enum class ETarget { PROPERTY = 0, METHOD0 = 1 };
};
QTR_REQUEST_CLASS(ClickElement)
};
QTR_REQUEST_CLASS(ComplexTapElement)
};
QTR_REQUEST_CLASS(TouchDownElement)
};
QTR_REQUEST_CLASS(TouchUpElement)
};
QTR_REQUEST_CLASS(TouchMoveElement)
};

class TouchLongClickElement : public JobRequest {
public:
    enum class EState { STAGE_1 = 0, STAGE_2 = 1, STAGE_3 = 2 };
    static constexpr float kMaxLongClickSeconds = 60.0f;
    explicit TouchLongClickElement(Json parameters) : JobRequest(std::move(parameters)) {}
    std::optional<JobResponse> Process() override;
    std::string FullName() const override { return "QTR.Requests.TouchLongClickElement"; }
    EState State() const;

private:
    float m_startTime = 0;
    float m_endTime = 0;
};

// --- page source (PageSource.cpp) -------------------------------------------------------------
QTR_REQUEST_CLASS(PageSource)
    // The XML element name of an object's name: "(", ")" and white space become ".", as does
    // any other character no XML name may hold; "_" goes first when the first character may not
    // start a name. A valid name is unchanged.
    static std::string ElementName(std::string_view objectName);
};

#undef QTR_REQUEST_CLASS

}  // namespace QTR::Requests
