/*
 * Builds the table that links each command's wire name to a factory for its request class. Entry
 * makes one row from a type and a name, and its factory moves the JSON parameters into a new
 * object when it is called. AllCommands gathers the rows, sorts them by name on its first call and
 * returns the same vector from then on.
 */
#include "tools/automation/Commands.h"

#include <algorithm>

#include "tools/automation/Requests.h"

namespace QTR::Requests {

namespace {
// T must derive from JobRequest and be constructible from Json. The name is passed by hand beside
// the type, so the two have to be kept the same in each row.
template <class T>
CommandClass Entry(const char* name) {
    return {name,
            [](Json parameters) -> std::unique_ptr<JobRequest> { return std::make_unique<T>(std::move(parameters)); }};
}
}  // namespace

const std::vector<CommandClass>& AllCommands() {
    // A function-local static is initialised once, even with concurrent first calls, and the
    // returned reference stays valid until the program's static objects are destroyed.
    static const std::vector<CommandClass> commands = [] {
        // A new command needs a row here, at any position, because the sort below fixes the order.
        // Comparison is by character: "ClearElementText" precedes "ClickElement" since 'e' is less
        // than 'i'.
        std::vector<CommandClass> all = {
            Entry<AdShow>("AdShow"),
            Entry<CallAdManagerMethod>("CallAdManagerMethod"),
            Entry<CallStatic>("CallStatic"),
            Entry<ChangeScene>("ChangeScene"),
            Entry<ClearElementText>("ClearElementText"),
            Entry<ClickElement>("ClickElement"),
            Entry<ClosePopup>("ClosePopup"),
            Entry<ComplexTapElement>("ComplexTapElement"),
            Entry<ElementReflection>("ElementReflection"),
            Entry<FindElement>("FindElement"),
            Entry<GetAdConfig>("GetAdConfig"),
            Entry<GetAllShopItems>("GetAllShopItems"),
            Entry<GetElementAttribute>("GetElementAttribute"),
            Entry<GetElementLocation>("GetElementLocation"),
            Entry<GetElementSize>("GetElementSize"),
            Entry<GetElementText>("GetElementText"),
            Entry<GetEngineCommandList>("GetEngineCommandList"),
            Entry<GetInterstitialZones>("GetInterstitialZones"),
            Entry<GetPlatformPerformance>("GetPlatformPerformance"),
            Entry<GetProfile>("GetProfile"),
            Entry<GetSceneGraph>("GetSceneGraph"),
            Entry<LoadLevel>("LoadLevel"),
            Entry<OpenPopup>("OpenPopup"),
            Entry<PageSource>("PageSource"),
            Entry<SetElementText>("SetElementText"),
            Entry<SetTestDevice>("SetTestDevice"),
            Entry<TouchDownElement>("TouchDownElement"),
            Entry<TouchLongClickElement>("TouchLongClickElement"),
            Entry<TouchMoveElement>("TouchMoveElement"),
            Entry<TouchUpElement>("TouchUpElement"),
        };
        // The server registers them in ordinal order of their names.
        std::sort(all.begin(), all.end(), [](const CommandClass& a, const CommandClass& b) { return a.name < b.name; });
        return all;
    }();
    return commands;
}

}  // namespace QTR::Requests
