#pragma once
#include "AttributeCodeNames.h"
#include "K2Vector.h"

/// The attribute groups to pass to text: the package's codes, and whether the text lies in table cells,
/// which selects the codes of text in tables.
struct StyleCodeSelection
{
    K2Vector<int32> codes;
    bool16 inTableCell = kFalse;

    /// The code of each text group: that of selected text, or that of text in table cells.
    int32 ParagraphStylesCode() const
    {
        return Pick(AttributeCodes::kParagraphStyles, AttributeCodes::kTableParagraphStyles);
    }
    int32 CharacterStylesCode() const
    {
        return Pick(AttributeCodes::kCharacterStyles, AttributeCodes::kTableCharacterStyles);
    }
    int32 ParagraphSettingsCode() const
    {
        return Pick(AttributeCodes::kParagraphSettings, AttributeCodes::kTableParagraphSettings);
    }
    int32 CharacterSettingsCode() const
    {
        return Pick(AttributeCodes::kCharacterSettings, AttributeCodes::kTableCharacterSettings);
    }

private:
    int32 Pick(int32 inText, int32 inTable) const { return inTableCell ? inTable : inText; }
};
