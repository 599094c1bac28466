/*
 * Reads and writes transparency attributes in items' graphic styles, keyed by table keys that join
 * an attribute id with a scope. ApplyTransparencyCmd is the common writer: TransparencyUtils
 * builds its list of key and value pairs, either by copying one kind of attribute from a source
 * style or from caller records, and can have it clear each affected kind first.
 * ResetTransparencyCmd serves three command classes and chooses its reset data and the attributes
 * it sets by the class it runs in. The readers take object-scope values directly from a
 * descriptor, and AttributeValueUtils gives the table's defaults.
 */
#include "BossObject.h"
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "GraphicStyleDescriptor.h"
#include "IAttributeValueUtils.h"
#include "IGraphicStyleLookup.h"
#include "ITransparencyResetData.h"
#include "ITransparencyUtils.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"

#include <set>

namespace GAT = GraphicAttributeTable;

namespace {

bool ValueFits(int32 key, const GraphicValue& v)
{
    // True only when the key is in the table and the value has the entry's type; the command and
    // WriteValues both depend on this check.
    const GAT::TransparencyEntry* e = GAT::FindKey(key);
    return e && e->type == v.type;
}

/// Writes transparency values to every item of the item list (each needs a graphic style); swatch values
/// must name swatches of the items' database.
class ApplyTransparencyCmd : public Command
{
public:
    explicit ApplyTransparencyCmd(IPMUnknown* boss) : Command(boss) {}

    void Set(const std::vector<std::pair<int32, GraphicValue>>& values, bool resetKinds)
    {
        fValues = values;
        fResetKinds = resetKinds;
    }

protected:
    void Do() override
    {
        IDataBase* db = fItemList.GetDataBase();
        // Validation of the item list, the values and the swatch references comes before any item
        // is written. A swatch value with an invalid ref is not checked further.
        if (!db || fItemList.IsEmpty() || fValues.empty())
            return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        // The set keeps each (kind, scope) pair once, so with resetKinds each kind is cleared only
        // once per item, even when several values share it.
        std::set<std::pair<int32, int32>> kinds; // (kind, scope)
        for (const auto& kv : fValues) {
            const GraphicValue& v = kv.second;
            if (!ValueFits(kv.first, v))
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
            if (v.type == GraphicValueType::kSwatch && v.ref.IsValid()) {
                InterfacePtr<IPMUnknown> swatch(db, v.ref, PMIID(IID_ISWATCH));
                if (!swatch)
                    return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
            }
            kinds.insert({GAT::FindTransparency(GAT::KeyID(kv.first))->kind, GAT::KeyScope(kv.first)});
        }
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<GraphicStyleDescriptor> style(fItemList.GetRef(i), PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
            if (!style)
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
            // Clearing comes before setting, so the new values remain and the other attributes of
            // those kinds end up cleared.
            if (fResetKinds)
                for (const auto& ks : kinds)
                    style->ClearTransparencyKind(ks.first, ks.second);
            style->SetTransparencyValues(fValues);
        }
    }
    PMString* CreateName() override { return new PMString("Transparency", PMString::kDontTranslateDuringCall); }

private:
    std::vector<std::pair<int32, GraphicValue>> fValues;
    bool fResetKinds = false;
};

class TransparencyResetData : public CPMUnknown<ITransparencyResetData>
{
public:
    explicit TransparencyResetData(IPMUnknown* boss) : CPMUnknown<ITransparencyResetData>(boss) {}
    void SetOpacity(PMReal opacity) override { fOpacity = opacity; }
    void SetMode(int32 mode) override { fMode = mode; }
    void SetScope(int32 scope) override { fScope = scope; }
    void SetResetOthers(int32 reset) override { fReset = reset; }
    PMReal GetOpacity() const override { return fOpacity; }
    int32 GetMode() const override { return fMode; }
    int32 GetScope() const override { return fScope; }
    int32 GetResetOthers() const override { return fReset; }

private:
    // Defaults are opacity 100, mode 0, object scope and no reset of other attributes. The setters
    // store values without checks; ResetTransparencyCmd checks the scope.
    PMReal fOpacity = 100;
    int32 fMode = 0;
    int32 fScope = GAT::kObjectScope;
    int32 fReset = 0;
};

/// Sets the object transparency (blend mode and opacity), the drop shadow's mode or the feather's mode of
/// the items, by the command's class, from its reset data.
class ResetTransparencyCmd : public Command
{
public:
    explicit ResetTransparencyCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // One implementation serves three classes. The class decides which reset data interface is
        // read: object transparency for any class other than the drop-shadow and feather ones.
        const ClassID cls = BossObject::FromInterface(this)->GetClass();
        const PMIID iid = cls == ClassID(kResetDropShadowCmdBoss) ? PMIID(IID_IDROPSHADOWRESETDATA)
                          : cls == ClassID(kResetFeatherCmdBoss)  ? PMIID(IID_IFEATHERRESETDATA)
                                                                  : PMIID(IID_IOBJECTTRANSPARENCYRESETDATA);
        InterfacePtr<ITransparencyResetData> data(this, iid);
        const int32 scope = data ? data->GetScope() : 0;
        // The scope must lie between kObjectScope and kTextScope inclusive; otherwise no item is
        // written.
        if (!data || fItemList.IsEmpty() || scope < GAT::kObjectScope || scope > GAT::kTextScope)
            return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        // The kind numbers match the ones CopyKind receives: 0 for object transparency, 1 for drop
        // shadow and 2 for feather.
        int32 kind = 0;
        std::vector<std::pair<int32, GraphicValue>> values;
        if (cls == ClassID(kResetDropShadowCmdBoss)) {
            kind = 1;
            values.push_back({GAT::MakeKey(GAT::kDropShadowMode, scope), GraphicValue::Int32(data->GetMode())});
        } else if (cls == ClassID(kResetFeatherCmdBoss)) {
            kind = 2;
            values.push_back({GAT::MakeKey(GAT::kFeatherMode, scope), GraphicValue::Int32(data->GetMode())});
        } else {
            // Object transparency writes both the blend mode and the opacity; the other two
            // commands write only their mode.
            values.push_back({GAT::MakeKey(GAT::kBlendMode, scope), GraphicValue::Int32(data->GetMode())});
            values.push_back({GAT::MakeKey(GAT::kOpacity, scope), GraphicValue::Real(data->GetOpacity())});
        }
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<GraphicStyleDescriptor> style(fItemList.GetRef(i), PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
            if (!style)
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
            // With reset-others set, the whole kind in that scope is cleared first, so only the
            // values written here remain for it.
            if (data->GetResetOthers())
                style->ClearTransparencyKind(kind, scope);
            style->SetTransparencyValues(values);
        }
    }
    PMString* CreateName() override { return new PMString("Transparency", PMString::kDontTranslateDuringCall); }
};

