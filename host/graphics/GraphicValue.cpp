/*
 * Builds and stores GraphicValue, a tagged value whose type says which fields count. Each factory
 * sets the type and only that type's fields, leaving the rest at their defaults. ReadWrite
 * transfers an int32 type tag followed by those fields. Equality compares only the fields of the
 * shared type.
 */
#include "GraphicValue.h"

GraphicValue GraphicValue::Bool(bool16 v)
{
    GraphicValue g;
    g.type = GraphicValueType::kBool;
    // Any non-zero input is stored as kTrue.
    g.b = v ? kTrue : kFalse;
    return g;
}

GraphicValue GraphicValue::Int32(int32 v)
{
    GraphicValue g;
    g.type = GraphicValueType::kInt32;
    g.i1 = v;
    return g;
}

GraphicValue GraphicValue::Real(PMReal v)
{
    GraphicValue g;
    g.type = GraphicValueType::kReal;
    g.x = v;
    return g;
}

GraphicValue GraphicValue::Swatch(UID v)
{
    GraphicValue g;
    g.type = GraphicValueType::kSwatch;
    g.ref = v;
    return g;
}

GraphicValue GraphicValue::Point(PMReal px, PMReal py)
{
    GraphicValue g;
    g.type = GraphicValueType::kPoint;
    g.x = px;
    g.y = py;
    return g;
}

GraphicValue GraphicValue::Int32Pair(int32 a, int32 b)
{
    GraphicValue g;
    g.type = GraphicValueType::kInt32Pair;
    g.i1 = a;
    g.i2 = b;
    return g;
}

GraphicValue GraphicValue::RealList(const std::vector<PMReal>& v)
{
    GraphicValue g;
    g.type = GraphicValueType::kRealList;
    g.list = v;
    return g;
}

void GraphicValue::ReadWrite(IPMStream* s)
{
    int32 t = static_cast<int32>(type);
    s->XferInt32(t);
    // On reading, a tag outside 0 through 6 becomes kReal, so the following bytes are read as one
    // real.
    if (s->IsReading())
        type = t >= 0 && t <= static_cast<int32>(GraphicValueType::kRealList) ? GraphicValueType(t)
                                                                              : GraphicValueType::kReal;
    switch (type) {
    case GraphicValueType::kBool:
        s->XferBool(b);
        break;
    case GraphicValueType::kInt32:
        s->XferInt32(i1);
        break;
    case GraphicValueType::kReal:
        s->XferReal(x);
        break;
    case GraphicValueType::kSwatch: {
        // The swatch goes as a reference so object copying can map it to another database.
        uint32 id = ref.Get();
        s->XferReference(id);
        ref = UID(id);
        break;
    }
    case GraphicValueType::kPoint:
        s->XferReal(x);
        s->XferReal(y);
        break;
    case GraphicValueType::kInt32Pair:
        s->XferInt32(i1);
        s->XferInt32(i2);
        break;
    case GraphicValueType::kRealList: {
        int32 n = static_cast<int32>(list.size());
        s->XferInt32(n);
        if (s->IsReading()) {
            list.clear();
            // Reading keeps at most 4096 entries and stops once the stream is no longer good.
            for (int32 k = 0; k < n && k < 4096 && s->GetStreamState() == IPMStream::kGood; ++k) {
                PMReal v = 0;
                s->XferReal(v);
                list.push_back(v);
            }
        } else {
            for (PMReal& v : list)
                s->XferReal(v);
        }
        break;
    }
    }
}

// refClass is not compared, so a completed and an uncompleted swatch value with the same reference
// are equal.
bool GraphicValue::operator==(const GraphicValue& o) const
{
    if (type != o.type)
        return false;
    switch (type) {
    case GraphicValueType::kBool:
        // Booleans compare by truth, so any two non-zero values are equal.
        return (b != 0) == (o.b != 0);
    case GraphicValueType::kInt32:
        return i1 == o.i1;
    case GraphicValueType::kReal:
        return x == o.x;
    case GraphicValueType::kSwatch:
        return ref == o.ref;
    case GraphicValueType::kPoint:
        return x == o.x && y == o.y;
    case GraphicValueType::kInt32Pair:
        return i1 == o.i1 && i2 == o.i2;
    case GraphicValueType::kRealList:
        return list == o.list;
    }
    // Reached only for a type value outside the enumerators.
    return false;
}
