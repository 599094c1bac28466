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
// may use only itself and the areas before it. Includes are mostly bare file names (every area folder is an
// include directory), so a file name says the area it comes from; an include written with a path says it by
// the folder the path leads to from the including file's folder.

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

/// The names of the files of an area folder, sorted.
std::vector<std::string> FilesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            names.push_back(e.path().filename().string());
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

/// The index of the area that an include of a file in the given area names; areas.size() when it names
/// none (a system or outside header). rank: the area of each file name.
size_t AreaOfInclude(const fs::path& host, const std::vector<std::string>& areas, const std::string& area,
                     const std::map<std::string, size_t>& rank, const std::string& included)
{
    if (included.find('/') == std::string::npos) {
        const auto found = rank.find(included);
        return found == rank.end() ? areas.size() : found->second;
    }
    fs::path root = host.lexically_normal();
    if (!root.has_filename())
        root = root.parent_path();
    const fs::path folder = (host / area / included).lexically_normal().parent_path();
    if (folder.parent_path() != root)
        return areas.size();
    return static_cast<size_t>(std::find(areas.begin(), areas.end(), folder.filename().string()) - areas.begin());
}

Layering ReadLayering(const fs::path& host)
{
    Layering l;
    l.areas = AreasOf(host);
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < l.areas.size(); ++i)
        for (const std::string& name : FilesOf(host / l.areas[i])) {
            l.owners[name].push_back(l.areas[i]);
            rank.emplace(name, i);
        }
    for (size_t i = 0; i < l.areas.size(); ++i)
        for (const std::string& name : FilesOf(host / l.areas[i]))
            for (const std::string& included : IncludesOf(host / l.areas[i] / name)) {
                const size_t at = AreaOfInclude(host, l.areas, l.areas[i], rank, included);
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

    const Layering l = ReadLayering(host);
    EXPECT_EQ(l.areas, (std::vector<std::string>{"low", "middle", "high"}));
    EXPECT_EQ(l.upwardIncludes, (std::vector<std::string>{
                                    "low/Low.cpp includes High.h (high)",
                                    "low/Low.cpp includes ../high/High.h (high)",
                                    "low/Low.h includes Middle.h (middle)",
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

TEST(AreaLayeringTest, PlugInsCreateObjectsThroughCreateObjectAlone)
{
    // The registry's internals (ObjectModel.h) are the host's; plug-ins include CreateObject.h.
    const std::vector<std::string> plugIns = {"frame", "common", "styling", "gildens", "gildens_ui", "calcenza",
                                              "calcenza_ui"};
    size_t read = 0;
    for (const std::string& plugIn : plugIns)
        for (const char* part : {"include", "src"}) {
            const fs::path folder = kHost.parent_path() / plugIn / part;
            if (!fs::is_directory(folder))
                continue;
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
                if (!e.is_regular_file())
                    continue;
                ++read;
                for (const std::string& included : IncludesOf(e.path()))
                    EXPECT_NE(included, "ObjectModel.h") << e.path();
            }
        }
    EXPECT_GT(read, 0u);
}
