#pragma once
#include "AttributeBossList.h"
#include "Host.h"
#include "IDocument.h"
#include "IQvStylingCoreUtils.h"
#include "IQvStylingUtils.h"
#include "ITextModel.h"
#include "InterfacePtr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

/// A text attribute of the tests: one persistent number, with ITextAttribute (its strand and whether
/// clearing keeps it come from the class's entry in TestAttrs::Classes()).
class ITestValueAttr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E341);
    virtual void Set(int32 v) = 0;
    virtual int32 Get() const = 0;
};

/// The test attribute classes.
namespace TestAttrs {

struct ClassInfo
{
    uint32 cls;
    const char* name;
    bool paragraph;
    bool kept;
};

/// Character attributes: size, color, note (kept when cleared); CJK: the host's classes 0x42AD ("tcy"),
/// 0x427D ("ruby", the joining class) and 0x422D ("kenten"). Paragraph attributes: align, indent, and
/// para-note (kept when cleared).
enum : uint32 {
    kSize = 0x7E341,
    kColor = 0x7E342,
    kNote = 0x7E343,
    kAlign = 0x7E344,
    kIndent = 0x7E345,
    kParaNote = 0x7E346,
    kTcy = 0x42AD,
    kRuby = 0x427D,
    kKenten = 0x422D,
};

const std::vector<ClassInfo>& Classes();
/// Registers the implementations and defines the classes (after Host::Start).
void Define();
/// A list of attributes: {class, value} pairs.
AttributeBossList Make(std::initializer_list<std::pair<uint32, int32>> values);
/// A list as "name=value,..." in class order; "" for an empty list.
std::string Show(const AttributeBossList& list);

} // namespace TestAttrs

/// Starts the host, loads the QvStyling module through the host's loader, and makes a document with the
/// paragraph styles Head, Body, Foot, A, B, C, D and the character styles Bold (which sets size 14), Italic
/// and Mark, besides the defaults "[Basic Paragraph]" and "[None]".
class StylingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A new story of the document; "\n" in the text stands for a paragraph end (CR), and a last one for
    /// the story's own end.
    InterfacePtr<ITextModel> MakeStory(const std::string& text);
    UID ParaStyle(const std::string& name) const { return fParaStyles.at(name); }
    UID CharStyle(const std::string& name) const { return fCharStyles.at(name); }

    /// Gives the n-th paragraph a paragraph style (and overrides).
    void StyleParagraph(ITextModel* model, int32 n, const std::string& style,
                        const AttributeBossList& overrides = AttributeBossList());
    /// Gives the paragraphs their styles, in order.
    void StyleParagraphs(ITextModel* model, const std::vector<std::string>& styles);
    /// Gives the first occurrence of a text (at or after from; "\n" for a CR) a character style (and
    /// overrides); the text's start.
    int32 StyleText(ITextModel* model, const std::string& text, const std::string& style,
                    const AttributeBossList& overrides = AttributeBossList(), int32 from = 0);
    /// Adds character overrides to a range.
    void Override(ITextModel* model, int32 start, int32 length, const AttributeBossList& overrides);

    /// Each paragraph as "Style{para overrides}: runs", where a run of the default character style without
    /// overrides is its plain text and any other run is "[Style{overrides}|text]"; the paragraph's CR shows
    /// (as "\r") only in a run of its own that is not plain.
    std::vector<std::string> Show(ITextModel* model) const;
    /// The paragraph styles' names, in order.
    std::vector<std::string> ParaStyles(ITextModel* model) const;

    std::string Name(UID style) const;

    /// The engine's paragraph-style sequence of [start, end) of a source.
    struct Sequence
    {
        ParaInfoList leading, repeating, trailing;
    };
    Sequence GetSequence(ITextModel* source, int32 start = 0, int32 end = -1);
    /// Lays a sequence over [start, end) of a target (the whole story's own text by default) in one
    /// command sequence.
    void Apply(const Sequence& sequence, ITextModel* target, const K2Vector<int32>& codes, int32 start = 0,
               int32 end = -1);
    /// Takes the sequence of the whole source and lays it over the whole target.
    void Transfer(ITextModel* source, ITextModel* target, const K2Vector<int32>& codes = {71, 72, 73, 74});

    InterfacePtr<IQvStylingUtils> fUtils;
    InterfacePtr<IQvStylingCoreUtils> fCore;
    InterfacePtr<IDocument> fDoc;
    IDataBase* fDb = nullptr;
    std::map<std::string, UID> fParaStyles, fCharStyles;
};

inline WideString W(const std::string& utf8)
{
    return WideString::FromUTF8(utf8);
}
