#include "tools/automation/Server.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <utility>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "tools/automation/Requests.h"

namespace QTR {
namespace {

using T = Server::EServerStateTransition;
using S = Server::EServerState;

struct TestHooks {
    std::vector<CommandClass> commands;
    Server::Settings settings;
};

TestHooks& Hooks() {
    static TestHooks hooks;
    return hooks;
}
std::mutex g_hooksMutex;

[[maybe_unused]] const bool kReset = rt::Resets::Add("QTR.Server", [] {
    std::lock_guard lock(g_hooksMutex);
    Hooks() = TestHooks{};
});

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A web page the tester has open may send requests to the loopback port, and a renamed host can
// point at 127.0.0.1: only requests addressed to this machine's own name, and sent by no page,
// reach the game.
bool FromThisMachine(const HttpRequest& request, int port) {
    if (request.Header("Origin")) return false;
    const auto host = request.Header("Host");
    if (!host) return true;
    std::string_view name(*host);
    std::string_view portText;
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos) {
        portText = name.substr(colon + 1);
        name = name.substr(0, colon);
        if (portText != std::to_string(port)) return false;
    }
    return name == "127.0.0.1" || EqualsNoCase(name, "localhost");
}

// A member read as text, as the parameter readers read it.
std::string TextOf(const Json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Server::~Server() {
    // Normally stopped by the disable before the destroy; a listener thread that stopped itself
    // has ended or ends now. The stop is claimed first: a listener thread woken meanwhile must
    // not run a second stop beside this one.
    auto expected = T::NONE;
    if (stateTransition_.compare_exchange_strong(expected, T::STOPPING) && Listener()) Stop(false);
    if (listenerThread_.joinable()) listenerThread_.join();
}

rt::Ref<Server> Server::Find() {
    auto object = rt::GameObject::Find(kObjectName);
    return object ? object->GetComponent<Server>() : rt::Ref<Server>();
}

void Server::AddCommandClassForTests(CommandClass command) {
    std::lock_guard lock(g_hooksMutex);
    Hooks().commands.push_back(std::move(command));
}

void Server::SetSettingsForTests(Settings settings) {
    std::lock_guard lock(g_hooksMutex);
    Hooks().settings = settings;
}

Server::Settings Server::CurrentSettings() {
    std::lock_guard lock(g_hooksMutex);
    return Hooks().settings;
}

// --- the engine's hooks ------------------------------------------------------------------------

void Server::Awake() {
    // The command list reads the names off the server it finds on the main thread.
    Requests::GetEngineCommandList::SetSource(
        [](rt::Component& server) { return static_cast<Server&>(server).RequestCommands(); });
    std::vector<CommandClass> classes = Requests::AllCommands();
    {
        std::lock_guard lock(g_hooksMutex);
        classes.insert(classes.end(), Hooks().commands.begin(), Hooks().commands.end());
    }
    std::stable_sort(classes.begin(), classes.end(), [](const CommandClass& a, const CommandClass& b) { return a.name < b.name; });
    requestCommandMap_.clear();
    requestCommands_.clear();
    for (auto& c : classes) {
        if (!c.make) {
            rt::Log::Error("Server: requestType must be of type JobRequest");
            continue;
        }
        if (requestCommandMap_.count(c.name)) continue;
        requestCommands_.push_back(c.name);
        requestCommandMap_.emplace(c.name, std::move(c));
    }
    std::lock_guard lock(queueMutex_);
    requestJobs_.clear();
}

void Server::OnEnable() { Transition(T::STARTING); }

void Server::OnDisable() { Transition(T::STOPPING); }

void Server::OnDestroy() { rt::Log::Info("Server: Closing QTR Server"); }

void Server::Update() {
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(queueMutex_);
        if (requestJobs_.empty()) return;
        job = requestJobs_.front();
    }
    auto removeHead = [&] {
        std::lock_guard lock(queueMutex_);
        if (!requestJobs_.empty() && requestJobs_.front() == job) requestJobs_.pop_front();
    };
    // A job a stop has answered already gets no step.
    if (job->IsComplete()) {
        removeHead();
        return;
    }
    rt::Log::Info("Process." + (job->Request() ? job->Request()->FullName() : std::string("?")));
    try {
        job->Process();
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("Server: ") + e.what());
        job->Fail(Responses::StringResponse(e.what()));
    }
    if (job->IsComplete()) removeHead();
}

// --- start and stop ----------------------------------------------------------------------------

void Server::Transition(EServerStateTransition transition) {
    if (transition == T::NONE || stateTransition_.load() == transition) return;
    if (transition == T::STOPPING ? state_.load() != S::STARTED : state_.load() != S::STOPPED) return;
    // The listener thread may be stopping the server at this moment; one of the two wins.
    auto expected = T::NONE;
    if (!stateTransition_.compare_exchange_strong(expected, transition)) return;
    try {
        if (transition == T::STOPPING)
            StopServer();
        else
            StartServer();
        state_ = transition == T::STOPPING ? S::STOPPED : S::STARTED;
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("Server: ") + e.what());
        state_ = S::STOPPED;
    }
    stateTransition_ = T::NONE;
}

void Server::StartServer() {
    // A listener thread that ended by itself has finished its own stop, or finishes it now.
    if (listenerThread_.joinable()) listenerThread_.join();
    const Settings settings = CurrentSettings();
    auto listener = std::make_shared<HttpListener>(settings.port, settings.limits);
    {
        std::lock_guard lock(queueMutex_);
        acceptingJobs_ = true;
    }
    {
        std::lock_guard lock(listenerMutex_);
        listener_ = listener;
    }
    try {
        listenerThread_ = std::thread([this, listener] { Run(listener); });
    } catch (...) {
        listener->Stop();
        std::lock_guard lock(listenerMutex_);
        listener_.reset();
        throw;
    }
    Started.Invoke();
    rt::Log::Info("Server: Started QTR Server");
}

