/*
 * Implements the attribute objects of the catalogue and defines one boss class per catalogue entry
 * at host start. Each class gets a value implementation matching its type, plus a shared report,
 * and real-valued table or cell classes also get the table real interface. Every implementation
 * looks up its own catalogue row through the class of the boss it lives on. That row supplies the
 * starting default, the description and the paragraph scope.
 */
#include "AttributeCatalogue.h"
#include "BossObject.h"
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IAttrReport.h"
#include "IPMStream.h"
#include "ITableAttrReal.h"
#include "InterfacePtr.h"

#include <cmath>
#include <limits>

namespace {

/// The catalogue entry of the boss an implementation lives on (null for a class outside the catalogue).
const AttributeCatalogue::Entry* EntryOf(IPMUnknown* boss)
{
    const BossObject* object = BossObject::FromInterface(boss);
    // A boss whose class is not in the catalogue gives null. Callers then fall back to 0, no
    // description, or character scope.
    return object ? AttributeCatalogue::Find(object->GetClass()) : nullptr;
}

/// A real rounded to the nearest whole number within [lo, hi].
template <class Int>
Int ToInt(PMReal v)
{
    constexpr PMReal lo = std::numeric_limits<Int>::min(), hi = std::numeric_limits<Int>::max();
    // NaN would make the comparisons below false and the cast undefined, so it maps to 0.
    if (std::isnan(v))
        return 0;
    // std::round rounds halves away from zero, so -2.5 becomes -3. A value of 40000.4 for int16
    // rounds to 40000 and is then clamped to 32767.
    v = std::round(v);
    return static_cast<Int>(v < lo ? lo : v > hi ? hi : v);
}

/// The stored form and stream transfer of each value type.
template <AttrValueType Type>
struct ValueTraits;
// Any nonzero real, including a negative or NaN value, becomes true.
template <>
struct ValueTraits<AttrValueType::kBool>
{
    typedef bool16 Stored;
    static Stored FromReal(PMReal v) { return v != 0.0 ? kTrue : kFalse; }
    static void Xfer(IPMStream* s, Stored& v) { s->XferBool(v); }
};
template <>
struct ValueTraits<AttrValueType::kInt16>
{
    typedef int16 Stored;
    static Stored FromReal(PMReal v) { return ToInt<int16>(v); }
    static void Xfer(IPMStream* s, Stored& v) { s->XferInt16(v); }
};
template <>
struct ValueTraits<AttrValueType::kInt32>
{
    typedef int32 Stored;
    static Stored FromReal(PMReal v) { return ToInt<int32>(v); }
    static void Xfer(IPMStream* s, Stored& v) { s->XferInt32(v); }
};
template <>
struct ValueTraits<AttrValueType::kReal>
{
    typedef PMReal Stored;
    static Stored FromReal(PMReal v) { return v; }
    static void Xfer(IPMStream* s, Stored& v) { s->XferReal(v); }
};

/// The value of a catalogue attribute of one type; it starts as the class's default.
template <AttrValueType Type>
class AttrValue : public CPMUnknown<IAttrValue>
{
    typedef ValueTraits<Type> Traits;

public:
    // A boss outside the catalogue starts at 0 converted to the stored type.
    explicit AttrValue(IPMUnknown* boss) : CPMUnknown<IAttrValue>(boss)
    {
        const AttributeCatalogue::Entry* entry = EntryOf(boss);
        fValue = Traits::FromReal(entry ? entry->defaultValue : 0.0);
    }

    AttrValueType GetValueType() const override { return Type; }
    PMReal GetRealValue() const override { return static_cast<PMReal>(fValue); }
    void SetRealValue(PMReal value) override { fValue = Traits::FromReal(value); }
    // Goes through the real value, so a kReal value of 2.5 reads as 3, and a bool reads as 0 or 1.
    int32 GetIntValue() const override { return ToInt<int32>(GetRealValue()); }
    void SetIntValue(int32 value) override { SetRealValue(static_cast<PMReal>(value)); }

    // Only the typed value is streamed. The default is not, so a read replaces the default set in
    // the constructor.
    void ReadWrite(IPMStream* s, ImplementationID) { Traits::Xfer(s, fValue); }

private:
    typename Traits::Stored fValue;
};

/// How a catalogue attribute composes: it changes the composition of its text, is never shared with runs
/// that lack it (so that clearing text styling removes it), and names itself.
class CatalogueAttrReport : public CPMUnknown<IAttrReport>
{
public:
    explicit CatalogueAttrReport(IPMUnknown* boss) : CPMUnknown<IAttrReport>(boss) {}

