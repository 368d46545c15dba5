#pragma once
// The automation server: an outside UI-test driver sends one JSON command per HTTP request and
// gets one JSON answer. Requests arrive on the listener thread; every command runs on the main
// thread (it touches scene objects), handed over as a job in a queue and stepped by the pump in
// Update, once a frame. The HTTP side waits for the job and writes its answer.
//
// It lives on the persisting scene object "AppiumServer", made by the profile in tester mode.
// It listens on 127.0.0.1:14813 while enabled.
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/kernel/Event.h"
#include "runtime/kernel/Object.h"
#include "tools/automation/Commands.h"
#include "tools/automation/HttpListener.h"
#include "tools/automation/Job.h"

namespace QTR {

class Server : public rt::Component {
    RT_COMPONENT(Server, rt::Component, "QTR.Server")
public:
    enum class EServerState : int { STOPPED = 0, STARTED = 1 };
    enum class EServerStateTransition : int { NONE = 0, STOPPING = 1, STARTING = 2 };

    static constexpr int kPort = 14813;
    static constexpr const char* kObjectName = "AppiumServer";
    static constexpr const char* kAliveText = "Appium-QTR Socket Server Ready";

    ~Server() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;  // the job pump
    void OnDestroy() override;

    void StartServer();
    void StopServer();
    void Transition(EServerStateTransition transition);

    // The HTTP side: the body of an "/action" request as a queued job; none when it is refused
    // (logged; the caller answers the default error).
    std::shared_ptr<Job> QueueActionRequest(const std::string& text);

    // The registered command names in registration order.
    const std::vector<std::string>& RequestCommands() const { return requestCommands_; }

    std::shared_ptr<HttpListener> Listener() const;
    // "http://127.0.0.1:<port>"
    std::string ListenerURI() const;
    bool AcceptConnections() const { return Listener() != nullptr; }
    // The port the listener is bound to; 0 while stopped.
    int Port() const;
    EServerState State() const { return state_.load(); }
    EServerStateTransition StateTransition() const { return stateTransition_.load(); }
    size_t QueuedJobs() const;

    rt::Event<> Started;
    rt::Event<> Stopped;

    // The server of the "AppiumServer" object, or none.
    static rt::Ref<Server> Find();

    // Tests: command classes registered beside the game's, and the listener's settings (port 0:
    // any free port, so that tests in parallel processes never meet). Forgotten by rt::Resets.
    static void AddCommandClassForTests(CommandClass command);
    struct Settings {
        int port = kPort;
        HttpLimits limits;
        // How long a request waits for its command's answer before it is answered with the
        // default error: no command may hold the one-at-a-time listener for good.
        std::chrono::milliseconds answerTimeout{120000};
    };
    static void SetSettingsForTests(Settings settings);
    static Settings CurrentSettings();

private:
    void Run(std::shared_ptr<HttpListener> listener);
    void AcceptContext(HttpConnection& connection, int port);
    void Stop(bool onListenerThread);
    void DrainJobs();

    std::unordered_map<std::string, CommandClass> requestCommandMap_;
    std::vector<std::string> requestCommands_;

    mutable std::mutex listenerMutex_;
    std::shared_ptr<HttpListener> listener_;
    std::thread listenerThread_;  // touched by the main thread only
    std::atomic<EServerState> state_{EServerState::STOPPED};
    std::atomic<EServerStateTransition> stateTransition_{EServerStateTransition::NONE};

    mutable std::mutex queueMutex_;
    std::deque<std::shared_ptr<Job>> requestJobs_;
    bool acceptingJobs_ = false;  // under queueMutex_: a stopping server queues nothing more
};

}  // namespace QTR
