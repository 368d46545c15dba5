/*
 * Connects the condition panel's events and the scene's buttons to the level files and the board.
 * A command passes its guards, works out a path from the active data set and the episode and level
 * in conditions, changes files through helpers that show their own alerts, and mostly ends in
 * LoadLevel, which puts what is on disk back on screen. The board and the conditions hold the
 * edits, while level holds the record last read, or null. Subscriptions last from OnEnterScene to
 * OnLeaveScene. Saving builds a new record from the board and the conditions, so both must be
 * ready before Save runs.
 */
#include "tools/level_editor/EditSceneHandler.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/Platform.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "data/Root.h"
#include "puzzle/BubbleHandler.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/render/TextMesh.h"
#include "scene/Scene.h"
#include "runtime/render/Screen.h"
#include "tools/level_editor/EditConditionsPanel.h"
#include "tools/level_editor/EditCtrl.h"
#include "tools/level_editor/EditLevelConditions.h"
#include "tools/level_editor/LevelFiles.h"
#include "tools/level_editor/LevelValidation.h"

namespace {

// Button labels and alert titles: OK, yes, no and warning in Korean.
constexpr const char* kOk = "확인";
constexpr const char* kYes = "네";
constexpr const char* kNo = "아니요";
constexpr const char* kWarning = "경고";
constexpr const char* kError = "error";

}  // namespace

void EditSceneHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<EditSceneHandler>(h);
    IGameScene::Bind<EditSceneHandler>(h);
    h.Add("OnEscape", &EditSceneHandler::OnEscape);
    h.Add("OnClickClear", &EditSceneHandler::OnClickClear);
    h.Add("OnClickLeft", &EditSceneHandler::OnClickLeft);
    h.Add("OnClickRight", &EditSceneHandler::OnClickRight);
    h.Add("OnClickDataSet", &EditSceneHandler::OnClickDataSet);
    h.Add("OnClickPlay", &EditSceneHandler::OnClickPlay);
    // The index sequence passes one compile-time index for each palette entry, so the bound
    // palette handlers follow the size of the table.
    BindPalette(h, std::make_index_sequence<PALETTE.size()>{});
}

// --- entering and leaving ------------------------------------------------------------------------

void EditSceneHandler::OnEnterScene(const rt::Value&) {
    Subscribe();
    // LoadLevel leaves the board alone when the level has no file, so this call makes sure that
    // there are tiles and a brush in that case too.
    if (editCtrl) editCtrl->Init();
    LoadLevel();
    ShowDataSet();
    // In the window the condition panel docks at the left; the board moves over for it.
    EditConditionsPanel::Hide(overlayPanel_);
    // The previous panel is hidden first and its handle replaced here, so entering again does not
    // leave two panels up.
    overlayPanel_ = EditConditionsPanel::Show(rt::RefOf(this));
    // The panel's width follows the window's height, so its share of the width is WIDTH_PER_HEIGHT
    // * height / width: in a 1000 by 800 window, 0.8 times the constant. The cap of 0.45 leaves
    // more than half of the width to the board, and a width of 0 is raised to 1 to avoid dividing
    // by zero.
    const float width = static_cast<float>(std::max(1, rt::Screen::width()));
    dockShare_ = overlayPanel_ != 0 ? std::min(0.45f, EditConditionsPanel::WIDTH_PER_HEIGHT *
                                                          static_cast<float>(rt::Screen::height()) / width)
                                    : 0.0f;
    if (cam) PlaceButtonPanel(cam->aspect());
    // assign drops the names of an earlier visit, so they do not pile up. The master set comes
    // first, which makes it the one OnClickDataSet wraps round to.
    dataSetNames.assign(1, std::string(DataSetLoader::MASTER_NAME));
    for (std::string_view name : DataSetLoader::dataSetNames) dataSetNames.emplace_back(name);
    RefreshPreview();
}

void EditSceneHandler::OnLeaveScene() {
    Unsubscribe();
    EditConditionsPanel::Hide(overlayPanel_);
    overlayPanel_ = 0;
    if (editCtrl) editCtrl->Delete();
}

