#pragma once
// What the widgets ask of the screens around them: which camera draws an object, the cameras of
// the current popup, scene and top overlay, and the drawn bounds of an object.
//
// The scene manager lives above this folder (it uses the touch dispatcher), so the widgets do
// not call it directly. The composition root plugs the scene manager's answers in with Set*;
// until it does, the lookups answer from the objects themselves:
//  - the camera for an object: the camera under the nearest ancestor that holds one, else the
//    enabled camera of the highest depth whose culling mask covers the object's layer;
//  - the popup, scene and overlay cameras: none (a widget then keeps the camera it was given).
#include <functional>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/Camera.h"

class GlimUISceneLink {
public:
    using CameraFor = std::function<rt::Ref<rt::Camera>(const rt::Ref<rt::GameObject>&)>;
    using CameraOf = std::function<rt::Ref<rt::Camera>()>;

    static rt::Ref<rt::Camera> FindCameraForObject(const rt::Ref<rt::GameObject>& go);
    static rt::Ref<rt::Camera> TopOverlayCamera();
    static rt::Ref<rt::Camera> PopupCamera();
    static rt::Ref<rt::Camera> SceneCamera();
    // The box around every enabled renderer at or below the object (a point at its position
    // when it has none).
    static rt::Bounds GetRenderBound(const rt::GameObject& go);

    static void SetFindCameraForObject(CameraFor fn);
    static void SetTopOverlayCamera(CameraOf fn);
    static void SetPopupCamera(CameraOf fn);
    static void SetSceneCamera(CameraOf fn);
    // Back to the built-in answers (tests).
    static void Reset();
};
