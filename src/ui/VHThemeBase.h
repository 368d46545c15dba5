#pragma once
// The themed components: each applies its item for a theme name (see VHTheme.h).
//  - VHThemeDefault: visibility and offset only.
//  - VHThemeText, VHThemeGLIMText: also the text mesh's colour.
//  - VHThemeSprite: also the sprite's colour and image (unless dontChangeSprite).
//  - VHThemeColorUpDown: also the press tint's up and down colours (the tint implements
//    IThemeTint and hears "OnChangeTheme" to re-read them).
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "ui/VHTheme.h"

// What a press tint offers the theme: its two colours.
class IThemeTint {
public:
    virtual ~IThemeTint() = default;
    virtual void SetThemeColors(rt::Color upColor, rt::Color downColor) = 0;
};

class VHThemeBase : public rt::Component {
    RT_COMPONENT(VHThemeBase, rt::Component, "VHThemeBase")
public:
    bool useOffset = false;
    rt::Vec3 orgPos{};

    const std::string& ThemeName() const { return themeName_; }
    bool hasThemeName() const { return hasThemeName_; }

    virtual std::vector<std::shared_ptr<ThemeItem>> ThemeItems() const = 0;
    virtual void SetThemeItems(const std::vector<std::shared_ptr<ThemeItem>>& items) = 0;
    virtual rt::Color Color() const { return rt::Color::Clear(); }
    virtual void SetColor(rt::Color) {}
    // Whether the component found and applied its item.
    virtual bool Change(const std::string& themeName);
    virtual void ResetTheme();
    std::shared_ptr<ThemeItem> GetThemeItem(const std::string& themeName) const;

protected:
    void Awake() override;
    void OnEnable() override { VHTheme::Instance().Register(*this); }
    void OnDestroy() override { VHTheme::Instance().Unregister(*this); }
    virtual void OnWake() {}

private:
    std::string themeName_;
    bool hasThemeName_ = false;
};

class VHThemeDefault : public VHThemeBase {
    RT_COMPONENT(VHThemeDefault, VHThemeBase, "VHThemeDefault")
public:
    std::vector<std::shared_ptr<ThemeItem>> themeItems;
    std::vector<std::shared_ptr<ThemeItem>> ThemeItems() const override { return themeItems; }
    void SetThemeItems(const std::vector<std::shared_ptr<ThemeItem>>& items) override { themeItems = items; }
};

class VHThemeText : public VHThemeBase {
    RT_COMPONENT(VHThemeText, VHThemeBase, "VHThemeText")
public:
    std::vector<std::shared_ptr<ThemeItem>> themeItems;
    rt::Ref<rt::TextMesh> textMesh;
    std::vector<std::shared_ptr<ThemeItem>> ThemeItems() const override { return themeItems; }
    void SetThemeItems(const std::vector<std::shared_ptr<ThemeItem>>& items) override { themeItems = items; }
    rt::Color Color() const override { return textMesh ? textMesh->color() : rt::Color::Clear(); }
    void SetColor(rt::Color c) override {
        if (textMesh) textMesh->SetColor(c);
    }

protected:
    void OnWake() override { textMesh = GetComponent<rt::TextMesh>(); }
};

class VHThemeGLIMText : public VHThemeText {
    RT_COMPONENT(VHThemeGLIMText, VHThemeText, "VHThemeGLIMText")
};

class VHThemeSprite : public VHThemeBase {
    RT_COMPONENT(VHThemeSprite, VHThemeBase, "VHThemeSprite")
public:
    std::vector<std::shared_ptr<ThemeItemSprite>> themeItems;
    bool dontChangeSprite = false;
    rt::Ref<rt::SpriteRenderer> sprite;
    std::vector<std::shared_ptr<ThemeItem>> ThemeItems() const override;
    // An element of another kind becomes none.
    void SetThemeItems(const std::vector<std::shared_ptr<ThemeItem>>& items) override;
    rt::Color Color() const override { return sprite ? sprite->color() : rt::Color::Clear(); }
    void SetColor(rt::Color c) override {
        if (sprite) sprite->SetColor(c);
    }
    bool Change(const std::string& themeName) override;

protected:
    void OnWake() override { sprite = GetComponent<rt::SpriteRenderer>(); }
};

class VHThemeColorUpDown : public VHThemeBase {
    RT_COMPONENT(VHThemeColorUpDown, VHThemeBase, "VHThemeColorUpDown")
public:
    std::vector<std::shared_ptr<ThemeItemColorUpDown>> themeItems;
    rt::Ref<rt::Component> colorUpDown;
    std::vector<std::shared_ptr<ThemeItem>> ThemeItems() const override;
    void SetThemeItems(const std::vector<std::shared_ptr<ThemeItem>>& items) override;
    bool Change(const std::string& themeName) override;

protected:
    void OnWake() override;
};
