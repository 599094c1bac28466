// Strings, literals, builders and the two encodings.
#include <vector>

#include "TestSupport.h"

using namespace roztest;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a string from UTF-16 units with an explicit length, so text containing NUL or lone
// surrogates is kept whole.
data::IVCString* U16(const std::u16string& s) { return data::AutoString(s.data(), static_cast<int32_t>(s.size())); }

TEST_F(PoolTest, StringHash)
{
    // Every unit counts, the middle of a long text too.
    std::u16string a = u"abcdefghIjklmnopq", b = a;
    // Changing the ninth of seventeen units changes the hash, so units in the middle count as well
    // as those at the ends.
    b[8] = u'X';
    EXPECT_NE(U16(a)->Hash(), U16(b)->Hash());
    EXPECT_NE(U16(u"")->Hash(), U16(u"a")->Hash());
    // Every string class hashes the same text alike.
    data::MutableString* m = data::MutableCopy(U16(a));
    EXPECT_EQ(m->Hash(), U16(a)->Hash());
    // Literals, heap strings and mutable strings hash equal text to equal values, whatever their
    // storage.
    EXPECT_EQ(data::MakeLiteral("abcdefghIjklmnopq")->Hash(), U16(a)->Hash());
    EXPECT_EQ(data::MakeLiteral("a")->Hash(), U16(u"a")->Hash());
    // Every character of this text is below U+0100, so its Latin-1 bytes have the same values as
    // its UTF-16 units, and HashBytes over those bytes matches the string's hash.
    const std::string latin1 = "caf\xe9 \xa0long enough to pass several words";
    EXPECT_EQ(data::AutoStringUTF8("caf\u00e9 \u00a0long enough to pass several words")->Hash(),
              data::IVCString::HashBytes(latin1.data(), static_cast<int32_t>(latin1.size())));
}

TEST_F(PoolTest, LiteralsAreInternedAndEqualOtherStrings)
{
    static const char other[] = "taskname"; // a different address with the same text
    data::IVCString* literal = data::MakeLiteral("taskname");
    // Literals are interned by content, so a different array with the same text returns the same
    // object.
    EXPECT_EQ(literal, data::MakeLiteral(other));
    EXPECT_TRUE(literal->IsStatic());
    // Copying a static literal returns the literal itself.
    EXPECT_EQ(literal->Copy(), literal);
    data::IVCString* heap = U16(u"taskname");
    EXPECT_TRUE(literal->Equals(heap));
    EXPECT_TRUE(heap->Equals(literal));
    EXPECT_EQ(literal->Hash(), heap->Hash());
    EXPECT_FALSE(literal->Equals(data::MakeLiteral("tasknam")));
    // Equals returns false for a non-string argument rather than raising.
    EXPECT_FALSE(literal->Equals(data::MakeInt(1)));
    EXPECT_STREQ(literal->UTF8String(), "taskname");
    EXPECT_EQ(literal->UTF16Chars(), std::u16string(u"taskname"));
    EXPECT_EQ(literal->CharAt(4), u'n');
}

TEST(LiteralCacheDeathTest, OverrunEndsTheProcess)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            static char texts[1000][8];
            for (unsigned i = 0; i < 1000; ++i) {
                // Produces 1000 distinct six-character texts, L00000 to L00999, which overrun the
                // literal cache and end the process.
                std::snprintf(texts[i], sizeof texts[i], "L%05u", i);
                data::MakeLiteral(texts[i], 6);
            }
        },
        "Fatal error in rozozerezeda::impl::VCLiteralCache::Add\r\n - Literal Cache overrun!");
}

