#pragma once
#include "TextIDs.h"

/// A language object of a document (kLanguageBoss, persistent): a host language ID.
class ILanguage : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILANGUAGE);
    virtual int16 GetLanguageID() const = 0;
    virtual void SetLanguageID(int16 id) = 0;
};
