/*
 * Implements the persistent parts of page items and the utilities that classify them, and
 * registers them when the host starts. Hierarchy links each item to its parent and children by
 * UID. Geometry holds a path box and a matrix to the parent, and walks the tree through Hierarchy.
 * kMaxTreeDepth and kMaxGroupWalk bound every walk, so a damaged file cannot make one run without
 * end. MultiColumnTextFrame and ImageData hold the content of text and image items, and the
 * utilities answer kind questions from an item's class and its direct children. RegisterPageItems
 * binds the implementations to the boss classes, gives the document boss IHierarchy so it can top
 * the tree, and registers the commands last.
 */
#include "BossObject.h"
#include "CPMUnknown.h"
#include "DocumentIDs.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IGeometry.h"
#include "IGraphicFrameData.h"
#include "IHierarchy.h"
#include "IImageData.h"
#include "IMultiColumnTextFrame.h"
#include "IPMStream.h"
#include "IScript.h"
#include "IPageItemTypeUtils.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "K2Vector.h"
#include "KeptState.h"
#include "PersistUtils.h"
#include "SharedUIDList.h"
#include "TextInset.h"

#include <algorithm>
#include <cmath>

// Called at the end of RegisterPageItems, once the page-item classes are defined.
void RegisterPageItemCommands();

namespace {

/// Deepest page-item tree the host walks; a deeper (or cyclic) tree read from a file is cut there.
constexpr int32 kMaxTreeDepth = 1000;
/// Most group members a bounds query visits, so that a damaged tree that shares members stays cheap.
constexpr int32 kMaxGroupWalk = 100000;

// Gives the class of the boss behind an interface, or kInvalidClass when the interface belongs to
// no boss object; the kind tests below compare the result with boss IDs.
ClassID ClassOf(const IPMUnknown* face)
{
    BossObject* boss = BossObject::FromInterface(face);
    return boss ? boss->GetClass() : kInvalidClass;
}

// Transfers the four edges in a fixed order (left, top, right, bottom), so the same call both
// writes and reads a rectangle.
void XferRect(IPMStream* s, PMRect& r)
{
    s->XferReal(r.left);
    s->XferReal(r.top);
    s->XferReal(r.right);
    s->XferReal(r.bottom);
}

/// A node of the page-item tree (persistent). Its child list lies in shared chunks, so that undo keeps the
/// node (IKeptState) by sharing the list and adding or removing a child costs the same for any number of
/// children.
class Hierarchy : public CPMUnknown<IHierarchy>, public IKeptState
{
public:
    explicit Hierarchy(IPMUnknown* boss) : CPMUnknown<IHierarchy>(boss) {}

    ClassID GetClass() const override { return ClassOf(this); }
    UID GetParentUID() const override { return fParent; }
    // Null when there is no valid parent UID or no database.
    IHierarchy* QueryParent() const override { return Query(fParent); }
    int32 GetChildCount() const override { return fChildren.Length(); }
    UID GetChildUID(int32 index) const override
    {
        // An index outside 0 to count-1 yields kInvalidUID rather than failing, so QueryChild of a
        // bad index returns null.
        return index >= 0 && index < fChildren.Length() ? fChildren[static_cast<size_t>(index)] : kInvalidUID;
    }
    IHierarchy* QueryChild(int32 index) const override { return Query(GetChildUID(index)); }
    // Negative when the UID is not a child; AddChild and RemoveChild test for that.
    int32 GetChildIndex(UID child) const override { return fChildren.Location(child); }
    // Climbs parent links and returns the UID of the highest node reached, so an item with no
    // parent is its own root. The climb stops after kMaxTreeDepth steps, so a cyclic parent chain
    // read from a file returns some node on the cycle instead of looping.
    UID GetRootUID() const override
    {
        UID uid = ::GetUID(this);
        InterfacePtr<IHierarchy> node(QueryParent());
        for (int32 depth = 0; node && depth < kMaxTreeDepth; ++depth) {
            uid = ::GetUID(node.get());
            node.reset(node->QueryParent());
        }
        return uid;
    }

