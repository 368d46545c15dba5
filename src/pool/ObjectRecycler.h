#pragma once
// A plain recycler of the instances of one template: the first inactive instance is handed out,
// or a new one when every instance is in use. Simpler than VHPool: no states, no names, no
// frame delay; an instance is free as soon as it is inactive.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"

using ObjectRecuyclerChangedEventHandler = std::function<void(int32_t available, int32_t total)>;

class ObjectRecycler {
public:
    std::string objectToRecycle;  // template name in rt::Templates
    int32_t totalObjectsAtStart = 0;
    rt::Ref<rt::GameObject> parent;
    std::vector<rt::Ref<rt::GameObject>> objectList;  // every instance created
    // Raised with the inactive count and the total after nextFree and freeObject.
    std::vector<ObjectRecuyclerChangedEventHandler> onObjectRecyclerChanged;

    ObjectRecycler() { Init(); }
    ObjectRecycler(std::string go, int32_t totalAtStart);

    // A new empty list, then totalAtStart inactive instances (under the parent when there is one).
    void Init(std::string go, int32_t totalAtStart, rt::Ref<rt::GameObject> newParent);
    void Init() { Init(objectToRecycle, totalObjectsAtStart, parent); }
    void Init(rt::Ref<rt::GameObject> newParent) { Init(objectToRecycle, totalObjectsAtStart, std::move(newParent)); }

    // The first inactive instance, or a new one; activated. None when the template is missing.
    rt::Ref<rt::GameObject> nextFree();
    void freeObject(const rt::Ref<rt::GameObject>& obj);
    // Deactivates every instance, without the event.
    void freeAll();

private:
    rt::Ref<rt::GameObject> Make();
    void Raise() const;
};
