/*
 * Builds the consent dialogs in code and registers them as templates by name. Each dialog is made
 * the same way: Frame creates the root and the panel, the row helpers stack widgets downwards in a
 * Column, Close sets the panel's final height, and then the dialog component is added to the root,
 * given its widgets and hooked to the toggles and buttons. Label texts keep placeholders such as
 * {0}, which the dialog's Initialize fills later. The Korean and European dialogs are registered
 * once per screen orientation, the other two once each.
 */
#include "consent/ConsentTemplates.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "consent/ConsentDialogs.h"
#include "consent/VHConsent.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/EventSystem.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/store/Resources.h"
#include "util/SpriteNames.h"

namespace ConsentTemplates {
namespace {

// The look: the game's cream panel with dark ink, links in blue, grey and green buttons.
constexpr rt::Color kInk{0.17f, 0.12f, 0.28f, 1};
constexpr rt::Color kSoftInk{0.30f, 0.24f, 0.38f, 1};
constexpr rt::Color kLink{0.10f, 0.36f, 0.85f, 1};
constexpr rt::Color kBackdrop{0.04f, 0.02f, 0.10f, 0.72f};
constexpr rt::Color kClear{1, 1, 1, 0};
constexpr const char* kFont = "DejaVu Sans";
constexpr float kPad = 34;  // inside the panel, every side
constexpr float kGap = 14;  // between the rows of a dialog

// The panel, tick box and button pictures all come from the collection "UI", so a sprite renamed
// there must be renamed here too.
std::shared_ptr<rt::Sprite> UISprite(std::string_view name) {
    return rt::Sprite::FromCollection(rt::SpriteCollection::Load("UI"), name);
}

// With the anchors on the parent's corners the offsets act as insets: offsetMin {70, 0} leaves 70
// units free on the left. An inset on the right or top needs a negative offsetMax.
rt::Ref<rt::RectTransform> Stretch(rt::GameObject& go, rt::Vec2 offsetMin = {}, rt::Vec2 offsetMax = {}) {
    auto rect = rt::RectTransform::Of(go);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetOffsetMin(offsetMin);
    rect->SetOffsetMax(offsetMax);
    return rect;
}

rt::Ref<rt::Text> Label(rt::GameObject& go, std::string text, int size, rt::Color color, rt::TextAnchor align,
                        bool bold = false) {
    auto t = go.AddComponent<rt::Text>();
    t->SetFont(kFont);
    t->SetText(std::move(text));
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetFontStyle(bold ? rt::FontStyle::Bold : rt::FontStyle::Normal);
    // Text lets taps through by default, so that a caption does not take the tap meant for the row
    // or button it lies on; LinkRow switches this back on for its links.
    t->SetRaycastTarget(false);
    return t;
}

// A dialog's panel with its rows stacked from the top; the panel takes its height at the end.
struct Column {
    rt::Ref<rt::GameObject> panel;
    float width = 0;  // of the rows
    // Distance from the panel's top edge down to the next row. It grows downwards while canvas
    // positions grow upwards, hence the minus sign in Row.
    float y = kPad;

