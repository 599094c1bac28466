/*
 * Test helpers for graphic-frame passes. AllCodes lists every code the pass reads and Without
 * removes codes from such a list. GraphicFrameTest extends the document fixture with utility
 * interfaces for graphic attributes, transparency effects and transforms. Its helpers set and read
 * attribute values and effects, turn items about their centre, and build the rich source that most
 * tests store. The utilities are acquired after the base SetUp and released before the base
 * TearDown closes the document.
 */
#pragma once
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "CommandJournal.h"
#include "DocumentUtils.h"
#include "FaultInjector.h"
#include "GildensDocumentTest.h"
#include "GildensID.h"
#include "GraphicStyleDescriptor.h"
#include "Host.h"
#include "IAnimationMedia.h"
#include "IExportOptions.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "IGradient.h"
#include "IGraphicAttrCmdUtils.h"
#include "IGraphicAttrValue.h"
#include "IGraphicAttributeUtils.h"
#include "IObjectConstraintUtils.h"
#include "IObjectStyles.h"
#include "IQvStylingIntDataList.h"
#include "ISession.h"
#include "ObjectModel.h"
#include "ITextWrap.h"
#include "ITransformUtils.h"
#include "ITransparencyUtils.h"
#include "IUIDData.h"
#include "ILibrary.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SwatchUtils.h"
#include "TableFixture.h"
#include "TempFolder.h"
#include "TextInset.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <string>

namespace gildens_test {

namespace GAT = GraphicAttributeTable;

/// Every code the graphic-frame pass reads.
inline K2Vector<int32> AllCodes()
{
    namespace C = AttributeCodes;
    // The fixed codes, each listed once, followed by the effect codes added below.
    K2Vector<int32> codes{C::kObjectStyle,
                          C::kNativeIDObjectStyle,
                          C::kInsetSpacing,
                          C::kStrokeWeight,
                          C::kStrokeColor,
                          C::kStrokeTint,
                          C::kStrokeCornerEffects,
                          C::kStrokeOverprint,
                          C::kStrokeCapJoinMiter,
                          C::kStrokeGapColorTintOverprint,
                          C::kStrokeAlignment,
                          C::kStrokeLineTypeStartEnd,
                          C::kFillOverprint,
                          C::kFillColor,
                          C::kFillTint,
                          C::kNonprinting,
                          C::kInteractiveAnimation,
                          C::kInteractiveMedia,
                          C::kObjectTransparency,
                          C::kObjectInnerShadow,
                          C::kObjectDropShadow,
                          C::kObjectFeather,
                          C::kObjectOuterGlow,
                          C::kObjectInnerGlow,
                          C::kObjectBevelAndEmboss,
                          C::kObjectSatin,
                          C::kObjectDirectionalFeather,
                          C::kObjectGradientFeather,
                          C::kStrokeGradient,
                          C::kFillGradient,
                          C::kFrameFitting,
                          C::kGeometry,
                          C::kMatchSize,
                          C::kRotate,
                          C::kShear,
                          C::kTextWrap,
                          C::kObjectConstraints,
                          C::kObjectExportOptions,
                          C::kAltText,
                          C::kTaggedPDF,
                          C::kEPUBAndHTML};
    // The stroke, fill and text effects: each kind at the same offset from its group's code.
    for (int32 c = C::kStrokeTransparency; c <= C::kStrokeGradientFeather; ++c)
        for (int32 place : {C::kStrokeEffects, C::kFillEffects, C::kTextEffects})
            codes.push_back(c - C::kStrokeEffects + place);
    // Each effect kind from kStrokeTransparency to kStrokeGradientFeather is added three times, at
    // the same offset from kStrokeEffects, kFillEffects and kTextEffects. For example, the kind at
    // kStrokeEffects + 1 also gives kFillEffects + 1 and kTextEffects + 1.
    return codes;
}

// Taken by value, so the caller's list is left unchanged.
inline K2Vector<int32> Without(K2Vector<int32> codes, std::initializer_list<int32> gone)
{
    // Removes every occurrence of each code in gone; codes that are not present are ignored.
    for (int32 g : gone)
        codes.erase(std::remove(codes.begin(), codes.end(), g), codes.end());
    return codes;
}

/// Loads QvStyling and Gildens through the host's loader and makes a document with graphic frames; reads
/// and writes their graphic attributes, effects and angles.
class GraphicFrameTest : public GildensDocumentTest
{
protected:
    // Every document of this fixture is named Frames.
    GraphicFrameTest() : GildensDocumentTest("Frames") {}

