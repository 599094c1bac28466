/*
 * Builds the commands that set graphic attributes on page items and that create colour swatches
 * and gradients, and registers them with the host's object model. The two utility implementations
 * wrap one attribute value in an AttributeBossList, store it with an option and a flag on the
 * apply command's data interface, and hand back the command unprocessed. The swatch command is
 * filled through its own setters, so RunCreateSwatch casts to the concrete class, processes the
 * command against a database and reads the new UID back from its IUIDData. The boss classes these
 * factories create are defined only in RegisterGraphicAttrCommands.
 */
#include "BossObject.h"
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "IGraphicAttrCmdData.h"
#include "IGraphicAttrCmdUtils.h"
#include "IGraphicAttrValue.h"
#include "IGraphicAttributeUtils.h"
#include "GraphicStyleDescriptor.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "SwatchUtils.h"

#include <functional>

namespace {

// Holds the apply command's payload: the attribute list, an option and a flag. Set replaces all
// three together, and the command boss defined below pairs this class with ApplyGraphicAttrCmd.
class GraphicAttrCmdData : public CPMUnknown<IGraphicAttrCmdData>
{
public:
    explicit GraphicAttrCmdData(IPMUnknown* boss) : CPMUnknown<IGraphicAttrCmdData>(boss) {}
    void Set(const AttributeBossList& attrs, int32 option, bool16 flag) override
    {
        fAttrs = attrs;
        fOption = option;
        fFlag = flag;
    }
    const AttributeBossList& GetAttributes() const override { return fAttrs; }
    int32 GetOption() const override { return fOption; }
    bool16 GetFlag() const override { return fFlag; }

private:
    AttributeBossList fAttrs;
    int32 fOption = 0;
    bool16 fFlag = kFalse;
};

/// True when a swatch value fits a database: no swatch, or a swatch there (of the class the value was
/// completed with, when it was).
bool SwatchFits(IDataBase* db, const GraphicValue& v)
{
    // A value that is not a swatch needs no lookup, and neither does a swatch value with an
    // invalid reference, such as the table's default.
    if (v.type != GraphicValueType::kSwatch || !v.ref.IsValid())
        return true;
    InterfacePtr<ISwatch> swatch(db, v.ref, PMIID(IID_ISWATCH));
    return swatch && (!v.refClass.IsValid() || swatch->GetClass() == v.refClass);
}

/// Sets the data's graphic attributes on every item of the item list (each item needs a graphic style).
class ApplyGraphicAttrCmd : public Command
{
public:
    explicit ApplyGraphicAttrCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // The data lives on the same boss as the command. A missing interface, database, item or
        // attribute sets kGraphicAttrError and applies nothing.
        InterfacePtr<IGraphicAttrCmdData> data(this, PMIID(IID_IGRAPHICATTRCMDDATA));
        IDataBase* db = fItemList.GetDataBase();
        if (!data || !db || fItemList.IsEmpty() || data->GetAttributes().IsEmpty())
            return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        const AttributeBossList& attrs = data->GetAttributes();
        // Every attribute is checked before any item is touched. A value without
        // IGraphicAttrValue, or one whose swatch is not in the items' database, leaves all items
        // as they were.
        for (int32 k = 0; k < attrs.CountBosses(); ++k) {
            InterfacePtr<IGraphicAttrValue> value(
                static_cast<IGraphicAttrValue*>(attrs.QueryBossN(k, PMIID(IID_IGRAPHICATTRVALUE))));
            if (!value || !SwatchFits(db, value->GetValue()))
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        }
        // Each item's style receives the whole list at once. An item without a graphic style ends
        // the command with kGraphicAttrError.
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<GraphicStyleDescriptor> style(fItemList.GetRef(i), PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
            if (!style)
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
            style->ApplyAttributes(attrs);
        }
    }
    PMString* CreateName() override { return new PMString("Graphic Attributes", PMString::kDontTranslateDuringCall); }
};

