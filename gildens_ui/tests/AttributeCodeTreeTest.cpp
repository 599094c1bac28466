/*
 * Checks the fixed attribute-code tree that AttributeCodeTree exposes as one flat array of nodes
 * in display order. Each node holds a code, its parent's code (or kNoParent for a root) and a key
 * string. The tests walk Nodes() up to CountNodes(), resolve codes with Find, and compare
 * GetRoots, GetRoot, IsGroup, GetChildren and GetSubtree with written-out expectations. Codes
 * outside the tree must answer null, false, empty or kNoParent from every query. kNamedCodes
 * restates the whole array row by row, so reordering, reparenting or rekeying any node fails a
 * test until that table changes too.
 */
#include "AttributeCodeNames.h"
#include "AttributeCodeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

using namespace AttributeCodeTree;
namespace C = AttributeCodes;

namespace {

// Builds a K2Vector from a brace list so expected child and subtree lists can be written inline
// and compared with EXPECT_EQ, which needs both sides to be the same vector type.
K2Vector<int32> V(std::initializer_list<int32> codes)
{
    return K2Vector<int32>(codes);
}

} // namespace

// One pass over the array checks each node and tallies what the whole tree must add up to: 85 + 17
// + 13 = 115 distinct codes under the three roots, of which IsGroup marks 17, leaving 115 - 17 =
// 98 that it does not mark.
TEST(AttributeCodeTreeTest, HoldsEachOfItsCodesOnceUnderThreeRoots)
{
    std::set<int32> codes;
    std::map<int32, int32> perRoot;
    int32 groups = 0;
    for (int32 i = 0; i < CountNodes(); ++i) {
        const Node& n = Nodes()[i];
        // std::set::insert sets .second to false when the code is already present, so a repeated
        // code fails at the node itself rather than only shrinking the final count.
        EXPECT_TRUE(codes.insert(n.code).second) << "code " << n.code << " occurs twice";
        // Find must hand back the address of the array element itself, not an equal copy, so
        // pointers it returns can be compared with pointers into Nodes().
        EXPECT_EQ(Find(n.code), &n);
        EXPECT_GE(n.code, 0);
        // Every code lies in 0..604; the not-found test probes -1 and 605 just outside this range.
        EXPECT_LE(n.code, 604);
        // GetRoot maps each node to the code of its top ancestor, so the per-root tallies split
        // all nodes into three blocks that together make up the 115.
        ++perRoot[GetRoot(n.code)];
        groups += IsGroup(n.code) ? 1 : 0;
        if (n.parent != kNoParent) {
            const Node* parent = Find(n.parent);
            ASSERT_NE(parent, nullptr) << n.code;
            // Both pointers point into the same array, so < compares positions: a parent sitting
            // earlier means one forward pass always meets a node's parent before the node.
            EXPECT_LT(parent, &n) << "a parent is shown before its children";
        }
    }
    EXPECT_EQ(codes.size(), 115u);
    // The three roots come back in array order, the same order in which their blocks open in
    // kNamedCodes.
    EXPECT_EQ(GetRoots(), V({C::kObjectStyle, C::kTextStyle, C::kTableStyle}));
    EXPECT_EQ(perRoot[C::kObjectStyle], 85);
    EXPECT_EQ(perRoot[C::kTextStyle], 17);
    EXPECT_EQ(perRoot[C::kTableStyle], 13);
    EXPECT_EQ(groups, 17);
    EXPECT_EQ(CountNodes() - groups, 98);
}

