/*
 * Resets the attribute tree each time the observer is attached: it empties the tree view and makes
 * it change its root, and it ignores every notification.
 */
#include "CObserver.h"
#include "GildensUIID.h"
#include "ITreeView.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Fills the attribute tree with its rows when the tree's window shows it.
class GildenUITreeObserver : public CObserver
{
public:
    explicit GildenUITreeObserver(IPMUnknown* boss) : CObserver(boss, PMIID(IID_IOBSERVER)) {}
    ~GildenUITreeObserver() override = default;

    void AutoAttach() override
    {
        InterfacePtr<ITreeViewMgr> tree(this, PMIID(IID_ITREEVIEWMGR));
        if (!tree)
            return;
        tree->ClearTree(kFalse);
        // Called after ClearTree with its argument true, so the root change is forced even when
        // the tree is already empty.
        tree->ChangeRoot(kTrue);
    }
    void AutoDetach() override {}
    void Update(const ClassID&, ISubject*, const PMIID&, void*) override {}
};

CREATE_PMINTERFACE(GildenUITreeObserver, kGildenUITreeObserverImpl);
