/*
 * Hands out and takes back instances of one template, with the instance's own active flag as the
 * sole record of use. Make appends each new instance to the list, and nextFree walks that list
 * from the oldest. A holder that deactivates its instance by any route has thereby given it back
 * and must stop using it.
 */
#include "pool/ObjectRecycler.h"

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"

ObjectRecycler::ObjectRecycler(std::string go, int32_t totalAtStart) { Init(std::move(go), totalAtStart, {}); }

void ObjectRecycler::Init(std::string go, int32_t totalAtStart, rt::Ref<rt::GameObject> newParent) {
    objectList.clear();
    objectToRecycle = std::move(go);
    totalObjectsAtStart = totalAtStart;
    parent = std::move(newParent);
    if (objectToRecycle.empty()) return;
    for (int32_t i = 0; i < totalAtStart; ++i) {
        auto obj = Make();
        // A missing template would fail the same way each time, so with 10 asked for the loop
        // stops after one logged error.
        if (!obj) return;
        obj->SetActive(false);
    }
}

rt::Ref<rt::GameObject> ObjectRecycler::Make() {
    auto obj = rt::Templates::Instantiate(objectToRecycle);
    if (!obj) {
        rt::Log::Error("ObjectRecycler : no template " + objectToRecycle);
        return {};
    }
    if (parent) obj->SetParent(parent, true);
    objectList.push_back(obj);
    return obj;
}

rt::Ref<rt::GameObject> ObjectRecycler::nextFree() {
    rt::Ref<rt::GameObject> found;
    for (const auto& o : objectList)
        if (o && !o->activeSelf()) {
            found = o;
            break;
        }
    if (!found) found = Make();
    if (!found) return {};
    // Activated before Raise counts, so with 3 instances, all free, the handlers are told 2 of 3.
    found->SetActive(true);
    Raise();
    return found;
}

void ObjectRecycler::freeObject(const rt::Ref<rt::GameObject>& obj) {
    if (!obj) return;
    obj->SetActive(false);
    Raise();
}

void ObjectRecycler::freeAll() {
    for (const auto& o : objectList)
        if (o) o->SetActive(false);
}

void ObjectRecycler::Raise() const {
    if (onObjectRecyclerChanged.empty()) return;
    int32_t available = 0;
    for (const auto& o : objectList)
        if (o && !o->activeSelf()) ++available;
    const auto total = static_cast<int32_t>(objectList.size());
    auto handlers = onObjectRecyclerChanged;  // a handler may add or remove handlers
    for (const auto& h : handlers)
        if (h) h(available, total);
}