// GetChildren returns only direct children, in array order; grandchildren and the node itself are
// left out, and a leaf or an unknown code gives an empty vector.
TEST(AttributeCodeTreeTest, ChildrenKeepTheirShownOrder)
{
    EXPECT_EQ(GetChildren(C::kFrameWidth), V({C::kMatchResizeBehavior, C::kMatchWidthOfColumns,
                                              C::kMatchNumberOfColumns, C::kMatchWidthOfGutter, C::kMatchWidth}));
    EXPECT_EQ(GetChildren(C::kTextStyle), V({C::kParagraphStyles, C::kParagraphSettings, C::kCharacterStyles,
                                             C::kCharacterSettings, C::kTextEffects, C::kOpticalMarginAlignment}));
    EXPECT_EQ(GetChildren(C::kObjectEffects),
              V({C::kObjectTransparency, C::kObjectDropShadow, C::kObjectInnerShadow, C::kObjectOuterGlow,
                 C::kObjectInnerGlow, C::kObjectBevelAndEmboss, C::kObjectSatin, C::kObjectFeather,
                 C::kObjectDirectionalFeather, C::kObjectGradientFeather}));
    EXPECT_EQ(GetChildren(C::kTableSettings), V({C::kTable, C::kTableRow, C::kTableColumn}));
    EXPECT_TRUE(GetChildren(C::kParagraphStyles).empty());
    // 9 is not a code of the tree (it is also among the not-found probes), so the answer is empty
    // rather than a failure.
    EXPECT_TRUE(GetChildren(9).empty());
}

// kStrokeEffects serves as the reference list; each group is compared with it index by index, key
// against key, so a child inserted, dropped or moved in any one group shows up as a mismatch at
// its position.
TEST(AttributeCodeTreeTest, EffectGroupsShareKeysButNotCodes)
{
    // Each effect group lists the same ten keys; only the codes tell the nodes apart.
    const int32 groupsOfEffects[] = {C::kStrokeEffects, C::kFillEffects, C::kObjectEffects, C::kTextEffects};
    const K2Vector<int32> first = GetChildren(C::kStrokeEffects);
    for (int32 group : groupsOfEffects) {
        const K2Vector<int32> children = GetChildren(group);
        // ASSERT stops this test before the inner loop could index first[i] past its ten elements
        // when a group has more children.
        ASSERT_EQ(children.size(), 10u) << group;
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_STREQ(Find(children[i])->key, Find(first[i])->key);
            // The reference group compared with itself would match its own codes, so the
            // distinct-code check skips it.
            if (group != C::kStrokeEffects) {
                EXPECT_NE(children[i], first[i]);
            }
        }
    }
    // The index-by-index comparison would still pass if all four groups changed their keys
    // together; pinning the first key to a literal catches that.
    EXPECT_STREQ(Find(C::kStrokeTransparency)->key, "Transparency");
    EXPECT_EQ(GetChildren(C::kObjectEffects).front(), C::kObjectTransparency)
        << "object effects are shown from transparency on";
    // Keys also repeat outside the effect groups, between stroke and fill settings and between
    // text and table text styles, so a key alone does not identify a node: lookups go by code.
    EXPECT_STREQ(Find(C::kStrokeColor)->key, Find(C::kFillColor)->key);
    EXPECT_STREQ(Find(C::kParagraphStyles)->key, Find(C::kTableParagraphStyles)->key);
}

TEST(AttributeCodeTreeTest, CodesOutsideTheTreeAreNotFound)
{
    // The probes cover values below and above the 0..604 range, gaps inside it and one far beyond;
    // each query must give its empty answer.
    for (int32 code : {-1, 9, 13, 25, 76, 502, 504, 605, 100000}) {
        EXPECT_EQ(Find(code), nullptr) << code;
        EXPECT_FALSE(Contains(code)) << code;
        EXPECT_FALSE(IsGroup(code)) << code;
        EXPECT_TRUE(GetSubtree(code).empty()) << code;
        EXPECT_EQ(GetRoot(code), kNoParent) << code;
    }
}