void EditSceneHandler::Subscribe() {
    // Dropping the old subscriptions first keeps a repeated call from running each command twice.
    Unsubscribe();
    if (!conditions) return;
    const rt::Ref<EditSceneHandler> self = rt::RefOf(this);
    EditLevelConditions& c = *conditions;
    // Each pair holds a slot number and the id its event returned. Unsubscribe picks the event by
    // that slot, so a new event needs the same number here and in the switch there.
    subscriptions_ = {
        {0, c.OnLevelLoad.Add([self](int32_t i) {
             if (self) self->OnLevelLoad(i);
         })},
        {1, c.OnDeleteLevel.Add([self] {
             if (self) self->OnDeleteLevel();
         })},
        {2, c.OnChangeLevel.Add([self](int32_t a, int32_t b) {
             if (self) self->OnChangeLevel(a, b);
         })},
        {3, c.OnNew.Add([self] {
             if (self) self->OnNew();
         })},
        {4, c.OnAdd.Add([self] {
             if (self) self->OnAdd();
         })},
        {5, c.OnSaveLevel.Add([self] {
             if (self) self->OnSaveLevel();
         })},
        {6, c.OnCopyLevel.Add([self](int32_t to, int32_t from) {
             if (self) self->OnCopyLevel(to, from);
         })},
        {7, c.OnStarCheck.Add([self] {
             if (self) self->OnStarCheck();
         })},
        {8, c.OnMakeLevelInfo.Add([self] {
             if (self) self->OnMakeLevelInfo();
         })},
        {9, c.OnGenerator.Add([self] {
             if (self) self->OnGenerator();
         })},
        {10, c.OnRandomGenerator.Add([self] {
             if (self) self->OnRandomGenerator();
         })},
        {11, c.OnGetRandomGeneratorLevel.Add([self] {
             if (self) self->OnGetRandomGeneratorLevel();
         })},
    };
}

void EditSceneHandler::Unsubscribe() {
    if (conditions) {
        EditLevelConditions& c = *conditions;
        // An id is handed back to the event that issued it; the slot is needed because the events
        // differ in their argument types and cannot share one list of references.
        for (const auto& [slot, id] : subscriptions_) {
            switch (slot) {
                case 0: c.OnLevelLoad.Remove(id); break;
                case 1: c.OnDeleteLevel.Remove(id); break;
                case 2: c.OnChangeLevel.Remove(id); break;
                case 3: c.OnNew.Remove(id); break;
                case 4: c.OnAdd.Remove(id); break;
                case 5: c.OnSaveLevel.Remove(id); break;
                case 6: c.OnCopyLevel.Remove(id); break;
                case 7: c.OnStarCheck.Remove(id); break;
                case 8: c.OnMakeLevelInfo.Remove(id); break;
                case 9: c.OnGenerator.Remove(id); break;
                case 10: c.OnRandomGenerator.Remove(id); break;
                case 11: c.OnGetRandomGeneratorLevel.Remove(id); break;
                default: break;
            }
        }
    }
    subscriptions_.clear();
}

void EditSceneHandler::SetDockedPanelShare(float share) {
    // A share outside the range is pulled to its nearest end, so 0.6 becomes 0.45, the same cap
    // that OnEnterScene uses. The buttons are then placed again, as the layout has to follow the
    // new share.
    dockShare_ = std::clamp(share, 0.0f, 0.45f);
    if (cam) PlaceButtonPanel(cam->aspect());
}

void EditSceneHandler::PlaceButtonPanel(float aspect) {
    // The offset depends on how wide the view is: a 3:4 view (0.75) puts the buttons at -0.7, a
    // 9:16 view (0.5625) at 1.1.
    if (btn) btn->transform().SetLocalPosition({aspect >= 0.6f ? -0.7f : 1.1f, 0, 0});
    ArrangePanel();
}

void EditSceneHandler::OnEscape() {
    const rt::Ref<EditSceneHandler> self = rt::RefOf(this);
    // Nothing is left until the answer arrives, and self is tested then because the callback may
    // run after this call has returned.
    Alert(kWarning, "정말로 나가겠습니까?", kYes, kNo, [self](bool yes) {
        rt::Log::Info(yes ? "True" : "False");
        if (yes && self) Scene::ChangeTo("LevelScene");
    });
}

// --- alerts --------------------------------------------------------------------------------------

