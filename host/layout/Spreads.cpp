/*
 * Lays out a document's spreads and pages and finds which page a page item lies on. SpreadList on
 * the document root and Spread on each spread keep UID lists saved with the document; each page is
 * a kPageBoss whose geometry holds its bounds in document coordinates. AllPages flattens those
 * lists into PageSlots, and Locate picks the page that holds an item's bounding-box centre, or
 * else the nearest page. GetItemsOnPage and FindPageOfItem both rest on that. NewSpreadCmd,
 * reached through AddSpread, places a new spread below every existing page.
 */
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "Command.h"
#include "DocumentIDs.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IDocument.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "INewSpreadCmdData.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "PersistentUIDList.h"
#include "SpreadUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sets the largest page count NewSpreadCmd accepts for one spread.
constexpr int32 kMaxPagesPerSpread = 100;
/// Deepest group nesting walked when members are listed.
constexpr int32 kMaxGroupDepth = 1000;

/// One page of a document with its bounds.
struct PageSlot
{
    // Holds the UID of the spread the page belongs to.
    UID spread;
    // Gives the page's position within its spread, the index GetItemsOnPage takes.
    int32 index;
    PMRect bounds;
};

/// Every page of the document of a database, in document order.
std::vector<PageSlot> AllPages(IDataBase* db)
{
    std::vector<PageSlot> pages;
    // The spread list lives on the database root; a null database, or a root without a spread
    // list, yields no pages.
    InterfacePtr<ISpreadList> spreads(db, db ? db->GetRootUID() : kInvalidUID, PMIID(IID_ISPREADLIST));
    for (int32 s = 0; spreads && s < spreads->GetSpreadCount(); ++s) {
        const UID spreadUID = spreads->GetNthSpreadUID(s);
        InterfacePtr<ISpread> spread(db, spreadUID, PMIID(IID_ISPREAD));
        // Pages come spread by spread, each in page-index order, so Locate's first-of-equals rule
        // favours earlier spreads.
        for (int32 p = 0; spread && p < spread->GetNumPages(); ++p)
            pages.push_back({spreadUID, p, spread->GetPageBounds(p)});
    }
    return pages;
}

PMReal DistanceTo(const PMRect& r, const PMPoint& p)
{
    // Each axis gap is zero when the point lies within the rectangle's span on that axis, so the
    // distance is zero inside the rectangle or on its edge. For bounds 0..612 by 0..792 and the
    // point (700, 900): dx = 88, dy = 108, giving a distance of about 139.3.
    const PMReal dx = std::max<PMReal>({r.left - p.x, 0, p.x - r.right});
    const PMReal dy = std::max<PMReal>({r.top - p.y, 0, p.y - r.bottom});
    return std::sqrt(dx * dx + dy * dy);
}

/// The page that holds a point, else the nearest one (the first of equals); -1 without pages.
int32 Locate(const std::vector<PageSlot>& pages, const PMPoint& p, bool16* onPage)
{
    int32 best = -1;
    PMReal bestDistance = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const PMReal d = DistanceTo(pages[i].bounds, p);
        // The strict less-than keeps the earliest of equally near pages.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int32>(i);
            bestDistance = d;
        }
        // A page that holds the point ends the search, so a point on the shared edge of two pages
        // goes to the earlier page.
        if (d == 0)
            break;
    }
    if (onPage)
        *onPage = best >= 0 && bestDistance == 0;
    return best;
}

bool CentreOf(const UIDRef& item, PMPoint* centre)
{
    InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
    if (!geo)
        return false;
    *centre = PMRectUtils::GetCenter(geo->GetRootBoundingBox());
    return true;
}

/// Appends the members of a group at every depth, each group before its members.
void AppendMembers(IDataBase* db, UID group, UIDList* items, int32 depth)
{
    // A child that is no group adds nothing below itself, and the walk stops at kMaxGroupDepth.
    if (depth >= kMaxGroupDepth || db->GetClass(group) != ClassID(kGroupItemBoss))
        return;
    InterfacePtr<IHierarchy> node(db, group, PMIID(IID_IHIERARCHY));
    for (int32 i = 0; node && i < node->GetChildCount(); ++i) {
        const UID child = node->GetChildUID(i);
        // Each child is appended before its own members, which gives pre-order.
        items->Append(child);
        AppendMembers(db, child, items, depth + 1);
    }
}

class SpreadList : public CPMUnknown<ISpreadList>
{
public:
    explicit SpreadList(IPMUnknown* boss) : CPMUnknown<ISpreadList>(boss) {}

