/*
 * Walks two trees side by side and keeps the path of the first place where they differ. The Obj
 * overloads name the fields to compare and pass lists and pointers to Array and Ptr, which call
 * Obj again for what they hold. Each step returns false on a difference, and that ends the whole
 * walk. The compare mode matters only for lists: how missing ones, empty ones and null elements
 * count.
 */
#include "data/TreeCompare.h"

#include <vector>

namespace Data {
namespace {

// Holds the state of a single comparison. `diff` is not reset, so a new comparison needs a new
// object.
struct Cmp {
    CompareMode mode;
    std::string diff;

    // Returns false so that checks can read `a == b || Fail(p)`. Only the first path is kept, and
    // an empty one is stored as "(root)" because an empty `diff` means equal.
    bool Fail(const std::string& path) {
        if (diff.empty()) diff = path.empty() ? "(root)" : path;
        return false;
    }
    static std::string At(const std::string& path, const std::string& part) {
        return path.empty() ? part : path + "." + part;
    }

    bool Int(int32_t a, int32_t b, const std::string& p) { return a == b || Fail(p); }
    bool Str(const std::optional<std::string>& a, const std::optional<std::string>& b, const std::string& p) {
        return a == b || Fail(p);
    }
    // In binary mode a missing list equals an empty one. In exact mode the optionals are compared
    // directly, so those two differ.
    bool Ints(const std::optional<std::vector<int32_t>>& a, const std::optional<std::vector<int32_t>>& b,
              const std::string& p) {
        if (mode == CompareMode::AsBinary) {
            const bool ae = !a || a->empty(), be = !b || b->empty();
            if (ae || be) return (ae && be) || Fail(p);
            return *a == *b || Fail(p);
        }
        return a == b || Fail(p);
    }

    // Gives borrowed pointers to the elements, valid while the list lives. Binary mode leaves
    // nulls out, so paths then count the remaining elements: in A, null, B the element B is at 1.
    template <class T>
    std::vector<const T*> Elements(const std::optional<std::vector<std::shared_ptr<T>>>& a) {
        std::vector<const T*> out;
        if (!a) return out;
        for (const auto& e : *a) {
            if (e || mode == CompareMode::Exact) out.push_back(e.get());
        }
        return out;
    }

    // A difference in length is reported at the list's own path, before elements are compared; one
    // inside an element gets that element's path.
    template <class T>
    bool Array(const std::optional<std::vector<std::shared_ptr<T>>>& a,
               const std::optional<std::vector<std::shared_ptr<T>>>& b, const std::string& p) {
        if (mode == CompareMode::Exact && a.has_value() != b.has_value()) return Fail(p);
        auto ea = Elements(a), eb = Elements(b);
        if (ea.size() != eb.size()) return Fail(p);
        for (size_t i = 0; i < ea.size(); ++i) {
            const std::string ep = At(p, std::to_string(i));
            // Null pointers get this far only in exact mode, where two nulls at the same position
            // match.
            if (!ea[i] || !eb[i]) {
                if (ea[i] || eb[i]) return Fail(ep);
                continue;
            }
            if (!Obj(*ea[i], *eb[i], ep)) return false;
        }
        return true;
    }

    // Two nulls are equal in both modes; one null is a difference at the pointer's own path.
    template <class T>
    bool Ptr(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b, const std::string& p) {
        if (!a || !b) return (!a && !b) || Fail(p);
        return Obj(*a, *b, p);
    }

    // The order of the terms here and in the other overloads decides which path is reported when
    // several fields differ.
    bool Obj(const Bubble& a, const Bubble& b, const std::string& p) {
        return Int(a.x, b.x, At(p, "x")) && Int(a.y, b.y, At(p, "y")) && Int(a.c, b.c, At(p, "c")) &&
               Int(a.t, b.t, At(p, "t"));
    }
    bool Obj(const BoardCondition& a, const BoardCondition& b, const std::string& p) {
        return Ints(a.color, b.color, At(p, "color")) && Ints(a.startColor, b.startColor, At(p, "startColor")) &&
               Ints(a.starScore, b.starScore, At(p, "starScore")) && Int(a.moveCount, b.moveCount, At(p, "moveCount"));
    }
    // The key comes last, so a difference in content is reported ahead of one in the key.
    // levelNumber is not compared.
    bool Obj(const Level& a, const Level& b, const std::string& p) {
        return Int(a.num, b.num, At(p, "num")) && Array(a.bubbles, b.bubbles, At(p, "bubbles")) &&
               Ptr(a.boardCondition, b.boardCondition, At(p, "boardCondition")) && Int(a.d, b.d, At(p, "d")) &&
               Str(a.author, b.author, At(p, "author")) && Int(a.index, b.index, At(p, "index")) &&
               Str(a.key, b.key, At(p, "key"));
    }
    // The package's index is not compared.
    bool Obj(const Package& a, const Package& b, const std::string& p) {
        return Str(a.name, b.name, At(p, "name")) && Int(a.levelCount, b.levelCount, At(p, "levelCount")) &&
               Array(a.levels, b.levels, At(p, "levels")) && Str(a.key, b.key, At(p, "key"));
    }
    bool Obj(const UserData& a, const UserData& b, const std::string& p) { return Str(a.key, b.key, At(p, "key")); }
    bool Obj(const RewardItem& a, const RewardItem& b, const std::string& p) {
        return Int(a.count, b.count, At(p, "count")) && Str(a.id, b.id, At(p, "id"));
    }
    bool Obj(const CollectBlock& a, const CollectBlock& b, const std::string& p) {
        return Int(a.blockNumber, b.blockNumber, At(p, "blockNumber")) && Int(a.color, b.color, At(p, "color"));
    }
    bool Obj(const WeekendQuest& a, const WeekendQuest& b, const std::string& p) {
        return Int(a.index, b.index, At(p, "index")) && Int(a.quantity, b.quantity, At(p, "quantity")) &&
               Array(a.rewardItems, b.rewardItems, At(p, "rewardItems"));
    }
    bool Obj(const WeekendQuests& a, const WeekendQuests& b, const std::string& p) {
        return Int(a.index, b.index, At(p, "index")) && Str(a.name, b.name, At(p, "name")) &&
               Array(a.collectBlocks, b.collectBlocks, At(p, "collectBlocks")) &&
               Array(a.quests, b.quests, At(p, "quests"));
    }
    bool Obj(const Root& a, const Root& b, const std::string& p) {
        return Ptr(a.userdata, b.userdata, At(p, "userdata")) && Array(a.packages, b.packages, At(p, "packages")) &&
               Array(a.weekendQuests, b.weekendQuests, At(p, "weekendQuests"));
    }
};

}  // namespace

// The result of Obj is not needed, since `diff` stays empty exactly when the trees match.
std::string FirstDifference(const Root& a, const Root& b, CompareMode mode) {
    Cmp c{mode, {}};
    c.Obj(a, b, "");
    return c.diff;
}

}  // namespace Data
