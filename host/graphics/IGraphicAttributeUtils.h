#pragma once
#include "GraphicAttributeTable.h"
#include "ICommand.h"
#include "ISwatch.h"

class GraphicStyleDescriptor;

/// Reading graphic attributes from an item's style and making the commands that set them, for every class
/// of the graphic attribute table (on the utilities boss). A getter gives the item's value or the default
/// and returns 0, or kGraphicAttrError for a class outside the table, a value of another type or no
/// descriptor. A creator returns a new command (one reference) that sets the value on every item of the
/// list, or null for a class outside the table or a value of another type. Its two trailing arguments are
/// the caller's options; they are kept on the command's data and change nothing of the value.
class IGraphicAttributeUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRAPHICATTRIBUTEUTILS);

    virtual ErrorCode GetValue(ClassID cls, GraphicValue* out, const GraphicStyleDescriptor* descriptor) const = 0;
    virtual ICommand* CreateValueCommand(ClassID cls, const GraphicValue& value, const UIDList* items,
                                         int32 option = 0, bool16 flag = kFalse) const = 0;

    // Typed getters and creators over GetValue and CreateValueCommand.
    ErrorCode GetBool(ClassID cls, bool16* out, const GraphicStyleDescriptor* d) const
    {
        return Get(cls, GraphicValueType::kBool, d, [out](const GraphicValue& v) { *out = v.b; });
    }
    ErrorCode GetInt32(ClassID cls, int32* out, const GraphicStyleDescriptor* d) const
    {
        return Get(cls, GraphicValueType::kInt32, d, [out](const GraphicValue& v) { *out = v.i1; });
    }
    ErrorCode GetReal(ClassID cls, PMReal* out, const GraphicStyleDescriptor* d) const
    {
        return Get(cls, GraphicValueType::kReal, d, [out](const GraphicValue& v) { *out = v.x; });
    }
    /// A swatch reference as the UID's number.
    ErrorCode GetSwatchUID(ClassID cls, int32* out, const GraphicStyleDescriptor* d) const
    {
        return Get(cls, GraphicValueType::kSwatch, d,
                   [out](const GraphicValue& v) { *out = static_cast<int32>(v.ref.Get()); });
    }
    ErrorCode GetPoint(ClassID cls, PMReal* x, PMReal* y, const GraphicStyleDescriptor* d) const
    {
        return Get(cls, GraphicValueType::kPoint, d, [x, y](const GraphicValue& v) {
            *x = v.x;
            *y = v.y;
        });
    }
    ErrorCode GetInt32Pair(ClassID cls, int32* a, int32* b, const GraphicStyleDescriptor* d) const
    {
        return Get(cls, GraphicValueType::kInt32Pair, d, [a, b](const GraphicValue& v) {
            *a = v.i1;
            *b = v.i2;
        });
    }
    ICommand* CreateBoolCommand(ClassID cls, bool16 v, const UIDList* items, int32 option = 0, bool16 flag = kFalse) const
    {
        return CreateValueCommand(cls, GraphicValue::Bool(v), items, option, flag);
    }
    ICommand* CreateInt32Command(ClassID cls, int32 v, const UIDList* items, int32 option = 0, bool16 flag = kFalse) const
    {
        return CreateValueCommand(cls, GraphicValue::Int32(v), items, option, flag);
    }
    ICommand* CreateRealCommand(ClassID cls, PMReal v, const UIDList* items, int32 option = 0, bool16 flag = kFalse) const
    {
        return CreateValueCommand(cls, GraphicValue::Real(v), items, option, flag);
    }
    ICommand* CreateSwatchCommand(ClassID cls, int32 uid, const UIDList* items, int32 option = 0, bool16 flag = kFalse) const
    {
        return CreateValueCommand(cls, GraphicValue::Swatch(UID(static_cast<uint32>(uid))), items, option, flag);
    }
    ICommand* CreatePointCommand(ClassID cls, PMReal x, PMReal y, const UIDList* items, int32 option = 0,
                                 bool16 flag = kFalse) const
    {
        return CreateValueCommand(cls, GraphicValue::Point(x, y), items, option, flag);
    }
    ICommand* CreateInt32PairCommand(ClassID cls, int32 a, int32 b, const UIDList* items, int32 option = 0,
                                     bool16 flag = kFalse) const
    {
        return CreateValueCommand(cls, GraphicValue::Int32Pair(a, b), items, option, flag);
    }

    /// The swatch an item's stroke or fill is painted with (one reference), or null when it has none.
    virtual ISwatch* QueryStrokeRenderingObject(const GraphicStyleDescriptor* descriptor) const = 0;
    virtual ISwatch* QueryFillRenderingObject(const GraphicStyleDescriptor* descriptor) const = 0;

private:
    template <class F>
    ErrorCode Get(ClassID cls, GraphicValueType type, const GraphicStyleDescriptor* d, F take) const
    {
        GraphicValue v;
        const ErrorCode error = GetValue(cls, &v, d);
        if (error != kSuccess)
            return error;
        if (v.type != type)
            return kGraphicAttrError;
        take(v);
        return kSuccess;
    }
};
