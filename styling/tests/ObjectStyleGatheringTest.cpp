/*
 * Checks two calls. GatherObjectStyleAttributes copies a source's graphic attribute values for one
 * group and a mask of places onto target items. MatchTargetGeometry matches targets to a source's
 * transform and size. The fixture holds the transparency and geometry utilities for the whole
 * test, and Write and Read go through them with keys made from an attribute number and a scope.
 * Gather looks up the source's style interfaces and calls the gatherer inside a command sequence,
 * while a CommandJournal counts the commands.
 */
#include "CmdUtils.h"
#include "CommandJournal.h"
#include "GraphicStyleDescriptor.h"
#include "IAttributeValueUtils.h"
#include "IGeometry.h"
#include "IGeometryUtils.h"
#include "IGraphicStyleLookup.h"
#include "ITransformUtils.h"
#include "ISession.h"
#include "ITransparencyUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "StylingTestSupport.h"
#include "SwatchUtils.h"

namespace {

namespace GAT = GraphicAttributeTable;

// Adds to StylingTest the utilities the checks read and write through. They are taken in SetUp and
// released in TearDown before the base teardown runs.
class ObjectStyleGatheringTest : public StylingTest
{
protected:
    InterfacePtr<ITransparencyUtils> tu;
    InterfacePtr<IGeometryUtils> gu;

    void SetUp() override
    {
        StylingTest::SetUp();
        tu.reset(UtilsBoss::QueryUtils<ITransparencyUtils>());
        gu.reset(UtilsBoss::QueryUtils<IGeometryUtils>());
        // A fatal failure here ends SetUp, and the test body is not run.
        ASSERT_TRUE(tu && gu);
    }
    void TearDown() override
    {
        tu.reset();
        gu.reset();
        StylingTest::TearDown();
    }

