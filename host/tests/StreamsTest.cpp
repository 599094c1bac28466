/*
 * Tests StreamUtil file streams: the three results of opening a path for reading, a round trip of
 * numbers and strings, a string whose stored count runs past the end of the file, and a write
 * stream that replaces its file only when Close succeeds. Reading must call the Xfer and ReadWrite
 * methods in the same order and with the same types as writing. Each test works in its own
 * temporary folder.
 */
#include "FileFaultInjector.h"
#include "InterfacePtr.h"
#include "PMString.h"
#include "StreamUtil.h"
#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {


TEST(StreamUtil, OpeningAFileForReadingHasThreeOutcomes)
{
    const testkit::TempFolder temp("streams");
    const std::string& dir = temp.Path();
    EXPECT_EQ(StreamUtil::CreateFileStreamRead(IDFile(dir + "/missing")), nullptr);

    // A folder gives a stream object in the failure state, whereas a missing path gives null.
    InterfacePtr<IPMStream> folder(StreamUtil::CreateFileStreamRead(IDFile(dir)));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetStreamState(), IPMStream::kFailure);

    // The temporary ofstream is destroyed at the end of this statement, so "abc" is on disk before
    // the file is opened.
    std::ofstream(dir + "/file") << "abc";
    InterfacePtr<IPMStream> good(StreamUtil::CreateFileStreamRead(IDFile(dir + "/file")));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->GetStreamState(), IPMStream::kGood);
    // Seek returns the new position: 3 from the end of the three-byte file, then 0 from the start.
    EXPECT_EQ(good->Seek(0, IXferBytes::kSeekFromEnd), 3u);
    EXPECT_EQ(good->Seek(0, IXferBytes::kSeekFromStart), 0u);
    uint8 buf[8];
    // Asking for 8 bytes returns the 3 present and leaves the stream at EOF.
    EXPECT_EQ(good->XferByte(buf, 8), 3u);
    EXPECT_EQ(good->GetStreamState(), IPMStream::kEOF);
}

TEST(StreamUtil, ValuesAndStringsRoundTripThroughAFile)
{
    const testkit::TempFolder temp("streams");
    const IDFile file(temp.File("data"));
    {
        InterfacePtr<IPMStream> out(StreamUtil::CreateFileStreamWrite(file));
        ASSERT_TRUE(out);
        int32 i = -7;
        bool16 b = kTrue;
        PMReal r = 2.5;
        WideString w = WideString::FromUTF8("caf\xC3\xA9 \xF0\x9F\x98\x80");
        PMString p("key");
        out->XferInt32(i);
        out->XferBool(b);
        out->XferReal(r);
        w.ReadWrite(out);
        p.ReadWrite(out);
        out->Close();
    }
    InterfacePtr<IPMStream> in(StreamUtil::CreateFileStreamRead(file));
    ASSERT_TRUE(in);
    int32 i = 0;
    bool16 b = kFalse;
    PMReal r = 0;
    WideString w;
    PMString p;
    in->XferInt32(i);
    in->XferBool(b);
    in->XferReal(r);
    w.ReadWrite(in);
    p.ReadWrite(in);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(b, kTrue);
    EXPECT_EQ(r, 2.5);
    EXPECT_EQ(w.GetUTF8String(), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // Six characters: c, a, f, the accented e, the space and one four-byte UTF-8 character that
    // counts once.
    EXPECT_EQ(w.CharCount(), 6);
    EXPECT_EQ(p.GetUTF8String(), "key");
}

TEST(StreamUtil, ADamagedStringCountStopsAtTheEnd)
{
    const testkit::TempFolder temp("streams");
    const IDFile file(temp.File("bad"));
    {
        InterfacePtr<IPMStream> out(StreamUtil::CreateFileStreamWrite(file));
        // This stored count is far beyond the two bytes that follow, so the read must stop at the
        // end of the file.
        int32 huge = 0x7FFFFFF0;
        out->XferInt32(huge);
        int16 one = 'x';
        out->XferInt16(one);
    }
    InterfacePtr<IPMStream> in(StreamUtil::CreateFileStreamRead(file));
    WideString w;
    w.ReadWrite(in);
    EXPECT_LE(w.NumUTF16TextChars(), 2);
    EXPECT_NE(in->GetStreamState(), IPMStream::kGood);
}

TEST(StreamUtil, AFileStreamReplacesTheFileWhenItClosesOrNotAtAll)
{
    const testkit::TempFolder temp("streams");
    const IDFile file(temp.File("data"));
    std::ofstream(file.GetPath(), std::ios::binary) << "previous";
    auto contents = [&file] {
        std::ifstream in(file.GetPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto write = [](IPMStream* out) {
        int32 value = 0x6E6F6E;
        out->XferInt32(value);
    };
    {
        InterfacePtr<IPMStream> out(StreamUtil::CreateFileStreamWrite(file));
        ASSERT_TRUE(out);
        write(out);
        EXPECT_EQ(contents(), "previous") << "nothing is written before the stream closes";
        // While the injector exists, the write step fails with ENOSPC, so Close fails and the file
        // keeps its old contents.
        testkit::FileFaultInjector full(AtomicFileWriter::Step::kWrite, ENOSPC);
        out->Close();
        EXPECT_EQ(out->GetStreamState(), IPMStream::kFailure);
    }
    EXPECT_EQ(contents(), "previous");
    {
        InterfacePtr<IPMStream> out(StreamUtil::CreateFileStreamWrite(file));
        write(out);
        out->Close();
        EXPECT_EQ(out->GetStreamState(), IPMStream::kClosed);
    }
    // The length 4 keeps the final zero byte in the string: the four bytes of the int32 replaced
    // the eight previous ones.
    EXPECT_EQ(contents(), std::string("non\0", 4));
    // A write stream into a folder that does not exist is refused when it is created.
    EXPECT_EQ(StreamUtil::CreateFileStreamWrite(IDFile(temp.File("no/such/folder/data"))), nullptr);
}

} // namespace
