#pragma once
// The look of one booster button of the play screens: the booster's icon and background, a count
// badge or a plus sign, an unlimited mark and a lock. It decides nothing; the screen calls one
// of its two looks whenever the controller, the wallet or the level changes.
#include <cstdint>
#include <string>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"

class Item : public rt::Component {
    RT_COMPONENT(Item, rt::Component, "Item")
public:
    rt::Ref<rt::SpriteRenderer> item;
    rt::Ref<rt::SpriteRenderer> itemBg;
    rt::Ref<rt::SpriteRenderer> itemCountBg;
    rt::Ref<rt::TextMesh> itemCount;
    rt::Ref<rt::SpriteRenderer> itemPlus;
    rt::Ref<rt::SpriteRenderer> itemUnlimit;
    rt::Ref<rt::GameObject> itemLock;

    // The normal look: dimmed unless active; the unlimited mark, or the count badge / plus sign
    // and the lock of a booster not yet unlocked.
    void SetItemActive(bool isActive, bool isUnlock, bool isUnlimit, int32_t count);
    // An earned booster waiting to be used: full colour, no lock, plus sign or badge.
    void SetBooster();

    // A button under `parent` showing `icon`, whose tap sends `message` to `target`.
    static rt::Ref<Item> Build(const rt::Ref<rt::GameObject>& parent, const std::string& name, const std::string& icon,
                               rt::Vec3 at, const rt::Ref<rt::GameObject>& target, const std::string& message);
};
