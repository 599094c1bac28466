#include "IDThreading.h"
#include "IQvXMLSettings.h"
#include "ISession.h"
#include "TessalyFixture.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class XMLSettingsTest : public ::testing::Test
{
protected:
    // Stops the test at once when the environment fails to load, printing its load error; the
    // settings interface must come back non-null because every helper dereferences it.
    void SetUp() override
    {
        fEnv.reset(new TessalyEnvironment);
        ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
        fSettings.reset(UtilsBoss::QueryUtils<IQvXMLSettings>());
        ASSERT_TRUE(fSettings);
    }
    // Releases the settings interface before the environment, so no interface outlives the
    // environment it came from.
    void TearDown() override
    {
        fSettings.reset();
        fEnv.reset();
    }

    std::string SectionValue(const char* section, const char* attribute)
    {
        InterfacePtr<IQvXMLElement> e(fSettings->GetElement(WideString(section)));
        WideString v;
        if (!e || !e->GetAttribute(WideString(attribute), v))
            return "<none>";
        return v.GetUTF8String();
    }

    // The detailed reason, which the tests below expect to start with the file's path; GetError
    // gives only the parser's short message.
    std::string Reason()
    {
        PMString reason;
        fSettings->GetErrorReason(reason);
        return reason.GetUTF8String();
    }

    // The local file, which wins over roaming and common when present; several tests write, resize
    // or remove it directly.
    std::string LocalPath() const { return fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly/QvSettings.xml"; }

    std::unique_ptr<TessalyEnvironment> fEnv;
    InterfacePtr<IQvXMLSettings> fSettings;
};

// A minimal document whose Found element records which folder it was written to.
std::string Settings(const char* where)
{
    return std::string("<QvSettings><Found where=\"") + where + "\"/></QvSettings>";
}

TEST_F(XMLSettingsTest, FoundInLocalThenRoamingThenCommon)
{
    // Each case says which folders hold a file; the expected source is the first present of local,
    // roaming and common, and the last case shows that an empty roaming folder does not stop local
    // from winning.
    struct Case
    {
        bool local, roaming, common;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, true, "local"},
        {false, true, true, "roaming"},
        {false, false, true, "common"},
        {true, false, true, "local"},
    };
    for (const Case& c : cases) {
        // All three folders are cleared each round so that a file left by an earlier case cannot
        // change which one is found.
        std::filesystem::remove_all(fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly");
        std::filesystem::remove_all(fEnv->FolderPath(TessalyEnvironment::kRoaming) + "/Tessaly");
        std::filesystem::remove_all(fEnv->FolderPath(TessalyEnvironment::kCommon) + "/Tessaly");
        if (c.local)
            fEnv->WriteSettings(TessalyEnvironment::kLocal, Settings("local"));
        if (c.roaming)
            fEnv->WriteSettings(TessalyEnvironment::kRoaming, Settings("roaming"));
        if (c.common)
            fEnv->WriteSettings(TessalyEnvironment::kCommon, Settings("common"));
        // Refresh is needed for the new files to be seen; without it the document loaded in an
        // earlier round would be checked.
        fSettings->Refresh();
        PMString message;
        EXPECT_EQ(fSettings->GetError(message), 0);
        EXPECT_EQ(SectionValue("Found", "where"), c.expected);
    }
}

TEST_F(XMLSettingsTest, LoadErrors)
{
    // The message starts non-empty so that the check below proves GetError clears it when there is
    // no text to give.
    PMString message("stale", PMString::kDontTranslateDuringCall);
    // This first read triggers the load; with no file anywhere the code is a file error, not a
    // load error.
    EXPECT_EQ(SectionValue("Logging", "level"), "<none>"); // loads: no file anywhere
    EXPECT_EQ(fSettings->GetError(message), kQvSettingsFileError);
    EXPECT_TRUE(message.IsEmpty());

    // The Logging element is never closed, so parsing fails and GetError gives only the parser's
    // message, without path or position.
    fEnv->WriteSettings(TessalyEnvironment::kRoaming, "<QvSettings><Logging level=\"2\"></QvSettings>");
    fSettings->Refresh();
    EXPECT_EQ(fSettings->GetError(message), kQvSettingsLoadError);
    EXPECT_EQ(message.GetUTF8String(), "Start-end tags mismatch");
    EXPECT_EQ(SectionValue("Logging", "level"), "<none>");

    // A failed load is not retried until Refresh.
    fEnv->WriteSettings(TessalyEnvironment::kRoaming, "<QvSettings><Logging level=\"2\"/></QvSettings>");
    EXPECT_EQ(SectionValue("Logging", "level"), "<none>");
    fSettings->Refresh();
    EXPECT_EQ(SectionValue("Logging", "level"), "2");

    // The file goes away: the code says so and the document stays as it was.
    std::filesystem::remove_all(fEnv->FolderPath(TessalyEnvironment::kRoaming) + "/Tessaly");
    fSettings->Refresh();
    EXPECT_EQ(fSettings->GetError(message), kQvSettingsFileError);
    EXPECT_EQ(SectionValue("Logging", "level"), "2");
}

// GetErrorReason and GetError return the same code, but only the reason adds the file's path and
// the byte where parsing failed.
TEST_F(XMLSettingsTest, WhatWasWrongWithTheFileIsKeptWithTheFile)
{
    PMString message;
    EXPECT_EQ(SectionValue("Logging", "level"), "<none>"); // no file anywhere: nothing to tell
    EXPECT_EQ(fSettings->GetErrorReason(message), kQvSettingsFileError);
    EXPECT_TRUE(message.IsEmpty());

    fEnv->WriteSettings(TessalyEnvironment::kLocal, "<QvSettings><Logging level=\"2\"></QvSettings>");
    fSettings->Refresh();
    EXPECT_EQ(fSettings->GetErrorReason(message), kQvSettingsLoadError);
    EXPECT_EQ(message.GetUTF8String(), LocalPath() + ": Start-end tags mismatch (at byte 33)");
    EXPECT_EQ(fSettings->GetError(message), kQvSettingsLoadError);
    EXPECT_EQ(message.GetUTF8String(), "Start-end tags mismatch");

    // Once a good file loads, both the code and the reason text are cleared.
    fEnv->WriteSettings(TessalyEnvironment::kLocal, "<QvSettings><Logging level=\"2\"/></QvSettings>");
    fSettings->Refresh();
    EXPECT_EQ(fSettings->GetErrorReason(message), 0);
    EXPECT_TRUE(message.IsEmpty());
}

// Each case replaces the local file with something that must be refused or read; the size limit is
// 1048576 bytes and a file of exactly that size is still read.
TEST_F(XMLSettingsTest, OnlyARegularFileOfKilobytesIsRead)
{
    const std::string good = "<QvSettings><Logging level=\"2\"/></QvSettings>";
    // A good file outside the settings folders is the link target, so a followed link would load
    // level 2 and fail the check.
    const std::string elsewhere = fEnv->TempRoot() + "/elsewhere.xml";
    WriteFile(elsewhere, good);
    struct Case
    {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason; // the end of the reason after the file's path; null: the file is read
    };
    // The padded cases fill with spaces so the whole file is exactly 1048577 or 1048576 bytes.
    const Case cases[] = {
        {"a link", [&](const std::string& path) { ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0); },
         ": a symbolic link, which is not followed"},
        {"a link to no file",
         [&](const std::string& path) { ASSERT_EQ(::symlink((elsewhere + ".gone").c_str(), path.c_str()), 0); },
         ": a symbolic link, which is not followed"},
        {"a sparse gigabyte",
         [&](const std::string& path) {
             WriteFile(path, good);
             // Extending with resize_file keeps the test cheap on disk while the size is 1 << 30 =
             // 1073741824 bytes, which the reason must report.
             std::filesystem::resize_file(path, uintmax_t(1) << 30);
         },
         ": 1073741824 bytes, more than the 1048576 it may hold"},
        {"one byte over", [&](const std::string& path) { WriteFile(path, good + std::string(1048577 - good.size(), ' ')); },
         ": 1048577 bytes, more than the 1048576 it may hold"},
        {"just within", [&](const std::string& path) { WriteFile(path, good + std::string(1048576 - good.size(), ' ')); },
         nullptr},
    };
    for (const Case& c : cases) {
        // A good load first: a refused file leaves what was loaded before in use.
        std::filesystem::remove(LocalPath());
        WriteFile(LocalPath(), "<QvSettings><Logging level=\"7\"/></QvSettings>");
        fSettings->Refresh();
        ASSERT_EQ(SectionValue("Logging", "level"), "7");

        // Removed first because symlink fails on a path that already exists.
        std::filesystem::remove(LocalPath());
        c.make(LocalPath());
        fSettings->Refresh();
        PMString message;
        // A refused file gives a load error whose reason ends with the case's text, while level 7
        // from the load before stays in force.
        if (c.reason) {
            EXPECT_EQ(fSettings->GetError(message), kQvSettingsLoadError) << c.what;
            EXPECT_EQ(Reason(), LocalPath() + c.reason) << c.what;
            EXPECT_EQ(SectionValue("Logging", "level"), "7") << c.what;
        } else {
            EXPECT_EQ(fSettings->GetError(message), 0) << c.what;
            EXPECT_EQ(SectionValue("Logging", "level"), "2") << c.what;
        }
    }
}

