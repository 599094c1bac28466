/*
 * Wraps pugixml nodes as object-model elements so callers can walk and read a document through
 * IQvXMLElement. Every navigation call finds a node and hands it to Make, which creates the
 * object, binds the node with SetNode and copies this element's document owner and read-only flag.
 * Read and walk calls catch exceptions and answer null, empty or false instead.
 */
#include "XMLElement.h"

#include "IObjectModel.h"
#include "ImplementationFactory.h"

#include <cstring>

namespace {

std::string UTF8(const WideString& s)
{
    return s.GetUTF8String();
}

WideString Wide(const char* utf8)
{
    return WideString::FromUTF8(utf8 ? utf8 : "");
}

} // namespace

XMLElement::XMLElement(IPMUnknown* boss) : CPMUnknown<IQvXMLElement>(boss) {}

XMLElement::~XMLElement() = default;

IQvXMLElement* XMLElement::Make(pugi::xml_node node, const std::shared_ptr<pugi::xml_document>& owner, bool readOnly)
{
    // A null node yields no object, so callers can pass a sibling or parent lookup straight in.
    if (!node)
        return nullptr;
    IObjectModel* om = GetObjectModelInstance();
    if (!om)
        return nullptr;
    IQvXMLElement* face =
        static_cast<IQvXMLElement*>(om->CreateObject(ClassID(kQvXMLElementBoss), PMIID(IID_IQVXMLELEMENT)));
    if (!face)
        return nullptr;
    // Relies on the boss's IQvXMLElement being this class, so the node and flag can be set
    // directly.
    XMLElement* element = static_cast<XMLElement*>(face);
    if (!element->SetNode(node, owner)) {
        // Drops the one reference the object model gave, so the failed object is not kept.
        face->Release();
        return nullptr;
    }
    element->fReadOnly = readOnly;
    return face;
}

bool16 XMLElement::SetNode(pugi::xml_node node, const std::shared_ptr<pugi::xml_document>& owner)
{
    fNode = node;
    fOwner = owner;
    return node ? kTrue : kFalse;
}

bool16 XMLElement::HasChildren()
{
    // A text or comment child also counts here, while GetFirstChild only returns element nodes.
    return fNode && fNode.first_child() ? kTrue : kFalse;
}

IQvXMLElement* XMLElement::GetFirstChild()
{
    try {
        // Skips text and comment nodes: for <a>hi<b/></a> the first child is the text, so the
        // object for b is returned.
        for (pugi::xml_node n = fNode.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element)
                return Make(n, fOwner, fReadOnly);
    } catch (...) {
    }
    return nullptr;
}

IQvXMLElement* XMLElement::GetLastChild()
{
    try {
        for (pugi::xml_node n = fNode.last_child(); n; n = n.previous_sibling())
            if (n.type() == pugi::node_element)
                return Make(n, fOwner, fReadOnly);
    } catch (...) {
    }
    return nullptr;
}

IQvXMLElement* XMLElement::GetNextSibling()
{
    try {
        for (pugi::xml_node n = fNode.next_sibling(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element)
                return Make(n, fOwner, fReadOnly);
    } catch (...) {
    }
    return nullptr;
}

IQvXMLElement* XMLElement::GetPreviousSibling()
{
    try {
        for (pugi::xml_node n = fNode.previous_sibling(); n; n = n.previous_sibling())
            if (n.type() == pugi::node_element)
                return Make(n, fOwner, fReadOnly);
    } catch (...) {
    }
    return nullptr;
}

IQvXMLElement* XMLElement::GetParent()
{
    try {
        // For the top element the parent is the document node, which is not null, so an object is
        // still made for it.
        return Make(fNode.parent(), fOwner, fReadOnly);
    } catch (...) {
        return nullptr;
    }
}

int32 XMLElement::GetChildren(K2Vector<InterfacePtr<IQvXMLElement>>& list, const WideString& name)
{
    // Cleared first, so the list is empty after a null node or an exception; only direct children
    // whose name matches exactly are collected, in document order.
    list.clear();
    if (!fNode)
        return 0;
    try {
        const std::string wanted = UTF8(name);
        for (pugi::xml_node n = fNode.child(wanted.c_str()); n; n = n.next_sibling(wanted.c_str())) {
            IQvXMLElement* e = Make(n, fOwner, fReadOnly);
            if (e)
                list.push_back(InterfacePtr<IQvXMLElement>(e));
        }
    } catch (...) {
    }
    return 0;
}

WideString XMLElement::GetName()
{
    if (!fNode)
        return WideString();
    try {
        return Wide(fNode.name());
    } catch (...) {
        return WideString();
    }
}

WideString XMLElement::GetText()
{
    if (!fNode)
        return WideString();
    try {
        // Gives the first child's value only: for <a>x<b/>y</a> it is x, and an element whose
        // first child is an element yields empty.
        return Wide(fNode.first_child().value());
    } catch (...) {
        return WideString();
    }
}

bool16 XMLElement::GetAttribute(const WideString& name, WideString& value)
{
    if (!fNode)
        return kFalse;
    try {
        pugi::xml_attribute a = fNode.attribute(UTF8(name).c_str());
        if (!a)
            return kFalse;
        value = Wide(a.value());
        return kTrue;
    } catch (...) {
        return kFalse;
    }
}

int32 XMLElement::GetAttributeCount()
{
    int32 n = 0;
    for (pugi::xml_attribute a = fNode.first_attribute(); a; a = a.next_attribute())
        ++n;
    return n;
}

bool16 XMLElement::GetAttributeAt(int32 index, WideString& name, WideString& value)
{
    if (!fNode || index < 0)
        return kFalse;
    try {
        int32 i = 0;
        // Counts attributes in document order up to index; an index at or past the count falls
        // through to false.
        for (pugi::xml_attribute a = fNode.first_attribute(); a; a = a.next_attribute(), ++i)
            if (i == index) {
                WideString n = Wide(a.name()), v = Wide(a.value());
                name = n;
                value = v;
                return kTrue;
            }
    } catch (...) {
    }
    return kFalse;
}

IQvXMLElement* XMLElement::AddChild(const WideString& name, const WideString& text)
{
    if (!fNode || fReadOnly)
        return nullptr;
    try {
        pugi::xml_node document = fNode.root();
        pugi::xml_node child = document.append_child(UTF8(name).c_str());
        if (!child)
            return nullptr;
        child.text().set(UTF8(text).c_str());
        // The new child's object inherits this element's document owner and read-only flag.
        return Make(child, fOwner, fReadOnly);
    } catch (...) {
        return nullptr;
    }
}

bool16 XMLElement::SetAttribute(const WideString& name, const WideString& value)
{
    if (!fNode || fReadOnly || (fNode.type() != pugi::node_element && fNode.type() != pugi::node_declaration))
        return kFalse;
    try {
        pugi::xml_attribute a = fNode.append_attribute(UTF8(name).c_str());
        // append_attribute does not look for an existing attribute of that name, so a second call
        // with the same name adds another.
        return a && a.set_value(UTF8(value).c_str()) ? kTrue : kFalse;
    } catch (...) {
        return kFalse;
    }
}

CREATE_PMINTERFACE(XMLElement, kXMLElementImpl);
