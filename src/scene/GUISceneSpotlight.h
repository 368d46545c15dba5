#pragma once
// The overlay the spotlight transitions drive: a full-screen cover ("plane") with a window
// ("spot") whose mesh has the transition's shape and whose scale is tweened; where the window
// is, the scene stays visible. Show closes the window from full screen to its closed scale;
// Hide opens it again and then switches the overlay off with the window at scale zero.
// Modes: "Spotlight" (circle), "StarSpotlight", "HexagonSpotlight" (turned 30 degrees, a flat
// edge on top) and "Custom" (the image template "transition/spotImg" becomes the window for good,
// until the overlay is made anew). Any other mode leaves the window as it is.
//
// The overlay is the template "Spotlight" (children "plane", "spot" with a mesh holder, "cam"
// with a camera), made on first use and again after it has been destroyed. Install plugs Show
// and Hide into the scene manager's spotlight transitions and registers default templates for
// names nobody registered.
#include <memory>
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/render/Mesh.h"
#include "util/SingletonComponent.h"

// The default overlay's cover: the view's rectangle less the window, rebuilt each frame from the
// window's mesh and transform after the tweens have moved it. The window itself draws nothing;
// a cover with a hole is what leaves the scene visible, as no backend keeps a stencil.
class SpotlightCover : public rt::Component {
    RT_COMPONENT(SpotlightCover, rt::Component, "SpotlightCover")
public:
    rt::Color color = rt::Color::Black();
    void Rebuild();

protected:
    void Start() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }

private:
    std::shared_ptr<rt::Mesh> mesh_;
};

class GUISceneSpotlight : public SingletonComponent<GUISceneSpotlight> {
    RT_COMPONENT(GUISceneSpotlight, rt::Component, "GUISceneSpotlight")
public:
    static constexpr const char* kSpotlightTag = "spotlightTransition";

    static inline rt::Ref<rt::GameObject> _spotlight;
    static inline rt::Ref<rt::GameObject> _plane;
    static inline rt::Ref<rt::GameObject> _spot;
    static inline rt::Ref<rt::GameObject> _cam;
    static inline rt::Ref<rt::GameObject> _spotImg;
    static inline float amount = 0;

    static void Install();
    static void Show(float seconds, const std::string& mode);
    static void Hide(float seconds, const std::string& mode);

    static void SInit();
    static void UpdateScale();
    static rt::Vec2 GetScreenSize();
    static std::shared_ptr<rt::Mesh> GetStarMesh();
    static std::shared_ptr<rt::Mesh> GetCircleMesh();
    static std::shared_ptr<rt::Mesh> GetHexagonMesh();
    static rt::Ref<rt::GameObject> GetCustomSpotObject();
    static void Completed();

private:
    static void SetupWindow(const std::string& mode);
};
