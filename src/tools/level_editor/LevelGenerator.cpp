/*
 * Builds random levels by stacking small pattern levels, stores sets of them as generator packages
 * and draws single ones for the board. ReadPool gathers pattern levels and GetPatternLevel turns
 * such a pool into one new level; WritePackages repeats that for each pattern and pair, while
 * RandomPatternLevel does it once without writing. RandomGeneratorLevel works from the packages
 * instead, through the cache that FillCache loads, so these have to be written first. The draws
 * share one random sequence, so their order decides what a given seed produces.
 */
#include "tools/level_editor/LevelGenerator.h"

#include <algorithm>
#include <cctype>

#include "data/TextForm.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Log.h"

namespace {

// No colour is drawn here: the bubble carries the RANDOM_COLOR marker, so a pattern passes on its
// shape but not its colours.
std::shared_ptr<Data::Bubble> RandomBubble(int32_t x, int32_t y) {
    auto b = std::make_shared<Data::Bubble>();
    b->x = x;
    b->y = y;
    b->c = BubbleColors::RANDOM_COLOR;
    b->t = ToInt(BubbleType::Normal);
    return b;
}

}  // namespace

const std::vector<std::string>& LevelGenerator::PatternNames() {
    static const std::vector<std::string> names{"hexa", "quad", "tri", "ver"};
    return names;
}

const std::vector<std::string>& LevelGenerator::PackageNames() {
    // Built once, on the first call. WritePackages forms its file names with the same pairing, and
    // FillCache looks for the names listed here, so the two must stay in step.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        const auto& p = PatternNames();
        for (size_t i = 0; i < p.size(); ++i) {
            out.push_back(p[i]);
            for (size_t j = i + 1; j < p.size(); ++j) out.push_back(p[i] + "_" + p[j]);
        }
        return out;
    }();
    return names;
}

LevelGenerator::LevelGenerator() = default;

std::shared_ptr<Data::Level> LevelGenerator::GetPatternLevel(const Levels& pool) {
    if (pool.empty()) {
        rt::Log::Error("Generator: no pattern level to build from");
        return nullptr;
    }
    std::vector<std::shared_ptr<Data::Bubble>> placed;
    // Draw(3) gives 0 to 2, hence 4 to 6 blocks.
    const int blocks = 4 + Draw(3);
    int32_t r = 0;
    for (int block = 0; block < blocks; ++block) {
        // Patterns are drawn with replacement, so one can appear several times in a level.
        const auto& pattern = pool[static_cast<size_t>(Draw(static_cast<int32_t>(pool.size())))];
        // d is the highest pattern row met so far in this block, and r is the board row it lands
        // on. The bubbles have to be listed from the top row down, since r moves on only when y
        // grows.
        int32_t d = 0;
        bool first = true;
        if (pattern && pattern->bubbles) {
            for (const auto& b : *pattern->bubbles) {
                if (!b) continue;
                if (first) {
                    // Even board rows hold 11 cells and odd ones 10: the pattern's rows must
                    // land on rows of their own parity, or its shape would shear.
                    first = false;
                    // The filler goes on r itself; the y > d test below then moves the pattern's
                    // row 1 to r + 1, which is odd. With r = 4, the filler fills row 4 and the
                    // pattern starts on row 5.
                    if (r % 2 == 0 && b->y == 1) {
                        for (int32_t x = 0; x <= 10; ++x) placed.push_back(RandomBubble(x, r));
                    } else if (r % 2 == 1 && b->y == 0) {
                        // A pattern starting at y 0 does not trigger the y > d test, so r is moved
                        // here: with r = 3, the filler takes row 3 and the pattern starts on row
                        // 4.
                        for (int32_t x = 0; x <= 9; ++x) placed.push_back(RandomBubble(x, r));
                        ++r;
                    } else if (r % 2 == 1 && b->y == 1) {
                        // The parity already fits. Stepping back cancels the step that the y > d
                        // test makes for y = 1, so the pattern starts on r without a gap.
                        --r;
                    }
                }
                if (b->y > d) {
                    d = b->y;
                    ++r;
                }
                placed.push_back(RandomBubble(b->x, r));
            }
        }
        if (block == blocks - 1) break;
        ++r;
        // A block may still begin on row 40 and reach below it; from 41 on the level ends with
        // fewer blocks than were drawn.
        if (r > LAST_BLOCK_ROW) break;
    }
    auto level = std::make_shared<Data::Level>();
    level->bubbles = std::move(placed);
    level->boardCondition->color = std::vector<int32_t>{0};
    level->boardCondition->startColor = std::vector<int32_t>{};
    level->boardCondition->starScore = std::vector<int32_t>{2000, 4000, 6000};
    return level;
}