// GetSubtree returns the node first and then all its descendants depth-first in array order. For
// kTextFrameOptions that is 17 codes: the node, six leaves up to kFootnotes, kFrameHeight followed
// by its three children, then kFrameWidth followed by its five.
TEST(AttributeCodeTreeTest, SubtreeIsTheNodeAndEverythingBelowInShownOrder)
{
    EXPECT_EQ(GetSubtree(C::kTextFrameOptions),
              V({C::kTextFrameOptions, C::kInsetSpacing, C::kIgnoreTextWrap, C::kVerticalJustification,
                 C::kBaselineGrid, C::kAutoSizing, C::kFootnotes, C::kFrameHeight, C::kMatchNumberOfLines,
                 C::kFirstBaseline, C::kMatchHeight, C::kFrameWidth, C::kMatchResizeBehavior, C::kMatchWidthOfColumns,
                 C::kMatchNumberOfColumns, C::kMatchWidthOfGutter, C::kMatchWidth}));
    EXPECT_EQ(GetSubtree(C::kTableTextStyle),
              V({C::kTableTextStyle, C::kTableParagraphStyles, C::kTableParagraphSettings, C::kTableCharacterStyles,
                 C::kTableCharacterSettings}));
    // A leaf's subtree is the leaf alone, never empty.
    EXPECT_EQ(GetSubtree(C::kOpticalMarginAlignment), V({C::kOpticalMarginAlignment}));
    // A root's subtree size equals its tally from the first test (13, 85, 17), since every node of
    // a block lies below its root.
    EXPECT_EQ(GetSubtree(C::kTableStyle).size(), 13u);
    EXPECT_EQ(GetSubtree(C::kObjectStyle).size(), 85u);
    const K2Vector<int32> text = GetSubtree(C::kTextStyle);
    EXPECT_EQ(text.size(), 17u);
    // kOpticalMarginAlignment is the last row of the text block, so a depth-first walk in array
    // order ends there.
    EXPECT_EQ(text.back(), C::kOpticalMarginAlignment);
}