    // An invalid UID or one already listed is ignored, so a child never appears twice; an index
    // below 0 or past the end appends. Only the child's parent link is set here, and the child
    // stays listed by any parent that held it before.
    void AddChild(UID child, int32 index) override
    {
        if (!child.IsValid() || fChildren.Location(child) >= 0)
            return;
        // PreDirty runs before the data changes and only when something changes; every setter in
        // this file keeps that order.
        PreDirty();
        if (index < 0 || index > fChildren.Length())
            index = fChildren.Length();
        fChildren.Insert(index, child);
        InterfacePtr<IHierarchy> node(Query(child));
        if (node)
            node->SetParentUID(::GetUID(this));
    }
    // The child's parent link is cleared only if it still points here, so removing a child that
    // was already re-parented leaves its new link intact.
    void RemoveChild(UID child) override
    {
        const int32 at = fChildren.Location(child);
        if (at < 0)
            return;
        PreDirty();
        fChildren.Erase(at);
        InterfacePtr<IHierarchy> node(Query(child));
        if (node && node->GetParentUID() == ::GetUID(this))
            node->SetParentUID(kInvalidUID);
    }
    void SetParentUID(UID parent) override
    {
        if (parent == fParent)
            return;
        PreDirty();
        fParent = parent;
    }
    void ClearChildren() override
    {
        if (fChildren.empty())
            return;
        PreDirty();
        fChildren.Clear();
    }

    // The UID goes through a plain uint32, so one XferID call writes the current value and, when
    // reading, takes the stored one; the child list then streams itself.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        uint32 parent = fParent.Get();
        s->XferID(parent);
        fParent = UID(parent);
        fChildren.ReadWrite(s);
    }

    // Captures the parent and the child list into a State; PutState expects exactly this State
    // back.
    std::shared_ptr<const void> KeepState() const override { return std::make_shared<const State>(State{fParent, fChildren}); }
    void PutState(const std::shared_ptr<const void>& kept) override
    {
        // The pointer must come from KeepState of this class, because it is cast to State without
        // a check.
        const State& state = *static_cast<const State*>(kept.get());
        fParent = state.parent;
        fChildren = state.children;
    }

private:
    struct State
    {
        UID parent;
        SharedUIDList children;
    };

    // Instantiates the IHierarchy of another object in this object's database; null for an invalid
    // UID or when there is no database.
    IHierarchy* Query(UID uid) const
    {
        IDataBase* db = ::GetDataBase(this);
        return db && uid.IsValid() ? static_cast<IHierarchy*>(db->Instantiate(uid, PMIID(IID_IHIERARCHY))) : nullptr;
    }

    UID fParent;
    SharedUIDList fChildren;
};

// Persistent path box and inner-to-parent matrix of a page item; for a group the box is computed
// from its children instead of read from fBox.
class Geometry : public CPMUnknown<IGeometry>
{
public:
    explicit Geometry(IPMUnknown* boss) : CPMUnknown<IGeometry>(boss) {}

    PMRect GetPathBoundingBox() const override
    {
        // One budget serves the whole walk. A group tree whose members are reached many times
        // through shared lists stops after kMaxGroupWalk group visits and falls back to stored
        // boxes.
        int32 budget = kMaxGroupWalk;
        return PathBox(0, budget);
    }
    PMMatrix GetInnerToParentMatrix() const override { return fMatrix; }
    // Starts from this item's own matrix and concatenates each ancestor's inner-to-parent matrix
    // in turn, walking up until an ancestor has no IGeometry.
    PMMatrix GetInnerToRootMatrix() const override
    {
        PMMatrix m = fMatrix;
        InterfacePtr<IHierarchy> self(this, PMIID(IID_IHIERARCHY));
        InterfacePtr<IHierarchy> node(self ? self->QueryParent() : nullptr);
        for (int32 depth = 0; node && depth < kMaxTreeDepth; ++depth) {
            InterfacePtr<IGeometry> geo(node.get(), PMIID(IID_IGEOMETRY));
            if (!geo)
                break; // the top (document root) has no geometry
            m.Concat(geo->GetInnerToParentMatrix());
            node.reset(node->QueryParent());
        }
        return m;
    }
    PMRect GetBoundingBox(const PMMatrix& parentToOther) const override
    {
        // Maps the path box to the parent by fMatrix and then on by parentToOther.
        return PMRectUtils::Transform(GetPathBoundingBox(), fMatrix * parentToOther);
    }
    PMRect GetRootBoundingBox() const override
    {
        return PMRectUtils::Transform(GetPathBoundingBox(), GetInnerToRootMatrix());
    }
    void SetPathBoundingBox(const PMRect& r) override
    {
        // The compare has a tolerance of 0, so any change, however small, is stored.
        if (PMRectUtils::Equal(r, fBox, 0))
            return;
        PreDirty();
        fBox = r;
    }
    void SetInnerToParentMatrix(const PMMatrix& m) override
    {
        if (m == fMatrix)
            return;
        PreDirty();
        fMatrix = m;
    }

