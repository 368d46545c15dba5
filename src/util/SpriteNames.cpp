/*
 * Flattens the sprite name tables into one list of collection and name pairs, table by table. A
 * table is listed only if it has an add call here, so a new one needs its own line.
 */
#include "util/SpriteNames.h"

namespace plk::SpriteNames {

std::vector<Ref> All() {
    std::vector<Ref> out;
    auto add = [&out](std::string_view collection, const auto& names) {
        // Repeated names are kept: "coin" comes from COIN and again from REWARD_POPUPS.
        for (std::string_view n : names) out.push_back({collection, n});
    };
    add(BALL, BUBBLE);
    add(BALL, BUBBLE_HALF);
    add(BALL, BUBBLE_GHOST);
    add(BALL, LEVEL_EDITOR);
    add(BALL, std::array{BUBBLE_GHOST_ANY});
    add(BALL, BUBBLE_WOOD);
    add(BALL, BUBBLE_SPECIAL);
    // The same names exist in two collections, so the colour bubbles are listed for UI as well as
    // for Ball.
    add(UI, BUBBLE);
    add(UI, QUEST_BOOSTER_GOAL);
    add(UI, std::array{COIN, SHOOTER, AIM_DOT, MASCOT, XMAS_DECO});
    add(UI, PLAY_HUD);
    add(UI, LEVEL_MAP);
    add(UI, SPECIAL_BALL);
    add(UI, COIN_PRIZE);
    add(UI, GIFT_BOX);
    add(UI, PLUS_MINUS);
    add(UI, LEVEL_BALL);
    add(UI, MAP_OVERLAY);
    add(UI, LEVEL_EGG);
    add(UI, PARTICLE_LINE);
    add(UI, PACK_ICON);
    add(UI, DIGIT);
    add(UI, STAR);
    add(UI, MUSIC_ICON);
    add(UI, SOUND_ICON);
    add(UI, NOTICE_ICON);
    add(UI, SETTINGS_TITLE);
    add(UI, POPUP_BACKGROUND);
    add(UI, PANEL);
    add(UI, BUTTON);
    add(UI, ICON);
    add(UI, CONSENT);
    add(UI, SHOP);
    add(UI, std::array{CHALLENGE_BALL_LOCK});
    add(UI, OFFERS);
    add(UI, REWARD_POPUPS);
    add(TUTORIAL, TUTORIAL_PICTURE);
    add(EFFECTS, EFFECT);
    add(BACKGROUNDS, BACKGROUND);
    return out;
}

}  // namespace plk::SpriteNames
