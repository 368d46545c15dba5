#pragma once
// The pieces the shop's popups share in their layouts (the store popups and the free-coins
// popup): the card with its ribbon title and close corner, and the balance bar.
#include <string>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"

namespace Liveops::ShopKit {

// The balance bar: its icon (where coins land), the count, and the "+" that sends
// `storeMessage` to the member (none: no "+").
struct CoinBar {
    rt::Ref<rt::SpriteRenderer> icon;
    rt::Ref<rt::TextMesh> count;
};
CoinBar MakeCoinBar(const rt::Ref<rt::GameObject>& parent, const rt::Ref<rt::GameObject>& member, rt::Vec3 at,
                    const char* storeMessage);

// A popup with its own coin counter at the top of the screen covers the map's top bar with a
// strip of the same size, so that the player sees one counter, not two half hidden.
void CoverTopBar(const rt::Ref<rt::GameObject>& body);

// The card a shop popup stands on: the panel of `size` centred at `centreY`, the ribbon with the
// title along its top edge, the close corner (sending `closeMessage`) and the Christmas
// decoration (shown while it is Christmas).
struct Card {
    rt::Ref<rt::GameObject> panel;
    rt::Ref<rt::TextMesh> title;
    rt::Ref<rt::GameObject> xmasDeco;
};
Card MakeCard(const rt::Ref<rt::GameObject>& body, const rt::Ref<rt::GameObject>& member, rt::Vec2 size, float centreY,
              const std::string& title, const char* closeMessage);

}  // namespace Liveops::ShopKit