    PMString* CreateDescription() const override
    {
        const AttributeCatalogue::Entry* entry = EntryOf(Boss());
        // The caller owns the returned string.
        return entry ? new PMString(entry->name, PMString::kDontTranslateDuringCall) : nullptr;
    }
    bool16 IsSharable() const override { return kFalse; }
    // 1 asks for recomposition whenever any catalogue attribute changes.
    int32 GetChangeImpact() const override { return 1; }
    int32 GetWidthImpact() const override { return 0; }
    bool16 IsParagraphAttribute() const override
    {
        const AttributeCatalogue::Entry* entry = EntryOf(Boss());
        // Only rows scoped kParagraph report as paragraph attributes. Table and cell rows report
        // as character attributes here.
        return entry && entry->scope == AttributeCatalogue::Scope::kParagraph ? kTrue : kFalse;
    }
    void TellComposition(const ITextModel*, int32, IComposeAdornments*) const override {}
    void CompositionReset() override {}
};

/// The real value of a table or cell attribute, read from and written to the attribute's own value.
class TableAttrReal : public CPMUnknown<ITableAttrReal>
{
public:
    explicit TableAttrReal(IPMUnknown* boss) : CPMUnknown<ITableAttrReal>(boss) {}
    PMReal Get() const override
    {
        // The value is looked up on the same boss each time. Without an IAttrValue, Get returns 0
        // and Set does nothing.
        InterfacePtr<IAttrValue> value(this, PMIID(IID_IATTRVALUE));
        return value ? value->GetRealValue() : 0.0;
    }
    void Set(PMReal v) override
    {
        InterfacePtr<IAttrValue> value(this, PMIID(IID_IATTRVALUE));
        if (value)
            value->SetRealValue(v);
    }
};

uint32 ValueImplementation(AttrValueType type)
{
    switch (type) {
    case AttrValueType::kBool:
        return kBoolAttrValueImpl;
    case AttrValueType::kInt16:
        return kInt16AttrValueImpl;
    case AttrValueType::kInt32:
        return kInt32AttrValueImpl;
    // kReal and any value outside the enum both fall through to the real implementation.
    case AttrValueType::kReal:
        break;
    }
    return kRealAttrValueImpl;
}

/// Defines one boss class per catalogue entry.
void AtHostStart()
{
    using namespace HostFactories;
    // Implementations are registered before any class names them in DefineClass.
    RegisterPersistent<AttrValue<AttrValueType::kBool>>(kBoolAttrValueImpl);
    RegisterPersistent<AttrValue<AttrValueType::kInt16>>(kInt16AttrValueImpl);
    RegisterPersistent<AttrValue<AttrValueType::kInt32>>(kInt32AttrValueImpl);
    RegisterPersistent<AttrValue<AttrValueType::kReal>>(kRealAttrValueImpl);
    Register<CatalogueAttrReport>(kCatalogueAttrReportImpl);
    Register<TableAttrReal>(kTableAttrRealImpl);
    for (const AttributeCatalogue::Entry& e : AttributeCatalogue::Entries()) {
        // For example, ColumnWidth (kReal, kTable) gets three interfaces. PointSize (kReal,
        // kCharacter) and RowStrokeCountFirst (kInt32, kTable) get two.
        const bool tableReal = e.type == AttrValueType::kReal &&
                               (e.scope == AttributeCatalogue::Scope::kTable || e.scope == AttributeCatalogue::Scope::kCell);
        if (tableReal)
            DefineClass(e.cls, e.name,
                        {{IID_IATTRVALUE, ValueImplementation(e.type)},
                         {IID_IATTRREPORT, kCatalogueAttrReportImpl},
                         {IID_ITABLEATTRREAL, kTableAttrRealImpl}});
        else
            DefineClass(e.cls, e.name,
                        {{IID_IATTRVALUE, ValueImplementation(e.type)}, {IID_IATTRREPORT, kCatalogueAttrReportImpl}});
    }
}

// Adding the hook during static initialization is what makes AtHostStart reachable. The stored
// result exists only so that the call runs.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
