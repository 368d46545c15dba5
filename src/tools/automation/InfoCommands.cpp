// The commands that report facts of the game and the device, the advertising stand-ins, and the
// static test operations.
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/Context.h"
#include "core/NativeInterface.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "tools/automation/Element.h"
#include "tools/automation/Requests.h"
#include "ui/SceneGraph.h"
#include "util/TaskManager.h"
#include "wallet/TillmoorContext.h"

namespace QTR::Requests {

namespace {

// A JSON text with one member whose value is a text.
std::string OneMember(const char* name, std::string text) {
    // Building the object through the library escapes quotes, backslashes and control characters
    // in the text, so any name can go in as it is. dump() in its default strict mode throws on
    // bytes that are no UTF-8, and the job then answers that failure.
    Json j = Json::object();
    j[name] = std::move(text);
    return j.dump();
}

// "{0:#,##0.00}": two decimals and a comma between groups of three digits.
std::string GroupedTwoDecimals(float value) {
    // Rounding comes first, so a carry is already in the digits when they are grouped: 999.999
    // becomes "1000.00" and then "1,000.00". The sign is left off here because it would count as a
    // digit in the grouping.
    std::string plain = fmt::format("{:.2f}", std::fabs(value));
    const size_t dot = plain.find('.');
    std::string whole = plain.substr(0, dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before a digit when the digits still to come, this one included, are a
        // multiple of three. "1234567" gets them at i = 1 (6 left) and i = 4 (3 left):
        // "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    // A value that rounds to zero loses its sign: -0.004 gives "0.00", while -1234.5 gives
    // "-1,234.50".
    const bool negative = value < 0 && plain != "0.00";
    return (negative ? "-" : "") + grouped + plain.substr(dot);
}

// A function-local static is built on first use, so SetSource, Process and the reset below share
// one source whatever the order of static initialisation.
GetEngineCommandList::Source& CommandSource() {
    static GetEngineCommandList::Source source;
    return source;
}

// The constant exists only to run Add during static initialisation. After the reset, Process finds
// no source and lists no names until SetSource is called again.
[[maybe_unused]] const bool kReset =
    rt::Resets::Add("QTR.Requests.GetEngineCommandList", [] { CommandSource() = nullptr; });

// The static operations a driver may call: the game's own test hooks, by full class name and
// operation name. Arguments are the texts "p1".."pn" in order (none where absent).
struct StaticOperation {
    // CallStatic::Process passes exactly this many arguments. An operation that reads p[n] needs a
    // count above n, or it indexes past the end.
    size_t textParameters;
    std::function<std::optional<std::string>(const std::vector<std::optional<std::string>>&)> call;
};
const std::map<std::pair<std::string, std::string>, StaticOperation>& StaticOperations() {
    static const std::map<std::pair<std::string, std::string>, StaticOperation> ops = {
        {{"Vornhale.NativeInterface", "ApplicationQuit"},
         {0,
          [](const auto&) -> std::optional<std::string> {
              // A frame later, so that the answer leaves before the loop ends.
              TaskManager::DoNextFrame([] { Vornhale::NativeInterface::ApplicationQuit(); }, 1);
              return std::nullopt;
          }}},
        {{"Vornhale.NativeInterface", "GetBundleVersion"},
         {0, [](const auto&) -> std::optional<std::string> { return Vornhale::NativeInterface::GetBundleVersion(); }}},
        {{"Vornhale.NativeInterface", "GetCurrentLocaleID"},
         {0,
          [](const auto&) -> std::optional<std::string> { return Vornhale::NativeInterface::GetCurrentLocaleID(); }}},
        {{"Vornhale.NativeInterface", "IsTablet"},
         {0,
          [](const auto&) -> std::optional<std::string> { return BoolText(Vornhale::NativeInterface::IsTablet()); }}},
        {{"Vornhale.NativeInterface", "CanOpenURL"},
         {1,
          [](const auto& p) -> std::optional<std::string> {
              // A missing "p1" is asked about as the empty text rather than failing the command.
              return BoolText(Vornhale::NativeInterface::CanOpenURL(p[0].value_or("")));
          }}},
    };
    return ops;
}

}  // namespace

std::optional<JobResponse> AdShow::Process() { return Responses::StringResponse(); }

std::optional<JobResponse> CallAdManagerMethod::Process() {
    // The value is a text that holds JSON, and "False" is itself a text, not a JSON boolean. The
    // answer is the same whichever method the request names.
    return Responses::StringResponse(OneMember("result", "False"));
}

std::optional<JobResponse> GetAdConfig::Process() { return Responses::StringResponse("{}"); }

std::optional<JobResponse> GetInterstitialZones::Process() { return Responses::StringResponse(); }

std::optional<JobResponse> SetTestDevice::Process() { return Responses::StringResponse(); }

std::vector<std::string> CallStatic::AllowedOperations() {
    std::vector<std::string> out;
    // The map iterates by class and then operation name, not in the order written above:
    // CanOpenURL comes second although it is entered last.
    for (const auto& [key, op] : StaticOperations()) out.push_back(key.first + "." + key.second);
    return out;
}

std::optional<JobResponse> CallStatic::Process() {
    // A missing member leaves its part of the key empty, which matches no entry, so the request
    // ends in the throw below.
    const std::pair<std::string, std::string> key{Text("class").value_or(""), Text("method").value_or("")};
    const auto& ops = StaticOperations();
    auto it = ops.find(key);
    if (it == ops.end())
        throw std::runtime_error("CallStatic - " + key.first + "." + key.second + " is not an allowed test operation");
    std::vector<std::optional<std::string>> args;
    // Parameter names count from 1 and the arguments from 0, so "p1" is args[0]. An absent
    // parameter still takes its place as none, which keeps the later ones in position.
    for (size_t i = 1; i <= it->second.textParameters; ++i) args.push_back(Text("p" + std::to_string(i)));
    return Responses::StringResponse(it->second.call(args).value_or(""));
}

std::optional<JobResponse> GetAllShopItems::Process() {
    std::string items;
    // Without the context the list stays empty and the command still succeeds. Null items are
    // skipped, and each name is followed by a comma, the last one too: "a,b,".
    if (const auto& holder = Vornhale::Context::Tillmoor)
        for (const auto& item : holder->shopItems)
            if (item) items += item->name + ",";
    return Responses::StringResponse(OneMember("items", std::move(items)));
}

std::optional<JobResponse> GetPlatformPerformance::Process() {
    // A stored 1234.5 answers {"boottime":"1,234.50"}: a text with a grouping comma, which the
    // driver cannot read as a plain JSON number.
    return Responses::StringResponse(OneMember("boottime", GroupedTwoDecimals(rt::Store::GetFloat("boottime", 0))));
}

std::optional<JobResponse> GetProfile::Process() {
    const float memory = Vornhale::NativeInterface::GetUsedMemoryByMegabytes();
    // The float's own shortest text, not the wider double's digits.
    const std::string number = std::isfinite(memory) ? fmt::format("{}", memory) : "0";
    // Joined by hand so that the number stands unquoted in its float form; through Json, 0.1f
    // would be widened and print as 0.10000000149011612. NaN and the infinities have no JSON form,
    // hence the "0" above.
    return Responses::StringResponse("{\"memory\":" + number + "}");
}

std::optional<JobResponse> GetSceneGraph::Process() {
    std::optional<VHCommon::SceneGraph> graph = VHCommon::SceneGraph::Get();
    return Responses::StringResponse(graph ? graph->ToJson() : "null");
}

void GetEngineCommandList::SetSource(Source source) { CommandSource() = std::move(source); }

std::optional<JobResponse> GetEngineCommandList::Process() {
    // Only the first object of this name is looked at; if it lacks the component, no other is
    // tried.
    rt::Ref<rt::GameObject> go =
        rt::FindFirstInScenes(true, [](const rt::GameObject& g) { return g.name() == "AppiumServer"; });
    // By the type's name itself: the server's class is not this area's to include.
    rt::Ref<rt::Component> server;
    if (go)
        for (const auto& c : go->components())
            if (!c->isDestroyed() && c->fullTypeName() == "QTR.Server") {
                server = rt::Ref<rt::Component>(c);
                break;
            }
    // No server answers an empty text, while a server without a source answers {"commands":""}, so
    // the two cases can be told apart.
    if (!server) return Responses::StringResponse();
    std::string names;
    if (CommandSource())
        for (const std::string& name : CommandSource()(*server)) names += name + ", ";
    return Responses::StringResponse(OneMember("commands", std::move(names)));
}

}  // namespace QTR::Requests
