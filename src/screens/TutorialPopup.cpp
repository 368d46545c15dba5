#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/VHSoundHelper.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "scene/PopupAnimation.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "screens/TutorialPopupHandler.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "ui/GlimUIBuilders.h"
#include "util/Coordinate.h"
#include "util/SpriteNames.h"

namespace {

// Layout of the popup in its camera's units (10 high, 5.625 wide).
constexpr float kBoxWidth = 5.1f;
constexpr float kBoxHeight = 1.0f;  // the least height; FitBox grows it by lines
constexpr float kCardWidth = 4.9f;
constexpr float kCardHeight = 6.4f;
constexpr float kMessageLine = 0.3f;
constexpr float kLineAdvance = 0.42f;  // a message line's height with its spacing
constexpr float kCueStrip = 0.4f;
// The pointer parts are drawn at this size in the stage's units, over everything else.
constexpr float kArrowScale = 1.5f;
constexpr float kFingerScale = 1.5f;
constexpr int kOrderSpotlight = ScreenKit::kOrderBackdrop + 5;
constexpr int kOrderPointer = ScreenKit::kOrderText + 20;
// The spotlight's window, in the mask's own units (the mask is scaled by 2 x maskSize).
constexpr float kSpotRadius = 0.32f;
constexpr int kSpotSegments = 64;
// The rings of the cover around the window, in the popup camera's units: the last reaches
// the opposite corner of the screen from a target at any corner.
constexpr float kCoverRings[] = {1.5f, 3.0f, 5.0f, 7.5f, 10.5f, 14.0f};

// A plain quad of the backdrop's colour, larger than any screen the virtual one is letterboxed
// into.
void BuildShade(const rt::Ref<rt::GameObject>& backdrop) {
    auto mesh = rt::Mesh::Create("TutorialShade");
    mesh->SetVertices({{-20, -30, 0}, {-20, 30, 0}, {20, 30, 0}, {20, -30, 0}});
    mesh->SetUVs(std::vector<rt::Vec2>(4, rt::Vec2{}));
    mesh->SetColors(std::vector<rt::Color>(4, ScreenKit::kShade));
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    backdrop->AddComponent<rt::MeshFilter>()->SetMesh(std::move(mesh));
    backdrop->AddComponent<rt::MeshRenderer>()->SetSortingOrder(ScreenKit::kOrderBackdrop);
}

rt::Ref<rt::GameObject> Child(const std::string& name, const rt::Ref<rt::GameObject>& parent, rt::Vec3 at = {}) {
    return ScreenKit::Node(name, parent, at);
}

}  // namespace

void TutorialPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<TutorialPopupHandler>(h);
    IPopupWnd::Bind<TutorialPopupHandler>(h);
    h.Add("OnDidEnterPopup", &TutorialPopupHandler::OnDidEnterPopup);
    h.Add("OnEscape", &TutorialPopupHandler::OnEscape);
    h.Add("Close", &TutorialPopupHandler::Close);
    h.Add("Close2", &TutorialPopupHandler::Close2);
}

void TutorialPopupHandler::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

float TutorialPopupHandler::ArrowAngle(ArrowDirection direction) {
    switch (direction) {
        case ArrowDirection::Up: return 0;
        case ArrowDirection::Down: return 180;
        case ArrowDirection::RightUp: return 315;
        case ArrowDirection::RightDown: return 215;
        case ArrowDirection::Left: return 90;
        case ArrowDirection::None: break;
    }
    return 0;
}