    int32 GetSpreadCount() const override { return fSpreads.Length(); }
    UID GetNthSpreadUID(int32 index) const override { return fSpreads.At(index); }
    int32 GetSpreadIndex(UID spread) const override { return fSpreads.Location(spread); }
    void AppendSpread(UID spread) override { fSpreads.Append(*this, spread); }

    void ReadWrite(IPMStream* s, ImplementationID) { fSpreads.ReadWrite(s); }

private:
    PersistentUIDList fSpreads;
};

class Spread : public CPMUnknown<ISpread>
{
public:
    explicit Spread(IPMUnknown* boss) : CPMUnknown<ISpread>(boss) {}

    int32 GetNumPages() const override { return fPages.Length(); }
    UID GetNthPageUID(int32 index) const override { return fPages.At(index); }
    PMRect GetPageBounds(int32 index) const override
    {
        InterfacePtr<IGeometry> geo(::GetDataBase(this), GetNthPageUID(index), PMIID(IID_IGEOMETRY));
        // Returns PMRect() when the page has no geometry.
        return geo ? geo->GetRootBoundingBox() : PMRect();
    }

    void GetItemsOnPage(int32 pageIndex, UIDList* items, bool16 includePage, bool16 includePasteboard,
                        bool16 topLevelOnly) const override
    {
        IDataBase* db = ::GetDataBase(this);
        if (!items || !db || pageIndex < 0 || pageIndex >= fPages.Length())
            return;
        // A list without a database becomes an empty one on this spread's database, and a list on
        // another database gets nothing.
        if (!items->GetDataBase())
            *items = UIDList(db);
        if (items->GetDataBase() != db)
            return;
        // The page goes first, ahead of any item.
        if (includePage)
            items->Append(fPages.At(pageIndex));
        // Gathers every page of the document once, because an item is tested against all spreads
        // to find its nearest page.
        const std::vector<PageSlot> pages = AllPages(db);
        const UID self = ::GetUID(this);
        InterfacePtr<IHierarchy> root(db, db->GetRootUID(), PMIID(IID_IHIERARCHY));
        // Only the root's direct children are tested. Group members are listed with their group,
        // wherever their own centres lie.
        for (int32 i = 0; root && i < root->GetChildCount(); ++i) {
            const UID item = root->GetChildUID(i);
            PMPoint centre;
            // An item without geometry has no centre and is never listed.
            if (!CentreOf(UIDRef(db, item), &centre))
                continue;
            bool16 onPage = kFalse;
            const int32 at = Locate(pages, centre, &onPage);
            // An item is kept only when Locate picks this exact page; an item off every page
            // counts for its nearest page, and only with includePasteboard.
            if (at < 0 || pages[static_cast<size_t>(at)].spread != self ||
                pages[static_cast<size_t>(at)].index != pageIndex || (!onPage && !includePasteboard))
                continue;
            items->Append(item);
            if (!topLevelOnly)
                AppendMembers(db, item, items, 0);
        }
    }

    void AppendPage(UID page) override { fPages.Append(*this, page); }

    void ReadWrite(IPMStream* s, ImplementationID) { fPages.ReadWrite(s); }

private:
    PersistentUIDList fPages;
};

class NewSpreadCmdData : public CPMUnknown<INewSpreadCmdData>
{
public:
    explicit NewSpreadCmdData(IPMUnknown* boss) : CPMUnknown<INewSpreadCmdData>(boss) {}

    void Set(int32 pageCount, PMReal pageWidth, PMReal pageHeight) override
    {
        fCount = pageCount;
        fWidth = pageWidth;
        fHeight = pageHeight;
    }
    int32 GetPageCount() const override { return fCount; }
    PMReal GetPageWidth() const override { return fWidth; }
    PMReal GetPageHeight() const override { return fHeight; }

private:
    // When Set is never called, the defaults give one page of 612 by 792 points.
    int32 fCount = 1;
    PMReal fWidth = 612;
    PMReal fHeight = 792;
};