    // The matrix goes through six reals in the order A, B, C, D, Tx, Ty. When writing, the array
    // holds the current values; when reading, the values read are built back into fMatrix.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        XferRect(s, fBox);
        PMReal v[6] = {fMatrix.A(), fMatrix.B(), fMatrix.C(), fMatrix.D(), fMatrix.Tx(), fMatrix.Ty()};
        for (PMReal& x : v)
            s->XferReal(x);
        if (s->IsReading())
            fMatrix = PMMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    }

private:
    /// A group's box is the union of its children's boxes in its own coordinates.
    PMRect PathBox(int32 depth, int32& budget) const
    {
        // Items that are not groups, groups at kMaxTreeDepth, and groups reached after the budget
        // runs out all answer with their stored fBox; each group visit costs one from the budget.
        if (ClassOf(this) != ClassID(kGroupItemBoss) || depth >= kMaxTreeDepth || --budget < 0)
            return fBox;
        InterfacePtr<IHierarchy> self(this, PMIID(IID_IHIERARCHY));
        PMRect box;
        bool any = false;
        for (int32 i = 0; self && i < self->GetChildCount(); ++i) {
            InterfacePtr<IHierarchy> child(self->QueryChild(i));
            InterfacePtr<IGeometry> geo(child.get(), PMIID(IID_IGEOMETRY));
            // Only children whose geometry is this class are measured, since the recursion reads
            // their private matrix and calls PathBox directly.
            auto* g = dynamic_cast<Geometry*>(geo.get());
            if (!g)
                continue;
            // Each child box is mapped into the group's coordinates by the child's own matrix.
            // Example: a child box 0,0,10,10 with a matrix that translates by 100,50 adds
            // 100,50,110,60 to the union.
            const PMRect r = PMRectUtils::Transform(g->PathBox(depth + 1, budget), g->fMatrix);
            // The first measured child sets the box, so the default rectangle never widens the
            // union.
            box = any ? PMRectUtils::Union(box, r) : r;
            any = true;
        }
        // With no measurable child this is the default PMRect.
        return box;
    }

    PMRect fBox;
    PMMatrix fMatrix;
};

// Story reference and column layout of a text frame's content item, plus per-setting values
// checked by IsValidSetting.
class MultiColumnTextFrame : public CPMUnknown<IMultiColumnTextFrame>
{
public:
    explicit MultiColumnTextFrame(IPMUnknown* boss) : CPMUnknown<IMultiColumnTextFrame>(boss) {}

