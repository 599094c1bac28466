/*
 * Looks up the XML element of each source item (the item's own element only) and deletes it by its
 * reference; if either utility is unavailable, nothing is deleted.
 */
#include "SourceElements.h"

#include "IIDXMLElement.h"
#include "ISession.h"
#include "IXMLElementCommands.h"
#include "IXMLUtils.h"
#include "InterfacePtr.h"

void RemoveSourceElements(const UIDList& sources)
{
    InterfacePtr<IXMLUtils> xml(UtilsBoss::QueryUtils<IXMLUtils>());
    InterfacePtr<IXMLElementCommands> commands(UtilsBoss::QueryUtils<IXMLElementCommands>());
    for (int32 i = 0; xml && commands && i < sources.Length(); ++i) {
        InterfacePtr<IIDXMLElement> element(xml->QueryElement(sources.GetRef(i), IXMLUtils::kItemOnly));
        // Items without an element, or with an invalid reference, are skipped.
        if (element && element->GetXMLReference() != kInvalidXMLReference)
            commands->DeleteElement(element->GetXMLReference(), kTrue, kFalse, kFalse, kTrue);
    }
}
