// Product tables, the XML list, update listings and updates, driven as a process.
#include "CmdWorld.h"
#include "PackageMaker.h"
#include "TestRounds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Right-aligns text in a field of `width`; text already as wide or wider is returned whole, so
// Right("Status", 7) gives " Status".
std::string Right(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

const std::string kName50 = "Fifty characters long extension name for the table"; // 51 below
// One character too many for the 51-character name column once the column's own spacing is
// counted; the tables shorten it.
const std::string kName51 = kName50 + "X";

// 7 + 38 + 32 characters of header, then the rule line whose three runs of '=' mark the columns.
std::string ProductHeader()
{
    return Right("Status", 7) + Right("Extension Name", 38) + Right("Version", 32) + "\n" +
           "=========  =======================================================  ==========\n";
}

// Widths 8, 55 and 15: the name, already padded to 51, gets four spaces in front, and the version
// is right-aligned.
std::string ProductRow(const std::string& state, const std::string& name51, const std::string& version)
{
    return Right(state, 8) + Right(name51, 55) + Right(version, 15) + "\n";
}

std::string UpdateHeader()
{
    return Right("Extension Name", 15) + Right("Version", 60) + "\n" +
           "=================================================================  ===========\n";
}

// The update table's name column is 61 characters wide, so kName51 fits whole there.
std::string UpdateRow(const std::string& name61, const std::string& version)
{
    return Right(name61, 62) + Right(version, 16) + "\n";
}

// Left-aligns by padding on the right; callers keep `name` no longer than `width`.
std::string Padded(const std::string& name, size_t width)
{
    return name + std::string(width - name.size(), ' ');
}

// SetUp installs five packages and disables the longest-named one in a single run, so each test
// starts from the same four products' contents.
class CmdListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(kName50.size(), 50u);
        world.WriteStandardProducts();
        const std::string work = world.Root() + "/work/";
        // Alpha names both Pagemont versions and so appears in both Pagemont tables.
        MakePackage(work + "alpha.vxq", ManifestJson("com.a", "Alpha", "1.0", {"PGMT14", "PGMT15"}), {{"a", "1"}});
        MakePackage(work + "fifty.vxq", ManifestJson("com.fifty", kName50, "2.0.1"), {{"f", "1"}});
        MakePackage(work + "long.vxq", ManifestJson("com.long", kName51, "10.4"), {{"l", "1"}});
        // A name with all five XML special characters, installed for all users, to check the
        // escaping in the XML list.
        MakePackage(work + "shared.vqr",
                    ManifestJson("com.shared", "Shared <&> \"it's\"", "1.0", {"PGMT14"}, ""), {{"s", "1"}});
        MakePackage(work + "misc.vxq", ManifestJson("com.misc", "Misc", "0.1", {"OTHERS"}), {{"m", "1"}});
        const CmdResult r = world.Run({"/install:alpha.vxq", "/install:fifty.vxq", "/install:long.vxq",
                                       "/install_for_all:shared.vqr", "/install:misc.vxq", "/disable:" + kName51});
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }

    // The Pagemont 14 table: kName50 gets one space to make 51 characters, and kName51 is cut to
    // 48 characters plus "..." (51 in all).
    std::string Pagemont14Table() const
    {
        return "4 extensions installed for Pagemont (ver 14.0)\n" + ProductHeader() +
               ProductRow("Enabled", Padded("Alpha", 51), "1.0") + ProductRow("Enabled", kName50 + " ", "2.0.1") +
               ProductRow("Disabled", kName51.substr(0, 48) + "...", "10.4") +
               ProductRow("Enabled", Padded("Shared <&> \"it's\"", 51), "1.0") + "\n";
    }
    // One extension reads "extension" in the singular.
    std::string Pagemont15Table() const
    {
        return "1 extension installed for Pagemont (ver 15.0)\n" + ProductHeader() +
               ProductRow("Enabled", Padded("Alpha", 51), "1.0") + "\n";
    }
    std::string OthersTable() const
    {
        return "1 extension installed for Others\n" + ProductHeader() + ProductRow("Enabled", Padded("Misc", 51), "0.1") +
               "\n";
    }
    // Zero is written in the singular as well: "0 extension".
    std::string CalcaraTable() const { return "0 extension installed for Calcara (ver 2.0)\n" + ProductHeader() + "\n"; }

    CmdWorld world;
};