bool LevelGenerator::ReadPool(const LevelTextTree& tree, const std::vector<std::string>& patterns, Levels& pool) {
    for (const auto& name : patterns) {
        std::string error;
        auto levels = LevelTextTree::ReadPackage(tree.PatternPackage(name), &error);
        if (!levels) {
            rt::Log::Error("Generator: " + error);
            return false;
        }
        // The pool shares the levels it was given and adds to what it already holds. After a
        // failure it may be partly filled, so callers must drop it.
        pool.insert(pool.end(), levels->begin(), levels->end());
    }
    return true;
}

bool LevelGenerator::WritePackages(const LevelTextTree& tree) {
    if (!tree.valid()) return false;
    const auto& p = PatternNames();
    for (size_t i = 0; i < p.size(); ++i) {
        // Starting j at i makes the first turn the pattern alone and later turns its pairs, so no
        // pair comes up twice.
        for (size_t j = i; j < p.size(); ++j) {
            Levels pool;
            std::vector<std::string> names{p[i]};
            if (j != i) names.push_back(p[j]);
            if (!ReadPool(tree, names, pool)) return false;
            // The 30 levels are complete in memory before the file is written. A failure later on
            // leaves the packages finished so far in place.
            Levels made;
            for (int n = 0; n < LEVELS_PER_PACKAGE; ++n) {
                auto level = GetPatternLevel(pool);
                if (!level) return false;
                made.push_back(std::move(level));
            }
            const std::string file = tree.GeneratorPackage(j == i ? p[i] : p[i] + "_" + p[j]);
            std::string error;
            if (!LevelTextTree::WriteText(file, Data::TextForm::WriteLevels(made), &error)) {
                rt::Log::Error("Generator: " + error);
                return false;
            }
            rt::Log::Info("write : " + file);
        }
    }
    return true;
}

void LevelGenerator::Generate(const LevelTextTree& tree, const LevelValidation::Alert& alert) {
    if (!alert) return;
    // The tree is captured by value because the answer may come after the caller's tree is gone.
    // The generator is captured by pointer and must outlive the question.
    alert("경고", "패턴별 패키지를 다시 생성할까요?", "생성", "취소", [this, tree](bool yes) {
        if (yes) WritePackages(tree);
    });
}

std::shared_ptr<Data::Level> LevelGenerator::RandomPatternLevel(const LevelTextTree& tree) {
    Levels pool;
    if (!tree.valid() || !ReadPool(tree, PatternNames(), pool)) return nullptr;
    return GetPatternLevel(pool);
}

bool LevelGenerator::FillCache(const LevelTextTree& tree) {
    if (!generatorLevel.empty()) return true;
    if (!tree.valid()) return false;
    for (const auto& name : PackageNames()) {
        std::string error;
        auto levels = LevelTextTree::ReadPackage(tree.GeneratorPackage(name), &error);
        if (!levels) {
            rt::Log::Error("Generator: " + error);
            return false;
        }
        generatorLevel.emplace_back(name, std::move(*levels));
    }
    return true;
}

std::shared_ptr<Data::Level> LevelGenerator::RandomGeneratorLevel(const LevelTextTree& tree, const std::string& choice,
                                                                  const LevelValidation::Alert& alert) {
    if (!FillCache(tree)) return nullptr;
    std::string name = choice;
    // tolower is undefined for negative values, which a plain char can hold, hence the unsigned
    // char parameter.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    Levels list;
    for (const auto& [package, levels] : generatorLevel) {
        if (name == "all" || name == package) list.insert(list.end(), levels.begin(), levels.end());
    }
    // Empty entries go before the draw, so it cannot pick one, and packages holding nothing else
    // count as empty. An unknown package name ends in the same alert.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (list.empty()) {
        if (alert) alert("Generator 레벨이 없습니다.", "Generator 버튼부터 누르세요.", "확인", "", [](bool) {});
        return nullptr;
    }
    // The result is the cached level itself, not a copy: changing it changes what a later draw
    // returns.
    return list[static_cast<size_t>(Draw(static_cast<int32_t>(list.size())))];
}