class TransparencyUtils : public CPMUnknown<ITransparencyUtils>
{
public:
    explicit TransparencyUtils(IPMUnknown* boss) : CPMUnknown<ITransparencyUtils>(boss) {}

    int32 GetBlendMode(const GraphicStyleDescriptor* d) const override { return Object(d, GAT::kBlendMode).i1; }
    PMReal GetOpacity(const GraphicStyleDescriptor* d) const override
    {
        // GetOpacity returns 0 for a null descriptor.
        return d ? Object(d, GAT::kOpacity).x : 0;
    }
    int32 GetDropShadowMode(const GraphicStyleDescriptor* d) const override
    {
        return Object(d, GAT::kDropShadowMode).i1;
    }
    int32 GetFeatherMode(const GraphicStyleDescriptor* d) const override { return Object(d, GAT::kFeatherMode).i1; }

    ErrorCode CopyObjectTransparency(const IGraphicStyleLookup* s, const UIDList& t, int32 scope) const override
    {
        return CopyKind(s, t, 0, scope);
    }
    ErrorCode CopyDropShadow(const IGraphicStyleLookup* s, const UIDList& t, int32 scope) const override
    {
        return CopyKind(s, t, 1, scope);
    }
    ErrorCode CopyFeather(const IGraphicStyleLookup* s, const UIDList& t, int32 scope) const override
    {
        return CopyKind(s, t, 2, scope);
    }

    int32 MakeKey(int32 id, int32 scope) const override { return GAT::MakeKey(id, scope); }
    int32 GetValueKind(int32 key) const override
    {
        // Returns -1 for a key outside the table; otherwise the entry's value type as an integer,
        // the same numbering that ReadValue stores in record kind.
        const GAT::TransparencyEntry* e = GAT::FindKey(key);
        return e ? static_cast<int32>(e->type) : -1;
    }
    ErrorCode ReadValue(int32 key, Record* record, const GraphicStyleDescriptor* d) const override
    {
        // On failure the record's key and kind are left as they were.
        if (!record || !d || !d->GetTransparencyValue(key, record->value))
            return kGraphicAttrError;
        record->key = key;
        record->kind = static_cast<int32>(record->value.type);
        return kSuccess;
    }
    ErrorCode WriteValues(const std::vector<Record>& records, const UIDList& targets, int32 resetKinds,
                          int32 scope) const override
    {
        std::vector<std::pair<int32, GraphicValue>> values;
        for (const Record& r : records) {
            // A non-zero scope moves each record to that scope and keeps its attribute id; scope 0
            // keeps the record's own key. Each record's kind must equal its value's type, and one
            // bad record fails the call before any command is created.
            const int32 key = scope ? GAT::MakeKey(GAT::KeyID(r.key), scope) : r.key;
            if (!ValueFits(key, r.value) || r.kind != static_cast<int32>(r.value.type))
                return kGraphicAttrError;
            values.push_back({key, r.value});
        }
        return Apply(values, targets, resetKinds != 0);
    }

private:
    static GraphicValue Object(const GraphicStyleDescriptor* d, int32 id)
    {
        // Starting from Int32(0) means a null descriptor or a missing value still gives a value of
        // that type.
        GraphicValue v = GraphicValue::Int32(0);
        if (d)
            d->GetTransparencyValue(GAT::MakeKey(id, GAT::kObjectScope), v);
        return v;
    }