TEST_F(CmdListTest, ProductTables)
{
    struct Case
    {
        std::string argument;
        std::string out;
        int exitCode;
    };
    // An unknown product fails with status -32, exit code 224, and two lines on standard output.
    const std::string unknown = "Failed to get extension count of product status = -32!\n"
                                "Failed to get extension of product, status = -32!\n";
    // "ALL" shows that "all" is matched without case, and "Pagemont" without a version lists every
    // Pagemont version.
    const Case cases[] = {
        {"all", Pagemont14Table() + Pagemont15Table() + OthersTable() + CalcaraTable(), 0},
        {"ALL", Pagemont14Table() + Pagemont15Table() + OthersTable() + CalcaraTable(), 0},
        {"Pagemont", Pagemont14Table() + Pagemont15Table(), 0},
        {"Pagemont (ver 15.0)", Pagemont15Table(), 0},
        {"Others", OthersTable(), 0},
        {"Calcara (ver 2.0)", CalcaraTable(), 0},
        {"Nothing", unknown, 256 - 32},
        {"Nothing (ver 1.0)", unknown, 256 - 32},
    };
    for (const Case& c : cases) {
        const CmdResult r = world.Run({"/list:" + c.argument});
        EXPECT_EQ(r.out, c.out) << c.argument;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.argument;
    }
}

// The XML list gives names whole and escaped, and unlike the tables it gives the store name.
TEST_F(CmdListTest, XmlListEscapesTheManifestValues)
{
    const std::string alpha =
        "<extension status=\"Enabled\" name=\"Alpha\" id=\"com.a\" version=\"1.0\" StoreName=\"Test Store\" />\n";
    const std::string pagemont14 =
        alpha +
        "<extension status=\"Enabled\" name=\"" + kName50 +
        "\" id=\"com.fifty\" version=\"2.0.1\" StoreName=\"Test Store\" />\n"
        "<extension status=\"Disabled\" name=\"" + kName51 +
        "\" id=\"com.long\" version=\"10.4\" StoreName=\"Test Store\" />\n"
        "<extension status=\"Enabled\" name=\"Shared &lt;&amp;&gt; &quot;it&apos;s&quot;\" id=\"com.shared\" "
        "version=\"1.0\" StoreName=\"Test Store\" />\n";
    const std::string misc =
        "<extension status=\"Enabled\" name=\"Misc\" id=\"com.misc\" version=\"0.1\" StoreName=\"Test Store\" />\n";
    struct Case
    {
        std::string argument;
        std::string out;
        int exitCode;
    };
    const Case cases[] = {
        {"all", "<extensions>\n" + pagemont14 + alpha + misc + "</extensions>\n", 0},
        {"Pagemont (ver 14.0)", "<extensions>\n" + pagemont14 + "</extensions>\n", 0},
        {"Calcara (ver 2.0)", "", 0},
        {"Pagemont",
         "Failed to get extension count of product status = -32!\nFailed to get extension info, status = -32!\n",
         256 - 32},
    };
    for (const Case& c : cases) {
        const CmdResult r = world.Run({"/list_as_xml:" + c.argument});
        EXPECT_EQ(r.out, c.out) << c.argument;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.argument;
    }
}

