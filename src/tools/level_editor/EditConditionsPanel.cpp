/*
 * Draws the level conditions as an immediate-mode window that is rebuilt from EditLevelConditions
 * in every frame. Show registers a closure holding the scene handle and the panel's own state;
 * Draw then works out the docked rectangle and runs the four sections in order. Widgets write
 * straight into the conditions, and buttons call their commands within the same frame, which is
 * why each section limits its numbers before the buttons that use them. Without the toolkit, only
 * the three public functions remain and Show returns 0.
 */
#include "tools/level_editor/EditConditionsPanel.h"

#include "runtime/render/OverlayUI.h"
#include "runtime/render/Screen.h"
#include "tools/level_editor/EditLevelConditions.h"
#include "tools/level_editor/EditSceneHandler.h"

#if PLK_HAVE_IMGUI
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>
#endif

namespace EditConditionsPanel {

#if PLK_HAVE_IMGUI
namespace {

// The bubble colours a level can play with, by colour number, as the palette names them.
struct Shade {
    const char* name;
    ImVec4 rgb;
};
// The position in this array is the number stored in the level's colour and first-shot lists, so
// reordering the entries would change what existing numbers mean here: 2 is Blue.
const std::array<Shade, 6> kShades{{
    {"Red", {0.90f, 0.22f, 0.25f, 1}},
    {"Green", {0.30f, 0.78f, 0.32f, 1}},
    {"Blue", {0.25f, 0.48f, 0.95f, 1}},
    {"Orange", {0.98f, 0.62f, 0.15f, 1}},
    {"Pink", {0.92f, 0.42f, 0.78f, 1}},
    {"Sky", {0.35f, 0.82f, 0.95f, 1}},
}};

// The sign is tested before the cast, since -1 as size_t would be a huge index. Unknown numbers
// give "?".
const char* ShadeName(int32_t c) {
    return c >= 0 && c < static_cast<int32_t>(kShades.size()) ? kShades[static_cast<size_t>(c)].name : "?";
}

// What the panel keeps between frames beside the conditions: the two level numbers of swap and
// copy, which are the panel's own inputs and no condition of the level.
struct PanelState {
    int levelA = 1;
    int levelB = 2;
};

void Heading(const char* text) {
    ImGui::Spacing();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.8f, 0.16f, 1));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    ImGui::Separator();
}

// The full width between the content edges, wherever the cursor stands. GetContentRegionAvail
// would shrink as a line fills up, and the later buttons of a row would come out narrower.
float ContentWidth() { return ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x; }

// Buttons `perRow` to a row of equal width; `index` counts them from the row's first.
bool RowButton(const char* label, int index, int perRow) {
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    // With three to a row, indexes 1 and 2 stay on the line and index 3 begins a new one.
    if (index % perRow != 0) ImGui::SameLine();
    // The gaps are taken off first: a content width of 316 with a gap of 8 and three buttons gives
    // (316 - 16) / 3 = 100 each.
    const float width = (ContentWidth() - gap * static_cast<float>(perRow - 1)) / static_cast<float>(perRow);
    return ImGui::Button(label, ImVec2(width, 0));
}

// Continues the line at column `k` of `columns` equal columns.
void AtColumn(size_t k, size_t columns) {
    // Column 0 needs no move, as the cursor already stands at the start of a new line.
    if (k % columns == 0) return;
    // SameLine counts its offset from the window's edge, so the content's left margin is added. In
    // two columns of a 300 wide content, odd entries start 150 past that margin.
    ImGui::SameLine(ImGui::GetWindowContentRegionMin().x +
                    static_cast<float>(k % columns) * ContentWidth() / static_cast<float>(columns));
}

// A number outside the palette is drawn grey instead of being dropped, so it stays visible and can
// be clicked. The chips share one label, so callers must push an ID of their own around each.
void ColourChip(int32_t c, float size) {
    const ImVec4 rgb = c >= 0 && c < static_cast<int32_t>(kShades.size()) ? kShades[static_cast<size_t>(c)].rgb
                                                                          : ImVec4(0.5f, 0.5f, 0.5f, 1);
    ImGui::ColorButton("##chip", rgb, ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop,
                       ImVec2(size, size));
}

