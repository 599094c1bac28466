#pragma once
#include "GraphicIDs.h"
#include "GraphicValue.h"

#include <vector>

/// The host's tables of graphic attributes: one entry per attribute class of page items (each class a
/// boss with IGraphicAttrValue, 0x5A02) and one per transparency attribute, which an item holds once per
/// scope (object, stroke, fill, text) under a key.
namespace GraphicAttributeTable {

struct Entry
{
    uint32 cls;
    const char* name;
    GraphicValueType type;
    /// The default: a boolean, integer or real in a; a point or pair in (a, b); none for swatches and lists.
    PMReal a;
    PMReal b;
};

/// Every graphic attribute, in table order.
PUBLIC_DECL const std::vector<Entry>& Entries();
/// The entry of a class, or null.
PUBLIC_DECL const Entry* Find(ClassID cls);
/// The default value of an entry.
PUBLIC_DECL GraphicValue DefaultValue(const Entry& e);

/// Classes named by role (the table's own classes).
enum : uint32 {
    kStrokeWeight = 0x6E40,
    kStrokeRendering = kGraphicStyleStrokeRenderingAttrBoss,
    kStrokeTint = 0x6E41,
    kCornerSize1 = 0x6E42, // 0x6E42-0x6E45: corners 1 to 4
    kStrokeOverprint = 0x6E46,
    kMiterLimit = 0x6E47,
    kEndCap = 0x6E48,
    kEndJoin = 0x6E49,
    kGapRendering = 0x6E4A,
    kGapTint = 0x6E4B,
    kGapOverprint = 0x6E4C,
    kStrokeAlignment = 0x6E4D,
    kStrokeType = 0x6E4E,
    kLineStart = 0x6E4F,
    kLineEnd = 0x6E50,
    kLineStartScale = 0x6E51,
    kLineEndScale = 0x6E52,
    kLineEndAlignment = 0x6E53,
    kCornerShape1 = 0x6E54, // 0x6E54-0x6E57: corners 1 to 4
    kFillOverprint = 0x6E58,
    kFillRendering = kGraphicStyleFillRenderingAttrBoss,
    kFillTint = 0x6E59,
    kNonPrinting = 0x6E5A,
    kFillGradientStart = 0x6E5B, // then length, angle, hilite length, hilite angle, radius
    kStrokeGradientStart = 0x6E61, // 0x6E61-0x6E63, 0x6E65-0x6E67 in the same order
    kStrokeScalesWithItem = 0x6E69,
    kDashPattern = kGraphicStyleDashPatternAttrBoss,
};

/// The categories of graphic attributes that object styles switch on and off.
enum Category : int32 { kFillCategory = 1, kStrokeCategory = 2, kCornerCategory = 3, kOtherCategory = 4 };
/// The category of a class of the table (0 outside it).
PUBLIC_DECL int32 CategoryOf(ClassID cls);

/// The class of corner 1 to 4 of the corner sizes or shapes (kInvalidClass out of range).
PUBLIC_DECL ClassID CornerSizeClass(int32 corner);
PUBLIC_DECL ClassID CornerShapeClass(int32 corner);
/// The six gradient placement classes of the fill or stroke: start, length, angle, and the three further
/// values (hilite length, hilite angle, radius).
PUBLIC_DECL const std::vector<ClassID>& GradientPlacementClasses(bool16 stroke);

/// Scopes of transparency attributes.
enum Scope : int32 { kObjectScope = 1, kStrokeScope = 2, kFillScope = 3, kTextScope = 4 };

struct TransparencyEntry
{
    int32 id;
    const char* name;
    GraphicValueType type;
    PMReal a;
    /// The effect kind (0 transparency, 1 drop shadow, 2 feather, 3 inner shadow, 4 outer glow, 5 inner
    /// glow, 6 bevel and emboss, 7 satin, 8 directional feather, 9 gradient feather).
    int32 kind;
};

/// Every transparency attribute, effect kind by kind.
PUBLIC_DECL const std::vector<TransparencyEntry>& TransparencyEntries();
PUBLIC_DECL const TransparencyEntry* FindTransparency(int32 id);
/// The key of an attribute in a scope; 0 when the ID or the scope is unknown.
PUBLIC_DECL int32 MakeKey(int32 id, int32 scope);
PUBLIC_DECL int32 KeyID(int32 key);
PUBLIC_DECL int32 KeyScope(int32 key);
/// The attribute of a key that MakeKey gives for it; null for any other key, 0 included.
PUBLIC_DECL const TransparencyEntry* FindKey(int32 key);
PUBLIC_DECL GraphicValue DefaultValue(const TransparencyEntry& e);

/// Transparency attributes named by role.
enum : int32 {
    kBlendMode = 0x0,
    kOpacity = 0x1,
    kDropShadowMode = 0x4,
    kFeatherMode = 0xB,
};

} // namespace GraphicAttributeTable
