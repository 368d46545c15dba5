#pragma once
// Every sprite the game asks for by name: its collection ("sprites/<collection>.json") and its
// name there. Code takes sprite names from these tables instead of spelling them out, so this
// one list says what the art must hold; a test walks All() against the built atlases.
// A picture named by resource path in the views ("Ball/bbl_red") is collection "Ball", sprite
// "bbl_red".
#include <array>
#include <string_view>
#include <vector>

namespace plk::SpriteNames {

struct Ref {
    std::string_view collection;
    std::string_view sprite;
};

inline constexpr std::string_view BALL = "Ball";
inline constexpr std::string_view UI = "UI";
inline constexpr std::string_view EFFECTS = "Effects";
inline constexpr std::string_view TUTORIAL = "Tutorial";
inline constexpr std::string_view BACKGROUNDS = "Backgrounds";

// Bubble pictures (collection Ball), indexed by colour value 0 to 5 (red, green, blue, orange,
// pink, sky).
inline constexpr std::array<std::string_view, 6> BUBBLE = {"bbl_red",    "bbl_green", "bbl_blue",
                                                           "bbl_orange", "bbl_pink",  "bbl_sky"};
// Upper halves of two-coloured bubbles, by colour (the sky one keeps its shipped spelling).
inline constexpr std::array<std::string_view, 6> BUBBLE_HALF = {"half_red_ball",    "half_green_ball",
                                                                "half_blue_ball",   "half_orange_ball",
                                                                "half_pink_ball",   "hlaf_sky_ball"};
inline constexpr std::array<std::string_view, 6> BUBBLE_GHOST = {"bbl_ghost_red",    "bbl_ghost_green",
                                                                 "bbl_ghost_blue",   "bbl_ghost_orange",
                                                                 "bbl_ghost_pink",   "bbl_ghost_sky"};
inline constexpr std::string_view BUBBLE_GHOST_ANY = "ghost";  // the ghost of the random colour
// Wood by remaining strength 0 to 2.
inline constexpr std::array<std::string_view, 3> BUBBLE_WOOD = {"bbl_wood_03", "bbl_wood_02", "bbl_wood_01"};
// The special-kind pictures in the order the bubble view loads them. bbl_morph, bbl_plus,
// bbl_minus and bbl_chain are drawn in front of the colour bubble of the inner layer.
inline constexpr std::array<std::string_view, 15> BUBBLE_SPECIAL = {
    "bbl_metal", "bbl_ice",   "bbl_spike", "bbl_morph",       "bbl_lightning",
    "bbl_bomb",  "bbl_rainbow", "bbl_beamshot", "bbl_chain",  "bbl_cloud",
    "bbl_switchspike", "bbl_plus", "bbl_minus", "bbl_magic",  "bbl_waterballoon"};

// Interface (collection UI).
// Quest goals by colour use the UI copies of BUBBLE; booster goals these.
inline constexpr std::array<std::string_view, 4> QUEST_BOOSTER_GOAL = {"icon_lightning", "icon_bomb", "icon_rainbow",
                                                                       "icon_beam"};
// Rewards: coins, and the boosters fire, beam, lightning, rainbow.
inline constexpr std::string_view COIN = "coin";
inline constexpr std::array<std::string_view, 4> SPECIAL_BALL = {"special_ball_1", "special_ball_2", "special_ball_3",
                                                                 "special_ball_4"};
inline constexpr std::array<std::string_view, 4> COIN_PRIZE = {"coin_1", "coin_2", "coin_3", "coin_day1"};
inline constexpr std::array<std::string_view, 3> GIFT_BOX = {"red_gift", "purple_gift", "yellow_gift"};
inline constexpr std::array<std::string_view, 2> PLUS_MINUS = {"bbl_plus_2", "bbl_minus_2"};
// Map balls by slot: green, sky, blue, pink, red.
inline constexpr std::array<std::string_view, 5> LEVEL_BALL = {"obj_levelball_green", "obj_levelball_sky",
                                                               "obj_levelball_blue", "obj_levelball_pink",
                                                               "obj_levelball_red"};
// Map level buttons: locked, open, cleared.
inline constexpr std::array<std::string_view, 3> LEVEL_EGG = {"egg_locked", "egg_open", "egg_cleared"};
inline constexpr std::array<std::string_view, 4> PARTICLE_LINE = {"particle_line01", "particle_line02",
                                                                  "particle_line03", "particle_line04"};
inline constexpr std::array<std::string_view, 3> PACK_ICON = {"icon_rookiepack", "icon_expertpack",
                                                              "icon_masterpack"};
inline constexpr std::array<std::string_view, 10> DIGIT = {"num_0", "num_1", "num_2", "num_3", "num_4",
                                                           "num_5", "num_6", "num_7", "num_8", "num_9"};
// Stars: full and empty, big and small.
inline constexpr std::array<std::string_view, 4> STAR = {"star_full", "star_empty", "star_small_full",
                                                         "star_small_empty"};
// Switch icons of the settings popup, each [0] off and [1] on.
inline constexpr std::array<std::string_view, 2> MUSIC_ICON = {"icon_music_off", "icon_music_on"};
inline constexpr std::array<std::string_view, 2> SOUND_ICON = {"icon_sound_off", "icon_sound_on"};
inline constexpr std::array<std::string_view, 2> NOTICE_ICON = {"icon_notice_off", "icon_notice_on"};
// Title art of the settings popup: [0] pause, [1] settings.
inline constexpr std::array<std::string_view, 2> SETTINGS_TITLE = {"title_pause", "title_settings"};
// Background pictures of the ready popup.
inline constexpr std::array<std::string_view, 3> POPUP_BACKGROUND = {"popup_bg_0", "popup_bg_1", "popup_bg_2"};
// Nine-slice panels, bars and buttons.
inline constexpr std::array<std::string_view, 9> PANEL = {"panel",  "panel_blue",     "panel_dark",
                                                          "panel_inner", "ribbon",    "bar_bg",
                                                          "bar_fill", "bar_fill_green", "white"};
inline constexpr std::array<std::string_view, 11> BUTTON = {
    "btn_green", "btn_blue", "btn_orange", "btn_red", "btn_purple", "btn_yellow", "btn_gray",
    "btn_round_green", "btn_round_blue", "btn_round_red", "btn_round_orange"};
inline constexpr std::array<std::string_view, 14> ICON = {
    "heart",     "icon_moves", "icon_settings", "icon_lock",  "icon_close", "icon_back",  "icon_play",
    "icon_pause", "icon_plus", "icon_shop",     "icon_fire",  "banner_10moves", "arrow", "finger"};
// Play screen.
inline constexpr std::string_view SHOOTER = "shooter";
inline constexpr std::string_view AIM_DOT = "aim_dot";
inline constexpr std::string_view MASCOT = "mascot";

// Tutorial card pictures (collection Tutorial); "level_1" is a card's default.
inline constexpr std::array<std::string_view, 15> TUTORIAL_PICTURE = {
    "level_1",
    "bubble-tutorial",
    "metal-bubble-tutorial",
    "rainbowbubble-tutorial",
    "tutorial-lightning",
    "frozen-bubble-tutorial",
    "portalbubblepurple-tutorial",
    "portalbubble-tutorial",
    "question-bubble-tutorial",
    "character-bubble-tutorial",
    "cloud-bubble-tutorial",
    "earth-bubble-tutorial",
    "minus-bubble-tutorial",
    "plus-bubble-tutorial",
    "two-color-bubble-tutorial"};

// Board effects (collection Effects).
inline constexpr std::array<std::string_view, 17> EFFECT = {
    "fx_glow",      "fx_ring",        "fx_sparkle",     "fx_star",       "fx_dot",     "fx_smoke",
    "fx_cloud_puff", "fx_ice_shard",  "fx_wood_chip",   "fx_metal_shard", "fx_chain_link", "fx_flame",
    "fx_bolt",      "fx_beam",        "fx_paint_splash", "aim_dot",      "trail"};

// Screen backgrounds (collection Backgrounds), portrait 720 x 1280.
inline constexpr std::array<std::string_view, 4> BACKGROUND = {"bg_play", "bg_map", "bg_loading", "bg_challenge"};

// Every name above with its collection.
std::vector<Ref> All();

// Ready popups (collection UI): the ready card's Christmas decoration.
inline constexpr std::string_view XMAS_DECO = "xmas_deco";

}  // namespace plk::SpriteNames

