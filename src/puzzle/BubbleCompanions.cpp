/*
 * Registers builders for bubble effects with rt::Templates, so that VHPool can create them by
 * name, and shows the state of the view placed on "BlackHole". Register must run before the pool
 * is asked for these names, as GetItem returns none while a template is missing. The keys are
 * lower case because the pool lowers a name before looking it up.
 */
#include "puzzle/BubbleCompanions.h"

#include <memory>
#include <string_view>

#include "pool/VHPool.h"
#include "runtime/render/Animator.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/store/Resources.h"
#include "runtime/tween/Tween.h"

namespace {
constexpr float kInactiveAlpha = 120.f / 255.f;

rt::Ref<rt::SpriteRenderer> Picture(const rt::GameObject& go) {
    auto child = go.FindChild("sprite");
    return child ? child->GetComponent<rt::SpriteRenderer>() : rt::Ref<rt::SpriteRenderer>();
}

template <class Build>
void Add(std::string_view name, Build build) {
    const std::string key = VHPool::Lower(name);
    // The first builder under a key stays, so calling Register again changes nothing.
    if (rt::Templates::Has(key)) return;
    rt::Templates::Register(key, [n = std::string(name), build] {
        rt::Ref<rt::GameObject> go = rt::GameObject::Create(n);
        build(go);
        // Added only if the builder left none; VHPool would otherwise log an error and add one
        // itself.
        if (!go->GetComponent<VHRecycler>()) go->AddComponent<VHRecycler>();
        return go;
    });
}
}  // namespace

void SpikeHoleView::SetSprite(const rt::Value& arg) { Show(arg, false); }
void SpikeHoleView::SetEffect(const rt::Value& arg) { Show(arg, true); }

void SpikeHoleView::Show(const rt::Value& arg, bool fade) {
    // A missing or non-boolean value counts as inactive.
    isActive = arg["isActive"].isBool() && arg["isActive"].asBool();
    auto picture = Picture(gameObject());
    if (picture && arg["sprite"].isString()) {
        const std::string& full = arg["sprite"].asString();
        const auto slash = full.find('/');
        // Split at the first slash: "a/b/c" means sprite "b/c" of collection "a". Without a slash,
        // or with an unknown sprite, the previous picture stays.
        if (slash != std::string::npos) {
            auto collection = rt::SpriteCollection::Load(std::string_view(full).substr(0, slash));
            const std::string_view name = std::string_view(full).substr(slash + 1);
            if (collection && collection->GetSpriteIdByName(name) >= 0) picture->SetSprite(collection, name);
        }
    }
    if (auto effect = gameObject().FindChild("effect")) effect->SetActive(isActive);
    if (!picture) return;
    const rt::Color on = rt::Color::White(), off{1, 1, 1, kInactiveAlpha};
    // Ends a fade still running on the picture, which could otherwise write over the colour set
    // below.
    rt::Tweens::CompleteTargetQuietly(picture.get());
    if (!fade) {
        picture->SetColor(isActive ? on : off);
        return;
    }
    // Starts from the opposite state's colour, whatever was showing: becoming active fades alpha
    // from 120/255, about 0.47, up to 1.
    picture->SetColor(isActive ? off : on);
    rt::Tweens::ColorTo(*picture, isActive ? on : off, 0.3f);
}

namespace BubbleCompanions {

void Register() {
    const auto plain = [](rt::Ref<rt::GameObject>&) {};
    Add("IceShine", plain);
    Add("ReadyBomb", plain);
    Add("ReadyShock", plain);
    Add("ReadyRainbow", plain);
    Add("MagicIdle", plain);
    Add("Tail", [](rt::Ref<rt::GameObject>& go) {
        auto trail = go->AddComponent<rt::TrailRenderer>();
        trail->time = 0.25f;
        trail->startWidth = 0.5f;
        trail->endWidth = 0;
    });
    Add("BlackHole", [](rt::Ref<rt::GameObject>& go) {
        rt::GameObject::Create("sprite", go)->AddComponent<rt::SpriteRenderer>();
        rt::GameObject::Create("effect", go);
        go->AddComponent<SpikeHoleView>();
    });
    Add("BubbleBeam", [](rt::Ref<rt::GameObject>& go) {
        auto animator = go->AddComponent<rt::Animator>();
        animator->AddState("idle", 1.0f, true);
        animator->AddState("play", 0.5f, false);
    });
}

}  // namespace BubbleCompanions
