#pragma once
#include "IPMStream.h"
#include "UID.h"

#include <vector>

/// The types of graphic values. The numbers are the value kinds that the transparency utilities report.
enum class GraphicValueType : int32 {
    kBool = 0,
    kInt32 = 1,
    kReal = 2,
    /// A reference to a swatch (a colour or a gradient) of the item's database.
    kSwatch = 3,
    kPoint = 4,
    kInt32Pair = 5,
    kRealList = 6,
};

/// One graphic value of any type; only the fields of its type count.
struct PUBLIC_DECL GraphicValue
{
    GraphicValueType type = GraphicValueType::kReal;
    bool16 b = kFalse;
    int32 i1 = 0, i2 = 0;
    PMReal x = 0, y = 0;
    /// kSwatch: the swatch and, once completed, its class.
    UID ref;
    ClassID refClass;
    std::vector<PMReal> list;

    static GraphicValue Bool(bool16 v);
    static GraphicValue Int32(int32 v);
    static GraphicValue Real(PMReal v);
    static GraphicValue Swatch(UID v);
    static GraphicValue Point(PMReal px, PMReal py);
    static GraphicValue Int32Pair(int32 a, int32 b);
    static GraphicValue RealList(const std::vector<PMReal>& v);

    /// Transfers the fields of its type (a swatch as a reference, so that copies map it).
    void ReadWrite(IPMStream* s);
    /// Same type and same fields of that type (reals exactly).
    bool operator==(const GraphicValue& other) const;
    bool operator!=(const GraphicValue& other) const { return !(*this == other); }
};
