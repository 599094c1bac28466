#pragma once
#include "IQvXMLElement.h"
#include "IXferBytes.h"

/// XML to and from the host's byte containers (on the utilities boss).
class IQvXMLHelper : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVXMLHELPER);
    /// Parses the bytes from their start; the root element (a new reference, which keeps the document
    /// alive) or null.
    virtual IQvXMLElement* ParseXML(IXferBytes* bytes) = 0;
    /// Writes an element made by this plug-in (and its subtree) as a document into a new container, which
    /// the caller deletes; positioned after the last byte. Null on failure.
    virtual IXferBytes* SerializeXML(IQvXMLElement* element) = 0;
};