// Each named code with its parent and key, in the order the tree shows them.
const Node kNamedCodes[] = {
    {C::kObjectStyle, kNoParent, "0x49640ObjectStyle"},
    {C::kNativeIDObjectStyle, C::kObjectStyle, "0x49640NativeIDObjectStyle"},
    {C::kStrokeSettings, C::kObjectStyle, "0x49640StrokeSettings"},
    {C::kStrokeColor, C::kStrokeSettings, "Color"},
    {C::kStrokeTint, C::kStrokeSettings, "Tint"},
    {C::kStrokeOverprint, C::kStrokeSettings, "Overprint"},
    {C::kStrokeWeight, C::kStrokeSettings, "Weight"},
    {C::kStrokeCapJoinMiter, C::kStrokeSettings, "0x49640kS_CapJoinMiter"},
    {C::kStrokeLineTypeStartEnd, C::kStrokeSettings, "0x49640kS_LineTypeStartEnd"},
    {C::kStrokeCornerEffects, C::kStrokeSettings, "Corner Effects"},
    {C::kStrokeGapColorTintOverprint, C::kStrokeSettings, "0x49640GapColorTintOverprint"},
    {C::kStrokeAlignment, C::kStrokeSettings, "Alignment"},
    {C::kStrokeGradient, C::kStrokeSettings, "Gradient"},
    {C::kStrokeEffects, C::kStrokeSettings, "0x49640Effects Settings"},
    {C::kStrokeTransparency, C::kStrokeEffects, "Transparency"},
    {C::kStrokeDropShadow, C::kStrokeEffects, "Drop Shadow"},
    {C::kStrokeInnerShadow, C::kStrokeEffects, "0x49640Inner Shadow"},
    {C::kStrokeOuterGlow, C::kStrokeEffects, "0x49640Outer Glow"},
    {C::kStrokeInnerGlow, C::kStrokeEffects, "0x49640Inner Glow"},
    {C::kStrokeBevelAndEmboss, C::kStrokeEffects, "0x49640Bevel and Emboss"},
    {C::kStrokeSatin, C::kStrokeEffects, "0x49640Satin"},
    {C::kStrokeFeather, C::kStrokeEffects, "Feather"},
    {C::kStrokeDirectionalFeather, C::kStrokeEffects, "0x49640Directional Feather"},
    {C::kStrokeGradientFeather, C::kStrokeEffects, "0x49640Gradient Feather"},
    {C::kFillSettings, C::kObjectStyle, "0x49640FillSettings"},
    {C::kFillColor, C::kFillSettings, "Color"},
    {C::kFillTint, C::kFillSettings, "Tint"},
    {C::kFillOverprint, C::kFillSettings, "Overprint"},
    {C::kFillGradient, C::kFillSettings, "Gradient"},
    {C::kFillEffects, C::kFillSettings, "0x49640Effects Settings"},
    {C::kFillTransparency, C::kFillEffects, "Transparency"},
    {C::kFillDropShadow, C::kFillEffects, "Drop Shadow"},
    {C::kFillInnerShadow, C::kFillEffects, "0x49640Inner Shadow"},
    {C::kFillOuterGlow, C::kFillEffects, "0x49640Outer Glow"},
    {C::kFillInnerGlow, C::kFillEffects, "0x49640Inner Glow"},
    {C::kFillBevelAndEmboss, C::kFillEffects, "0x49640Bevel and Emboss"},
    {C::kFillSatin, C::kFillEffects, "0x49640Satin"},
    {C::kFillFeather, C::kFillEffects, "Feather"},
    {C::kFillDirectionalFeather, C::kFillEffects, "0x49640Directional Feather"},
    {C::kFillGradientFeather, C::kFillEffects, "0x49640Gradient Feather"},
    {C::kNonprinting, C::kObjectStyle, "Nonprinting"},
    {C::kInteractiveSettings, C::kObjectStyle, "0x49640kS_InteractiveSettings"},
    {C::kInteractiveAnimation, C::kInteractiveSettings, "0x49640kS_InteractiveAnimation"},
    {C::kInteractiveMedia, C::kInteractiveSettings, "0x49640kS_InteractiveMedia"},
    {C::kObjectEffects, C::kObjectStyle, "0x49640Effects Settings"},
    {C::kObjectTransparency, C::kObjectEffects, "Transparency"},
    {C::kObjectDropShadow, C::kObjectEffects, "Drop Shadow"},
    {C::kObjectInnerShadow, C::kObjectEffects, "0x49640Inner Shadow"},
    {C::kObjectOuterGlow, C::kObjectEffects, "0x49640Outer Glow"},
    {C::kObjectInnerGlow, C::kObjectEffects, "0x49640Inner Glow"},
    {C::kObjectBevelAndEmboss, C::kObjectEffects, "0x49640Bevel and Emboss"},
    {C::kObjectSatin, C::kObjectEffects, "0x49640Satin"},
    {C::kObjectFeather, C::kObjectEffects, "Feather"},
    {C::kObjectDirectionalFeather, C::kObjectEffects, "0x49640Directional Feather"},
    {C::kObjectGradientFeather, C::kObjectEffects, "0x49640Gradient Feather"},
    {C::kFrameFitting, C::kObjectStyle, "0x49640Frame Fitting"},
    {C::kShape, C::kObjectStyle, "0x49640Shape"},
    {C::kGeometry, C::kShape, "0x49640Geometry"},
    {C::kRotate, C::kShape, "0x49640Rotate"},
    {C::kShear, C::kShape, "0x49640Shear"},
    {C::kMatchSize, C::kShape, "0x49640Match Size"},
    {C::kVeltraneComponents, C::kShape, "0x49640VeltraneComponents"},
    {C::kTextFrameOptions, C::kObjectStyle, "Text Frame Options"},
    {C::kInsetSpacing, C::kTextFrameOptions, "Inset Spacing"},
    {C::kIgnoreTextWrap, C::kTextFrameOptions, "0x49640IgnoreTextWrap"},
    {C::kVerticalJustification, C::kTextFrameOptions, "Vertical Justification"},
    {C::kBaselineGrid, C::kTextFrameOptions, "Baseline Grid"},
    {C::kAutoSizing, C::kTextFrameOptions, "&Auto-Sizing"},
    {C::kFootnotes, C::kTextFrameOptions, "Footnotes"},
    {C::kFrameHeight, C::kTextFrameOptions, "0x49640Frame Height"},
    {C::kMatchNumberOfLines, C::kFrameHeight, "0x49640Match Number of Lines"},
    {C::kFirstBaseline, C::kFrameHeight, "First Baseline"},
    {C::kMatchHeight, C::kFrameHeight, "0x49640Match Height"},
    {C::kFrameWidth, C::kTextFrameOptions, "0x49640Frame Width"},
    {C::kMatchResizeBehavior, C::kFrameWidth, "0x49640Match Resize Behavior"},
    {C::kMatchWidthOfColumns, C::kFrameWidth, "0x49640Match Width of Columns"},
    {C::kMatchNumberOfColumns, C::kFrameWidth, "0x49640Match Number of Columns"},
    {C::kMatchWidthOfGutter, C::kFrameWidth, "0x49640Match Width of Gutter"},
    {C::kMatchWidth, C::kFrameWidth, "0x49640Match Width"},
    {C::kTextWrap, C::kObjectStyle, "Text Wrap"},
    {C::kObjectConstraints, C::kObjectStyle, "ObjectConstraints"},
    {C::kObjectExportOptions, C::kObjectStyle, "Object Export Options"},
    {C::kAltText, C::kObjectExportOptions, "Alt Text"},
    {C::kTaggedPDF, C::kObjectExportOptions, "Tagged PDF"},
    {C::kEPUBAndHTML, C::kObjectExportOptions, "EPUB and HTML"},
    {C::kTextStyle, kNoParent, "0x49640TextStyle"},
    {C::kParagraphStyles, C::kTextStyle, "Paragraph Styles"},
    {C::kParagraphSettings, C::kTextStyle, "Paragraph Settings"},
    {C::kCharacterStyles, C::kTextStyle, "Character Styles"},
    {C::kCharacterSettings, C::kTextStyle, "Character Settings"},
    {C::kTextEffects, C::kTextStyle, "0x49640Effects Settings"},
    {C::kTextTransparency, C::kTextEffects, "Transparency"},
    {C::kTextDropShadow, C::kTextEffects, "Drop Shadow"},
    {C::kTextInnerShadow, C::kTextEffects, "0x49640Inner Shadow"},
    {C::kTextOuterGlow, C::kTextEffects, "0x49640Outer Glow"},
    {C::kTextInnerGlow, C::kTextEffects, "0x49640Inner Glow"},
    {C::kTextBevelAndEmboss, C::kTextEffects, "0x49640Bevel and Emboss"},
    {C::kTextSatin, C::kTextEffects, "0x49640Satin"},
    {C::kTextFeather, C::kTextEffects, "Feather"},
    {C::kTextDirectionalFeather, C::kTextEffects, "0x49640Directional Feather"},
    {C::kTextGradientFeather, C::kTextEffects, "0x49640Gradient Feather"},
    {C::kOpticalMarginAlignment, C::kTextStyle, "Optical Margin Alignment"},
    {C::kTableStyle, kNoParent, "0x49640TableStyle"},
    {C::kTableStyles, C::kTableStyle, "0x49640TableStyles"},
    {C::kTableSettings, C::kTableStyle, "0x49640TableSettings"},
    {C::kTable, C::kTableSettings, "0x49640Table"},
    {C::kTableRow, C::kTableSettings, "0x49640Row"},
    {C::kTableColumn, C::kTableSettings, "Column"},
    {C::kTableTextStyle, C::kTableStyle, "0x49640TextStyle"},
    {C::kTableParagraphStyles, C::kTableTextStyle, "Paragraph Styles"},
    {C::kTableParagraphSettings, C::kTableTextStyle, "Paragraph Settings"},
    {C::kTableCharacterStyles, C::kTableTextStyle, "Character Styles"},
    {C::kTableCharacterSettings, C::kTableTextStyle, "Character Settings"},
    {C::kTableCellStyles, C::kTableStyle, "0x49640CellStyles"},
    {C::kTableCell, C::kTableStyle, "0x49640Cell"},
};

// Compares the tree with kNamedCodes row by row: the code at each index checks order, while parent
// and key are read through Find, so they are checked even when a row is merely out of place.
TEST(AttributeCodeTreeTest, NamedCodesAreTheTreesNodesInShownOrder)
{
    // Equal lengths are asserted first so the loop may index kNamedCodes up to CountNodes();
    // sizeof of the array over sizeof of one row gives its element count.
    ASSERT_EQ(static_cast<int32>(sizeof(kNamedCodes) / sizeof(kNamedCodes[0])), CountNodes());
    for (int32 i = 0; i < CountNodes(); ++i) {
        const Node& n = kNamedCodes[i];
        // The row index and key in the message point at the differing row, since codes alone print
        // as bare numbers.
        EXPECT_EQ(Nodes()[i].code, n.code) << "row " << i << ", " << n.key;
        const Node* found = Find(n.code);
        ASSERT_NE(found, nullptr) << n.code << " " << n.key;
        EXPECT_EQ(found->parent, n.parent) << n.code;
        EXPECT_STREQ(found->key, n.key) << n.code;
    }
}
