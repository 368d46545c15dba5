#include "puzzle/PuzzleCtrl.h"

#include "runtime/kernel/Log.h"
#include "scene/Scene.h"
#include "util/Coordinate.h"

// Level set-up, the board scroll with its intro, added moves and the animated move count.

const char* ToString(GAMESTATE s) {
    switch (s) {
        case GAMESTATE::PENDING: return "PENDING";
        case GAMESTATE::PLAY: return "PLAY";
        case GAMESTATE::PAUSE: return "PAUSE";
        case GAMESTATE::FINAL: return "FINAL";
        case GAMESTATE::OVER: return "OVER";
    }
    return "?";
}

PuzzleCtrl::PuzzleCtrl()
    : idlePump(std::make_unique<IdlePump>()),
      matchPump(std::make_unique<MatchPump>()),
      cloudPump(std::make_unique<CloudPump>()),
      spikePump(std::make_unique<SpikePump>()),
      endPump(std::make_unique<EndPump>()),
      clearPump(std::make_unique<ClearPump>()),
      failPump(std::make_unique<FailPump>()) {}

PuzzleCtrl::~PuzzleCtrl() = default;

void PuzzleCtrl::Awake() {
    rt::Ref<rt::GameObject> current = Scene::CurrentScene();
    if (current && current->name() == "PlayScene") Coordinate::PlayPC = rt::RefOf(this);
    else Coordinate::ChallengePC = rt::RefOf(this);
}

void PuzzleCtrl::SetState(GAMESTATE value) {
    if (value == state) return;
    rt::Log::Info(std::string("STATE CHANGED : ") + ToString(state) + " => " + ToString(value));
    state = value;
}

void PuzzleCtrl::LoadLevel(Data::Level*, bool, bool) {}
void PuzzleCtrl::InitInfo(bool) {}
void PuzzleCtrl::InitShooter() {}
void PuzzleCtrl::GenerateBoard() {}
void PuzzleCtrl::InitClearBubbles() {}
void PuzzleCtrl::GameStart() { SetState(GAMESTATE::PLAY); }
void PuzzleCtrl::AddMove(int32_t) {}
void PuzzleCtrl::ContinueGame() {}
void PuzzleCtrl::InitAddMove(int32_t) {}
void PuzzleCtrl::BoardPosition(bool, ReturnTime returnTime) {
    if (returnTime) returnTime(0);
}
rt::Task PuzzleCtrl::CoBoardPosition(bool, ReturnTime) { co_return; }
rt::Task PuzzleCtrl::CoAnimateRemainCount(int32_t) {
    if (remainCount < 0) remainCount = 0;
    co_await rt::WaitSeconds{0.3f};
    if (!onRemainCount.empty()) onRemainCount.Invoke(remainCount);
    if (!onMoveLeft.empty()) onMoveLeft.Invoke(remainCount);
    CheckRemainShooter();
}
PuzzleCtrl::View PuzzleCtrl::GetGridPointObject(const Point& p) const { return grid ? grid->Get(p) : View{}; }

Data::Level* LevelInfo::NextLevel(Data::Package*, const Data::Level*) { return nullptr; }
Data::Level* LevelInfo::PrevLevel(Data::Package*, const Data::Level*) { return nullptr; }
