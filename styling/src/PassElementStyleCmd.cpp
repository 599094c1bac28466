#include "CQvException.h"
#include "IDataBase.h"
#include "IHierarchy.h"
#include "ISession.h"
#include "ITextFrameUtils.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PassStyleCmd.h"
#include "QvStylingID.h"
#include "RunPassCommand.h"
#include "TableIDs.h"
#include "TextTypes.h"

#include <map>

namespace {
/// Elements of the source by text-type name, then by boss class.
typedef std::map<ClassID, UIDRef> ClassMap;
typedef std::map<PMString, ClassMap> ElementMap;
} // namespace

/// Passes the styling of one source page item to the target page items element by element: each target
/// element is paired with the source element of its text type and boss class and receives the pass command
/// that the element itself makes. Changes nothing by itself.
class PassElementStyleCmd : public PassStyleCmd
{
public:
    explicit PassElementStyleCmd(IPMUnknown* boss) : PassStyleCmd(boss, "kPassElementStyleCmd") {}
    ~PassElementStyleCmd() override = default;

protected:
    /// Appends, for each child from the last to the first, its UID and then its own descendants.
    virtual void CollectDescendants(IHierarchy* node, UIDList& list)
    {
        CollectDescendants(node, list, 0);
    }
    virtual void BuildSourceElementMap(ElementMap& map)
    {
        IDataBase* db = fSource.GetDataBase();
        InterfacePtr<IHierarchy> sourceHier(db, fSource.GetUID(), PMIID(IID_IHIERARCHY));
        if (!sourceHier)
            throw CQvException("Could not get article hierarchy of source item.");
        const UIDList elements = WithDescendants(fSource, sourceHier);
        for (int32 i = 0; i < elements.Length(); ++i) {
            const UIDRef element = elements.GetRef(i);
            InterfacePtr<IHierarchy> hier(element, PMIID(IID_IHIERARCHY));
            if (!hier)
                continue;
            map[TextTypes::KeyOf(GetElementTextType(element))][hier->GetClass()] = element;
        }
    }
    /// The item list without the source, without repeats, and without items that are neither in the
    /// page-item tree nor table frames.
    virtual UIDList GetTargetItems()
    {
        UIDList targets(fItemList.GetDataBase());
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            const UIDRef item = fItemList.GetRef(i);
            if (item == fSource || targets.Contains(item.GetUID()))
                continue;
            InterfacePtr<IHierarchy> hier(item, PMIID(IID_IHIERARCHY));
            InterfacePtr<IPMUnknown> tableFrame(item, PMIID(IID_ITABLEFRAME));
            if (hier || tableFrame)
                targets.Append(item.GetUID());
        }
        return targets;
    }
    virtual QvTextType GetElementTextType(const UIDRef& element) { return TextTypes::GetTextType(element); }
    /// Has the target element make its pass command and runs it; 0 when the element makes no pass command
    /// or one without the source datum, so that the next element is passed all the same.
    virtual ErrorCode PassStyleToElement(const UIDRef& source, const UIDRef& target, bool16 wholeItem,
                                         const K2Vector<int32>& codes)
    {
        PassOrder order;
        order.targets = UIDList(target);
        order.source = source;
        order.codes = codes;
        order.wholeItem = wholeItem;
        order.lackRule = PassLackRule::kNothingToPass;
        return RunPassCommand(QueryOwnPassCommand(target), order);
    }

    ErrorCode PassStylesToElements(const ElementMap& map, const UIDList& elements, const K2Vector<int32>& codes)
    {
        ErrorCode result = kSuccess;
        IDataBase* db = elements.GetDataBase();
        for (int32 i = 0; i < elements.Length(); ++i) {
            const UIDRef element = elements.GetRef(i);
            if (!db || !db->IsValidUID(element.GetUID()))
                continue;
            UIDRef source = fSource;
            bool16 wholeItem = kTrue;
            auto entry = map.find(TextTypes::KeyOf(GetElementTextType(element)));
            if (entry == map.end())
                entry = map.find(TextTypes::KeyOf(GetElementTextType(fSource)));
            if (entry != map.end()) {
                InterfacePtr<IHierarchy> hier(element, PMIID(IID_IHIERARCHY));
                if (!hier)
                    ThrowMissingInterface("IHierarchy");
                const ClassMap classes = entry->second;
                auto paired = classes.find(hier->GetClass());
                if (paired != classes.end()) {
                    source = paired->second;
                    wholeItem = kFalse;
                } else {
                    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
                    if (!frames || !frames->IsTextFrame(hier, 0))
                        continue;
                }
            }
            result = PassStyleToElement(source, element, wholeItem, codes);
            if (result != kSuccess)
                return result;
        }
        return result;
    }

private:
    void CollectDescendants(IHierarchy* node, UIDList& list, int32 depth)
    {
        // Page-item trees are shallow; a deeper chain is a damaged tree and is not followed.
        if (depth > 256)
            return;
        for (int32 i = node->GetChildCount() - 1; i >= 0; --i) {
            list.Append(node->GetChildUID(i));
            InterfacePtr<IHierarchy> child(node->QueryChild(i));
            if (child)
                CollectDescendants(child, list, depth + 1);
        }
    }
    UIDList WithDescendants(const UIDRef& item, IHierarchy* hier)
    {
        UIDList list(item.GetDataBase());
        list.Append(item.GetUID());
        CollectDescendants(hier, list);
        return list;
    }

protected:
    void DoPass() override
    {
        fSource = PassSource();
        ElementMap map;
        BuildSourceElementMap(map);
        const K2Vector<int32> codes = PassCodes();
        const UIDList targets = GetTargetItems();
        ErrorCode result = kSuccess;
        for (int32 t = targets.Length() - 1; t >= 0 && result == kSuccess; --t) {
            const UIDRef target = targets.GetRef(t);
            InterfacePtr<IHierarchy> sourceHier(fSource, PMIID(IID_IHIERARCHY));
            if (!sourceHier)
                ThrowMissingInterface("IHierarchy");
            InterfacePtr<IHierarchy> targetHier(target, PMIID(IID_IHIERARCHY));
            if (!targetHier) {
                result = PassStyleToElement(fSource, target, kTrue, codes);
                continue;
            }
            const UIDList before = WithDescendants(target, targetHier);
            result = PassStylesToElements(map, before, codes);
            if (result != kSuccess)
                break;
            // The passes may have added elements: those get their pass too.
            const UIDList after = WithDescendants(target, targetHier);
            UIDList added(target.GetDataBase());
            for (int32 i = 0; i < after.Length(); ++i)
                if (!before.Contains(after[i]))
                    added.Append(after[i]);
            if (!added.IsEmpty())
                result = PassStylesToElements(map, added, codes);
        }
    }

private:
    UIDRef fSource;
};

CREATE_PMINTERFACE(PassElementStyleCmd, kPassElementStyleCmdImpl);