void EditSceneHandler::Alert(const std::string& title, const std::string& message, const std::string& positive,
                             const std::string& negative, std::function<void(bool)> answer) {
    Vornhale::Platform::SystemAlert(title, message, positive, negative, [answer = std::move(answer)](bool yes) {
        // Alerts that only inform carry no answer, and calling an empty std::function would throw.
        if (answer) answer(yes);
    });
}

void EditSceneHandler::MissingFileAlert(const std::string& path) {
    Alert(kError, path + " 파일이 존재하지 않습니다.", kOk);
}

// Gives the folder for the active data set and the current episode, or episode 1 without
// conditions. A refused name has been logged and shown by the time this returns none, so callers
// just stop and add no alert of their own.
std::optional<std::string> EditSceneHandler::EpisodeFolder() {
    const std::string& set = DataContainer::GetPostfix();
    const int32_t e = conditions ? conditions->episodeNumber : 1;
    std::optional<std::string> folder = LevelFiles::EpisodeFolder(set, e);
    if (!folder) {
        const std::string why = "The data set name \"" + set +
                                "\" cannot name a folder (letters, digits and _ only); nothing was read or written.";
        rt::Log::Error("EditSceneHandler : " + why);
        Alert(kError, why, kOk);
    }
    return folder;
}

// Level 12 gives the episode folder followed by /12.txt. The path is only built here; whether the
// file exists is for the caller to test.
std::optional<std::string> EditSceneHandler::LevelPath(int32_t l) {
    std::optional<std::string> folder = EpisodeFolder();
    if (!folder) return std::nullopt;
    return *folder + "/" + std::to_string(l) + ".txt";
}

// Returns null once the reason has been logged and shown. WriteOrAlert and CopyOrAlert report in
// the same way with false, so a caller that alerted again would show the error twice.
std::shared_ptr<Data::Level> EditSceneHandler::ReadOrAlert(const std::string& path) {
    std::string why;
    std::shared_ptr<Data::Level> read = LevelFiles::Read(path, &why);
    if (!read) {
        rt::Log::Error("EditSceneHandler : " + why);
        Alert(kError, why, kOk);
    }
    return read;
}

bool EditSceneHandler::WriteOrAlert(const std::string& path, Data::Level& record) {
    std::string why;
    if (LevelFiles::Write(path, record, &why)) return true;
    rt::Log::Error("EditSceneHandler : " + why);
    Alert(kError, why, kOk);
    return false;
}

bool EditSceneHandler::CopyOrAlert(const std::string& from, const std::string& to) {
    std::string why;
    if (LevelFiles::Copy(from, to, &why)) return true;
    rt::Log::Error("EditSceneHandler : " + why);
    Alert(kError, why, kOk);
    return false;
}

// --- loading -------------------------------------------------------------------------------------

void EditSceneHandler::LoadLevel() {
    if (!conditions) return;
    std::optional<std::string> path = LevelPath(conditions->levelNumber);
    if (!path) return;
    // A level without a file is an ordinary state, not an error: level becomes null with no alert,
    // while the board and the conditions keep what they show.
    if (!LevelFiles::Exists(*path)) {
        level.reset();
        return;
    }
    level = ReadOrAlert(*path);
    if (!level) return;
    rt::Log::Info("EditScene : loaded " + *path + " (" + std::to_string(level->bubbles ? level->bubbles->size() : 0) +
                  " bubbles)");
    if (levelIndex) levelIndex->SetText(fmt::format("{0}", conditions->levelNumber));
    ShowLevel(level);
}

void EditSceneHandler::ShowLevel(const std::shared_ptr<Data::Level>& shown) {
    if (!shown || !conditions) return;
    if (editCtrl) {
        // LevelLoad expects an emptied board, so Init has to come first. It also replaces the
        // brush, which is why the preview is refreshed at the end.
        editCtrl->Init();
        editCtrl->LevelLoad(shown);
    }
    EditLevelConditions& c = *conditions;
    // The conditional yields a temporary copy, or a default one when the record has no board
    // condition, and the const reference keeps it alive to the end of the function.
    const Data::BoardCondition& board = shown->boardCondition ? *shown->boardCondition : Data::BoardCondition{};
    c.move = board.moveCount;
    // A list missing from the record becomes an empty one, so nothing of the level shown before
    // stays in the conditions.
    c.color = board.color.value_or(std::vector<int32_t>{});
    c.difficulty = shown->d;
    c.fixedBubble = board.startColor.value_or(std::vector<int32_t>{});
    c.starCount = board.starScore.value_or(std::vector<int32_t>{});
    RefreshPreview();
}

