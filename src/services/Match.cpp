/*
 * Runs a two-player match: the static facade forwards calls to the installed implementation, which
 * moves the shared state, sends packets and answers through one-shot callbacks and events.
 * Incoming bytes go through OnRecvPacket, which decodes them, to OnRecvInternal, which acts on the
 * command; SetActive relays the resulting events to the facade. Getting ready and agreeing on a
 * rematch both need two sides in either order, so each is completed in two places: in the local
 * call when the opponent came first, and in OnRecvInternal when the local player did. The shared
 * statics have no lock, so calls must stay on one thread.
 */
#include "services/Match.h"

#include <string>
#include <utility>

#include "core/Platform.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "util/TaskManager.h"

namespace Vornhale::MultiPlayer {

Match::User Match::Me;
Match::User Match::Opponent;

namespace {

// Only the initialiser matters: it registers the reset while statics are set up, and the constant
// itself is never read.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Match", [] { Match::Reset(); });

// Takes a kept callback out before calling it, so a callback that starts the next round keeps
// its own.
template <class F, class... Args>
void CallOnce(F& slot, Args&&... args) {
    F f = std::move(slot);
    // A moved-from std::function has an unspecified value, so the slot is emptied explicitly.
    slot = nullptr;
    Platform::SafeCallback(f, std::forward<Args>(args)...);
}

}  // namespace

// --- Match -----------------------------------------------------------------------------------

bool Match::IsMaster() { return isMaster_; }
void Match::SetIsMaster(bool master) { isMaster_ = master; }
const std::shared_ptr<MatchImplBase>& Match::impl() { return impl_; }

void Match::SetActive(std::shared_ptr<MatchImplBase> impl) {
    // The ids belong to the old implementation's events, so they are removed before impl_ is
    // replaced. Installing the same implementation twice therefore still relays each event once.
    if (impl_) {
        impl_->OnRecv.Remove(relayIds_[0]);
        impl_->OnFin.Remove(relayIds_[1]);
        impl_->OnClose.Remove(relayIds_[2]);
    }
    impl_ = std::move(impl);
    relayIds_[0] = relayIds_[1] = relayIds_[2] = 0;
    if (!impl_) return;
    relayIds_[0] = impl_->OnRecv.Add([](const Message& m) { OnRecv.Invoke(m); });
    relayIds_[1] = impl_->OnFin.Add([](const Message& m) { OnFin.Invoke(m); });
    relayIds_[2] = impl_->OnClose.Add([](bool opponent) { OnClose.Invoke(opponent); });
}

void Match::Open(int variant, OpenCallback callback) {
    gameVariant = variant;
    // Each call below holds its own reference: a handler it raises may uninstall the transport.
    auto impl = impl_;
    if (!impl) {
        rt::Log::Warning("Match.Open : no match implementation is installed.");
        Platform::SafeCallback(callback, false);
        return;
    }
    impl->Open(variant, std::move(callback));
}

void Match::Ready(const UserData& userData, const ReadyMessage& message, ReadyCallback callback) {
    if (auto impl = impl_) impl->Ready(userData, message, std::move(callback));
}

void Match::Send(const PlayMessage& message) {
    auto impl = impl_;
    if (!impl) return;
    // One Message serves both the packet and OnSend, so listeners see exactly what was handed to
    // the transport.
    const Message m(message);
    impl->SendInternal(PACKET::PLAY, m);
    OnSend.Invoke(m);
}

void Match::Fin(const FinishMessage& message) {
    if (auto impl = impl_) impl->Fin(message);
}

void Match::ReMatch(bool answer, RematchCallback callback) {
    if (auto impl = impl_) impl->ReMatch(answer, std::move(callback));
}

void Match::Close(bool opponent) {
    if (auto impl = impl_) impl->Close(opponent);
}

// The user data stays, so names and levels outlast a rematch, while both sides have to call Ready
// again before the next round.
void Match::InitUser() {
    for (User* u : {&Me, &Opponent}) {
        u->ready = false;
        u->rematchAnswer = 0;
    }
}

bool Match::IsOpen() { return MatchImplBase::IsOpen(); }

std::string Match::TypeName() { return impl_ ? impl_->TypeName() : std::string(); }

void Match::Reset() {
    // The implementation is let go without Close, so this raises no OnClose and answers no waiting
    // callback.
    SetActive(nullptr);
    Me = {};
    Opponent = {};
    gameVariant = 0;
    isMaster_ = false;
    OnSend.Clear();
    OnRecv.Clear();
    OnFin.Clear();
    OnClose.Clear();
    MatchImplBase::ResetState();
}

// --- MatchImplBase ---------------------------------------------------------------------------

const char* MatchImplBase::StateName(STATE s) {
    switch (s) {
        case STATE::NONE: return "NONE";
        case STATE::OPEN: return "OPEN";
        case STATE::OPENED: return "OPENED";
        case STATE::READY: return "READY";
        case STATE::PLAY: return "PLAY";
        case STATE::FIN: return "FIN";
        case STATE::REMATCH: return "REMATCH";
    }
    return "?";
}

void MatchImplBase::SetState(STATE next) {
    // Logged before the assignment, while the old state is still known, giving for example
    // "OPEN->OPENED".
    rt::Log::Info(std::string("Match101.Set state called : ") + StateName(state_) + "->" + StateName(next));
    state_ = next;
}

void MatchImplBase::Open(int variant, Match::OpenCallback callback) {
    // Stored before OpenImpl runs, so a transport that connects at once and calls OnOpenInternal
    // from within it finds the callback in place.
    openCallback = std::move(callback);
    SetState(STATE::OPEN);
    OpenImpl(variant, openCallback);
}

void MatchImplBase::OnOpenInternal(bool success) {
    // The state changes before the callback runs, so a callback that asks IsOpen after a success
    // already gets true.
    if (state_ != STATE::OPENED) SetState(success ? STATE::OPENED : STATE::NONE);
    CallOnce(openCallback, success);
}

void MatchImplBase::Ready(const UserData& userData, const ReadyMessage& message, Match::ReadyCallback callback) {
    Match::Me.userData = userData;
    Match::Me.ready = true;
    SendInternal(PACKET::READY, ReadyPacket{userData, message});
    SetState(STATE::READY);
    readyCallback = std::move(callback);
    // With the opponent not ready yet, the state stays READY and the callback waits for the READY
    // packet in OnRecvInternal.
    if (!Match::Opponent.ready) return;
    SetState(STATE::PLAY);
    // The caller learns of the start after its own Ready has returned, as when the opponent's
    // packet arrives later.
    TaskManager::DoNextFrame(
        [this, alive = std::weak_ptr<int>(alive_)] {
            // Tested before any member is touched, because the captured this dangles once the
            // implementation is destroyed.
            if (alive.expired()) return;
            // Taken from the member when the frame comes, not captured earlier, so a Close in
            // between has already cleared it.
            Match::ReadyCallback cb = std::move(readyCallback);
            readyCallback = nullptr;
            Platform::SafeCallback(cb, Match::Opponent, opponentReadyMessage);
        },
        1);
}

void MatchImplBase::OnRecvInternal(uint8_t command, const Message& message) {
    // A transport may call this directly with a decoded message, so the checks of OnRecvPacket are
    // made here too. They also guarantee that each std::get below finds the alternative it asks
    // for.
    if (!MatchCodec::IsCommand(command)) return;
    const auto cmd = static_cast<PACKET>(command);
    if (!MatchCodec::Fits(cmd, message)) {
        rt::Log::Warning(std::string("Match101.OnRecvInternal : a packet of command ") + std::to_string(command) +
                         " carried a " + std::string(TypeNameOf(message).empty() ? "none" : TypeNameOf(message)) +
                         " and was dropped");
        return;
    }
    switch (cmd) {
        case PACKET::READY: {
            const auto& packet = std::get<ReadyPacket>(message);
            // Recorded even when the local player is not ready yet; Ready then finds the flag set
            // and starts the play itself.
            Match::Opponent.ready = true;
            Match::Opponent.userData = packet.userData;
            opponentReadyMessage = packet.message;
            if (Match::Me.ready) {
                SetState(STATE::PLAY);
                CallOnce(readyCallback, Match::Opponent, Message(packet.message));
            }
            break;
        }
        case PACKET::PLAY: OnRecv.Invoke(message); break;
        case PACKET::FIN:
            SetState(STATE::FIN);
            OnFin.Invoke(message);
            break;
        case PACKET::REQFIN:
            // Only a request during PLAY counts. On the master, Fin sends FIN and leaves PLAY, so
            // a repeated request is merely logged and the match ends once.
            if (state_ == STATE::PLAY)
                Fin(std::get<FinishMessage>(message));
            else
                rt::Log::Warning(std::string("Match101.OnRealTimeMessageReceived : packet.reqfin dupplicated") +
                                 StateName(state_));
            break;
        case PACKET::REMATCH: {
            Match::Opponent.rematchAnswer = std::get<int32_t>(message);
            // Zero means the local player has not answered; the opponent's answer is then kept,
            // and ReMatch settles the matter later.
            if (Match::Me.rematchAnswer != 0) {
                // Worked out before InitUser sets both answers to 0. Answers 1 and 1 give true; 1
                // and 2 give false.
                const bool result = Match::Me.rematchAnswer == 1 && Match::Opponent.rematchAnswer == 1;
                SetState(STATE::OPENED);
                // Cleared before the callback, so a callback that calls Ready at once does not
                // have its new flag wiped.
                Match::InitUser();
                CallOnce(rematchCallback, result);
            }
            break;
        }
    }
}

bool MatchImplBase::OnRecvPacket(std::span<const uint8_t> packet) {
    if (packet.empty() || !MatchCodec::IsCommand(packet[0])) {
        rt::Log::Warning("Match101.OnRecvPacket : a packet without a known command was dropped");
        return false;
    }
    auto message = MatchCodec::ByteArrayToObject(packet, 1);
    if (!message || !MatchCodec::Fits(static_cast<PACKET>(packet[0]), *message)) {
        rt::Log::Warning("Match101.OnRecvPacket : a packet with an unknown or malformed message was dropped");
        return false;
    }
    // True means the packet was well formed, not that it had an effect: a repeated REQFIN also
    // returns true.
    OnRecvInternal(packet[0], *message);
    return true;
}

void MatchImplBase::SendInternal(PACKET command, const Message& message) { SendInternalImpl(command, message); }

void MatchImplBase::Fin(const FinishMessage& message) {
    // The master alone declares the end. The other side just asks, and its own state and OnFin
    // wait until the master's FIN packet arrives.
    if (!Match::IsMaster()) {
        SendInternal(PACKET::REQFIN, message);
        return;
    }
    SendInternal(PACKET::FIN, message);
    SetState(STATE::FIN);
    OnFin.Invoke(Message(message));
}

void MatchImplBase::ReMatch(bool answer, Match::RematchCallback callback) {
    SetState(STATE::REMATCH);
    Match::Me.rematchAnswer = answer ? 1 : 2;
    rematchCallback = std::move(callback);
    SendInternal(PACKET::REMATCH, Match::Me.rematchAnswer);
    // An answer of 0 means the opponent has not decided, so the callback stays stored until the
    // REMATCH packet comes. Otherwise both sides are settled here, in the same order as in
    // OnRecvInternal.
    const int32_t theirs = Match::Opponent.rematchAnswer;
    if (theirs != 1 && theirs != 2) return;
    const bool result = Match::Me.rematchAnswer == 1 && theirs == 1;
    SetState(STATE::OPENED);
    Match::InitUser();
    CallOnce(rematchCallback, result);
}

void MatchImplBase::Close(bool opponent) {
    // A second Close returns here. As the state is set to NONE before any handler runs, a handler
    // that calls Close again also ends here, and OnClose is raised once.
    if (state_ == STATE::NONE) return;
    // Close leaves without the state line of the other changes.
    state_ = STATE::NONE;
    // An attempt to open that is still waiting is answered with false, whereas waiting ready and
    // rematch callbacks are dropped without an answer.
    CallOnce(openCallback, false);
    readyCallback = nullptr;
    rematchCallback = nullptr;
    OnClose.Invoke(opponent);
    CloseImpl(opponent);
}

}  // namespace Vornhale::MultiPlayer
