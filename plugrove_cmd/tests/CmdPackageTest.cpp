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

// A local header that the central directory does not list was extracted without a name check.
TEST_F(CmdPackageTest, LocalHeadersAndCentralDirectoryMustAgree)
{
    MakePackage(work + "/v1.vxq", ManifestJson("com.example.forged", "Forged", "1.0"), {{"ok.txt", "v1"}});
    ASSERT_EQ(world.Run({"/install:v1.vxq", "/install_for_all:v1.vxq"}).exitCode, 0);

    const std::string escape = "../../../../../../escaped.txt";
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
    ZipBuilderEntry second{"ok.txt", "v2"};
    const std::map<std::string, std::vector<ZipBuilderEntry>> forged = {
        {"hidden.vxq", {Manifest("com.example.forged"), second, hidden}},
        {"hiddenfirst.vxq", {hidden, Manifest("com.example.forged"), second}},
        {"renamed.vxq", {Manifest("com.example.forged"), renamed}},
        {"resized.vxq", {Manifest("com.example.forged"), resized}},
        {"remethod.vxq", {Manifest("com.example.forged"), remethod}},
        {"centralonly.vxq", {Manifest("com.example.forged"), second, twice}},
    };
    for (const auto& [file, entries] : forged) {
        Write(file, entries);
        ExpectRefused({"/install:" + file}, 256 - 6, "/install " + file);
        ExpectRefused({"/install_for_all:" + file}, 256 - 6, "/install_for_all " + file);
        fs::create_directories(work + "/dir-" + file);
        Write("dir-" + file + "/" + file, entries);
        ExpectRefused({"/install_for_all_from_dir:" + work + "/dir-" + file}, 256 - 6, "from folder " + file);
        // A forged newer version in the updates folder is no update.
        Write("../common/Korvane/Plugrove Nb/Updates/" + file, entries);
        ExpectRefused({"/update:Forged"}, 256 - 24, "/update " + file);
        fs::remove(world.UpdatesFolder() + "/" + file);
    }
    EXPECT_FALSE(Exists(world.Root() + "/escaped.txt"));
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.forged/ok.txt"), "v1");

    // The same entries, with headers that agree, install.
    Write("honest.vxq", {Manifest("com.example.forged"), second});
    EXPECT_EQ(world.Run({"/install:honest.vxq"}).exitCode, 0);
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.forged/ok.txt"), "v2");
}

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
TEST_F(CmdPackageTest, ManifestMembersMustHaveTheirTypes)
{
    const std::string good = R"("id":"com.example.typed","name":"Typed","version":"1.0","products":["PGMT14"])";
    const std::vector<std::string> manifests = {
        R"({"id":5,"name":"Typed","version":"1.0","products":["PGMT14"]})",
        R"({"id":"com.example.typed","name":null,"version":"1.0","products":["PGMT14"]})",
        R"({"id":"com.example.typed","name":"Typed","version":1.0,"products":["PGMT14"]})",
        R"({"id":"com.example.typed","name":"Typed","version":"1.0","products":[1,2]})",
        R"({"id":"com.example.typed","name":"Typed","version":"1.0","products":"PGMT14"})",
        R"({"id":"com.example.typed","name":"Typed","version":"1.0"})",
        "{" + good + R"(,"allUsers":"yes"})",
        "{" + good + R"(,"licensed":1})",
        "{" + good + R"(,"encrypted":"false"})",
        "{" + good + R"(,"storeName":{}})",
        "[{" + good + "}]",
    };
    for (const std::string& manifest : manifests) {
        Write("typed.vxq", {{"manifest.json", manifest}, {"a.txt", "a"}});
        ExpectRefused({"/install:typed.vxq"}, 256 - 8, manifest);
        ExpectRefused({"/install_for_all:typed.vxq"}, 256 - 8, manifest);
    }
    EXPECT_FALSE(Exists(world.UserStore() + "/extensions/5"));
    Write("typed.vxq", {{"manifest.json", "{" + good + R"(,"allUsers":false,"licensed":false})"}, {"a.txt", "a"}});
    EXPECT_EQ(world.Run({"/install_for_all:typed.vxq"}).exitCode, 256 - 424 % 256);
    EXPECT_EQ(world.Run({"/install:typed.vxq"}).exitCode, 0);
}

// An edited registry id "../../victim" made /remove delete a folder outside the store.
TEST_F(CmdPackageTest, RegistryEntriesAreCheckedWhenRead)
{
    const std::string victim = world.LocalFolder() + "/Korvane/Plugrove Nb/victim";
    WriteFile(victim + "/keep.txt", "keep");
    const std::string entry = R"({"id":"com.example.base","name":"Base","version":"1.0","storeName":"",)"
                              R"("products":["PGMT14"],"enabled":true})";
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = entry;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::vector<std::string> registries = {
        edited(R"("id":"com.example.base")", R"("id":"../../victim")"),
        edited(R"("id":"com.example.base")", R"("id":5)"),
        edited(R"("enabled":true)", R"("enabled":"yes")"),
        edited(R"("products":["PGMT14"])", R"("products":[14])"),
        edited(R"("version":"1.0")", R"("version":"1.0/../..")"),
        entry + "," + entry,
    };
    for (const std::string& registry : registries) {
        for (const std::string& store : {world.UserStore(), world.CommonStore()})
            WriteFile(store + "/registry.json", "{\"extensions\":[" + registry + "]}");
        for (const std::string words : {"/remove:Base", "/remove_for_all:Base", "/disable:Base"})
            ExpectRefused({words}, 256 - 18, words + " " + registry);
        ExpectRefused({"/install:base.vxq"}, 256 - 18, "install " + registry);
    }
    EXPECT_EQ(ReadFile(victim + "/keep.txt"), "keep");
}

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
