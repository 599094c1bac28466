/*
 * Checks Serializer against exact stream bytes: values going out, bytes read back into values with
 * their class names, malformed streams refused after a known number of bytes, the nesting depth
 * limit, the per-value size limit and a byte budget shared by readers. The fixture's Write and
 * Read each build a Serializer over MemoryChannels; Write flushes and returns what reached its
 * sink, and Read returns one deserialized value. Byte strings are given as hex through Bytes and
 * compared through Hex, so a mismatch prints readable bytes. Values from Read are autoreleased, so
 * they stay usable while the fixture's pool scope lives.
 */
#include "rozozerezeda/io/Serializer.h"

#include <functional>
#include <gtest/gtest.h>

#include "MemoryChannel.h"
#include "rozozerezeda/Rozozerezeda.h"
#include "rozozerezeda/io/BufferedChannels.h"

using namespace rozozerezeda;
using iotest::MemoryChannel;

namespace {

/// Bytes from hex pairs ("00 00 00 01"); blanks are ignored.
std::string Bytes(const std::string& hex)
{
    std::string out;
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            continue;
        // Two digits make a byte: "3F" gives 3 then 15, pushed as 3*16+15 = 63. A lone final digit
        // is dropped, because high is left set and never pushed.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out.push_back(' ');
        // Each byte becomes two uppercase digits, high nibble first, joined by single spaces, so
        // Bytes("00000001") prints as "00 00 00 01".
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

class SerializerTest : public ::testing::Test
{
protected:
    /// The bytes the value goes out as.
    std::string Write(IVCType* value)
    {
        Ref<MemoryChannel> sink(new MemoryChannel());
        Ref<MemoryChannel> none(new MemoryChannel());
        io::Serializer* s = io::Serializer::Make(io::BufferedReader::Make(none, 64), io::BufferedWriter::Make(sink, 64));
        s->Serialize(value);
        // The writer keeps up to 64 bytes until Flush, so without this call a short value would
        // leave sink->output empty.
        s->Flush();
        return sink->output;
    }
    /// The value read from the bytes (autoreleased); `channel` keeps the source for inspection.
    IVCType* Read(const std::string& bytes, Ref<MemoryChannel>* channel = nullptr)
    {
        Ref<MemoryChannel> source(new MemoryChannel(bytes));
        Ref<MemoryChannel> sink(new MemoryChannel());
        if (channel)
            *channel = source;
        // The 4-byte reader buffer keeps read-ahead small, so source->Consumed() shows how far the
        // serializer had to read; BadStreamsFailWithoutReadingFurther relies on this.
        io::Serializer* s = io::Serializer::Make(io::BufferedReader::Make(source, 4), io::BufferedWriter::Make(sink, 64));
        return s->Deserialize();
    }
    std::string Raised(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const base::IVCException& e) {
            return std::string(ClassNameOf(typeid(e))) + ": " + data::ToUTF8(e.Message());
        }
        return "(nothing raised)";
    }
    std::string Describe(IVCType* value)
    {
        // The result reads as the class name, a space and the description, as the expected strings
        // in StreamBytesReadBackAsValues show.
        Ref<data::IVCString> text(Format("%& %@", value, value));
        return data::ToUTF8(text);
    }

    base::PoolScope pool;
};

TEST_F(SerializerTest, ValuesGoOutInTheStreamFormat)
{
    struct Case
    {
        const char* what;
        IVCType* value; // owned
        const char* bytes;
    };
    const char16_t eAcute[] = {0x00E9, 0};
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    const uint8_t block[] = {1, 2, 3, 4, 5};
    // Values from MakeBool, MakeLiteral and TheNil get Retain because the Ref in the loop below
    // takes over one reference per case. Worked numbers: 1.5 s goes out as 1500 ms (5DC), 0.0625 s
    // as 63 ms (3F), and -0.0625 s as -63 in two's complement. 2^31 and -2^31-1 do not fit 32 bits
    // and take the eight-byte form, while -2^31 and 2^31-1 go out as four-byte ints. Strings and
    // blocks pad to a multiple of four bytes, so 5 bytes become 8.
    const Case cases[] = {
        {"int 5", data::MakeInt(5), "00000001 00000005"},
        {"true", Retain(data::MakeBool(true)), "00000002 00000001"},
        {"false", Retain(data::MakeBool(false)), "00000002 00000000"},
        {"double 1.0", data::MakeDouble(1.0), "00000003 3FF00000 00000000"},
        {"string abc", data::MakeStringUTF8("abc"), "00000004 00000003 61626300"},
        {"empty string", data::MakeStringUTF8(""), "00000004 00000000"},
        {"string of 4", data::MakeStringUTF8("abcd"), "00000004 00000004 61626364"},
        {"string of 5", data::MakeStringUTF8("abcde"), "00000004 00000005 61626364 65000000"},
        {"e acute", data::MakeString(eAcute), "00000004 00000002 C3A90000"},
        {"surrogate pair", data::MakeString(pair), "00000004 00000004 F09F9880"},
        {"literal", Retain(data::MakeLiteral("srcPath")), "00000004 00000007 73726350 61746800"},
        {"byte block", data::Data::Make(block, 5), "00000005 00000005 01020304 05000000"},
        {"empty block", data::Data::Make(nullptr, 0), "00000005 00000000"},
        {"empty map", new data::MutableMap(0), "00000007 00000000"},
        {"null", Retain(data::TheNil()), "00000000"},
        {"date 1.5 s", util::MakeDate(1.5), "00000009 00000000 000005DC"},
        {"date 0.0625 s", util::MakeDate(0.0625), "00000009 00000000 0000003F"},
        {"date -0.0625 s", util::MakeDate(-0.0625), "00000009 FFFFFFFF FFFFFFC1"},
        {"2^31", data::MakeInt64(2147483648LL), "00000008 00000000 80000000"},
        {"-2^31-1", data::MakeInt64(-2147483649LL), "00000008 FFFFFFFF 7FFFFFFF"},
        {"-2^31", data::MakeInt64(-2147483648LL), "00000001 80000000"},
        {"2^31-1", data::MakeInt64(2147483647LL), "00000001 7FFFFFFF"},
        {"unsigned 2^32-1", data::MakeUint64(4294967295ULL), "00000001 FFFFFFFF"},
        {"zero from MakeDouble", data::MakeDouble(0.0), "00000001 00000000"},
        {"list", data::List::Make({data::MakeLiteral("a"), data::TheNil()}),
         "00000006 00000002 00000004 00000001 61000000 00000000"},
    };
    for (const Case& c : cases) {
        Ref<IVCType> value(c.value);
        EXPECT_EQ(Hex(Write(value)), Hex(Bytes(c.bytes))) << c.what;
    }
}

TEST_F(SerializerTest, StreamBytesReadBackAsValues)
{
    struct Case
    {
        const char* bytes;
        const char* value; // class name and description
    };
    // Reading accepts more than writing makes: bool word 00010000 reads as true, a pad byte of FF
    // is ignored, and an eight-byte 5 comes back as Int. A double of +0 or -0 (80000000 00000000)
    // comes back as Int 0, while 2.0 stays a Double.
    const Case cases[] = {
        {"00000001 FFFFFFFF", "rozozerezeda::data::Int -1"},
        {"00000001 00000007", "rozozerezeda::data::Int 7"},
        {"00000008 00000000 00000005", "rozozerezeda::data::Int 5"},
        {"00000002 00010000", "rozozerezeda::data::Bool true"},
        {"00000003 00000000 00000000", "rozozerezeda::data::Int 0"},
        {"00000003 80000000 00000000", "rozozerezeda::data::Int 0"},
        {"00000003 40000000 00000000", "rozozerezeda::data::Double 2.000000"},
        {"00000004 00000003 616263FF", "rozozerezeda::data::UTF16String abc"},
        {"00000004 00000002 C3A90000", "rozozerezeda::data::UTF16String \xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Read(Bytes(c.bytes))), c.value) << c.bytes;

    // 3F is 63 ms, so the date reads as 0.063 s rather than the 0.0625 s that went out in the
    // writing test.
    auto* date = dynamic_cast<util::IVCDate*>(Read(Bytes("00000009 00000000 0000003F")));
    ASSERT_NE(date, nullptr);
    EXPECT_DOUBLE_EQ(date->Seconds(), 0.063);
    // Beyond 2^53 milliseconds a double of seconds cannot hold every millisecond: a date read keeps its
    // count, so it goes out again as it came in.
    for (const char* bytes : {"00000009 40000000 00000001", "00000009 80000000 00000000", "00000009 7FFFFFFF FFFFFFFF"})
        EXPECT_EQ(Write(Read(Bytes(bytes))), Bytes(bytes)) << bytes;

    // Lists and maps come back mutable; a repeated key keeps its first value; any value may be a key.
    auto* map = dynamic_cast<data::MutableMap*>(Read(Bytes(
        "00000007 00000003  00000004 00000001 61000000 00000001 00000001"
        "  00000004 00000001 61000000 00000001 00000002"
        "  00000006 00000001 00000001 00000003  00000002 00000001")));
    // Of the three entries, two have key "a", so the count is 2 and the first value, 1, is kept;
    // the third key is a list holding 3.
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Count(), 2);
    EXPECT_EQ(Describe(map->Get(data::MakeLiteral("a"))), "rozozerezeda::data::Int 1");
    Ref<data::List> key(data::List::Make({data::MakeInt(3)}));
    EXPECT_EQ(Describe(map->Get(key)), "rozozerezeda::data::Bool true");
}

TEST_F(SerializerTest, BadStreamsFailWithoutReadingFurther)
{
    struct Case
    {
        const char* bytes;
        const char* failure;
        std::size_t consumed; // bytes taken from the stream, 0 for "not checked"
    };
    // An unknown id costs its 4 bytes and a refused length or size costs 8, so nothing after the
    // header is fetched. Where the stream simply runs out inside a value, consumed is 0 and the
    // count goes unchecked.
    const Case cases[] = {
        {"0000000A", "rozozerezeda::base::VCException: "
                     "rozozerezeda::io::Serializer::InternalDeserialize: Unknown type id: 10", 4},
        {"FFFFFFFF", "rozozerezeda::base::VCException: "
                     "rozozerezeda::io::Serializer::InternalDeserialize: Unknown type id: -1", 4},
        {"00000004 FFFFFFFC 61626364", "rozozerezeda::base::VCIllegalArgument: length < 0", 8},
        {"00000005 80000000 61626364", "rozozerezeda::base::VCIllegalArgument: length < 0", 8},
        {"00000006 FFFFFFFF 00000000", "rozozerezeda::base::VCIllegalArgument: size < 0", 8},
        {"00000007 FFFFFFFF 00000000", "rozozerezeda::base::VCIllegalArgument: size < 0", 8},
        {"00000008", "rozozerezeda::io::VCEndOfFile: <End Of File>", 0},
        {"00000004 00000005 6162", "rozozerezeda::io::VCEndOfFile: <End Of File>", 0},
        // A huge announced size is refused at once, before memory is reserved or bytes are awaited.
        {"00000004 7FFFFFFF", "rozozerezeda::base::VCIllegalArgument: value too large", 8},
        {"00000005 7FFFFFFF", "rozozerezeda::base::VCIllegalArgument: value too large", 8},
        // A large count costs only what arrives.
        {"00000006 7FFFFFFF 00000000 00000000", "rozozerezeda::io::VCEndOfFile: <End Of File>", 0},
        {"00000007 7FFFFFFF 00000000 00000000 00000000", "rozozerezeda::io::VCEndOfFile: <End Of File>", 0},
    };
    for (const Case& c : cases) {
        Ref<MemoryChannel> source;
        EXPECT_EQ(Raised([&] { Read(Bytes(c.bytes), &source); }), c.failure) << c.bytes;
        if (c.consumed) {
            EXPECT_EQ(source->Consumed(), c.consumed) << c.bytes;
        }
    }
}

TEST_F(SerializerTest, NestingIsLimited)
{
    // nested(depth) writes depth list headers of one element each, closed by a single null, so
    // nested(2) is a list holding a list holding null.
    auto nested = [](int depth) {
        std::string bytes;
        for (int i = 0; i < depth; ++i)
            bytes += Bytes("00000006 00000001");
        return bytes + Bytes("00000000");
    };
    // Exactly kMaxDepth lists read; one more is refused, and so is a depth of 100000, with the
    // same message.
    EXPECT_NE(Read(nested(io::Serializer::kMaxDepth)), nullptr);
    EXPECT_EQ(Raised([&] { Read(nested(io::Serializer::kMaxDepth + 1)); }),
              "rozozerezeda::base::VCIllegalArgument: nesting too deep");
    EXPECT_EQ(Raised([&] { Read(nested(100000)); }), "rozozerezeda::base::VCIllegalArgument: nesting too deep");

    Ref<data::MutableList> outer(new data::MutableList(0));
    data::MutableList* inner = outer;
    // outer plus the kMaxDepth lists nested in it make kMaxDepth + 1 levels, one past what writing
    // allows.
    for (int i = 0; i < io::Serializer::kMaxDepth; ++i) {
        Ref<data::MutableList> next(new data::MutableList(0));
        inner->Add(next);
        inner = next;
    }
    EXPECT_EQ(Raised([&] { Write(outer); }), "rozozerezeda::base::VCIllegalArgument: nesting too deep");
}

TEST_F(SerializerTest, LargeValuesTravelWhole)
{
    // The string ends in a two-byte UTF-8 character and the block has an odd length, so the round
    // trip through Read's 4-byte reader buffer covers multi-byte text and padding.
    std::string text;
    for (int i = 0; i < 70000; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
    text += "\xC3\xA9";
    std::string block(200001, '\x5A');
    Ref<data::IVCString> string(data::MakeStringUTF8(text));
    Ref<data::Data> data(data::Data::Make(block.data(), static_cast<int32_t>(block.size())));
    Ref<data::List> list(data::List::Make({string, data}));
    IVCType* back = Read(Write(list));
    EXPECT_TRUE(back->Equals(list));

    Ref<data::IVCString> limitText(data::MakeStringUTF8(std::string(3000, 'x')));
    Ref<MemoryChannel> source(new MemoryChannel(Write(limitText)));
    Ref<MemoryChannel> sink(new MemoryChannel());
    io::Serializer* s = io::Serializer::Make(io::BufferedReader::Make(source, 64), io::BufferedWriter::Make(sink, 64));
    // A 3000-character string against a limit of 1000 bytes is refused with the same message as
    // the huge announced lengths.
    s->SetMaxValueBytes(1000);
    EXPECT_EQ(Raised([&] { s->Deserialize(); }), "rozozerezeda::base::VCIllegalArgument: value too large");
}

// Readers that share a budget hold what their values take (a string's buffer as it grows, a data block,
// the small items in steps) until they release it; a value that would pass the budget fails, and what it
// had taken goes back.
TEST_F(SerializerTest, ReadersSharingABudgetHoldWhatTheirValuesTake)
{
    // Worked numbers: the 200000-character string holds at least 600000 bytes, 200000 read plus
    // 400000 for two-byte UTF-16 units. The 150000-byte block would then take the shared total
    // past 700000, so the second reader fails. Once first releases, the whole budget is free
    // again.
    auto budget = std::make_shared<io::ByteBudget>(700000);
    auto reader = [&](const std::string& bytes) {
        Ref<MemoryChannel> source(new MemoryChannel(bytes));
        Ref<MemoryChannel> sink(new MemoryChannel());
        io::Serializer* s =
            io::Serializer::Make(io::BufferedReader::Make(source, 4096), io::BufferedWriter::Make(sink, 64));
        s->SetSharedBudget(budget);
        return s;
    };
    Ref<data::IVCString> text(data::MakeStringUTF8(std::string(200000, 't')));
    Ref<data::Data> block(data::Data::Make(std::string(150000, 'd').data(), 150000));
    Ref<data::IVCNumber> small(data::MakeInt(7));

    io::Serializer* first = reader(Write(text) + Write(small));
    ASSERT_TRUE(first->Deserialize()->Equals(text));
    EXPECT_GE(first->Held(), 3 * 200000); // the bytes read and the UTF-16 units made of them
    EXPECT_GE(budget->InUse(), first->Held());

    io::Serializer* second = reader(Write(block) + Write(small));
    EXPECT_EQ(Raised([&] { second->Deserialize(); }),
              "rozozerezeda::io::VCBudgetExceeded: Requests in flight would take more than 700000 bytes");
    second->ReleaseHeld();

    first->ReleaseHeld();
    EXPECT_EQ(first->Held(), 0);
    EXPECT_EQ(budget->InUse(), 0); // all given back
    ASSERT_TRUE(first->Deserialize()->Equals(small));
    EXPECT_EQ(budget->InUse(), io::Serializer::kHoldStep); // small items take one step
    first->ReleaseHeld();

    io::Serializer* third = reader(Write(block));
    ASSERT_TRUE(third->Deserialize()->Equals(block));
    EXPECT_GE(budget->InUse(), 150000);
    third->SetSharedBudget(nullptr); // a reader leaving the budget gives back what it took
    EXPECT_EQ(budget->InUse(), 0);
}

TEST_F(SerializerTest, WritingRefusesWhatHasNoKind)
{
    Ref<IVCType> plain(new IVCType());
    const std::string failure = Raised([&] { Write(plain); });
    // rfind with position 0 matches only at the start, so this checks the message's prefix; the
    // rest describes the value and is not compared.
    EXPECT_EQ(failure.rfind("rozozerezeda::base::VCIllegalArgument: VCSerialize unknown Type: <rozozerezeda::IVCType", 0),
              0u)
        << failure;
    EXPECT_EQ(Raised([&] { Write(nullptr); }), "rozozerezeda::base::VCNullPtr: ");
}

} // namespace