TEST_F(CmdListTest, UpdateListingsAndUpdates)
{
    // Candidate packages: two Alpha versions, an update for the disabled long name, an older
    // Shared and a damaged file that the listings pass over.
    const std::string updates = world.UpdatesFolder() + "/";
    MakePackage(updates + "alpha-1.2.vxq", ManifestJson("com.a", "Alpha", "1.2", {"PGMT14", "PGMT15"}),
                {{"a", "2"}});
    // 1.10 must win over 1.2, so the parts of a version compare as numbers rather than as text.
    MakePackage(updates + "alpha-1.10.vxq", ManifestJson("com.a", "Alpha", "1.10", {"PGMT14", "PGMT15"}),
                {{"a", "3"}, {"new.txt", "new"}});
    MakePackage(updates + "long-11.vxq", ManifestJson("com.long", kName51, "11.0"), {{"l", "2"}});
    // Version 0.5 is older than the installed 1.0 and must never be offered.
    MakePackage(updates + "shared-0.5.vqr", ManifestJson("com.shared", "Shared", "0.5"), {{"s", "0"}});
    WriteFile(updates + "junk.vxq", "damaged");

    const std::string table14 = "2 extensions of Pagemont (ver 14.0) need update\n" + UpdateHeader() +
                                UpdateRow(Padded("Alpha", 61), "1.10") + UpdateRow(Padded(kName51, 61), "11.0") +
                                "\n";
    const std::string table15 =
        "1 extension of Pagemont (ver 15.0) need update\n" + UpdateHeader() + UpdateRow(Padded("Alpha", 61), "1.10") + "\n";
    struct Case
    {
        std::string option;
        std::string out;
        int exitCode;
    };
    // Misc has no update (status -24, exit 232), and an unknown extension gives -14 (exit 242).
    const Case cases[] = {
        {"/list_update:all", table14 + table15, 0},
        {"/list_update:Pagemont (ver 15.0)", table15, 0},
        {"/list_update:Others", "", 0},
        {"/list_update:Pagemont", "There isn't a product named: Pagemont\n", 0},
        {"/list_update_extension:Alpha", UpdateHeader() + UpdateRow(Padded("Alpha", 61), "1.10"), 0},
        {"/list_update_extension:Misc", "", 256 - 24},
        {"/list_update_extension:Nothing", "Failed to get extension, status = -14!\n", 256 - 14},
        {"/update:Misc", "Update extension failed, status = -24!\n", 256 - 24},
        {"/update:Nothing", "Failed to get extension, status = -14!\n", 256 - 14},
    };
    for (const Case& c : cases) {
        const CmdResult r = world.Run({c.option});
        EXPECT_EQ(r.out, c.out) << c.option;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.option;
    }

    // An update installs the newest package and keeps the enabled state.
    CmdResult r = world.Run({"/update:Alpha", "/update:" + kName51});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 0);
    // A file present only in the newer package shows that the whole 1.10 package was installed.
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.a/new.txt"), "new");
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.a/a"), "3");
    r = world.Run({"/list:Pagemont (ver 15.0)", "/list_update:all"});
    EXPECT_EQ(r.out, "1 extension installed for Pagemont (ver 15.0)\n" + ProductHeader() +
                         ProductRow("Enabled", Padded("Alpha", 51), "1.10") + "\n");
    r = world.Run({"/list_as_xml:Pagemont (ver 14.0)"});
    // The update to 11.0 keeps the extension disabled.
    EXPECT_NE(r.out.find("status=\"Disabled\" name=\"" + kName51 + "\" id=\"com.long\" version=\"11.0\""),
              std::string::npos)
        << r.out;
}

// What is wrong with the listings of a run (product tables of "Pagemont (ver 14.0)" and XML lists) that must
// each show every extension whole, one of the names given at version 1.0, or not at all; empty when nothing.
std::string CheckWholeListings(const std::string& out, const std::set<std::string>& names)
{
    // Splits the run's output into lines without their line breaks; the loop then reads one
    // listing after another.
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::string xmlRow = "<extension status=\"Enabled\" name=\"";
    std::size_t i = 0;
    while (i < lines.size()) {
        std::set<std::string> listed;
        // `listed` is made anew for each listing, so a name may appear once in each listing but
        // never twice in one; names not given are refused.
        auto listedOnce = [&](const std::string& name) {
            return names.count(name) && listed.insert(name).second;
        };
        if (lines[i] == "<extensions>") {
            for (++i; i < lines.size() && lines[i] != "</extensions>"; ++i) {
                const std::string& row = lines[i];
                // The name is the text between the row's prefix and the next quote.
                const std::string name = row.substr(xmlRow.size(), row.find('"', xmlRow.size()) - xmlRow.size());
                // The whole row must be exact, with id "com." plus the name and version 1.0, so
                // any half-written entry fails.
                if (row.compare(0, xmlRow.size(), xmlRow) != 0 || !listedOnce(name) ||
                    row != xmlRow + name + "\" id=\"com." + name + "\" version=\"1.0\" StoreName=\"Test Store\" />")
                    return "line " + std::to_string(i) + ": " + row;
            }
            if (i == lines.size())
                return "an XML list without its end";
            ++i;
            continue;
        }
        // Reads the count, then the rest of the summary line, which starts with a space.
        std::istringstream summary(lines[i]);
        std::size_t count = 0;
        std::string words;
        summary >> count;
        std::getline(summary, words);
        if (words != (count <= 1 ? " extension" : " extensions") + std::string(" installed for Pagemont (ver 14.0)") ||
            i + 3 + count >= lines.size() + 1)
            return "line " + std::to_string(i) + ": " + lines[i];
        i += 3; // the summary, the header and its rule
        for (std::size_t row = 0; row < count; ++row, ++i) {
            // Skips the status column and takes the 8 characters of the name; every name in this
            // test is 8 characters long.
            const std::string name = lines[i].substr(lines[i].find_first_not_of(' ', 8), 8);
            if (!listedOnce(name) || lines[i] + "\n" != ProductRow("Enabled", Padded(name, 51), "1.0"))
                return "line " + std::to_string(i) + ": " + lines[i];
        }
        // Each table ends with an empty line, which must be there before the next listing starts.
        if (i == lines.size() || !lines[i].empty())
            return "a table without its empty line";
        ++i;
    }
    return "";
}