// The lambda returns 0 only when the FIFO is refused as "not a regular file" and 3 otherwise, and
// RunInChild's result must read "exit 0".
TEST_F(XMLSettingsTest, AFIFOAsTheFileIsNeverWaitedFor)
{
    std::filesystem::create_directories(fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly");
    ASSERT_EQ(::mkfifo(LocalPath().c_str(), 0600), 0) << LocalPath();
    EXPECT_EQ(RunInChild([&] {
                  fSettings->Refresh();
                  PMString message;
                  const int32 code = fSettings->GetError(message);
                  return code == kQvSettingsLoadError && Reason() == LocalPath() + ": not a regular file" ? 0 : 3;
              }),
              "exit 0");
}

TEST_F(XMLSettingsTest, AFileThatIsNotReadIsToldInTheLogWhileLoggingIsOn)
{
    // Turns logging on at level 0 for all areas; this writes the local file that the resize below
    // needs, since resize_file throws on a missing path.
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    fSettings->Refresh();
    // Growing the file to 2 << 20 = 2097152 bytes puts it over the 1048576 limit, so the next
    // Refresh refuses it.
    std::filesystem::resize_file(LocalPath(), uintmax_t(2) << 20);
    fSettings->Refresh();
    const std::string expected = "<XMLSettings::Refresh error=[" + LocalPath() +
                                 ": 2097152 bytes, more than the 1048576 it may hold]/>";
    bool told = false;
    // The refusal must appear as an ERROR line, with a tab between the level label and the
    // message.
    for (const std::string& line : fEnv->ReadLogLines())
        told = told || (line.find("ERROR  \t" + expected) != std::string::npos);
    EXPECT_TRUE(told) << expected;
}

TEST_F(XMLSettingsTest, ADamagedFileAfterAGoodOneKeepsTheSettingsAndTellsWhyInTheLog)
{
    // Level 0 with all areas enables level 2 logging while this document is in force, which the
    // checks below use.
    fEnv->WriteSettings(TessalyEnvironment::kLocal,
                        "<QvSettings><Logging level=\"0\" allareas=\"1\"/><Mine v=\"1\"/></QvSettings>");
    fSettings->Refresh();
    ASSERT_EQ(SectionValue("Mine", "v"), "1");

    // The Logging element is left open, so this file fails to parse.
    fEnv->WriteSettings(TessalyEnvironment::kLocal, "<QvSettings><Logging level=\"0\"><Mine v=\"2\"/></QvSettings>");
    fSettings->Refresh();
    PMString message;
    EXPECT_EQ(fSettings->GetError(message), kQvSettingsLoadError);
    EXPECT_EQ(message.GetUTF8String(), "Start-end tags mismatch");
    const std::string reason = LocalPath() + ": Start-end tags mismatch (at byte 46)";
    EXPECT_EQ(Reason(), reason);
    // The settings in force stay: the sections and the logging they configure.
    EXPECT_EQ(SectionValue("Mine", "v"), "1");
    EXPECT_EQ(SectionValue("Logging", "allareas"), "1");
    InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
    // The logging set up by the first file still applies after the failed reload.
    EXPECT_TRUE(logging->IsEnabled("default", 2));
    bool told = false;
    for (const std::string& line : fEnv->ReadLogLines())
        told = told || line.find("ERROR  \t<XMLSettings::Refresh error=[" + reason + "]/>") != std::string::npos;
    EXPECT_TRUE(told) << reason;

    // A good file again is taken as it is.
    fEnv->WriteSettings(TessalyEnvironment::kLocal, "<QvSettings><Mine v=\"3\"/></QvSettings>");
    fSettings->Refresh();
    EXPECT_EQ(fSettings->GetError(message), 0);
    EXPECT_EQ(SectionValue("Mine", "v"), "3");
    // The new file has no Logging section, so level 2 is no longer enabled: the logging setup
    // follows the document in force.
    EXPECT_FALSE(logging->IsEnabled("default", 2));
}

// Three threads run at once: one refreshes 300 times, one rereads the logging settings, and one
// walks the Logging section's 64 children. A wrong count from either reader means it saw a
// half-replaced document.
TEST_F(XMLSettingsTest, ReloadingBesideReadersOnOtherThreadsIsSafe)
{
    // A section of many children, so that walking it takes a while.
    constexpr int kAreas = 64;
    std::string children;
    for (int i = 0; i < kAreas; ++i)
        children += "<Area name=\"area" + std::to_string(i) + "\"/>";
    fEnv->WriteLoggingSettings("level=\"3\"", children);
    fSettings->Refresh();

    constexpr int kReloads = 300;
    std::atomic<bool> reloaded{false};
    std::atomic<int> walks{0}, wrongWalks{0}, readings{0}, wrongReadings{0};
    std::thread reloader([&] {
        IDThreading::SetMainThreadDomain(kFalse); // no moving aside of the log from these threads
        InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
        for (int i = 0; i < kReloads; ++i)
            settings->Refresh();
        reloaded = true;
    });
    std::thread reader([&] {
        IDThreading::SetMainThreadDomain(kFalse);
        InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
        while (!reloaded) {
            logging->ReadSettings();
            ++readings;
            // The file sets level 3 and lists area63, so a consistent reading enables that area at
            // level 3 and not at level 2.
            if (!logging->IsEnabled("area63", 3) || logging->IsEnabled("area63", 2))
                ++wrongReadings;
        }
    });
    std::thread walker([&] {
        InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
        while (!reloaded) {
            InterfacePtr<IQvXMLElement> section(settings->GetElement(WideString("Logging")));
            int count = 0;
            for (InterfacePtr<IQvXMLElement> child(section ? section->GetFirstChild() : nullptr); child;
                 child.reset(child->GetNextSibling())) {
                WideString name;
                // count grows only while each child's name matches its position, so a missing,
                // extra or reordered child leaves count different from kAreas.
                count += child->GetAttribute(WideString("name"), name) &&
                         name.GetUTF8String() == "area" + std::to_string(count);
            }
            ++walks;
            if (count != kAreas)
                ++wrongWalks;
        }
    });
    // The reader and the walker loop until reloaded is set, so they stop only after all reloads
    // have finished.
    reloader.join();
    reader.join();
    walker.join();
    EXPECT_EQ(wrongWalks.load(), 0) << "of " << walks.load();
    EXPECT_EQ(wrongReadings.load(), 0) << "of " << readings.load();
}

TEST_F(XMLSettingsTest, AReaderDuringTheFirstLoadWaitsForIt)
{
    // Each round a new host: one thread asks for a section while another, a little later each round, asks for
    // a section or whether a line is logged. Whichever comes first loads the file; the other must read it.
    struct Case
    {
        const char* name;
        std::function<bool()> read; // true when it read the file's settings
    };
    const Case cases[] = {
        {"a section",
         [] {
             InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
             InterfacePtr<IQvXMLElement> mine(settings->GetElement(WideString("Mine")));
             return mine != nullptr;
         }},
        {"the logging service",
         [] {
             InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
             return logging->IsEnabled("default", 2);
         }},
    };
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Fewer rounds under sanitizers, which slow each round.
    constexpr int kRounds = 20;
#else
    constexpr int kRounds = 50;
#endif
    for (const Case& c : cases) {
        int wrong = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Both the interface and the environment are rebuilt so that each round starts with
            // nothing loaded and one of the two threads must do the first load.
            fSettings.reset();
            fEnv.reset();
            fEnv.reset(new TessalyEnvironment);
            ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
            fEnv->WriteSettings(TessalyEnvironment::kLocal,
                                "<QvSettings><Logging level=\"0\" allareas=\"1\"/><Mine v=\"1\"/></QvSettings>");
            std::atomic<bool> go{false};
            bool firstRead = false, secondRead = false;
            std::thread first([&] {
                while (!go)
                    std::this_thread::yield();
                InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
                InterfacePtr<IQvXMLElement> logging(settings->GetElement(WideString("Logging")));
                firstRead = logging != nullptr;
            });
            std::thread second([&] {
                while (!go)
                    std::this_thread::yield();
                // The busy loop delays the second thread by (round * 53) % 3000 iterations (round
                // 10 spins 530), so rounds vary which thread reaches the load first; volatile
                // keeps the loop from being removed.
                for (volatile int spin = (round * 53) % 3000; spin > 0; --spin) {
                }
                secondRead = c.read();
            });
            go = true;
            first.join();
            second.join();
            // A round counts as wrong if either thread failed to see the file's settings.
            wrong += !firstRead || !secondRead;
        }
        EXPECT_EQ(wrong, 0) << c.name << ": rounds of " << kRounds;
    }
}

