/*
 * Implements the StylingTest fixture. SetUp starts the host, loads the QvStyling module, takes the
 * two utility interfaces and builds a document with named paragraph and character styles; TearDown
 * releases them and stops the host. The other helpers all work on that document through fDb, and
 * on stories made by MakeStory, so they belong between SetUp and TearDown. The styling helpers
 * find text or paragraphs by walking the model, then apply styles and overrides through commands.
 * Show and ParaStyles read the strands back into strings that tests compare, and GetSequence,
 * Apply and Transfer run the engine's sequence calls through fCore.
 */
#include "StylingTestSupport.h"

#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IAttributeStrand.h"
#include "ISession.h"
#include "IStyleInfo.h"
#include "PersistUtils.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

void StylingTest::SetUp()
{
    Host::Start();
    std::string error;
    // A failed load stops the test at once and reports the host's error text, since nothing after
    // it can run without the module.
    ASSERT_TRUE(Host::LoadPlugIn(QVSTYLING_MODULE, error)) << error;
    TestAttrs::Define();
    fUtils.reset(UtilsBoss::QueryUtils<IQvStylingUtils>());
    fCore.reset(UtilsBoss::QueryUtils<IQvStylingCoreUtils>());
    // Both utility interfaces must be found before any helper dereferences them.
    ASSERT_TRUE(fUtils);
    ASSERT_TRUE(fCore);
    fDoc.reset(DocumentUtils::NewDocument());
    fDb = ::GetDataBase(fDoc);
    // The style UIDs are kept by name for ParaStyle and CharStyle; an unknown name makes map::at
    // throw.
    for (const char* name : {"Head", "Body", "Foot", "A", "B", "C", "D"})
        fParaStyles[name] = TextStyleUtils::CreateStyle(fDb, kParagraphStyle, PMString(name), kInvalidUID, AttributeBossList());
    for (const char* name : {"Bold", "Italic", "Mark"})
        fCharStyles[name] = TextStyleUtils::CreateStyle(fDb, kCharacterStyle, PMString(name), kInvalidUID, AttributeBossList());
    // Bold also sets a size, so that applying it clears a size override.
    InterfacePtr<ICommand> edit(TextStyleUtils::EditStyleCmd(UIDRef(fDb, CharStyle("Bold")), kInvalidUID,
                                                             TestAttrs::Make({{TestAttrs::kSize, 14}})));
    ASSERT_EQ(CmdUtils::ProcessCommand(edit), kSuccess);
    // Clearing the history means the setup steps leave no entries in the document's command
    // history.
    CmdUtils::ClearHistory(fDb);
}

void StylingTest::TearDown()
{
    // The interface pointers are released and the document is closed before Host::Stop, so nothing
    // outlives the host that made it.
    fUtils.reset();
    fCore.reset();
    if (fDoc)
        DocumentUtils::CloseDocument(fDoc);
    fDoc.reset();
    Host::Stop();
}

InterfacePtr<ITextModel> StylingTest::MakeStory(const std::string& text)
{
    // For example, "A\nB\n" becomes "A\rB": the last newline is dropped because the story has its
    // own end, and each other newline becomes a CR.
    std::string units = text;
    if (!units.empty() && units.back() == '\n')
        units.pop_back(); // the story's own end
    for (char& c : units)
        if (c == '\n')
            c = '\r';
    const UIDRef story = TextUtils::CreateStory(fDb, WideString::FromUTF8(units));
    return InterfacePtr<ITextModel>(static_cast<ITextModel*>(story.Instantiate(PMIID(IID_ITEXTMODEL))));
}

void StylingTest::StyleParagraph(ITextModel* model, int32 n, const std::string& style, const AttributeBossList& overrides)
{
    int32 start = 0, end = 0;
    // Walks the paragraphs from the start, each call giving the next paragraph's end; after n + 1
    // steps, end is the end of paragraph n. For "A\rB\r" and n = 1, the ends are 2 and then 4.
    for (int32 i = 0; i <= n; ++i, start = end)
        ASSERT_TRUE(model->GetParagraph(start, nullptr, &end)) << "no paragraph " << n;
    // Asking for the paragraph at end - 1 gives its start, 2 in that example, so the style covers
    // [2, 4), the CR included.
    int32 ps = 0;
    model->GetParagraph(end - 1, &ps, nullptr);
    InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(model, ps, end - ps, ParaStyle(style),
                                                             ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    // Paragraph overrides go straight onto the paragraph strand after the style is applied, over
    // the same range.
    if (!overrides.IsEmpty()) {
        ASSERT_EQ(model->ApplyAttributes(ClassID(kParaAttrStrandBoss), ps, end - ps, overrides), kSuccess);
    }
}

void StylingTest::StyleParagraphs(ITextModel* model, const std::vector<std::string>& styles)
{
    for (size_t i = 0; i < styles.size(); ++i)
        StyleParagraph(model, static_cast<int32>(i), styles[i]);
}

int32 StylingTest::StyleText(ITextModel* model, const std::string& text, const std::string& style,
                             const AttributeBossList& overrides, int32 from)
{
    WideString all;
    // The search runs over the story's whole text as UTF-16 from index from, so only the first
    // occurrence at or after it is styled.
    model->GetText(0, model->TotalLength(), all);
    std::string units = text;
    for (char& c : units)
        if (c == '\n')
            c = '\r';
    const std::u16string needle = W(units).UTF16();
    const size_t at = all.UTF16().find(needle, static_cast<size_t>(from));
    // A miss records a failure and returns -1 without applying anything.
    EXPECT_NE(at, std::u16string::npos) << text;
    if (at == std::u16string::npos)
        return -1;
    const int32 start = static_cast<int32>(at), length = static_cast<int32>(needle.size());
    InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(model, start, length, CharStyle(style),
                                                             ClassID(kCharAttrStrandBoss), kTrue, kFalse, kTrue));
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    // Character overrides go on after the style, over the same range.
    if (!overrides.IsEmpty())
        Override(model, start, length, overrides);
    return start;
}

