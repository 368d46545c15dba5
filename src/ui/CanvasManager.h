#pragma once
// The canvas menu stack: menus are object templates named UIPath + name, opened on one of three
// layers (Menu, Popup, Top; a later layer draws over an earlier one) and closed by object or by
// name. A menu is instantiated once per name and afterwards only shown and hidden; its Init
// runs on every opening with the caller's parameters.
// A name without a template, a template without a menu, or a menu whose layer is not one of the
// three is refused with a logged error; nothing is left in the scene and no layer list is read
// past its end.
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/canvas/RectTransform.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"

enum class UILayer : int32_t { Menu = 0, Popup = 1, Top = 2 };

class BaseUIComp : public rt::Component {
    RT_COMPONENT(BaseUIComp, rt::Component, "BaseUIComp")
};

class BaseUIMenu : public BaseUIComp {
    RT_COMPONENT(BaseUIMenu, BaseUIComp, "BaseUIMenu")
public:
    UILayer uiLayer = UILayer::Menu;  // set on the template
    std::string UIID;                 // the name it was first opened by

    virtual void Init(const std::vector<rt::Value>& initParams) { (void)initParams; }
    virtual void Close() { gameObject().SetActive(false); }
    virtual void OnBackClick() {}
};

class CanvasManager : public rt::Component {
    RT_COMPONENT(CanvasManager, rt::Component, "CanvasManager")
public:
    static constexpr int kTopIndex = 99;
    static inline rt::Ref<CanvasManager> Ins;

    bool dontDestroyOnLoad = false;
    std::unordered_map<std::string, rt::Ref<BaseUIMenu>> LoadedUI;
    std::vector<std::vector<rt::Ref<BaseUIMenu>>> OpenedUI;
    std::vector<rt::Ref<rt::GameObject>> UILayerParents;
    std::string UIPath = "UI/";

    void Init(const std::string& firstOpenUI, const std::vector<rt::Value>& initParams, const std::string& uiDataPath);
    // The opened menu, or none when refused.
    rt::Ref<BaseUIMenu> OpenUI(const std::string& name, const std::vector<rt::Value>& initParams = {},
                               int overrideChildIndex = kTopIndex);
    void CloseUI(BaseUIMenu& ui);
    void CloseUI(const std::string& name);
    static void SetStretchAll(rt::RectTransform& rect);

protected:
    void Awake() override;

private:
    static void Place(rt::GameObject& go, int index, bool spaced);
};

// Deep searches of an object's descendants by name, ignoring letter case (ASCII).
class TransformFindExtensions {
public:
    // The first descendant (depth first, the parent itself never) named aName.
    static rt::Ref<rt::GameObject> FindDeepChild(const rt::GameObject& aParent, std::string_view aName);
    static rt::Ref<rt::GameObject> FindDeepChildLower(const rt::GameObject& aParent, std::string_view aName) {
        return FindDeepChild(aParent, aName);
    }
    // Descendants whose names start with startName; a hit's own children are not searched.
    static std::vector<rt::Ref<rt::GameObject>> FindDeepChildsWithStartName(const rt::GameObject& aParent,
                                                                          std::string_view startName);
};
