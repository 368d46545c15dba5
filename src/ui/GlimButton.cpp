/*
 * Polls input each frame until a touch or mouse press begins over the button's collider, then
 * hands that press to a coroutine that runs it to its end. `buttonDown` is the lock between the
 * two: Update does nothing while it is set, and the routine clears it when the press is over. The
 * image setters turn names into cached ids, which the routine shows as the press changes state.
 * Start must run before the first press, since it finds the camera and supplies a missing
 * collider. The static hit tests stand apart and only report which buttons a ray meets.
 */
#include "ui/GlimButton.h"

#include "runtime/audio/AudioSource.h"
#include "runtime/input/Input.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Camera2D.h"
#include "runtime/render/Renderer.h"
#include "runtime/time/Time.h"
#include "ui/AudioObserver.h"
#include "ui/GlimUISceneLink.h"

namespace {
// Ray length for the button's own collider, large enough that the distance from the camera does
// not decide a press.
constexpr float kOwnColliderReach = 100000000.0f;
}

// Until `sprite` is set, the image setters store the name with id -1; Start resolves the stored
// names afterwards.
void GlimButton::Awake() { sprite = GetComponent<rt::SpriteRenderer>(); }

// Frees the lock, so a button enabled again accepts presses even if its last routine never reached
// its end.
void GlimButton::OnEnable() { buttonDown = false; }

// Gives -1 for an empty name or while no sprite or collection is there. ShowSprite skips only -1,
// so a failed lookup still changes the image.
int GlimButton::ResolveId(const std::string& name) const {
    if (name.empty() || !sprite || !sprite->collection()) return -1;
    const int id = sprite->collection()->GetSpriteIdByName(name);
    return id < 0 ? 0 : id;  // an unknown name shows the collection's first image
}

// The argument is moved into the field first, so the lookup has to read the field. Without a
// collection the id stays -1 until UpdateSpriteIds runs.
void GlimButton::SetButtonDownSprite(std::string name) {
    buttonDownSprite = std::move(name);
    buttonDownSpriteId = sprite && sprite->collection() ? std::max(0, sprite->collection()->GetSpriteIdByName(buttonDownSprite)) : -1;
}
void GlimButton::SetButtonUpSprite(std::string name) {
    buttonUpSprite = std::move(name);
    buttonUpSpriteId = sprite && sprite->collection() ? std::max(0, sprite->collection()->GetSpriteIdByName(buttonUpSprite)) : -1;
}
void GlimButton::SetButtonPressedSprite(std::string name) {
    buttonPressedSprite = std::move(name);
    buttonPressedSpriteId =
        sprite && sprite->collection() ? std::max(0, sprite->collection()->GetSpriteIdByName(buttonPressedSprite)) : -1;
}

void GlimButton::SetSpriteName(const std::string& name) {
    if (sprite) sprite->SetSprite(name);
    SetButtonUpSprite(name);
    SetButtonDownSprite(name);
    SetButtonPressedSprite(name);
}

// Resolves all three names again, for names that were set without the setters. With no sprite it
// would overwrite every id with -1, which is why Start checks `sprite` before calling it.
void GlimButton::UpdateSpriteIds() {
    buttonDownSpriteId = ResolveId(buttonDownSprite);
    buttonUpSpriteId = ResolveId(buttonUpSprite);
    buttonPressedSpriteId = ResolveId(buttonPressedSprite);
}

void GlimButton::ShowSprite(int id) {
    if (id != -1 && sprite) sprite->SetSpriteId(id);
}

// Looks the source up on each call, so one added after Start is found too. A missing clip or
// source just means silence.
void GlimButton::PlaySound(const rt::AudioClip& clip) {
    if (!clip) return;
    if (auto src = GetComponent<rt::AudioSource>()) src->PlayOneShot(clip);
}

void GlimButton::Start() {
    // A camera already set is kept. Otherwise the nearest one on this object or its ancestors
    // wins, then the Camera2D instance, then the main camera. If all fail, Update ignores input.
    if (!viewCamera) {
        for (rt::GameObject* g = &gameObject(); g && !viewCamera; g = g->parentPtr()) viewCamera = g->GetComponent<rt::Camera>();
        if (!viewCamera)
            if (auto tk = rt::Camera2D::Instance()) viewCamera = tk->camera();
        if (!viewCamera) viewCamera = rt::Camera::main();
    }
    if (sprite) UpdateSpriteIds();
    if (!GetComponent<rt::Collider>()) {
        // A new box takes the drawn size of the object, 0.2 deep.
        rt::Vec3 size{1, 1, 0.2f};
        rt::Vec3 centre{};
        if (auto r = GetComponent<rt::Renderer>()) {
            const rt::Bounds b = r->localBounds();
            // One non-zero extent is enough to take the drawn size. With no renderer, or nothing
            // drawn, the box stays 1 by 1 at the origin.
            if (b.extents.x > 0 || b.extents.y > 0) {
                size = {b.size().x, b.size().y, 0.2f};
                centre = {b.center.x, b.center.y, 0};
            }
        }
        gameObject().AddComponent<rt::BoxCollider>(size, centre);
    }
    // A source is added only if some clip is set by now; RegisterAudioObserver adds its own for a
    // clip supplied later.
    if ((buttonDownSound || buttonUpSound || buttonPressedSound) && !GetComponent<rt::AudioSource>()) {
        auto src = gameObject().AddComponent<rt::AudioSource>();
        src->playOnAwake = false;
    }
}

