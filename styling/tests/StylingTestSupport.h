#pragma once
#include "AttributeBossList.h"
#include "AttributeCodeNames.h"
#include "Host.h"
#include "IDocument.h"
#include "IQvStylingCoreUtils.h"
#include "IQvStylingUtils.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TestAttrs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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
    void Transfer(ITextModel* source, ITextModel* target,
                  const K2Vector<int32>& codes = {AttributeCodes::kParagraphStyles, AttributeCodes::kCharacterStyles,
                                                  AttributeCodes::kParagraphSettings, AttributeCodes::kCharacterSettings});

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
