// Hostile packages driven through the program: forged archives, sizes, manifest types, registry ids and
// encrypted entries. Every refused package leaves the stores, and everything around them, as they were.
#include "CmdWorld.h"
#include "PackageMaker.h"
#include "ZipBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class CmdPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world.WriteStandardProducts();
        work = world.Root() + "/work";
        MakePackage(work + "/base.vxq", ManifestJson("com.example.base", "Base", "1.0"), {{"base.txt", "base"}});
        ASSERT_EQ(world.Run({"/install:base.vxq", "/install_for_all:base.vxq"}).exitCode, 0);
    }

    static ZipBuilderEntry Manifest(const std::string& id, const std::string& extra = "")
    {
        return {"manifest.json", ManifestJson(id, "Forged", "2.0", {"PGMT14"}, extra)};
    }

    std::string Write(const std::string& file, const std::vector<ZipBuilderEntry>& entries)
    {
        WriteFile(work + "/" + file, BuildZip(entries));
        return work + "/" + file;
    }

    // Every file of the world but the program's output, log, journal and result messages and the stores'
    // empty folders, as lines of path and content.
    std::string Snapshot() const
    {
        std::map<std::string, std::string> files;
        for (auto it = fs::recursive_directory_iterator(world.Root()); it != fs::recursive_directory_iterator();
             ++it) {
            const std::string path = it->path().string().substr(world.Root().size());
            const std::string name = it->path().filename().string();
            if (name == "stdout.txt" || name == "stderr.txt" || name == "mailbox.txt" || name == "PGCL.log" ||
                name == "PlugroveCoreLib.log" || name == ".lock" || (it->is_directory() && fs::is_empty(it->path())))
                continue;
            files[path] = it->is_regular_file() ? std::to_string(std::hash<std::string>()(ReadFile(it->path())))
                                                : std::string("folder");
        }
        std::string text;
        for (const auto& [path, content] : files)
            text += path + " " + content + "\n";
        return text;
    }

    // Runs the words and checks that nothing of the world changed.
    void ExpectRefused(const std::vector<std::string>& words, int exitCode, const std::string& what)
    {
        const std::string before = Snapshot();
        const CmdResult r = world.Run(words);
        EXPECT_EQ(r.exitCode, exitCode) << what << "\n" << r.out;
        EXPECT_EQ(Snapshot(), before) << what;
    }

    CmdWorld world;
    std::string work;
};

/// The forgeries of a local header, by name: each holds the manifest and entries whose local header and
/// central directory record disagree.
std::vector<ZipBuilderEntry> ForgedHeaders(const std::string& forgery, const ZipBuilderEntry& manifest)
{
    const std::string escape = "../../../../../../escaped.txt";
    ZipBuilderEntry second{"ok.txt", "v2"};
    ZipBuilderEntry hidden{escape, "bad"};
    hidden.listed = false;
    ZipBuilderEntry renamed{"ok.txt", "bad"};
    renamed.localName = "../../../../../../x.txt";
    ZipBuilderEntry resized{"ok.txt", "bad"};
    resized.localSize = 2;
    ZipBuilderEntry remethod{"ok.txt", "bad"};
    remethod.localMethod = 8;
    ZipBuilderEntry twice{"again.txt", ""};
    twice.centralPointsAt = 1;
    const std::map<std::string, std::vector<ZipBuilderEntry>> forged = {
        {"hidden", {manifest, second, hidden}},      {"hiddenfirst", {hidden, manifest, second}},
        {"renamed", {manifest, renamed}},            {"resized", {manifest, resized}},
        {"remethod", {manifest, remethod}},          {"centralonly", {manifest, second, twice}},
    };
    return forged.at(forgery);
}

class CmdForgedHeadersTest : public CmdPackageTest, public ::testing::WithParamInterface<const char*>
{
};