void DrawLevelSection(EditSceneHandler& scene, EditLevelConditions& c) {
    Heading("LEVEL");
    // ImGui draws a field's label to its right, so the field takes only half of the width.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    ImGui::InputInt("Episode", &c.episodeNumber);
    ImGui::InputInt("Level", &c.levelNumber);
    ImGui::PopItemWidth();
    // Done before the buttons are drawn, so a typed 0 or -3 reaches the commands as 1.
    c.episodeNumber = std::max(1, c.episodeNumber);
    c.levelNumber = std::max(1, c.levelNumber);
    int i = 0;
    if (RowButton("Load", i++, 3)) c.LoadLevel(c.levelNumber);
    if (RowButton("Save", i++, 3)) c.SaveLevel();
    if (RowButton("Play", i++, 3)) scene.OnClickPlay();
    if (RowButton("New (last)", i++, 3)) c.New();
    if (RowButton("Insert here", i++, 3)) c.Add();
    if (RowButton("Delete", i++, 3)) c.DeleteLevel();
}

void DrawConditionSection(EditLevelConditions& c) {
    Heading("CONDITIONS");
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    ImGui::InputInt("Moves", &c.move);
    c.move = std::max(1, c.move);
    ImGui::InputInt("Difficulty", &c.difficulty);
    c.difficulty = std::max(0, c.difficulty);
    // InputInt3 needs exactly three values, so the list is copied out, with 0 for entries it
    // lacks.
    std::array<int, 3> stars{};
    for (size_t k = 0; k < stars.size() && k < c.starCount.size(); ++k) stars[k] = c.starCount[k];
    ImGui::PopItemWidth();
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.75f);
    // Written back only on an edit, so merely showing a level leaves its list as it was. Editing
    // the second field of {1000} to 2000 stores {1000, 2000, 0}.
    if (ImGui::InputInt3("Stars", stars.data())) {
        c.starCount.resize(3);
        for (size_t k = 0; k < stars.size(); ++k) c.starCount[k] = std::max(0, stars[k]);
    }
    ImGui::PopItemWidth();

    ImGui::TextUnformatted("Colours in play");
    for (size_t k = 0; k < kShades.size(); ++k) {
        const int32_t shade = static_cast<int32_t>(k);
        // Worked out anew in each frame: the colour list is the only state, and the checkbox just
        // mirrors it.
        bool on = std::find(c.color.begin(), c.color.end(), shade) != c.color.end();
        AtColumn(k, 2);
        ImGui::PushID(static_cast<int>(k));
        ColourChip(shade, ImGui::GetFrameHeight());
        ImGui::SameLine();
        if (ImGui::Checkbox(kShades[k].name, &on)) {
            if (on) {
                c.color.push_back(shade);
                // Keeps the list ascending in whatever order the boxes are ticked: Sky, then Red
                // gives {0, 5}.
                std::sort(c.color.begin(), c.color.end());
            } else {
                c.color.erase(std::remove(c.color.begin(), c.color.end(), shade), c.color.end());
            }
        }
        ImGui::PopID();
    }

    ImGui::TextUnformatted("First shots");
    // Removal waits until the loop is over, since erasing inside it would shift the shots still to
    // be drawn.
    int removed = -1;
    for (size_t k = 0; k < c.fixedBubble.size(); ++k) {
        // Counting from 100 keeps these IDs apart from the colour rows' 0 to 5.
        ImGui::PushID(100 + static_cast<int>(k));
        if (k % 4 != 0) ImGui::SameLine();
        ColourChip(c.fixedBubble[k], ImGui::GetFrameHeight());
        // Both item queries refer to the last widget drawn, so they must directly follow the chip.
        if (ImGui::IsItemClicked()) removed = static_cast<int>(k);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s, shot %d (click to remove)", ShadeName(c.fixedBubble[k]),
                                                      static_cast<int>(k) + 1);
        ImGui::PopID();
    }
    // Later shots move up one place: {2, 0, 4} with the second clicked becomes {2, 4}.
    if (removed >= 0) c.fixedBubble.erase(c.fixedBubble.begin() + removed);
    if (c.fixedBubble.empty()) ImGui::TextDisabled("none");
    // OpenPopup runs only in the frame of the press; BeginPopup is called in every frame and stays
    // false while the popup is closed. Unlike the colours in play, a shot's colour may repeat.
    if (ImGui::Button("Add shot")) ImGui::OpenPopup("addShot");
    if (ImGui::BeginPopup("addShot")) {
        for (size_t k = 0; k < kShades.size(); ++k)
            if (ImGui::Selectable(kShades[k].name)) c.fixedBubble.push_back(static_cast<int32_t>(k));
        ImGui::EndPopup();
    }
}