TEST_F(PoolTest, UTF8DecodeTable)
{
    struct Case
    {
        Bytes bytes;
        std::u16string units; // what is decoded
        int32_t consumed;
    };
    // Decoder cases. Code points beyond U+10FFFF become U+FFFD, overlong forms and encoded
    // surrogates decode as they stand, and decoding stops before a sequence cut off at the end or
    // a lead byte of five or more bytes.
    const Case cases[] = {
        {{0x41}, u"A", 1},
        {{0xC3, 0xA9}, u"\u00E9", 2},
        {{0xE2, 0x82, 0xAC}, u"\u20AC", 3},
        {{0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00", 4},
        {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD", 4}, // beyond U+10FFFF
        {{0x80}, u"\u0080", 1},                   // a stray continuation byte is a unit of its own value
        {{0xC0, 0x80}, std::u16string(1, u'\0'), 2}, // overlong forms are accepted
        {{0xED, 0xA0, 0x80}, u"\xD800", 3},       // an encoded surrogate
        {{0x61, 0xC3}, u"a", 1},                  // a short sequence at the end stops before its lead
        {{0x61, 0xF8, 0x80, 0x80, 0x80, 0x80}, u"a", 1}, // five-byte forms cannot be decoded
        {{0xFC, 0x80}, u"", 0},
    };
    const util::UTF8* utf8 = util::UTF8::Instance();
    for (const Case& c : cases) {
        char16_t out[8] = {};
        int32_t written = -1;
        const auto n = static_cast<int32_t>(c.bytes.size());
        EXPECT_EQ(utf8->DecodeBytes(c.bytes.data(), n, out, 8, &written), c.consumed);
        EXPECT_EQ(std::u16string(out, static_cast<std::size_t>(written)), c.units);
        // DecodedLength agrees with the number of units DecodeBytes writes.
        EXPECT_EQ(utf8->DecodedLength(c.bytes.data(), n), static_cast<int32_t>(c.units.size()));
        // AutoString raises "decode failed" whenever the decoder stops before the last byte.
        const std::string expected = c.consumed == n ? "(nothing raised)" : "rozozerezeda::base::VCIllegalArgument: decode failed";
        EXPECT_EQ(Raised([&] { data::AutoString(c.bytes.data(), n, utf8); }), expected);
    }
    // A pair that does not fit in the destination is not consumed.
    char16_t one[1];
    int32_t written = 0;
    const uint8_t pair[] = {0xF0, 0x9F, 0x98, 0x80};
    // A four-byte sequence needs two UTF-16 units. With room for only one, nothing is consumed or
    // written.
    EXPECT_EQ(utf8->DecodeBytes(pair, 4, one, 1, &written), 0);
    EXPECT_EQ(written, 0);
}

TEST_F(PoolTest, EncodingToBytes)
{
    const util::ASCII* ascii = util::ASCII::Instance();
    const util::UTF8* utf8 = util::UTF8::Instance();
    const char16_t e = 0x00E9;
    uint8_t out[8] = {};
    int32_t written = -1;
    // With replacement 0, ASCII encoding stops at é. With '?', the unit is replaced and encoding
    // goes on.
    EXPECT_EQ(ascii->EncodeUnits(&e, 1, 0, out, 8, &written), 0);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ascii->EncodeUnits(&e, 1, '?', out, 8, &written), 1);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(out[0], 0x3F);

    data::IVCString* s = U16(u"x\u00E9\xD83D\xDE00\xD800");
    // The expected UTF-8 is 1+2+4+3 = 10 bytes: x, é, the pair as one four-byte code point, and
    // the lone surrogate as three bytes.
    EXPECT_EQ(Text(s), "x\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80"); // a lone surrogate is a code point by itself
    EXPECT_EQ(utf8->EncodedLength(s->DirectChars(), s->Length(), 0), 10);
    // A code point that does not fit stops the encoding before it.
    EXPECT_EQ(s->Encode(0, s->Length(), utf8, 0, out, 4, &written), 2);
    EXPECT_EQ(written, 3);
    // CString raises when the text cannot be fully encoded, here because ASCII has no é.
    EXPECT_EQ(Raised([&] { s->CString(ascii); }), "rozozerezeda::base::VCException: IVCString::CString failed");
    char buffer[4];
    // The 4-byte buffer holds "x" and é plus a terminator. GetCString returns false because the
    // rest did not fit, but leaves that terminated prefix in the buffer.
    EXPECT_FALSE(s->GetCString(buffer, sizeof buffer, utf8));
    EXPECT_STREQ(buffer, "x\xC3\xA9");
    EXPECT_STREQ(U16(u"plain")->CString(ascii), "plain");
    EXPECT_EQ(Text(ascii->Name()), "US-ASCII");
    EXPECT_EQ(Text(AutoFormat("%@", utf8)), "UTF-8");
}

TEST_F(PoolTest, MutableStringMovesToHeapAndHandsItOver)
{
    auto* m = AutoRelease(new data::MutableString());
    // A new mutable string holds 255 units before it needs the heap.
    EXPECT_EQ(m->Capacity(), 255);
    const std::u16string text(256, u'z');
    m->InsertChars(0, text.data(), 256);
    const int32_t h = impl::UTF16Builder::HeaderUnits();
    // When h is under 256, (512 + h) & ~255 is 512, so the capacity is 512 − h − 1, with one unit
    // kept for the terminator that is checked later.
    EXPECT_EQ(m->Capacity(), ((256 + 256 + h) & ~255) - h - 1); // a block of 512 units
    // TakeString moves the buffer into a new string, which is terminated after its 256 units, and
    // resets the builder to empty with its initial capacity of 255.
    Ref<data::UTF16String> taken(m->TakeString());
    EXPECT_EQ(taken->Length(), 256);
    EXPECT_EQ(std::u16string(taken->DirectChars()), text);
    EXPECT_EQ(taken->DirectChars()[256], 0);
    EXPECT_EQ(m->Length(), 0);
    EXPECT_EQ(m->Capacity(), 255);
    // A negative initial size is refused.
    EXPECT_EQ(Raised([] { data::MutableString bad(-1); }), "rozozerezeda::base::VCIllegalArgument: size < 0");
}

TEST_F(PoolTest, MutableStringEditing)
{
    data::MutableString* m = data::MutableCopy(data::MakeLiteral("  hello world \t"));
    // Trim removes spaces and tabs from both ends.
    m->Trim();
    EXPECT_EQ(Text(m), "hello world");
    // "hello world" becomes "hello, world", then "ello, world", then "Hello, world". Replacing the
    // 5 units at 7 ("world") gives "Hello, there".
    m->InsertString(5, data::MakeLiteral(","));
    m->DeleteChars(0, 1);
    m->InsertWString(0, u"H");
    m->ReplaceRange(7, 5, data::MakeLiteral("there"));
    EXPECT_EQ(Text(m), "Hello, there");
    // Inserting part of the string into itself reads the source units correctly even though the
    // insert changes the string.
    m->InsertSubstring(m->Length(), m, 0, 5); // from itself
    EXPECT_EQ(Text(m), "Hello, thereHello");
    m->AppendBytes("\xC3\xA9", 2, util::UTF8::Instance());
    m->AppendFormat(" %d%%", 5);
    EXPECT_EQ(Text(m), "Hello, thereHello\xC3\xA9 5%");
    // Length() is 21 here, and any position from 0 to 21 is a valid insert point. The printed
    // bound for insertion is therefore 22, and 22 fails.
    EXPECT_EQ(Raised([&] { m->InsertChars(m->Length() + 1, u"x", 1); }),
              "rozozerezeda::base::VCOutOfRange: Index out of bounds 22  [0:22]");
    // 20 + 10 = 30 passes the length of 21, so the whole delete is refused.
    EXPECT_EQ(Raised([&] { m->DeleteChars(20, 10); }), "rozozerezeda::base::VCOutOfRange: Index out of bounds 30  [0:21]");
    EXPECT_EQ(Raised([&] { m->InsertString(0, nullptr); }), "rozozerezeda::base::VCNullPtr: ");
    // The copy is independent, so clearing m leaves its text intact.
    Ref<data::UTF16String> copy(m->Copy());
    m->Clear();
    EXPECT_EQ(Text(copy), "Hello, thereHello\xC3\xA9 5%");
}

TEST_F(PoolTest, SearchingAndReplacing)
{
    data::IVCString* s = data::MakeLiteral("a/b/c/");
    // Searching 4 units from position 2 covers "b/c/", and the first '/' there is at 3.
    const data::Range r = s->Find(data::MakeLiteral("/"), 2, 4);
    EXPECT_EQ(r.location, 3);
    EXPECT_EQ(r.length, 1);
    EXPECT_EQ(s->Find(data::MakeLiteral("b/c/x")).location, -1);
    // An empty needle matches at the start of the searched range.
    EXPECT_EQ(s->Find(data::MakeLiteral(""), 2, 1).location, 2);
    // The range 4 + 3 = 7 passes the length of 6, so Find raises rather than clamping the range.
    EXPECT_EQ(Raised([&] { s->Find(data::MakeLiteral("a"), 4, 3); }),
              "rozozerezeda::base::VCOutOfRange: Index out of bounds 7  [0:6]");
    EXPECT_TRUE(s->StartsWith(data::MakeLiteral("a/")));
    EXPECT_TRUE(s->EndsWith(U16(u"c/")));
    EXPECT_FALSE(s->EndsWith(data::MakeLiteral("xa/b/c/")));

    data::MutableString* m = data::MutableCopy(data::MakeLiteral("aXbXXc"));
    // ReplaceAll returns the number of replacements and does not rescan inserted text. The three X
    // become XX, and then three non-overlapping XX pairs are removed.
    EXPECT_EQ(data::ReplaceAll(m, data::MakeLiteral("X"), data::MakeLiteral("XX")), 3);
    EXPECT_EQ(Text(m), "aXXbXXXXc");
    EXPECT_EQ(data::ReplaceAll(m, data::MakeLiteral("XX"), data::MakeLiteral("")), 3);
    EXPECT_EQ(Text(m), "abc");
}

TEST_F(PoolTest, MakingStrings)
{
    EXPECT_EQ(Raised([] { data::MakeString(static_cast<const char16_t*>(nullptr)); }), "rozozerezeda::base::VCNullPtr: ");
    EXPECT_EQ(Raised([] { data::MakeString(u"x", -1); }), "rozozerezeda::base::VCIllegalArgument: length < 0");
    EXPECT_EQ(Raised([] { data::MakeString(nullptr, 3, util::UTF8::Instance()); }), "rozozerezeda::base::VCNullPtr: ");
    Ref<data::IVCString> s(data::MakeString(u"wide"));
    EXPECT_EQ(Text(s), "wide");
    // Native bytes map one to one onto units, so 0xFF becomes U+00FF and is printed as two UTF-8
    // bytes.
    EXPECT_EQ(Text(data::AutoStringNative("\xFF\x41", 2)), "\xC3\xBF" "A"); // not UTF-8: byte for byte
    // CharAt(4) on a 4-unit string is out of range.
    EXPECT_EQ(Raised([&] { s->CharAt(4); }), "rozozerezeda::base::VCOutOfRange: Index out of bounds 4  [0:4]");
    char16_t units[2];
    // A negative length raises before anything is copied.
    EXPECT_EQ(Raised([&] { s->GetChars(units, 0, -1); }), "rozozerezeda::base::VCIllegalArgument: length < 0");
}

} // namespace
