/*
 * Implements the stored parts of graphic styles: attribute values, the per-item style that holds
 * attributes and keyed transparency values, swatch completion, swatches, gradients and swatch
 * lists. RegisterGraphicStyles runs as a start hook and does several things. It registers each
 * implementation with the factories and defines one boss per attribute table entry plus the two
 * swatch bosses. It installs CopySwatch as the copy rule for both swatch classes and adds the
 * interfaces to spline, group, workspace and library classes. Stored values are checked against
 * GraphicAttributeTable on reading, so a wrong type or unknown key falls back to the default or is
 * dropped. QuerySwatchList finds the list that CopySwatch adds copies to.
 */
#include "BossObject.h"
#include "CPMUnknown.h"
#include "DocumentIDs.h"
#include "GraphicAttributeTable.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IDocument.h"
#include "IGradient.h"
#include "IGraphicAttrValue.h"
#include "GraphicStyleDescriptor.h"
#include "IGraphicStyleLookup.h"
#include "ISwatch.h"
#include "ISwatchList.h"
#include "InterfacePtr.h"
#include "KeptState.h"
#include "K2Vector.h"
#include "LibraryIDs.h"
#include "ObjectCopier.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"
#include "SwatchUtils.h"
#include "TextStyleUtils.h"

#include <algorithm>
#include <map>

void RegisterGraphicAttrCommands();

namespace {

// The class of the boss behind an interface, or kInvalidClass when BossObject::FromInterface finds
// no boss.
ClassID ClassOf(const IPMUnknown* face)
{
    const BossObject* boss = BossObject::FromInterface(face);
    return boss ? boss->GetClass() : kInvalidClass;
}

/// The value of a graphic attribute; it starts as the table's default of its class.
class GraphicAttrValue : public CPMUnknown<IGraphicAttrValue>
{
public:
    // The class is read from the boss, so each attribute boss defined from a table entry starts at
    // that entry's default. A boss whose class is not in the table keeps the empty real list.
    explicit GraphicAttrValue(IPMUnknown* boss) : CPMUnknown<IGraphicAttrValue>(boss)
    {
        if (const GraphicAttributeTable::Entry* e = GraphicAttributeTable::Find(ClassOf(boss)))
            fValue = GraphicAttributeTable::DefaultValue(*e);
    }

    GraphicValueType GetValueType() const override { return fValue.type; }
    GraphicValue GetValue() const override { return fValue; }
    bool16 SetValue(const GraphicValue& value) override
    {
        // A value of another type is refused and nothing changes, so an attribute always keeps the
        // type of its default. PreDirty comes before the change so undo and saving see it.
        if (value.type != fValue.type)
            return kFalse;
        PreDirty();
        fValue = value;
        return kTrue;
    }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        // Transfers through a copy. When writing, the copy equals fValue, so reassigning changes
        // nothing. When reading, the type test decides whether the stored value replaces the
        // current one.
        GraphicValue v = fValue;
        v.ReadWrite(s);
        if (s->IsWriting() || v.type == fValue.type)
            fValue = v; // a stored value of another type keeps the default
    }

private:
    // Only seen by a boss whose class is outside the attribute table.
    GraphicValue fValue = GraphicValue::RealList({});
};

/// The graphic attributes and effects of one item. Attributes are values shared by reference, so undo keeps
/// the item's state (IKeptState) by copying the two lists' references, not by writing the attributes out.
class ItemGraphicStyle : public CPMUnknown<GraphicStyleDescriptor>, public IKeptState
{
public:
    explicit ItemGraphicStyle(IPMUnknown* boss) : CPMUnknown<GraphicStyleDescriptor>(boss) {}

    // The snapshot copies both containers. PutState casts its argument to State without a check,
    // so it must be a pointer made by this class's KeepState.
    std::shared_ptr<const void> KeepState() const override
    {
        return std::make_shared<const State>(State{fAttrs, fTransparency});
    }
    void PutState(const std::shared_ptr<const void>& kept) override
    {
        const State& state = *static_cast<const State*>(kept.get());
        fAttrs = state.attrs;
        fTransparency = state.transparency;
    }

