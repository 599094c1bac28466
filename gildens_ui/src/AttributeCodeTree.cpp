/*
 * Holds a fixed table of attribute nodes, each with its code, its parent's code and its display
 * key, listed so that every parent comes before its children and a node's descendants follow it in
 * one run. Find reads a code-to-row index that is built once on first use. GetChildren, GetRoots
 * and IsGroup scan the table in order. GetSubtree relies on descendants being contiguous, and
 * GetRoot climbs parent links through Find. The only state is that static index.
 */
#include "AttributeCodeTree.h"

#include <algorithm>
#include <array>

namespace AttributeCodeTree {

namespace {

// The whole tree, in display order. Keys beginning with "0x49640" are the panel plug-in's own keys.
const Node kNodes[] = {
    // Object (page-item) style; code 0 is also the master switch of the image and graphic-frame passes.
    {0, kNoParent, "0x49640ObjectStyle"},
    {66, 0, "0x49640NativeIDObjectStyle"},
    {1, 0, "0x49640StrokeSettings"},
    {2, 1, "Color"},
    {3, 1, "Tint"},
    {4, 1, "Overprint"},
    {5, 1, "Weight"},
    {6, 1, "0x49640kS_CapJoinMiter"},
    {7, 1, "0x49640kS_LineTypeStartEnd"},
    {8, 1, "Corner Effects"},
    {10, 1, "0x49640GapColorTintOverprint"},
    {11, 1, "Alignment"},
    {12, 1, "Gradient"},
    {360, 1, "0x49640Effects Settings"},
    {361, 360, "Transparency"},
    {362, 360, "Drop Shadow"},
    {363, 360, "0x49640Inner Shadow"},
    {364, 360, "0x49640Outer Glow"},
    {365, 360, "0x49640Inner Glow"},
    {366, 360, "0x49640Bevel and Emboss"},
    {367, 360, "0x49640Satin"},
    {368, 360, "Feather"},
    {369, 360, "0x49640Directional Feather"},
    {370, 360, "0x49640Gradient Feather"},
    {20, 0, "0x49640FillSettings"},
    {21, 20, "Color"},
    {22, 20, "Tint"},
    {23, 20, "Overprint"},
    {24, 20, "Gradient"},
    {400, 20, "0x49640Effects Settings"},
    {401, 400, "Transparency"},
    {402, 400, "Drop Shadow"},
    {403, 400, "0x49640Inner Shadow"},
    {404, 400, "0x49640Outer Glow"},
    {405, 400, "0x49640Inner Glow"},
    {406, 400, "0x49640Bevel and Emboss"},
    {407, 400, "0x49640Satin"},
    {408, 400, "Feather"},
    {409, 400, "0x49640Directional Feather"},
    {410, 400, "0x49640Gradient Feather"},
    {30, 0, "Nonprinting"},
    {33, 0, "0x49640kS_InteractiveSettings"},
    {34, 33, "0x49640kS_InteractiveAnimation"},
    {36, 33, "0x49640kS_InteractiveMedia"},
    // The object effects keep their historical numbers: shown in the common effect order, not numeric.
    {40, 0, "0x49640Effects Settings"},
    {43, 40, "Transparency"},
    {41, 40, "Drop Shadow"},
    {39, 40, "0x49640Inner Shadow"},
    {44, 40, "0x49640Outer Glow"},
    {45, 40, "0x49640Inner Glow"},
    {46, 40, "0x49640Bevel and Emboss"},
    {47, 40, "0x49640Satin"},
    {42, 40, "Feather"},
    {48, 40, "0x49640Directional Feather"},
    {49, 40, "0x49640Gradient Feather"},
    {320, 0, "0x49640Frame Fitting"},
    {340, 0, "0x49640Shape"},
    {341, 340, "0x49640Geometry"},
    {342, 340, "0x49640Rotate"},
    {343, 340, "0x49640Shear"},
    {344, 340, "0x49640Match Size"},
    {345, 340, "0x49640VeltraneComponents"},
    {500, 0, "Text Frame Options"},
    {501, 500, "Inset Spacing"},
    {503, 500, "0x49640IgnoreTextWrap"},
    {505, 500, "Vertical Justification"},
    {506, 500, "Baseline Grid"},
    {507, 500, "&Auto-Sizing"},
    {508, 500, "Footnotes"},
    {550, 500, "0x49640Frame Height"},
    {551, 550, "0x49640Match Number of Lines"},
    {552, 550, "First Baseline"},
    {553, 550, "0x49640Match Height"},
    {300, 500, "0x49640Frame Width"},
    {311, 300, "0x49640Match Resize Behavior"},
    {301, 300, "0x49640Match Width of Columns"},
    {310, 300, "0x49640Match Number of Columns"},
    {302, 300, "0x49640Match Width of Gutter"},
    {303, 300, "0x49640Match Width"},
    {60, 0, "Text Wrap"},
    {420, 0, "ObjectConstraints"},
    {601, 0, "Object Export Options"},
    {602, 601, "Alt Text"},
    {603, 601, "Tagged PDF"},
    {604, 601, "EPUB and HTML"},

    // Text style of selected text; 71-74 pair with 207-210 of text in tables.
    {70, kNoParent, "0x49640TextStyle"},
    {71, 70, "Paragraph Styles"},
    {73, 70, "Paragraph Settings"},
    {72, 70, "Character Styles"},
    {74, 70, "Character Settings"},
    {430, 70, "0x49640Effects Settings"},
    {431, 430, "Transparency"},
    {432, 430, "Drop Shadow"},
    {433, 430, "0x49640Inner Shadow"},
    {434, 430, "0x49640Outer Glow"},
    {435, 430, "0x49640Inner Glow"},
    {436, 430, "0x49640Bevel and Emboss"},
    {437, 430, "0x49640Satin"},
    {438, 430, "Feather"},
    {439, 430, "0x49640Directional Feather"},
    {440, 430, "0x49640Gradient Feather"},
    {75, 70, "Optical Margin Alignment"},

    // Table style.
    {200, kNoParent, "0x49640TableStyle"},
    {211, 200, "0x49640TableStyles"},
    {201, 200, "0x49640TableSettings"},
    {202, 201, "0x49640Table"},
    {204, 201, "0x49640Row"},
    {205, 201, "Column"},
    {206, 200, "0x49640TextStyle"},
    {207, 206, "Paragraph Styles"},
    {209, 206, "Paragraph Settings"},
    {208, 206, "Character Styles"},
    {210, 206, "Character Settings"},
    {212, 200, "0x49640CellStyles"},
    {203, 200, "0x49640Cell"},
};

// Derived from the array's size, so adding or removing a row needs no other edit here.
constexpr int32 kNodeCount = static_cast<int32>(sizeof(kNodes) / sizeof(kNodes[0]));
// Every code in kNodes must lie in 0..kHighestCode, because RowByCode indexes its array by code
// without a bound check and Find rejects codes above this value.
constexpr int32 kHighestCode = 604;

/// Row of each code in kNodes, -1 where there is none: built once from the table.
const std::array<int16, kHighestCode + 1>& RowByCode()
{
    // A function-local static is built once, on the first call, and later calls return the same
    // array.
    static const std::array<int16, kHighestCode + 1> rows = [] {
        std::array<int16, kHighestCode + 1> r;
        // -1 marks codes with no row; for example, 9 sits between 8 and 10 and stays -1.
        r.fill(-1);
        for (int32 i = 0; i < kNodeCount; ++i)
            r[static_cast<size_t>(kNodes[i].code)] = static_cast<int16>(i);
        return r;
    }();
    return rows;
}

} // namespace

const Node* Nodes()
{
    return kNodes;
}

int32 CountNodes()
{
    return kNodeCount;
}

const Node* Find(int32 code)
{
    // Codes outside the index range, such as kNoParent (-1) or 605, are rejected before indexing.
    if (code < 0 || code > kHighestCode)
        return nullptr;
    const int16 row = RowByCode()[static_cast<size_t>(code)];
    // Example: code 66 is the second row, so it maps to row 1 and gives &kNodes[1].
    return row < 0 ? nullptr : &kNodes[row];
}

bool16 Contains(int32 code)
{
    return Find(code) != nullptr;
}

bool16 IsGroup(int32 code)
{
    // Contains comes first, so kNoParent is never reported as a group even though the roots name
    // it as parent. A code counts as a group when any row names it as parent.
    return Contains(code) && std::any_of(kNodes, kNodes + kNodeCount, [code](const Node& n) { return n.parent == code; });
}

K2Vector<int32> GetRoots()
{
    return GetChildren(kNoParent);
}

K2Vector<int32> GetChildren(int32 code)
{
    K2Vector<int32> out;
    // kNoParent passes through so that GetRoots gets the rows whose parent is -1. Any other code
    // outside the tree gives an empty list.
    if (code != kNoParent && !Contains(code))
        return out;
    // Table order is display order. For example, the children of 40 come out as 43, 41, 39, 44,
    // and so on, not sorted.
    for (const Node& n : kNodes)
        if (n.parent == code)
            out.push_back(n.code);
    return out;
}

K2Vector<int32> GetSubtree(int32 code)
{
    K2Vector<int32> out;
    const Node* node = Find(code);
    if (!node)
        return out;
    // Display order puts a node's descendants right after it, before the next node of its depth or above.
    out.push_back(code);
    // Walks forward from the row after the node and stops at the first row that is not a
    // descendant. That row belongs to a later branch, because descendants are contiguous.
    for (const Node* n = node + 1; n != kNodes + kNodeCount; ++n) {
        bool below = false;
        // Climbs the row's ancestors looking for code, so every parent code must itself be in the
        // table for Find(p) to be non-null. Example: GetSubtree(550) collects 550, 551, 552 and
        // 553, then stops at 300, whose chain 500, 0 never meets 550.
        for (int32 p = n->parent; p != kNoParent && !below; p = Find(p)->parent)
            below = p == code;
        if (!below)
            break;
        out.push_back(n->code);
    }
    return out;
}

int32 GetRoot(int32 code)
{
    const Node* node = Find(code);
    if (!node)
        return kNoParent;
    // Example: 361 climbs to 360, then 1, then 0. Node 0 has parent kNoParent, so the result is 0.
    while (node->parent != kNoParent)
        node = Find(node->parent);
    return node->code;
}

} // namespace AttributeCodeTree
