#pragma once
// Base of the scene components the game wants exactly once per type (director, screen fader,
// spotlight overlay, input managers, ...). `Instance` finds the one in the scene or creates a
// temporary one; a later duplicate removes itself when it wakes.
#include <string>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"

template <class T>
class SingletonComponent : public rt::Component {
public:
    // The instance of T: the stored one, else an active one found in the loaded scenes, else a
    // new temporary object carrying one. None only when that creation failed.
    static rt::Ref<T> Instance() {
        if (instance_) return instance_;
        instance_ = rt::FindObjectOfType<T>();
        if (!instance_) {
            const std::string& fullName = T::StaticType().fullName;
            rt::Log::Warning("No instance of " + fullName + ", a temporary one is created.");
            rt::Ref<rt::GameObject> go = rt::GameObject::Create("Temp Instance of " + fullName);
            if (go) go->AddComponent<T>();  // its wake handler runs here and usually stores it
            instance_ = go ? go->GetComponent<T>() : rt::Ref<T>();
            if (!instance_) rt::Log::Error("Problem during the creation of " + fullName);
        }
        return instance_;
    }

    // True when Instance (which may create the temporary one) is this component.
    bool IsValid() const { return Instance().get() == static_cast<const T*>(this); }
    void Idle() {}

protected:
    // A duplicate logs an error and destroys itself (its object stays); otherwise this becomes
    // the instance and Init runs. Subclasses that override it call it first.
    void Awake() override {
        if (instance_ && instance_.get() != static_cast<T*>(this)) {
            rt::Log::Error("Destory for SingletonComponent");
            rt::Destroy(rt::RefOf<rt::Component>(this));
            return;
        }
        instance_ = rt::RefOf(static_cast<T*>(this));
        Init();
    }
    // Set-up hook, called once the component is the instance.
    virtual void Init() {}
    // Subclasses that override it call it too.
    void OnApplicationQuit() override { instance_.reset(); }

private:
    static inline rt::Ref<T> instance_;
};
