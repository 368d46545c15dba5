/*
 * Runs the loading screen with two coroutines started side by side: one steps the row of dots, the
 * other waits, finds the game scene by its build index and asks for its load. BuildScene creates
 * the objects and hands main and the dots to the handler. Start and StartLoading both go through
 * Begin, so either can restart the pair. loadRequested_ ties the runs together: once it is set, no
 * further load is asked for.
 */
#include "screens/LoadingHandler.h"

#include <array>
#include <string>
#include <string_view>

#include "audio/VHSoundHelper.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/time/Time.h"
#include "screens/ScreenKit.h"
#include "util/SpriteNames.h"

void LoadingHandler::Awake() {
    rt::Time::SetTargetFrameRate(FRAME_RATE);
    Ins = rt::RefOf(this);
}

void LoadingHandler::OnDestroy() {
    // A newer screen may already have put itself in Ins; clearing without this check would drop
    // that one.
    if (Ins.get() == this) Ins = {};
}

void LoadingHandler::Start() { Begin(); }

void LoadingHandler::Begin() {
    // A second start (StartLoading after the first frame) restarts the dots and the wait but
    // never stacks a second loader: two loads of the game scene would build two directors.
    StopCoroutine("CoDots");
    StopCoroutine("Loading");
    StartCoroutine(CoDots(), "CoDots");
    // Once the load is requested a restart only revives the dots; before that, the full 3 s wait
    // begins again.
    if (!loadRequested_) StartCoroutine(Loading(), "Loading");
}

rt::Task LoadingHandler::CoDots() {
    while (true) {
        SetDotsMove();
        co_await rt::WaitSeconds{DOT_INTERVAL};
    }
}

// The number of active dots is the only state: with four dots the steps show 1, 2, 3, 4, then 0
// lit, so a cycle takes five intervals, 1.5 s.
void LoadingHandler::SetDotsMove() {
    size_t lit = 0;
    for (const auto& dot : dots)
        if (dot && dot->activeSelf()) ++lit;
    if (lit < dots.size()) {
        if (dots[lit]) dots[lit]->SetActive(true);
        return;
    }
    for (const auto& dot : dots)
        if (dot) dot->SetActive(false);
}

rt::Task LoadingHandler::Loading() {
    co_await rt::WaitSeconds{WAIT_SECONDS};
    if (loadRequested_) co_return;
    const rt::SceneInfo* game = nullptr;
    // game points into this local vector, which must stay alive until the load call has read the
    // name.
    const std::vector<rt::SceneInfo> scenes = rt::SceneManager::Registered();
    for (const rt::SceneInfo& s : scenes)
        if (s.buildIndex == GAME_BUILD_INDEX) game = &s;
    if (!game) {
        // loadRequested_ stays false here, so a later StartLoading can wait and look again.
        rt::Log::Error("Scene with build index " + std::to_string(GAME_BUILD_INDEX) + " couldn't be loaded.");
        co_return;
    }
    loadRequested_ = true;
    rt::SceneManager::LoadSceneAsync(game->name, false);
}

void LoadingHandler::StartLoading() {
    VHSoundHelper::Play("common_button");
    ScreenKit::Show(main, false);
    Begin();
}

void LoadingHandler::RegisterScene() {
    rt::SceneManager::Register(
        SCENE_NAME, [] { BuildScene(); }, BUILD_INDEX);
}

void LoadingHandler::BuildScene() {
    auto screen = rt::GameObject::Create("LoadingScreen");
    auto cam = ScreenKit::Node("cam", screen, {0, 0, -10});
    auto camera = cam->AddComponent<rt::Camera>();
    camera->SetOrthographicSize(5);
    camera->SetBackgroundColor({0.1f, 0.07f, 0.2f, 1});

    auto backdrop = ScreenKit::Node("backdrop", screen, {0, 0, 1});
    auto bg = backdrop->AddComponent<rt::SpriteRenderer>(rt::SpriteCollection::Load(plk::SpriteNames::BACKGROUNDS),
                                                         plk::SpriteNames::BACKGROUND[2]);
    bg->SetSortingOrder(-100);
    // The picture is 12.8 units tall at its pixel density; the camera shows 10.
    backdrop->transform().SetLocalScale({10.0f / 12.8f, 10.0f / 12.8f, 1});

    auto main = ScreenKit::Node("main", screen);
    ScreenKit::Image(main, "mascot", plk::SpriteNames::MASCOT, {0, -0.6f, 0}, 1.3f, ScreenKit::kOrderItem);

    auto row = ScreenKit::Node("dots", screen, {0, -3.1f, 0});
    ScreenKit::Label(row, "label", "LOADING", {0, 0.55f, 0}, 0.42f, ScreenKit::kWhite);
    // The dots are bubbles of the game, one colour each.
    constexpr std::array<std::string_view, 4> kDots{"bbl_red", "bbl_orange", "bbl_green", "bbl_blue"};
    constexpr float kGap = 0.55f;
    std::vector<rt::Ref<rt::GameObject>> dots;
    for (size_t i = 0; i < kDots.size(); ++i) {
        // Centres the row on its parent: four dots give x = -0.825, -0.275, 0.275 and 0.825.
        const float x = (static_cast<float>(i) - static_cast<float>(kDots.size() - 1) * 0.5f) * kGap;
        auto dot =
            ScreenKit::Image(row, "dot" + std::to_string(i), kDots[i], {x, -0.05f, 0}, 0.45f, ScreenKit::kOrderText);
        // Starting dark lets the first step of CoDots light dot 0.
        dot->gameObject().SetActive(false);
        dots.push_back(dot->gameObjectRef());
    }
    auto handler = screen->AddComponent<LoadingHandler>();
    handler->main = main;
    handler->dots = std::move(dots);
}
