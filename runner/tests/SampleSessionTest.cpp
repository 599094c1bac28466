// The pagemont runner as a process: the sample session's report, files and log, its failure report and the
// plug-in listing.
#include "DocumentUtils.h"
#include "ILibrary.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome
{
    int status = -1;
    std::string out;
};

/// Runs the runner with arguments (already quoted) and gives its exit code and standard output.
Outcome RunPagemont(const std::string& arguments)
{
    Outcome run;
    // The caller's arguments go into a shell command unchanged, so they must already be quoted;
    // the program path is quoted here, and "2>&1" sends standard error into the same pipe, so
    // Outcome::out holds both streams in the order written.
    const std::string command = std::string("'") + PAGEMONT_PROGRAM + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // When no process could be started, the status stays -1 and the output stays empty.
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n = 0;
    // Reads until end of file, which comes only once the runner and every process it started have
    // closed their output.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int raw = pclose(pipe);
    // A runner ended by a signal gives -1, which is never a real exit code, so tests can tell it
    // from a reported failure.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

/// Runs the runner with arguments in a child that `prepare` readies first (exit code 125 when it cannot);
/// its exit code (-1 when a signal ended it) and its standard output and error.
Outcome RunPagemontInChild(const std::vector<std::string>& arguments, const std::function<bool()>& prepare)
{
    Outcome run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    // The child runs `prepare` before execv, so a file limit or a new identity applies only to the
    // runner and never to the test process.
    const pid_t child = ::fork();
    if (child == 0) {
        // `_exit` leaves the test's atexit handlers and stdio buffers alone in the child, and 125
        // differs from the runner's own codes 0, 1 and 2.
        if (!prepare())
            ::_exit(125);
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        // execv takes non-const pointers but does not change the strings; `arguments` outlives the
        // call, so the pointers stay valid until the exec.
        std::vector<char*> argv{const_cast<char*>(PAGEMONT_PROGRAM)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(PAGEMONT_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its write end above, so this read sees end of file once the child's
    // copies on descriptors 1 and 2 close.
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

/// Runs the runner with arguments under a file-size limit (bytes).
Outcome RunPagemontUnderFileLimit(const std::vector<std::string>& arguments, rlim_t limit)
{
    // The soft and hard limits are both set, so the runner cannot raise them again; because main
    // ignores SIGXFSZ, a write past the limit fails with EFBIG ("File too large") rather than
    // killing the process.
    return RunPagemontInChild(arguments, [limit] {
        const rlimit fileLimit{limit, limit};
        return ::setrlimit(RLIMIT_FSIZE, &fileLimit) == 0;
    });
}

// Wraps a path in single quotes for RunPagemont's shell command; the temporary paths hold spaces,
// as in "session of …".
std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(SampleSessionTest, RunsEveryStepReportsItAndLeavesItsFilesAndLog)
{
    // Each test gets its own temporary folder, and the session writes into a subfolder of it that
    // does not exist yet.
    testkit::TempFolder folder("pagemont-session");
    const std::string out = folder.File("session");
    const Outcome run = RunPagemont("--out " + Quoted(out) + " " + Quoted(PAGEMONT_PLUGIN_FOLDER));
    ASSERT_EQ(run.status, 0) << run.out;

    // Each step has its lines, its undo steps and its time.
    for (const char* step : {"Step 1: ", "Step 2: ", "Step 3: ", "Step 4: "})
        EXPECT_TRUE(Has(run.out, step)) << step << "\n" << run.out;
    size_t times = 0, undo = 0;
    // Advancing `at` by one after each match counts every occurrence, one per step.
    for (size_t at = 0; (at = run.out.find("    time: ", at)) != std::string::npos; ++at)
        ++times;
    for (size_t at = 0; (at = run.out.find("    undo steps recorded: ", at)) != std::string::npos; ++at)
        ++undo;
    // Four steps give exactly four time lines and four undo lines; a step reported twice or left
    // out changes the count.
    EXPECT_EQ(times, 4u);
    EXPECT_EQ(undo, 4u);
    // Currency results have a no-break space after their sign.
    const char* expected[] = {
        // formulas with their formats, update all reaching the sums, the German order
        "insert =SUM(B2:C2) [$ 1,234.10;($ 1,234.10)] at row 2, column 4: \"\" -> \"$\xC2\xA0" "270.00 \"",
        "insert =ROUND((C2-B2)/B2*100,1) [1.1%] at row 2, column 6: \"\" -> \"25.0% \"",
        "insert =ROUND(AVERAGE(ABOVE),2) [E 1,234.10] at row 7, column 5: \"\" -> \"\xE2\x82\xAC\xC2\xA0" "127.18 \"",
        "$\xC2\xA0" "1,271.75 -> Total | $\xC2\xA0" "270.00 | $\xC2\xA0" "590.00 | ",
        "$\xC2\xA0" "144.00 | $\xC2\xA0" "1,261.25\n",
        "the average of the averages: \"\xE2\x82\xAC\xC2\xA0" "127.18 \" -> \"\xE2\x82\xAC\xC2\xA0" "126.13 \"",
        "-> Item | \xC3\x84pfel | Apfelsaft | Birnen | \xC3\x96l | Zitronen | Sum",
        "after sorting: Growth | -3.3% | 25.0% | 19.1% | -4.8% | 25.0% | ",
        "undo steps recorded: Figures 21",
        // the library, its package data, the applications, re-apply, undo and redo
        "new package library \"Style Packages.pglb\" through the save dialog, marked as a package library",
        "\"Card\" by the package dialog (without table styles): 0 attribute codes (0 ticked), shortcut none -> 104 "
        "attribute codes (91 ticked), shortcut Num 5",
        "\"Frame\" by the package dialog (without text and table styles): 0 attribute codes (0 ticked), shortcut none "
        "-> 87 attribute codes (74 ticked), shortcut none",
        "paragraph styles Plain | Plain -> Heading | Heading",
        "captured \"Grid\": a table with cell styles by row Head cell | Body cell | Body cell",
        "\"Frame\" dropped on the graphic frame: stroke 1 pt -> 4 pt, tag Style Packages/Frame",
        "cell styles by row (none) | (none) | (none) | (none) -> Head cell | Body cell | Body cell | Body cell",
        "Num 5 to the text frame: styles Plain -> Heading, tag Style Packages/Card",
        "styles -> Heading (1 undo step)",
        "undo: styles Plain; redo: styles Heading",
        "library reopened: \"Card\" 104 attribute codes (91 ticked), shortcut Num 5",
        "cell styles Head cell | Body cell | Body cell | Body cell, stroke 4 pt",
        "Sample session passed",
    };
    // Each expected text only has to occur somewhere in the output; the order of the lines is not
    // checked.
    for (const char* line : expected)
        EXPECT_TRUE(Has(run.out, line)) << line << "\n" << run.out;

    // The report file holds the same lines; the saved files and the engine's log are beside it.
    EXPECT_TRUE(Has(run.out, ReadFile(out + "/session-report.txt")));
    // These are the two documents and the library that the session saves into the --out folder.
    for (const char* file : {"Figures.pgdoc", "Layout.pgdoc", "Style Packages.pglb"}) {
        std::error_code ec;
        EXPECT_GT(fs::file_size(out + "/" + file, ec), 0u) << file;
    }
    const std::string log = ReadFile(out + "/Tessaly/QvLog_Pagemont.txt");
    EXPECT_TRUE(Has(log, "QvStylingUtils::ApplyGildenToText")) << log;
    EXPECT_FALSE(Has(run.out, "settings file not loaded")) << run.out;
    EXPECT_TRUE(Has(run.out, "Tessaly log: " + out + "/Tessaly/QvLog_Pagemont.txt\n")) << run.out;
    // With no settings file there, the runner wrote its own, whole, and left no new file beside it.
    EXPECT_TRUE(Has(ReadFile(out + "/Tessaly/QvSettings.xml"), "<Logging level=\"0\" allareas=\"1\">"));
    // No file whose name begins with a dot may remain in the settings folder after the runner
    // wrote QvSettings.xml.
    for (const auto& entry : fs::directory_iterator(out + "/Tessaly"))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST(SampleSessionTest, AFailingStepIsNamedWithItsReasonAndTheExitCodeIsOne)
{
    // A folder stands where the second step makes its package library.
    testkit::TempFolder folder("pagemont-session");
    const std::string out = folder.File("session");
    // A folder with a file inside it stands at the library's path, so the new library cannot be
    // made there.
    fs::create_directories(out + "/Style Packages.pglb");
    std::ofstream(out + "/Style Packages.pglb/kept.txt") << "a file of the user's\n";
    const Outcome run = RunPagemont("--out " + Quoted(out) + " " + Quoted(PAGEMONT_PLUGIN_FOLDER));
    // A failed step ends the run with exit code 1.
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Has(run.out, "Step 2 failed: the new package library action made no library \"" + out +
                                 "/Style Packages.pglb\"")) << run.out;
    // The session stops at the first failing step, so step 3 never starts.
    EXPECT_FALSE(Has(run.out, "Step 3: ")) << run.out;
    EXPECT_FALSE(Has(run.out, "Sample session passed")) << run.out;
    // The log line still ends the report after a failure.
    EXPECT_TRUE(Has(run.out, "\nTessaly log: ")) << run.out;
}

/// A previous run's files in a session folder, each with a text a new run would not write.
class PreviousRun
{
public:
    // The three files are the ones a run writes, each with text no run writes, so a run that
    // touches any of them is caught.
    explicit PreviousRun(const std::string& folder) : fFolder(folder)
    {
        fs::create_directories(folder + "/Tessaly");
        for (const char* file : {"session-report.txt", "Tessaly/QvSettings.xml", "Tessaly/QvLog_Pagemont.txt"})
            std::ofstream(folder + "/" + file) << "the previous run's " << file << "\n";
        // The snapshot is taken once, right after the files are written; Kept compares against it.
        fFiles = Files();
    }
    /// Every file of the folder with its text.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        // Folders are marked "(folder)", so an added or removed subfolder changes the map too.
        for (const auto& entry : fs::recursive_directory_iterator(fFolder))
            files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "(folder)";
        return files;
    }
    // Any file added, removed or changed since construction makes this false.
    bool Kept() const { return Files() == fFiles; }

private:
    std::string fFolder;
    std::map<std::string, std::string> fFiles;
};

TEST(SampleSessionTest, AStartThatFailsOnItsPlugInsLeavesThePreviousRunsFiles)
{
    testkit::TempFolder folder("pagemont-session");
    const std::string broken = folder.File("broken");
    fs::create_directories(broken);
    // Has a module's name but not its content, so loading it fails.
    std::ofstream(broken + "/Broken.so") << "not a module";
    struct Case
    {
        const char* what;
        std::string plugins;
        std::string said;
    };
    // `styling` holds only the QvStyling plug-in, so it loads but lacks the others the session
    // needs; `empty` holds nothing.
    const std::string empty = folder.File("empty"), styling = folder.File("styling");
    fs::create_directories(empty);
    fs::create_directories(styling);
    for (const char* file : {"QvStyling.so", "QvStyling.rsrc.xml"})
        fs::copy_file(std::string(PAGEMONT_PLUGIN_FOLDER) + "/" + file, styling + "/" + file);
    // The parent of the plug-in folder is the build folder, which holds no plug-in of its own.
    const std::string build = fs::path(PAGEMONT_PLUGIN_FOLDER).parent_path().string();
    const std::string noPlugIn = " holds no plug-in (the build's are in " + std::string(PAGEMONT_PLUGIN_FOLDER) + ")\n";
    const Case cases[] = {
        {"a plug-in folder that is not there", folder.File("none"),
         "pagemont: cannot read the plug-in folder " + folder.File("none") + "\n"},
        {"a module that does not load", broken, "pagemont: " + broken + "/Broken.so: "},
        {"an empty plug-in folder", empty, "pagemont: the plug-in folder " + empty + noPlugIn},
        {"the build folder given for its plug-in folder", build, "pagemont: the plug-in folder " + build + noPlugIn},
        {"a folder without the plug-ins the session needs", styling,
         "pagemont: the plug-in folder " + styling +
             " lacks plug-ins the sample session needs: Tessaly, Gildens, GildensUI, Calcenza, CalcenzaUI\n"},
    };
    // Each case has its own session folder with a previous run's files in it.
    for (const Case& c : cases) {
        const std::string out = folder.File(std::string("session of ") + c.what);
        const PreviousRun previous(out);
        const Outcome run = RunPagemont("--out " + Quoted(out) + " " + Quoted(c.plugins));
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.out;
        EXPECT_TRUE(Has(run.out, c.said)) << c.what << "\n" << run.out;
        // Neither "Sample session passed" nor any other session line appears, because the session
        // never began.
        EXPECT_FALSE(Has(run.out, "Sample session")) << c.what << "\n" << run.out;
        // The log line is written only by the session, so a failed start shows none.
        EXPECT_FALSE(Has(run.out, "Tessaly log")) << c.what << "\n" << run.out;
        // A failed start must not touch the session folder.
        EXPECT_TRUE(previous.Kept()) << c.what;
    }
}

TEST(SampleSessionTest, AnOutputFolderTheUserCannotWriteIsNamedWithTheReasonAndLeftAsItWas)
{
    // File modes do not bind the superuser: the runner runs as nobody, in a folder that belongs to root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the runner as another user in a folder of its own";
    testkit::TempFolder folder("pagemont-session");
    // The folder belongs to root, and mode 0755 lets others enter it but not write in it.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string out = folder.File("session");
    // Made as root, so the previous run's files belong to root and the runner, as nobody, cannot
    // change them.
    const PreviousRun previous(out);
    const Outcome run = RunPagemontInChild({"--out", out, PAGEMONT_PLUGIN_FOLDER}, [] {
        const gid_t nobody = 65534;
        // The groups and group ID are set before the user ID, because once root is given up they
        // can no longer be changed.
        return ::setgroups(1, &nobody) == 0 && ::setgid(nobody) == 0 && ::setuid(65534) == 0;
    });
    // 125 means `prepare` failed, so the child never became nobody and the rest proves nothing.
    ASSERT_NE(run.status, 125) << "the child could not become nobody";
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Has(run.out, "pagemont: cannot write in " + out + ": Permission denied (--out <folder> ")) << run.out;
    EXPECT_TRUE(previous.Kept());
}

TEST(SampleSessionTest, ASettingsFileOfTheUsersIsKeptAndOneThatIsNotLoadedIsNamedWithItsReason)
{
    // The runner wrote its settings over whatever stood at the path, through a link too.
    testkit::TempFolder folder("pagemont-session");
    // `elsewhere` exists with known text; `nowhere` does not exist, so a link to it points to no
    // file.
    const std::string elsewhere = folder.File("elsewhere.xml"), nowhere = folder.File("nowhere.xml");
    std::ofstream(elsewhere) << "another file\n";
    // Logging with area Calcenzo left out; the log then having no Calcenzo entries shows that this
    // file was the one loaded.
    const std::string own = "<?xml version=\"1.0\"?>\n<!-- the user's own -->\n<QvSettings>\n"
                            "  <Logging level=\"0\" allareas=\"1\"><ExArea name=\"Calcenzo\"/></Logging>\n</QvSettings>\n";
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> put;
        bool loaded;
        std::string said; ///< after "settings file not loaded: <path>"; empty: no line (Tessaly finds no file)
    };
    const Case cases[] = {
        {"a file of the user's", [&](const std::string& path) { std::ofstream(path) << own; }, true, ""},
        {"a typo", [](const std::string& path) { std::ofstream(path) << "<QvSettings><Logging></Loging></QvSettings>"; },
         false, ": Start-end tags mismatch (at byte 23)\n"},
        {"a link", [&](const std::string& path) { fs::create_symlink(elsewhere, path); }, false,
         ": a symbolic link, which is not followed\n"},
        {"a link to no file", [&](const std::string& path) { fs::create_symlink(nowhere, path); }, false,
         ": a symbolic link, which is not followed\n"},
    };
    // Numbers the session folders, so each case starts in a fresh folder.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = folder.File("session " + std::to_string(++n));
        const std::string settings = out + "/Tessaly/QvSettings.xml", log = out + "/Tessaly/QvLog_Pagemont.txt";
        fs::create_directories(out + "/Tessaly");
        c.put(settings);
        // For a link, its target path is kept rather than the text behind it, so replacing the
        // link or writing through it both change the value.
        const std::string before = fs::is_symlink(settings) ? fs::read_symlink(settings).string() : ReadFile(settings);

        const Outcome run = RunPagemont("--out " + Quoted(out) + " " + Quoted(PAGEMONT_PLUGIN_FOLDER));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(Has(run.out, "Sample session passed")) << run.out;
        // Whatever stood at the settings path, the runner leaves it as it was.
        EXPECT_EQ(fs::is_symlink(settings) ? fs::read_symlink(settings).string() : ReadFile(settings), before);
        if (c.loaded) {
            EXPECT_FALSE(Has(run.out, "settings file not loaded")) << run.out;
            EXPECT_FALSE(Has(ReadFile(log), " Calcenzo ")) << "the user's settings leave out an area";
            EXPECT_TRUE(Has(ReadFile(log), "QvStylingUtils::ApplyGildenToText"));
            continue;
        }
        // Compares a found line with whether a reason is expected: a case with an empty reason
        // must print no line.
        EXPECT_EQ(Has(run.out, "pagemont: settings file not loaded: " + settings + c.said), !c.said.empty())
            << run.out;
        // Nothing was written where a link points, and the report names no log that is not there.
        EXPECT_EQ(ReadFile(elsewhere), "another file\n");
        // Writing through a link to no file would create `nowhere`.
        EXPECT_FALSE(fs::exists(nowhere));
        // The settings were not loaded and the plug-ins then log nothing, so no log file may
        // appear.
        EXPECT_FALSE(fs::exists(log));
        EXPECT_TRUE(Has(run.out, "Tessaly log: none (nothing was logged with the settings of " + settings + ")\n"))
            << run.out;
    }
}

TEST(SampleSessionTest, SavesOverTheFileSizeLimitAreReportedAndEveryFileLeftOpens)
{
    // The layout document and the library with its package data are larger than 5 KiB; the figures are not.
    testkit::TempFolder folder("pagemont-session");
    const std::string out = folder.File("session");
    // 5120 bytes is 5 KiB, between the sizes of the figures and of the layout and library.
    const Outcome run = RunPagemontUnderFileLimit({"--out", out, PAGEMONT_PLUGIN_FOLDER}, 5120);
    // Exit code 1 rather than -1 shows that the limit did not kill the runner by signal and that
    // it reported the failure.
    ASSERT_EQ(run.status, 1) << "the runner must outlive the limit and report it\n" << run.out;
    EXPECT_TRUE(Has(run.out, "Step 4 failed: saving the layout gave error 1")) << run.out;
    // The library's failed save is reported as the host stops, after the steps.
    EXPECT_TRUE(Has(run.out, "pagemont: not saved: library " + out + "/Style Packages.pglb: ")) << run.out;
    EXPECT_TRUE(Has(run.out, "File too large")) << run.out;

    // No new file is left behind, and what is there opens: each file is an earlier save, whole.
    testkit::ScopedHost host;
    int opened = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string(), path = entry.path().string();
        // A name beginning with a dot would be a file left behind by a failed save.
        EXPECT_NE(name[0], '.') << name;
        if (entry.path().extension() == ".pgdoc") {
            ErrorCode error = kSuccess;
            InterfacePtr<IDocument> doc(DocumentUtils::OpenDocument(IDFile(path), &error));
            EXPECT_TRUE(doc) << name << " gives error " << error;
            if (doc)
                DocumentUtils::CloseDocument(doc);
            ++opened;
        } else if (entry.path().extension() == ".pglb") {
            InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
            ILibrary* library = nullptr;
            EXPECT_EQ(manager->OpenLibrary(IDFile(path), &library), kSuccess) << name;
            if (library) {
                library->SetReadOnly(kTrue);
                manager->CloseLibrary(library);
                library->Release();
            }
            ++opened;
        }
    }
    // Only Figures.pgdoc and the library count; Layout.pgdoc must be absent, since a layout file
    // there would make three.
    EXPECT_EQ(opened, 2) << "the figures and the library as last saved";
}

