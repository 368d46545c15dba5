#pragma once
// Reusable scene objects by template name, so that views and effects that come and go many
// times a second are created once and recycled. Names are compared in lower case.
//
// A caller takes an object with GetItem and gives it back with Abandon. A given-back object
// becomes free at the next step of the pool's recycling routine (once per frame, on the shared
// routine runner); until then a GetItem for that name makes a new object. Clear, which the
// engine-scene change calls, destroys every pooled object and forgets every template.
//
// Templates come from the runtime's template registry (rt::Templates): the names listed in the
// settings object "VHPoolSetting" are registered at first use; any other name is looked up as
// templatePath + "/" + the lower-case name (the lower-case name alone when templatePath is empty).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pool/VHRecycler.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"

class VHPool {
public:
    static constexpr const char* SETTINGS_NAME = "VHPoolSetting";

    // Settings.
    std::vector<std::string> templates;
    std::string templatePath;

    // A free object of that name, or a new one (named as given), placed under `parent` (keeping
    // its world position), active and OCCUPIED. None, with an error naming it, when no template
    // of that name exists.
    static rt::Ref<rt::GameObject> GetItem(std::string_view itemName, const rt::Ref<rt::GameObject>& parent = {});
    template <class T>
    static rt::Ref<T> GetItem(std::string_view itemName, const rt::Ref<rt::GameObject>& parent = {}) {
        auto go = GetItem(itemName, parent);
        return go ? go->GetComponent<T>() : rt::Ref<T>();
    }
    // Gives the object back: ABANDONED, queued for the recycling routine, deactivated. Giving back
    // an object that is not handed out does nothing (a warning).
    static void Abandon(const rt::Ref<rt::GameObject>& obj);
    // Creates inactive free objects ("name_0", "name_1", ...) until the name has `count` in all.
    static void WarmUpItem(std::string_view itemName, int32_t count);
    static bool Contains(std::string_view itemName);
    // Objects that are not free (handed out, waiting for the routine, or activated by someone),
    // of one name or, without a name, of every name, list by list in creation order.
    static std::vector<rt::Ref<rt::GameObject>> GetUsingItems();
    static std::vector<rt::Ref<rt::GameObject>> GetUsingItems(std::string_view itemName);
    template <class T>
    static std::vector<rt::Ref<rt::GameObject>> GetUsingItems(std::string_view itemName) {
        return Filter<T>(GetUsingItems(itemName));
    }
    template <class T>
    static std::vector<rt::Ref<rt::GameObject>> GetUsingItems() {
        return Filter<T>(GetUsingItems());
    }
    static bool IsOccupied(const rt::Ref<rt::GameObject>& obj);
    // Destroys every pooled object and forgets every template (the start-up list is not
    // registered again during the run).
    static void Clear();
    // Destroys every pooled object and keeps the templates; nothing without a pool.
    static void ClearPool();

    // The template registered under the name (its registry name), registering templatePath + "/" +
    // the name as spelt when unknown; empty when that template does not exist.
    std::string GetMold(std::string_view itemName);

    static VHPool& Instance();
    static bool HasInstance();
    // Number of objects ever created for the name and still held (tests, diagnostics).
    static size_t Count(std::string_view itemName);
    // Drops the pool and its start-up flag (tests).
    static void Reset();

    static std::string Lower(std::string_view s);

private:
    struct Mold {
        std::string templateName;  // key in rt::Templates; empty when absent
    };
    struct List {
        std::string name;  // lower case
        std::vector<rt::Ref<VHRecycler>> items;
        // Every object before this index is known not to be PREPARED, so the walk for a free
        // object starts here. Lowered whenever the pool makes an object PREPARED.
        size_t firstCandidate = 0;
    };
    struct Queued {
        rt::Ref<VHRecycler> recycler;
        size_t list;
        size_t slot;
    };

    template <class T>
    static std::vector<rt::Ref<rt::GameObject>> Filter(std::vector<rt::Ref<rt::GameObject>> in) {
        std::vector<rt::Ref<rt::GameObject>> out;
        for (auto& g : in)
            if (g && g->GetComponent<T>()) out.push_back(g);
        return out;
    }

    void Startup();
    void EnsureRoutine();
    void Drain();
    static rt::Task RecycleRoutine();
    std::string TemplateKey(const std::string& lowerName) const;
    const Mold* CheckMold(const std::string& lowerName);
    void Register(const std::string& lowerName, Mold mold);
    List* FindList(std::string_view lowerName);
    static void AppendUsing(const List& list, std::vector<rt::Ref<rt::GameObject>>& out);
    rt::Ref<VHRecycler> Create(const Mold& mold, std::string_view lowerName, std::string name);
    void DestroyAll();

    std::unordered_map<std::string, Mold> molds_;
    std::vector<List> pools_;                            // in registration order
    std::unordered_map<std::string, size_t> poolIndex_;  // lower-case name -> index in pools_
    std::deque<Queued> prepareQueue_;
    rt::Routine routine_;
};