/// Makes a colour swatch or a gradient in the item list's database and lists it; the UID data names it.
class CreateSwatchCmd : public Command
{
public:
    explicit CreateSwatchCmd(IPMUnknown* boss) : Command(boss) {}

    // Whichever of SetColor and SetGradient is called last decides what Do makes. Each setter
    // flips fGradient and leaves the other's data in place.
    void SetColor(const PMString& name, const std::vector<PMReal>& components)
    {
        fName = name;
        fComponents = components;
        fGradient = false;
    }
    void SetGradient(const PMString& name, IGradient::Type type, const std::vector<IGradient::Stop>& stops)
    {
        fName = name;
        fType = type;
        fStops = stops;
        fGradient = true;
    }

protected:
    void Do() override
    {
        IDataBase* db = fItemList.GetDataBase();
        InterfacePtr<ISwatchList> list(SwatchUtils::QuerySwatchList(db));
        // Rejects a missing swatch list, an empty name, a name the list already holds and a
        // gradient without stops, all before any UID is made.
        if (!list || fName.IsEmpty() || list->FindByName(fName).IsValid() || (fGradient && fStops.empty()))
            return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        // Each gradient stop must name a colour swatch of this database. For a colour swatch the
        // test never fires, because fGradient is false.
        for (const IGradient::Stop& stop : fStops)
            if (fGradient && db->GetClass(stop.color) != ClassID(kColorSwatchBoss))
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        // The new object's class follows fGradient, and ISwatch is queried on it so its name can
        // be set.
        const UID uid = db->NewUID(ClassID(fGradient ? kGradientBoss : kColorSwatchBoss));
        InterfacePtr<ISwatch> swatch(db, uid, PMIID(IID_ISWATCH));
        if (!swatch)
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        // A gradient gets an empty component list, because its colours come from the stops set
        // just after.
        swatch->Set(fName, fGradient ? std::vector<PMReal>() : fComponents);
        if (fGradient) {
            InterfacePtr<IGradient> gradient(swatch, PMIID(IID_IGRADIENT));
            gradient->Set(fType, fStops);
        }
        // The swatch is listed only after its name and contents are set. The UID is then left in
        // IUIDData, where RunCreateSwatch reads it back.
        list->AddSwatch(uid);
        InterfacePtr<IUIDData> result(this, PMIID(IID_IUIDDATA));
        if (result)
            result->Set(db, uid);
    }
    PMString* CreateName() override { return new PMString("New Swatch", PMString::kDontTranslateDuringCall); }

private:
    PMString fName;
    std::vector<PMReal> fComponents;
    bool fGradient = false;
    IGradient::Type fType = IGradient::kLinear;
    std::vector<IGradient::Stop> fStops;
};

/// A new apply command for one attribute (or null).
ICommand* NewApplyCommand(IPMUnknown* attr, const UIDList* items, int32 option, bool16 flag)
{
    // A null attribute gives a null command, so callers can pass the result of a failed
    // NewAttribute straight through.
    if (!attr)
        return nullptr;
    ICommand* cmd = CmdUtils::CreateCommand(ClassID(kApplyGraphicAttrCmdBoss));
    InterfacePtr<IGraphicAttrCmdData> data(cmd, PMIID(IID_IGRAPHICATTRCMDDATA));
    // A created command without IGraphicAttrCmdData is released here so no reference is left
    // behind. Otherwise the caller receives the reference CreateCommand returned.
    if (!data) {
        if (cmd)
            cmd->Release();
        return nullptr;
    }
    AttributeBossList attrs;
    attrs.ApplyAttribute(attr);
    data->Set(attrs, option, flag);
    // Items may also be set later with SetItemList; ApplyGraphicAttrCmd::Do fails if the list is
    // still empty when it runs.
    if (items)
        cmd->SetItemList(*items);
    return cmd;
}

