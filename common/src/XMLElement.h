#pragma once
#include "CPMUnknown.h"
#include "IQvXMLElement.h"

#include <memory>
#include <pugixml.hpp>

/// An XML node as an object-model object (element boss class kQvXMLElementBoss).
class XMLElement : public CPMUnknown<IQvXMLElement>
{
public:
    explicit XMLElement(IPMUnknown* boss);
    ~XMLElement() override;

    bool16 HasChildren() override;
    IQvXMLElement* GetFirstChild() override;
    IQvXMLElement* GetLastChild() override;
    IQvXMLElement* GetNextSibling() override;
    IQvXMLElement* GetPreviousSibling() override;
    IQvXMLElement* GetParent() override;
    int32 GetChildren(K2Vector<InterfacePtr<IQvXMLElement>>& list, const WideString& name) override;
    WideString GetName() override;
    WideString GetText() override;
    bool16 GetAttribute(const WideString& name, WideString& value) override;
    int32 GetAttributeCount() override;
    bool16 GetAttributeAt(int32 index, WideString& name, WideString& value) override;
    IQvXMLElement* AddChild(const WideString& name, const WideString& text) override;
    bool16 SetAttribute(const WideString& name, const WideString& value) override;

    /// Binds the node and shares the owner of its document (which may be empty); false for a null node.
    virtual bool16 SetNode(pugi::xml_node node, const std::shared_ptr<pugi::xml_document>& owner);
    pugi::xml_node GetNode() const { return fNode; }

    /// A new element object for a node (one reference), or null. The elements of a read-only document, and
    /// those reached from them, take no change: AddChild and SetAttribute refuse.
    static IQvXMLElement* Make(pugi::xml_node node, const std::shared_ptr<pugi::xml_document>& owner,
                               bool readOnly = false);

private:
    pugi::xml_node fNode;
    std::shared_ptr<pugi::xml_document> fOwner;
    bool fReadOnly = false; // the document is read by other threads without a lock
};
