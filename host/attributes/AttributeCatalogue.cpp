/*
 * Holds the static table of the host's attribute classes, with each class's name, value type,
 * scope and default value. It also gives a lookup from a class ID to its row. Entries() builds the
 * table once, and Find() indexes it lazily on its first call, so both can be called in any order
 * from any point after static initialization. The defaults are all stored as reals. Each
 * attribute's value implementation converts its default to the stored type when an attribute
 * object is made: for example, 0.0 becomes false for a kBool overprint and 100.0 stays 100.0 for a
 * kReal tint.
 */
#include "AttributeCatalogue.h"

#include <map>

namespace AttributeCatalogue {

// The table is a function-local static, so it is built on the first call and never changes
// afterwards. Callers may therefore keep references and pointers into it for the life of the
// program. Rows are grouped by subject rather than sorted by class ID. Order only matters to
// callers that walk Entries(), such as the class definitions at host start. Within the cell-stroke
// group, each setting has the same value type on all four sides. Because of that, two sides'
// attributes can exchange values through IAttrValue, which checks that the value types match
// before copying.
const std::vector<Entry>& Entries()
{
    using T = AttrValueType;
    using S = Scope;
    /// The catalogue: class ID, name, value type, scope, default value.
    static const std::vector<Entry> entries = {
        // Text: character and paragraph attributes
        {0x1B03, "PointSize", T::kReal, S::kCharacter, 12.0},
        {0x1B1A, "AutoLeading", T::kReal, S::kParagraph, 1.2},
        {0x1B1B, "Leading", T::kReal, S::kCharacter, -1.0},
        {0x1B26, "SpaceBefore", T::kReal, S::kParagraph, 0.0},
        {0x1B27, "SpaceAfter", T::kReal, S::kParagraph, 0.0},
        // Text: the characters' CJK typesetting settings
        {0x422D, "CJKSetting422D", T::kInt32, S::kCharacter, 0.0},
        {0x422E, "CJKSetting422E", T::kInt32, S::kCharacter, 0.0},
        {0x4231, "CJKSetting4231", T::kInt32, S::kCharacter, 0.0},
        {0x4232, "CJKSetting4232", T::kInt32, S::kCharacter, 0.0},
        {0x4235, "CJKSetting4235", T::kInt32, S::kCharacter, 0.0},
        {0x4238, "CJKSetting4238", T::kInt32, S::kCharacter, 0.0},
        {0x4239, "CJKSetting4239", T::kInt32, S::kCharacter, 0.0},
        {0x423A, "CJKSetting423A", T::kInt32, S::kCharacter, 0.0},
        {0x423B, "CJKSetting423B", T::kInt32, S::kCharacter, 0.0},
        {0x423C, "CJKSetting423C", T::kInt32, S::kCharacter, 0.0},
        {0x423E, "CJKSetting423E", T::kInt32, S::kCharacter, 0.0},
        {0x423F, "CJKSetting423F", T::kInt32, S::kCharacter, 0.0},
        {0x4247, "CJKSetting4247", T::kInt32, S::kCharacter, 0.0},
        {0x4252, "CJKSetting4252", T::kInt32, S::kCharacter, 0.0},
        {0x4253, "CJKSetting4253", T::kInt32, S::kCharacter, 0.0},
        {0x425E, "CJKSetting425E", T::kInt32, S::kCharacter, 0.0},
        {0x425F, "CJKSetting425F", T::kInt32, S::kCharacter, 0.0},
        {0x4260, "CJKSetting4260", T::kInt32, S::kCharacter, 0.0},
        {0x427D, "CJKSetting427D", T::kInt32, S::kCharacter, 0.0},
        {0x427E, "CJKSetting427E", T::kInt32, S::kCharacter, 0.0},
        {0x427F, "CJKSetting427F", T::kInt32, S::kCharacter, 0.0},
        {0x4280, "CJKSetting4280", T::kInt32, S::kCharacter, 0.0},
        {0x4281, "CJKSetting4281", T::kInt32, S::kCharacter, 0.0},
        {0x42AD, "CJKSetting42AD", T::kInt32, S::kCharacter, 0.0},
        {0x42AE, "CJKSetting42AE", T::kInt32, S::kCharacter, 0.0},
        // Cells: the stroke of each edge, nine settings per side; the same setting has the same type on every side
        {0xB645, "CellStrokeLeftWeight", T::kReal, S::kCell, 1.0},
        {0xB646, "CellStrokeRightWeight", T::kReal, S::kCell, 1.0},
        {0xB647, "CellStrokeTopWeight", T::kReal, S::kCell, 1.0},
        {0xB648, "CellStrokeBottomWeight", T::kReal, S::kCell, 1.0},
        {0xB649, "CellStrokeLeftType", T::kInt32, S::kCell, 0.0},
        {0xB64B, "CellStrokeRightType", T::kInt32, S::kCell, 0.0},
        {0xB64A, "CellStrokeTopType", T::kInt32, S::kCell, 0.0},
        {0xB64C, "CellStrokeBottomType", T::kInt32, S::kCell, 0.0},
        {0xB64D, "CellStrokeLeftColor", T::kInt32, S::kCell, 0.0},
        {0xB64E, "CellStrokeRightColor", T::kInt32, S::kCell, 0.0},
        {0xB64F, "CellStrokeTopColor", T::kInt32, S::kCell, 0.0},
        {0xB650, "CellStrokeBottomColor", T::kInt32, S::kCell, 0.0},
        {0xB6A8, "CellStrokeLeftTint", T::kReal, S::kCell, 100.0},
        {0xB6A9, "CellStrokeRightTint", T::kReal, S::kCell, 100.0},
        {0xB6AA, "CellStrokeTopTint", T::kReal, S::kCell, 100.0},
        {0xB6AB, "CellStrokeBottomTint", T::kReal, S::kCell, 100.0},
        {0xB6BA, "CellStrokeLeftOverprint", T::kBool, S::kCell, 0.0},
        {0xB6BB, "CellStrokeRightOverprint", T::kBool, S::kCell, 0.0},
        {0xB6BC, "CellStrokeTopOverprint", T::kBool, S::kCell, 0.0},
        {0xB6BD, "CellStrokeBottomOverprint", T::kBool, S::kCell, 0.0},
        {0xB6F9, "CellStrokeLeftGapColor", T::kInt32, S::kCell, 0.0},
        {0xB6FA, "CellStrokeRightGapColor", T::kInt32, S::kCell, 0.0},
        {0xB6FB, "CellStrokeTopGapColor", T::kInt32, S::kCell, 0.0},
        {0xB6FC, "CellStrokeBottomGapColor", T::kInt32, S::kCell, 0.0},
        {0x1040F, "CellStrokeLeftGapTint", T::kReal, S::kCell, 100.0},
        {0x10410, "CellStrokeRightGapTint", T::kReal, S::kCell, 100.0},
        {0x10411, "CellStrokeTopGapTint", T::kReal, S::kCell, 100.0},
        {0x10412, "CellStrokeBottomGapTint", T::kReal, S::kCell, 100.0},
        {0x10420, "CellStrokeLeftGapOverprint", T::kBool, S::kCell, 0.0},
        {0x10421, "CellStrokeRightGapOverprint", T::kBool, S::kCell, 0.0},
        {0x10422, "CellStrokeTopGapOverprint", T::kBool, S::kCell, 0.0},
        {0x10423, "CellStrokeBottomGapOverprint", T::kBool, S::kCell, 0.0},
        {0x10431, "CellStrokeLeftDrawOrder", T::kInt16, S::kCell, 0.0},
        {0x10432, "CellStrokeRightDrawOrder", T::kInt16, S::kCell, 0.0},
        {0x10433, "CellStrokeTopDrawOrder", T::kInt16, S::kCell, 0.0},
        {0x10434, "CellStrokeBottomDrawOrder", T::kInt16, S::kCell, 0.0},
        // Columns: the width
        {0xB60D, "ColumnWidth", T::kReal, S::kTable, 72.0},
        // Tables: alternating strokes and fills of rows and of columns, each setting for the first and the next run
        {0xB684, "RowStrokeCountFirst", T::kInt32, S::kTable, 1.0},
        {0xB685, "RowStrokeCountNext", T::kInt32, S::kTable, 1.0},
        {0xB686, "RowStrokeWeightFirst", T::kReal, S::kTable, 1.0},
        {0xB687, "RowStrokeWeightNext", T::kReal, S::kTable, 1.0},
        {0xB688, "RowStrokeTypeFirst", T::kInt32, S::kTable, 0.0},
        {0xB689, "RowStrokeTypeNext", T::kInt32, S::kTable, 0.0},
        {0xB690, "RowStrokeColorFirst", T::kInt32, S::kTable, 0.0},
        {0xB691, "RowStrokeColorNext", T::kInt32, S::kTable, 0.0},
        {0xB6B4, "RowStrokeTintFirst", T::kReal, S::kTable, 100.0},
        {0xB6B5, "RowStrokeTintNext", T::kReal, S::kTable, 100.0},
        {0xB6C6, "RowStrokeOverprintFirst", T::kBool, S::kTable, 0.0},
        {0xB6C7, "RowStrokeOverprintNext", T::kBool, S::kTable, 0.0},
        {0xB6E2, "RowStrokeGapColorFirst", T::kInt32, S::kTable, 0.0},
        {0xB6E3, "RowStrokeGapColorNext", T::kInt32, S::kTable, 0.0},
        {0x1041C, "RowStrokeGapTintFirst", T::kReal, S::kTable, 100.0},
        {0x1041D, "RowStrokeGapTintNext", T::kReal, S::kTable, 100.0},
        {0x1042D, "RowStrokeGapOverprintFirst", T::kBool, S::kTable, 0.0},
        {0x1042E, "RowStrokeGapOverprintNext", T::kBool, S::kTable, 0.0},
        {0x1043E, "RowStrokeSkipFirst", T::kInt16, S::kTable, 0.0},
        {0x1043F, "RowStrokeSkipLast", T::kInt16, S::kTable, 0.0},
        {0xB67B, "RowFillCountFirst", T::kInt32, S::kTable, 0.0},
        {0xB67C, "RowFillCountNext", T::kInt32, S::kTable, 0.0},
        {0xB67D, "RowFillColorFirst", T::kInt32, S::kTable, 0.0},
        {0xB67E, "RowFillColorNext", T::kInt32, S::kTable, 0.0},
        {0xB695, "RowFillTintFirst", T::kReal, S::kTable, 100.0},
        {0xB696, "RowFillTintNext", T::kReal, S::kTable, 100.0},
        {0xB6B0, "RowFillOverprintFirst", T::kBool, S::kTable, 0.0},
        {0xB6B1, "RowFillOverprintNext", T::kBool, S::kTable, 0.0},
        {0xB6C2, "RowFillSkipFirst", T::kInt16, S::kTable, 0.0},
        {0xB6C3, "RowFillSkipLast", T::kInt16, S::kTable, 0.0},
        {0xB68A, "ColumnStrokeCountFirst", T::kInt32, S::kTable, 1.0},
        {0xB68B, "ColumnStrokeCountNext", T::kInt32, S::kTable, 1.0},
        {0xB68C, "ColumnStrokeWeightFirst", T::kReal, S::kTable, 1.0},
        {0xB68D, "ColumnStrokeWeightNext", T::kReal, S::kTable, 1.0},
        {0xB68E, "ColumnStrokeTypeFirst", T::kInt32, S::kTable, 0.0},
        {0xB68F, "ColumnStrokeTypeNext", T::kInt32, S::kTable, 0.0},
        {0xB692, "ColumnStrokeColorFirst", T::kInt32, S::kTable, 0.0},
        {0xB693, "ColumnStrokeColorNext", T::kInt32, S::kTable, 0.0},
        {0xB6B6, "ColumnStrokeTintFirst", T::kReal, S::kTable, 100.0},
        {0xB6B7, "ColumnStrokeTintNext", T::kReal, S::kTable, 100.0},
        {0xB6C8, "ColumnStrokeOverprintFirst", T::kBool, S::kTable, 0.0},
        {0xB6C9, "ColumnStrokeOverprintNext", T::kBool, S::kTable, 0.0},
        {0xB6E4, "ColumnStrokeGapColorFirst", T::kInt32, S::kTable, 0.0},
        {0xB6E5, "ColumnStrokeGapColorNext", T::kInt32, S::kTable, 0.0},
        {0x1041E, "ColumnStrokeGapTintFirst", T::kReal, S::kTable, 100.0},
        {0x1041F, "ColumnStrokeGapTintNext", T::kReal, S::kTable, 100.0},
        {0x1042F, "ColumnStrokeGapOverprintFirst", T::kBool, S::kTable, 0.0},
        {0x10430, "ColumnStrokeGapOverprintNext", T::kBool, S::kTable, 0.0},
        {0x10440, "ColumnStrokeSkipFirst", T::kInt16, S::kTable, 0.0},
        {0x10441, "ColumnStrokeSkipLast", T::kInt16, S::kTable, 0.0},
        {0xB67F, "ColumnFillCountFirst", T::kInt32, S::kTable, 0.0},
        {0xB680, "ColumnFillCountNext", T::kInt32, S::kTable, 0.0},
        {0xB681, "ColumnFillColorFirst", T::kInt32, S::kTable, 0.0},
        {0xB682, "ColumnFillColorNext", T::kInt32, S::kTable, 0.0},
        {0xB697, "ColumnFillTintFirst", T::kReal, S::kTable, 100.0},
        {0xB698, "ColumnFillTintNext", T::kReal, S::kTable, 100.0},
        {0xB6B2, "ColumnFillOverprintFirst", T::kBool, S::kTable, 0.0},
        {0xB6B3, "ColumnFillOverprintNext", T::kBool, S::kTable, 0.0},
        {0xB6C4, "ColumnFillSkipFirst", T::kInt16, S::kTable, 0.0},
        {0xB6C5, "ColumnFillSkipLast", T::kInt16, S::kTable, 0.0},
    };
    // The same vector object is returned on every call. It is never copied or rebuilt, which is
    // what keeps the addresses stored by Find valid.
    return entries;
}

// Looks a class up in a map from class number to row pointer, built from the table on the first
// call. A class outside the table, including the invalid class 0, gives null rather than a default
// row.
const Entry* Find(ClassID cls)
{
    // The lambda runs once, because the map is a function-local static. Its pointers refer to rows
    // of the static vector returned by Entries(), which outlives the map and is never resized, so
    // they never dangle.
    static const std::map<uint32, const Entry*> byClass = [] {
        std::map<uint32, const Entry*> m;
        // Indexing with operator[] overwrites a key on repeat. If two rows ever shared a class ID,
        // the later row in table order would be the one Find returns, and the earlier one would be
        // reachable only through Entries().
        for (const Entry& e : Entries())
            m[e.cls] = &e;
        return m;
    }();
    // ClassID keeps its number in a separate type, so Get() extracts the raw uint32 that the map
    // is keyed on.
    auto it = byClass.find(cls.Get());
    return it == byClass.end() ? nullptr : it->second;
}

} // namespace AttributeCatalogue