// Play screen HUD (collection UI): the booster buttons' backing, count badge and unlimited mark,
// the bars behind the top and bottom of the screen, the clear banner and its firework.
namespace plk::SpriteNames {
inline constexpr std::string_view HUD_BOOSTER_BG = "hud_booster_bg";
inline constexpr std::string_view HUD_COUNT_BADGE = "hud_badge";
inline constexpr std::string_view HUD_UNLIMITED = "hud_unlimited";
inline constexpr std::string_view HUD_BAR = "hud_bar";
inline constexpr std::string_view HUD_CLEAR_BANNER = "banner_clear";
inline constexpr std::string_view HUD_FIREWORK = "hud_firework";
inline constexpr std::array<std::string_view, 6> PLAY_HUD = {HUD_BOOSTER_BG, HUD_COUNT_BADGE, HUD_UNLIMITED,
                                                             HUD_BAR,        HUD_CLEAR_BANNER, HUD_FIREWORK};
}  // namespace plk::SpriteNames

// Level map.
namespace plk::SpriteNames {
// The path's stepping stones, the current level's halo and the top bar's Christmas snow (UI).
inline constexpr std::string_view MAP_PATH_DOT = "map_path_dot";
inline constexpr std::string_view MAP_CURRENT = "map_current";
inline constexpr std::string_view MAP_SNOW = "map_snow";
inline constexpr std::array<std::string_view, 3> LEVEL_MAP = {MAP_PATH_DOT, MAP_CURRENT, MAP_SNOW};
}  // namespace plk::SpriteNames