TEST(SampleSessionTest, ListReportsThePlugInsWithoutASessionAndBadOptionsAreRefused)
{
    testkit::TempFolder folder("pagemont-session");
    const Outcome list = RunPagemont("--list " + Quoted(PAGEMONT_PLUGIN_FOLDER));
    EXPECT_EQ(list.status, 0) << list.out;
    EXPECT_TRUE(Has(list.out, "Plug-ins loaded from")) << list.out;
    for (const char* name : {"Tessaly  plug-in ID", "Calcenza  plug-in ID", "GildensUI  plug-in ID"})
        EXPECT_TRUE(Has(list.out, name)) << name;
    // --list loads the plug-ins but runs no step.
    EXPECT_FALSE(Has(list.out, "Step 1")) << list.out;

    // The empty temporary folder holds no plug-in, so --list prints no listing and exits with 1.
    const Outcome none = RunPagemont("--list " + Quoted(folder.Path()));
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_TRUE(Has(none.out, "pagemont: the plug-in folder " + folder.Path() + " holds no plug-in")) << none.out;
    EXPECT_FALSE(Has(none.out, "Plug-ins loaded from")) << none.out;

    const Outcome bad = RunPagemont("--frobnicate");
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(Has(bad.out, "unknown option --frobnicate")) << bad.out;
    // --out without a folder is refused with 2 before anything loads.
    EXPECT_EQ(RunPagemont("--out").status, 2);
}

} // namespace