// Listings that ran while another process removed extensions failed half way (-14 or -15, about one in 80):
// a listing must see one state of the registry.
TEST(CmdListDuringChangesTest, EachExtensionIsListedWholeOrNotAtAll)
{
    CmdWorld world;
    world.WriteStandardProducts();
    std::set<std::string> names;
    std::vector<std::string> install{"/disableSendResult:true"};
    // 24 extensions, Ext10xyz to Ext33xyz, all installed by one run.
    for (int i = 10; i < 34; ++i) {
        const std::string name = "Ext" + std::to_string(i) + "xyz"; // 8 characters
        names.insert(name);
        MakePackage(world.Root() + "/work/" + name + ".vxq", ManifestJson("com." + name, name, "1.0"), {{"a", "1"}});
        install.push_back("/install:" + name + ".vxq");
    }
    ASSERT_EQ(world.Run(install).exitCode, 0);

    // Three other processes each take their own extensions out and put them back until told to stop.
    const std::string stop = world.Root() + "/stop";
    std::vector<pid_t> changers;
    for (int c = 0; c < 3; ++c) {
        // Each child gets its own copy of `world`; PR_SET_PDEATHSIG kills it if the test process
        // dies first.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::vector<std::string> changes{"/disableSendResult:true"};
            int k = 0;
            // The names are dealt out in set order, every third one to each child, so no two
            // children touch the same extension.
            for (const std::string& name : names)
                if (k++ % 3 == c)
                    changes.insert(changes.end(), {"/remove:" + name, "/install:" + name + ".vxq"});
            // The stop file is polled between runs, so a child finishes its current run before it
            // stops.
            while (!Exists(stop))
                world.Run(changes);
            ::_exit(0);
        }
        changers.push_back(pid);
    }
    const std::string product = "/list:Pagemont (ver 14.0)";
    // Forty table listings and one XML listing in one run give many chances to meet a change half
    // way.
    std::vector<std::string> listings(40, product);
    listings.push_back("/list_as_xml:all");
    // Listing runs go on for seconds, however slow the machine (PLUGROVE_LONG_RACES=n runs n of them).
    const testkit::TestRounds runs(8, 3.0, "PLUGROVE_LONG_RACES");
    for (int run = 0; runs.More(run); ++run) {
        const CmdResult r = world.Run(listings);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(CheckWholeListings(r.out, names), "") << r.out;
        // One failing run is enough; stopping keeps the output of the first failure.
        if (HasFailure())
            break;
    }
    // The children are told to stop, then waited for, before the final listing reads the registry.
    WriteFile(stop, "");
    for (pid_t pid : changers)
        ::waitpid(pid, nullptr, 0);
    // Every extension is still there, whole, after the changes.
    const CmdResult r = world.Run({product});
    // After every remove has been followed by its install, all 24 extensions are listed again.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "24 extensions installed for Pagemont (ver 14.0)");
    EXPECT_EQ(CheckWholeListings(r.out, names), "");
}

} // namespace
