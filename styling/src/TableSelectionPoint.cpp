/*
 * Tests a point against a table selection through a chain of refusals: a missing interface, a
 * frame showing another model, a selection outside the frame, a singular matrix or a failed hit
 * test each return kFalse before the cells are compared.
 */
#include "TableSelectionPoint.h"

#include "ITableFrame.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "InterfacePtr.h"

#include <memory>

bool16 IsPointInSelectedCells(const ITableTarget* target, const UIDRef& item, const PMPoint& point)
{
    InterfacePtr<ITableModel> model(target ? target->QueryModel() : nullptr);
    if (!model)
        return kFalse;
    InterfacePtr<ITableFrame> frame(item, PMIID(IID_ITABLEFRAME));
    if (!frame)
        return kFalse;
    UIDRef shown;
    frame->GetModelRef(shown);
    if (shown != target->GetModelRef())
        return kFalse;
    InterfacePtr<IPMUnknown> layout(frame->QueryTextFrame());
    if (!frame->IsAreaInFrame(target->GetRange()) || !layout)
        return kFalse;
    // The inverted inner-to-parent matrix takes the point into the frame's inner coordinates,
    // which is what HitTest expects.
    PMMatrix inverse = frame->GetInnerToParentMatrix();
    if (!inverse.Invert())
        return kFalse;
    PMPoint inner = point;
    inverse.Transform(&inner);
    // The hit object is owned here and deleted on return.
    std::unique_ptr<TableHitObject> hit(frame->HitTest(inner, 0, 0));
    if (!hit || !hit->IsValid())
        return kFalse;
    const GridAddress at = hit->GetGridAddress();
    const GridArea selected = target->GetRange();
    // The selected area is half-open: topRow 1 and bottomRow 3 cover rows 1 and 2 only.
    return at.row >= selected.topRow && at.row < selected.bottomRow && at.col >= selected.leftCol &&
                   at.col < selected.rightCol
               ? kTrue
               : kFalse;
}