bool GlimButton::StartsOnMe(rt::Vec2 screen) const {
    auto collider = GetComponent<rt::Collider>();
    if (!collider || !viewCamera) return false;
    const rt::Ray ray = viewCamera->ScreenPointToRay({screen.x, screen.y, 0});
    auto hit = collider->Raycast(ray, kOwnColliderReach);
    if (!hit) return false;
    // Another collider nearer than this one hides it.
    return !rt::Physics::Raycast(ray, hit->distance - 0.01f, rt::Physics::kAllLayers);
}

void GlimButton::Update() {
    if (buttonDown || !viewCamera || !viewCamera->enabled() || !viewCamera->gameObject().activeInHierarchy()) return;
    if (rt::Input::multiTouchEnabled()) {
        for (const rt::Touch& t : rt::Input::touches()) {
            if (t.phase != rt::TouchPhase::Began) continue;
            if (!StartsOnMe(t.position)) continue;
            StartCoroutine(coHandleButtonPress(t.fingerId), "coHandleButtonPress");
            // The first touch that qualifies takes the button. Going on could start a second
            // routine for the same button in this frame.
            return;
        }
    }
    // Also reached with multi-touch on when no touch started a press. The id -1 makes Follow read
    // the mouse.
    if (rt::Input::GetMouseButtonDown(0) && StartsOnMe(rt::Input::mousePosition().xy()))
        StartCoroutine(coHandleButtonPress(-1), "coHandleButtonPress");
}

// Returns false once the pointer has lifted; the caller then leaves its loop without reading
// `position`.
bool GlimButton::Follow(rt::Vec2& position) const {
    if (fingerId_ == -1) {
        position = rt::Input::mousePosition().xy();
        return rt::Input::GetMouseButton(0);
    }
    for (const rt::Touch& t : rt::Input::touches()) {
        if (t.fingerId != fingerId_) continue;
        if (t.phase == rt::TouchPhase::Ended || t.phase == rt::TouchPhase::Canceled) return false;
        position = t.position;
        return true;
    }
    // A touch missing from the list counts as lifted. Its Ended phase can pass unseen while the
    // routine is waiting inside coScale.
    return false;
}

rt::Task GlimButton::coHandleButtonPress(int finger) {
    fingerId_ = finger;
    // Set before the first wait, so that Update already finds the button locked on the next frame.
    buttonDown = true;
    buttonPressed_ = true;
    // Read before any scaling, because each coScale multiplies this value. A scale of 2 goes to
    // 1.9 at the default target and back to exactly 2; reading it while shrunk would make the
    // button smaller with each press.
    defaultScale_ = transform().localScale();
    if (targetScale != 1) co_await coScale(defaultScale_, 1, targetScale);
    PlaySound(buttonDownSound);
    ShowSprite(buttonDownSpriteId);
    ButtonDownEvent.Raise(*this);

    while (true) {
        rt::Vec2 pos;
        if (!Follow(pos)) break;
        auto collider = GetComponent<rt::Collider>();
        bool over = false;
        // Only the button's own collider counts here, so an object that moves in front after the
        // press began does not release it.
        if (collider && viewCamera) over = bool(collider->Raycast(viewCamera->ScreenPointToRay({pos.x, pos.y, 0})));
        if (!over && buttonPressed_) {
            if (targetScale != 1) co_await coScale(defaultScale_, targetScale, 1);
            PlaySound(buttonUpSound);
            ShowSprite(buttonUpSpriteId);
            ButtonUpEvent.Raise(*this);
            // Changed after the event, so a ButtonUpEvent handler still reads buttonPressed() as
            // true.
            buttonPressed_ = false;
        } else if (over && !buttonPressed_) {
            if (targetScale != 1) co_await coScale(defaultScale_, 1, targetScale);
            PlaySound(buttonDownSound);
            ShowSprite(buttonDownSpriteId);
            ButtonDownEvent.Raise(*this);
            buttonPressed_ = true;
            ButtonAutoFireEvent.Raise(*this);
        } else if (over) {
            ButtonAutoFireEvent.Raise(*this);
        }
        co_await rt::NextFrame{};
    }
    // The finger lifted outside. The up sound, image and event already came when it left, so only
    // the lock remains to be cleared and no click follows.
    if (!buttonPressed_) {
        buttonDown = false;
        co_return;
    }
    if (targetScale != 1) co_await coScale(defaultScale_, targetScale, 1);
    PlaySound(buttonPressedSound);
    ShowSprite(buttonPressedSpriteId);
    // The message needs both a target and a name; the two events below are raised either way,
    // after it.
    if (targetObject && !messageName.empty())
        targetObject->SendMessage(messageName, rt::Value(gameObjectRef()), true);
    ButtonUpEvent.Raise(*this);
    ButtonPressedEvent.Raise(*this);
    // The message or a handler may have deactivated the object. The wait is then skipped, and the
    // up image and the unlocking follow at once.
    if (gameObject().activeInHierarchy()) co_await LocalWaitForSeconds(pressedWaitTime);
    ShowSprite(buttonUpSpriteId);
    buttonDown = false;
}