void TutorialPopupHandler::OnEnterPopup(const rt::Value& param) {
    const rt::Value& stepValue = param[size_t{0}];
    tutorial = stepValue.asShared<TutorialInfo::Tutorial>();
    if (!tutorial) {
        // Nothing to show: an empty box that closes like any other.
        rt::Log::Warning("TutorialPopup : no step in the parameter");
        tutorial = std::make_shared<TutorialInfo::Tutorial>();
        tutorial->popupType = "small";
        tutorial->isShowBg = true;
        tutorial->posY = 0;
    }
    const TutorialInfo::Tutorial& t = *tutorial;

    ScreenKit::Show(arrow, false);
    ScreenKit::Show(finger, false);
    ScreenKit::Show(maskRoot, false);
    const float maskScale = 2.0f * static_cast<float>(t.maskSize);
    if (mask) mask->transform().SetLocalScale({maskScale, maskScale, maskScale});
    isGuide = false;
    isCloseable = false;
    if (rt::Ref<PuzzleCtrl> pc = Coordinate::PC()) pc->DirectionActive(false);

    sceneCamera = {};
    if (const rt::Value& c = param[size_t{1}]; c.isComponent()) sceneCamera = c.asComponent().As<rt::Camera>();
    rt::Ref<rt::GameObject> target;
    if (const rt::Value& o = param[size_t{2}]; o.isObject()) target = o.asObject();
    FitStage();

    if (t.IsSmall()) {
        ScreenKit::Show(full, false);
        ScreenKit::Show(small, true);
        if (smallMessage) smallMessage->SetText(t.message);
        if (smallBtnBoxCollider) {
            smallBtnBoxCollider->transform().SetLocalPosition({0, 0, 0});
            smallBtnBoxCollider->SetSize({30, 30, 1});
        }
        // The box's height is given in the scene camera's units, like the targets.
        const float k = pointer ? pointer->transform().localScale().y : 1.0f;
        if (smallBg) smallBg->transform().SetLocalPosition({0, t.posY * k, 0});
        const bool click = t.arrowType == "guide2" || t.isShowBg;
        ScreenKit::Show(smallBtnDown, !click);
        ScreenKit::Show(smallBtnClick, click);
        FitBox(t.message);
    } else if (t.IsFull()) {
        ScreenKit::Show(full, true);
        ScreenKit::Show(small, false);
        if (fullTitle) fullTitle->SetText(t.title);
        if (fullMessage) fullMessage->SetText(t.message);
        if (fullSprite) fullSprite->SetSprite(t.spriteName);
    }

    // A position left from an earlier step would place the pointer at a random spot.
    tutorialPosition = {};
    if (target) {
        const rt::Vec3 world = target->transform().position();
        tutorialPosition = sceneCamera ? sceneCamera->transform().InverseTransformPoint(world) : world;
    }

    if (t.isMask && maskRoot) {
        maskRoot->transform().SetLocalPosition({tutorialPosition.x, tutorialPosition.y, 0});
        maskRoot->SetActive(true);
    }
    // Without a backstop (no stencil), the spotlight's cover is the dark background: the plain
    // shade would darken the window too.
    if (curtainBg)
        if (auto shade = curtainBg->GetComponent<rt::MeshRenderer>()) shade->SetEnabled(!(t.isMask && t.isShowBg));

    if (popupAnimation) {
        popupAnimation->closeDirection = t.isShowBg ? DIRECTION::UP : DIRECTION::NONE;
        if (t.isShowBg) popupAnimation->closeDuration = 0.3f;
    }
    ScreenKit::Show(curtainBg, t.isShowBg);

    if (t.arrowType == "none")
        StopArrow();
    else
        StartArrow(t.arrowDirection);

    if (!t.isFinger)
        StopFinger();
    else if (t.arrowType == "guide")
        StartGuide();
    else if (t.arrowType == "guide2")
        StartGuide2();
    else
        StartFinger();
}

void TutorialPopupHandler::OnDidEnterPopup() { isCloseable = true; }

void TutorialPopupHandler::OnLeavePopup() {
    StopArrow();
    StopFinger();
}

void TutorialPopupHandler::OnEscape() { Close(); }
void TutorialPopupHandler::Close() { CloseNow(false); }
void TutorialPopupHandler::Close2() { CloseNow(true); }

void TutorialPopupHandler::CloseNow(bool withSound) {
    if (!isCloseable) return;
    // The scene manager closes whatever popup is on top: with another one opened over the
    // tutorial, a tap or key meant for the tutorial must not close that one.
    if (!(Scene::CurrentPopup() == rt::RefOf(&gameObject()))) return;
    if (withSound) VHSoundHelper::Play("common_button");
    if (isGuide) {
        isGuide = false;
        if (rt::Ref<PuzzleCtrl> pc = Coordinate::PC()) pc->DirectionActive(false);
    }
    if (Scene::ClosePopup(gameObject().name())) isCloseable = false;
}

void TutorialPopupHandler::LateUpdate() {
    if (!isGuide || !finger) return;
    if (rt::Ref<PuzzleCtrl> pc = Coordinate::PC()) pc->TutorialGuide(finger->transform().localPosition());
}

// --- arrow and finger ------------------------------------------------------------------------