    InterfacePtr<IGraphicAttributeUtils> attrs;
    InterfacePtr<ITransparencyUtils> tu;
    InterfacePtr<ITransformUtils> tr;

    void SetUp() override
    {
        GildensDocumentTest::SetUp();
        // Skips getting the utilities when the base SetUp stopped on a fatal assertion, such as a
        // plug-in that did not load.
        if (HasFatalFailure())
            return;
        attrs.reset(UtilsBoss::QueryUtils<IGraphicAttributeUtils>());
        tu.reset(UtilsBoss::QueryUtils<ITransparencyUtils>());
        tr.reset(UtilsBoss::QueryUtils<ITransformUtils>());
    }
    void TearDown() override
    {
        // Released before the base TearDown closes the document.
        attrs.reset();
        tu.reset();
        tr.reset();
        GildensDocumentTest::TearDown();
    }

    // Make takes left, top, right, bottom: Make(0, 0, 100, 50) is 100 wide and 50 high.
    UIDRef Frame(const PMRect& r) { return PageItemUtils::CreateEmptyFrame(root, r); }
    void Set(const UIDRef& item, ClassID cls, const GraphicValue& v)
    {
        const UIDList items(item);
        InterfacePtr<ICommand> cmd(attrs->CreateValueCommand(cls, v, &items));
        // An ASSERT inside this void helper returns only from Set; the calling test goes on unless
        // it checks for fatal failures.
        ASSERT_TRUE(cmd);
        ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    }
    GraphicValue Get(const UIDRef& item, ClassID cls)
    {
        InterfacePtr<GraphicStyleDescriptor> style(item, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        GraphicValue v;
        // Reads through the item's graphic style descriptor. A failed read records a test failure
        // and returns a default-constructed GraphicValue.
        EXPECT_EQ(attrs->GetValue(cls, &v, style), kSuccess);
        return v;
    }
    void Effect(const UIDRef& item, int32 id, int32 scope, const GraphicValue& v)
    {
        ITransparencyUtils::Record r;
        // The key combines the effect id and the scope, the same way EffectOf builds it when
        // reading back.
        r.key = tu->MakeKey(id, scope);
        // The record's kind is the value's own type number.
        r.kind = static_cast<int32>(v.type);
        r.value = v;
        ASSERT_EQ(tu->WriteValues({r}, UIDList(item), 0, 0), kSuccess);
    }
    GraphicValue EffectOf(const UIDRef& item, int32 id, int32 scope)
    {
        InterfacePtr<GraphicStyleDescriptor> style(item, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        ITransparencyUtils::Record r;
        EXPECT_EQ(tu->ReadValue(tu->MakeKey(id, scope), &r, style), kSuccess);
        return r.value;
    }
    PMReal Rotation(const UIDRef& item)
    {
        K2Vector<PMReal> a;
        tr->GetRotationAngles(UIDList(item), a);
        // Only the first angle is used, the one for the single item.
        return a[0];
    }
    ErrorCode Rotate(const UIDRef& item, PMReal angle)
    {
        ITransformUtils::Value v;
        // The matrix gets the negated angle, with absolute mode and a rotation-only mask.
        v.matrix.Rotate(-angle);
        v.mode = ITransformUtils::kAbsolute;
        v.mask = ITransformUtils::kSetRotation;
        ITransformUtils::Params p;
        InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
        // The item turns about the centre of its bounding box, so it stays in place.
        p.referencePoint = PMRectUtils::GetCenter(geo->GetBoundingBox());
        // Processed as a command, so the turn is recorded in the undo history.
        return tr->TransformItems(UIDList(item), ITransformUtils::CoordinateSpace(), p, v, ITransformUtils::kAsCommand);
    }
    /// The source of the main pass: a frame 100 x 50 rotated by 30 degrees, with a gradient fill whose
    /// start lies off-centre, a red stroke with corners, a drop shadow on the fill, an inner glow on the
    /// object, text wrap, an object style, alternative text and constraints.
    UIDRef RichSource()
    {
        const UID red = SwatchUtils::CreateColorSwatch(db, PMString("Red"), {0, 100, 100, 0});
        const UID blue = SwatchUtils::CreateColorSwatch(db, PMString("Blue"), {100, 0, 0, 0});
        const UID dusk = SwatchUtils::CreateGradient(db, PMString("Dusk"), IGradient::kLinear, {{red, 0, 50}, {blue, 100, 50}});
        const UIDRef s = Frame(PMRectUtils::Make(0, 0, 100, 50));
        InterfacePtr<IGraphicAttrCmdUtils> cmds(UtilsBoss::QueryUtils<IGraphicAttrCmdUtils>());
        const UIDList items(s);
        InterfacePtr<ICommand> fill(cmds->CreateRenderingObjectCommand(ClassID(GAT::kFillRendering),
                                                                       ClassID(kGradientBoss), dusk, &items, kTrue, kTrue));
        EXPECT_EQ(CmdUtils::ProcessCommand(fill), kSuccess);
        // On this 100 x 50 frame, the start (25, 10) lies a quarter across and a fifth down;
        // ApplyPackageTest checks these same ratios on the targets.
        Set(s, ClassID(GAT::kFillGradientStart), GraphicValue::Point(25, 10));
        // A length of 100 is the frame's full width at angle 0.
        Set(s, GAT::GradientPlacementClasses(kFalse)[1], GraphicValue::Real(100));
        Set(s, ClassID(GAT::kStrokeRendering), GraphicValue::Swatch(red));
        Set(s, ClassID(GAT::kStrokeWeight), GraphicValue::Real(3));
        Set(s, GAT::CornerSizeClass(2), GraphicValue::Real(7));
        Set(s, GAT::CornerShapeClass(2), GraphicValue::Int32(2));
        Set(s, ClassID(GAT::kDashPattern), GraphicValue::RealList({6, 3}));
        Effect(s, 0x4, GAT::kFillScope, GraphicValue::Int32(1));
        Effect(s, 0xA, GAT::kFillScope, GraphicValue::Swatch(blue));
        Effect(s, 0x2905, GAT::kObjectScope, GraphicValue::Int32(1));
        Effect(s, 0x2907, GAT::kObjectScope, GraphicValue::Real(40));
        InterfacePtr<IObjectStyleUtils> osu(UtilsBoss::QueryUtils<IObjectStyleUtils>());
        AttributeBossList styleAttrs;
        InterfacePtr<IGraphicAttrValue> tint(CreateObject2<IGraphicAttrValue>(ClassID(GAT::kFillTint)));
        tint->SetValue(GraphicValue::Real(60));
        styleAttrs.ApplyAttribute(tint);
        // The style holds only a fill tint of 60, in the fill category, so a fill tint of 60 on a
        // target shows that the object style passed.
        const UID style = osu->CreateObjectStyle(db, PMString("Card"), K2Vector<int32>{GAT::kFillCategory}, styleAttrs);
        InterfacePtr<IObjectStyleApplyUtils> apply(UtilsBoss::QueryUtils<IObjectStyleApplyUtils>());
        InterfacePtr<IObjectStyleList> styles(osu->QueryObjectStyles(db));
        EXPECT_EQ(apply->ApplyObjectStyle(UIDList(s), styles, style, K2Vector<int32>{GAT::kFillCategory}, kTrue), kSuccess);
        {
            // The wrap, alternative text, constraints and inset are set directly on their
            // interfaces inside one sequence.
            CmdUtils::SequenceContext seq;
            InterfacePtr<ITextWrap> wrap(s, PMIID(IID_ITEXTWRAP));
            wrap->SetMode(ITextWrap::kBoundingBox);
            wrap->SetOffsets(1, 2, 3, 4);
            InterfacePtr<IExportOptions>(s, PMIID(IID_IEXPORTOPTIONS))
                ->SetStrings(IExportOptions::kAltText, PMString("custom"), PMString("A card"));
            InterfacePtr<IObjectConstraintUtils> cu(UtilsBoss::QueryUtils<IObjectConstraintUtils>());
            cu->SetConstraints(K2Vector<int32>{1, 1, 0, 0, 1, 0}, UIDList(s));
            InterfacePtr<TextInset>(s, PMIID(IID_ITEXTINSET))->SetInset(5);
        }
        // Turned last, so the size, gradient start and other settings were all applied to the
        // unturned frame.
        EXPECT_EQ(Rotate(s, 30), kSuccess);
        return s;
    }
};

} // namespace gildens_test
