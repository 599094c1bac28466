#pragma once
#include "IPMUnknown.h"
#include "InterfacePtr.h"
#include "K2Vector.h"
#include "TessalyID.h"
#include "WideString.h"

/// One node of a parsed XML document. Every returned element is a new reference that the caller releases.
class IQvXMLElement : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVXMLELEMENT);

    /// Whether the node has a child of any kind.
    virtual bool16 HasChildren() = 0;
    /// Navigation among element nodes (other node kinds are skipped); null when there is none.
    virtual IQvXMLElement* GetFirstChild() = 0;
    virtual IQvXMLElement* GetLastChild() = 0;
    virtual IQvXMLElement* GetNextSibling() = 0;
    virtual IQvXMLElement* GetPreviousSibling() = 0;
    /// The parent node of any kind (the document node for the root element).
    virtual IQvXMLElement* GetParent() = 0;
    /// Empties the list, then appends the first child of that name and its following siblings of that
    /// name. Returns 0.
    virtual int32 GetChildren(K2Vector<InterfacePtr<IQvXMLElement>>& list, const WideString& name) = 0;
    virtual WideString GetName() = 0;
    /// The value of the first child node of any kind.
    virtual WideString GetText() = 0;
    /// The first attribute of that name; false (value untouched) when there is none.
    virtual bool16 GetAttribute(const WideString& name, WideString& value) = 0;
    virtual int32 GetAttributeCount() = 0;
    virtual bool16 GetAttributeAt(int32 index, WideString& name, WideString& value) = 0;
    /// Appends a new element with that text as the last child of the document node of this tree. Null for an
    /// element of the settings (IQvXMLSettings), whose document other threads read: it takes no change.
    virtual IQvXMLElement* AddChild(const WideString& name, const WideString& text) = 0;
    /// Appends an attribute (also when one of that name exists); false for nodes that take none, and for an
    /// element of the settings.
    virtual bool16 SetAttribute(const WideString& name, const WideString& value) = 0;
};