void DrawFileSection(EditLevelConditions& c, PanelState& state) {
    Heading("SWAP AND COPY");
    ImGui::PushItemWidth(ContentWidth() * 0.3f);
    // A step of 0 hides the plus and minus buttons, so both fields fit on one line.
    ImGui::InputInt("Level A", &state.levelA, 0);
    AtColumn(1, 2);
    ImGui::InputInt("Level B", &state.levelB, 0);
    ImGui::PopItemWidth();
    state.levelA = std::max(1, state.levelA);
    state.levelB = std::max(1, state.levelB);
    if (RowButton("Swap A and B", 0, 2)) c.ChangeLevel(state.levelA, state.levelB);
    if (RowButton("Copy B onto A", 1, 2)) c.CopyLevel(state.levelA, state.levelB);
}

void DrawToolSection(EditLevelConditions& c) {
    Heading("TOOLS");
    if (RowButton("Star check", 0, 2)) c.StarCheck();
    if (RowButton("Level overview", 1, 2)) c.MakeLevelInfo();
    if (RowButton("Build generator", 2, 2)) c.Generator();
    if (RowButton("Pattern level", 3, 2)) c.RandomGenerator();
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    int choice = static_cast<int>(c.selectGeneratorPackageName);
    std::string preview(GeneratorPackage::Name(c.selectGeneratorPackageName));
    // The cast to unsigned char is required, as toupper is undefined for negative values. Capitals
    // are for display only; the choice is kept by index.
    for (char& ch : preview) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (ImGui::BeginCombo("##generator", preview.c_str())) {
        for (size_t k = 0; k < GeneratorPackage::NAMES.size(); ++k) {
            std::string name(GeneratorPackage::NAMES[k]);
            for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (ImGui::Selectable(name.c_str(), choice == static_cast<int>(k))) choice = static_cast<int>(k);
        }
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();
    // Stored before the button below, so a press uses the entry shown in this frame.
    c.selectGeneratorPackageName = static_cast<GENERATOR_PACKAGE_NAME>(choice);
    ImGui::SameLine();
    if (ImGui::Button("Generated level", ImVec2(ImGui::GetContentRegionAvail().x, 0))) c.GetRandomGeneratorLevel();
}

void Draw(const rt::Ref<EditSceneHandler>& scene, PanelState& state) {
    // Tested in each frame and not just in Show, because the drawing stays registered until Hide.
    if (!scene || !scene->conditions) return;
    EditLevelConditions& c = *scene->conditions;
    const float h = static_cast<float>(rt::Screen::height());
    // Screen y grows upwards, so the top left corner is at the full height. Both corners are
    // recomputed per frame, which makes the panel follow a resized window: a share of 0.25 on 1600
    // pixels ends at 400.
    const rt::Vec2 topLeft = rt::OverlayUI::FromScreen({0, h});
    const rt::Vec2 bottomRight =
        rt::OverlayUI::FromScreen({scene->dockedPanelShare() * static_cast<float>(rt::Screen::width()), 0});
    ImGui::SetNextWindowPos(ImVec2(topLeft.x, topLeft.y));
    ImGui::SetNextWindowSize(ImVec2(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.12f, 0.11f, 0.20f, 1));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Level conditions", nullptr, flags)) {
        // The panel is laid out for text 16 screen pixels high: it keeps its proportions in a
        // window of any size, as the board and the palette do.
        if (const ImFont* font = ImGui::GetFont(); font && font->FontSize > 0)
            ImGui::SetWindowFontScale(16.0f * rt::OverlayUI::Scale() / font->FontSize);
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.8f, 0.16f, 1));
        ImGui::TextUnformatted("LEVEL CONDITIONS");
        ImGui::PopStyleColor();
        ImGui::TextDisabled("Episode %d, level %d", c.episodeNumber, c.levelNumber);
        DrawLevelSection(*scene, c);
        DrawConditionSection(c);
        DrawFileSection(c, state);
        DrawToolSection(c);
    }
    // ImGui wants End after every Begin, even one that returned false, so it stands outside the
    // if. The pop matches the window background pushed above.
    ImGui::End();
    ImGui::PopStyleColor();
}

}  // namespace
#endif

bool Available() {
#if PLK_HAVE_IMGUI
    return true;
#else
    return false;
#endif
}

int Show(const rt::Ref<EditSceneHandler>& scene) {
#if PLK_HAVE_IMGUI
    if (!rt::OverlayUI::Hosted() || !scene) return 0;
    // The state lives in the closure, so levels A and B last from frame to frame and start again
    // at 1 and 2 with the next Show.
    return rt::OverlayUI::Add([scene, state = PanelState{}]() mutable { Draw(scene, state); });
#else
    (void)scene;
    return 0;
#endif
}

// An id of 0 means nothing was drawn, so the result of Show can be handed back unchecked.
void Hide(int id) {
    if (id != 0) rt::OverlayUI::Remove(id);
}

}  // namespace EditConditionsPanel
