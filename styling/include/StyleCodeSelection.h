#pragma once
#include "K2Vector.h"

/// The attribute groups to pass to text: the package's codes, and whether the text lies in table cells,
/// which selects the codes of text in tables.
struct StyleCodeSelection
{
    K2Vector<int32> codes;
    bool16 inTableCell = kFalse;

    /// The code of each text group: selected text, text in table cells.
    enum : int32 {
        kParagraphStyles = 71,
        kCharacterStyles = 72,
        kParagraphSettings = 73,
        kCharacterSettings = 74,
        kCellParagraphStyles = 207,
        kCellCharacterStyles = 208,
        kCellParagraphSettings = 209,
        kCellCharacterSettings = 210,
    };

    int32 ParagraphStylesCode() const { return inTableCell ? kCellParagraphStyles : kParagraphStyles; }
    int32 CharacterStylesCode() const { return inTableCell ? kCellCharacterStyles : kCharacterStyles; }
    int32 ParagraphSettingsCode() const { return inTableCell ? kCellParagraphSettings : kParagraphSettings; }
    int32 CharacterSettingsCode() const { return inTableCell ? kCellCharacterSettings : kCharacterSettings; }
};
