#pragma once
// Colour fades, spin and visibility of scene objects.
//
// The colour target of an object is, in this order: its sprite, its text mesh, or its renderer's
// own material instance when the renderer's shared material has the "_Color" property. An object
// without a renderer or whose renderer has no shared material has none.
// Fades and spins are ordinary tweens, linked to the object (they die quietly with it) and
// targeted at the colour target (the transform for Round), so a new fade first completes the
// running one of the same target, without its callbacks.
#include <functional>
#include <memory>

#include "runtime/render/Material.h"
#include "runtime/kernel/Object.h"
#include "runtime/tween/Tween.h"
#include "util/ObjectExt.h"

namespace rt {
class SpriteRenderer;
class TextMesh;
}  // namespace rt

namespace VHCommon {

class ColoredObject {
public:
    enum class Kind { None, Sprite, TextMesh, Material };

    ColoredObject() = default;
    static ColoredObject OfSprite(const rt::Ref<rt::SpriteRenderer>& s);
    static ColoredObject OfTextMesh(const rt::Ref<rt::TextMesh>& t);
    static ColoredObject OfMaterial(std::shared_ptr<rt::Material> m);

    Kind kind() const { return kind_; }
    explicit operator bool() const { return kind_ != Kind::None; }
    // The colour ("color" of a sprite or text mesh, "_Color" of a material); clear when gone.
    rt::Color color() const;
    void SetColor(rt::Color c) const;
    // The identity tweens of this target are filed under.
    const void* target() const;

    const rt::Ref<rt::SpriteRenderer>& sprite() const { return sprite_; }
    const rt::Ref<rt::TextMesh>& textMesh() const { return text_; }
    const std::shared_ptr<rt::Material>& material() const { return material_; }

private:
    Kind kind_ = Kind::None;
    rt::Ref<rt::SpriteRenderer> sprite_;
    rt::Ref<rt::TextMesh> text_;
    std::shared_ptr<rt::Material> material_;
};

class SceneObjectExt2 {
public:
    // The object's colour target, or none ("FindColoredObject Fail : <name>" logged when it has
    // a renderer with a material but nothing to colour).
    static ColoredObject FindColoredObject(const rt::Ref<rt::GameObject>& go);
    // Shows the target at alpha 0 at once and tweens it to targetAlpha; activates the object when
    // the tween starts; onComplete at the end. None (and a warning) without a colour target.
    static rt::Tween FadeIn(const rt::Ref<rt::GameObject>& go, float duration, float targetAlpha,
                            std::function<void()> onComplete = {});
    // Tweens the target's alpha to 0; then Deactivate(go, deActivate, onComplete).
    static rt::Tween FadeOut(const rt::Ref<rt::GameObject>& go, float duration, bool deActivate,
                             std::function<void()> onComplete = {});
    // Turns the object `count` full turns about z (clockwise: negative angles), linearly, over
    // dur seconds; a negative dur repeats a turn of -dur seconds without end.
    static rt::Tween Round(const rt::Ref<rt::GameObject>& go, int32_t count, float dur, bool clockwise);
    // Enables the renderer and activates the object.
    static void Activate(const rt::Ref<rt::GameObject>& go);
    // Deactivates the object (deactive) or disables its renderer; then onComplete. Nothing at all
    // for a none object.
    static void Deactivate(const rt::Ref<rt::GameObject>& go, bool deactive, std::function<void()> onComplete = {});
    // Puts the object's lower edge pixelOffset screen pixels above the bottom of the main
    // camera's view (local y; x and z kept). Nothing (a warning) without a main camera.
    static void PositionFromBottom(const rt::Ref<rt::GameObject>& go, float pixelOffset);

    // The same member access by name as Vornhale::SceneObjectExt::GetPropValue / SetPropValue.
    template <class T, class S>
    static T GetPropValue(const S& target, std::string_view name) {
        return Vornhale::member_detail::GetFieldOrProperty<T>(target, name);
    }
    template <class T, class S>
    static void SetPropValue(S& target, std::string_view name, const T& val) {
        Vornhale::member_detail::SetFieldAndProperty(target, name, val);
    }
};

}  // namespace VHCommon