TEST_F(XMLSettingsTest, TheSettingsInForceAreNotChangedThroughTheirElements)
{
    // Other threads read the document in force without a lock: an element of it takes no change, while one of
    // a document of the caller's own (the XML helper's parse) does.
    fEnv->WriteSettings(TessalyEnvironment::kLocal,
                        "<QvSettings><Logging level=\"0\" allareas=\"1\"><Area name=\"a\"/></Logging>"
                        "<Mine v=\"1\"/></QvSettings>");
    InterfacePtr<IQvXMLElement> mine(fSettings->GetElement(WideString("Mine")));
    InterfacePtr<IQvXMLElement> logging(fSettings->GetElement(WideString("Logging")));
    ASSERT_TRUE(mine && logging);
    // The root is reached through a section's parent, so all three cases are elements of the
    // document in force.
    InterfacePtr<IQvXMLElement> area(logging->GetFirstChild()), root(mine->GetParent());
    ASSERT_TRUE(area && root);
    struct Case
    {
        const char* name;
        IQvXMLElement* element;
    };
    const Case cases[] = {{"a section", mine.get()}, {"a section's child", area.get()}, {"the root", root.get()}};

    std::atomic<bool> stop{false};
    std::atomic<int> readings{0}, wrongReadings{0};
    std::thread reader([&] {
        InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
        while (!stop) {
            InterfacePtr<IQvXMLElement> section(settings->GetElement(WideString("Mine")));
            InterfacePtr<IQvXMLElement> parent(section ? section->GetParent() : nullptr);
            K2Vector<InterfacePtr<IQvXMLElement>> sections;
            if (parent)
                parent->GetChildren(sections, WideString("Mine"));
            WideString v;
            // A reading is right only when the section still has the single attribute v="1" and
            // the root still has exactly one Mine child, which a successful SetAttribute or
            // AddChild would change.
            const bool right = section && section->GetAttributeCount() == 1 &&
                               section->GetAttribute(WideString("v"), v) && v.GetUTF8String() == "1" &&
                               sections.size() == 1;
            ++readings;
            wrongReadings += !right;
        }
    });
    // Edits start only after the reader has read once, so the two overlap.
    while (readings == 0)
        std::this_thread::yield();
    int changed = 0;
    for (int i = 0; i < 300; ++i)
        for (const Case& c : cases) {
            // Each SetAttribute and AddChild must fail: 300 rounds over 3 elements make 1800 of
            // each, and changed must stay 0.
            changed += c.element->SetAttribute(WideString("v"), WideString("2")) ? 1 : 0;
            InterfacePtr<IQvXMLElement> added(c.element->AddChild(WideString("Mine"), WideString("text")));
            changed += added ? 1 : 0;
        }
    stop = true;
    reader.join();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(wrongReadings.load(), 0) << "of " << readings.load();
    EXPECT_EQ(SectionValue("Mine", "v"), "1");
    EXPECT_EQ(mine->GetAttributeCount(), 1);
}

