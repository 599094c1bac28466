/*
 * Holds the host's static tables of graphic and transparency attributes and the lookups over them.
 * Each table is built on first call as a function-local static and never modified afterwards, so
 * the maps in Find and FindTransparency can keep pointers into it. The transparency table is
 * written out for transparency, drop shadow and feather, then extended by AddEffect for seven
 * further effects. The names of those effects are generated into a string store that outlives the
 * table. Transparency attributes are addressed per scope through keys that pack a scope above an
 * ID, and FindKey accepts only keys that MakeKey would produce.
 */
#include "GraphicAttributeTable.h"

#include <deque>
#include <map>
#include <string>

namespace GraphicAttributeTable {

const std::vector<Entry>& Entries()
{
    using T = GraphicValueType;
    /// Class, name, type, default.
    static const std::vector<Entry> entries = {
        // Stroke
        {kStrokeWeight, "StrokeWeight", T::kReal, 1.0, 0},
        {kStrokeRendering, "StrokeRendering", T::kSwatch, 0, 0},
        {kStrokeTint, "StrokeTint", T::kReal, 100.0, 0},
        {0x6E42, "CornerSize1", T::kReal, 12.0, 0},
        {0x6E43, "CornerSize2", T::kReal, 12.0, 0},
        {0x6E44, "CornerSize3", T::kReal, 12.0, 0},
        {0x6E45, "CornerSize4", T::kReal, 12.0, 0},
        {kStrokeOverprint, "StrokeOverprint", T::kBool, 0, 0},
        {kMiterLimit, "MiterLimit", T::kReal, 4.0, 0},
        {kEndCap, "EndCap", T::kInt32, 0, 0},
        {kEndJoin, "EndJoin", T::kInt32, 0, 0},
        {kGapRendering, "GapRendering", T::kSwatch, 0, 0},
        {kGapTint, "GapTint", T::kReal, 100.0, 0},
        {kGapOverprint, "GapOverprint", T::kBool, 0, 0},
        {kStrokeAlignment, "StrokeAlignment", T::kInt32, 0, 0},
        {kStrokeType, "StrokeType", T::kInt32Pair, 0, 0},
        {kLineStart, "LineStart", T::kInt32, 0, 0},
        {kLineEnd, "LineEnd", T::kInt32, 0, 0},
        {kLineStartScale, "LineStartScale", T::kReal, 100.0, 0},
        {kLineEndScale, "LineEndScale", T::kReal, 100.0, 0},
        {kLineEndAlignment, "LineEndAlignment", T::kInt32, 0, 0},
        {0x6E54, "CornerShape1", T::kInt32, 0, 0},
        {0x6E55, "CornerShape2", T::kInt32, 0, 0},
        {0x6E56, "CornerShape3", T::kInt32, 0, 0},
        {0x6E57, "CornerShape4", T::kInt32, 0, 0},
        {kStrokeScalesWithItem, "StrokeScalesWithItem", T::kBool, 1.0, 0},
        {kDashPattern, "DashPattern", T::kRealList, 0, 0},
        // Fill
        {kFillOverprint, "FillOverprint", T::kBool, 0, 0},
        {kFillRendering, "FillRendering", T::kSwatch, 0, 0},
        {kFillTint, "FillTint", T::kReal, 100.0, 0},
        {kNonPrinting, "NonPrinting", T::kBool, 0, 0},
        // Gradient placement: fill, then stroke
        {0x6E5B, "FillGradientStart", T::kPoint, 0, 0},
        {0x6E5C, "FillGradientLength", T::kReal, 0, 0},
        {0x6E5D, "FillGradientAngle", T::kReal, 0, 0},
        {0x6E5E, "FillGradientHiliteLength", T::kReal, 0, 0},
        {0x6E5F, "FillGradientHiliteAngle", T::kReal, 0, 0},
        {0x6E60, "FillGradientRadius", T::kReal, 0, 0},
        {0x6E61, "StrokeGradientStart", T::kPoint, 0, 0},
        {0x6E62, "StrokeGradientLength", T::kReal, 0, 0},
        {0x6E63, "StrokeGradientAngle", T::kReal, 0, 0},
        {0x6E65, "StrokeGradientHiliteLength", T::kReal, 0, 0},
        {0x6E66, "StrokeGradientHiliteAngle", T::kReal, 0, 0},
        {0x6E67, "StrokeGradientRadius", T::kReal, 0, 0},
    };
    // The vector is built on the first call only; later calls return the same object, which is
    // what lets Find keep pointers into it.
    return entries;
}

const Entry* Find(ClassID cls)
{
    // Built once from Entries(), whose vector is never modified, so the stored pointers stay
    // valid. A class listed twice would keep its later row.
    static const std::map<uint32, const Entry*> byClass = [] {
        std::map<uint32, const Entry*> m;
        for (const Entry& e : Entries())
            m[e.cls] = &e;
        return m;
    }();
    auto it = byClass.find(cls.Get());
    return it == byClass.end() ? nullptr : it->second;
}

GraphicValue DefaultValue(const Entry& e)
{
    // Bool treats any non-zero a as true, so StrokeScalesWithItem's 1.0 gives true. Int32
    // truncates a, and point and pair read both a and b.
    switch (e.type) {
    case GraphicValueType::kBool:
        return GraphicValue::Bool(e.a != 0);
    case GraphicValueType::kInt32:
        return GraphicValue::Int32(static_cast<int32>(e.a));
    case GraphicValueType::kReal:
        return GraphicValue::Real(e.a);
    // Swatch defaults carry kInvalidUID, which SwatchFits and Rendering treat as no swatch.
    case GraphicValueType::kSwatch:
        return GraphicValue::Swatch(kInvalidUID);
    case GraphicValueType::kPoint:
        return GraphicValue::Point(e.a, e.b);
    case GraphicValueType::kInt32Pair:
        return GraphicValue::Int32Pair(static_cast<int32>(e.a), static_cast<int32>(e.b));
    // A list has no default in the table, so it, and any type not listed above, becomes an empty
    // real list.
    case GraphicValueType::kRealList:
        break;
    }
    return GraphicValue::RealList({});
}

int32 CategoryOf(ClassID cls)
{
    const uint32 c = cls.Get();
    // Anything not in the table gives 0 before the range checks. For example, 0x6E64, which lies
    // among the stroke placement classes, still gives 0.
    if (!Find(cls))
        return 0;
    // Corners are checked first: sizes 0x6E42–0x6E45 and shapes 0x6E54–0x6E57, as the header lays
    // out.
    if ((c >= 0x6E42 && c <= 0x6E45) || (c >= 0x6E54 && c <= 0x6E57))
        return kCornerCategory;
    // Fill rendering is compared by its boss value, and fill placement runs from 0x6E5B to 0x6E60.
    if (c == kFillOverprint || c == kFillRendering || c == kFillTint || (c >= 0x6E5B && c <= 0x6E60))
        return kFillCategory;
    if (c == kNonPrinting || c == kStrokeScalesWithItem)
        return kOtherCategory;
    // Every other table class falls here, including stroke rendering, the dash pattern and the
    // stroke placement classes. For example, 0x6E63 (StrokeGradientAngle) gives kStrokeCategory.
    return kStrokeCategory;
}

ClassID CornerSizeClass(int32 corner)
{
    // Corner 3 gives 0x6E42 + 2 = 0x6E44; corner 0 or 5 gives kInvalidClass.
    return corner >= 1 && corner <= 4 ? ClassID(0x6E42 + static_cast<uint32>(corner - 1)) : kInvalidClass;
}

ClassID CornerShapeClass(int32 corner)
{
    return corner >= 1 && corner <= 4 ? ClassID(0x6E54 + static_cast<uint32>(corner - 1)) : kInvalidClass;
}

const std::vector<ClassID>& GradientPlacementClasses(bool16 stroke)
{
    static const std::vector<ClassID> fill = {ClassID(0x6E5B), ClassID(0x6E5C), ClassID(0x6E5D),
                                              ClassID(0x6E5E), ClassID(0x6E5F), ClassID(0x6E60)};
    // The stroke list skips 0x6E64, matching the table rows, so both lists pair up position by
    // position; index 3 is the hilite length in each.
    static const std::vector<ClassID> strokes = {ClassID(0x6E61), ClassID(0x6E62), ClassID(0x6E63),
                                                 ClassID(0x6E65), ClassID(0x6E66), ClassID(0x6E67)};
    return stroke ? strokes : fill;
}

namespace {

/// The effects past the first three follow one layout: mode, blend mode, opacity, colour, then settings
/// (reals) and a last switch.
void AddEffect(std::vector<TransparencyEntry>& out, std::deque<std::string>& names, const char* effect,
               int32 kind, int32 first, int32 last)
{
    using T = GraphicValueType;
    // Every ID from first to last inclusive becomes one entry, and n is its position within the
    // effect.
    for (int32 id = first; id <= last; ++id) {
        const int32 n = id - first;
        static const char* const kLead[] = {"Mode", "BlendMode", "Opacity", "Color"};
        // Positions below 4 take a lead name, the last ID takes "Switch" and the rest take
        // "Setting" plus n. InnerShadow, with ten IDs from 0x283D to 0x2846, gets InnerShadowMode
        // through InnerShadowColor, then InnerShadowSetting4 to InnerShadowSetting8, then
        // InnerShadowSwitch.
        names.push_back(std::string(effect) + (n < 4 ? kLead[n] : id == last ? "Switch" : "Setting" + std::to_string(n)));
        // Types follow the same positions: mode and blend mode are integers, colour is a swatch,
        // the last ID is a boolean and the rest, opacity included, are reals.
        const T type = n == 0 || n == 1 ? T::kInt32 : n == 3 ? T::kSwatch : id == last ? T::kBool : T::kReal;
        // The entry keeps a pointer into the string just pushed. A deque never moves its elements
        // on push_back, so earlier names stay valid as later ones are added. Opacity defaults to
        // 75 and every other position to 0.
        out.push_back({id, names.back().c_str(), type, n == 2 ? 75.0 : 0.0, kind});
    }
}

} // namespace

const std::vector<TransparencyEntry>& TransparencyEntries()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& names = *new std::deque<std::string>();
    // The lambda can use names because names is initialized on the line before. The entries keep
    // c_str pointers into it, so names must live at least as long.
    static const std::vector<TransparencyEntry> entries = [] {
        using T = GraphicValueType;
        std::vector<TransparencyEntry> v = {
            {kBlendMode, "BlendMode", T::kInt32, 0, 0},
            {kOpacity, "Opacity", T::kReal, 100.0, 0},
            {0x2, "IsolateBlending", T::kBool, 0, 0},
            {0x3, "KnockoutGroup", T::kBool, 0, 0},
            {kDropShadowMode, "DropShadowMode", T::kInt32, 0, 1},
            {0x5, "DropShadowBlendMode", T::kInt32, 2, 1},
            {0x6, "DropShadowOpacity", T::kReal, 75.0, 1},
            {0x8, "DropShadowXOffset", T::kReal, 7.0, 1},
            {0x9, "DropShadowYOffset", T::kReal, 7.0, 1},
            {0xA, "DropShadowColor", T::kSwatch, 0, 1},
            {0x10, "DropShadowSize", T::kReal, 5.0, 1},
            {0x11, "DropShadowSpread", T::kReal, 0, 1},
            {0x12, "DropShadowNoise", T::kReal, 0, 1},
            {0x2775, "DropShadowUseGlobalLight", T::kBool, 0, 1},
            {0x2776, "DropShadowKnockedOut", T::kBool, 1, 1},
            {0x2777, "DropShadowHonorsEffects", T::kBool, 0, 1},
            {kFeatherMode, "FeatherMode", T::kInt32, 0, 2},
            {0xC, "FeatherWidth", T::kReal, 9.0, 2},
            {0xF, "FeatherCorners", T::kInt32, 0, 2},
            {0x13, "FeatherNoise", T::kReal, 0, 2},
            {0x27D9, "FeatherChoke", T::kReal, 0, 2},
        };
        // The kinds 3 to 9 match the header's list of effect kinds, and each range gives that
        // effect's IDs.
        AddEffect(v, names, "InnerShadow", 3, 0x283D, 0x2846);
        AddEffect(v, names, "OuterGlow", 4, 0x28A1, 0x28A8);
        AddEffect(v, names, "InnerGlow", 5, 0x2905, 0x290D);
        AddEffect(v, names, "BevelEmboss", 6, 0x2969, 0x2978);
        AddEffect(v, names, "Satin", 7, 0x29CD, 0x29D4);
        AddEffect(v, names, "DirectionalFeather", 8, 0x2A31, 0x2A39);
        AddEffect(v, names, "GradientFeather", 9, 0x2A95, 0x2A9D);
        return v;
    }();
    return entries;
}