    IPMUnknown* QueryAttribute(ClassID cls, PMIID iid) const override { return fAttrs.QueryByClassID(cls, iid); }
    // A class in the table that the item never set yields its entry's default with kTrue. A class
    // outside the table yields kFalse and leaves out untouched.
    bool16 GetValue(ClassID cls, GraphicValue& out) const override
    {
        const GraphicAttributeTable::Entry* e = GraphicAttributeTable::Find(cls);
        if (!e)
            return kFalse;
        // QueryByClassID returns one reference; the InterfacePtr takes it and releases it on
        // leaving.
        InterfacePtr<IGraphicAttrValue> own(
            static_cast<IGraphicAttrValue*>(fAttrs.QueryByClassID(cls, PMIID(IID_IGRAPHICATTRVALUE))));
        out = own ? own->GetValue() : GraphicAttributeTable::DefaultValue(*e);
        return kTrue;
    }
    AttributeBossList GetAttributes() const override { return fAttrs; }
    // Same pattern as GetValue, keyed by transparency key: the item's map entry first, else the
    // key's table default, kFalse without touching out for an unknown key.
    bool16 GetTransparencyValue(int32 key, GraphicValue& out) const override
    {
        const GraphicAttributeTable::TransparencyEntry* e = GraphicAttributeTable::FindKey(key);
        if (!e)
            return kFalse;
        auto it = fTransparency.find(key);
        out = it != fTransparency.end() ? it->second : GraphicAttributeTable::DefaultValue(*e);
        return kTrue;
    }
    // Entries come out in ascending key order, the order of the map.
    std::vector<std::pair<int32, GraphicValue>> GetTransparencyValues() const override
    {
        return {fTransparency.begin(), fTransparency.end()};
    }

    void ApplyAttributes(const AttributeBossList& attrs) override
    {
        // An empty list returns before PreDirty, so nothing is marked changed; replacing an
        // attribute of the same class is left to AttributeBossList::ApplyAttributes.
        if (attrs.IsEmpty())
            return;
        PreDirty();
        fAttrs.ApplyAttributes(attrs);
    }
    void ClearAttributes(const std::vector<ClassID>& classes) override
    {
        // Marks the item changed even when the vector is empty or none of the classes was set.
        PreDirty();
        for (ClassID cls : classes)
            fAttrs.ClearOverride(cls);
    }
    void SetTransparencyValues(const std::vector<std::pair<int32, GraphicValue>>& values) override
    {
        // Pairs that fail Fits (unknown key or a type differing from the key's entry) are skipped
        // silently; a known key overwrites its earlier value.
        PreDirty();
        for (const auto& kv : values)
            if (Fits(kv.first, kv.second))
                fTransparency[kv.first] = kv.second;
    }
    void ClearTransparencyKind(int32 kind, int32 scope) override
    {
        PreDirty();
        // Each key is split into its ID, whose transparency entry gives the effect kind, and its
        // scope. Only keys matching both kind and scope are erased, e.g. the same kind in another
        // scope stays. erase returns the next iterator, so erasing while walking is valid.
        for (auto it = fTransparency.begin(); it != fTransparency.end();) {
            const auto* e = GraphicAttributeTable::FindTransparency(GraphicAttributeTable::KeyID(it->first));
            if (e && e->kind == kind && GraphicAttributeTable::KeyScope(it->first) == scope)
                it = fTransparency.erase(it);
            else
                ++it;
        }
    }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        // Stream layout: the attribute list, then a count, then key and value pairs; on reading
        // the count read from the stream replaces the map's size.
        TextStyleUtils::XferAttributeBossList(s, fAttrs);
        int32 n = static_cast<int32>(fTransparency.size());
        s->XferInt32(n);
        if (s->IsWriting()) {
            for (auto& kv : fTransparency) {
                int32 key = kv.first;
                s->XferInt32(key);
                kv.second.ReadWrite(s);
            }
            return;
        }
        fTransparency.clear();
        // Reading stops at the stored count or as soon as the stream is no longer good; the map is
        // cleared first, so a failed read leaves only the pairs read so far.
        for (int32 k = 0; k < n && s->GetStreamState() == IPMStream::kGood; ++k) {
            int32 key = 0;
            GraphicValue v;
            s->XferInt32(key);
            v.ReadWrite(s);
            if (Fits(key, v)) // an unknown key or a value of another type is dropped
                fTransparency[key] = v;
        }
    }

