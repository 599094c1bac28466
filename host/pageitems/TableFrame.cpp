/*
 * A persistent table-frame interface that stores only a table-model UID and an inner-to-parent
 * matrix, and works out everything else when asked. QueryModel resolves the stored UID in the
 * frame's own database, and the size, hit-test and text-frame methods all go through it. A missing
 * or stale model therefore makes them return 0, null or gNull instead of failing. The text frame
 * is never stored: it is found by scanning the database for the multi-column item whose story is
 * the table's story. At host start the implementation is registered and kTableFrameBoss is defined
 * with this one interface.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IDataBase.h"
#include "IMultiColumnTextFrame.h"
#include "IPMStream.h"
#include "ITableCommands.h"
#include "ITableFrame.h"
#include "ITableModel.h"
#include "ITableTextContainer.h"
#include "InterfacePtr.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"
#include "TableUtils.h"

namespace {

class TableFrame : public CPMUnknown<ITableFrame>
{
public:
    explicit TableFrame(IPMUnknown* boss) : CPMUnknown<ITableFrame>(boss) {}

    // Returns one reference that the caller must release, which is why callers wrap it in
    // InterfacePtr. It is null when the frame has no database, when fModel was never set, or when
    // fModel no longer names a live object.
    ITableModel* QueryModel() const override
    {
        IDataBase* db = ::GetDataBase(this);
        if (!db || !fModel.IsValid() || !db->IsValidUID(fModel))
            return nullptr;
        return static_cast<ITableModel*>(db->Instantiate(fModel, PMIID(IID_ITABLEMODEL)));
    }
    void GetModelRef(UIDRef& out) const override
    {
        InterfacePtr<ITableModel> model(QueryModel());
        // The result is gNull unless the model actually instantiates, so a stale UID is never
        // handed out as a reference.
        out = model ? UIDRef(::GetDataBase(this), fModel) : UIDRef::gNull;
    }
    UIDRef GetTextFrameRef() const override
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<ITableModel> model(QueryModel());
        InterfacePtr<ITableTextContainer> text(model, PMIID(IID_ITABLETEXTCONTAINER));
        // A missing model leaves text null as well, so db is used only once a model has been
        // found.
        if (!text)
            return UIDRef::gNull;
        const UID story = text->GetTextModelRef().GetUID();
        // UIDs are scanned in ascending order and the first match wins, so a story with several
        // frames yields its lowest-UID frame.
        for (UID uid : db->GetUIDs()) {
            if (db->GetClass(uid) != ClassID(kMultiColumnItemBoss))
                continue;
            InterfacePtr<IMultiColumnTextFrame> frame(db, uid, PMIID(IID_IMULTICOLUMNTEXTFRAME));
            if (frame && frame->GetTextModelUID() == story)
                return UIDRef(db, uid);
        }
        return UIDRef::gNull;
    }
    IPMUnknown* QueryTextFrame() const override
    {
        const UIDRef ref = GetTextFrameRef();
        return ref.GetDataBase() ? ref.GetDataBase()->Instantiate(ref.GetUID(), PMIID(IID_IMULTICOLUMNTEXTFRAME))
                                 : nullptr;
    }
    PMMatrix GetInnerToParentMatrix() const override { return fMatrix; }
    void SetInnerToParentMatrix(const PMMatrix& m) override
    {
        PreDirty();
        fMatrix = m;
    }
    void SetModelUID(UID model) override
    {
        PreDirty();
        fModel = model;
    }
    bool16 IsAreaInFrame(const GridArea& area) const override
    {
        InterfacePtr<ITableModel> model(QueryModel());
        // The area must be non-empty and lie entirely inside the model's total area; without a
        // model the answer is kFalse.
        return model && !area.IsEmpty() && model->GetTotalArea().Contains(area) ? kTrue : kFalse;
    }
    PMReal GetWidth() const override
    {
        UIDRef table;
        GetModelRef(table);
        InterfacePtr<ITableModel> model(QueryModel());
        PMReal w = 0.0;
        // Sums the column widths through TableUtils by model reference. For example, three columns
        // of 50, 60 and 70 give 180. Without a model the loop never runs and the result is 0.
        for (int32 c = 0; model && c < model->GetTotalCols().count; ++c)
            w += TableUtils::GetColumnWidth(table, c);
        return w;
    }
    PMReal GetHeight() const override
    {
        InterfacePtr<ITableModel> model(QueryModel());
        InterfacePtr<ITableCommands> rows(model, PMIID(IID_ITABLECOMMANDS));
        PMReal h = 0.0;
        // Row heights come from ITableCommands on the model's boss; if either interface is missing
        // the result is 0.
        for (int32 r = 0; model && rows && r < model->GetTotalRows().count; ++r)
            h += rows->GetRowHeight(r);
        return h;
    }
    // The point is in the table's own coordinates, starting at 0,0. Each span is half-open [start,
    // next), so with two rows of 20, y = 30 selects row 1 (20 ≤ 30 < 40). A point outside both
    // ranges leaves kBadCoord, fails IsValidGridAddress and gives a miss. The caller owns the
    // returned object.
    TableHitObject* HitTest(const PMPoint& point, int32, int32) const override
    {
        UIDRef table;
        GetModelRef(table);
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        InterfacePtr<ITableCommands> rows(table, PMIID(IID_ITABLECOMMANDS));
        if (!model || !rows)
            return nullptr;
        GridAddress at;
        PMReal y = 0.0;
        // The loop stops as soon as a row is found, so later rows are never measured.
        for (int32 r = 0; r < model->GetTotalRows().count && at.row == kBadCoord; ++r) {
            const PMReal next = y + rows->GetRowHeight(r);
            if (point.y >= y && point.y < next)
                at.row = r;
            y = next;
        }
        PMReal x = 0.0;
        for (int32 c = 0; c < model->GetTotalCols().count && at.col == kBadCoord; ++c) {
            const PMReal next = x + TableUtils::GetColumnWidth(table, c);
            if (point.x >= x && point.x < next)
                at.col = c;
            x = next;
        }
        if (!model->IsValidGridAddress(at))
            return new TableHitObject(kFalse, GridAddress());
        // A hit reports the anchor of the cell at that address, not the address itself.
        return new TableHitObject(kTrue, model->GetCellAnchor(at));
    }

    // The model reference is transferred first, then the six matrix values in A, B, C, D, Tx, Ty
    // order; reading and writing must keep this order. Locals carry the values in both directions,
    // and the members are assigned only when reading.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        uint32 model = fModel.Get();
        s->XferReference(model);
        PMReal m[6] = {fMatrix.A(), fMatrix.B(), fMatrix.C(), fMatrix.D(), fMatrix.Tx(), fMatrix.Ty()};
        for (PMReal& v : m)
            s->XferReal(v);
        if (s->IsReading()) {
            fModel = UID(model);
            fMatrix = PMMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
        }
    }

private:
    UID fModel;
    PMMatrix fMatrix;
};

void AtHostStart()
{
    using namespace HostFactories;
    // Registered as persistent, so ReadWrite stores the model UID and the matrix with the frame.
    RegisterPersistent<TableFrame>(kTableFrameImpl);
    DefineClass(kTableFrameBoss, "kTableFrameBoss", {{IID_ITABLEFRAME, kTableFrameImpl}});
}

const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