const TransparencyEntry* FindTransparency(int32 id)
{
    // Built from the finished table, so the stored pointers stay valid. A repeated ID would keep
    // its later entry.
    static const std::map<int32, const TransparencyEntry*> byID = [] {
        std::map<int32, const TransparencyEntry*> m;
        for (const TransparencyEntry& e : TransparencyEntries())
            m[e.id] = &e;
        return m;
    }();
    auto it = byID.find(id);
    return it == byID.end() ? nullptr : it->second;
}

int32 MakeKey(int32 id, int32 scope)
{
    // Only known IDs and scopes 1 to 4 make a key. For example, DropShadowOpacity (0x6) in
    // kFillScope (3) gives (3 << 16) | 6 = 0x30006.
    if (!FindTransparency(id) || scope < kObjectScope || scope > kTextScope)
        return 0;
    return (scope << 16) | id;
}

int32 KeyID(int32 key)
{
    // The low 16 bits are the ID, so 0x30006 gives 6. Every table ID fits, the largest being
    // 0x2A9D.
    return key & 0xFFFF;
}

int32 KeyScope(int32 key)
{
    // The bits above 16 are the scope, so 0x30006 gives 3.
    return key >> 16;
}

const TransparencyEntry* FindKey(int32 key)
{
    const TransparencyEntry* e = FindTransparency(KeyID(key));
    // Rebuilding the key rejects unknown scopes: 0x50006 has scope 5, for which MakeKey returns 0.
    // The key != 0 test matters because key 0 splits into ID 0 (BlendMode) and scope 0, for which
    // MakeKey also returns 0 and would otherwise match.
    return e && key != 0 && MakeKey(e->id, KeyScope(key)) == key ? e : nullptr;
}

GraphicValue DefaultValue(const TransparencyEntry& e)
{
    // Bool, integer and swatch entries convert as in the other DefaultValue. Every other type,
    // real included, yields a real from a.
    switch (e.type) {
    case GraphicValueType::kBool:
        return GraphicValue::Bool(e.a != 0);
    case GraphicValueType::kInt32:
        return GraphicValue::Int32(static_cast<int32>(e.a));
    case GraphicValueType::kSwatch:
        return GraphicValue::Swatch(kInvalidUID);
    default:
        break;
    }
    return GraphicValue::Real(e.a);
}

} // namespace GraphicAttributeTable