private:
    // Snapshot of both lists, held by KeepState and restored by PutState.
    struct State
    {
        AttributeBossList attrs;
        std::map<int32, GraphicValue> transparency;
    };

    // A key fits when the table knows it and the value's type equals the entry's type.
    static bool Fits(int32 key, const GraphicValue& v)
    {
        const auto* e = GraphicAttributeTable::FindKey(key);
        return e && e->type == v.type;
    }

    AttributeBossList fAttrs;
    std::map<int32, GraphicValue> fTransparency;
};

class GraphicStyleLookup : public CPMUnknown<IGraphicStyleLookup>
{
public:
    explicit GraphicStyleLookup(IPMUnknown* boss) : CPMUnknown<IGraphicStyleLookup>(boss) {}

    // The swatch is looked up in the lookup's own database; a UID that names no swatch gives
    // kInvalidClass.
    ClassID GetRenderingClass(UID swatch) const override
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<ISwatch> s(db, swatch, PMIID(IID_ISWATCH));
        return s ? s->GetClass() : kInvalidClass;
    }
    bool16 CompleteValue(GraphicValue& value) const override
    {
        // Values other than swatches, and swatch values without a valid reference, count as
        // complete and are left alone.
        if (value.type != GraphicValueType::kSwatch || !value.ref.IsValid())
            return kTrue;
        // Fills refClass with the swatch boss's class; kFalse when the UID names no swatch, with
        // refClass left invalid.
        value.refClass = GetRenderingClass(value.ref);
        return value.refClass.IsValid() ? kTrue : kFalse;
    }
};

class Swatch : public CPMUnknown<ISwatch>
{
public:
    explicit Swatch(IPMUnknown* boss) : CPMUnknown<ISwatch>(boss) {}

    // The kind of a swatch is its boss class, kColorSwatchBoss or kGradientBoss, as defined in
    // RegisterGraphicStyles.
    ClassID GetClass() const override { return ClassOf(this); }
    PMString GetName() const override { return fName; }
    std::vector<PMReal> GetComponents() const override { return fComponents; }
    void Set(const PMString& name, const std::vector<PMReal>& components) override
    {
        PreDirty();
        fName = name;
        fComponents = components;
    }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fName.ReadWrite(s);
        // Components are stored as a GraphicValue real list, so its read limit applies. When a
        // stored value of another type is read, the list is not transferred and the components
        // stay as they were.
        GraphicValue v = GraphicValue::RealList(fComponents);
        v.ReadWrite(s);
        fComponents = v.list;
    }

private:
    PMString fName;
    std::vector<PMReal> fComponents;
};

class Gradient : public CPMUnknown<IGradient>
{
public:
    explicit Gradient(IPMUnknown* boss) : CPMUnknown<IGradient>(boss) {}

    Type GetType() const override { return fType; }
    int32 CountStops() const override { return static_cast<int32>(fStops.size()); }
    Stop GetStop(int32 index) const override
    {
        // An index out of range gives a default Stop instead of failing.
        return index >= 0 && index < CountStops() ? fStops[static_cast<size_t>(index)] : Stop();
    }
    void Set(Type type, const std::vector<Stop>& stops) override
    {
        PreDirty();
        // Any type other than kRadial becomes kLinear.
        fType = type == kRadial ? kRadial : kLinear;
        fStops = stops;
        // Locations are clamped to 0 through 100 and then sorted stably, so stops at equal
        // locations keep their given order. Example: locations 120, -5, 50 become 100, 0, 50 and
        // sort to 0, 50, 100.
        for (Stop& s : fStops)
            s.location = std::min<PMReal>(100, std::max<PMReal>(0, s.location));
        std::stable_sort(fStops.begin(), fStops.end(),
                         [](const Stop& a, const Stop& b) { return a.location < b.location; });
    }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        int32 type = fType;
        s->XferInt32(type);
        int32 n = CountStops();
        s->XferInt32(n);
        if (s->IsReading()) {
            // Reading applies the same type rule as Set but does not clamp or sort stop locations.
            // It reads at most 1024 stops and stops at the first bad stream state.
            fType = type == kRadial ? kRadial : kLinear;
            fStops.clear();
            for (int32 k = 0; k < n && k < 1024 && s->GetStreamState() == IPMStream::kGood; ++k)
                fStops.push_back(XferStop(s, Stop()));
        } else {
            for (Stop& stop : fStops)
                XferStop(s, stop);
        }
    }