// The event's index is not used: the level to read comes from the episode and level numbers
// already set in conditions.
void EditSceneHandler::OnLevelLoad(int32_t) { LoadLevel(); }

// Returns the highest level number, or none after an alert. An inconsistent listing is refused
// because adding and deleting step through the numbers one by one and need a file at each.
std::optional<int32_t> EditSceneHandler::GetLastNumber() {
    std::optional<std::string> folder = EpisodeFolder();
    if (!folder) return std::nullopt;
    std::optional<LevelFiles::Listing> listing = LevelFiles::List(*folder);
    if (!listing) {
        // Not the folder alert: nothing is wrong with the files, there is no folder to hold any.
        Alert(kError, "The episode folder " + *folder + " does not exist; nothing was written.", kOk);
        return std::nullopt;
    }
    if (listing->Consistent()) return listing->highest;
    Alert(kError, "경로 (" + *folder + "/)에 파일 개수와 마지막 레벨이 일치하지 않습니다.", kOk);
    return std::nullopt;
}

// --- saving --------------------------------------------------------------------------------------

std::shared_ptr<Data::Level> EditSceneHandler::GetLevel() const {
    auto record = std::make_shared<Data::Level>();
    if (conditions) {
        const EditLevelConditions& c = *conditions;
        record->boardCondition->moveCount = c.move;
        record->boardCondition->color = c.color;
        record->d = c.difficulty;
        record->boardCondition->startColor = c.fixedBubble;
        record->boardCondition->starScore = c.starCount;
    }
    // The list holds pointers to the board's own bubble records, so changing a bubble through this
    // record changes it on the board as well.
    record->bubbles = editCtrl ? editCtrl->GetBubbles() : std::vector<std::shared_ptr<Data::Bubble>>{};
    return record;
}

// Writes the board and conditions as the current level. "new" first moves the level number past
// the last file, "add" first makes room at the current number, and "update" checks the record
// before overwriting. False means that the level was not written.
bool EditSceneHandler::Save(std::string_view type) {
    if (!conditions) return false;
    // The record is taken before any file moves, so the shifting below cannot affect what is
    // saved.
    std::shared_ptr<Data::Level> record = GetLevel();
    EditLevelConditions& c = *conditions;
    const int32_t e = c.episodeNumber;
    if (type == "new") {
        std::optional<int32_t> last = GetLastNumber();
        if (!last) return false;
        c.levelNumber = *last + 1;
    } else if (type == "add") {
        std::optional<int32_t> last = GetLastNumber();
        if (!last) return false;
        // From the top down, so that no file is overwritten before it has moved.
        for (int32_t k = *last; k >= c.levelNumber; --k) {
            std::optional<std::string> from = LevelPath(k), to = LevelPath(k + 1);
            if (!from || !to || !CopyOrAlert(*from, *to)) return false;
            std::shared_ptr<Data::Level> moved = ReadOrAlert(*to);
            if (!moved) return false;
            // The copy still carries the index of its old number, so it is read back, given the
            // index of its new one and written again.
            moved->index = LevelFiles::GlobalIndex(e, k + 1);
            if (!WriteOrAlert(*to, *moved)) return false;
        }
    }
    const int32_t l = c.levelNumber;
    record->index = LevelFiles::GlobalIndex(e, l);
    record->num = record->index - 1;
    std::optional<std::string> path = LevelPath(l);
    if (!path) return false;
    if (type == "update") {
        // A level written over its file must be playable as the game's design rules want it; each
        // broken rule has already shown its alert.
        LevelValidation::SetStar1Score(*record);
        if (!LevelValidation::IsValidLevel(*record)) return false;
    }
    return WriteOrAlert(*path, *record);
}