void Server::StopServer() { Stop(false); }

void Server::Stop(bool onListenerThread) {
    std::shared_ptr<HttpListener> listener;
    {
        std::lock_guard lock(listenerMutex_);
        listener = std::move(listener_);
        listener_.reset();
    }
    if (listener) listener->Stop();
    // No HTTP thread may be left waiting for a frame step that will not come.
    DrainJobs();
    if (!onListenerThread && listenerThread_.joinable()) listenerThread_.join();
    Stopped.Invoke();
    rt::Log::Info("Server: Stopped QTR Server");
}

void Server::DrainJobs() {
    std::deque<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(queueMutex_);
        acceptingJobs_ = false;
        jobs.swap(requestJobs_);
    }
    // The pump may be stepping the head job right now: Fail finishes a job only once, and the
    // pump leaves a finished job alone.
    for (auto& job : jobs) job->Fail(Responses::ErrorResponse());
}

std::shared_ptr<HttpListener> Server::Listener() const {
    std::lock_guard lock(listenerMutex_);
    return listener_;
}

std::string Server::ListenerURI() const { return "http://127.0.0.1:" + std::to_string(Port() ? Port() : CurrentSettings().port); }

int Server::Port() const {
    auto listener = Listener();
    return listener ? listener->Port() : 0;
}

size_t Server::QueuedJobs() const {
    std::lock_guard lock(queueMutex_);
    return requestJobs_.size();
}

// --- the HTTP side (listener thread) ------------------------------------------------------------

void Server::Run(std::shared_ptr<HttpListener> listener) {
    for (;;) {
        try {
            HttpConnection connection = listener->Accept();
            AcceptContext(connection, listener->Port());
        } catch (const std::exception& e) {
            rt::Log::Info(std::string("Server: ") + e.what());
            break;
        }
    }
    // Ended by itself (not by a stop in progress): the server stops itself, without waiting for
    // this thread.
    auto expected = T::NONE;
    if (stateTransition_.compare_exchange_strong(expected, T::STOPPING)) {
        Stop(true);
        state_ = S::STOPPED;
        stateTransition_ = T::NONE;
    }
}

void Server::AcceptContext(HttpConnection& connection, int port) {
    HttpRequest request;
    const HttpConnection::ReadResult read = connection.Read(request);
    if (read == HttpConnection::ReadResult::Closed) return;
    if (read == HttpConnection::ReadResult::TimedOut) {
        rt::Log::Warning("Server: a request did not arrive in time");
        return;
    }
    std::string answer = Responses::ErrorResponse().ToJsonText();
    std::string_view type = "application/json; charset=utf-8";
    if (read == HttpConnection::ReadResult::Malformed) {
        rt::Log::Warning("Server: malformed request");
    } else if (read == HttpConnection::ReadResult::TooLarge) {
        rt::Log::Warning("Server: request too large");
    } else if (!FromThisMachine(request, port)) {
        rt::Log::Warning("Server: refused a request that is not addressed to this machine or comes from a web page");
    } else {
        try {
            const std::string_view path(request.target);
            if (path.starts_with("/alive")) {
                answer = kAliveText;
                type = "text/plain; charset=utf-8";
            } else if (path.starts_with("/action")) {
                const auto body = request.BodyText();
                if (!body) throw std::runtime_error("unsupported character set of the request body");
                if (auto job = QueueActionRequest(*body)) {
                    // A job still running at the limit is failed here, once; the pump then drops it.
                    if (!job->AwaitFor(CurrentSettings().answerTimeout) && job->Fail(Responses::ErrorResponse()))
                        rt::Log::Warning("Server: a command did not answer in time");
                    if (auto response = job->Response()) answer = response->ToJsonText();
                }
            }
        } catch (const std::exception& e) {
            rt::Log::Error(std::string("Server: ") + e.what());
        }
    }
    connection.WriteChunked(answer, type, request.method != "HEAD");
    connection.CloseGracefully();
}

std::shared_ptr<Job> Server::QueueActionRequest(const std::string& text) {
    try {
        if (JsonNestingDepth(text) > kMaxJsonDepth) throw std::runtime_error("the request is nested too deeply");
        const Json body = Json::parse(text);
        if (!body.is_object()) throw std::runtime_error("the request is no JSON object");
        const std::string cmd = TextOf(body, "cmd");
        if (cmd != "action") {
            rt::Log::Warning("Server: Cannot queue an action of unknown command type: " + cmd);
            return nullptr;
        }
        const std::string action = TextOf(body, "action");
        auto it = requestCommandMap_.find(action);
        if (it == requestCommandMap_.end()) {
            rt::Log::Warning("Server: unhandled action: " + action);
            return nullptr;
        }
        auto params = body.find("params");
        std::unique_ptr<JobRequest> command = it->second.make(params == body.end() ? Json() : *params);
        if (!command) throw std::runtime_error("the command " + action + " could not be made");
        auto job = std::make_shared<Job>(std::move(command));
        std::lock_guard lock(queueMutex_);
        if (!acceptingJobs_) throw std::runtime_error("the server is stopping");
        requestJobs_.push_back(job);
        return job;
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("Server: ") + e.what());
        return nullptr;
    }
}

}  // namespace QTR
