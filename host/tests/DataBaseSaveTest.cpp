// Saving documents: a save that fails, or a process that dies while saving, leaves the previous file.
#include "DocumentUtils.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"

#include "FileFaultInjector.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Step = AtomicFileWriter::Step;

using testkit::FileBytes;

/// A document with one text frame whose story holds the given number of characters (two bytes each in the
/// file), saved as "Doc.pgdoc".
class DataBaseSaveTest : public ::testing::Test
{
protected:
    // Declared before the host, so the folder is created first and removed only after the host has
    // gone.
    testkit::TempFolder temp{"saves"};
    testkit::ScopedHost host;
    const std::string path = temp.File("Doc.pgdoc");
    InterfacePtr<IDocument> doc;
    UIDRef frame;

    // Closes the document only if Make opened one.
    ~DataBaseSaveTest() override
    {
        if (doc)
            DocumentUtils::CloseDocument(doc);
    }

    // Makes a new document with one text frame of the given number of 'a' characters and saves it
    // once, so the path already holds a previous file. A failing ASSERT here returns only from
    // Make, not from the test.
    void Make(int32 characters)
    {
        doc.reset(DocumentUtils::NewDocument(PMString("Doc")));
        const UIDRef root = PageItemUtils::GetDocumentRoot(::GetDataBase(doc));
        frame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 100, 100),
                                               WideString(std::string(static_cast<size_t>(characters), 'a').c_str()));
        ASSERT_TRUE(frame.GetDataBase());
        ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(path)), kSuccess);
    }

    // Walks frame, its first child and the multi-column text frame to the text model. It gives
    // null if any step is missing.
    static InterfacePtr<ITextModel> Story(const UIDRef& textFrame)
    {
        InterfacePtr<IHierarchy> node(textFrame, PMIID(IID_IHIERARCHY));
        InterfacePtr<IHierarchy> content(node ? node->QueryChild(0) : nullptr);
        InterfacePtr<IMultiColumnTextFrame> text(content.get(), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return InterfacePtr<ITextModel>(text ? text->QueryTextModel() : nullptr);
    }

    /// The story's length in a saved document (-1 when the file does not open).
    int32 SavedLength(const std::string& file) const
    {
        // Opens a separate copy of the file and finds the story by the frame's UID. This relies on
        // UIDs being the same in the saved file as in memory.
        ErrorCode error = kSuccess;
        InterfacePtr<IDocument> saved(DocumentUtils::OpenDocument(IDFile(file), &error));
        if (!saved)
            return -1;
        InterfacePtr<ITextModel> story = Story(UIDRef(::GetDataBase(saved), frame.GetUID()));
        const int32 length = story ? story->TotalLength() : -1;
        DocumentUtils::CloseDocument(saved);
        return length;
    }

    /// Runs a save in a child process set up by prepare; the child's wait status.
    int SaveInChild(void (*prepare)())
    {
        // The child gets a copy of the process and its document. Only the child runs prepare, so
        // resource limits and hooks set there never reach the test process. _exit leaves at once
        // with 0 for a successful save and 3 for a failed one. The parent returns the raw wait
        // status for WIFEXITED and WIFSIGNALED to decode.
        const pid_t child = ::fork();
        if (child == 0) {
            prepare();
            const ErrorCode saved = DocumentUtils::SaveDocument(doc, IDFile(path));
            ::_exit(saved == kSuccess ? 0 : 3);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        return status;
    }
};

TEST_F(DataBaseSaveTest, AFailedSaveReportsItAndLeavesThePreviousFile)
{
    // Each case makes one step of the atomic writer fail with the given errno. It either fails
    // outright or first writes short.
    const struct
    {
        const char* name;
        Step step;
        int error;
        testkit::FileFaultInjector::Mode mode;
    } cases[] = {
        {"full disk", Step::kWrite, ENOSPC, testkit::FileFaultInjector::kFail},
        {"short write, then a full disk", Step::kWrite, ENOSPC, testkit::FileFaultInjector::kShortWrite},
        {"write error", Step::kWrite, EIO, testkit::FileFaultInjector::kFail},
        {"sync error", Step::kSync, EIO, testkit::FileFaultInjector::kFail},
        {"close error", Step::kClose, EIO, testkit::FileFaultInjector::kFail},
        {"rename error", Step::kRename, EIO, testkit::FileFaultInjector::kFail},
    };
    // 200,000 characters, about 400 KB in the file.
    Make(200 * 1000);
    IDataBase* db = ::GetDataBase(doc);
    InterfacePtr<ITextModel> story = Story(frame);
    for (const auto& c : cases) {
        // The file and length are taken before "more " is inserted, so a failed save has a change
        // it could lose.
        const std::string previous = FileBytes(path);
        const int32 savedLength = story->TotalLength();
        story->Insert(0, WideString("more "));
        {
            // The injector is active only inside this block, so the retry below saves without it.
            testkit::FileFaultInjector fault(c.step, c.error, 1, c.mode);
            EXPECT_EQ(DocumentUtils::SaveDocument(doc, IDFile(path)), kFailure) << c.name;
            EXPECT_TRUE(fault.Fired()) << c.name;
        }
        // After the failure, four things hold: the file is unchanged byte for byte, no temporary
        // file is left beside it, the database still counts as modified, and the saved story has
        // its old length.
        EXPECT_TRUE(FileBytes(path) == previous) << c.name << ": the previous file changed";
        EXPECT_EQ(temp.Names(), std::set<std::string>{"Doc.pgdoc"}) << c.name;
        EXPECT_TRUE(db->IsModified()) << c.name;
        EXPECT_EQ(SavedLength(path), savedLength) << c.name;
        // The data is still in memory: the next save writes it.
        ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(path)), kSuccess) << c.name;
        EXPECT_FALSE(db->IsModified()) << c.name;
        EXPECT_EQ(SavedLength(path), story->TotalLength()) << c.name;
    }
}

