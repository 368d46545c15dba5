#pragma once
// The operations a screen handler and a popup animation implement.
//
// The scene manager never calls a handler through these interfaces: it sends messages by name to
// the screen's object, and every component there that bound a handler of that name receives it.
// The interfaces mark the handler (Scene::GetHandler, Scene::FindSceneRoot and the typed
// broadcasts look for them) and keep the operation names in one place. A handler binds its
// operations with the Bind helpers:
//
//   class PlaySceneHandler : public rt::Component, public IHandlerBase, public IGameScene {
//       RT_COMPONENT(PlaySceneHandler, rt::Component, "PlaySceneHandler")
//   public:
//       static void BindHandlers(rt::HandlerTable& h) {
//           IHandlerBase::Bind<PlaySceneHandler>(h);
//           IGameScene::Bind<PlaySceneHandler>(h);
//           h.Add("OnDidEnterScene", &PlaySceneHandler::OnDidEnterScene);  // optional messages
//       }
//       ...
//   };
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/Value.h"

class IHandlerBase {
public:
    virtual ~IHandlerBase() = default;
    virtual void DoDataExchange() = 0;

    template <class T>
    static void Bind(rt::HandlerTable& h) {
        h.Add("DoDataExchange", static_cast<void (T::*)()>(&T::DoDataExchange));
    }
};

class IGameScene {
public:
    virtual ~IGameScene() = default;
    // The change's parameter, or the scene's own object when the change had none.
    virtual void OnEnterScene(const rt::Value& param) = 0;
    virtual void OnLeaveScene() = 0;

    template <class T>
    static void Bind(rt::HandlerTable& h) {
        h.Add("OnEnterScene", static_cast<void (T::*)(const rt::Value&)>(&T::OnEnterScene));
        h.Add("OnLeaveScene", static_cast<void (T::*)()>(&T::OnLeaveScene));
    }
};

class IPopupWnd {
public:
    virtual ~IPopupWnd() = default;
    // The popup's parameter, or the popup's own object when it had none.
    virtual void OnEnterPopup(const rt::Value& param) = 0;
    virtual void OnLeavePopup() = 0;

    template <class T>
    static void Bind(rt::HandlerTable& h) {
        h.Add("OnEnterPopup", static_cast<void (T::*)(const rt::Value&)>(&T::OnEnterPopup));
        h.Add("OnLeavePopup", static_cast<void (T::*)()>(&T::OnLeavePopup));
    }
};

class IUIOverlay {
public:
    virtual ~IUIOverlay() = default;
    virtual void OnEnterUIOveray(const rt::Value& param) = 0;
    virtual void OnLeaveUIOveray() = 0;

    template <class T>
    static void Bind(rt::HandlerTable& h) {
        h.Add("OnEnterUIOveray", static_cast<void (T::*)(const rt::Value&)>(&T::OnEnterUIOveray));
        h.Add("OnLeaveUIOveray", static_cast<void (T::*)()>(&T::OnLeaveUIOveray));
    }
};

// A popup's show and hide animation. The scene manager runs each routine on the component that
// implements it and waits for it; a routine that is stopped (its object switched off or gone)
// counts as ended, so a popup never waits for an animation that cannot finish.
class IAnimationHandler {
public:
    virtual ~IAnimationHandler() = default;
    virtual rt::Task CoShowAnimation() = 0;
    virtual rt::Task CoHideAnimation() = 0;
};

// Marker interfaces.
class IDirector {
public:
    virtual ~IDirector() = default;
};
class IWidget {
public:
    virtual ~IWidget() = default;
};