/// A new attribute of a class holding a value; null when the class is not in the table or the value is of
/// another type.
IGraphicAttrValue* NewAttribute(ClassID cls, const GraphicValue& value)
{
    // Classes outside GraphicAttributeTable are refused before anything is created.
    if (!GraphicAttributeTable::Find(cls))
        return nullptr;
    IGraphicAttrValue* attr = CreateObject2<IGraphicAttrValue>(cls);
    // When SetValue returns false, the fresh object is released and null is returned, so the
    // caller never holds a half-set attribute.
    if (attr && !attr->SetValue(value)) {
        attr->Release();
        return nullptr;
    }
    return attr;
}

class GraphicAttributeUtils : public CPMUnknown<IGraphicAttributeUtils>
{
public:
    explicit GraphicAttributeUtils(IPMUnknown* boss) : CPMUnknown<IGraphicAttributeUtils>(boss) {}

    ErrorCode GetValue(ClassID cls, GraphicValue* out, const GraphicStyleDescriptor* d) const override
    {
        // Both pointers must be non-null. kGraphicAttrError also covers a descriptor that holds no
        // value for the class.
        return out && d && d->GetValue(cls, *out) ? ErrorCode(kSuccess) : ErrorCode(kGraphicAttrError);
    }
    ICommand* CreateValueCommand(ClassID cls, const GraphicValue& value, const UIDList* items, int32 option,
                                 bool16 flag) const override
    {
        // The InterfacePtr drops this reference once NewApplyCommand has put the attribute into
        // the command's list.
        InterfacePtr<IGraphicAttrValue> attr(NewAttribute(cls, value));
        return NewApplyCommand(attr, items, option, flag);
    }
    ISwatch* QueryStrokeRenderingObject(const GraphicStyleDescriptor* d) const override
    {
        return Rendering(d, ClassID(GraphicAttributeTable::kStrokeRendering));
    }
    ISwatch* QueryFillRenderingObject(const GraphicStyleDescriptor* d) const override
    {
        return Rendering(d, ClassID(GraphicAttributeTable::kFillRendering));
    }

private:
    // Shared by the stroke and fill queries. It reads the rendering attribute's swatch UID from
    // the descriptor and instantiates it as ISwatch in the descriptor's own database. It returns
    // null for no descriptor, no value or an invalid UID.
    static ISwatch* Rendering(const GraphicStyleDescriptor* d, ClassID cls)
    {
        GraphicValue v;
        if (!d || !d->GetValue(cls, v) || !v.ref.IsValid())
            return nullptr;
        IDataBase* db = ::GetDataBase(d);
        return db ? static_cast<ISwatch*>(db->Instantiate(v.ref, PMIID(IID_ISWATCH))) : nullptr;
    }
};

class GraphicAttrCmdUtils : public CPMUnknown<IGraphicAttrCmdUtils>
{
public:
    explicit GraphicAttrCmdUtils(IPMUnknown* boss) : CPMUnknown<IGraphicAttrCmdUtils>(boss) {}

    ICommand* CreateRenderingObjectCommand(ClassID attrClass, ClassID renderingClass, UID swatch,
                                           const UIDList* items, bool16 flag1, bool16 flag2) const override
    {
        // Only the fill and stroke rendering attributes take a swatch this way; any other class
        // gives null.
        if (attrClass != ClassID(kGraphicStyleFillRenderingAttrBoss) &&
            attrClass != ClassID(kGraphicStyleStrokeRenderingAttrBoss))
            return nullptr;
        GraphicValue v = GraphicValue::Swatch(swatch);
        // Setting refClass makes SwatchFits in ApplyGraphicAttrCmd also require that the swatch's
        // class be renderingClass.
        v.refClass = renderingClass;
        InterfacePtr<IGraphicAttrValue> attr(NewAttribute(attrClass, v));
        // flag1 becomes the option (kTrue gives 1, kFalse gives 0), while flag2 passes through as
        // the command's flag.
        return NewApplyCommand(attr, items, flag1 ? 1 : 0, flag2);
    }
    ICommand* CreateApplyAttributeCommand(const IPMUnknown* attr, const UIDList* items, int32 option,
                                          bool16 flag) const override
    {
        // attr may be any boss. Without IGraphicAttrValue there is nothing to apply, and null is
        // returned.
        InterfacePtr<IGraphicAttrValue> value(attr, PMIID(IID_IGRAPHICATTRVALUE));
        if (!value)
            return nullptr;
        // The command is given the object CloneBoss returns, not attr itself. A null clone gives a
        // null command through NewApplyCommand.
        InterfacePtr<IGraphicAttrValue> copy(
            static_cast<IGraphicAttrValue*>(PersistUtils::CloneBoss(value, PMIID(IID_IGRAPHICATTRVALUE))));
        return NewApplyCommand(copy, items, option, flag);
    }
};