    UID GetTextModelUID() const override { return fStory; }
    // Instantiates the story in this item's database; null when no story is set.
    ITextModel* QueryTextModel() const override
    {
        IDataBase* db = ::GetDataBase(this);
        return db && fStory.IsValid() ? static_cast<ITextModel*>(db->Instantiate(fStory, PMIID(IID_ITEXTMODEL)))
                                      : nullptr;
    }
    int32 GetNumberOfColumns() const override { return fColumns; }
    PMReal GetGutter() const override { return fGutter; }
    // A stored width wins. With none, the width is derived from the frame's path box, the current
    // column count and gutter, and the text insets of this boss, or zero insets when it has none.
    PMReal GetColumnWidth() const override
    {
        if (fColumnWidth > 0)
            return fColumnWidth;
        InterfacePtr<TextInset> insets(this, PMIID(IID_ITEXTINSET));
        PMReal w = 0;
        GetFittingColumnWidth(&w, fColumns, fGutter, insets ? insets->GetRectInset() : PMRect());
        return w;
    }
    void SetTextModelUID(UID story) override
    {
        if (story == fStory)
            return;
        PreDirty();
        fStory = story;
    }
    // An out-of-range setting reads as 0 instead of indexing past fSettings.
    PMReal GetSetting(Setting s) const override { return s >= 0 && s < kSettingCount ? fSettings[s] : 0; }
    // A rejected value leaves the setting unchanged and returns kFalse; an accepted value equal to
    // the stored one returns kTrue without PreDirty.
    bool16 SetSetting(Setting s, PMReal value) override
    {
        if (!IsValidSetting(s, value))
            return kFalse;
        if (fSettings[s] != value) {
            PreDirty();
            fSettings[s] = value;
        }
        return kTrue;
    }
    // The width left for text is the path box width, less the left and right insets and one gutter
    // between each pair of columns, split evenly; negative insets and gutters count as 0. Example:
    // width 300, insets 6 and 6, 3 columns and gutter 12 give (300 - 12 - 24) / 3 = 88. No
    // geometry, fewer than one column, or no room left gives 0.
    void GetFittingColumnWidth(PMReal* width, int32 columns, PMReal gutter, const PMRect& insets) const override
    {
        if (!width)
            return;
        *width = 0;
        InterfacePtr<IGeometry> geo(this, PMIID(IID_IGEOMETRY));
        if (!geo || columns < 1)
            return;
        const PMReal room = geo->GetPathBoundingBox().Width() - std::max<PMReal>(0, insets.left) -
                            std::max<PMReal>(0, insets.right) - (columns - 1) * std::max<PMReal>(0, gutter);
        *width = room > 0 ? room / columns : 0;
    }
    // A count below 1 becomes 1, and a gutter that is not positive becomes 0; NaN fails the test
    // too and also becomes 0.
    void SetColumns(int32 count, PMReal gutter) override
    {
        count = std::max<int32>(1, count);
        gutter = gutter > 0 ? gutter : 0;
        if (count == fColumns && gutter == fGutter)
            return;
        PreDirty();
        fColumns = count;
        fGutter = gutter;
    }
    void SetColumnWidth(PMReal width) override
    {
        // Infinite, NaN, zero and negative widths all store 0, which means the columns share the
        // frame's width.
        width = std::isfinite(width) && width > 0 ? width : 0;
        if (width == fColumnWidth)
            return;
        PreDirty();
        fColumnWidth = width;
    }

    // The story UID goes through XferOwnedReference; the other fields follow in a fixed order that
    // reading and writing share.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        uint32 story = fStory.Get();
        s->XferOwnedReference(story);
        fStory = UID(story);
        s->XferInt32(fColumns);
        s->XferReal(fGutter);
        for (int32 k = 0; k < kSettingCount; ++k) {
            s->XferReal(fSettings[k]);
            // A setting read from a file that IsValidSetting rejects is reset to 0.
            if (s->IsReading() && !IsValidSetting(Setting(k), fSettings[k]))
                fSettings[k] = 0;
        }
        // A stored column width follows, written only when there is one: records of frames whose columns
        // share the frame's width stay as they were before it existed.
        if (s->IsWriting() ? fColumnWidth > 0 : HasMoreToRead(s))
            s->XferReal(fColumnWidth);
        else if (s->IsReading())
            fColumnWidth = 0;
        // Values read from a file get the same clamps the setters apply, so a damaged record
        // cannot bring in zero columns or a negative gutter.
        if (s->IsReading()) {
            fColumns = std::max<int32>(1, fColumns);
            fGutter = fGutter > 0 ? fGutter : 0;
            fColumnWidth = std::isfinite(fColumnWidth) && fColumnWidth > 0 ? fColumnWidth : 0;
        }
    }

private:
    /// Bytes remain after the reading position of a stream that has read well so far (seeking would
    /// clear the end-of-stream state of a record that ended early).
    static bool HasMoreToRead(IPMStream* s)
    {
        if (s->GetStreamState() != IPMStream::kGood)
            return false;
        // Finds the current and end offsets by seeking, then seeks back to where reading stood so
        // that the next transfer reads the column width.
        const uint64 at = s->Seek(0, IXferBytes::kSeekFromCurrent);
        const uint64 end = s->Seek(0, IXferBytes::kSeekFromEnd);
        s->Seek(static_cast<int64>(at), IXferBytes::kSeekFromStart);
        return end > at;
    }

    // Indexed by Setting; GetSetting and SetSetting check the range.
    PMReal fSettings[kSettingCount] = {};
    UID fStory;
    int32 fColumns = 1;
    PMReal fGutter = 12;
    PMReal fColumnWidth = 0; ///< 0: the columns share the frame's width
};

// Link name and pixel size of a placed image; the sizes are kept non-negative both when set and
// when read.
class ImageData : public CPMUnknown<IImageData>
{
public:
    explicit ImageData(IPMUnknown* boss) : CPMUnknown<IImageData>(boss) {}

