#include "puzzle/PuzzleArea.h"

#include "pool/VHPool.h"
#include "puzzle/BubbleHandler.h"
#include "puzzle/GuideArea.h"
#include "puzzle/PuzzleEffects.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/store/Resources.h"
#include "scene/Scene.h"
#include "util/Coordinate.h"

namespace PuzzleArea {

namespace {
// The view: the inner colour behind the main picture, the upper half in front of it.
rt::Ref<rt::GameObject> BuildBubble() {
    rt::Ref<rt::GameObject> go = rt::GameObject::Create(BubbleHandler::POOL_NAME);
    const auto layer = [&go](const char* name, int order) {
        auto r = rt::GameObject::Create(name, go)->AddComponent<rt::SpriteRenderer>();
        r->SetSortingOrder(order);
        r->transform().SetLocalScale({1.8f, 1.8f, 1});
    };
    layer("bubbleIn", 0);
    layer("sprite", 1);
    layer("sprite2", 2);
    const auto burst = [&go](const char* name, float duration, int count) {
        auto ps = rt::GameObject::Create(name, go)->AddComponent<rt::ParticleSystem>();
        ps->playOnAwake = false;
        ps->SetDuration(duration);
        ps->SetLoop(false);
        ps->SetStartLifetime(duration);
        ps->SetRateOverTime(0);
        ps->SetBursts({{0, count}});
    };
    burst("smoke", 0.5f, 8);
    burst("cloudDeath", 0.6f, 12);
    // Resting bubbles do not fall and are not hit: the body turns dynamic, the collider on,
    // only for a fall.
    go->AddComponent<rt::Rigidbody2D>(rt::RigidbodyType2D::Static);
    go->AddComponent<rt::CircleCollider2D>(0.5f)->SetEnabled(false);
    go->AddComponent<BubbleHandler>();
    return go;
}
}  // namespace

void Register() {
    Coordinate::SetSceneNameSource([]() -> std::string {
        rt::Ref<rt::GameObject> current = Scene::CurrentScene();
        return current ? current->name() : std::string();
    });
    // The pool looks a name up in lower case under its template path, which the shipped pool
    // settings leave empty. The pool itself is not asked here: made this early it would read
    // its settings before the other areas have registered their templates.
    const std::string key = VHPool::Lower(BubbleHandler::POOL_NAME);
    if (!rt::Templates::Has(key)) rt::Templates::Register(key, BuildBubble);
    PuzzleEffects::Register();
    GuideArea::RegisterTemplate();
}

}  // namespace PuzzleArea