UID RunCreateSwatch(IDataBase* db, const std::function<void(CreateSwatchCmd*)>& fill)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCreateSwatchCmdBoss)));
    // The setters exist only on CreateSwatchCmd, so the concrete class is reached by cast. A boss
    // built on another implementation gives kInvalidUID.
    auto* create = dynamic_cast<CreateSwatchCmd*>(cmd.get());
    if (!create || !db)
        return kInvalidUID;
    fill(create);
    // An item list holding only this database and no items is how Do learns where to make the
    // swatch.
    cmd->SetItemList(UIDList(db));
    // Every failure, including a duplicate name, is reported as kInvalidUID rather than as an
    // error code.
    if (CmdUtils::ProcessCommand(cmd) != kSuccess)
        return kInvalidUID;
    InterfacePtr<IUIDData> result(cmd, PMIID(IID_IUIDDATA));
    return result ? result->GetItem() : kInvalidUID;
}

} // namespace

void RegisterGraphicAttrCommands()
{
    using namespace HostFactories;
    // The implementations are registered first because the DefineClass and AddInterfaceToClass
    // calls below refer to them by ID.
    Register<GraphicAttrCmdData>(kGraphicAttrCmdDataImpl);
    Register<ApplyGraphicAttrCmd>(kApplyGraphicAttrCmdImpl);
    Register<CreateSwatchCmd>(kCreateSwatchCmdImpl);
    Register<GraphicAttributeUtils>(kGraphicAttributeUtilsImpl);
    Register<GraphicAttrCmdUtils>(kGraphicAttrCmdUtilsImpl);
    DefineClass(kApplyGraphicAttrCmdBoss, "kApplyGraphicAttrCmdBoss",
                {{IID_ICOMMAND, kApplyGraphicAttrCmdImpl}, {IID_IGRAPHICATTRCMDDATA, kGraphicAttrCmdDataImpl}});
    // IUIDData uses the shared kUIDDataImpl, and CreateSwatchCmd::Do leaves the new UID there.
    DefineClass(kCreateSwatchCmdBoss, "kCreateSwatchCmdBoss",
                {{IID_ICOMMAND, kCreateSwatchCmdImpl}, {IID_IUIDDATA, kUIDDataImpl}});
    ObjectModel& om = ObjectModel::Instance();
    // Both utility interfaces are added to kUtilsBoss, so callers obtain them from that boss.
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IGRAPHICATTRIBUTEUTILS),
                           ImplementationID(kGraphicAttributeUtilsImpl));
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IGRAPHICATTRCMDUTILS),
                           ImplementationID(kGraphicAttrCmdUtilsImpl));
}

namespace SwatchUtils {

UID CreateColorSwatch(IDataBase* db, const PMString& name, const std::vector<PMReal>& components)
{
    // Returns the new colour swatch's UID, or kInvalidUID when the command fails, for example on a
    // name the list already holds.
    return RunCreateSwatch(db, [&](CreateSwatchCmd* cmd) { cmd->SetColor(name, components); });
}

UID CreateGradient(IDataBase* db, const PMString& name, IGradient::Type type, const std::vector<IGradient::Stop>& stops)
{
    // Works the same way for a gradient; each stop's colour must already be a colour swatch in db.
    return RunCreateSwatch(db, [&](CreateSwatchCmd* cmd) { cmd->SetGradient(name, type, stops); });
}

} // namespace SwatchUtils