    PMString GetLinkName() const override { return fLink; }
    int32 GetPixelWidth() const override { return fWidth; }
    int32 GetPixelHeight() const override { return fHeight; }
    void Set(const PMString& linkName, int32 w, int32 h) override
    {
        w = std::max<int32>(0, w);
        h = std::max<int32>(0, h);
        // Equal values return early without PreDirty.
        if (linkName == fLink && w == fWidth && h == fHeight)
            return;
        PreDirty();
        fLink = linkName;
        fWidth = w;
        fHeight = h;
    }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fLink.ReadWrite(s);
        s->XferInt32(fWidth);
        s->XferInt32(fHeight);
        if (s->IsReading()) {
            fWidth = std::max<int32>(0, fWidth);
            fHeight = std::max<int32>(0, fHeight);
        }
    }

private:
    PMString fLink;
    int32 fWidth = 0;
    int32 fHeight = 0;
};

class TextFrameUtils : public CPMUnknown<ITextFrameUtils>
{
public:
    explicit TextFrameUtils(IPMUnknown* boss) : CPMUnknown<ITextFrameUtils>(boss) {}

    // The int32 argument is not used by either look-up.
    bool16 IsTextFrame(const IPMUnknown* item, int32) const override { return FindFrame(item).IsValid(); }
    UID GetTextFrameUID(const IPMUnknown* item, int32) const override { return FindFrame(item); }

private:
    // Returns the item itself when it is a multi-column item, else the first direct child that is
    // one. Deeper descendants are not searched, and a null item or one without IHierarchy gives
    // kInvalidUID.
    static UID FindFrame(const IPMUnknown* item)
    {
        if (!item)
            return kInvalidUID;
        if (ClassOf(item) == ClassID(kMultiColumnItemBoss))
            return ::GetUID(item);
        InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
        for (int32 i = 0; node && i < node->GetChildCount(); ++i) {
            InterfacePtr<IHierarchy> child(node->QueryChild(i));
            if (child && child->GetClass() == ClassID(kMultiColumnItemBoss))
                return node->GetChildUID(i);
        }
        return kInvalidUID;
    }
};

class GraphicFrameData : public CPMUnknown<IGraphicFrameData>
{
public:
    explicit GraphicFrameData(IPMUnknown* boss) : CPMUnknown<IGraphicFrameData>(boss) {}

    bool16 IsTextFrame() const override { return HasContentOf(ClassID(kMultiColumnItemBoss)); }
    bool16 IsGraphicFrame() const override { return HasContentOf(ClassID(kImageItemBoss)); }
    // True for any child, whatever its class.
    bool16 HasContent() const override
    {
        InterfacePtr<IHierarchy> node(this, PMIID(IID_IHIERARCHY));
        return node && node->GetChildCount() > 0 ? kTrue : kFalse;
    }

private:
    // Checks direct children only; the first child of the given class answers kTrue.
    bool16 HasContentOf(ClassID content) const
    {
        InterfacePtr<IHierarchy> node(this, PMIID(IID_IHIERARCHY));
        for (int32 i = 0; node && i < node->GetChildCount(); ++i) {
            InterfacePtr<IHierarchy> child(node->QueryChild(i));
            if (child && child->GetClass() == content)
                return kTrue;
        }
        return kFalse;
    }
};

class PageItemTypeUtils : public CPMUnknown<IPageItemTypeUtils>
{
public:
    explicit PageItemTypeUtils(IPMUnknown* boss) : CPMUnknown<IPageItemTypeUtils>(boss) {}

