/*
 * Tests the run views that the text model's QueryStrand returns for each strand and interface
 * pair. IStrand gives paragraph and character runs as a length from a position to the run's end,
 * plus the run's start. ITextDataStrand returns the text in chunks. The fixture starts the host,
 * registers one test attribute class, and creates a document holding the story "One\rTwo
 * two\r\rFour". TearDown releases the model and the document before stopping the host.
 */
#include "DocumentUtils.h"
#include "Host.h"
#include "IStrand.h"
#include "ITextDataStrand.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TextUtils.h"

#include "TestValueAttr.h"

#include <gtest/gtest.h>

namespace {

const ClassID kStrandTestAttr(0x7E321);

class TextStrandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        testkit::DefineTestValueAttrs({{kStrandTestAttr, "kStrandTestAttr"}});
        doc.reset(DocumentUtils::NewDocument());
        // The model stores 18 characters: the 17 given here plus the closing CR the story adds.
        // This is why GetStrandLength is expected to be 18.
        story = TextUtils::CreateStory(::GetDataBase(doc), WideString::FromUTF8("One\rTwo two\r\rFour"));
        model.reset(static_cast<ITextModel*>(story.Instantiate(PMIID(IID_ITEXTMODEL))));
    }
    void TearDown() override
    {
        model.reset();
        doc.reset();
        Host::Stop();
    }
    // Callers wrap the result in an InterfacePtr so the interface returned by the query is
    // released.
    IStrand* QueryRuns(uint32 strandClass) const
    {
        return static_cast<IStrand*>(model->QueryStrand(ClassID(strandClass), PMIID(IID_ISTRAND)));
    }

    InterfacePtr<IDocument> doc;
    UIDRef story;
    InterfacePtr<ITextModel> model;
};

TEST_F(TextStrandsTest, ParagraphRunsCountFromThePositionToTheParagraphEnd)
{
    InterfacePtr<IStrand> paras(QueryRuns(kParaAttrStrandBoss));
    ASSERT_TRUE(paras);
    // For example, position 9 lies in "Two two\r" (4 to 11), so the run length is 12 - 9 = 3 and
    // the start is 4. Positions 18 and -1 lie outside the text and give 0 and -1.
    struct Case
    {
        int32 position, length, start;
    };
    // "One\r" 0-3, "Two two\r" 4-11, "\r" 12, "Four\r" 13-17.
    for (const Case& c : {Case{0, 4, 0}, Case{2, 2, 0}, Case{3, 1, 0}, Case{4, 8, 4}, Case{9, 3, 4}, Case{12, 1, 12},
                          Case{13, 5, 13}, Case{17, 1, 13}, Case{18, 0, -1}, Case{-1, 0, -1}}) {
        // Starting at 99 shows that the out-parameter is overwritten, even with -1 for
        // out-of-range positions.
        int32 start = 99;
        EXPECT_EQ(paras->GetRunLength(c.position, &start), c.length) << c.position;
        EXPECT_EQ(start, c.start) << c.position;
    }
    EXPECT_EQ(paras->GetStrandLength(), 18);
}

TEST_F(TextStrandsTest, CharacterRunsFollowTheAttributeRuns)
{
    InterfacePtr<ITestValueAttr> attr(CreateObject2<ITestValueAttr>(kStrandTestAttr));
    attr->Set(3);
    AttributeBossList list;
    list.ApplyAttribute(attr);
    // Value 3 covers positions 2 to 7, which crosses the CR at 3. The character runs become 0+2,
    // 2+6 and 8+10. From position 5 that gives 8 - 5 = 3 with start 2, and from 8 it gives 18 - 8
    // = 10.
    ASSERT_EQ(model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 2, 6, list), kSuccess);
    InterfacePtr<IStrand> chars(QueryRuns(kCharAttrStrandBoss));
    ASSERT_TRUE(chars);
    int32 start = 0;
    EXPECT_EQ(chars->GetRunLength(0, &start), 2);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(chars->GetRunLength(5, &start), 3) << "a run across the paragraph end";
    EXPECT_EQ(start, 2);
    EXPECT_EQ(chars->GetRunLength(8, &start), 10);
    EXPECT_EQ(start, 8);
    EXPECT_EQ(chars->GetRunLength(18, &start), 0);
    EXPECT_EQ(start, -1);
}

TEST_F(TextStrandsTest, TextDataComesInChunksThatTogetherGiveTheText)
{
    std::string text;
    for (int32 i = 0; i < 500; ++i)
        text += "line " + std::to_string(i) + "\r";
    InterfacePtr<ITextModel> big(static_cast<ITextModel*>(
        TextUtils::CreateStory(::GetDataBase(doc), WideString::FromUTF8(text)).Instantiate(PMIID(IID_ITEXTMODEL))));
    InterfacePtr<ITextDataStrand> data(
        static_cast<ITextDataStrand*>(big->QueryStrand(ClassID(kTextDataStrandBoss), PMIID(IID_ITEXTDATASTRAND))));
    ASSERT_TRUE(data);
    WideString all;
    int32 chunks = 0;
    // Reading starts at 7, partway into a chunk. With an unlimited maximum, each call appends up
    // to the chunk's end. So n equals the chunk length minus the offset of at within the chunk,
    // and the loop advances chunk by chunk.
    for (int32 at = 7; at < big->TotalLength(); ++chunks) {
        const int32 n = data->AppendChunk(at, 0x7FFFFFFF, all);
        ASSERT_GT(n, 0);
        int32 chunkStart = 0;
        EXPECT_EQ(data->GetChunkLength(at, &chunkStart) - (at - chunkStart), n) << "up to the chunk's end";
        at += n;
    }
    WideString expected;
    big->GetText(7, big->TotalLength() - 7, expected);
    EXPECT_EQ(all, expected);
    EXPECT_GT(chunks, 1);
    WideString some;
    EXPECT_EQ(data->AppendChunk(1, 3, some), 3);
    EXPECT_EQ(some.GetUTF8String(), "ine");
    EXPECT_EQ(data->AppendChunk(big->TotalLength(), 5, some), 0);
    EXPECT_EQ(data->AppendChunk(0, 0, some), 0);
    EXPECT_EQ(some.GetUTF8String(), "ine");
}

TEST_F(TextStrandsTest, OtherStrandPairsGiveNoView)
{
    // The text data strand has no IStrand view, and the paragraph strand has no ITextDataStrand
    // view.
    EXPECT_EQ(model->QueryStrand(ClassID(kTextDataStrandBoss), PMIID(IID_ISTRAND)), nullptr);
    EXPECT_EQ(model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_ITEXTDATASTRAND)), nullptr);
    InterfacePtr<IPMUnknown> attrs(model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND)));
    EXPECT_TRUE(attrs) << "the attribute view stays";
}

} // namespace
