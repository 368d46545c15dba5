/*
 * Turns a millimetre offset into a world height and moves the object's y there, leaving x and z
 * alone. Enabling an anchor enters it in its class's static list and schedules a placement;
 * orientation changes schedule one for the whole list, while a banner flag change places the list
 * immediately. Both anchor classes share this path and differ in their list and in Adjust.
 */
#include "ui/BannerAnchor.h"

#include <algorithm>

#include "runtime/render/Camera2D.h"
#include "runtime/render/Screen.h"
#include "util/VHTool.h"

rt::Ref<rt::Camera> BannerAnchorBase::CameraFor(const rt::GameObject& go) {
    // Climbs from the object itself to the root and searches each level's whole subtree, so a
    // camera beside the object under a common parent is found before one further up.
    for (const rt::GameObject* g = &go; g; g = g->parentPtr())
        if (auto cam = g->GetComponentInChildren<rt::Camera>()) return cam;
    return {};
}

void BannerAnchorBase::UpdatePosition() { UpdatePosition(static_cast<int>(rt::Screen::orientation())); }

void BannerAnchorBase::UpdatePosition(int orientation) {
    if (!isActiveAndEnabled()) return;
    StartCoroutine(CoPlace(orientation), "CoPlace");
}

rt::Task BannerAnchorBase::CoPlace(int orientation) {
    co_await rt::NextFrame{};
    UpdatePositionInternal(orientation);
}

void BannerAnchorBase::UpdatePositionInternal(int) {
    auto cam = CameraFor(gameObject());
    if (!cam) return;
    auto cam2d = cam->GetComponent<rt::Camera2D>();
    if (!cam2d) return;
    const float a = VHCommon::VHTool::ConvertMillimeterToWorldLength(cam.get(), offsetMilli);
    const rt::Rect e = cam2d->screenExtents();
    const bool centre = cam2d->settingsCamera().orthographicOrigin() == rt::Camera2D::Origin::Center;
    // A centred camera has its bottom edge half the view height below it: with height 20, camera y
    // 0 and an offset of 1 unit, y becomes 1 + 0 - 10 = -9. Otherwise the extents' own y is used.
    const float b = centre ? -e.height / 2 : e.y;
    const float camY = cam->transform().position().y;
    const float y = Adjust(a + camY + b, camY, e.height);
    const rt::Vec3 p = transform().position();
    transform().SetPosition({p.x, y, p.z});
}

void BannerAnchorBase::OnEnable() {
    auto& reg = Registry();
    auto self = rt::RefOf(this);
    if (std::find(reg.begin(), reg.end(), rt::Ref<BannerAnchorBase>(self)) == reg.end()) reg.push_back(self);
    UpdatePosition();
}

void BannerAnchorBase::OnDisable() {
    auto& reg = Registry();
    const rt::Ref<BannerAnchorBase> self = rt::RefOf(this);
    // Drop this one and any that were destroyed without being disabled first.
    reg.erase(std::remove_if(reg.begin(), reg.end(), [&](const auto& r) { return !r || r == self; }), reg.end());
}

namespace {
void PlaceAll(std::vector<rt::Ref<BannerAnchorBase>>& reg) {
    const auto copy = reg;  // a placement may enable or disable anchors
    for (const auto& r : copy)
        if (r) r->UpdatePositionInternal(static_cast<int>(rt::Screen::orientation()));
}
// A class's banner flag: a change places every enabled anchor of the class at once.
void SetActiveAndPlace(bool& active, bool on, std::vector<rt::Ref<BannerAnchorBase>>& reg) {
    if (on == active) return;
    active = on;
    PlaceAll(reg);
}
void ScheduleAll(std::vector<rt::Ref<BannerAnchorBase>>& reg, int orientation) {
    const auto copy = reg;
    for (const auto& r : copy)
        if (r) r->UpdatePosition(orientation);
}
}  // namespace

void BannerAnchor::SetBannerActive(bool on) { SetActiveAndPlace(bannerActive, on, bannerAnchors); }

void BannerAnchor::OrientationChanged(int orientation) { ScheduleAll(bannerAnchors, orientation); }

void CustomBannerAnchor::SetBannerActive(bool on) { SetActiveAndPlace(bannerActive, on, bannerAnchors); }

void CustomBannerAnchor::OrientationChanged(int orientation) { ScheduleAll(bannerAnchors, orientation); }

float CustomBannerAnchor::Adjust(float y, float camY, float viewHeight) const {
    // A view 24 units tall with the camera at 0 and no offset gives y = -12, which is raised to
    // -10; a computed y of -9 stays.
    if (viewHeight >= 20 && y <= camY - 10) return camY - 10;
    return y;
}