void StylingTest::Override(ITextModel* model, int32 start, int32 length, const AttributeBossList& overrides)
{
    EXPECT_EQ(model->ApplyAttributes(ClassID(kCharAttrStrandBoss), start, length, overrides), kSuccess);
}

std::string StylingTest::Name(UID style) const
{
    InterfacePtr<IStyleInfo> info(fDb, style, PMIID(IID_ISTYLEINFO));
    // A UID without style info shows as "?".
    return info ? info->GetName().GetUTF8String() : "?";
}

std::vector<std::string> StylingTest::Show(ITextModel* model) const
{
    InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    InterfacePtr<IAttributeStrand> chars(static_cast<IAttributeStrand*>(model->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    std::vector<std::string> out;
    const int32 total = model->TotalLength();
    // Each outer step takes one paragraph [ps, pe); the inner loop walks its character-style runs
    // and clips each run's count to the paragraph end, so a run that spans a CR is split at each
    // paragraph.
    for (int32 ps = 0, pe = 0; ps < total; ps = pe) {
        model->GetParagraph(ps, nullptr, &pe);
        const std::string overrides = TestAttrs::Show(paras->GetRunAttributes(ps));
        std::string line = Name(paras->GetStyleUID(ps)) + (overrides.empty() ? "" : "{" + overrides + "}") + ": ";
        for (int32 at = ps; at < pe;) {
            int32 count = 0;
            const UID style = chars->GetStyleUID(at, &count);
            const int32 n = std::min(count, pe - at);
            const std::string attrs = TestAttrs::Show(chars->GetRunAttributes(at));
            WideString text;
            // The run that reaches the paragraph end holds the CR, which is left out of the shown
            // text. A CR alone in a run whose tag is not plain "[None]" shows as "\r"; a plain one
            // shows nothing, because empty text is skipped.
            const bool withCR = at + n == pe;
            model->GetText(at, withCR ? n - 1 : n, text);
            const std::string tag = Name(style) + (attrs.empty() ? "" : "{" + attrs + "}");
            std::string shown = text.GetUTF8String();
            if (withCR && n == 1 && tag != "[None]")
                shown = "\\r"; // a paragraph end styled on its own
            if (!shown.empty())
                line += tag == "[None]" ? shown : "[" + tag + "|" + shown + "]";
            at += n;
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> StylingTest::ParaStyles(ITextModel* model) const
{
    InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    std::vector<std::string> out;
    // Only each paragraph's style name is kept, read at the paragraph's first index.
    for (int32 ps = 0, pe = 0; ps < model->TotalLength(); ps = pe) {
        model->GetParagraph(ps, nullptr, &pe);
        out.push_back(Name(paras->GetStyleUID(ps)));
    }
    return out;
}

StylingTest::Sequence StylingTest::GetSequence(ITextModel* source, int32 start, int32 end)
{
    Sequence s;
    // A negative end is passed as TotalLength() - 1; for a story of 10 units the engine gets 9.
    fCore->GetParagraphStyleSequence(source, start, end < 0 ? source->TotalLength() - 1 : end, s.leading, s.repeating,
                                     s.trailing);
    return s;
}

void StylingTest::Apply(const Sequence& sequence, ITextModel* target, const K2Vector<int32>& codes, int32 start, int32 end)
{
    // Only the codes field of the selection is set; the sequence's three lists are passed on as
    // GetSequence returned them.
    StyleCodeSelection selection;
    selection.codes = codes;
    CmdUtils::SequenceContext context;
    // Unlike in GetSequence, a negative end here becomes TotalLength() itself. The call runs while
    // context is open, and the context's state must be kSuccess afterward.
    fCore->ApplyParagraphStyleSequence(selection, target, start, end < 0 ? target->TotalLength() : end,
                                       sequence.leading, sequence.repeating, sequence.trailing);
    EXPECT_EQ(context.GetState(), kSuccess);
}

void StylingTest::Transfer(ITextModel* source, ITextModel* target, const K2Vector<int32>& codes)
{
    // Takes the whole source's sequence with GetSequence's defaults and lays it over the whole
    // target with Apply's defaults.
    Apply(GetSequence(source), target, codes);
}