/// Appends a spread below the document's last one; the item list then names the new spread.
class NewSpreadCmd : public Command
{
public:
    explicit NewSpreadCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<INewSpreadCmdData> data(this, PMIID(IID_INEWSPREADCMDDATA));
        const UIDRef docRef = fItemList.GetRef(0);
        InterfacePtr<ISpreadList> spreads(docRef, PMIID(IID_ISPREADLIST));
        // The negated comparisons also reject NaN sizes, since any comparison with NaN is false.
        if (!data || !spreads || data->GetPageCount() < 1 || data->GetPageCount() > kMaxPagesPerSpread ||
            !(data->GetPageWidth() > 0) || !(data->GetPageHeight() > 0))
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        IDataBase* db = docRef.GetDataBase();
        PMReal top = 0;
        // The new spread starts one kSpreadGap below the lowest page bottom, or at 0 with no
        // pages: an existing page ending at 792 gives a top of 864.
        for (const PageSlot& page : AllPages(db))
            top = std::max(top, page.bounds.bottom + SpreadUtils::kSpreadGap);
        const UID spreadUID = db->NewUID(ClassID(kSpreadBoss));
        InterfacePtr<ISpread> spread(db, spreadUID, PMIID(IID_ISPREAD));
        if (!spread)
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        for (int32 p = 0; p < data->GetPageCount(); ++p) {
            const UID pageUID = db->NewUID(ClassID(kPageBoss));
            InterfacePtr<IGeometry> geo(db, pageUID, PMIID(IID_IGEOMETRY));
            if (!geo)
                return ErrorUtils::PMSetGlobalErrorCode(kFailure);
            // Pages sit side by side from x = 0, so with a width of 612 page 2 spans 1224 to 1836.
            const PMReal left = p * data->GetPageWidth();
            geo->SetPathBoundingBox(
                PMRectUtils::Make(left, top, left + data->GetPageWidth(), top + data->GetPageHeight()));
            spread->AppendPage(pageUID);
        }
        // The spread is listed only after all its pages are appended.
        spreads->AppendSpread(spreadUID);
        // AddSpread reads the new spread from here.
        fItemList = UIDList(UIDRef(db, spreadUID));
    }
    PMString* CreateName() override { return new PMString("New Spread", PMString::kDontTranslateDuringCall); }
};

void RegisterSpreads()
{
    using namespace HostFactories;
    RegisterPersistent<SpreadList>(kSpreadListImpl);
    RegisterPersistent<Spread>(kSpreadImpl);
    Register<NewSpreadCmdData>(kNewSpreadCmdDataImpl);
    Register<NewSpreadCmd>(kNewSpreadCmdImpl);
    DefineClass(kSpreadBoss, "kSpreadBoss", {{IID_ISPREAD, kSpreadImpl}});
    // A page boss has only geometry, and its bounds are all a page holds.
    DefineClass(kPageBoss, "kPageBoss", {{IID_IGEOMETRY, kGeometryImpl}});
    DefineClass(kNewSpreadCmdBoss, "kNewSpreadCmdBoss",
                {{IID_ICOMMAND, kNewSpreadCmdImpl}, {IID_INEWSPREADCMDDATA, kNewSpreadCmdDataImpl}});
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kDocBoss), PMIID(IID_ISPREADLIST),
                                                ImplementationID(kSpreadListImpl));
}

// Runs during static initialisation, so RegisterSpreads is queued before the host starts.
const bool gHooked = HostStartHooks::Add(&RegisterSpreads);

} // namespace

namespace SpreadUtils {

UIDRef AddSpread(IDocument* document, int32 pageCount, PMReal pageWidth, PMReal pageHeight)
{
    const UIDRef docRef = ::GetUIDRef(document);
    // A document without a database fails before any command is created.
    if (!docRef.GetDataBase())
        return UIDRef::gNull;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kNewSpreadCmdBoss)));
    InterfacePtr<INewSpreadCmdData> data(cmd, PMIID(IID_INEWSPREADCMDDATA));
    if (!cmd || !data)
        return UIDRef::gNull;
    data->Set(pageCount, pageWidth, pageHeight);
    cmd->SetItemList(UIDList(docRef));
    if (CmdUtils::ProcessCommand(cmd) != kSuccess)
        return UIDRef::gNull;
    // After success the item list names the new spread, no longer the document.
    return cmd->GetItemList()->GetRef(0);
}

bool16 FindPageOfItem(const UIDRef& item, UIDRef* spread, int32* pageIndex, bool16* onPage)
{
    PMPoint centre;
    // An item without a database or geometry fails before any page is read.
    if (!item.GetDataBase() || !CentreOf(item, &centre))
        return kFalse;
    const std::vector<PageSlot> pages = AllPages(item.GetDataBase());
    bool16 on = kFalse;
    const int32 at = Locate(pages, centre, &on);
    if (at < 0)
        return kFalse;
    // Each output pointer is optional and is written only on success.
    if (spread)
        *spread = UIDRef(item.GetDataBase(), pages[static_cast<size_t>(at)].spread);
    if (pageIndex)
        *pageIndex = pages[static_cast<size_t>(at)].index;
    if (onPage)
        *onPage = on;
    return kTrue;
}

} // namespace SpreadUtils
