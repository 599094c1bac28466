#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The host's areas are the folders that host/CMakeLists.txt lists in HOST_AREAS, in the order in which each
// may use only itself and the areas before it; an area's private/ folder belongs to it. Includes are mostly
// bare file names (every area folder is an include directory), so a file name says the area it comes from; an
// include written with a path says it by the folder the path leads to from the including file's folder.
// Plug-ins may include no header of a private/ folder: what their sources really include is read from the
// compiler's lists (pagemont_list_plugin_includes), however an include is spelt.

namespace {

namespace fs = std::filesystem;

/// Folders beside the areas that are no area of the library.
const std::vector<std::string> kNotAreas = {"tests", "bench"};

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The areas, in order, as the CMake file of a host folder sets HOST_AREAS (comments skipped).
std::vector<std::string> AreasOf(const fs::path& host)
{
    const std::string cmake = Read(host / "CMakeLists.txt");
    const std::string::size_type start = cmake.find("set(HOST_AREAS");
    if (start == std::string::npos)
        return {};
    const std::string::size_type end = cmake.find(')', start);
    std::istringstream list(cmake.substr(start + 14, end - start - 14));
    std::vector<std::string> areas;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string area; words >> area;)
            areas.push_back(area);
    }
    return areas;
}

/// The files of an area folder and of its private/ folder, as paths below the area folder, sorted.
std::vector<std::string> FilesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::path& dir : {folder, folder / "private"}) {
        if (!fs::is_directory(dir))
            continue;
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            if (e.is_regular_file())
                names.push_back(e.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// What a file includes, as written: a bare name ("X.h" or <X.h>) or a path ("../tables/X.h").
std::vector<std::string> IncludesOf(const fs::path& file)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<std::string> names;
    std::istringstream text(Read(file));
    std::smatch m;
    for (std::string line; std::getline(text, line);)
        if (std::regex_search(line, m, kInclude))
            names.push_back(m[1]);
    return names;
}

struct Layering
{
    std::vector<std::string> areas;
    /// Each file name and the areas that hold a file of that name.
    std::map<std::string, std::vector<std::string>> owners;
    /// "area/file includes name (area)" for each include of a later area.
    std::vector<std::string> upwardIncludes;
};

/// The host folder's area that holds the file at path, its private/ folder included; empty when none does.
std::string AreaOfPath(const fs::path& host, const fs::path& path)
{
    const fs::path relative = path.lexically_normal().lexically_relative(host.lexically_normal());
    if (relative.empty() || *relative.begin() == ".." || std::distance(relative.begin(), relative.end()) < 2)
        return {};
    return relative.begin()->string();
}

/// Whether the file at path lies in the private/ folder of an area of the host folder.
bool IsPrivateHostHeader(const fs::path& host, const fs::path& path)
{
    const fs::path relative = path.lexically_normal().lexically_relative(host.lexically_normal());
    return !AreaOfPath(host, path).empty() && std::distance(relative.begin(), relative.end()) == 3 &&
           *std::next(relative.begin()) == "private";
}

/// The index of the area that an include in a file of the given folder names; areas.size() when it names
/// none (a system or outside header). rank: the area of each file name.
size_t AreaOfInclude(const fs::path& host, const std::vector<std::string>& areas, const fs::path& folder,
                     const std::map<std::string, size_t>& rank, const std::string& included)
{
    if (included.find('/') == std::string::npos) {
        const auto found = rank.find(included);
        return found == rank.end() ? areas.size() : found->second;
    }
    const std::string named = AreaOfPath(host, folder / included);
    return static_cast<size_t>(std::find(areas.begin(), areas.end(), named) - areas.begin());
}

/// The files a make rule of the compiler's dependency list names after its target ("target: a.cpp b.h \\"),
/// a backslash-escaped blank being part of a name.
std::vector<std::string> DependenciesOf(const std::string& rule)
{
    std::vector<std::string> files;
    const std::string::size_type colon = rule.find(": ");
    if (colon == std::string::npos)
        return files;
    std::string name;
    for (std::string::size_type i = colon + 2; i <= rule.size(); ++i) {
        const char c = i < rule.size() ? rule[i] : ' ';
        if (c == '\\' && i + 1 < rule.size() && rule[i + 1] == ' ') {
            name += ' ';
            ++i;
        } else if (c == '\\' && i + 1 < rule.size() && rule[i + 1] == '\n') {
            ++i;
        } else if (c == ' ' || c == '\n' || c == '\t') {
            if (!name.empty())
                files.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return files;
}

Layering ReadLayering(const fs::path& host)
{
    Layering l;
    l.areas = AreasOf(host);
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < l.areas.size(); ++i)
        for (const std::string& file : FilesOf(host / l.areas[i])) {
            const std::string name = fs::path(file).filename().string();
            l.owners[name].push_back(l.areas[i]);
            rank.emplace(name, i);
        }
    for (size_t i = 0; i < l.areas.size(); ++i)
        for (const std::string& name : FilesOf(host / l.areas[i]))
            for (const std::string& included : IncludesOf(host / l.areas[i] / name)) {
                const fs::path folder = (host / l.areas[i] / name).parent_path();
                const size_t at = AreaOfInclude(host, l.areas, folder, rank, included);
                if (at < l.areas.size() && at > i)
                    l.upwardIncludes.push_back(l.areas[i] + "/" + name + " includes " + included + " (" +
                                               l.areas[at] + ")");
            }
    return l;
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

const fs::path kHost = PAGEMONT_HOST_SOURCE_DIR;

} // namespace

TEST(AreaLayeringTest, ReadsTheAreasAndReportsEachIncludeOfALaterArea)
{
    testkit::TempFolder tree("area-layering");
    const fs::path host = tree.Path();
    Write(host / "CMakeLists.txt", "# Areas.\nset(HOST_AREAS low # the bottom\n    middle\n  high)\nset(OTHER x)\n");
    Write(host / "low/Low.h", "#pragma once\n#include <vector>\n#include \"Middle.h\"\n");
    Write(host / "low/Low.cpp", "#include \"Low.h\"\n  #  include <High.h>\n#include \"../high/High.h\"\n"
                                "#include <sys/stat.h>\n#include \"../../outside/Other.h\"\n");
    Write(host / "middle/Middle.h", "#include \"Low.h\"\n// #include \"High.h\" (a comment)\n"
                                    "#include \"../middle/../high/Later.h\"\n#include \"./Middle.h\"\n");
    Write(host / "high/High.h", "#include \"Middle.h\"\n#include \"Low.h\"\n#include \"../low/Low.h\"\n");
    Write(host / "high/Low.h", "");
    Write(host / "low/private/Hidden.h", "#include \"High.h\"\n#include \"../Low.h\"\n#include \"../../high/High.h\"\n");
    Write(host / "high/Later.cpp", "#include \"Hidden.h\"\n#include \"../low/private/Hidden.h\"\n");

    const Layering l = ReadLayering(host);
    EXPECT_EQ(l.areas, (std::vector<std::string>{"low", "middle", "high"}));
    EXPECT_EQ(l.upwardIncludes, (std::vector<std::string>{
                                    "low/Low.cpp includes High.h (high)",
                                    "low/Low.cpp includes ../high/High.h (high)",
                                    "low/Low.h includes Middle.h (middle)",
                                    "low/private/Hidden.h includes High.h (high)",
                                    "low/private/Hidden.h includes ../../high/High.h (high)",
                                    "middle/Middle.h includes ../middle/../high/Later.h (high)",
                                }));
    EXPECT_EQ(l.owners.at("Low.h"), (std::vector<std::string>{"low", "high"}));
}

TEST(AreaLayeringTest, EveryHostFolderBesideTestsAndBenchmarksIsAnArea)
{
    const std::vector<std::string> areas = AreasOf(kHost);
    ASSERT_FALSE(areas.empty()) << "no HOST_AREAS in " << (kHost / "CMakeLists.txt");
    for (const fs::directory_entry& e : fs::directory_iterator(kHost)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory() && std::count(kNotAreas.begin(), kNotAreas.end(), name) == 0) {
            EXPECT_EQ(std::count(areas.begin(), areas.end(), name), 1) << name << " is not listed once in HOST_AREAS";
        }
    }
    for (const std::string& area : areas)
        EXPECT_TRUE(fs::is_directory(kHost / area)) << area << " is listed but is no folder";
}

TEST(AreaLayeringTest, NoTwoAreasHoldAFileOfOneName)
{
    for (const auto& [name, areas] : ReadLayering(kHost).owners)
        EXPECT_EQ(areas.size(), 1u) << name << " is in " << areas.front() << " and " << areas.back();
}

TEST(AreaLayeringTest, AnAreaIncludesOnlyItselfAndTheAreasBeforeIt)
{
    const Layering l = ReadLayering(kHost);
    ASSERT_GT(l.owners.size(), 100u);
    for (const std::string& include : l.upwardIncludes)
        ADD_FAILURE() << include;
    EXPECT_TRUE(l.upwardIncludes.empty()) << l.upwardIncludes.size() << " includes reach a later area";
}

TEST(AreaLayeringTest, ReadsTheCompilersListsAndFindsPrivateHeadersHoweverTheyAreReached)
{
    const std::string rule = "/b/x.cpp.d: /src/common/src/X.cpp /src/host/objmodel/IObjectModel.h \\\n"
                             " /src/host/objmodel/../objmodel/private/ObjectModel.h /src/a\\ b/My\\ Header.h \\\n"
                             "  /usr/include/c++/12/vector\n";
    EXPECT_EQ(DependenciesOf(rule), (std::vector<std::string>{
                                        "/src/common/src/X.cpp", "/src/host/objmodel/IObjectModel.h",
                                        "/src/host/objmodel/../objmodel/private/ObjectModel.h",
                                        "/src/a b/My Header.h", "/usr/include/c++/12/vector"}));
    const fs::path host = "/src/host";
    EXPECT_TRUE(IsPrivateHostHeader(host, "/src/host/objmodel/../objmodel/private/ObjectModel.h"));
    EXPECT_TRUE(IsPrivateHostHeader(host, "/src/host/tables/private/TableParts.h"));
    EXPECT_FALSE(IsPrivateHostHeader(host, "/src/host/objmodel/IObjectModel.h"));
    EXPECT_FALSE(IsPrivateHostHeader(host, "/src/host/private/Other.h"));
    EXPECT_FALSE(IsPrivateHostHeader(host, "/src/common/private/QvThing.h"));
    EXPECT_FALSE(IsPrivateHostHeader(host, "/usr/include/c++/12/vector"));
}

TEST(AreaLayeringTest, PlugInsIncludeNoPrivateHostHeader)
{
    // The registry's internals (ObjectModel.h and its kin) are the host's; plug-ins include CreateObject.h.
    std::istringstream manifest(Read(fs::path(PAGEMONT_INCLUDE_LISTS) / "plugins.txt"));
    size_t lists = 0, hostHeaders = 0;
    // Each path is judged once: most headers are reached from many sources.
    struct Judged
    {
        bool host, hostPrivate;
    };
    std::map<std::string, Judged> judged;
    for (std::string line; std::getline(manifest, line);) {
        const std::string plugIn = line.substr(0, line.find('\t'));
        const fs::path list = line.substr(line.find('\t') + 1);
        const std::vector<std::string> files = DependenciesOf(Read(list));
        ASSERT_FALSE(files.empty()) << list << " is missing or empty: build the target pagemont_include_lists";
        ++lists;
        for (const std::string& file : files) {
            auto found = judged.find(file);
            if (found == judged.end())
                found = judged.emplace(file, Judged{!AreaOfPath(kHost, file).empty(), IsPrivateHostHeader(kHost, file)})
                            .first;
            hostHeaders += found->second.host;
            EXPECT_FALSE(found->second.hostPrivate) << plugIn << ": " << files.front() << " includes " << file;
        }
    }
    if (lists == 0)
        GTEST_SKIP() << "no plug-in is in this build";
    EXPECT_GT(hostHeaders, lists); // the lists are the compiler's, with every host header a source reaches
}
