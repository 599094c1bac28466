/*
 * Tests the formula text attribute: its formula data (stored formula and format string), how its
 * value is written to tagged text per encoding and read back, its tag names, and the highlight
 * drawn behind formula runs. NewAttribute creates the attribute boss and fills its data interface.
 * Export writes the value into a memory stream and returns the raw bytes. Data reads the attribute
 * back as "formula|format". The tagged-text test moves the attribute between stories, and the
 * drawing test checks the size and colour of the fill.
 */
#include "FormulaTestSupport.h"

#include "BossObject.h"
#include "IAttrImportExport.h"
#include "ITextAdornment.h"
#include "MemoryXferBytes.h"
#include "StreamUtil.h"
#include "TaggedText.h"
#include "TextDrawing.h"
#include "TextUtils.h"

namespace {

class FormulaAttrTest : public FormulaTest
{
protected:
    static InterfacePtr<IAttrImportExport> NewAttribute(const std::string& formula = "", const std::string& format = "")
    {
        InterfacePtr<IAttrImportExport> io(static_cast<IAttrImportExport*>(
            CreateObject(ClassID(kCalcenzaFormulaTextAttrBoss), PMIID(IID_IATTRIMPORTEXPORT))));
        InterfacePtr<ICalcenzaFormulaData> data(io.get(), PMIID(IID_ICALCENZAFORMULADATA));
        data->SetStoredFormula(W(formula));
        data->SetFormulaFormat(W(format));
        return io;
    }
    // Returns exactly the bytes ExportValue wrote, so encoding-specific escapes and the two-byte
    // Unicode form can be compared byte by byte.
    static std::string Export(const IAttrImportExport* io, int32 encoding)
    {
        MemoryXferBytes bytes;
        InterfacePtr<IPMStream> out(StreamUtil::CreateMemoryStreamWrite(&bytes));
        io->ExportValue(out.get(), encoding, nullptr);
        out->Close();
        return std::string(bytes.Bytes().begin(), bytes.Bytes().end());
    }
    static std::string Data(const IAttrImportExport* io)
    {
        InterfacePtr<ICalcenzaFormulaData> data(io, PMIID(IID_ICALCENZAFORMULADATA));
        return U8(data->GetStoredFormula()) + "|" + U8(data->GetFormulaFormat());
    }
};

// Each setter dirties the boss only when the value changes: two distinct values set twice each
// give before + 2. IsEqual compares the format case-sensitively.
TEST_F(FormulaAttrTest, DataMarksItselfChangedOnlyForNewValuesAndComparesExactly)
{
    InterfacePtr<IAttrImportExport> io = NewAttribute();
    InterfacePtr<ICalcenzaFormulaData> data(io.get(), PMIID(IID_ICALCENZAFORMULADATA));
    BossObject* boss = BossObject::FromInterface(data.get());
    const int32 before = boss->PreDirtyCount();
    data->SetStoredFormula(W("=GRID[0,-1]"));
    data->SetStoredFormula(W("=GRID[0,-1]"));
    data->SetFormulaFormat(W("FormatNone"));
    data->SetFormulaFormat(W("FormatNone"));
    EXPECT_EQ(boss->PreDirtyCount(), before + 2);

    InterfacePtr<IAttrImportExport> other = NewAttribute("=GRID[0,-1]", "FormatNone");
    InterfacePtr<ICalcenzaFormulaData> otherData(other.get(), PMIID(IID_ICALCENZAFORMULADATA));
    EXPECT_TRUE(data->IsEqual(otherData.get()));
    otherData->SetFormulaFormat(W("formatnone"));
    EXPECT_FALSE(data->IsEqual(otherData.get()));
}

// The exported value is formula, tab, format. ASCII escapes non-ASCII characters as <0x....> but
// keeps a carriage return raw. ANSI escapes both, without the 0x. Encoding 3 writes a single raw
// byte. Unicode writes two bytes per character, low byte first. A 300-character formula is written
// whole.
TEST_F(FormulaAttrTest, ValuesExportPerEncodingAndImportBack)
{
    const std::string tab = "\t";
    const std::string longFormula = "=" + std::string(300, '1');
    const struct {
        std::string formula, format;
        int32 encoding;
        std::string exported;
    } cases[] = {
        {"=GRID[-3,-1]+GRID[-3,0]", "FormatNone", kTaggedTextASCII, "=GRID[-3,-1]+GRID[-3,0]\tFormatNone"},
        {"=GRID[0,-1]", "", kTaggedTextASCII, "=GRID[0,-1]\t"},
        {"=A\tB", "1.234,00 \xc3\xa9", kTaggedTextASCII, "=A\tB\t1.234,00 <0x00E9>"},
        {"=1\r", "\xc3\xa9", kTaggedTextANSI, "=1<000D>\t<00E9>"},
        {"=1\r", "x", kTaggedTextASCII, "=1\r\tx"},
        {"=1", "\xc3\xa9", 3, "=1\t\xe9"},
        {"=1", "", kTaggedTextUnicode, std::string("=\0" "1\0\t\0", 6)},
        {longFormula, "FormatNone", kTaggedTextASCII, longFormula + "\tFormatNone"},
    };
    for (const auto& c : cases) {
        InterfacePtr<IAttrImportExport> io = NewAttribute(c.formula, c.format);
        const std::string exported = Export(io.get(), c.encoding);
        EXPECT_EQ(exported, c.exported) << c.formula;
        // The import round trip is checked only for the single-byte tagged encodings. The input is
        // the already decoded text "formula TAB format".
        if (c.encoding == kTaggedTextUnicode || c.encoding == 3)
            continue;
        // What the host's tagged-text reader gives back for the value: escapes decoded.
        WideString value = W(c.formula + tab + c.format);
        InterfacePtr<IAttrImportExport> back = NewAttribute();
        // ImportValue returns 0 when the value was accepted.
        EXPECT_EQ(back->ImportValue(PMString(value)), 0);
        EXPECT_EQ(Data(back.get()), c.formula + "|" + c.format);
    }
}

// A rejected value returns 1 and keeps the old data. A tab at index 0 or 1 is rejected, while
// "=1\t" is accepted with an empty format. With several tabs the split is at the last one, so
// "=1\tA\tB" gives formula "=1\tA" and format "B".
TEST_F(FormulaAttrTest, ImportNeedsATabPastTheFirstTwoCharacters)
{
    const struct {
        std::string value;
        int32 result;
        std::string data;
    } cases[] = {
        {"0", 0, "=old|F"},        {"=1", 1, "=old|F"},          {"\tF", 1, "=old|F"},
        {"=\tF", 1, "=old|F"},     {"=1\t", 0, "=1|"},           {"=1\tA\tB", 0, "=1\tA|B"},
        {"=GRID[-3,-1]\tFormatNone", 0, "=GRID[-3,-1]|FormatNone"},
    };
    for (const auto& c : cases) {
        InterfacePtr<IAttrImportExport> io = NewAttribute("=old", "F");
        EXPECT_EQ(io->ImportValue(PMString(W(c.value))), c.result) << c.value;
        EXPECT_EQ(Data(io.get()), c.data) << c.value;
    }
    EXPECT_EQ(U8(NewAttribute()->GetTagName()), "cQvFormulaField");
    EXPECT_EQ(U8(NewAttribute()->GetShortTagName()), "cqvff");
}

// Row 1, column 0 holds 2 + 3 = 5. The export wraps the "5" in the long tag carrying the value and
// leaves the following space outside it.
TEST_F(FormulaAttrTest, TaggedTextCarriesTheFormulaAttributeIntoAnotherStory)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"2", "3"}, {"", ""}}).Build();
    ASSERT_EQ(InsertFormula(*fx, 1, 0, "=GRID[-1,0]+GRID[-1,1]"), kSuccess);
    const auto range = CellRange(fx->Table(), 1, 0);
    std::string tagged;
    ASSERT_EQ(TaggedText::Export(fx->Text().get(), range.first, range.second - 1 - range.first, kTaggedTextASCII,
                                 tagged),
              kSuccess);
    EXPECT_EQ(tagged, "<cQvFormulaField:=GRID[-1,0]+GRID[-1,1]\tFormatNone>5<cQvFormulaField:> ");

    const UIDRef story = TextUtils::CreateStory(fx->DataBase());
    InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
    // The import gets a leading "x", the exported run, and a short-tag run with an escaped format.
    // The resulting text is "x5 1\r": index 1 keeps the first attribute, index 3 gets the second
    // with its format unescaped, and indexes 0 and 2 have none.
    ASSERT_EQ(TaggedText::Import(text.get(), 0, "x" + tagged + "<cqvff:=1\t<0x00E9>>1<cqvff:>"), kSuccess);
    WideString all;
    ASSERT_TRUE(text->GetText(0, text->TotalLength(), all));
    EXPECT_EQ(U8(all), "x5 1\r");
    InterfacePtr<IAttributeStrand> strand(static_cast<IAttributeStrand*>(
        text->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    auto attributeAt = [&](int32 i) {
        InterfacePtr<ICalcenzaFormulaData> data(static_cast<ICalcenzaFormulaData*>(
            strand->QueryAttributeAt(i, ClassID(kCalcenzaFormulaTextAttrBoss), PMIID(IID_ICALCENZAFORMULADATA))));
        return data ? U8(data->GetStoredFormula()) + "|" + U8(data->GetFormulaFormat()) : "";
    };
    EXPECT_EQ(attributeAt(0), "");
    EXPECT_EQ(attributeAt(1), "=GRID[-1,0]+GRID[-1,1]|FormatNone");
    EXPECT_EQ(attributeAt(2), "");
    EXPECT_EQ(attributeAt(3), "=1|\xc3\xa9");
}

TEST_F(FormulaAttrTest, FormulaTextIsMarkedBehindItsGlyphsWhileTheDocumentShowsFormulas)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"4", ""}, {"plain", "x"}}).Build();
    ASSERT_EQ(InsertFormula(*fx, 0, 1, "=GRID[0,-1]*25"), kSuccess); // "100 "
    ASSERT_EQ(fUtils->ApplyFormulaAttribute(fx->Table(), CellRange(fx->Table(), 1, 1).first, 1, WideString(),
                                            W("FormatNone")),
              kSuccess); // an empty formula marks nothing
    InterfacePtr<ITextModel> text = fx->Text();
    const auto cell = CellRange(fx->Table(), 0, 1);

    RecordingGraphicsPort port;
    ASSERT_GT(TextDrawing::Draw(text.get(), 0, text->TotalLength(), &port), 1);
    ASSERT_EQ(port.Fills().size(), 1u);
    const RecordingGraphicsPort::Fill& fill = port.Fills()[0];
    EXPECT_DOUBLE_EQ(fill.rect.Width(), 3 * TextDrawing::kGlyphAdvance);
    EXPECT_DOUBLE_EQ(fill.rect.top, 1 * TextDrawing::kLineHeight + 1);
    EXPECT_DOUBLE_EQ(fill.rect.Height(), TextDrawing::kLineHeight - 2);
    EXPECT_DOUBLE_EQ(fill.r, 0.97);
    EXPECT_DOUBLE_EQ(fill.g, 0.70);
    EXPECT_DOUBLE_EQ(fill.b, 0.14);
    const std::string ops(port.Operations().begin(), port.Operations().end());
    EXPECT_NE(ops.find("FG"), std::string::npos) << ops;

    // A run that ends with its cell's end marker: the marker's glyph is not marked.
    ASSERT_EQ(fUtils->ApplyFormulaAttribute(fx->Table(), cell.first, cell.second - cell.first, W("=1"), W("F")),
              kSuccess);
    RecordingGraphicsPort whole;
    TextDrawing::Draw(text.get(), cell.first, cell.second - cell.first, &whole);
    ASSERT_EQ(whole.Fills().size(), 1u);
    EXPECT_DOUBLE_EQ(whole.Fills()[0].rect.Width(), 4 * TextDrawing::kGlyphAdvance);

    // Drawing for printing or export adds no highlight.
    for (int32 flags : {int32(kDrawFlagPrinting), int32(kDrawFlagExporting)}) {
        RecordingGraphicsPort printed;
        TextDrawing::Draw(text.get(), 0, text->TotalLength(), &printed, flags);
        EXPECT_TRUE(printed.Fills().empty()) << flags;
    }

    InterfacePtr<ITextAdornment> adornment(static_cast<ITextAdornment*>(
        CreateObject(ClassID(kCalcenzaFormulaAdornmentBoss), PMIID(IID_ITEXTADORNMENT))));
    ASSERT_TRUE(adornment);
    EXPECT_EQ(adornment->GetDrawPriority(), -1073777213);
}

} // namespace