// Runs on real time from startScale to endScale. With 0.03 s at 60 frames a second, going from 1
// to 0.95 gives 1, then about 0.972, then 0.95 on the third step. A `scaleTime` of 0 or less sets
// the end scale without waiting a frame.
rt::Task GlimButton::coScale(rt::Vec3 defaultScale, float startScale, float endScale) {
    const double t0 = rt::Time::realtimeSinceStartup();
    while (true) {
        const float elapsed = static_cast<float>(rt::Time::realtimeSinceStartup() - t0);
        if (!(elapsed < scaleTime)) break;
        const float f = scaleTime > 0 ? rt::mathf::Clamp01(elapsed / scaleTime) : 1.0f;
        transform().SetLocalScale(defaultScale * rt::mathf::Lerp(startScale, endScale, f));
        co_await rt::NextFrame{};
    }
    // The loop stops before its fraction reaches 1, so the exact end value is set here.
    transform().SetLocalScale(defaultScale * endScale);
}

// Zero or negative `seconds` returns without waiting a frame.
rt::Task GlimButton::LocalWaitForSeconds(float seconds) {
    const double t0 = rt::Time::realtimeSinceStartup();
    while (rt::Time::realtimeSinceStartup() - t0 < seconds) co_await rt::NextFrame{};
}

GlimButton* GlimButton::HitTest(const rt::Camera& camera, rt::Vec2 screenPosition) {
    return HitTest(camera.ScreenPointToRay({screenPosition.x, screenPosition.y, 0}));
}

// Only the nearest collider is considered: if it has no GlimButton the result is null, even with a
// button behind it. The pointer does not own the button.
GlimButton* GlimButton::HitTest(const rt::Ray& ray) {
    auto hit = rt::Physics::Raycast(ray, rt::Physics::kInfinity, rt::Physics::kAllLayers);
    if (!hit || !hit->gameObject()) return nullptr;
    return hit->gameObject()->GetComponent<GlimButton>().get();
}

std::vector<GlimButton*> GlimButton::HitTestAll(const rt::Camera& camera, rt::Vec2 screenPosition) {
    return HitTestAll(camera.ScreenPointToRay({screenPosition.x, screenPosition.y, 0}));
}

// Includes buttons hidden behind other colliders, one entry for each hit, in the order RaycastAll
// returns them.
std::vector<GlimButton*> GlimButton::HitTestAll(const rt::Ray& ray) {
    std::vector<GlimButton*> out;
    for (auto& hit : rt::Physics::RaycastAll(ray, rt::Physics::kInfinity, rt::Physics::kAllLayers))
        if (auto* go = hit.gameObject())
            if (auto b = go->GetComponent<GlimButton>()) out.push_back(b.get());
    return out;
}

// Can be called repeatedly: an existing press clip, source or observer is kept. The source is
// added first, so it is already there when the observer is created.
rt::Ref<AudioObserver> GlimButtonExtensionsForAudioObserver::RegisterAudioObserver(GlimButton& button,
                                                                                   const rt::AudioClip& clip) {
    if (!button.buttonPressedSound && clip) button.buttonPressedSound = clip;
    rt::GameObject& go = button.gameObject();
    if (!go.GetComponent<rt::AudioSource>()) go.AddComponent<rt::AudioSource>();
    if (auto o = go.GetComponent<AudioObserver>()) return o;
    return go.AddComponent<AudioObserver>();
}
