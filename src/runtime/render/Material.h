#pragma once
// Materials: a name, a shader name, named colour properties and a main texture.
//
// A new material has the main colour property "_Color" (white), like the engine's default sprite
// and unlit shaders; a material made with `hasMainColor` false has no colour property at all
// (HasProperty("_Color") is false), which callers use to tell tintable surfaces apart.
// Materials are shared by reference (std::shared_ptr): changing a shared material changes every
// renderer that uses it. Renderer::material() makes a renderer's own copy (see Renderer.h).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/kernel/Math.h"

namespace rt {

class Texture2D;

class Material {
public:
    static constexpr const char* kMainColor = "_Color";

    explicit Material(std::string name = "Default-Material", std::string shader = "Sprites/Default",
                      bool hasMainColor = true);
    // A copy of another material (properties and texture reference), for instances.
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    static std::shared_ptr<Material> Create(std::string name = "Default-Material");

    // The material of that name shared by the whole program (made on first use), for named
    // application materials such as a fade plane's. Never none.
    static std::shared_ptr<Material> Shared(std::string_view name);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& shader() const { return shader_; }
    void SetShader(std::string s) { shader_ = std::move(s); }
    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int q) { renderQueue_ = q; }

    // The main colour ("_Color"). Reading it on a material without that property gives
    // Color::Clear(); writing it adds the property.
    Color color() const { return GetColor(kMainColor); }
    void SetColor(Color c) { SetColor(kMainColor, c); }

    bool HasProperty(std::string_view name) const;
    // Unknown names read as Color::Clear() (0, 0, 0, 0).
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color c);
    const std::vector<std::pair<std::string, Color>>& colorProperties() const { return colors_; }

    const std::shared_ptr<Texture2D>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { mainTexture_ = std::move(t); }

private:
    std::string name_;
    std::string shader_;
    int renderQueue_ = 3000;
    std::vector<std::pair<std::string, Color>> colors_;  // few entries: a flat list is fastest
    std::shared_ptr<Texture2D> mainTexture_;
};

}  // namespace rt