private:
    // Takes the stop by value and returns it, so one function reads (from a default Stop) and
    // writes. The colour goes as a reference so copying maps it to the target database.
    static Stop XferStop(IPMStream* s, Stop stop)
    {
        uint32 color = stop.color.Get();
        s->XferReference(color);
        stop.color = UID(color);
        s->XferReal(stop.location);
        s->XferReal(stop.midpoint);
        return stop;
    }

    Type fType = kLinear;
    std::vector<Stop> fStops;
};

class SwatchList : public CPMUnknown<ISwatchList>
{
public:
    explicit SwatchList(IPMUnknown* boss) : CPMUnknown<ISwatchList>(boss) {}

    int32 GetSwatchCount() const override { return fSwatches.Length(); }
    UID GetNthSwatchUID(int32 n) const override
    {
        return n >= 0 && n < fSwatches.Length() ? fSwatches[static_cast<size_t>(n)] : kInvalidUID;
    }
    // Linear search in list order returning the first swatch of that name; UIDs that do not
    // instantiate as swatches are skipped.
    UID FindByName(const PMString& name) const override
    {
        IDataBase* db = ::GetDataBase(this);
        for (UID uid : fSwatches) {
            InterfacePtr<ISwatch> s(db, uid, PMIID(IID_ISWATCH));
            if (s && s->GetName() == name)
                return uid;
        }
        return kInvalidUID;
    }
    void AddSwatch(UID swatch) override
    {
        // Invalid UIDs and ones already listed are ignored without dirtying, so each UID is listed
        // at most once.
        if (!swatch.IsValid() || fSwatches.Location(swatch) >= 0)
            return;
        PreDirty();
        fSwatches.push_back(swatch);
    }
    void RemoveSwatch(UID swatch) override
    {
        // A UID not in the list changes nothing and marks nothing changed.
        const int32 at = fSwatches.Location(swatch);
        if (at < 0)
            return;
        PreDirty();
        fSwatches.erase(fSwatches.begin() + at);
    }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        int32 n = fSwatches.Length();
        s->XferInt32(n);
        if (s->IsReading()) {
            fSwatches.clear();
            for (int32 k = 0; k < n && s->GetStreamState() == IPMStream::kGood; ++k) {
                uint32 id = 0;
                s->XferReference(id);
                // Zero references are skipped on reading, so no invalid UID enters the list; the
                // count is not capped.
                if (id)
                    fSwatches.push_back(UID(id));
            }
        } else {
            for (UID uid : fSwatches) {
                uint32 id = uid.Get();
                s->XferReference(id);
            }
        }
    }

private:
    K2Vector<UID> fSwatches;
};

/// The copy rule of swatches: a reference names the target's swatch of the same name and kind; a missing
/// one is copied (a gradient with its colours) and listed there. A copy whose name is taken by a swatch of
/// the other kind gets a free name.
UID CopySwatch(ObjectCopier& copier, UID source, bool16)
{
    IDataBase* from = copier.GetSource();
    IDataBase* to = copier.GetTarget();
    // Within one database the source is its own result. A source that is no swatch, or a target
    // without a swatch list, gives kInvalidUID.
    if (from == to)
        return source;
    InterfacePtr<ISwatch> swatch(from, source, PMIID(IID_ISWATCH));
    InterfacePtr<ISwatchList> list(SwatchUtils::QuerySwatchList(to));
    if (!swatch || !list)
        return kInvalidUID;
    const PMString name = swatch->GetName();
    const UID same = list->FindByName(name);
    // A target swatch of the same name and the same class is reused instead of copied.
    if (same.IsValid() && to->GetClass(same) == swatch->GetClass())
        return same;
    const UID copy = copier.Copy(source);
    InterfacePtr<ISwatch> made(to, copy, PMIID(IID_ISWATCH));
    if (!made)
        return kInvalidUID;
    // A same-named swatch of the other class forces a new name. Example: copying colour "Red" into
    // a target holding gradient "Red" names the copy "Red 2", or "Red 3" when "Red 2" exists too.
    if (same.IsValid()) {
        PMString free = name;
        // Each try rebuilds the name from the base, so suffixes never pile up.
        for (int32 n = 2; list->FindByName(free).IsValid(); ++n) {
            free = name;
            free += " ";
            free.AppendNumber(n);
        }
        made->Set(free, made->GetComponents());
    }
    // The copy is listed in the target so later copies of the same name find and reuse it.
    list->AddSwatch(copy);
    return copy;
}

