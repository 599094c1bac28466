/*
 * Checks BufferedReader and BufferedWriter over an in-memory channel whose counters record every
 * Read, Write, Flush and Close that reaches it. Each test builds a buffered object with
 * Make(channel, size), drives it, then checks both the bytes and how many calls got through, so
 * buffering is judged by call counts as well as content. Failures are compared as the text Raised
 * builds from the exception's class name and message.
 */
#include "rozozerezeda/io/BufferedChannels.h"

#include <gtest/gtest.h>

#include "MemoryChannel.h"
#include "rozozerezeda/Rozozerezeda.h"

using namespace rozozerezeda;
using iotest::MemoryChannel;

namespace {

class BufferedChannelsTest : public ::testing::Test
{
protected:
    base::PoolScope pool;
};

// Runs f and turns a library exception into "<class name>: <message>" so tests can compare
// failures as strings; any other exception type passes through, and a normal return yields a fixed
// marker.
template <class F> std::string Raised(F&& f)
{
    try {
        f();
    } catch (const base::IVCException& e) {
        return std::string(ClassNameOf(typeid(e))) + ": " + data::ToUTF8(e.Message());
    }
    return "(nothing raised)";
}

TEST_F(BufferedChannelsTest, ReadAnswersWhatCameBeforeTheEndAndReadFullyRaisesEndOfFile)
{
    Ref<MemoryChannel> channel(new MemoryChannel("abcd"));
    io::BufferedReader* reader = io::BufferedReader::Make(channel, 16);
    char buffer[10] = {};
    // Read hands back what the channel had, 4 of the 10 bytes asked for, without raising;
    // ReadFully on the same input needs all 10 and raises end of file instead.
    EXPECT_EQ(reader->Read(buffer, 10), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    Ref<MemoryChannel> again(new MemoryChannel("abcd"));
    io::BufferedReader* full = io::BufferedReader::Make(again, 16);
    EXPECT_EQ(Raised([&] { full->ReadFully(buffer, 10); }), "rozozerezeda::io::VCEndOfFile: <End Of File>");
}

TEST_F(BufferedChannelsTest, SmallReadsShareOneChannelReadAndLargeOnesBypassTheBuffer)
{
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    Ref<MemoryChannel> channel(new MemoryChannel(text, 5)); // the channel gives at most 5 bytes a time
    // With an 8-byte buffer and 5-byte channel pieces, the first 2-byte read fills the buffer with
    // one channel read of 5 bytes; the next 2 come from it, leaving 1 byte, and the 20-byte read
    // takes that byte and fetches the other 19 straight into the caller's memory.
    io::BufferedReader* reader = io::BufferedReader::Make(channel, 8);
    char buffer[64] = {};
    reader->ReadFully(buffer, 2);
    reader->ReadFully(buffer + 2, 2);
    EXPECT_EQ(channel->reads, 1);
    reader->ReadFully(buffer + 4, 20); // 1 buffered byte, then straight reads
    reader->ReadFully(buffer + 24, 12);
    EXPECT_EQ(std::string(buffer, 36), text);
    EXPECT_EQ(reader->Read(buffer, 1), 0);
}

TEST_F(BufferedChannelsTest, ClosedReaderRefusesAndClosesItsChannel)
{
    Ref<MemoryChannel> channel(new MemoryChannel("abc"));
    io::BufferedReader* reader = io::BufferedReader::Make(channel, 9000); // a mapped buffer
    reader->Close();
    EXPECT_EQ(channel->closes, 1);
    char c;
    EXPECT_EQ(Raised([&] { reader->Read(&c, 1); }), "rozozerezeda::base::VCIllegalState: Channel Closed");
    EXPECT_EQ(Raised([&] { reader->Write("x", 1); }),
              "rozozerezeda::base::VCUnsupportedOperation: Write() not supported");
}

TEST_F(BufferedChannelsTest, WritesGatherUntilFlushAndLargeWritesGoStraightAfterTheBuffered)
{
    Ref<MemoryChannel> channel(new MemoryChannel());
    io::BufferedWriter* writer = io::BufferedWriter::Make(channel, 8);
    // Six bytes fit in the 8-byte buffer, so no channel write happens yet; 6 + 3 = 9 does not fit,
    // and the 8-byte write still lets ghi out first so the output keeps call order.
    writer->Write("abc", 3);
    writer->Write("def", 3);
    EXPECT_EQ(channel->writes, 0);
    writer->Write("ghi", 3); // does not fit: the buffered bytes go first
    EXPECT_EQ(channel->output, "abcdef");
    writer->Write("01234567", 8); // exactly the buffer's size
    EXPECT_EQ(channel->output, "abcdefghi01234567");
    writer->Write("z", 1);
    writer->Flush();
    EXPECT_EQ(channel->output, "abcdefghi01234567z");
    EXPECT_EQ(channel->flushes, 1);
}

TEST_F(BufferedChannelsTest, CloseFlushesOnceAndLeavesTheWriterClosed)
{
    Ref<MemoryChannel> channel(new MemoryChannel());
    io::BufferedWriter* writer = io::BufferedWriter::Make(channel, 32768);
    writer->Write("tail", 4);
    writer->Close();
    // A second Close does nothing more: the channel still sees one close, and the buffered tail
    // went out once.
    writer->Close();
    EXPECT_EQ(channel->output, "tail");
    EXPECT_EQ(channel->closes, 1);
    EXPECT_EQ(Raised([&] { writer->Flush(); }), "rozozerezeda::base::VCIllegalState: Channel Closed");
    char c;
    EXPECT_EQ(Raised([&] { writer->Read(&c, 1); }), "rozozerezeda::base::VCUnsupportedOperation: Read() not supported");
}

TEST_F(BufferedChannelsTest, FactoriesCheckTheirArguments)
{
    Ref<MemoryChannel> channel(new MemoryChannel());
    EXPECT_EQ(Raised([&] { io::BufferedReader::Make(nullptr, 8); }), "rozozerezeda::base::VCNullPtr: ");
    EXPECT_EQ(Raised([&] { io::BufferedWriter::Make(nullptr, 8); }), "rozozerezeda::base::VCNullPtr: ");
    EXPECT_EQ(Raised([&] { io::BufferedReader::Make(channel, -1); }), "rozozerezeda::base::VCIllegalArgument: size < 0");
    EXPECT_EQ(Raised([&] { io::BufferedWriter::Make(channel, -1); }), "rozozerezeda::base::VCIllegalArgument: size < 0");
}

} // namespace
