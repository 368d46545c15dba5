/*
 * Builds the layer objects on waking and then opens and hides menus on them. LoadedUI maps a name
 * to its instance for reuse, while OpenedUI keeps a list per layer of what is open; its positions
 * match UILayerParents and the UILayer values. Opening sets the object's place among its siblings,
 * runs the menu's Init and then lists it; closing takes it off the list before calling its Close.
 * The search helpers at the end work on any object tree.
 */
#include "ui/CanvasManager.h"

#include <algorithm>
#include <cctype>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for most negative values, which a plain char can hold, hence the
    // cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

rt::Ref<rt::GameObject> StretchedChild(const char* name, const rt::Ref<rt::GameObject>& parent) {
    auto go = rt::GameObject::Create(name, parent);
    CanvasManager::SetStretchAll(*rt::RectTransform::Of(*go));
    return go;
}
}  // namespace

void CanvasManager::SetStretchAll(rt::RectTransform& rect) {
    rect.transform().SetLocalScale({1, 1, 1});
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
}

void CanvasManager::Awake() {
    auto ui = StretchedChild("UI", gameObjectRef());
    // The order must match UILayer, whose numbers index both vectors.
    for (const char* layer : {"Menu", "Popup", "Top"}) {
        UILayerParents.push_back(StretchedChild(layer, ui));
        OpenedUI.emplace_back();
    }
    if (dontDestroyOnLoad) {
        // The first persistent manager stays; one that wakes later destroys its own object.
        // Without the flag the newest manager takes over Ins.
        if (!Ins) {
            Ins = rt::RefOf(this);
            rt::DontDestroyOnLoad(gameObjectRef());
        } else if (Ins.get() != this) {
            rt::Destroy(gameObjectRef());
        }
    } else {
        Ins = rt::RefOf(this);
    }
}

void CanvasManager::Init(const std::string& firstOpenUI, const std::vector<rt::Value>& initParams,
                         const std::string& uiDataPath) {
    UIPath = uiDataPath;
    OpenUI(firstOpenUI, initParams, kTopIndex);
}

void CanvasManager::Place(rt::GameObject& go, int index, bool spaced) {
    // kTopIndex is a marker for the last sibling, not a position; other values are used as the
    // sibling index.
    if (index == kTopIndex) {
        go.SetAsLastSibling();
        return;
    }
    rt::Log::Info(spaced ? "OverrideIndex " + std::to_string(index) : std::string("OverrideIndex"));
    go.SetSiblingIndex(index);
}

rt::Ref<BaseUIMenu> CanvasManager::OpenUI(const std::string& name, const std::vector<rt::Value>& initParams,
                                          int overrideChildIndex) {
    rt::Ref<BaseUIMenu> menu;
    // An entry whose menu has been destroyed counts as missing, and a fresh instance replaces it.
    if (auto it = LoadedUI.find(name); it != LoadedUI.end() && it->second) {
        menu = it->second;
        menu->gameObject().SetActive(true);
        Place(menu->gameObject(), overrideChildIndex, false);
        menu->Init(initParams);
    } else {
        const std::string path = UIPath + name;
        auto instance = rt::Templates::Instantiate(path);
        if (!instance) {
            rt::Log::Error("CanvasManager.OpenUI : no menu template " + path);
            return {};
        }
        menu = instance->GetComponent<BaseUIMenu>();
        // -1 stands for no menu component, so one condition refuses both that and an unknown
        // layer.
        const int layer = menu ? static_cast<int>(menu->uiLayer) : -1;
        if (!menu || layer < 0 || layer >= static_cast<int>(UILayerParents.size()) || !UILayerParents[layer]) {
            rt::Log::Error(menu ? "CanvasManager.OpenUI : menu " + path + " has no layer " + std::to_string(layer)
                                : "CanvasManager.OpenUI : template " + path + " is not a menu");
            rt::DestroyImmediate(instance);
            return {};
        }
        instance->SetParent(UILayerParents[layer], false);
        // Stored before Init runs, so calls made from there can already find the instance.
        LoadedUI[name] = menu;
        Place(*instance, overrideChildIndex, true);
        menu->Init(initParams);
        if (!menu) return {};  // destroyed by its own Init
        menu->UIID = name;
    }
    const int layer = static_cast<int>(menu->uiLayer);
    if (layer >= 0 && layer < static_cast<int>(OpenedUI.size())) OpenedUI[layer].push_back(menu);
    return menu;
}

void CanvasManager::CloseUI(BaseUIMenu& ui) {
    const int layer = static_cast<int>(ui.uiLayer);
    if (layer >= 0 && layer < static_cast<int>(OpenedUI.size())) {
        auto& open = OpenedUI[layer];
        auto it = std::find_if(open.begin(), open.end(), [&](const auto& r) { return r.get() == &ui; });
        if (it != open.end()) {
            // Removed first, so a Close that opens or closes menus works on an up-to-date list.
            open.erase(it);
            ui.Close();
            return;
        }
    }
    rt::Log::Error("No Opened UI Name " + ui.UIID);
}

void CanvasManager::CloseUI(const std::string& name) {
    for (auto& open : OpenedUI)
        for (const auto& m : open)
            if (m && m->UIID == name) {
                // This erases from the list being walked, so the loop must not continue.
                CloseUI(*m);
                return;
            }
    rt::Log::Error("No Opened UI Name " + name);
}

rt::Ref<rt::GameObject> TransformFindExtensions::FindDeepChild(const rt::GameObject& aParent, std::string_view aName) {
    const std::string want = Lower(aName);
    for (const auto& child : aParent.children()) {
        if (!child) continue;
        if (Lower(child->name()) == want) return child;
        // A child's subtree is searched before its next sibling: for A holding B, followed by
        // another B, the inner B is returned.
        if (auto hit = FindDeepChild(*child, aName)) return hit;
    }
    return {};
}

std::vector<rt::Ref<rt::GameObject>> TransformFindExtensions::FindDeepChildsWithStartName(const rt::GameObject& aParent,
                                                                                        std::string_view startName) {
    const std::string want = Lower(startName);
    std::vector<rt::Ref<rt::GameObject>> out;
    for (const auto& child : aParent.children()) {
        if (!child) continue;
        // rfind from position 0 can match just at the start, so this is a prefix test; an empty
        // startName takes every direct child.
        if (Lower(child->name()).rfind(want, 0) == 0) {
            out.push_back(child);
            continue;
        }
        auto more = FindDeepChildsWithStartName(*child, startName);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}