TEST_F(XMLSettingsTest, SectionsAreFoundExactlyAndFirstOfTheirName)
{
    // A processing instruction named Logging comes before two Logging elements: the lookup must
    // skip it, return the first element and match the name case-sensitively.
    fEnv->WriteSettings(TessalyEnvironment::kLocal,
                        "<QvSettings><?Logging pi?><Logging n=\"1\"/><Logging n=\"2\"/></QvSettings>");
    EXPECT_EQ(SectionValue("Logging", "n"), "1");
    EXPECT_EQ(SectionValue("logging", "n"), "<none>");
}

TEST_F(XMLSettingsTest, DumpWritesConfigurableSections)
{
    // The expected dump below leaves out the prefixed sections, the comment and the Area child;
    // Texty shows its text, Both only its attribute, and Empty only its name.
    fEnv->WriteSettings(TessalyEnvironment::kLocal,
                        "<QvSettings>"
                        "<Logging allareas=\"1\" level=\"0\"><Area name=\"x\"/></Logging>"
                        "<Texty>abc</Texty>"
                        "<Both a=\"1\">text</Both>"
                        "<Orvel:Servers secret=\"1\"/><Orvel:ScriptingEvents/><Orvel:Palimor/><Orvel:Quillet/>"
                        "<!-- a comment --><Empty/>"
                        "</QvSettings>");
    fSettings->LogQvSettings();
    std::vector<std::string> lines = fEnv->ReadLogLines();
    std::vector<std::string> messages;
    for (const std::string& l : lines)
        messages.push_back(l.substr(l.find('\t') + 1));
    const std::vector<std::string> expected = {
        "<XMLSettings::LogQvSettings>",
        "  ===== Log all enabled configurable QvSettings =====",
        "  Logging allareas=[1] level=[0]",
        "  Texty abc",
        "  Both a=[1]",
        "  Empty",
        "  ====================================================",
        "</XMLSettings::LogQvSettings>",
    };
    EXPECT_EQ(messages, expected);
    InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
    // The dump indents its lines by two spaces and must leave the log's indent at 0 afterwards.
    EXPECT_EQ(logging->GetIndent(), 0);
}

} // namespace