    UIDRef Frame(const PMRect& r) { return PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(fDb), r); }
    void Write(const UIDRef& item, int32 id, int32 scope, const GraphicValue& v)
    {
        // Builds one record, keyed by attribute number and scope, whose kind comes from the
        // value's type. It is written to the single item.
        ITransparencyUtils::Record r;
        r.key = tu->MakeKey(id, scope);
        r.kind = static_cast<int32>(v.type);
        r.value = v;
        ASSERT_EQ(tu->WriteValues({r}, UIDList(item), 0, 0), kSuccess);
    }
    GraphicValue Read(const UIDRef& item, int32 id, int32 scope)
    {
        InterfacePtr<GraphicStyleDescriptor> style(item, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        ITransparencyUtils::Record r;
        // The value is returned even when the read fails; the EXPECT marks the failure.
        EXPECT_EQ(tu->ReadValue(tu->MakeKey(id, scope), &r, style), kSuccess);
        return r.value;
    }
    int32 Gather(const UIDRef& source, int32 group, int32 mask, const UIDList& targets)
    {
        InterfacePtr<IGraphicStyleLookup> lookup(source, PMIID(IID_IGRAPHICSTYLELOOKUP));
        InterfacePtr<GraphicStyleDescriptor> style(source, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        // The sequence ends when seq goes out of scope, after the call has returned.
        CmdUtils::SequenceContext seq;
        return fUtils->GatherObjectStyleAttributes(lookup, style, group, mask, targets);
    }
    PMRect Bounds(const UIDRef& item)
    {
        PMRect b;
        gu->GetBounds(item, &b);
        return b;
    }
};

TEST_F(ObjectStyleGatheringTest, AnEffectKindPassesOnTheMaskedPlacesOnly)
{
    const UID red = SwatchUtils::CreateColorSwatch(fDb, PMString("Red"), {0, 100, 100, 0});
    const UIDRef source = Frame(PMRectUtils::Make(0, 0, 10, 10)), a = Frame(PMRectUtils::Make(0, 0, 10, 10)),
                 b = Frame(PMRectUtils::Make(0, 0, 10, 10));
    Write(source, 0x4, GAT::kFillScope, GraphicValue::Int32(1));
    Write(source, 0xA, GAT::kFillScope, GraphicValue::Swatch(red));
    Write(source, 0x4, GAT::kObjectScope, GraphicValue::Int32(2));
    Write(source, 0x2905, GAT::kTextScope, GraphicValue::Int32(1));
    UIDList targets(a);
    targets.Append(b.GetUID());

    testkit::CommandJournal journal;
    // Three requests find nothing to write: group 10 with every low bit, group 1 with no bit, and
    // group 1 with only the bits 0x30.
    EXPECT_EQ(Gather(source, 10, 15, targets), kSuccess);
    EXPECT_EQ(Gather(source, 1, 0, targets), kSuccess);
    EXPECT_EQ(Gather(source, 1, 0x30, targets), kSuccess) << "higher bits are no places";
    EXPECT_EQ(journal.Size(), 0) << "nothing to write, no command";

    // Group 1 with bit 4 carries both fill-scope values to both targets in one command. The
    // object-scope value is left at 0.
    ASSERT_EQ(Gather(source, 1, 4, targets), kSuccess);
    EXPECT_EQ(journal.Size(), 1) << "one command for the kind";
    for (const UIDRef& t : {a, b}) {
        EXPECT_EQ(Read(t, 0x4, GAT::kFillScope).i1, 1);
        EXPECT_EQ(Read(t, 0xA, GAT::kFillScope).ref, red);
        EXPECT_EQ(Read(t, 0x4, GAT::kObjectScope).i1, 0) << "the object's shadow was not asked for";
    }
    // Group 5 with bits 1 and 8 carries the text-scope value.
    ASSERT_EQ(Gather(source, 5, 1 | 8, targets), kSuccess);
    EXPECT_EQ(Read(a, 0x2905, GAT::kTextScope).i1, 1);
}

TEST_F(ObjectStyleGatheringTest, ReadsThatFailAreGatheredAsWhatAnItemWithoutSettingsShows)
{
    const UID red = SwatchUtils::CreateColorSwatch(fDb, PMString("Red"), {0, 100, 100, 0});
    const UIDRef target = Frame(PMRectUtils::Make(0, 0, 10, 10));
    Write(target, 0x4, GAT::kFillScope, GraphicValue::Int32(1));
    Write(target, 0x6, GAT::kFillScope, GraphicValue::Real(30));
    Write(target, 0xA, GAT::kFillScope, GraphicValue::Swatch(red));
    Write(target, 0xC, GAT::kFillScope, GraphicValue::Real(2));

    // A source without a graphic style: every read of the drop shadow fails, and each is gathered.
    testkit::CommandJournal journal;
    {
        CmdUtils::SequenceContext seq;
        // With a null lookup and a null style, every read of the kind fails. Each key then gets
        // the value an item without settings shows: 0 for 0x4, 75 for 0x6 and no swatch for 0xA.
        EXPECT_EQ(fUtils->GatherObjectStyleAttributes(nullptr, nullptr, 1, 4, UIDList(target)), kSuccess);
    }
    EXPECT_EQ(journal.Size(), 1);
    EXPECT_EQ(Read(target, 0x4, GAT::kFillScope).i1, 0) << "the drop shadow's default mode: off";
    EXPECT_EQ(Read(target, 0x6, GAT::kFillScope).x, 75.0);
    EXPECT_FALSE(Read(target, 0xA, GAT::kFillScope).ref.IsValid());
    EXPECT_EQ(Read(target, 0xC, GAT::kFillScope).x, 2.0) << "the feather is another kind";

    // The second attribute utilities give each key's default, of its kind.
    InterfacePtr<IAttributeValueUtils> values(UtilsBoss::QueryUtils<IAttributeValueUtils>());
    ASSERT_TRUE(values);
    GraphicValue v = GraphicValue::Real(3);
    // v starts as a real but takes the default's own kind, here an Int32 of 2.
    EXPECT_EQ(values->GetDefaultValue(tu->MakeKey(0x5, GAT::kFillScope), &v), kSuccess);
    EXPECT_EQ(v, GraphicValue::Int32(2));
    EXPECT_EQ(values->GetDefaultValue(tu->MakeKey(0xA, GAT::kFillScope), &v), kSuccess);
    EXPECT_EQ(v, GraphicValue::Swatch(kInvalidUID));
    // For this key the call fails with kGraphicAttrError and leaves v as the previous call set it.
    EXPECT_EQ(values->GetDefaultValue(0x7FFF0006, &v), kGraphicAttrError);
    EXPECT_EQ(v, GraphicValue::Swatch(kInvalidUID)) << "unchanged";
}

TEST_F(ObjectStyleGatheringTest, GeometryMatchesTheSourceAboutEachTargetsCentre)
{
    InterfacePtr<ITransformUtils> tr(UtilsBoss::QueryUtils<ITransformUtils>());
    const UIDRef source = Frame(PMRectUtils::Make(0, 0, 100, 50));
    const UIDRef a = Frame(PMRectUtils::Make(200, 200, 240, 220)), b = Frame(PMRectUtils::Make(0, 300, 10, 400));
    UIDList targets(a);
    targets.Append(b.GetUID());

    {
        CmdUtils::SequenceContext seq;
        ASSERT_EQ(fUtils->MatchTargetGeometry(source, targets, kFalse, kFalse), kSuccess);
    }
    EXPECT_TRUE(PMRectUtils::Equal(Bounds(a), PMRectUtils::Make(200, 200, 240, 220)));
    {
        CmdUtils::SequenceContext seq;
        // With the size flag on, each target takes the source's 100 by 50 size about its own
        // centre. Target a is centred at (220, 210), giving 170 to 270 across and 185 to 235 down.
        // Target b is centred at (5, 350), giving -45 to 55 and 325 to 375.
        ASSERT_EQ(fUtils->MatchTargetGeometry(source, targets, kFalse, kTrue), kSuccess);
    }
    EXPECT_TRUE(PMRectUtils::Equal(Bounds(a), PMRectUtils::Make(170, 185, 270, 235), 1e-9));
    EXPECT_TRUE(PMRectUtils::Equal(Bounds(b), PMRectUtils::Make(-45, 325, 55, 375), 1e-9));

    // A sheared source gives the targets its transform, then its size.
    ITransformUtils::Value v;
    v.matrix.SkewHorizontal(-20);
    v.mode = ITransformUtils::kAbsolute;
    v.mask = ITransformUtils::kSetShear;
    ASSERT_EQ(tr->TransformItems(UIDList(source), ITransformUtils::CoordinateSpace(), ITransformUtils::Params(), v,
                                 ITransformUtils::kAsCommand),
              kSuccess);
    {
        CmdUtils::SequenceContext seq;
        // After this call, a has the source's transform class and the sheared source's width,
        // checked to within 1e-9.
        ASSERT_EQ(fUtils->MatchTargetGeometry(source, UIDList(a), kTrue, kFalse), kSuccess);
    }
    EXPECT_EQ(tr->GetTransformClass(a), tr->GetTransformClass(source));
    EXPECT_NEAR(Bounds(a).Width(), Bounds(source).Width(), 1e-9);

    // A degenerate target stops the matching with an error, and nothing crashes.
    const UIDRef flat = Frame(PMRectUtils::Make(0, 0, 0, 30));
    // This sequence is not scoped, so it lasts to the end of the test.
    CmdUtils::SequenceContext seq;
    EXPECT_NE(fUtils->MatchTargetGeometry(source, UIDList(flat), kFalse, kTrue), kSuccess);
}

} // namespace
