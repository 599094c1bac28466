#pragma once
#include "AttributeBossList.h"
#include "StoryOptionIDs.h"
#include "UID.h"

/// The full attributes of the document's styles (on the document boss).
class IStyleAttributeList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTYLEATTRIBUTELIST);

    /// Every text attribute of a style: what it sets, its parents' attributes included (see
    /// TextStyleUtils::GetResolvedAttributes), and the catalogue's default of each character and paragraph
    /// attribute that none of them sets. A new list that the caller deletes; null when the UID is no style
    /// of the document.
    virtual AttributeBossList* CreateStyleAttributes(UID style) const = 0;
};