    // Places a row at the current y and moves y past it: a first row of height 60 sits 34 below
    // the top and leaves y at 34 + 60 + 14 = 108. A negative w, the default, stands for the full
    // column width.
    rt::Ref<rt::GameObject> Row(const std::string& name, float height, float w = -1) {
        auto go = rt::GameObject::Create(name, panel);
        auto rect = rt::RectTransform::Of(*go);
        rect->SetAnchors({0.5f, 1}, {0.5f, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetSizeDelta({w < 0 ? width : w, height});
        rect->SetAnchoredPosition({0, -y});
        y += height + kGap;
        return go;
    }
    rt::Ref<rt::Text> Text(const std::string& name, std::string text, float height, int size, rt::Color color = kInk,
                           rt::TextAnchor align = rt::TextAnchor::MiddleCenter, bool bold = false) {
        return Label(*Row(name, height), std::move(text), size, color, align, bold);
    }
    // Adds to the gap already counted by the row before it: Space(6) after a row makes 14 + 6 = 20
    // units.
    void Space(float h) { y += h; }
    // Takes back the gap after the last row and adds the bottom padding. Call it once, after the
    // last row: rows added later would run out of the panel, and with no rows at all the height
    // would come out as 34 - 14 + 34 = 54.
    void Close() {
        auto rect = rt::RectTransform::Of(*panel);
        rect->SetSizeDelta({rect->sizeDelta().x, y - kGap + kPad});
    }
};

// The dialog's root (stretched over the consent canvas, a dimmed backdrop that takes every tap
// meant for the game behind it) and its centred panel.
Column Frame(const std::string& name, float panelWidth) {
    auto root = rt::GameObject::Create(name);
    Stretch(*root);
    auto backdrop = root->AddComponent<rt::Image>();
    backdrop->SetColor(kBackdrop);
    auto panel = rt::GameObject::Create("panel", root);
    auto rect = rt::RectTransform::Of(*panel);
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The height of 400 is a placeholder that Close replaces; Close reads the width back from here
    // and keeps it.
    rect->SetSizeDelta({panelWidth, 400});
    auto image = panel->AddComponent<rt::Image>();
    image->SetSprite(UISprite("panel"));
    image->SetImageType(rt::Image::Type::Sliced);
    // The rows get the panel's width less the padding on both sides: 590 - 68 = 522 in portrait,
    // 1000 - 68 = 932 in landscape.
    return Column{panel, panelWidth - 2 * kPad};
}

// A tick box with its text: the whole row is the tap target.
rt::Ref<rt::Toggle> TickRow(Column& c, const std::string& name, std::string caption, float height, int size,
                            rt::Ref<rt::Text>* label = nullptr) {
    auto row = c.Row(name, height);
    // Invisible, but it gives the row a surface to tap: the box, the check mark and the caption
    // all have their raycast target switched off.
    row->AddComponent<rt::Image>()->SetColor(kClear);
    auto toggle = row->AddComponent<rt::Toggle>();
    toggle->transition = rt::Toggle::Transition::None;
    // Puts a 52 by 52 picture at the row's left edge, centred in height. Box and check mark share
    // this spot, so the mark lies exactly on the box.
    auto place = [&row](const char* n, std::string_view sprite) {
        auto go = rt::GameObject::Create(n, row);
        auto rect = rt::RectTransform::Of(*go);
        rect->SetAnchors({0, 0.5f}, {0, 0.5f});
        rect->SetPivot({0, 0.5f});
        rect->SetSizeDelta({52, 52});
        rect->SetAnchoredPosition({0, 0});
        auto image = go->AddComponent<rt::Image>();
        image->SetSprite(UISprite(sprite));
        image->SetRaycastTarget(false);
        return image;
    };
    // The box is a plain picture that stays put; only the check mark is handed to the toggle as
    // its graphic. The box is created first, which makes the mark the later sibling.
    place("box", plk::SpriteNames::CONSENT_CHECK_BOX);
    toggle->SetGraphic(place("check", plk::SpriteNames::CONSENT_CHECK_MARK));
    auto text = rt::GameObject::Create("label", row);
    // The caption starts 70 units in: 52 for the box and 18 of space.
    Stretch(*text, {70, 0}, {0, 0});
    auto t = Label(*text, std::move(caption), size, kInk, rt::TextAnchor::MiddleLeft);
    // Handed out for captions with a placeholder, so that the dialog can fill them; callers with a
    // fixed caption pass nothing.
    if (label) *label = t;
    return toggle;
}

// Links side by side on one line, each in blue over a thin rule; each gets a share of the row
// by the length of its words.
std::vector<rt::Ref<ConsentButton>> LinkRow(Column& c, const std::string& name,
                                            const std::vector<std::pair<std::string, std::string>>& links, float height,
                                            int size) {
    auto row = c.Row(name, height);
    std::vector<rt::Ref<ConsentButton>> out;
    float total = 0;
    // Each link weighs its letter count plus 4, which keeps short links from getting too narrow a
    // cell. For kTermsLinks that is 20 + 18 + 15 = 53, so "Terms of Service" gets 20/53 of the
    // row, about 197 of 522 units. An empty list gives a total of 0, but then the loop that
    // divides by it does not run.
    for (const auto& l : links) total += static_cast<float>(l.second.size()) + 4;
    float from = 0;
    for (const auto& [cellName, words] : links) {
        auto cell = rt::GameObject::Create(cellName, row);
        auto rect = rt::RectTransform::Of(*cell);
        const float to = from + (static_cast<float>(words.size()) + 4) / total;
        // The shares are anchors, fractions of the row's width, so each cell begins where the one
        // before it ended; the offsets then trim 2 units from both sides.
        rect->SetAnchors({from, 0}, {to, 1});
        rect->SetOffsetMin({2, 0});
        rect->SetOffsetMax({-2, 0});
        from = to;
        auto text = Label(*cell, words, size, kLink, rt::TextAnchor::MiddleCenter);
        // Words wider than their cell run over its edge instead of wrapping onto a second line.
        text->SetHorizontalOverflow(rt::HorizontalWrapMode::Overflow);
        // The cell has no image, so its text has to take the tap for the ConsentButton beside it.
        text->SetRaycastTarget(true);
        out.push_back(cell->AddComponent<ConsentButton>());
        // The rule under the words: as wide as the drawn words run (about 0.52 em a letter).
        auto rule = rt::GameObject::Create("rule", cell);
        auto r = rt::RectTransform::Of(*rule);
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r->SetSizeDelta({text->preferredWidth() * 1.04f, 2});
        // The offset follows the font size: at size 20 the rule lies 12.4 units below the middle
        // of the cell.
        r->SetAnchoredPosition({0, -static_cast<float>(size) * 0.62f});
        auto line = rule->AddComponent<rt::Image>();
        line->SetColor(kLink);
        line->SetRaycastTarget(false);
    }
    return out;
}

// The click target and its picture together, because the start dialogs also need the image to swap
// its sprite when the ticks change.
struct Button {
    rt::Ref<ConsentButton> button;
    rt::Ref<rt::Image> image;
};

// A row 400 wide, narrower than the column, so it stands centred. The image and the ConsentButton
// share the row's object, and the caption above them lets taps through.
Button BigButton(Column& c, const std::string& name, const std::string& caption, std::string_view sprite) {
    auto row = c.Row(name, 96, 400);
    auto image = row->AddComponent<rt::Image>();
    image->SetSprite(UISprite(sprite));
    image->SetImageType(rt::Image::Type::Sliced);
    auto button = row->AddComponent<ConsentButton>();
    auto text = rt::GameObject::Create("caption", row);
    // Raising only the lower edge by 6 moves the centred caption up by 3.
    Stretch(*text, {0, 6}, {0, 0});
    Label(*text, caption, 34, rt::Color::White(), rt::TextAnchor::MiddleCenter, true);
    return {button, image};
}

// Ties a button to a method of the dialog. The listener tests its dialog reference at each click
// and does nothing if it is empty. The button itself is not tested, so it must exist.
template <class D>
void Hook(const rt::Ref<ConsentButton>& b, const rt::Ref<D>& dialog, void (D::*fn)()) {
    b->onClick.AddListener([dialog, fn] {
        if (dialog) (dialog.get()->*fn)();
    });
}

// For dialogs whose OnToggleChanged takes no argument: the new value is dropped, because the
// dialog reads its toggles itself. ConsentTargetingAds needs the value and is hooked by hand in
// BuildTargetingAds.
template <class D>
void HookToggle(const rt::Ref<rt::Toggle>& t, const rt::Ref<D>& dialog) {
    t->onValueChanged.AddListener([dialog](bool) {
        if (dialog) dialog->OnToggleChanged();
    });
}

// The order matters: the dialogs pick entry 0 for the inactive look and entry 1 for the active
// one.
std::array<std::shared_ptr<rt::Sprite>, 2> StartSprites() { return {UISprite("btn_gray"), UISprite("btn_green")}; }

// Portrait panels fill the narrow canvas; the landscape forms are wide and low.
struct Shape {
    float panelWidth;
    bool wide;
};
// Every orientation other than the two landscape ones, upside-down portrait included, gets the
// narrow form.
Shape ShapeOf(rt::ScreenOrientation o) {
    const bool wide = o == rt::ScreenOrientation::LandscapeLeft || o == rt::ScreenOrientation::LandscapeRight;
    return {wide ? 1000.0f : 590.0f, wide};
}

// BuildEU and BuildWorld hook the resulting buttons by index, 0 terms, 1 privacy and 2 partners,
// so a change of order here has to be made there as well.
const std::vector<std::pair<std::string, std::string>> kTermsLinks = {
    {"termsLink", "Terms of Service"}, {"privacyLink", "Privacy Policy"}, {"partnersLink", "Ad Partners"}};

// The landscape form uses lower rows, since its longer lines need fewer of them: the panel closes
// at a height of 542 there and 684 in portrait.
rt::Ref<rt::GameObject> BuildEU(rt::ScreenOrientation o) {
    const Shape s = ShapeOf(o);
    Column c = Frame(std::string("ConsentEU_") + VHConsent::OrientationName(o), s.panelWidth);
    c.Text("title", "Your privacy", s.wide ? 52 : 60, 38, kInk, rt::TextAnchor::MiddleCenter, true);
    c.Text("intro",
           "Welcome! Please accept our terms to start playing. Whether adverts are chosen for you is up to you.",
           s.wide ? 62 : 100, 23, kSoftInk);
    rt::Ref<rt::Text> termsLabel, personalLabel;
    // The caption keeps its {0} here; termsLabel carries the text object over to the dialog, whose
    // Initialize puts in the company.
    auto terms = TickRow(c, "termsOfService", "I agree to the {0} Terms of Service and have read the Privacy Policy.",
                         s.wide ? 64 : 100, 23, &termsLabel);
    auto targeting = TickRow(c, "targetingAds",
                             "{0} and its advertising partners may use my device's advertising ID to show adverts "
                             "chosen for me. (optional)",
                             s.wide ? 76 : 136, 23, &personalLabel);
    auto links = LinkRow(c, "links", kTermsLinks, 48, 20);
    c.Space(6);
    // Starts with the grey sprite, the same one as entry 0 of StartSprites, to match the unticked
    // boxes.
    Button start = BigButton(c, "start", "START PLAYING", "btn_gray");
    c.Close();

    // The component goes on the root, the panel's parent, and comes last because the fields below
    // need finished widgets. Hooks left out here would leave the buttons without effect.
    auto d = c.panel->parent()->AddComponent<ConsentEU>();
    d->termsOfServiceToggle = terms;
    d->targetingAdsToggle = targeting;
    d->startButtonImage = start.image;
    d->buttonSprites = StartSprites();
    d->termsOfServiceCompanyLabel = termsLabel;
    d->personalCompanyLabel = personalLabel;
    // Both toggles report to the same method, which reads the two ticks together to choose the
    // button's look.
    HookToggle(terms, d);
    HookToggle(targeting, d);
    Hook(start.button, d, &ConsentEU::OnClickStartPlaying);
    Hook(links[0], d, &ConsentEU::OnClickTermsOfService);
    Hook(links[1], d, &ConsentEU::OnClickPrivacyPolicy);
    Hook(links[2], d, &ConsentEU::OnClickAdvertisingPartners);
    return c.panel->parent();
}

// Built like BuildEU but without a link row: the privacy link and the contact address appear as
// words within the body text, which makes it the tallest row, 196 units in portrait.
rt::Ref<rt::GameObject> BuildKR(rt::ScreenOrientation o) {
    const Shape s = ShapeOf(o);
    Column c = Frame(std::string("ConsentKR_") + VHConsent::OrientationName(o), s.panelWidth);
    c.Text("title", "Terms of Service", s.wide ? 52 : 60, 38, kInk, rt::TextAnchor::MiddleCenter, true);
    // Uses four placeholders, {0} to {3}; their number and order must match the list
    // ConsentKR::Initialize passes in.
    auto body = c.Text("termsOfServices",
                       "{0} collects only what the game needs to run and to show adverts. Our privacy policy is at "
                       "{1}. For questions write to {2}; to see, correct or remove your data, write to {3}.",
                       s.wide ? 96 : 196, 22, kSoftInk, rt::TextAnchor::MiddleLeft);
    auto terms = TickRow(c, "termsOfService", "I agree to the Terms of Service.", s.wide ? 56 : 70, 23);
    auto protection = TickRow(c, "protectionPolicy", "I agree to the collection and use of my personal information.",
                              s.wide ? 56 : 100, 23);
    c.Space(6);
    Button start = BigButton(c, "start", "START PLAYING", "btn_gray");
    c.Close();

    auto d = c.panel->parent()->AddComponent<ConsentKR>();
    d->termsOfServiceToggle = terms;
    d->protectionPolicyToggle = protection;
    d->termsOfServicesLabel = body;
    d->startButtonImage = start.image;
    d->buttonSprites = StartSprites();
    HookToggle(terms, d);
    HookToggle(protection, d);
    Hook(start.button, d, &ConsentKR::OnClickStartPlaying);
    return c.panel->parent();
}

// A single narrow form with no orientation in its name.
rt::Ref<rt::GameObject> BuildWorld() {
    Column c = Frame("ConsentWorld", 590);
    c.Text("title", "Welcome!", 60, 40, kInk, rt::TextAnchor::MiddleCenter, true);
    c.Text("intro", "Before you start, please take a moment to read how we look after you and your data.", 100, 23,
           kSoftInk);
    auto links = LinkRow(c, "links", kTermsLinks, 48, 20);
    rt::Ref<rt::Text> label;
    auto terms = TickRow(c, "termsOfService", "I have read and agree to the {0} Terms of Service and Privacy Policy.",
                         100, 23, &label);
    c.Space(6);
    Button start = BigButton(c, "start", "START PLAYING", "btn_gray");
    // Ends at a height of 534: the rows and the extra space bring y to 514, then 14 comes off and
    // 34 goes on.
    c.Close();

    auto d = c.panel->parent()->AddComponent<ConsentWorld>();
    d->termsOfServiceToggle = terms;
    d->startButtonImage = start.image;
    d->buttonSprites = StartSprites();
    d->termsOfServiceLabel = label;
    HookToggle(terms, d);
    Hook(start.button, d, &ConsentWorld::OnClickStartPlaying);
    Hook(links[0], d, &ConsentWorld::OnClickTermsOfService);
    Hook(links[1], d, &ConsentWorld::OnClickPrivacyPolicy);
    Hook(links[2], d, &ConsentWorld::OnClickAdvertisingPartners);
    return c.panel->parent();
}

rt::Ref<rt::GameObject> BuildTargetingAds() {
    Column c = Frame("ConsentTargetingAds", 590);
    c.Text("title", "Ad privacy", 60, 40, kInk, rt::TextAnchor::MiddleCenter, true);
    auto body = c.Text("termsOfService",
                       "{0} works with advertising partners who may use your device's advertising ID to show adverts "
                       "chosen for you. You can change your mind here at any time.",
                       136, 23, kSoftInk);
    auto toggle = TickRow(c, "targetingAds", "Show me adverts chosen for me", 70, 24);
    // Both texts have 15 letters, so the two links share the row in equal halves. The hooks below
    // rely on this order.
    auto links = LinkRow(c, "links", {{"partnersLink", "Our ad partners"}, {"hereLink", "Learn more here"}}, 48, 21);
    c.Space(6);
    // Green from the start, since saving depends on no tick; the image is therefore not handed to
    // the dialog.
    Button save = BigButton(c, "save", "SAVE", "btn_green");
    c.Close();

    auto d = c.panel->parent()->AddComponent<ConsentTargetingAds>();
    d->targetingAdsToggle = toggle;
    d->termsOfServiceLabel = body;
    // Passes the new value straight on, so the answer is recorded at each change and the SAVE
    // button only raises its event.
    toggle->onValueChanged.AddListener([d](bool on) {
        if (d) d->OnToggleChanged(on);
    });
    Hook(save.button, d, &ConsentTargetingAds::OnClickSave);
    Hook(links[0], d, &ConsentTargetingAds::OnClickAdvertisingPartners);
    Hook(links[1], d, &ConsentTargetingAds::OnClickHere);
    return c.panel->parent();
}

// The object that carries the VHConsent component and the canvas for the dialogs, scaled from a
// portrait reference of 640 by 1136, into which the 590 wide panels fit with 25 units to spare on
// either side.
rt::Ref<rt::GameObject> BuildController() {
    auto go = rt::GameObject::Create(VHConsent::kTemplate);
    auto canvas = go->AddComponent<rt::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    auto scaler = go->AddComponent<rt::CanvasScaler>();
    scaler->uiScaleMode = rt::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {640, 1136};
    scaler->matchWidthOrHeight = 0.5f;
    go->AddComponent<VHConsent>();
    return go;
}

// A name that is already registered keeps its builder, so Register can be called again, and a
// template registered earlier under the same name takes precedence over the one here.
void Add(const std::string& name, std::function<rt::Ref<rt::GameObject>()> build) {
    if (!rt::Templates::Has(name)) rt::Templates::Register(name, std::move(build));
}

}  // namespace

// Stores the builders without running them. The "EventSystem" entry is the one
// ConsentText::EnsureEventSystem asks for when no event system is active.
void Register() {
    Add(VHConsent::kTemplate, BuildController);
    Add("EventSystem", [] {
        auto go = rt::GameObject::Create("EventSystem");
        go->AddComponent<rt::EventSystem>();
        return go;
    });
    for (auto o : {rt::ScreenOrientation::Portrait, rt::ScreenOrientation::PortraitUpsideDown,
                   rt::ScreenOrientation::LandscapeLeft, rt::ScreenOrientation::LandscapeRight}) {
        const std::string name = VHConsent::OrientationName(o);
        // The name repeats what BuildKR gives its root, prefix plus orientation, so the two must
        // change together; the same holds for BuildEU. The orientation is captured by value
        // because the builder outlives this loop.
        Add("ConsentKR_" + name, [o] { return BuildKR(o); });
        Add("ConsentEU_" + name, [o] { return BuildEU(o); });
    }
    Add("ConsentWorld", BuildWorld);
    Add("ConsentTargetingAds", BuildTargetingAds);
}

}  // namespace ConsentTemplates