// A local header that the central directory does not list was extracted without a name check.
TEST_P(CmdForgedHeadersTest, LocalHeadersAndCentralDirectoryMustAgree)
{
    MakePackage(work + "/v1.vxq", ManifestJson("com.example.forged", "Forged", "1.0"), {{"ok.txt", "v1"}});
    ASSERT_EQ(world.Run({"/install:v1.vxq", "/install_for_all:v1.vxq"}).exitCode, 0);

    const std::string file = std::string(GetParam()) + ".vxq";
    const std::vector<ZipBuilderEntry> entries = ForgedHeaders(GetParam(), Manifest("com.example.forged"));
    Write(file, entries);
    ExpectRefused({"/install:" + file}, 256 - 6, "/install " + file);
    ExpectRefused({"/install_for_all:" + file}, 256 - 6, "/install_for_all " + file);
    fs::create_directories(work + "/dir-" + file);
    Write("dir-" + file + "/" + file, entries);
    ExpectRefused({"/install_for_all_from_dir:" + work + "/dir-" + file}, 256 - 6, "from folder " + file);
    // A forged newer version in the updates folder is no update.
    Write("../common/Korvane/Plugrove Nb/Updates/" + file, entries);
    ExpectRefused({"/update:Forged"}, 256 - 24, "/update " + file);
    EXPECT_FALSE(Exists(world.Root() + "/escaped.txt"));
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.forged/ok.txt"), "v1");

    // The same entries, with headers that agree, install.
    fs::remove(world.UpdatesFolder() + "/" + file);
    Write("honest.vxq", {Manifest("com.example.forged"), {"ok.txt", "v2"}});
    EXPECT_EQ(world.Run({"/install:honest.vxq"}).exitCode, 0);
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.forged/ok.txt"), "v2");
}

