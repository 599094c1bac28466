#pragma once
#include "IPMUnknown.h"
#include "XMLIDs.h"
#include "XMLReference.h"

/// The XML structure of a document (on kDocBoss): its root element, made with the first tag.
class IXMLStructure : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IXMLSTRUCTURE);

    /// The root element (kInvalidXMLReference while nothing is tagged).
    virtual XMLReference GetRootElement() const = 0;
    /// Host use (commands).
    virtual void SetRootElement(UID root) = 0;
};