TEST_F(DataBaseSaveTest, ASaveOverTheFileSizeLimitFailsAndLeavesThePreviousFile)
{
    Make(1000 * 1000); // about 2 MB
    const std::string previous = FileBytes(path);
    ASSERT_GT(previous.size(), 2000000u);
    Story(frame)->Insert(0, WideString("more "));
    const int status = SaveInChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        // 1000 × 1024 = 1,024,000 bytes, less than the file of more than 2,000,000. Ignoring
        // SIGXFSZ makes an oversized write fail with an error instead of killing the child, so the
        // save can report it with exit code 3.
        const rlimit limit{1000 * 1024, 1000 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "the save killed the process: status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the save did not report the failure";
    EXPECT_TRUE(FileBytes(path) == previous) << "the previous file changed";
    EXPECT_EQ(temp.Names(), std::set<std::string>{"Doc.pgdoc"});
    // The story holds one more character than the million made, and the inserted "more " is not in
    // the file.
    EXPECT_EQ(SavedLength(path), 1000 * 1000 + 1);
}

TEST_F(DataBaseSaveTest, AProcessKilledInTheMiddleOfALargeSaveLeavesTheOldFileOpenable)
{
    Make(1000 * 1000);
    const std::string previous = FileBytes(path);
    Story(frame)->Insert(0, WideString("more "));
    // The child dies before its third write, with more than half a megabyte of the new file written.
    const int status = SaveInChild([] {
        // Static, so the lambda can count writes without a capture. Only the third write kills the
        // child; the first two go through.
        static int writes = 0;
        AtomicFileWriter::SetFaultHook([](Step step, size_t&) {
            if (step == Step::kWrite && ++writes == 3)
                ::raise(SIGKILL);
            return 0;
        });
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_TRUE(FileBytes(path) == previous) << "the previous file changed";
    EXPECT_EQ(SavedLength(path), 1000 * 1000 + 1);
    // Only the killed process's new file is left beside it; the next save goes through.
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(path)), kSuccess);
    // 1,000,000 + 1 as before, plus the 5 characters of "more ".
    EXPECT_EQ(SavedLength(path), 1000 * 1000 + 6);
}

} // namespace
