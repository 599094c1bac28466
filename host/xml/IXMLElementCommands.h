#pragma once
#include "IPMUnknown.h"
#include "XMLIDs.h"
#include "XMLReference.h"

/// Changing a document's XML structure (on the utilities boss).
class IXMLElementCommands : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IXMLELEMENTCOMMANDS);

    /// Deletes an element. deleteChildren: its child elements go with it (else they take its place in its
    /// parent). deleteContent: the page items tagged to it (and to the children that go) are deleted too,
    /// else they stay untagged. deleteEmptyParent: a parent left without children and content goes too,
    /// and so on up to the root. asCommand: through the delete-element command (an undo step of its own,
    /// or part of the enclosing sequence), else directly (recorded when inside a command). kFailure, and
    /// nothing changes, for a missing element or the root.
    virtual ErrorCode DeleteElement(const XMLReference& element, bool16 deleteChildren, bool16 deleteContent,
                                    bool16 deleteEmptyParent, bool16 asCommand) = 0;
};