INSTANTIATE_TEST_SUITE_P(Forgeries, CmdForgedHeadersTest,
                         ::testing::Values("hidden", "hiddenfirst", "renamed", "resized", "remethod", "centralonly"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Archives that other writers make: deflated data and data descriptors are read.
TEST_F(CmdPackageTest, DeflatedEntriesAndDataDescriptorsAreRead)
{
    ZipBuilderEntry manifest = Manifest("com.example.deflated");
    manifest.deflate = true;
    ZipBuilderEntry text{"doc/readme.txt", std::string(5000, 'r')};
    text.deflate = true;
    text.descriptor = true;
    ZipBuilderEntry stored{"bin/tool", "tool"};
    stored.descriptor = true;
    Write("deflated.vxq", {manifest, text, stored});
    const CmdResult r = world.Run({"/install:deflated.vxq"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.deflated/doc/readme.txt"), std::string(5000, 'r'));
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.deflated/bin/tool"), "tool");
}

// A small package could extract without bound, and a huge manifest was read whole.
TEST_F(CmdPackageTest, SizesAreBoundedByWhatIsRead)
{
    auto deflated = [](const std::string& name, const std::string& data) {
        ZipBuilderEntry e{name, data};
        e.deflate = true;
        return e;
    };
    const std::string zeros(3 << 20, '\0');
    Write("bomb.vxq", {Manifest("com.example.bomb"), deflated("a.bin", zeros), deflated("b.bin", zeros)});
    ASSERT_LT(fs::file_size(work + "/bomb.vxq"), 20000u);

    // The manifest is bounded at 1 MiB whatever the setting.
    ZipBuilderEntry big = deflated("manifest.json", ManifestJson("com.example.big", "Big", "1.0", {"PGMT14"},
                                                                 ",\"pad\":\"" + std::string(1 << 20, ' ') + "\""));
    Write("bigmanifest.vxq", {big, {"a.txt", "a"}});
    // Sizes that lie: a small declared size for a large payload, a large one for a small payload.
    ZipBuilderEntry under = deflated("a.bin", zeros);
    under.declaredSize = 100;
    Write("under.vxq", {Manifest("com.example.under"), under});
    ZipBuilderEntry over = deflated("a.bin", "abc");
    over.declaredSize = 0xFFFFFFF0;
    Write("over.vxq", {Manifest("com.example.over"), over});
    ZipBuilderEntry overSmall{"a.bin", "abc"};
    overSmall.declaredSize = 1000;
    Write("oversmall.vxq", {Manifest("com.example.over"), overSmall});

    world.SetEnv("PLUGROVE_MAX_EXTRACTED_BYTES", std::to_string(5 << 20));
    ExpectRefused({"/install:bomb.vxq"}, 256 - 28, "bomb");
    ExpectRefused({"/install_for_all:bomb.vxq"}, 256 - 28, "bomb for all");
    ExpectRefused({"/install:bigmanifest.vxq"}, 256 - 28, "manifest");
    ExpectRefused({"/install:under.vxq"}, 256 - 6, "declared too small");
    ExpectRefused({"/install:over.vxq"}, 256 - 28, "declared too large");
    ExpectRefused({"/install:oversmall.vxq"}, 256 - 6, "declared larger than the data");
    world.SetEnv("PLUGROVE_MAX_EXTRACTED_BYTES", std::to_string((6 << 20) - 1));
    ExpectRefused({"/install:bomb.vxq"}, 256 - 28, "one byte over");

    // The limit is a setting: at its default the same package installs.
    world.SetEnv("PLUGROVE_MAX_EXTRACTED_BYTES", "");
    ASSERT_EQ(world.Run({"/install:bomb.vxq"}).exitCode, 0);
    EXPECT_EQ(fs::file_size(world.UserStore() + "/extensions/com.example.bomb/b.bin"), zeros.size());
}

// Manifest members of the wrong type were converted: "id": 5 installed as folder 5.
/// A manifest one of whose members is of another type, or missing, and what is wrong with it.
struct BadManifest
{
    const char* what;
    std::string json;
};

void PrintTo(const BadManifest& manifest, std::ostream* out)
{
    *out << manifest.json;
}

class CmdManifestTypesTest : public CmdPackageTest, public ::testing::WithParamInterface<BadManifest>
{
};

TEST_P(CmdManifestTypesTest, ManifestMembersMustHaveTheirTypes)
{
    const std::string& manifest = GetParam().json;
    Write("typed.vxq", {{"manifest.json", manifest}, {"a.txt", "a"}});
    ExpectRefused({"/install:typed.vxq"}, 256 - 8, manifest);
    ExpectRefused({"/install_for_all:typed.vxq"}, 256 - 8, manifest);
    EXPECT_FALSE(Exists(world.UserStore() + "/extensions/5"));
}

const std::string kTypedMembers = R"("id":"com.example.typed","name":"Typed","version":"1.0","products":["PGMT14"])";

/// The members of a manifest with one of them replaced.
std::string TypedManifest(const std::string& from, const std::string& to)
{
    std::string text = "{" + kTypedMembers + "}";
    return text.replace(text.find(from), from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, CmdManifestTypesTest,
    ::testing::Values(BadManifest{"IdNumber", TypedManifest(R"("id":"com.example.typed")", R"("id":5)")},
                      BadManifest{"NameNull", TypedManifest(R"("name":"Typed")", R"("name":null)")},
                      BadManifest{"VersionNumber", TypedManifest(R"("version":"1.0")", R"("version":1.0)")},
                      BadManifest{"ProductsNumbers", TypedManifest(R"("products":["PGMT14"])", R"("products":[1,2])")},
                      BadManifest{"ProductsString", TypedManifest(R"(["PGMT14"])", R"("PGMT14")")},
                      BadManifest{"ProductsMissing", TypedManifest(R"(,"products":["PGMT14"])", "")},
                      BadManifest{"AllUsersString", "{" + kTypedMembers + R"(,"allUsers":"yes"})"},
                      BadManifest{"LicensedNumber", "{" + kTypedMembers + R"(,"licensed":1})"},
                      BadManifest{"EncryptedString", "{" + kTypedMembers + R"(,"encrypted":"false"})"},
                      BadManifest{"StoreNameObject", "{" + kTypedMembers + R"(,"storeName":{}})"},
                      BadManifest{"AnArray", "[{" + kTypedMembers + "}]"}),
    [](const ::testing::TestParamInfo<BadManifest>& info) { return std::string(info.param.what); });

// The optional members, of their types, are read: "allUsers" false keeps the extension to one user.
TEST_F(CmdPackageTest, ManifestMembersOfTheirTypesAreRead)
{
    Write("typed.vxq",
          {{"manifest.json", "{" + kTypedMembers + R"(,"allUsers":false,"licensed":false})"}, {"a.txt", "a"}});
    EXPECT_EQ(world.Run({"/install_for_all:typed.vxq"}).exitCode, 256 - 424 % 256);
    EXPECT_EQ(world.Run({"/install:typed.vxq"}).exitCode, 0);
}

/// A registry entry edited by hand: what it is and the text that replaces a part of the installed entry.
struct EditedEntry
{
    const char* what;
    const char* from;
    const char* to;
};

void PrintTo(const EditedEntry& entry, std::ostream* out)
{
    *out << entry.what;
}

class CmdRegistryEntriesTest : public CmdPackageTest, public ::testing::WithParamInterface<EditedEntry>
{
};

// An edited registry id "../../victim" made /remove delete a folder outside the store.
TEST_P(CmdRegistryEntriesTest, RegistryEntriesAreCheckedWhenRead)
{
    const std::string victim = world.LocalFolder() + "/Korvane/Plugrove Nb/victim";
    WriteFile(victim + "/keep.txt", "keep");
    const std::string entry = R"({"id":"com.example.base","name":"Base","version":"1.0","storeName":"",)"
                              R"("products":["PGMT14"],"enabled":true})";
    std::string registry = entry;
    const std::string from = GetParam().from;
    if (from.empty())
        registry += "," + entry; // listed twice
    else
        registry.replace(registry.find(from), from.size(), GetParam().to);
    for (const std::string& store : {world.UserStore(), world.CommonStore()})
        WriteFile(store + "/registry.json", "{\"extensions\":[" + registry + "]}");
    for (const std::string words : {"/remove:Base", "/remove_for_all:Base", "/disable:Base"})
        ExpectRefused({words}, 256 - 18, words + " " + registry);
    ExpectRefused({"/install:base.vxq"}, 256 - 18, "install " + registry);
    EXPECT_EQ(ReadFile(victim + "/keep.txt"), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CmdRegistryEntriesTest,
    ::testing::Values(EditedEntry{"IdOutsideTheStore", R"("id":"com.example.base")", R"("id":"../../victim")"},
                      EditedEntry{"IdNumber", R"("id":"com.example.base")", R"("id":5)"},
                      EditedEntry{"EnabledString", R"("enabled":true)", R"("enabled":"yes")"},
                      EditedEntry{"ProductsNumbers", R"("products":["PGMT14"])", R"("products":[14])"},
                      EditedEntry{"VersionAPath", R"("version":"1.0")", R"("version":"1.0/../..")"},
                      EditedEntry{"ListedTwice", "", ""}),
    [](const ::testing::TestParamInfo<EditedEntry>& info) { return std::string(info.param.what); });

// An entry with the "encrypted" flag was extracted as plain data.
TEST_F(CmdPackageTest, EncryptedEntriesAreRefusedOrSkipped)
{
    ZipBuilderEntry secret{"secret.bin", std::string(12, '\x5A') + "ciphertext"};
    secret.flags = 0x0001;
    ZipBuilderEntry aes{"aes.bin", "ciphertext"};
    aes.flags = 0x0001;
    aes.method = 99;
    ZipBuilderEntry manifest = Manifest("com.example.secret");
    manifest.flags = 0x0001;
    const std::map<std::string, std::vector<ZipBuilderEntry>> packages = {
        {"entry.vxq", {Manifest("com.example.secret"), {"plain.txt", "plain"}, secret}},
        {"manifest.vqr", {manifest, {"plain.txt", "plain"}}},
        {"aes.vxq", {Manifest("com.example.secret"), aes}},
    };
    for (const auto& [file, entries] : packages) {
        Write(file, entries);
        ExpectRefused({"/install:" + file}, 256 - 26, file);
        ExpectRefused({"/install_for_all:" + file}, 256 - 26, file);
        ExpectRefused({"/skip_encrypted", "/install:" + file}, 256 - 23, "skipped " + file);
        ExpectRefused({"/skip_encrypted", "/install_for_all:" + file}, 256 - 23, "skipped " + file);
    }
    EXPECT_EQ(world.Run({"/install:entry.vxq"}).out,
              "Installing extension with file path = entry.vxq\nFailed to install, status = -26!\n");
    EXPECT_EQ(world.MailboxLines().back().find("The package holds an encrypted entry") != std::string::npos, true);
}

// "p/b.txt" beside "p/./b.txt" or "p//b.txt" were both accepted, the second silently replacing the first.
TEST_F(CmdPackageTest, EntryNamesThatNameOnePathAreRefused)
{
    const std::map<std::string, std::vector<ZipBuilderEntry>> aliased = {
        {"dot.vxq", {Manifest("com.example.alias"), {"p/b.txt", "first"}, {"p/./b.txt", "second"}}},
        {"empty.vxq", {Manifest("com.example.alias"), {"p/b.txt", "first"}, {"p//b.txt", "second"}}},
        {"leading.vxq", {Manifest("com.example.alias"), {"b.txt", "first"}, {"./b.txt", "second"}}},
        {"folder.vxq", {Manifest("com.example.alias"), {"p/", ""}, {"p/.//", ""}}},
        {"fileandfolder.vxq", {Manifest("com.example.alias"), {"p", "file"}, {"p/", ""}}},
        {"manifest.vxq", {Manifest("com.example.alias"), {"./manifest.json", "{}"}}},
    };
    for (const auto& [file, entries] : aliased) {
        Write(file, entries);
        ExpectRefused({"/install:" + file}, 256 - 6, file);
        ExpectRefused({"/install_for_all:" + file}, 256 - 6, file);
    }
    // Distinct paths, however written, install.
    Write("distinct.vxq", {Manifest("com.example.alias"), {"p/", ""}, {"p/./b.txt", "b"}, {"p//c.txt", "c"}});
    ASSERT_EQ(world.Run({"/install:distinct.vxq"}).exitCode, 0);
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.alias/p/b.txt"), "b");
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.alias/p/c.txt"), "c");
}

// A limit that is not a positive decimal number of bytes fell back to 2 GiB.
TEST_F(CmdPackageTest, AnExtractionLimitThatIsNoByteCountRefusesTheCommand)
{
    for (const std::string value : {"0", "00", "-1", "+5", "abc", "1e3", "0x10", "10KB", " 5", "5 ", "1.5",
                                    "18446744073709551616", "99999999999999999999999"}) {
        world.SetEnv("PLUGROVE_MAX_EXTRACTED_BYTES", value);
        const std::string before = Snapshot();
        const CmdResult r = world.Run({"/install:base.vxq", "/list:all"});
        EXPECT_EQ(r.out, "Plugrove init failed, status = -34!\n") << value;
        EXPECT_EQ(r.err, "PLUGROVE_MAX_EXTRACTED_BYTES is not a positive decimal number of bytes: \"" + value +
                             "\"\n")
            << value;
        EXPECT_EQ(r.exitCode, 256 - 34) << value;
        EXPECT_EQ(Snapshot(), before) << value;
    }
    for (const std::string value : {"1", "0010", "18446744073709551615"}) {
        world.SetEnv("PLUGROVE_MAX_EXTRACTED_BYTES", value);
        const CmdResult r = world.Run({"/install:base.vxq"});
        EXPECT_EQ(r.exitCode, value == "1" ? 256 - 28 : 1) << value << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, "") << value;
    }
}

// A package path with a line feed forged a whole journal record, and a 100 KB path made a 100 KB record.
TEST_F(CmdPackageTest, TheJournalEscapesAndCutsWhatItIsGiven)
{
    const std::string journal = world.LocalFolder() + "/Korvane/Plugrove Nb/PlugroveCoreLib.log";
    const std::string forged = "evil\n2026-01-01 00:00:00.000 INFO install ok.vxq";
    WriteFile(work + "/" + forged, "no archive");
    const std::string longPath = std::string(100000, 'x') + ".vxq";
    fs::remove(journal);
    ASSERT_EQ(world.Run({"/install:" + forged, "/install:" + longPath}).exitCode, 256 - 5);
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(journal));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << ReadFile(journal).substr(0, 2000);
    EXPECT_NE(lines[0].find(" WARN install evil\\n2026-01-01 00:00:00.000 INFO install ok.vxq: "
                            "The package is damaged"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(" WARN install " + std::string(1024, 'x') + "...[cut]: The package file was not found"),
              std::string::npos)
        << lines[1].substr(0, 200);
    EXPECT_LT(lines[1].size(), 1200u);
    // A removal's name, and a success, at the "info" level.
    ASSERT_EQ(world.Run({"/enable_logging:info", "/install_for_all:base.vxq", "/remove_for_all:Base\r\nx\\y"})
                  .exitCode,
              256 - 14);
    const std::string text = ReadFile(journal);
    EXPECT_NE(text.find(" WARN remove for all users Base\\r\\nx\\\\y: The extension was not found\n"),
              std::string::npos)
        << text.substr(text.size() > 400 ? text.size() - 400 : 0);
}

} // namespace
