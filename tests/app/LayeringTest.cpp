// The layering rule: a file of area A includes headers only of A itself and of areas listed
// before A in the top-level CMakeLists.txt, and only of areas A's CMake DEPS reach (directly or
// through a dependency's DEPS, as CMake's public link dependencies do). A CMake dependency on an
// area listed after A breaks the rule too. The build writes the area list and each area's direct
// dependencies to layering.json; this test reads every source file under src/ against them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct Layering {
    std::vector<std::string> areas;                     // layer order
    std::map<std::string, std::set<std::string>> deps;  // direct CMake dependencies
};

struct SourceFile {
    std::string path;  // relative to src/
    std::string text;
};

// The area a path under src/ (or an include's path) belongs to: the longest area name that is a
// folder prefix of it ("tools/automation/Server.h" -> "tools/automation"), or "" for none.
std::string AreaOf(const Layering& l, const std::string& path) {
    std::string best;
    for (const auto& a : l.areas)
        if (path.size() > a.size() && path.compare(0, a.size(), a) == 0 && path[a.size()] == '/' &&
            a.size() > best.size())
            best = a;
    return best;
}

std::set<std::string> Reach(const Layering& l, const std::string& area) {
    std::set<std::string> seen;
    std::vector<std::string> todo{area};
    while (!todo.empty()) {
        std::string a = todo.back();
        todo.pop_back();
        auto it = l.deps.find(a);
        if (it == l.deps.end()) continue;
        for (const auto& d : it->second)
            if (seen.insert(d).second) todo.push_back(d);
    }
    return seen;
}

// Every breach of the rule, one line each ("scene/SceneOverlay.cpp:19 includes ui/X.h: ...").
std::vector<std::string> Breaches(const Layering& l, const std::vector<SourceFile>& files) {
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < l.areas.size(); ++i) rank[l.areas[i]] = i;
    std::vector<std::string> out;
    for (const auto& [area, deps] : l.deps)
        for (const auto& d : deps)
            if (rank.count(d) && rank.count(area) && rank[d] >= rank[area])
                out.push_back("CMake DEPS of " + area + " name " + d + ", which is not listed before it");

    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const auto& f : files) {
        const std::string area = AreaOf(l, f.path);
        if (area.empty()) continue;
        const std::set<std::string> reach = Reach(l, area);
        std::istringstream in(f.text);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = AreaOf(l, m[1].str());
            if (target.empty() || target == area) continue;
            const std::string where = f.path + ":" + std::to_string(n) + " includes " + m[1].str() + ": ";
            if (rank[target] > rank[area])
                out.push_back(where + target + " is listed after " + area);
            else if (!reach.count(target))
                out.push_back(where + target + " is not in the CMake DEPS of " + area);
        }
    }
    return out;
}

Layering Small() {
    Layering l;
    l.areas = {"runtime", "core", "util", "ui", "scene", "tools/automation", "app"};
    l.deps = {{"runtime", {}},         {"core", {"runtime"}},         {"util", {"runtime", "core"}},
              {"ui", {"util"}},        {"scene", {"ui", "runtime"}}, {"tools/automation", {"scene"}},
              {"app", {"tools/automation"}}};
    return l;
}

TEST(Layering, TheRuleReadsIncludesAgainstTheOrderAndTheDependencies) {
    struct Case {
        const char* what;
        SourceFile file;
        bool breach;
    };
    const Case cases[] = {
        {"an earlier area it depends on", {"scene/A.cpp", "#include \"ui/B.h\"\n"}, false},
        {"its own area", {"scene/A.cpp", "#include \"scene/B.h\"\n"}, false},
        {"an earlier area reached through a dependency", {"scene/A.cpp", "#include \"core/B.h\"\n"}, false},
        {"a later area", {"ui/A.cpp", "#include \"scene/B.h\"\n"}, true},
        {"a later area from the first one", {"runtime/kernel/A.cpp", "  #  include \"core/P.h\"\n"}, true},
        {"an earlier area outside its dependencies", {"core/A.cpp", "#include \"runtime/B.h\"\n#include \"util/C.h\"\n"}, true},
        {"a nested area by its full name", {"app/A.cpp", "#include \"tools/automation/S.h\"\n"}, false},
        {"a system header", {"ui/A.cpp", "#include <scene/B.h>\n"}, false},
        {"a folder that is no area", {"ui/A.cpp", "#include \"support/B.h\"\n"}, false},
        {"a file outside every area", {"support/A.h", "#include \"app/B.h\"\n"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!Breaches(Small(), {c.file}).empty(), c.breach) << c.what;

    const auto lines = Breaches(Small(), {{"ui/A.cpp", "// x\n#include \"scene/B.h\"\n"}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ui/A.cpp:2 includes scene/B.h: scene is listed after ui");
}

TEST(Layering, ADependencyOnALaterAreaIsABreach) {
    Layering l = Small();
    l.deps["core"].insert("util");
    const auto lines = Breaches(l, {});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CMake DEPS of core name util, which is not listed before it");
}

TEST(Layering, EverySourceFileKeepsTheRule) {
    std::ifstream in(std::string(PLK_TEST_BINARY_DIR) + "/layering.json");
    ASSERT_TRUE(in) << "layering.json is written by the top-level CMakeLists.txt";
    const auto json = nlohmann::json::parse(in);
    Layering l;
    l.areas = json.at("areas").get<std::vector<std::string>>();
    for (const auto& [area, deps] : json.at("deps").items())
        l.deps[area] = deps.get<std::set<std::string>>();
    ASSERT_GT(l.deps.size(), 5u);

    namespace fs = std::filesystem;
    const fs::path src = fs::path(PLK_TEST_SOURCE_DIR) / "src";
    std::vector<SourceFile> files;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream f(e.path());
        std::stringstream text;
        text << f.rdbuf();
        files.push_back({fs::relative(e.path(), src).generic_string(), text.str()});
    }
    ASSERT_GT(files.size(), 100u);
    const auto lines = Breaches(l, files);
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
}

}  // namespace
