#pragma once
// A two-player real-time match: the facade the game would call (Match), the state machine and
// packet handling behind it (MatchImplBase), and the user records of both sides.
//
// The transport is a class derived from MatchImplBase: it implements OpenImpl, CloseImpl and
// SendInternalImpl, sets Match::SetIsMaster, and hands back the connection result
// (OnOpenInternal) and every packet received (OnRecvPacket, or OnRecvInternal once decoded), on
// the main thread. The game ships none: no match is ever started in play.
//
// The state is one for the whole process, shared by every implementation.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "runtime/kernel/Event.h"
#include "services/MatchMessages.h"

namespace Vornhale::MultiPlayer {

class MatchImplBase;

class Match {
public:
    struct User {
        UserData userData;
        bool ready = false;
        int32_t rematchAnswer = 0;  // 0 not given, 1 yes, 2 no
    };
    using OpenCallback = std::function<void(bool)>;
    using ReadyCallback = std::function<void(const User&, const Message&)>;
    using RematchCallback = std::function<void(bool)>;

    static User Me;
    static User Opponent;
    static inline int gameVariant = 0;

    static inline rt::Event<const Message&> OnSend;
    static inline rt::Event<const Message&> OnRecv;
    static inline rt::Event<const Message&> OnFin;
    static inline rt::Event<bool> OnClose;  // true when the opponent closed it

    static bool IsMaster();
    static void SetIsMaster(bool master);

    // Installs the implementation and relays its events to the facade's.
    static void SetActive(std::shared_ptr<MatchImplBase> impl);
    static const std::shared_ptr<MatchImplBase>& impl();

    // Without an implementation Open answers false at once and the rest do nothing.
    static void Open(int variant, OpenCallback callback);
    static void Ready(const UserData& userData, const ReadyMessage& message, ReadyCallback callback);
    // Sends a play message, then raises OnSend with it.
    static void Send(const PlayMessage& message);
    static void Fin(const FinishMessage& message);
    static void ReMatch(bool answer, RematchCallback callback);
    static void Close(bool opponent);
    // Clears both players' ready flags and rematch answers.
    static void InitUser();
    static bool IsOpen();
    // The installed implementation's full type name ("" without one).
    static std::string TypeName();

    static void Reset();  // no implementation, fresh users and events, state NONE (tests)

private:
    static inline bool isMaster_ = false;
    static inline std::shared_ptr<MatchImplBase> impl_;
    static inline int relayIds_[3] = {0, 0, 0};
};

class MatchImplBase {
public:
    enum class STATE { NONE = 0, OPEN = 1, OPENED = 2, READY = 3, PLAY = 4, FIN = 5, REMATCH = 6 };
    static const char* StateName(STATE s);

    virtual ~MatchImplBase() = default;

    static STATE State() { return state_; }
    static bool IsOpen() { return state_ > STATE::OPEN; }
    virtual std::string TypeName() const { return "Vornhale.MultiPlayer.MatchImplBase"; }

    Message opponentReadyMessage;
    rt::Event<const Message&> OnRecv;
    rt::Event<const Message&> OnFin;
    rt::Event<bool> OnClose;
    Match::OpenCallback openCallback;
    Match::ReadyCallback readyCallback;
    Match::RematchCallback rematchCallback;

    void Open(int variant, Match::OpenCallback callback);
    void Ready(const UserData& userData, const ReadyMessage& message, Match::ReadyCallback callback);
    void Fin(const FinishMessage& message);
    void ReMatch(bool answer, Match::RematchCallback callback);
    void Close(bool opponent);

    // --- the transport's side ------------------------------------------------------------------
    // The connection attempt ended.
    void OnOpenInternal(bool success);
    // One decoded packet. A message that does not fit its command is dropped.
    void OnRecvInternal(uint8_t command, const Message& message);
    // One packet as received: an unknown command, an unknown message type or a malformed or
    // cut-short packet is dropped with a warning and changes nothing. False when dropped.
    bool OnRecvPacket(std::span<const uint8_t> packet);
    void SendInternal(PACKET command, const Message& message);

    static void ResetState() { state_ = STATE::NONE; }

protected:
    virtual void OpenImpl(int gameVariant, const Match::OpenCallback& callback) {
        (void)gameVariant;
        (void)callback;
    }
    virtual void CloseImpl(bool opponent) { (void)opponent; }
    virtual void SendInternalImpl(PACKET command, const Message& message) {
        (void)command;
        (void)message;
    }

    static void SetState(STATE next);

private:
    static inline STATE state_ = STATE::NONE;
    // Lets a deferred call tell that its implementation is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Vornhale::MultiPlayer
