/*
 * Turns a byte container into an element tree and back. ParseXML parses the bytes through a read
 * stream into a document whose ownership it shares with the root element it returns; SerializeXML
 * copies an element's node into a fresh document and writes it to a new growable container.
 */
#include "CPMUnknown.h"
#include "IQvXMLHelper.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PugiXMLUtils.h"
#include "QvGrowMemXferBytes.h"
#include "StreamUtil.h"
#include "XMLElement.h"

#include <memory>

/// Parses and serialises XML over the host's byte containers.
class XMLHelper : public CPMUnknown<IQvXMLHelper>
{
public:
    explicit XMLHelper(IPMUnknown* boss) : CPMUnknown<IQvXMLHelper>(boss) {}
    ~XMLHelper() override = default;

    IQvXMLElement* ParseXML(IXferBytes* bytes) override
    {
        if (!bytes)
            return nullptr;
        try {
            // Rewinds first, so earlier reads do not shorten what is parsed.
            bytes->Seek(0, IXferBytes::kSeekFromStart);
            InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamRead(bytes, 0, 1));
            if (!stream)
                return nullptr;
            auto document = std::make_shared<pugi::xml_document>();
            PugiXMLUtils::LoadFromStream(stream, *document);
            pugi::xml_node root = document->document_element();
            // A document without a root element yields null.
            IQvXMLElement* element = root ? XMLElement::Make(root, document) : nullptr;
            if (!element)
                stream->Close();
            return element;
        } catch (...) {
            return nullptr;
        }
    }

    IXferBytes* SerializeXML(IQvXMLElement* element) override
    {
        if (!element)
            return nullptr;
        std::unique_ptr<QvGrowMemXferBytes> bytes;
        try {
            pugi::xml_document document;
            pugi::xml_node node = static_cast<XMLElement*>(element)->GetNode();
            // Copying leaves the source document unchanged; a null node writes an empty document.
            if (node)
                document.append_copy(node);
            bytes.reset(new QvGrowMemXferBytes(100000));
            InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(bytes.get(), 0, 1));
            if (!stream)
                return nullptr;
            PugiXMLUtils::WriteToStream(document, stream);
            stream->Close();
            // The caller takes ownership of the container; if anything throws first, the
            // unique_ptr deletes it.
            return bytes.release();
        } catch (...) {
            return nullptr;
        }
    }
};

CREATE_PMINTERFACE(XMLHelper, kXMLHelperImpl);