// Map overlay (collection UI): the side icons of the time-limited features.
namespace plk::SpriteNames {
inline constexpr std::string_view OVERLAY_SPECIAL_OFFER = "icon_special_offer";
inline constexpr std::string_view OVERLAY_HOLIDAY_PACK = "icon_holiday_pack";
inline constexpr std::string_view OVERLAY_WEEKEND_SALE = "icon_weekend_sale";
inline constexpr std::string_view OVERLAY_WEEKEND_QUEST = "icon_weekend_quest";
inline constexpr std::string_view OVERLAY_CHALLENGE = "icon_challenge";
inline constexpr std::string_view OVERLAY_LUCKY_SPIN = "icon_lucky_spin";
inline constexpr std::array<std::string_view, 6> MAP_OVERLAY = {OVERLAY_SPECIAL_OFFER, OVERLAY_HOLIDAY_PACK,
                                                                OVERLAY_WEEKEND_SALE,  OVERLAY_WEEKEND_QUEST,
                                                                OVERLAY_CHALLENGE,     OVERLAY_LUCKY_SPIN};
}  // namespace plk::SpriteNames

// Privacy consent (collection UI): the consent dialogs' tick box and its tick.
namespace plk::SpriteNames {
inline constexpr std::string_view CONSENT_CHECK_BOX = "consent_check_box";
inline constexpr std::string_view CONSENT_CHECK_MARK = "consent_check_mark";
inline constexpr std::array<std::string_view, 2> CONSENT = {CONSENT_CHECK_BOX, CONSENT_CHECK_MARK};
}  // namespace plk::SpriteNames

// Shop (collection UI): the coin store's remove-ads badge and the chest of its biggest coin pack.
namespace plk::SpriteNames {
inline constexpr std::string_view SHOP_NO_ADS = "icon_noads";
inline constexpr std::string_view SHOP_COIN_CHEST = "coin_chest";
inline constexpr std::array<std::string_view, 2> SHOP = {SHOP_NO_ADS, SHOP_COIN_CHEST};
}  // namespace plk::SpriteNames

// Weekly challenge (collection UI): the ball of a locked slot.
namespace plk::SpriteNames {
inline constexpr std::string_view CHALLENGE_BALL_LOCK = "obj_levelball_lock";
}  // namespace plk::SpriteNames

// Offer popups (collection UI): the master bundle's coin heap and the tick of its "don't show again" box.
namespace plk::SpriteNames {
inline constexpr std::string_view OFFER_COIN_HEAP = "coin_4";
inline constexpr std::string_view OFFER_CHECK = "icon_check";
inline constexpr std::array<std::string_view, 2> OFFERS = {OFFER_COIN_HEAP, OFFER_CHECK};
}  // namespace plk::SpriteNames

// Level editor (collection Ball, bubble size): a board cell's background, and the marks of the
// random colour and of the random pair on the palette and the board.
namespace plk::SpriteNames {
inline constexpr std::string_view EDITOR_TILE = "editor_tile";
inline constexpr std::string_view EDITOR_RANDOM = "editor_random";
inline constexpr std::string_view EDITOR_RANDOM_DUO = "editor_random_duo";
inline constexpr std::array<std::string_view, 3> LEVEL_EDITOR = {EDITOR_TILE, EDITOR_RANDOM, EDITOR_RANDOM_DUO};
}  // namespace plk::SpriteNames

// Lucky spin and daily reward calendar (collection UI): the wheel, its pointer and hub, the
// video badge of the buttons that play a rewarded video, the calendar's check mark, and the
// pictures of the wheel's slots and the fly-in's coin.
namespace plk::SpriteNames {
inline constexpr std::string_view SPIN_WHEEL = "spin_wheel";
inline constexpr std::string_view SPIN_POINTER = "spin_pointer";
inline constexpr std::string_view SPIN_HUB = "spin_hub";
inline constexpr std::string_view SPIN_VIDEO = "icon_video";
inline constexpr std::string_view SPIN_TOP_COIN = "coin_day1";
inline constexpr std::string_view DAILY_CHECK = "icon_check";
inline constexpr std::array<std::string_view, 14> REWARD_POPUPS = {
    SPIN_WHEEL, SPIN_POINTER,  SPIN_HUB,         SPIN_VIDEO,       DAILY_CHECK,      "coin_3",         "coin_2",
    "coin_1",   SPIN_TOP_COIN, "special_ball_1", "special_ball_2", "special_ball_3", "special_ball_4", "coin"};
}  // namespace plk::SpriteNames