    bool16 IsGroup(const UIDRef& item) const override
    {
        // ExistsInDB is checked first, so GetClass is asked only about a UID the database holds.
        return item.ExistsInDB() && item.GetDataBase()->GetClass(item.GetUID()) == ClassID(kGroupItemBoss);
    }
    bool16 IsGraphicFrame(const UIDRef& item) const override
    {
        // A frame counts as graphic when it holds either an image item or a vector graphic item.
        return HasContent(item, ClassID(kImageItemBoss)) || HasContent(item, ClassID(kVectorGraphicItemBoss));
    }
    bool16 IsTextFrame(const UIDRef& item) const override { return HasContent(item, ClassID(kMultiColumnItemBoss)); }
    // Any object with both IHierarchy and IGeometry counts as a page item; the document root has
    // IHierarchy only, so it does not.
    bool16 IsPageItem(const UIDRef& item) const override
    {
        InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
        InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
        return node && geo ? kTrue : kFalse;
    }
    bool16 IsTextFrameData(const IPMUnknown* frameData) const override
    {
        InterfacePtr<IGraphicFrameData> frame(frameData, PMIID(IID_IGRAPHICFRAMEDATA));
        return frame && frame->IsTextFrame() ? kTrue : kFalse;
    }

private:
    // Only a kSplineItemBoss can hold content here, so a group or a content item itself yields
    // kFalse.
    static bool16 HasContent(const UIDRef& item, ClassID content)
    {
        if (!item.ExistsInDB() || item.GetDataBase()->GetClass(item.GetUID()) != ClassID(kSplineItemBoss))
            return kFalse;
        InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
        for (int32 i = 0; node && i < node->GetChildCount(); ++i) {
            InterfacePtr<IHierarchy> child(node->QueryChild(i));
            if (child && child->GetClass() == content)
                return kTrue;
        }
        return kFalse;
    }
};

// Parts that have ReadWrite go through RegisterPersistent, and the stateless utilities go through
// Register, before any class names their IDs.
void RegisterPageItems()
{
    using namespace HostFactories;
    RegisterPersistent<Hierarchy>(kHierarchyImpl);
    RegisterPersistent<Geometry>(kGeometryImpl);
    RegisterPersistent<MultiColumnTextFrame>(kMultiColumnTextFrameImpl);
    RegisterPersistent<ImageData>(kImageDataImpl);
    Register<TextFrameUtils>(kTextFrameUtilsImpl);
    Register<PageItemTypeUtils>(kPageItemTypeUtilsImpl);
    Register<GraphicFrameData>(kGraphicFrameDataImpl);

    // Every page item is its own script object (PageItemScript.cpp).
    DefineClass(kSplineItemBoss, "kSplineItemBoss",
                {{IID_IHIERARCHY, kHierarchyImpl},
                 {IID_IGEOMETRY, kGeometryImpl},
                 {IID_IGRAPHICFRAMEDATA, kGraphicFrameDataImpl},
                 {IID_ISCRIPT, kPageItemScriptImpl}});
    DefineClass(kGroupItemBoss, "kGroupItemBoss",
                {{IID_IHIERARCHY, kHierarchyImpl}, {IID_IGEOMETRY, kGeometryImpl}, {IID_ISCRIPT, kPageItemScriptImpl}});
    DefineClass(kMultiColumnItemBoss, "kMultiColumnItemBoss",
                {{IID_IHIERARCHY, kHierarchyImpl},
                 {IID_IGEOMETRY, kGeometryImpl},
                 {IID_IMULTICOLUMNTEXTFRAME, kMultiColumnTextFrameImpl},
                 {IID_ISCRIPT, kPageItemScriptImpl}});
    DefineClass(kImageItemBoss, "kImageItemBoss",
                {{IID_IHIERARCHY, kHierarchyImpl},
                 {IID_IGEOMETRY, kGeometryImpl},
                 {IID_IIMAGEDATA, kImageDataImpl},
                 {IID_ISCRIPT, kPageItemScriptImpl}});
    DefineClass(kVectorGraphicItemBoss, "kVectorGraphicItemBoss",
                {{IID_IHIERARCHY, kHierarchyImpl},
                 {IID_IGEOMETRY, kGeometryImpl},
                 {IID_IIMAGEDATA, kImageDataImpl},
                 {IID_ISCRIPT, kPageItemScriptImpl}});

    ObjectModel& om = ObjectModel::Instance();
    // The document root is the top of the document's page-item tree.
    om.AddInterfaceToClass(ClassID(kDocBoss), PMIID(IID_IHIERARCHY), ImplementationID(kHierarchyImpl));
    // The utilities live on kUtilsBoss, so callers reach them without a page item.
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ITEXTFRAMEUTILS), ImplementationID(kTextFrameUtilsImpl));
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IPAGEITEMTYPEUTILS),
                           ImplementationID(kPageItemTypeUtilsImpl));
    RegisterPageItemCommands();
}

// Adding the hook during static initialization is what schedules RegisterPageItems to run.
const bool gHooked = HostStartHooks::Add(&RegisterPageItems);

} // namespace
