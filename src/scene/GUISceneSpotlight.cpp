#include "scene/GUISceneSpotlight.h"

#include <cmath>

#include "runtime/kernel/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/store/Resources.h"
#include "runtime/tween/Tween.h"
#include "scene/PlaneMeshObject.h"
#include "scene/Transition.h"

namespace {
// Centre at vertex 0, rim vertices clockwise from the top, a fan closing on vertex 1.
std::shared_ptr<rt::Mesh> Fan(const char* name, int rim, float stepDeg, bool star) {
    auto m = rt::Mesh::Create(name);
    std::vector<rt::Vec3> v{{0, 0, 0}};
    for (int k = 1; k <= rim; ++k) {
        const float r = star && k % 2 == 0 ? 0.5f : 1.0f;
        const float a = static_cast<float>(k - 1) * stepDeg * rt::kDeg2Rad;
        v.push_back({r * std::sin(a), r * std::cos(a), 0});
    }
    std::vector<int> t;
    for (int k = 1; k <= rim; ++k)
        for (int i : {0, k, k == rim ? 1 : k + 1}) t.push_back(i);
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->RecalculateBounds();
    m->RecalculateNormals();
    return m;
}

void PutMesh(const rt::Ref<rt::GameObject>& go, std::shared_ptr<rt::Mesh> mesh) {
    if (!go) return;
    if (auto f = go->GetComponent<rt::MeshFilter>()) f->SetMesh(std::move(mesh));
}

rt::Ref<rt::GameObject> DefaultOverlay() {
    auto root = rt::GameObject::Create("Spotlight");
    auto plane = rt::GameObject::Create("plane", root);
    plane->AddComponent<rt::MeshFilter>();
    plane->AddComponent<rt::MeshRenderer>();
    plane->AddComponent<SpotlightCover>();  // the plane's scale makes its unit square the view
    auto spot = rt::GameObject::Create("spot", root);
    spot->transform().SetLocalScale({0, 0, 0});
    spot->AddComponent<rt::MeshFilter>();
    auto cam = rt::GameObject::Create("cam", root);
    auto c = cam->AddComponent<rt::Camera>();
    c->SetDepth(100);
    c->SetClearFlags(rt::CameraClearFlags::Depth);
    return root;
}

rt::Ref<rt::GameObject> DefaultSpotImage() {
    auto img = rt::GameObject::Create("spotImg");
    img->transform().SetLocalScale({0, 0, 0});
    img->AddComponent<rt::MeshRenderer>();
    img->AddComponent<PlaneMeshObject>();
    return img;
}
}  // namespace

void SpotlightCover::Rebuild() {
    if (!mesh_) mesh_ = rt::Mesh::Create("SpotlightCover");
    mesh_->Clear();
    std::vector<rt::Vec3> v;
    std::vector<int> t;
    const auto& spot = GUISceneSpotlight::_spot;
    auto filter = spot && spot->activeInHierarchy() ? spot->GetComponent<rt::MeshFilter>() : rt::Ref<rt::MeshFilter>();
    const auto& window = filter ? filter->sharedMesh() : std::shared_ptr<rt::Mesh>();
    static const std::vector<rt::Vec3> kNoRim;
    const auto& rim = window ? window->vertices() : kNoRim;
    // The unit square of the plane, in which the rectangle the camera sees lies.
    if (rim.size() < 3) {
        v = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        t = {0, 1, 2, 0, 2, 3};
    } else {
        // The window's meshes are fans around vertex 0 (a quad for a custom image: its corners
        // around its centre). Each rim edge gets a band from the rim out far beyond the view;
        // the bands together cover everything outside the window.
        auto& tr = transform();
        std::vector<rt::Vec3> ring;
        if (rim.size() == 4) {
            // A quad's corners in the order of their angle around the centre.
            for (int i : {0, 1, 3, 2}) ring.push_back(rim[static_cast<size_t>(i)]);
        } else {
            ring.assign(rim.begin() + 1, rim.end());
        }
        // Two plane units beyond the rim clear the unit square from anywhere in it. No further:
        // a software rasteriser overflows on triangles thousands of pixels wide.
        constexpr float kFar = 2;
        // The bands point away from the centre as the rim points do in the window's own space,
        // turned as the window is: a window of scale zero still spreads them all round.
        const rt::Vec3 centre = rim.size() == 4 ? rt::Vec3{} : rim[0];
        const float turn = spot->transform().localEulerAngles().z * rt::kDeg2Rad;
        const rt::Vec3 ps = tr.localScale();
        for (const rt::Vec3& p : ring) {
            rt::Vec3 q = tr.InverseTransformPoint(spot->transform().TransformPoint(p));
            q.z = 0;
            const float dx = p.x - centre.x, dy = p.y - centre.y;
            rt::Vec3 d{(dx * std::cos(turn) - dy * std::sin(turn)) / (ps.x != 0 ? ps.x : 1),
                       (dx * std::sin(turn) + dy * std::cos(turn)) / (ps.y != 0 ? ps.y : 1), 0};
            const float len = d.Length();
            d = len > 1e-9f ? d / len : rt::Vec3{0, 1, 0};
            v.push_back(q);
            v.push_back(q + d * kFar);
        }
        // A band's inner triangle is left out where the rim edge has shrunk to a point: SDL
        // reads such a pair of triangles as an upright rectangle and fills the wrong box.
        const int n = static_cast<int>(ring.size());
        for (int k = 0; k < n; ++k) {
            const int a = 2 * k, b = 2 * ((k + 1) % n);
            for (int i : {a, a + 1, b + 1}) t.push_back(i);
            if ((v[static_cast<size_t>(a)] - v[static_cast<size_t>(b)]).SqrLength() > 1e-12f)
                for (int i : {a, b + 1, b}) t.push_back(i);
        }
    }
    const size_t n = v.size();
    mesh_->SetVertices(std::move(v));
    mesh_->SetUVs(std::vector<rt::Vec2>(n, rt::Vec2{}));
    mesh_->SetColors(std::vector<rt::Color>(n, color));
    mesh_->SetTriangles(std::move(t));
    mesh_->RecalculateBounds();
    if (auto f = GetComponent<rt::MeshFilter>(); f && f->sharedMesh() != mesh_) f->SetMesh(mesh_);
}