void EditSceneHandler::OnNew() {
    if (!conditions || conditions->levelNumber < 1) return;
    // Save reads the board and the conditions, so both are reset first to make the new level an
    // empty one with the starting conditions.
    if (editCtrl) editCtrl->Init();
    conditions->Init();
    if (Save("new")) LoadLevel();
}

void EditSceneHandler::OnAdd() {
    if (!conditions || conditions->levelNumber < 1) return;
    if (editCtrl) editCtrl->Init();
    conditions->Init();
    if (Save("add")) LoadLevel();
}

void EditSceneHandler::OnSaveLevel() {
    if (!conditions || conditions->levelNumber < 1) return;
    // After a refused save there is no reload, which keeps the designer's unsaved work on the
    // board to be corrected.
    if (Save("update")) LoadLevel();
}

// --- swap, copy, delete --------------------------------------------------------------------------

void EditSceneHandler::OnChangeLevel(int32_t a, int32_t b) {
    if (a < 1 || b < 1) return;
    ChangeLevel(a, b);
}

void EditSceneHandler::ChangeLevel(int32_t a, int32_t b) {
    // A level swapped with itself stays as it is: nothing to write, nothing to tell.
    if (a == b) return;
    std::optional<std::string> pathA = LevelPath(a), pathB = LevelPath(b);
    if (!pathA || !pathB) return;
    for (const std::string* p : {&*pathA, &*pathB}) {
        if (!LevelFiles::Exists(*p)) {
            MissingFileAlert(*p);
            return;
        }
    }
    std::shared_ptr<Data::Level> levelA = ReadOrAlert(*pathA);
    // The second file is read only if the first one was, so a failure shows one alert. Both
    // records must be in memory before writing, since each goes to the other's path.
    std::shared_ptr<Data::Level> levelB = levelA ? ReadOrAlert(*pathB) : nullptr;
    if (!levelA || !levelB) return;
    levelA->num = b - 1;
    levelB->num = a - 1;
    std::string why;
    if (!LevelFiles::WritePair(*pathB, *levelA, *pathA, *levelB, &why)) {
        rt::Log::Error("EditSceneHandler : " + why);
        Alert(kError, why, kOk);
    }
    // Reloads after a failed write as well, so the screen shows what the files now hold.
    LoadLevel();
}

void EditSceneHandler::OnCopyLevel(int32_t to, int32_t from) {
    if (to < 1 || from < 1) return;
    const rt::Ref<EditSceneHandler> self = rt::RefOf(this);
    // Both numbers are captured by value, so the copy uses those of the request even if the
    // conditions change before the answer.
    Alert(kWarning, "Level을 Copy 하시겠습니까?", kYes, kNo, [self, to, from](bool yes) {
        if (yes && self) self->CopyLevel(to, from);
    });
}

void EditSceneHandler::CopyLevel(int32_t to, int32_t from) {
    std::optional<std::string> pathFrom = LevelPath(from), pathTo = LevelPath(to);
    if (!pathFrom || !pathTo) return;
    if (!LevelFiles::Exists(*pathFrom)) {
        MissingFileAlert(*pathFrom);
        return;
    }
    std::shared_ptr<Data::Level> copy = ReadOrAlert(*pathFrom);
    if (!copy) return;
    copy->num = to - 1;
    // The target may be missing or already hold a level, which is replaced. The result can be
    // ignored because a failure has been shown and the reload is wanted either way.
    WriteOrAlert(*pathTo, *copy);
    LoadLevel();
}

void EditSceneHandler::OnDeleteLevel() {
    const rt::Ref<EditSceneHandler> self = rt::RefOf(this);
    Alert(kWarning, "Level을 Delete 하시겠습니까?", kYes, kNo, [self](bool yes) {
        if (yes && self) self->DeleteLevel();
    });
}