void TutorialPopupHandler::StartArrow(ArrowDirection direction) {
    if (direction == ArrowDirection::None) {
        StopArrow();
        return;
    }
    if (!arrow || !arrowImg) return;
    rt::Tweens::Kill(kArrowAnimation);
    arrow->SetActive(true);
    arrow->transform().SetLocalPosition({tutorialPosition.x, tutorialPosition.y, -10});
    arrow->transform().SetLocalEulerAngles({0, 0, ArrowAngle(direction)});
    arrowImg->transform().SetLocalPosition({0, -2.5f, 0});
    rt::Sequence::Create()
        .Append(rt::Tweens::LocalMoveY(arrowImg->transform(), -1.5f, 0.5f).SetEase(rt::Ease::Linear))
        .SetLoops(-1, rt::LoopType::Yoyo)
        .SetId(kArrowAnimation)
        .SetLink(arrowImg);
}

void TutorialPopupHandler::StopArrow() {
    ScreenKit::Show(arrow, false);
    rt::Tweens::Kill(kArrowAnimation);
}

void TutorialPopupHandler::StartFinger() {
    if (!finger || !fingerImg) return;
    rt::Tweens::Kill(kFingerAnimation);
    finger->SetActive(true);
    finger->transform().SetLocalPosition({tutorialPosition.x, tutorialPosition.y, -10});
    fingerImg->transform().SetLocalScale({1, 1, 1});
    rt::Sequence::Create()
        .Append(rt::Tweens::Scale(fingerImg->transform(), 0.8f, 0.5f).SetEase(rt::Ease::Linear))
        .SetLoops(-1, rt::LoopType::Yoyo)
        .SetId(kFingerAnimation)
        .SetLink(fingerImg);
}

void TutorialPopupHandler::StopFinger() {
    ScreenKit::Show(finger, false);
    rt::Tweens::Kill(kFingerAnimation);
}

void TutorialPopupHandler::StartGuide() {
    const rt::Vec3 p = tutorialPosition;
    const float z = p.z - 10;
    StartGuidePath(
        {{p.x - 3, p.y + 3, z}, {p.x, p.y + 4, z}, {p.x + 3, p.y + 3, z}, {p.x, p.y + 4, z}, {p.x - 3, p.y + 3, z}},
        6.0f);
}

void TutorialPopupHandler::StartGuide2() {
    const rt::Vec3 p = tutorialPosition;
    const float z = p.z - 10;
    StartGuidePath(
        {{p.x + 1, p.y + 2, z}, {p.x + 1, p.y, z}, {p.x + 1, p.y - 2, z}, {p.x + 1, p.y, z}, {p.x + 1, p.y + 2, z}},
        4.0f);
}

void TutorialPopupHandler::StartGuidePath(const std::vector<rt::Vec3>& points, float seconds) {
    if (!finger || !fingerImg || points.size() < 2) return;
    rt::Tweens::Kill(kFingerAnimation);
    isGuide = true;
    finger->SetActive(true);
    fingerImg->transform().SetLocalScale({1, 1, 1});
    finger->transform().SetLocalPosition(points.front());
    // Straight legs at one speed: every leg of both paths has the same length.
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += rt::Vec3::Distance(points[i - 1], points[i]);
    rt::Sequence seq = rt::Sequence::Create();
    for (size_t i = 1; i < points.size(); ++i) {
        const float leg = rt::Vec3::Distance(points[i - 1], points[i]);
        const float duration = length > 0 ? seconds * leg / length : seconds / static_cast<float>(points.size() - 1);
        seq.Append(rt::Tweens::LocalMove(finger->transform(), points[i], duration).SetEase(rt::Ease::Linear));
    }
    seq.SetLoops(-1, rt::LoopType::Restart).SetId(kFingerAnimation).SetLink(finger);
}

// --- layout ----------------------------------------------------------------------------------

// The box as tall as its lines, so that it hides no more of the board than it must; the cue
// stays in its lower right corner.
void TutorialPopupHandler::FitBox(const std::string& message) {
    const float lines = 1.0f + static_cast<float>(std::count(message.begin(), message.end(), '\n'));
    // Margins, the lines, and a strip under them for the cue.
    const float height = std::max(kBoxHeight, 0.45f + kLineAdvance * lines + kCueStrip);
    if (smallPanel_)
        if (const rt::SpriteDefinition* d = smallPanel_->CurrentSprite(); d && d->texelSize.x > 0 && d->texelSize.y > 0)
            smallPanel_->SetDimensions({kBoxWidth / d->texelSize.x, height / d->texelSize.y});
    const rt::Vec3 corner{kBoxWidth * 0.5f - 0.7f, -height * 0.5f + 0.34f, -0.1f};
    for (const auto& cue : {smallBtnDown, smallBtnClick})
        if (cue) cue->transform().SetLocalPosition(corner);
}