void GUISceneSpotlight::Install() {
    if (!rt::Templates::Has("Spotlight")) rt::Templates::Register("Spotlight", DefaultOverlay);
    if (!rt::Templates::Has("transition/spotImg")) rt::Templates::Register("transition/spotImg", DefaultSpotImage);
    SpotlightTransitionBase::SetOverlay(&GUISceneSpotlight::Show, &GUISceneSpotlight::Hide);
}

std::shared_ptr<rt::Mesh> GUISceneSpotlight::GetCircleMesh() { return Fan("Circle Mesh", 30, 12, false); }
std::shared_ptr<rt::Mesh> GUISceneSpotlight::GetHexagonMesh() { return Fan("Hexagon Mesh", 6, 60, false); }
std::shared_ptr<rt::Mesh> GUISceneSpotlight::GetStarMesh() { return Fan("Star Mesh", 10, 36, true); }

void GUISceneSpotlight::SInit() {
    if (_spotlight) return;
    _spotImg.reset();
    auto overlay = rt::Templates::Instantiate("Spotlight");
    if (!overlay) {
        rt::Log::Error("GUISceneSpotlight : no template Spotlight");
        return;
    }
    overlay->SetName(kSpotlightTag);
    _spotlight = overlay;
    _plane = overlay->FindChild("plane");
    _spot = overlay->FindChild("spot");
    _cam = overlay->FindChild("cam");
    overlay->transform().SetLocalPosition({0, 0, -150});
    UpdateScale();
}

rt::Vec2 GUISceneSpotlight::GetScreenSize() {
    auto cam = _cam ? _cam->GetComponent<rt::Camera>() : rt::Ref<rt::Camera>();
    if (!cam) return {};
    const float z = cam->nearClipPlane();
    const rt::Vec3 p0 = cam->ViewportToWorldPoint({0, 0, z}), p1 = cam->ViewportToWorldPoint({1, 1, z});
    return {p1.x - p0.x, p1.y - p0.y};
}

void GUISceneSpotlight::UpdateScale() {
    const rt::Vec2 s = GetScreenSize();
    amount = 2 * std::sqrt(s.x * s.x + s.y * s.y);
    if (_plane) _plane->transform().SetLocalScale({s.x, s.y, 0.1f});
}

rt::Ref<rt::GameObject> GUISceneSpotlight::GetCustomSpotObject() {
    if (!_spotImg) {
        _spotImg = rt::Templates::Instantiate("transition/spotImg");
        if (_spotImg) {
            _spotImg->SetParent(_spotlight, false);
            _spotImg->transform().SetLocalPosition({0, 0, 5});
        }
    }
    return _spotImg;
}

void GUISceneSpotlight::SetupWindow(const std::string& mode) {
    if (mode == "StarSpotlight") {
        PutMesh(_spot, GetStarMesh());
    } else if (mode == "Spotlight") {
        PutMesh(_spot, GetCircleMesh());
    } else if (mode == "HexagonSpotlight") {
        PutMesh(_spot, GetHexagonMesh());
        if (_spot) _spot->transform().SetLocalEulerAngles({0, 0, 30});
    } else if (mode == "Custom") {
        if (auto img = GetCustomSpotObject()) _spot = img;
    }
}

void GUISceneSpotlight::Show(float seconds, const std::string& mode) {
    SInit();
    if (!_spotlight) return;
    _spotlight->SetActive(true);
    SetupWindow(mode);
    if (!_spot) return;
    auto& tr = _spot->transform();
    const rt::Vec3 closed = tr.localScale();
    rt::Tweens::KillTarget(&tr);
    tr.SetLocalScale({amount, amount, 1});
    rt::Tweens::Scale(tr, closed, seconds);
}

void GUISceneSpotlight::Hide(float seconds, const std::string& mode) {
    SInit();
    if (!_spotlight) return;
    SetupWindow(mode);
    if (!_spot) return;
    auto& tr = _spot->transform();
    rt::Tweens::KillTarget(&tr);
    rt::Tweens::Scale(tr, {amount, amount, 1}, seconds).SetEase(rt::Ease::InQuad).OnComplete(&GUISceneSpotlight::Completed);
}

void GUISceneSpotlight::Completed() {
    if (_spotlight) _spotlight->SetActive(false);
    if (_spot) _spot->transform().SetLocalScale({0, 0, 0});
}