    static ErrorCode Apply(const std::vector<std::pair<int32, GraphicValue>>& values, const UIDList& targets,
                           bool resetKinds)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kApplyTransparencyCmdBoss)));
        auto* apply = dynamic_cast<ApplyTransparencyCmd*>(cmd.get());
        // Set is reachable only through ApplyTransparencyCmd, so a class whose command is of
        // another type fails with kFailure.
        if (!apply)
            return kFailure;
        apply->Set(values, resetKinds);
        cmd->SetItemList(targets);
        return CmdUtils::ProcessCommand(cmd);
    }

    /// Every attribute of a kind in a scope, as the source has it (its own or the default), written with
    /// the kind reset first so that the targets end up equal to the source there.
    static ErrorCode CopyKind(const IGraphicStyleLookup* source, const UIDList& targets, int32 kind, int32 scope)
    {
        InterfacePtr<GraphicStyleDescriptor> style(source, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        if (!style)
            return kGraphicAttrError;
        std::vector<std::pair<int32, GraphicValue>> values;
        for (const GAT::TransparencyEntry& e : GAT::TransparencyEntries()) {
            GraphicValue v;
            const int32 key = GAT::MakeKey(e.id, scope);
            // Entries of other kinds, zero keys and attributes the source gives no value for are
            // left out; if nothing remains, the copy fails.
            if (e.kind == kind && key && style->GetTransparencyValue(key, v))
                values.push_back({key, v});
        }
        if (values.empty())
            return kGraphicAttrError;
        // resetKinds is true here, so the targets also lose attributes of this kind that the
        // source did not supply.
        return Apply(values, targets, true);
    }
};

class AttributeValueUtils : public CPMUnknown<IAttributeValueUtils>
{
public:
    explicit AttributeValueUtils(IPMUnknown* boss) : CPMUnknown<IAttributeValueUtils>(boss) {}

    ErrorCode GetDefaultValue(int32 key, GraphicValue* value) const override
    {
        const GAT::TransparencyEntry* e = GAT::FindKey(key);
        // Fails for a null out pointer or a key outside the table; otherwise stores the table's
        // default for the entry.
        if (!value || !e)
            return kGraphicAttrError;
        *value = GAT::DefaultValue(*e);
        return kSuccess;
    }
};

void AtHostStart()
{
    using namespace HostFactories;
    Register<ApplyTransparencyCmd>(kApplyTransparencyCmdImpl);
    Register<ResetTransparencyCmd>(kResetTransparencyCmdImpl);
    Register<TransparencyResetData>(kResetTransparencyDataImpl);
    Register<TransparencyUtils>(kTransparencyUtilsImpl);
    Register<AttributeValueUtils>(kAttributeValueUtilsImpl);
    DefineClass(kApplyTransparencyCmdBoss, "kApplyTransparencyCmdBoss", {{IID_ICOMMAND, kApplyTransparencyCmdImpl}});
    // The three reset command classes share one command implementation and one data
    // implementation, each under its own reset data interface ID. That ID is what lets
    // ResetTransparencyCmd::Do tell the classes apart.
    DefineClass(kResetObjectTransparencyCmdBoss, "kResetObjectTransparencyCmdBoss",
                {{IID_ICOMMAND, kResetTransparencyCmdImpl},
                 {IID_IOBJECTTRANSPARENCYRESETDATA, kResetTransparencyDataImpl}});
    DefineClass(kResetDropShadowCmdBoss, "kResetDropShadowCmdBoss",
                {{IID_ICOMMAND, kResetTransparencyCmdImpl}, {IID_IDROPSHADOWRESETDATA, kResetTransparencyDataImpl}});
    DefineClass(kResetFeatherCmdBoss, "kResetFeatherCmdBoss",
                {{IID_ICOMMAND, kResetTransparencyCmdImpl}, {IID_IFEATHERRESETDATA, kResetTransparencyDataImpl}});
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ITRANSPARENCYUTILS),
                                                ImplementationID(kTransparencyUtilsImpl));
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IATTRIBUTEVALUEUTILS),
                                                ImplementationID(kAttributeValueUtilsImpl));
}

const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
