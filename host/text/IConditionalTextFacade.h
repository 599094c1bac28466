#pragma once
#include "ConditionalTextIDs.h"
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "PMString.h"
#include "UIDRef.h"

/// Conditional text (on the utilities boss): ranges of a story carry named conditions, as the character
/// attribute kConditionAttrBoss. Changes go through the text model's attribute commands, so they are
/// undone with the command or sequence they run in.
class IConditionalTextFacade : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICONDITIONALTEXTFACADE);

    /// Gives the characters from start up to end (exclusive) conditions. With removeExisting the range
    /// carries exactly the given ones afterwards (none for an empty list); without it they are added to
    /// those each character carries. The range may span threads (a story's tables and its own text).
    /// kTextRangeError for a missing story or a range outside its text, kItemLockedError for a locked
    /// story; nothing changes then. An empty range changes nothing.
    virtual ErrorCode ApplyConditionsToText(const UIDRef& story, int32 start, int32 end,
                                            const K2Vector<PMString>& conditions, bool16 removeExisting) = 0;
    /// The conditions of the character at an index (sorted; empty when it has none or the index is outside
    /// the text).
    virtual K2Vector<PMString> GetConditions(const UIDRef& story, int32 index) const = 0;
};
