#pragma once
#include "IDs.h"
#include "IPMUnknown.h"
#include "TextStrandIDs.h"

/// What a text attribute tells the text model about itself (on every text-attribute boss that has it).
class ITextAttribute : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTATTRIBUTE);

    /// The strand the attribute belongs on: kCharAttrStrandBoss or kParaAttrStrandBoss.
    virtual ClassID GetStrandClass() const = 0;
    /// True for an attribute that stays on the text when a restyling clears the text's local formatting:
    /// it belongs to what the text is (a language, a note, a computed field) rather than to how it looks.
    virtual bool16 IsKeptWhenCleared() const = 0;
};