/// The marks that the item search looks for are interfaces without state.
class Marker : public CPMUnknown<IPMUnknown>
{
public:
    explicit Marker(IPMUnknown* boss) : CPMUnknown<IPMUnknown>(boss) {}
};

// Implementations are registered before the classes that name them; the command registrations
// follow last.
void RegisterGraphicStyles()
{
    using namespace HostFactories;
    RegisterPersistent<GraphicAttrValue>(kGraphicAttrValueImpl);
    RegisterPersistent<ItemGraphicStyle>(kGraphicStyleDescriptorImpl);
    Register<GraphicStyleLookup>(kGraphicStyleLookupImpl);
    RegisterPersistent<Swatch>(kSwatchImpl);
    RegisterPersistent<Gradient>(kGradientImpl);
    RegisterPersistent<SwatchList>(kSwatchListImpl);
    // One boss class per attribute table entry, each carrying only the value interface.
    for (const GraphicAttributeTable::Entry& e : GraphicAttributeTable::Entries())
        DefineClass(e.cls, e.name, {{IID_IGRAPHICATTRVALUE, kGraphicAttrValueImpl}});
    DefineClass(kColorSwatchBoss, "kColorSwatchBoss", {{IID_ISWATCH, kSwatchImpl}});
    // The gradient boss also carries ISwatch, so a gradient has a name and answers swatch lookups
    // by its class.
    DefineClass(kGradientBoss, "kGradientBoss", {{IID_ISWATCH, kSwatchImpl}, {IID_IGRADIENT, kGradientImpl}});
    ObjectCopier::SetRule(ClassID(kColorSwatchBoss), &CopySwatch);
    ObjectCopier::SetRule(ClassID(kGradientBoss), &CopySwatch);

    ObjectModel& om = ObjectModel::Instance();
    // The graphic style goes on both spline and group items; the swatch lookup only on splines.
    for (uint32 cls : {uint32(kSplineItemBoss), uint32(kGroupItemBoss)})
        om.AddInterfaceToClass(ClassID(cls), PMIID(IID_IGRAPHICSTYLEDESCRIPTOR),
                               ImplementationID(kGraphicStyleDescriptorImpl));
    om.AddInterfaceToClass(ClassID(kSplineItemBoss), PMIID(IID_IGRAPHICSTYLELOOKUP),
                           ImplementationID(kGraphicStyleLookupImpl));
    om.AddInterfaceToClass(ClassID(kDocWorkSpaceBoss), PMIID(IID_ISWATCHLIST), ImplementationID(kSwatchListImpl));
    om.AddInterfaceToClass(ClassID(kLibraryBoss), PMIID(IID_ISWATCHLIST), ImplementationID(kSwatchListImpl));
    RegisterGraphicAttrCommands();
}

// Initializing this constant during static initialization adds the registration to the start
// hooks.
const bool gHooked = HostStartHooks::Add(&RegisterGraphicStyles);

} // namespace

namespace SwatchUtils {

// Returns one reference or null. A database whose root is a document finds the list on the
// document's workspace; otherwise the root object is asked for the interface directly.
ISwatchList* QuerySwatchList(IDataBase* db)
{
    if (!db)
        return nullptr;
    InterfacePtr<IDocument> doc(db, db->GetRootUID(), PMIID(IID_IDOCUMENT));
    if (!doc)
        return static_cast<ISwatchList*>(db->Instantiate(db->GetRootUID(), PMIID(IID_ISWATCHLIST)));
    return static_cast<ISwatchList*>(doc->GetDocWorkSpace().Instantiate(PMIID(IID_ISWATCHLIST)));
}

} // namespace SwatchUtils