void TutorialPopupHandler::FitStage() {
    if (!pointer) return;
    float k = 1;
    if (cam && sceneCamera && sceneCamera->orthographicSize() > 0)
        k = cam->orthographicSize() / sceneCamera->orthographicSize();
    const rt::Vec3 c = cam ? cam->transform().localPosition() : rt::Vec3{};
    pointer->transform().SetLocalPosition({c.x, c.y, 0});
    pointer->transform().SetLocalScale({k, k, k});
    const float maskScale = tutorial ? 2.0f * static_cast<float>(std::max(1, tutorial->maskSize)) : 2.0f;
    BuildSpotlight(k * maskScale);
}

// A cover with a round window: rings of bands from the window's rim outwards, one mesh so that
// no seam shows between pieces. The rings keep every triangle a few hundred pixels across: the
// software rasteriser draws long thin triangles wrongly.
void TutorialPopupHandler::BuildSpotlight(float unitsPerMaskUnit) {
    if (!mask) return;
    auto filter = mask->GetComponent<rt::MeshFilter>();
    if (!filter) return;
    std::vector<float> radii{kSpotRadius};
    for (float r : kCoverRings) radii.push_back(std::max(kSpotRadius * 1.5f, r / unitsPerMaskUnit));
    std::vector<rt::Vec3> v;
    std::vector<int> tris;
    const int rings = static_cast<int>(radii.size());
    v.reserve(static_cast<size_t>(kSpotSegments * rings));
    for (float r : radii)
        for (int i = 0; i < kSpotSegments; ++i) {
            const float a = 2.0f * rt::kPi * static_cast<float>(i) / kSpotSegments;
            v.push_back({std::cos(a) * r, std::sin(a) * r, 0});
        }
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int i = 0; i < kSpotSegments; ++i) {
            const int a = ring * kSpotSegments + i, b = ring * kSpotSegments + (i + 1) % kSpotSegments;
            const int c = a + kSpotSegments, d = b + kSpotSegments;
            for (int k : {a, c, d, a, d, b}) tris.push_back(k);
        }
    auto mesh = rt::Mesh::Create("TutorialSpotlight");
    const size_t n = v.size();
    mesh->SetVertices(std::move(v));
    mesh->SetUVs(std::vector<rt::Vec2>(n, rt::Vec2{}));
    mesh->SetColors(std::vector<rt::Color>(n, ScreenKit::kShade));
    mesh->SetTriangles(std::move(tris));
    filter->SetMesh(std::move(mesh));
}

rt::Ref<rt::GameObject> TutorialPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, "TutorialPopup", Screens::kPopupDepth);
    // Built switched off, so that the handler wakes with its objects in place.
    ui::Configure(member, [&] { Layout(member); });
    return member;
}