void EditSceneHandler::DeleteLevel() {
    if (!conditions) return;
    std::optional<int32_t> last = GetLastNumber();
    if (!last) return;
    // The number is read once the designer has agreed, not when the question is put up.
    const int32_t l = conditions->levelNumber;
    if (l >= 1 && l <= *last) {
        bool moved = true;
        // With 5 levels and number 3 deleted, 4 is copied to 3 and 5 to 4, then file 5 is removed.
        // Going upward means each file has been copied down before it is overwritten. Deleting the
        // last level skips the loop and only removes its file.
        for (int32_t k = l; k < *last && moved; ++k) {
            std::optional<std::string> from = LevelPath(k + 1), to = LevelPath(k);
            moved = from && to && CopyOrAlert(*from, *to);
        }
        // The last file goes only once every level above the deleted one has moved down, or a
        // level would be lost.
        if (moved) {
            std::optional<std::string> lastPath = LevelPath(*last);
            std::string why;
            if (lastPath && !LevelFiles::Remove(*lastPath, &why)) {
                rt::Log::Error("EditSceneHandler : " + why);
                Alert(kError, why, kOk);
            }
        }
    }
    LoadLevel();
}

// --- test play -----------------------------------------------------------------------------------

void EditSceneHandler::OnClickPlay() {
    if (!conditions || conditions->levelNumber < 1) return;
    if (!Save("update")) return;
    // Reading the saved file back makes level the record that was just written, so the test play
    // gets the same data as the file.
    LoadLevel();
    if (!level) return;
    std::shared_ptr<Data::Root> root = DataContainer::Data();
    if (!root) {
        rt::Log::Error("EditSceneHandler.OnClickPlay : no level data to play the level in");
        return;
    }
    // The play scene is given the level through the shared root, so this has to be set before the
    // scene changes.
    root->currentLevel = level;
    rt::Dict param;
    param.Set("isEdit", true);
    param.Set("addMoveCount", 0);
    Scene::ChangeTo(PLAY_SCENE_NAME, rt::Value(std::move(param)));
}

// --- buttons -------------------------------------------------------------------------------------

void EditSceneHandler::OnClickClear() {
    if (editCtrl) editCtrl->Init();
    RefreshPreview();
}

void EditSceneHandler::OnClickLeft() {
    if (!conditions || conditions->levelNumber < 2) return;
    std::optional<std::string> prev = LevelPath(conditions->levelNumber - 1);
    if (!prev || !LevelFiles::Exists(*prev)) return;
    // Clearing happens only once the neighbour's file is known to exist, so a press at either end
    // of the levels leaves the board as it is. When it does move, unsaved painting is dropped.
    OnClickClear();
    --conditions->levelNumber;
    LoadLevel();
}

void EditSceneHandler::OnClickRight() {
    if (!conditions) return;
    std::optional<std::string> next = LevelPath(conditions->levelNumber + 1);
    if (!next || !LevelFiles::Exists(*next)) return;
    OnClickClear();
    ++conditions->levelNumber;
    LoadLevel();
}

void EditSceneHandler::OnClickDataSet() {
    if (dataSetNames.empty()) return;
    const std::string& active = DataContainer::GetPostfix();
    auto it = std::find(dataSetNames.begin(), dataSetNames.end(), active);
    // Takes the name after the active one and wraps from the last to the first; an active name not
    // in the list also leads to the first.
    const std::string next =
        (it == dataSetNames.end() || it + 1 == dataSetNames.end()) ? dataSetNames.front() : *(it + 1);
    // The set must be switched before LoadLevel, because level paths are built from the active
    // name. The root is fetched after the reload so that level goes into the new set's data.
    DataContainer::SetPostfix(next);
    DataContainer::Reload();
    ShowDataSet();
    LoadLevel();
    if (std::shared_ptr<Data::Root> root = DataContainer::Data()) root->currentLevel = level;
}

void EditSceneHandler::ShowDataSet() {
    if (dataSet) dataSet->SetText("DataSet : " + DataContainer::GetPostfix());
}

void EditSceneHandler::SetBrush(const PaletteEntry& entry) {
    if (!editCtrl || !editCtrl->currentBubble) return;
    Data::Bubble& brush = *editCtrl->currentBubble;
    // An entry marked KEEP changes only the kind, so the brush stays in the colour picked before.
    if (entry.color != KEEP) brush.c = entry.color;
    brush.t = entry.kind;
    // The selection is the entry's position in PALETTE, found from its address. The range test
    // keeps an entry stored elsewhere, such as a copy, from giving a meaningless index; it still
    // changes the brush but not the selection.
    if (&entry >= PALETTE.data() && &entry < PALETTE.data() + PALETTE.size())
        selected_ = static_cast<size_t>(&entry - PALETTE.data());
    RefreshPreview();
}
