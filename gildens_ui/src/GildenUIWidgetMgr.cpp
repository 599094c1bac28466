/*
 * Builds each row of the attribute tree and fills it from its node. Whether a node is a group or a
 * leaf is decided each time from the adapter's child count, and the row resource, widget type,
 * expander or spacer, and tick box all follow that answer. ApplyNodeIDToWidget labels the box with
 * the node's key, sets its tick state from the entry list on this boss, and moves the row to the
 * node's indent.
 */
#include "AttributeGroupState.h"
#include "CTreeViewWidgetMgr.h"
#include "GildenUINodeID.h"
#include "IAttributeDataList.h"
#include "IDialogMgr.h"
#include "IPanelControlData.h"
#include "ITextControlData.h"
#include "ITriStateControlData.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "UIResources.h"

/// Makes and fills the rows of the package dialog's attribute tree: a group row or a leaf row from the
/// plug-in's resources, with its expander or spacer, the node's key on the tick box and the tick state of
/// the dialog's working list.
class GildenUIWidgetMgr : public CTreeViewWidgetMgr
{
public:
    explicit GildenUIWidgetMgr(IPMUnknown* boss) : CTreeViewWidgetMgr(boss) {}
    ~GildenUIWidgetMgr() override = default;

    IControlView* CreateWidgetForNode(const NodeID& node) const override
    {
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, PMIID(IID_ITREEVIEWHIERARCHYADAPTER));
        if (!adapter)
            return nullptr;
        // Uses the same child-count test as GetWidgetTypeForNode and ApplyNodeIDToWidget, so a
        // node's resource, type and contents agree.
        const int32 resource =
            adapter->GetNumChildren(node) > 0 ? kGildenUIGroupRowResourceID : kGildenUILeafRowResourceID;
        const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(kGildensUIPluginID), kViewRsrcType, resource);
        auto* row = static_cast<IControlView*>(CreateObject(nullptr, spec, PMIID(IID_ICONTROLVIEW)));
        if (row)
            row->GetFrame();
        return row;
    }

    WidgetID GetWidgetTypeForNode(const NodeID& node) const override
    {
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, PMIID(IID_ITREEVIEWHIERARCHYADAPTER));
        if (!adapter)
            return kInvalidWidgetID;
        return adapter->GetNumChildren(node) > 0 ? kGildenUIGroupRowWidgetID : kGildenUILeafRowWidgetID;
    }

    bool16 ApplyNodeIDToWidget(const NodeID& node, IControlView* widget, int32 message) const override
    {
        CTreeViewWidgetMgr::ApplyNodeIDToWidget(node, widget, message);
        const GildenUINodeID* id = NodeIDCast<GildenUINodeID>(node);
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, PMIID(IID_ITREEVIEWHIERARCHYADAPTER));
        InterfacePtr<IPanelControlData> row(widget, PMIID(IID_IPANELCONTROLDATA));
        // When the node ID, adapter or row is missing, only the base class's work is applied, and
        // kTrue is still returned.
        if (!id || !adapter || !row)
            return kTrue;
        const bool group = adapter->GetNumChildren(node) > 0;

        IControlView* expander = row->FindWidget(kTreeExpanderWidgetID, 9999);
        IControlView* spacer = row->FindWidget(kGildenUISpacerWidgetID, 9999);
        // Group rows show and enable the expander and hide the spacer, while leaf rows hide and
        // disable it and show the spacer instead; without an expander the spacer is left as it is.
        if (expander) {
            if (group) {
                expander->Show(kTrue);
                expander->Enable(kTrue);
                if (spacer)
                    spacer->Hide();
            } else {
                expander->Hide();
                expander->Disable(kTrue);
                if (spacer)
                    spacer->Show(kTrue);
            }
        }

        IControlView* box = row->FindWidget(group ? kGildenUIGroupCheckBoxWidgetID : kGildenUILeafCheckBoxWidgetID, 9999);
        InterfacePtr<ITextControlData> label(box, PMIID(IID_ITEXTCONTROLDATA));
        if (label) {
            PMString key = id->GetKey();
            // The key was read with kDontTranslateDuringCall, so it is marked translatable here
            // before it goes on the box.
            key.SetTranslatable(kTrue);
            label->SetString(key, kTrue, kTrue);
        }

        InterfacePtr<IAttributeDataList> list(this, PMIID(IID_IATTRIBUTEDATALIST));
        if (!list)
            return kTrue;
        const K2Vector<AttributeDataEntry> entries = list->GetEntries();
        InterfacePtr<ITriStateControlData> state(box, PMIID(IID_ITRISTATECONTROLDATA));
        if (state) {
            // A group shows kSelected when AttributeGroupState::Of reports kAll, kMixed for
            // kMixed, and kUnselected otherwise; a leaf is kSelected only when its code is ticked
            // in the entries.
            ITriStateControlData::TriState shown = ITriStateControlData::kUnselected;
            if (group) {
                const AttributeGroupState::State s = AttributeGroupState::Of(id->GetCode(), entries);
                shown = s == AttributeGroupState::kAll     ? ITriStateControlData::kSelected
                        : s == AttributeGroupState::kMixed ? ITriStateControlData::kMixed
                                                           : ITriStateControlData::kUnselected;
            } else if (AttributeGroupState::IsTicked(id->GetCode(), entries)) {
                shown = ITriStateControlData::kSelected;
            }
            state->SetState(shown, kTrue, kTrue);
        }

        // Keeps the row's width but moves its left edge to the node's indent, then stretches the
        // box to the row's new right edge; for example, a row 200 wide indented to 10 spans 10 to
        // 210.
        PMRect frame = widget->GetFrame();
        const PMReal width = frame.Width();
        frame.left = GetIndent(node);
        frame.right = frame.left + width;
        widget->SetFrame(frame);
        if (box) {
            PMRect boxFrame = box->GetFrame();
            boxFrame.right = widget->GetFrame().right;
            box->SetFrame(boxFrame);
            box->Invalidate();
        }
        return kTrue;
    }

    /// The rows of this tree are indented little.
    PMReal GetIndentPerLevel() const override { return 5.0; }
};

CREATE_PMINTERFACE(GildenUIWidgetMgr, kGildenUIWidgetMgrImpl);
