/*
 * Finds the text types of page items and prepares item lists for the engine. GetTextType reads an
 * item's own ITextTypeData; if there is none, it falls back to the text frame that ITextFrameUtils
 * reports at index 0. MapSourcesByTextType uses it to index placed sources by untranslated type
 * name. ExpandGroups flattens groups recursively into their leaves.
 */
#include "TextTypes.h"

#include "IDataBase.h"
#include "IHierarchy.h"
#include "IPageItemTypeUtils.h"
#include "ISession.h"
#include "ITextFrameUtils.h"
#include "ITextTypeData.h"
#include "InterfacePtr.h"

namespace TextTypes {

QvTextType GetTextType(const UIDRef& item)
{
    IDataBase* db = item.GetDataBase();
    if (!db)
        return QvTextType::Undefined();
    InterfacePtr<ITextTypeData> own(db, item.GetUID(), PMIID(ITextTypeData::kDefaultIID));
    // An item's own type wins over the type of its frame content.
    if (own)
        return own->GetTextType();
    InterfacePtr<IHierarchy> hier(db, item.GetUID(), PMIID(IID_IHIERARCHY));
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    if (hier && frames && frames->IsTextFrame(hier, 0)) {
        InterfacePtr<ITextTypeData> content(db, frames->GetTextFrameUID(hier, 0), PMIID(ITextTypeData::kDefaultIID));
        if (content)
            return content->GetTextType();
    }
    return QvTextType::Undefined();
}

PMString KeyOf(const QvTextType& type)
{
    PMString key(type.GetName());
    // Untranslatable, so the key is always the raw type name.
    key.SetTranslatable(kFalse);
    return key;
}

SourceMap MapSourcesByTextType(const UIDList& sources)
{
    SourceMap map;
    for (int32 i = 0; i < sources.Length(); ++i) {
        const UIDRef item = sources.GetRef(i);
        InterfacePtr<IHierarchy> hier(item, PMIID(IID_IHIERARCHY));
        if (!hier)
            continue;
        const QvTextType type = GetTextType(item);
        // Undefined items are left out, and a later item with the same name overwrites the earlier
        // map entry.
        if (!QvTextType::IsUndefinedName(type.GetName()))
            map[KeyOf(type)] = item;
    }
    return map;
}

namespace {
void AppendLeaves(IPageItemTypeUtils* types, const UIDRef& item, UIDList& out, int32 depth)
{
    // A group nested beyond any real depth is a damaged tree: its leaves are not followed further.
    if (types && depth < 256 && types->IsGroup(item)) {
        InterfacePtr<IHierarchy> hier(item, PMIID(IID_IHIERARCHY));
        // A group without a hierarchy is dropped: neither the group nor any of its leaves is
        // appended.
        if (!hier)
            return;
        for (int32 i = 0; i < hier->GetChildCount(); ++i)
            AppendLeaves(types, UIDRef(item.GetDataBase(), hier->GetChildUID(i)), out, depth + 1);
        return;
    }
    // Reached by non-groups, by every item when the type utilities are missing, and by a group at
    // depth 256, which is appended as itself.
    out.Append(item.GetUID());
}
} // namespace

UIDList ExpandGroups(const UIDList& items)
{
    UIDList out(items.GetDataBase());
    InterfacePtr<IPageItemTypeUtils> types(UtilsBoss::QueryUtils<IPageItemTypeUtils>());
    for (int32 i = 0; i < items.Length(); ++i)
        AppendLeaves(types, items.GetRef(i), out, 0);
    return out;
}

} // namespace TextTypes
