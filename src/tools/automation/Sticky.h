#pragma once
// QTR::Sticky gives its object a stable element id that survives runs: the scenes place it where
// a test driver needs to find an object again by the same id.
//
// One placed while a scene is built (Place) is safe: its GUID comes with the scene. One added
// while the game runs is unsafe and draws a new GUID on its first frame, so its id differs on
// every run. Its id: "QTR-", "UNSAFE-" for an unsafe one, and the GUID.
#include <string>

#include "runtime/kernel/Object.h"

namespace QTR {

class Sticky : public rt::Component {
    RT_COMPONENT(Sticky, rt::Component, "QTR.Sticky")
public:
    static constexpr const char* kTwoStickies =
        "QTR.Sticky Error - You cannot attach more than one Sticky component to a single game object.";

    static void Bind(rt::ClassBinder<Sticky>& b) {
        b.Field("m_sUniqueGuid", &Sticky::m_sUniqueGuid);
        b.Field("m_bUnsafe", &Sticky::m_bUnsafe);
        b.Property("Id", &Sticky::Id);
        b.Property("Path", &Sticky::Path);
        b.Property("Name", &Sticky::Name);
    }

    // Places a safe sticky on `object` while its scene is built: `guid` is the one the scene
    // keeps (a new one when empty), path and name are stored at once.
    static rt::Ref<Sticky> Place(rt::GameObject& object, std::string guid = {});

    std::string m_sUniqueGuid;
    bool m_bUnsafe = true;
    std::string m_sPath;
    std::string m_sName;

    std::string Id() const;
    std::string Path() const { return m_sPath; }
    std::string Name() const { return m_sName; }

protected:
    void Start() override;

private:
    void StorePlace();
};

// Test tools' helper: the object's component of type T, added when it has none.
namespace Extensions {
template <class T>
rt::Ref<T> EnsureComponent(rt::GameObject& object) {
    if (auto c = object.GetComponent<T>()) return c;
    return object.AddComponent<T>();
}
}  // namespace Extensions

}  // namespace QTR
