/*
 * Checks a level against the editor's rules and derives its painted colours and first star score
 * from its bubbles. IsValidLevel compares what BoardColors and Count find with the colour setting,
 * and sends each fault to the alert function it was given. Missing lists count as empty and null
 * bubbles are skipped. SetStar1Score is the one method that changes a level; the star check looks
 * at a whole package and ends in a log line.
 */
#include "tools/level_editor/LevelValidation.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "core/Platform.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Log.h"

namespace {

const std::string kOk = "확인";

int Count(const Data::Level& level, BubbleType kind) {
    if (!level.bubbles) return 0;
    return static_cast<int>(std::count_if(level.bubbles->begin(), level.bubbles->end(),
                                          [&](const auto& b) { return b && b->t == ToInt(kind); }));
}

// Falls back to the number, so that an alert about an unnamed colour still tells which one it is.
std::string ColorName(int32_t c) {
    const std::string_view name = BubbleColors::Name(c);
    return name.empty() ? std::to_string(c) : std::string(name);
}

}  // namespace

LevelValidation::Alert LevelValidation::SystemAlert() {
    return [](const std::string& title, const std::string& message, const std::string& positive,
              const std::string& negative, std::function<void(bool)> answer) {
        Vornhale::Platform::SystemAlert(title, message, positive, negative, std::move(answer));
    };
}

int32_t LevelValidation::GetStar1Score(const Data::Level& level) {
    int32_t sum = 0;
    if (!level.bubbles) return sum;
    for (const auto& b : *level.bubbles) {
        if (b) sum += BubbleScore::MatchScore(b->t);
    }
    return sum;
}

// Replaces an existing first score but never creates the list, and leaves the other star scores as
// they are.
void LevelValidation::SetStar1Score(Data::Level& level) {
    if (!level.boardCondition) return;
    auto& stars = level.boardCondition->starScore;
    if (stars && !stars->empty()) stars->front() = GetStar1Score(level);
}

std::vector<int32_t> LevelValidation::BoardColors(const Data::Level& level) {
    std::vector<int32_t> colors;
    if (!level.bubbles) return colors;
    auto add = [&](int32_t c) {
        // A linear search instead of a set, because the result keeps the order of first
        // appearance.
        if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
    };
    for (const auto& b : *level.bubbles) {
        if (!b || b->c == BubbleColors::RANDOM_COLOR) continue;
        if (b->t == ToInt(BubbleType::Normal)) {
            // Two-coloured values hold one colour per decimal digit: 34 adds 3, while a plain 3 is
            // added as it is.
            add(b->c >= 10 ? b->c / 10 : b->c);
        } else if (b->t == ToInt(BubbleType::GhostEnable) || b->t == ToInt(BubbleType::GhostDisable) ||
                   b->t == ToInt(BubbleType::Baby)) {
            add(b->c);
        }
    }
    return colors;
}

bool LevelValidation::IsValidLevel(const Data::Level& level, const Alert& alert) {
    bool valid = true;
    // Records the fault without leaving the method, so the later rules still run. With an empty
    // alert function the check works silently and only the result tells.
    auto fail = [&](const std::string& title, const std::string& message) {
        valid = false;
        if (alert) alert(title, message, kOk, "", [](bool) {});
    };

    if (!level.bubbles || level.bubbles->empty()) fail("보드", "보드에 버블이 존재하지 않음.");

    // A level without a colour setting is compared with this empty list, so each colour on its
    // board is then reported.
    static const std::vector<int32_t> kNone;
    const std::vector<int32_t>& setting =
        level.boardCondition && level.boardCondition->color ? *level.boardCondition->color : kNone;
    std::set<int32_t> seen;
    for (int32_t c : setting) {
        if (!seen.insert(c).second) {
            fail("컬러 중복", "설정에 컬러값 중복.");
            // One alert is enough for this rule, even when several colours are repeated.
            break;
        }
    }

    if (int n = Count(level, BubbleType::Baby)) fail("모든 버블 터트리기", fmt::format("{0}개의 아기가 존재한다.", n));
    if (int n = Count(level, BubbleType::Wolf)) fail("모든 버블 터트리기", fmt::format("{0}개의 늑대가 존재한다.", n));
    if (int n = Count(level, BubbleType::Carrot))
        fail("모든 버블 터트리기", fmt::format("{0}개의 당근이 존재한다.", n));

    const std::vector<int32_t> board = BoardColors(level);
    // Compares plain sizes, repeats included: setting {1, 1} against board {1, 2} passes here, and
    // the loop below then reports 2. Setting {1} against the same board fails both checks.
    if (board.size() > setting.size()) {
        fail("색상지정오류",
             fmt::format("보드에 컬러종류가 {0}개 존재하고, 설정에는 {1}개로 되어있다.", board.size(), setting.size()));
    }
    for (int32_t c : board) {
        if (std::find(setting.begin(), setting.end(), c) == setting.end()) {
            fail("존재하지 않음", fmt::format("보드에 {0} 컬러가 존재.", ColorName(c)));
        }
    }
    return valid;
}

std::string LevelValidation::StarCheckLine(const std::vector<std::shared_ptr<Data::Level>>& package) {
    std::string line = "NotValid Level : ";
    for (size_t i = 0; i < package.size(); ++i) {
        const auto& level = package[i];
        // A level skipped here still uses up its position, so the numbers in the line match the
        // places in the package.
        if (!level || !level->boardCondition || !level->boardCondition->starScore) continue;
        const auto& stars = *level->boardCondition->starScore;
        if (stars.empty()) continue;
        // Scores {0, 5, 9} at index 2 add "3, " to the line, as do two scores or four, whatever
        // their values.
        const bool good =
            stars.size() == 3 && std::all_of(stars.begin(), stars.end(), [](int32_t s) { return s >= 1; });
        if (!good) line += std::to_string(i + 1) + ", ";
    }
    return line;
}

void LevelValidation::LogStarCheck(const std::vector<std::shared_ptr<Data::Level>>& package) {
    rt::Log::Info(StarCheckLine(package));
}