void TutorialPopupHandler::Layout(const rt::Ref<rt::GameObject>& member) {
    rt::Ref<TutorialPopupHandler> h = member->AddComponent<TutorialPopupHandler>();
    h->cam = Scene::GetCamera(member);
    h->curtain = Scene::GetCurtain(member);
    // The tutorial lies over the play screen, which stays in view around it.
    if (h->cam) h->cam->SetClearFlags(rt::CameraClearFlags::Depth);

    ScreenKit::PopupFrame frame = ScreenKit::MakePopupFrame(member);
    h->curtainBg = frame.backdrop;
    // The backdrop's shade as one plain quad: the nine-sliced picture of the frame, stretched
    // over the screen, is drawn as triangles thousands of pixels wide, which the software
    // rasteriser crashes on; an upright one-colour quad is a plain rectangle fill.
    if (auto sliced = h->curtainBg->GetComponent<GlimSlicedSprite>())
        rt::DestroyImmediate(rt::Ref<rt::Component>(sliced));
    BuildShade(h->curtainBg);
    h->popupAnimation = frame.animation;
    const auto ui = ScreenKit::UI();

    // The message box: a tap anywhere closes it.
    h->small = Child("small", frame.body);
    rt::Ref<rt::GameObject> tap = Child("smallBtn", h->small);
    ui::AddTouchItem(tap, {.size = {30, 30, 1}, .target = member, .onClick = "Close"});
    h->smallBtnBoxCollider = tap->GetComponent<rt::BoxCollider>();
    h->smallBg = Child("smallBg", h->small);
    h->smallPanel_ = ScreenKit::Panel(h->smallBg, "panel", "panel", {kBoxWidth, kBoxHeight}, {});
    h->smallMessage =
        ScreenKit::Label(h->smallBg, "smallMessage", "", {0, kCueStrip * 0.5f, -0.1f}, kMessageLine, ScreenKit::kInk);
    // Two looks of the "go on" cue in the box's corner: a bobbing-free down mark for the aiming
    // lessons that close on the player's tap, an OK pill where the screen is dimmed.
    const rt::Vec3 corner{};
    h->smallBtnDown = Child("smallBtnDown", h->smallBg, corner);
    ScreenKit::Image(h->smallBtnDown, "img", "arrow", {}, 0.3f, ScreenKit::kOrderText);
    h->smallBtnClick = Child("smallBtnClick", h->smallBg, corner);
    ScreenKit::Panel(h->smallBtnClick, "bg", "btn_green", {0.95f, 0.46f}, {}, ScreenKit::kOrderItem);
    ScreenKit::Label(h->smallBtnClick, "label", "OK", {0, 0.02f, -0.01f}, 0.24f);

    // The card: title, picture, message and a button.
    h->full = Child("full", frame.body);
    ScreenKit::Panel(h->full, "panel", "panel", {kCardWidth, kCardHeight}, {});
    h->fullTitle =
        ScreenKit::Label(h->full, "fullTitle", "", {0, kCardHeight * 0.5f - 0.6f, -0.1f}, 0.5f, ScreenKit::kGold);
    h->fullSprite = ScreenKit::Image(h->full, "fullSprite", "level_1", {0, 0.75f, -0.1f}, 1.2f, ScreenKit::kOrderItem,
                                     rt::SpriteCollection::Load(plk::SpriteNames::TUTORIAL));
    h->fullMessage = ScreenKit::Label(h->full, "fullMessage", "", {0, -1.3f, -0.1f}, kMessageLine, ScreenKit::kInk);
    ScreenKit::Button(h->full, "Close2", {0, -kCardHeight * 0.5f + 0.75f, -0.1f},
                      {.sprite = "btn_green", .size = {2.0f, 0.8f}, .caption = "OK"}, member, "Close2");
    h->xmasDeco = Child("xmasDeco", h->full, {0, kCardHeight * 0.5f, -0.2f});
    for (float x : {-1.9f, 1.9f})
        ScreenKit::Image(h->xmasDeco, "star", "star_small_full", {x, -0.05f, 0}, 0.6f, ScreenKit::kOrderText);

    // The pointer parts, over the target.
    h->pointer = Child("pointer", member);
    h->maskRoot = Child("maskRoot", h->pointer);
    h->mask = Child("mask", h->maskRoot);
    h->mask->AddComponent<rt::MeshFilter>();
    h->mask->AddComponent<rt::MeshRenderer>()->SetSortingOrder(kOrderSpotlight);
    h->arrow = Child("arrow", h->pointer);
    h->arrowImg = Child("arrowImg", h->arrow);
    // The picture points down; the arrow at 0 degrees points up at its target from below.
    rt::Ref<rt::SpriteRenderer> arrowPicture =
        ScreenKit::Image(h->arrowImg, "img", "arrow", {}, kArrowScale, kOrderPointer, ui);
    arrowPicture->transform().SetLocalEulerAngles({0, 0, 180});
    h->finger = Child("finger", h->pointer);
    h->fingerImg = Child("fingerImg", h->finger);
    ScreenKit::Image(h->fingerImg, "img", "finger", {}, kFingerScale, kOrderPointer, ui);
    h->maskRoot->SetActive(false);
    h->arrow->SetActive(false);
    h->finger->SetActive(false);
}

namespace Screens {

rt::Ref<rt::GameObject> BuildTutorialPopup(const rt::Ref<rt::GameObject>& root) {
    return TutorialPopupHandler::Build(root);
}

}  // namespace Screens
