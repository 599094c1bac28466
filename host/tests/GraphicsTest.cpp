/*
 * Tests graphic attributes and related item data through the host's utility interfaces:
 * table-driven attribute values, swatch and gradient references, transparency records, frame
 * settings, object styles, animation and media records, and transforms. The GraphicsTest fixture
 * builds a fresh host, temp folder and document for each test and closes the document in its
 * destructor. Its Set turns a value into a command from IGraphicAttributeUtils and Process runs
 * it, while Get reads back through the item's GraphicStyleDescriptor. Most tests follow a value
 * through its command, undo, save and reopen, and through a copy or a library place into a second
 * document. TransformsTest adds helpers that set absolute angles, read them back and write raw
 * matrices.
 */
#include "CmdUtils.h"
#include "IAttributeValueUtils.h"
#include "ISession.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IGeometry.h"
#include "IGradient.h"
#include "IGraphicAttrCmdUtils.h"
#include "IGraphicAttrValue.h"
#include "IGraphicAttributeUtils.h"
#include "GraphicStyleDescriptor.h"
#include "IGraphicStyleLookup.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryItems.h"
#include "IPageItemTypeUtils.h"
#include "ITransparencyResetData.h"
#include "ITransparencyUtils.h"
#include "IExportOptions.h"
#include "IFrameFittingUtils.h"
#include "IObjectConstraintUtils.h"
#include "ITextWrap.h"
#include "IGeometryUtils.h"
#include "IReferencePoint.h"
#include "ITransformUtils.h"
#include "ISelectionUtils.h"
#include "IViewUtils.h"
#include "IObjectStyles.h"
#include "IAnimationMedia.h"
#include "InterfacePtr.h"
#include "TextInset.h"
#include "LibraryUtils.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SwatchUtils.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace GAT = GraphicAttributeTable;

// Shorthand whose arguments are in the order left, top, right, bottom.
PMRect Rect(PMReal l, PMReal t, PMReal r, PMReal b)
{
    return PMRectUtils::Make(l, t, r, b);
}

std::string Name(IDataBase* db, UID swatch)
{
    InterfacePtr<ISwatch> s(db, swatch, PMIID(IID_ISWATCH));
    return s ? s->GetName().AsWide().GetUTF8String() : "<none>";
}

class GraphicsTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: the host comes first, and db and root are derived
    // from doc, so they must stay declared after it.
    testkit::ScopedHost host;
    testkit::TempFolder temp{"graphics"};
    const std::string folder = temp.Path();
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Graphics"))};
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);
    InterfacePtr<IGraphicAttributeUtils> attrs{Host::UtilsBossObject(), PMIID(IID_IGRAPHICATTRIBUTEUTILS)};
    InterfacePtr<IGraphicAttrCmdUtils> cmdUtils{Host::UtilsBossObject(), PMIID(IID_IGRAPHICATTRCMDUTILS)};

    // The destructor body runs before any member is destroyed, so the document is closed while the
    // host still exists.
    ~GraphicsTest() override { DocumentUtils::CloseDocument(doc); }

    UIDRef Frame(const PMRect& r = Rect(0, 0, 100, 50)) { return PageItemUtils::CreateEmptyFrame(root, r); }

    // Takes over the made command. A factory that returns null for a request it refuses becomes
    // kFailure without anything being processed.
    ErrorCode Process(ICommand* made)
    {
        InterfacePtr<ICommand> cmd(made);
        return cmd ? CmdUtils::ProcessCommand(cmd) : kFailure;
    }
    ErrorCode Set(ClassID cls, const GraphicValue& v, const UIDList& items)
    {
        return Process(attrs->CreateValueCommand(cls, v, &items));
    }
    // Reads into a default GraphicValue and records a failed read as a test failure tagged with
    // the class ID. The value is still returned, so a caller comparing it sees the default.
    GraphicValue Get(ClassID cls, const UIDRef& item)
    {
        InterfacePtr<GraphicStyleDescriptor> style(item, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        GraphicValue v;
        EXPECT_EQ(attrs->GetValue(cls, &v, style), kSuccess) << cls.Get();
        return v;
    }
    /// A frame with a red stroke, a gradient fill (red to blue) placed off-centre and a dash pattern.
    UIDRef StyledFrame(IDataBase* in, UID* gradientOut = nullptr)
    {
        // The stops are given as blue at 100 and red at 0. The library test later expects red as
        // stop 0 and blue as stop 1, so stops come back ordered by location.
        const UID red = SwatchUtils::CreateColorSwatch(in, PMString("Red"), {0, 100, 100, 0});
        const UID blue = SwatchUtils::CreateColorSwatch(in, PMString("Blue"), {100, 50, 0, 0});
        const UID gradient =
            SwatchUtils::CreateGradient(in, PMString("Dusk"), IGradient::kLinear, {{blue, 100, 50}, {red, 0, 50}});
        EXPECT_TRUE(gradient.IsValid());
        // Callers that need the gradient's UID pass a pointer here, for example to check the fill
        // reference after a reopen.
        if (gradientOut)
            *gradientOut = gradient;
        // Uses the root of the database passed in rather than the fixture's root, so the frame can
        // be built in any open document.
        const UIDRef frame = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(in), Rect(0, 0, 100, 50));
        const UIDList items(frame);
        // The fill is set through a rendering-object command that names the gradient boss, and the
        // stroke through a plain swatch value. A later fill read returns the gradient's UID in
        // ref.
        EXPECT_EQ(Process(cmdUtils->CreateRenderingObjectCommand(ClassID(GAT::kFillRendering), ClassID(kGradientBoss),
                                                                 gradient, &items, kTrue, kTrue)),
                  kSuccess);
        EXPECT_EQ(Set(ClassID(GAT::kStrokeRendering), GraphicValue::Swatch(red), items), kSuccess);
        EXPECT_EQ(Set(ClassID(GAT::kStrokeWeight), GraphicValue::Real(3), items), kSuccess);
        // (20, 10) lies away from the frame's centre (50, 25), so reading it back after a reopen
        // shows that the start point was stored rather than recomputed.
        EXPECT_EQ(Set(ClassID(GAT::kFillGradientStart), GraphicValue::Point(20, 10), items), kSuccess);
        EXPECT_EQ(Set(ClassID(GAT::kDashPattern), GraphicValue::RealList({4, 2}), items), kSuccess);
        return frame;
    }
};

TEST_F(GraphicsTest, EveryTableClassReadsItsDefaultAndKeepsWhatIsSet)
{
    const UIDRef a = Frame(), b = Frame();
    // For each table entry, an untouched frame must read the entry's default. Then a changed
    // value, set on both frames in one command, must read back on each frame.
    for (const GAT::Entry& e : GAT::Entries()) {
        const ClassID cls(e.cls);
        EXPECT_EQ(Get(cls, a), GAT::DefaultValue(e)) << e.name;
        GraphicValue v = GAT::DefaultValue(e);
        // Each kind gets a changed value: booleans flip, int32 values gain 3, reals gain 2.5,
        // points become (7, -1), pairs become (2, 5) and lists become {1, 2, 3}.
        switch (e.type) {
        case GraphicValueType::kBool: v.b = !v.b; break;
        case GraphicValueType::kInt32: v.i1 += 3; break;
        case GraphicValueType::kReal: v.x += 2.5; break;
        // This continue applies to the enclosing for loop, so swatch classes skip the set and both
        // reads.
        case GraphicValueType::kSwatch: continue; // a swatch must exist; below
        case GraphicValueType::kPoint: v.x = 7; v.y = -1; break;
        case GraphicValueType::kInt32Pair: v.i1 = 2; v.i2 = 5; break;
        case GraphicValueType::kRealList: v.list = {1, 2, 3}; break;
        }
        // a plus b's UID gives one list, so a single command sets both frames.
        UIDList both(a);
        both.Append(b.GetUID());
        ASSERT_EQ(Set(cls, v, both), kSuccess) << e.name;
        EXPECT_EQ(Get(cls, a), v) << e.name;
        EXPECT_EQ(Get(cls, b), v) << e.name;
    }
    // Typed reads, corner classes and the classes outside the table.
    InterfacePtr<GraphicStyleDescriptor> style(a, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
    PMReal corner3 = 0;
    EXPECT_EQ(attrs->GetReal(GAT::CornerSizeClass(3), &corner3, style), kSuccess);
    EXPECT_EQ(corner3, 14.5);
    // Typed getters read only their own kind. GetInt32 on the real-valued stroke weight fails with
    // kGraphicAttrError rather than converting.
    int32 wrongType = 0;
    EXPECT_EQ(attrs->GetInt32(ClassID(GAT::kStrokeWeight), &wrongType, style), ErrorCode(kGraphicAttrError));
    // Only the corner indexes the table knows map to a class; index 5 gives kInvalidClass.
    EXPECT_EQ(GAT::CornerSizeClass(5), kInvalidClass);
    GraphicValue none;
    // An unknown class ID fails with kGraphicAttrError, and so does a null style descriptor.
    EXPECT_EQ(attrs->GetValue(ClassID(0x1234), &none, style), ErrorCode(kGraphicAttrError));
    EXPECT_EQ(attrs->GetValue(ClassID(GAT::kStrokeWeight), &none, nullptr), ErrorCode(kGraphicAttrError));
    const UIDList items(a);
    // The command factories return null instead of a command for an unknown class, and for a typed
    // command whose kind doesn't match the class.
    EXPECT_EQ(attrs->CreateValueCommand(ClassID(0x1234), GraphicValue::Real(1), &items), nullptr);
    EXPECT_EQ(attrs->CreateRealCommand(ClassID(GAT::kEndCap), 1.0, &items), nullptr) << "an int32 class";
}

TEST_F(GraphicsTest, SwatchReferencesMustNameASwatchOfTheRightKind)
{
    const UIDRef frame = Frame();
    const UIDList items(frame);
    const UID red = SwatchUtils::CreateColorSwatch(db, PMString("Red"), {0, 100, 100, 0});
    ASSERT_TRUE(red.IsValid());
    // A second swatch named "Red" is refused even though its colour values differ.
    EXPECT_FALSE(SwatchUtils::CreateColorSwatch(db, PMString("Red"), {}).IsValid()) << "names are unique";
    // A gradient needs at least one stop, and a stop that names a page item's UID instead of a
    // colour is refused.
    EXPECT_FALSE(SwatchUtils::CreateGradient(db, PMString("None"), IGradient::kLinear, {}).IsValid());
    EXPECT_FALSE(SwatchUtils::CreateGradient(db, PMString("Bad"), IGradient::kLinear, {{frame.GetUID(), 0, 50}}).IsValid())
        << "a stop names a colour";
    // The stop is given location 140 and reads back as 100, so locations are clamped into 0..100.
    const UID single = SwatchUtils::CreateGradient(db, PMString("Single"), IGradient::kRadial, {{red, 140, 50}});
    ASSERT_TRUE(single.IsValid()) << "one stop is a gradient too";
    InterfacePtr<IGradient> g(db, single, PMIID(IID_IGRADIENT));
    EXPECT_EQ(g->CountStops(), 1);
    EXPECT_EQ(g->GetStop(0).location, 100) << "locations lie in 0..100";

    // A swatch value naming a page item is refused. The rendering-object command also checks the
    // swatch's kind, so the colour red fails where a gradient is asked for.
    EXPECT_NE(Set(ClassID(GAT::kFillRendering), GraphicValue::Swatch(frame.GetUID()), items), kSuccess);
    EXPECT_NE(Process(cmdUtils->CreateRenderingObjectCommand(ClassID(GAT::kFillRendering), ClassID(kGradientBoss), red,
                                                             &items, kTrue, kTrue)),
              kSuccess)
        << "red is no gradient";
    // For a class that is no rendering class, such as stroke weight, the factory returns no
    // command.
    EXPECT_EQ(cmdUtils->CreateRenderingObjectCommand(ClassID(GAT::kStrokeWeight), ClassID(kGradientBoss), single,
                                                     &items, kTrue, kTrue),
              nullptr);
    ASSERT_EQ(Process(cmdUtils->CreateRenderingObjectCommand(ClassID(GAT::kFillRendering), ClassID(kGradientBoss),
                                                             single, &items, kTrue, kTrue)),
              kSuccess);
    InterfacePtr<GraphicStyleDescriptor> style(frame, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
    // Only the fill was given a rendering object, so the fill query finds the gradient and the
    // stroke query returns null.
    InterfacePtr<ISwatch> fill(attrs->QueryFillRenderingObject(style));
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->GetClass(), ClassID(kGradientBoss));
    EXPECT_EQ(attrs->QueryStrokeRenderingObject(style), nullptr);

    // The look-up completes swatch values with their class.
    InterfacePtr<IGraphicStyleLookup> lookup(frame, PMIID(IID_IGRAPHICSTYLELOOKUP));
    // CompleteValue fills refClass from the class of the referenced swatch. Once ref points at a
    // page item, it returns false.
    GraphicValue v = Get(ClassID(GAT::kFillRendering), frame);
    ASSERT_TRUE(lookup->CompleteValue(v));
    EXPECT_EQ(v.refClass, ClassID(kGradientBoss));
    v.ref = frame.GetUID();
    EXPECT_FALSE(lookup->CompleteValue(v));
}

TEST_F(GraphicsTest, StylesAreSavedUndoneAndCopiedWithTheirSwatches)
{
    UID gradient;
    const UIDRef frame = StyledFrame(db, &gradient);
    // The count is taken after StyledFrame, so only the steps below are counted.
    const int32 steps = CmdUtils::CountUndoSteps(db);

    // One command changes both items; one undo takes it back.
    const UIDRef other = Frame();
    UIDList both(frame);
    both.Append(other.GetUID());
    ASSERT_EQ(Set(ClassID(GAT::kStrokeWeight), GraphicValue::Real(9), both), kSuccess);
    // There are two new steps: creating the second frame, and the one command that sets both
    // frames. One undo therefore takes both back to their earlier weights, 3 for frame and the
    // default 1 for other.
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 2);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Get(ClassID(GAT::kStrokeWeight), frame).x, 3);
    EXPECT_EQ(Get(ClassID(GAT::kStrokeWeight), other).x, 1);

    // Saved and opened again.
    const IDFile file(folder + "/styled.pmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    // The file opens as a second document next to the still-open original. UIDs carry over, so
    // frame's UID finds the stored frame in db2.
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(again);
    IDataBase* db2 = ::GetDataBase(again);
    const UIDRef reopened(db2, frame.GetUID());
    EXPECT_EQ(Get(ClassID(GAT::kFillGradientStart), reopened), GraphicValue::Point(20, 10));
    EXPECT_EQ(Get(ClassID(GAT::kDashPattern), reopened), GraphicValue::RealList({4, 2}));
    EXPECT_EQ(Get(ClassID(GAT::kFillRendering), reopened).ref, gradient);
    DocumentUtils::CloseDocument(again);

    // Into a library and out into another document that has a "Red" of its own: the gradient and "Blue"
    // come along, "Red" is matched by name, nothing is doubled when it comes again.
    InterfacePtr<ILibraryManager> manager{LibraryUtils::QueryLibraryManager()};
    InterfacePtr<ILibraryCmdUtils> lib{LibraryUtils::QueryLibraryCmdUtils()};
    ILibrary* made = nullptr;
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder + "/Looks"), &made), kSuccess);
    InterfacePtr<ILibrary> library(made);
    LibraryAssetID id = kInvalidLibraryAssetID;
    // AddPageItems stores the frame as one asset and returns that asset's ID in id.
    ASSERT_EQ(lib->AddPageItems(UIDList(frame), library, PMString("Look"), &id), kSuccess);

    InterfacePtr<IDocument> target(DocumentUtils::NewDocument(PMString("Target")));
    IDataBase* tdb = ::GetDataBase(target);
    // The target's "Red" has colour values that differ from the source's, so the placed items can
    // reach it only through its name.
    const UID targetRed = SwatchUtils::CreateColorSwatch(tdb, PMString("Red"), {0, 90, 90, 0});
    UIDList placed;
    // The same asset is placed twice in one call. This gives two items, but, as the count shows,
    // Blue and Dusk are added only once.
    ASSERT_EQ(lib->PlaceItems(K2Vector<LibraryAssetID>{id, id}, library, PageItemUtils::GetDocumentRoot(tdb), placed),
              kSuccess);
    ASSERT_EQ(placed.Length(), 2);
    InterfacePtr<ISwatchList> swatches(SwatchUtils::QuerySwatchList(tdb));
    // The count of 3 is the target's own Red plus Blue and Dusk brought by the first placement;
    // the second placement reuses them.
    EXPECT_EQ(swatches->GetSwatchCount(), 3) << "Red, then Blue and Dusk once";
    for (int32 i = 0; i < 2; ++i) {
        const UIDRef item = placed.GetRef(i);
        EXPECT_EQ(Get(ClassID(GAT::kStrokeRendering), item).ref, targetRed);
        const UID fill = Get(ClassID(GAT::kFillRendering), item).ref;
        EXPECT_EQ(Name(tdb, fill), "Dusk");
        InterfacePtr<IGradient> g(tdb, fill, PMIID(IID_IGRADIENT));
        ASSERT_TRUE(g);
        ASSERT_EQ(g->CountStops(), 2);
        // The gradient's own stop reference now points at the target's Red, so references inside a
        // brought swatch are remapped as well.
        EXPECT_EQ(g->GetStop(0).color, targetRed);
        EXPECT_EQ(Name(tdb, g->GetStop(1).color), "Blue");
        EXPECT_EQ(Get(ClassID(GAT::kDashPattern), item), GraphicValue::RealList({4, 2}));
    }
    // A single undo takes back the whole placement: both items and the two brought swatches,
    // leaving only the target's Red.
    ASSERT_EQ(CmdUtils::Undo(tdb), kSuccess);
    EXPECT_EQ(swatches->GetSwatchCount(), 1) << "the swatches that came with the place go with its undo";
    EXPECT_FALSE(tdb->IsValidUID(placed[0]));
    DocumentUtils::CloseDocument(target);
    EXPECT_EQ(manager->CloseLibrary(library), kSuccess);
}

TEST_F(GraphicsTest, ACopyWhoseSwatchNameIsTakenByTheOtherKindGetsAFreeName)
{
    UID gradient;
    const UIDRef frame = StyledFrame(db, &gradient);
    InterfacePtr<IDocument> target(DocumentUtils::NewDocument(PMString("Target")));
    IDataBase* tdb = ::GetDataBase(target);
    // The target already holds a colour swatch named "Dusk", so the copied gradient can't merge by
    // name with a swatch of the other kind.
    const UID dusk = SwatchUtils::CreateColorSwatch(tdb, PMString("Dusk"), {1, 2, 3, 4});
    UIDList copies;
    {
        CmdUtils::SequenceContext seq;
        // The copy runs inside a command sequence.
        ASSERT_EQ(PageItemUtils::CopyPageItems(UIDList(frame), PageItemUtils::GetDocumentRoot(tdb), copies), kSuccess);
    }
    const UID fill = Get(ClassID(GAT::kFillRendering), copies.GetRef(0)).ref;
    EXPECT_NE(fill, dusk);
    EXPECT_EQ(tdb->GetClass(fill), ClassID(kGradientBoss));
    // The free name is the base name with " 2" appended, and the copy stays a gradient.
    EXPECT_EQ(Name(tdb, fill), "Dusk 2");
    DocumentUtils::CloseDocument(target);
}

TEST_F(GraphicsTest, TransparencyIsKeptPerKeyCopiedByKindAndReset)
{
    InterfacePtr<ITransparencyUtils> tu(Host::UtilsBossObject(), PMIID(IID_ITRANSPARENCYUTILS));
    const UID red = SwatchUtils::CreateColorSwatch(db, PMString("Red"), {0, 100, 100, 0});
    const UIDRef source = Frame(), a = Frame(), b = Frame();
    UIDList targets(a);
    targets.Append(b.GetUID());
    // Builds a record whose key is MakeKey's join of attribute ID and scope, and whose kind is the
    // value's type as an int32.
    auto rec = [&](int32 id, int32 scope, const GraphicValue& v) {
        ITransparencyUtils::Record r;
        r.key = tu->MakeKey(id, scope);
        r.kind = static_cast<int32>(v.type);
        r.value = v;
        return r;
    };
    const int32 fill = GAT::kFillScope, object = GAT::kObjectScope;
    // The source gets several fill-scope settings plus opacity 40 and a boolean in the object
    // scope. The two targets get one fill-scope real (11) and one object-scope boolean of their
    // own.
    ASSERT_EQ(tu->WriteValues({rec(GAT::kDropShadowMode, fill, GraphicValue::Int32(1)),
                               rec(0xA, fill, GraphicValue::Swatch(red)), rec(0x8, fill, GraphicValue::Real(3)),
                               rec(GAT::kOpacity, object, GraphicValue::Real(40)),
                               rec(0x2, object, GraphicValue::Bool(kTrue))},
                              UIDList(source), 0, 0),
              kSuccess);
    ASSERT_EQ(tu->WriteValues({rec(0x9, fill, GraphicValue::Real(11)), rec(0x3, object, GraphicValue::Bool(kTrue))},
                              targets, 0, 0),
              kSuccess);
    InterfacePtr<GraphicStyleDescriptor> src(source, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
    EXPECT_EQ(tu->GetOpacity(src), 40);
    EXPECT_EQ(tu->GetDropShadowMode(src), 0) << "the shadow is on the fill, not the object";

    // Bad keys and values change nothing.
    EXPECT_EQ(tu->MakeKey(0x7, fill), 0) << "no such attribute";
    EXPECT_EQ(tu->MakeKey(0x8, 5), 0) << "no such scope";
    EXPECT_EQ(tu->GetValueKind(tu->MakeKey(0xA, fill)), int32(GraphicValueType::kSwatch));
    EXPECT_EQ(tu->GetValueKind(0x50008), -1);
    ITransparencyUtils::Record r;
    EXPECT_EQ(tu->ReadValue(0x50008, &r, src), ErrorCode(kGraphicAttrError));
    // Key 0, what MakeKey gives for an unknown attribute or scope, is unknown everywhere (the blend mode's
    // ID is 0 too), as are keys without a scope.
    InterfacePtr<IAttributeValueUtils> values(UtilsBoss::QueryUtils<IAttributeValueUtils>());
    ASSERT_TRUE(values);
    // Each of these keys is unknown: 0 from MakeKey, the blend mode with scope 0, and two raw
    // keys. The default lookup must leave v untouched, and the readers and WriteValues must refuse
    // each key.
    for (const int32 key : {tu->MakeKey(0x7, fill), tu->MakeKey(GAT::kBlendMode, 0), 0x1, int32(0x50000)}) {
        SCOPED_TRACE(key);
        GraphicValue v = GraphicValue::Real(3);
        EXPECT_EQ(values->GetDefaultValue(key, &v), ErrorCode(kGraphicAttrError));
        EXPECT_EQ(v, GraphicValue::Real(3)) << "unchanged";
        EXPECT_EQ(tu->GetValueKind(key), -1);
        EXPECT_EQ(tu->ReadValue(key, &r, src), ErrorCode(kGraphicAttrError));
        EXPECT_FALSE(src->GetTransparencyValue(key, v));
        ITransparencyUtils::Record bad;
        bad.key = key;
        bad.kind = static_cast<int32>(GraphicValueType::kInt32);
        bad.value = GraphicValue::Int32(1);
        EXPECT_EQ(tu->WriteValues({bad}, targets, 0, 0), ErrorCode(kGraphicAttrError));
    }
    GraphicValue blend;
    // With a real scope the blend mode's key is known, and its default reads as Int32(0).
    EXPECT_EQ(values->GetDefaultValue(tu->MakeKey(GAT::kBlendMode, object), &blend), kSuccess);
    EXPECT_EQ(blend, GraphicValue::Int32(0));
    // WriteValues checks each record's kind against the key's kind, so an Int32 for the attribute
    // written earlier as a real is refused.
    EXPECT_EQ(tu->WriteValues({rec(0x8, fill, GraphicValue::Int32(3))}, targets, 0, 0), ErrorCode(kGraphicAttrError));
    EXPECT_NE(tu->WriteValues({rec(0xA, fill, GraphicValue::Swatch(a.GetUID()))}, targets, 0, 0), kSuccess)
        << "a colour names a swatch";

    // A kind copied in a scope replaces the targets' settings of that kind there, and only there.
    InterfacePtr<IGraphicStyleLookup> lookup(source, PMIID(IID_IGRAPHICSTYLELOOKUP));
    // After the copy, each of the five fill-scope IDs reads the same on each target as on the
    // source. This includes the ID the targets had set to 11 themselves; the object-scope boolean
    // they set is left alone.
    ASSERT_EQ(tu->CopyDropShadow(lookup, targets, fill), kSuccess);
    for (const UIDRef& t : {a, b}) {
        InterfacePtr<GraphicStyleDescriptor> style(t, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        for (int32 id : {int32(GAT::kDropShadowMode), 0xA, 0x8, 0x9, 0x10}) {
            GraphicValue mine, theirs;
            ASSERT_TRUE(style->GetTransparencyValue(tu->MakeKey(id, fill), mine));
            ASSERT_TRUE(src->GetTransparencyValue(tu->MakeKey(id, fill), theirs));
            EXPECT_EQ(mine, theirs) << id;
        }
        ASSERT_EQ(tu->ReadValue(tu->MakeKey(0x3, object), &r, style), kSuccess);
        EXPECT_TRUE(r.value.b) << "the object's knockout stays";
    }

    // The reset commands: object transparency with the rest of its kind, then the drop shadow's mode.
    ASSERT_EQ(tu->CopyObjectTransparency(lookup, UIDList(a), object), kSuccess);
    InterfacePtr<GraphicStyleDescriptor> styleA(a, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
    EXPECT_EQ(tu->GetOpacity(styleA), 40);
    {
        // The reset data asks for opacity 100, mode 0, scope 1 and reset-others 1. Afterwards a's
        // opacity reads 100, and the object-scope boolean that the copy gave it is back to false.
        InterfacePtr<ICommand> reset(CmdUtils::CreateCommand(ClassID(kResetObjectTransparencyCmdBoss)));
        InterfacePtr<ITransparencyResetData> data(reset, PMIID(IID_IOBJECTTRANSPARENCYRESETDATA));
        data->SetOpacity(100);
        data->SetMode(0);
        data->SetScope(1);
        data->SetResetOthers(1);
        reset->SetItemList(UIDList(a));
        ASSERT_EQ(CmdUtils::ProcessCommand(reset), kSuccess);
    }
    EXPECT_EQ(tu->GetOpacity(styleA), 100);
    ASSERT_EQ(tu->ReadValue(tu->MakeKey(0x2, object), &r, styleA), kSuccess);
    EXPECT_FALSE(r.value.b) << "isolation went back to its default";
    {
        // The drop-shadow reset on the fill scope sets only the mode to 0 and leaves the shadow's
        // colour at red. One undo brings the mode back to 1.
        InterfacePtr<ICommand> reset(CmdUtils::CreateCommand(ClassID(kResetDropShadowCmdBoss)));
        InterfacePtr<ITransparencyResetData> data(reset, PMIID(IID_IDROPSHADOWRESETDATA));
        data->SetMode(0);
        data->SetScope(fill);
        reset->SetItemList(targets);
        ASSERT_EQ(CmdUtils::ProcessCommand(reset), kSuccess);
    }
    ASSERT_EQ(tu->ReadValue(tu->MakeKey(GAT::kDropShadowMode, fill), &r, styleA), kSuccess);
    EXPECT_EQ(r.value.i1, 0);
    ASSERT_EQ(tu->ReadValue(tu->MakeKey(0xA, fill), &r, styleA), kSuccess);
    EXPECT_EQ(r.value.ref, red) << "the shadow's other settings stay";
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    ASSERT_EQ(tu->ReadValue(tu->MakeKey(GAT::kDropShadowMode, fill), &r, styleA), kSuccess);
    EXPECT_EQ(r.value.i1, 1);
}

TEST_F(GraphicsTest, FrameDataTellsTextFramesApart)
{
    InterfacePtr<IPageItemTypeUtils> types(Host::UtilsBossObject(), PMIID(IID_IPAGEITEMTYPEUTILS));
    const UIDRef text = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 50, 50), WideString("x"));
    const UIDRef image = PageItemUtils::CreateImageFrame(root, Rect(0, 0, 50, 50), PMString("a.png"), 4, 4);
    const UIDRef empty = Frame();
    // Each frame is asked for its graphic-frame data. IsTextFrameData is true only for the text
    // frame's data, and false for a null pointer.
    InterfacePtr<IPMUnknown> t(text, PMIID(IID_IGRAPHICFRAMEDATA)), i(image, PMIID(IID_IGRAPHICFRAMEDATA)),
        e(empty, PMIID(IID_IGRAPHICFRAMEDATA));
    EXPECT_TRUE(types->IsTextFrameData(t));
    EXPECT_FALSE(types->IsTextFrameData(i));
    EXPECT_FALSE(types->IsTextFrameData(e));
    EXPECT_FALSE(types->IsTextFrameData(nullptr));
}

/// The settings of a frame other than its graphic style, as text (for comparing items).
std::string Settings(const UIDRef& item)
{
    // Joins chosen fields of five interfaces with "| " between the groups. A missing interface
    // leaves its group empty, so the separators keep the groups in the same places across items.
    std::string out;
    // std::to_string prints six decimals, so for example 2 becomes "2.000000 ".
    auto num = [&out](PMReal v) { out += std::to_string(v) + " "; };
    InterfacePtr<TextInset> inset(item, PMIID(IID_ITEXTINSET));
    if (inset) {
        num(inset->GetInset());
        num(inset->GetRectInset().left);
        num(inset->GetRectInset().bottom);
    }
    out += "| ";
    InterfacePtr<ITextWrap> wrap(item, PMIID(IID_ITEXTWRAP));
    if (wrap) {
        num(wrap->GetMode());
        num(wrap->GetSide());
        // All four wrap offsets are read with kTrue, that is, as set, even where the wrap mode
        // puts no offset in effect.
        for (int32 k = 0; k < 4; ++k)
            num(wrap->GetOffset(k, kTrue));
        num(wrap->GetContourType());
    }
    out += "| ";
    InterfacePtr<IFrameFittingOptions> fit(item, PMIID(IID_IFRAMEFITTINGOPTIONS));
    if (fit) {
        num(fit->GetFitting());
        num(fit->GetCrop().right);
        num(fit->GetAlignment());
        num(fit->GetAutoFit());
    }
    out += "| ";
    InterfacePtr<IObjectConstraints> constraints(item, PMIID(IID_IOBJECTCONSTRAINTS));
    // An item without constraints iterates an empty vector and adds nothing to that group.
    for (int32 v : constraints ? constraints->Get() : K2Vector<int32>())
        num(v);
    out += "| ";
    InterfacePtr<IExportOptions> exp(item, PMIID(IID_IEXPORTOPTIONS));
    if (exp) {
        PMString a, b;
        exp->GetStrings(IExportOptions::kAltText, a, b);
        out += a.AsWide().GetUTF8String() + "/" + b.AsWide().GetUTF8String() + " ";
        num(exp->GetInt32(IExportOptions::kEpubResolution));
        out += exp->GetString(IExportOptions::kEpubClassName).AsWide().GetUTF8String();
    }
    return out;
}

TEST_F(GraphicsTest, FrameSettingsGoThroughTheirCommandsAndAreSavedAndCopied)
{
    const UIDRef frame = Frame(), image = PageItemUtils::CreateImageFrame(root, Rect(0, 0, 9, 9), PMString("i.png"), 3, 3);
    InterfacePtr<IHierarchy> imageFrame(image, PMIID(IID_IHIERARCHY));
    // The image frame's first child is the image item, which carries a text wrap of its own.
    const UIDRef imageItem(db, imageFrame->GetChildUID(0));
    // The untouched frame's settings mark the point where the undo loop at the end stops.
    const std::string blank = Settings(frame);
    UIDList both(frame);
    both.Append(imageItem.GetUID());

    // Text wrap: one command per setting, on frames and on images; a value out of range changes nothing.
    auto wrapCmd = [&](uint32 cls, uint32 iid, int32 v, const UIDList& items) {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(cls)));
        InterfacePtr<ITextWrapSettingData> data(cmd, PMIID(iid));
        data->Set(v);
        cmd->SetItemList(items);
        return CmdUtils::ProcessCommand(cmd);
    };
    ASSERT_EQ(wrapCmd(kSetTextWrapModeCmdBoss, IID_ITEXTWRAPMODEDATA, ITextWrap::kContour, both), kSuccess);
    ASSERT_EQ(wrapCmd(kSetTextWrapSideCmdBoss, IID_ITEXTWRAPSIDEDATA, ITextWrap::kRightSide, both), kSuccess);
    ASSERT_EQ(wrapCmd(kSetTextWrapContourCmdBoss, IID_ITEXTWRAPCONTOURDATA, ITextWrap::kClippingPath, both), kSuccess);
    // Mode 9 is out of range and the root has no text wrap, so both commands fail and change
    // nothing.
    EXPECT_NE(wrapCmd(kSetTextWrapModeCmdBoss, IID_ITEXTWRAPMODEDATA, 9, both), kSuccess);
    EXPECT_NE(wrapCmd(kSetTextWrapModeCmdBoss, IID_ITEXTWRAPMODEDATA, 1, UIDList(root)), kSuccess) << "no wrap there";
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetTextWrapOffsetsCmdBoss)));
        InterfacePtr<ITextWrapOffsetsData> data(cmd, PMIID(IID_ITEXTWRAPOFFSETSDATA));
        data->Set(1, 2, 3, 4);
        cmd->SetItemList(both);
        ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    }
    InterfacePtr<ITextWrap> imageWrap(imageItem, PMIID(IID_ITEXTWRAP));
    EXPECT_EQ(imageWrap->GetMode(), ITextWrap::kContour);
    EXPECT_EQ(imageWrap->GetOffset(2, kTrue), 3);
    // Turning the wrap off keeps the stored offsets. GetOffset with kFalse then gives 0, because
    // no wrap is in effect.
    ASSERT_EQ(wrapCmd(kSetTextWrapModeCmdBoss, IID_ITEXTWRAPMODEDATA, ITextWrap::kNone, UIDList(imageItem)), kSuccess);
    EXPECT_EQ(imageWrap->GetOffset(2, kTrue), 3) << "as set";
    EXPECT_EQ(imageWrap->GetOffset(2, kFalse), 0) << "no wrap, no offset in effect";

    // Text inset: negative insets are refused.
    auto insetCmd = [&](PMReal inset, const PMRect& r) {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetTextInsetCmdBoss)));
        InterfacePtr<TextInset> data(cmd, PMIID(IID_ITEXTINSET));
        data->SetInset(inset);
        data->SetRectInset(r);
        cmd->SetItemList(UIDList(frame));
        return CmdUtils::ProcessCommand(cmd);
    };
    // A negative left edge in the rectangle inset is refused. The inset 2 with (3, 4, 5, 6) is
    // accepted and shows in Settings as 2, 3 and 6.
    EXPECT_NE(insetCmd(1, Rect(-1, 0, 0, 0)), kSuccess);
    ASSERT_EQ(insetCmd(2, Rect(3, 4, 5, 6)), kSuccess);

    // Fitting, constraints and export options.
    InterfacePtr<IFrameFittingUtils> fitting(Host::UtilsBossObject(), PMIID(IID_IFRAMEFITTINGUTILS));
    FrameFittingCrop crop;
    crop.right = 7;
    // Fitting 6 is refused with kGraphicAttrError. Fitting 3 with crop right 7, alignment 4 and
    // auto-fit kTrue is applied.
    EXPECT_EQ(fitting->ApplyFittingOptions(UIDList(frame), 6, crop, 4, kTrue, kTrue), ErrorCode(kGraphicAttrError));
    ASSERT_EQ(fitting->ApplyFittingOptions(UIDList(frame), 3, crop, 4, kTrue, kTrue), kSuccess);
    InterfacePtr<IObjectConstraintUtils> constraints(Host::UtilsBossObject(), PMIID(IID_IOBJECTCONSTRAINTUTILS));
    {
        CmdUtils::SequenceContext seq;
        // Three entries are refused, and so is a list of six that holds a 2. The six-entry list of
        // zeros and ones is accepted.
        EXPECT_EQ(constraints->SetConstraints(K2Vector<int32>{1, 0, 1}, UIDList(frame)), ErrorCode(kGraphicAttrError));
        EXPECT_EQ(constraints->SetConstraints(K2Vector<int32>{1, 0, 1, 0, 2, 0}, UIDList(frame)),
                  ErrorCode(kGraphicAttrError));
        ASSERT_EQ(constraints->SetConstraints(K2Vector<int32>{1, 0, 1, 0, 0, 1}, UIDList(frame)), kSuccess);
        InterfacePtr<IExportOptions> exp(frame, PMIID(IID_IEXPORTOPTIONS));
        // Alt text is a pair of strings, so setting it as an int32 returns false. The export
        // options are set directly, inside the same sequence as the constraints.
        EXPECT_FALSE(exp->SetInt32(IExportOptions::kAltText, 3)) << "a pair of strings";
        EXPECT_TRUE(exp->SetStrings(IExportOptions::kAltText, PMString("custom"), PMString("A red square")));
        EXPECT_TRUE(exp->SetInt32(IExportOptions::kEpubResolution, 300));
        EXPECT_TRUE(exp->SetString(IExportOptions::kEpubClassName, PMString("hero")));
    }
    const std::string set = Settings(frame);
    // The expected string reads by group: inset 2 with rect left 3 and bottom 6; wrap mode, side,
    // offsets 1 to 4 and contour; fitting, crop right, alignment and auto-fit; the six
    // constraints; then alt text, resolution and class name.
    EXPECT_EQ(set,
              "2.000000 3.000000 6.000000 | 2.000000 2.000000 1.000000 2.000000 3.000000 4.000000 3.000000 | "
              "3.000000 7.000000 4.000000 1.000000 | 1.000000 0.000000 1.000000 0.000000 0.000000 1.000000 | "
              "custom/A red square 300.000000 hero");

    // Copied into another document and saved there: everything comes along.
    InterfacePtr<IDocument> target(DocumentUtils::NewDocument(PMString("Target")));
    IDataBase* tdb = ::GetDataBase(target);
    UIDList copies;
    {
        CmdUtils::SequenceContext seq;
        ASSERT_EQ(PageItemUtils::CopyPageItems(UIDList(frame), PageItemUtils::GetDocumentRoot(tdb), copies), kSuccess);
    }
    const IDFile file(folder + "/settings.pmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(target, file), kSuccess);
    DocumentUtils::CloseDocument(target);
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(again);
    // The copy's UID, copies[0], still finds it after the target is saved, closed and opened
    // again.
    EXPECT_EQ(Settings(UIDRef(::GetDataBase(again), copies[0])), set);
    DocumentUtils::CloseDocument(again);

    // Every change was one undo step; the last ones go back.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Settings(frame).substr(0, 60), set.substr(0, 60)) << "the sequence of constraints and options went";
    EXPECT_NE(Settings(frame), set);
    // Undoes step by step until the frame reads as blank or no undo is left. The frame must still
    // exist afterwards, so the settings steps came off before the step that created it.
    while (Settings(frame) != blank && CmdUtils::CanUndo(db))
        ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_TRUE(db->IsValidUID(frame.GetUID())) << "the settings went before the frame did";
}

TEST_F(GraphicsTest, ObjectStylesGovernTheirCategoriesAndTravelByName)
{
    InterfacePtr<IObjectStyleUtils> osu(Host::UtilsBossObject(), PMIID(IID_IOBJECTSTYLEUTILS));
    InterfacePtr<IObjectStyleApplyUtils> apply(Host::UtilsBossObject(), PMIID(IID_IOBJECTSTYLEAPPLYUTILS));
    const UID red = SwatchUtils::CreateColorSwatch(db, PMString("Red"), {0, 100, 100, 0});
    AttributeBossList attrs;
    // Builds one attribute list from IGraphicAttrValue objects created by class: a red fill and a
    // stroke weight of 4.
    for (const auto& cv : {std::make_pair(ClassID(GAT::kFillRendering), GraphicValue::Swatch(red)),
                           std::make_pair(ClassID(GAT::kStrokeWeight), GraphicValue::Real(4))}) {
        InterfacePtr<IGraphicAttrValue> a(CreateObject2<IGraphicAttrValue>(cv.first));
        ASSERT_TRUE(a->SetValue(cv.second));
        attrs.ApplyAttribute(a);
    }
    const K2Vector<int32> fillAndStroke{GAT::kFillCategory, GAT::kStrokeCategory};
    // The style governs the fill and stroke categories. A duplicate name is refused, and so is
    // category 9.
    const UID box = osu->CreateObjectStyle(db, PMString("Box"), fillAndStroke, attrs);
    ASSERT_TRUE(box.IsValid());
    EXPECT_FALSE(osu->CreateObjectStyle(db, PMString("Box"), fillAndStroke, attrs).IsValid()) << "names are unique";
    EXPECT_FALSE(osu->CreateObjectStyle(db, PMString("Odd"), K2Vector<int32>{9}, attrs).IsValid());
    InterfacePtr<IObjectStyleList> styles(osu->QueryObjectStyles(db));
    ASSERT_EQ(styles->FindByName(PMString("Box")), box);

    const UIDRef frame = Frame(), kept = Frame();
    for (const UIDRef& f : {frame, kept}) {
        // Both frames get a local stroke tint of 50 and a corner size of 3 before the style is
        // applied.
        ASSERT_EQ(Set(ClassID(GAT::kStrokeTint), GraphicValue::Real(50), UIDList(f)), kSuccess);
        ASSERT_EQ(Set(GAT::CornerSizeClass(1), GraphicValue::Real(3), UIDList(f)), kSuccess);
    }
    const K2Vector<int32> all{GAT::kFillCategory, GAT::kStrokeCategory, GAT::kCornerCategory};
    // Applied with kFalse, the style clears frame's local stroke tint back to 100; with kTrue,
    // kept keeps its 50. frame's corner size stays 3 because corners aren't among the style's
    // categories.
    ASSERT_EQ(apply->ApplyObjectStyle(UIDList(frame), styles, box, all, kFalse), kSuccess);
    ASSERT_EQ(apply->ApplyObjectStyle(UIDList(kept), styles, box, all, kTrue), kSuccess);
    EXPECT_EQ(Get(ClassID(GAT::kStrokeWeight), frame).x, 4);
    EXPECT_EQ(Get(ClassID(GAT::kFillRendering), frame).ref, red);
    EXPECT_EQ(Get(ClassID(GAT::kStrokeTint), frame).x, 100) << "the style governs strokes: the override went";
    EXPECT_EQ(Get(ClassID(GAT::kStrokeTint), kept).x, 50) << "kept as asked";
    EXPECT_EQ(Get(GAT::CornerSizeClass(1), frame).x, 3) << "corners are not the style's";
    InterfacePtr<IObjectStyleRef> ref(frame, PMIID(IID_IOBJECTSTYLEREF));
    EXPECT_EQ(ref->GetAppliedStyle(), box);
    // Two undos take back both applications, the earlier being the one on frame, so frame has no
    // style and its tint of 50 again. Two redos restore them for the copy below.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(ref->GetAppliedStyle(), kInvalidUID);
    EXPECT_EQ(Get(ClassID(GAT::kStrokeTint), frame).x, 50);
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);

    // A style of another database, or one that is not listed, is refused.
    InterfacePtr<IDocument> target(DocumentUtils::NewDocument(PMString("Target")));
    IDataBase* tdb = ::GetDataBase(target);
    InterfacePtr<IObjectStyleList> targetStyles(osu->QueryObjectStyles(tdb));
    // A style list of another database is refused, and so is a UID that is a swatch rather than a
    // listed style.
    EXPECT_EQ(apply->ApplyObjectStyle(UIDList(frame), targetStyles, box, all, kFalse), ErrorCode(kGraphicAttrError));
    EXPECT_EQ(apply->ApplyObjectStyle(UIDList(frame), styles, red, all, kFalse), ErrorCode(kGraphicAttrError));

    // Copies bring the style, and the style its swatch, each once.
    UIDList copies;
    {
        CmdUtils::SequenceContext seq;
        UIDList both(frame);
        both.Append(kept.GetUID());
        // Both copies share the one copied style. That style's fill is remapped to the target's
        // new "Red", which is the same UID the copied frame's fill uses, and only one swatch is
        // made.
        ASSERT_EQ(PageItemUtils::CopyPageItems(both, PageItemUtils::GetDocumentRoot(tdb), copies), kSuccess);
    }
    ASSERT_EQ(targetStyles->GetStyleCount(), 1);
    const UID copiedBox = targetStyles->GetNthStyleUID(0);
    for (int32 i = 0; i < 2; ++i) {
        InterfacePtr<IObjectStyleRef> r(copies.GetRef(i), PMIID(IID_IOBJECTSTYLEREF));
        EXPECT_EQ(r->GetAppliedStyle(), copiedBox);
    }
    InterfacePtr<IObjectStyleInfo> info(tdb, copiedBox, PMIID(IID_IOBJECTSTYLEINFO));
    InterfacePtr<IGraphicAttrValue> fill(static_cast<IGraphicAttrValue*>(
        info->GetAttributes().QueryByClassID(ClassID(GAT::kFillRendering), PMIID(IID_IGRAPHICATTRVALUE))));
    EXPECT_EQ(Name(tdb, fill->GetValue().ref), "Red");
    EXPECT_EQ(fill->GetValue().ref, Get(ClassID(GAT::kFillRendering), copies.GetRef(0)).ref);
    InterfacePtr<ISwatchList> swatches(SwatchUtils::QuerySwatchList(tdb));
    EXPECT_EQ(swatches->GetSwatchCount(), 1);
    DocumentUtils::CloseDocument(target);
}

TEST_F(GraphicsTest, AnimationAndMediaAreRecordsThatTravelWithTheirItems)
{
    InterfacePtr<IAnimationUtils> anim(Host::UtilsBossObject(), PMIID(IID_IANIMATIONUTILS));
    InterfacePtr<IAnimationTimingUtils> timing(Host::UtilsBossObject(), PMIID(IID_IANIMATIONTIMINGUTILS));
    InterfacePtr<IItemSearchUtils> search(Host::UtilsBossObject(), PMIID(IID_IITEMSEARCHUTILS));
    InterfacePtr<IMediaUtils> media(Host::UtilsBossObject(), PMIID(IID_IMEDIAUTILS));
    const UIDRef plain = Frame(), animated = Frame();
    // The immediately invoked lambda returns both frames in one list for GroupItems.
    const UIDRef group = PageItemUtils::GroupItems([&] {
        UIDList l(plain);
        l.Append(animated.GetUID());
        return l;
    }());
    UIDRef mediaItem;
    {
        CmdUtils::SequenceContext seq;
        // All animation edits run in one sequence. SetSingle accepts keys 1 and 6 but refuses 8.
        // The second SetListEntry for key 7 in list 2 replaces the first, so the list holds one
        // entry.
        ASSERT_EQ(anim->ApplySettings(animated, {{1, GraphicValue::Real(2.5)}, {2, GraphicValue::Int32(3)}}), kSuccess);
        EXPECT_TRUE(anim->SetSingle(animated, 1, GraphicValue::Bool(kTrue)));
        EXPECT_TRUE(anim->SetSingle(animated, 6, GraphicValue::Real(0.5)));
        EXPECT_FALSE(anim->SetSingle(animated, 8, GraphicValue::Real(0.5)));
        EXPECT_TRUE(anim->SetListEntry(animated, 2, {7, GraphicValue::Int32(1)}));
        EXPECT_TRUE(anim->SetListEntry(animated, 2, {7, GraphicValue::Int32(4)}));
        EXPECT_TRUE(anim->SetKeyedSettings(animated, {{0x44, GraphicValue::Point(1, 2)}}));
        EXPECT_EQ(anim->ApplySettings(UIDRef(db, group.GetUID()), {{1, GraphicValue::Real(1)}}),
                  ErrorCode(kGraphicAttrError)) << "groups carry no animation";
        // A media frame: a frame holding a media item.
        const UID m = db->NewUID(ClassID(kMediaItemBoss));
        InterfacePtr<IHierarchy>(plain, PMIID(IID_IHIERARCHY))->AddChild(m);
        mediaItem = UIDRef(db, m);
        ASSERT_EQ(media->PlaceFile(mediaItem, 3, IDFile("/films/intro.mp4"), 0), kSuccess);
        InterfacePtr<IMediaEntries> entries(mediaItem, PMIID(IID_IMEDIAENTRIES));
        // Three entries are added: 10, 20 and 30. Removal with indexes {0, 0} is refused, while
        // {0, 2} removes 10 and 30, leaving 20, which is checked again after the copy.
        for (int32 v : {10, 20, 30})
            entries->AddEntry(v, 0);
        EXPECT_EQ(entries->RemoveEntries(K2Vector<int32>{0, 0}, 2, 8), ErrorCode(kGraphicAttrError));
        EXPECT_EQ(entries->RemoveEntries(K2Vector<int32>{0, 2}, 2, 8), kSuccess);
        EXPECT_EQ(entries->Count(), 1);
    }
    EXPECT_TRUE(anim->IsAnimated(animated));
    EXPECT_FALSE(anim->IsAnimated(plain));
    EXPECT_TRUE(anim->HasExtendedData(animated));
    EXPECT_EQ(anim->CountListEntries(animated, 2), 1) << "one entry per key";

    // The search finds the animated member; the media utilities the frame's media item.
    InterfacePtr<IHierarchy> groupNode(group, PMIID(IID_IHIERARCHY));
    // The animation-target search returns plain, the group's first child. The media search returns
    // the media item under plain.
    EXPECT_EQ(search->FindItem(groupNode, PMIID(IID_IANIMATIONTARGET)).GetUID(), plain.GetUID());
    EXPECT_EQ(search->FindItem(groupNode, PMIID(IID_IMEDIADATA)), mediaItem);
    // A null node gives an empty UIDRef whose database is null.
    EXPECT_EQ(search->FindItem(nullptr, PMIID(IID_IMEDIADATA)).GetDataBase(), nullptr);
    EXPECT_EQ(media->GetMediaItem(plain), mediaItem.GetUID());
    EXPECT_EQ(media->GetMediaItem(animated), kInvalidUID);

    // Timing entries come by command and go with its undo; media settings refuse keys of another type.
    auto addTiming = [&](int32 key) {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kAddAnimationTimingCmdBoss)));
        InterfacePtr<IAnimationTimingData> data(cmd, PMIID(IID_IANIMATIONTIMINGDATA));
        data->Set(animated, {key, GraphicValue::Real(key * 0.1)});
        return CmdUtils::ProcessCommand(cmd);
    };
    ASSERT_EQ(addTiming(1), kSuccess);
    ASSERT_EQ(addTiming(2), kSuccess);
    EXPECT_EQ(timing->CountTimingEntries(animated), 2);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(timing->CountTimingEntries(animated), 1);
    // wrongType sets a bool on the int32 volume key, and the whole command fails. With kLoop
    // instead, it succeeds.
    auto setMedia = [&](bool wrongType) {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetMediaSettingsCmdBoss)));
        InterfacePtr<IMediaSettingsData> data(cmd, PMIID(IID_IMEDIASETTINGSDATA));
        data->SetString(IMediaSettings::kDescription, PMString("Intro"));
        data->SetInt32(IMediaSettings::kVolume, 70);
        data->SetBool(wrongType ? IMediaSettings::kVolume : IMediaSettings::kLoop, kTrue);
        cmd->SetItemList(UIDList(mediaItem));
        return CmdUtils::ProcessCommand(cmd);
    };
    EXPECT_NE(setMedia(true), kSuccess);
    ASSERT_EQ(setMedia(false), kSuccess);

    // Copied into another document and saved: every record comes along.
    InterfacePtr<IDocument> target(DocumentUtils::NewDocument(PMString("Target")));
    IDataBase* tdb = ::GetDataBase(target);
    UIDList copies;
    {
        CmdUtils::SequenceContext seq;
        ASSERT_EQ(PageItemUtils::CopyPageItems(UIDList(group), PageItemUtils::GetDocumentRoot(tdb), copies), kSuccess);
    }
    const IDFile file(folder + "/media.pmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(target, file), kSuccess);
    DocumentUtils::CloseDocument(target);
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    IDataBase* adb = ::GetDataBase(again);
    InterfacePtr<IHierarchy> copiedGroup(adb, copies[0], PMIID(IID_IHIERARCHY));
    // The copied group keeps its child order, so child 0 is plain's copy holding the media item
    // and child 1 is animated's copy.
    const UIDRef copiedPlain(adb, copiedGroup->GetChildUID(0)), copiedAnimated(adb, copiedGroup->GetChildUID(1));
    InterfacePtr<IAnimationData> a1(animated, PMIID(IID_IANIMATIONDATA)), a2(copiedAnimated, PMIID(IID_IANIMATIONDATA));
    // The copy's records are compared with the original's, which still live in db.
    const AnimationRecord &r1 = a1->Get(), &r2 = a2->Get();
    EXPECT_TRUE(r2.animated);
    EXPECT_EQ(r2.settings, r1.settings);
    EXPECT_EQ(r2.lists[2], r1.lists[2]);
    EXPECT_EQ(r2.keyed, r1.keyed);
    EXPECT_EQ(r2.timing, r1.timing);
    EXPECT_EQ(r2.singles[6], GraphicValue::Real(0.5));
    const UIDRef copiedMedia(adb, media->GetMediaItem(copiedPlain));
    InterfacePtr<IMediaData> md(copiedMedia, PMIID(IID_IMEDIADATA));
    ASSERT_TRUE(md);
    EXPECT_EQ(md->GetKind(), 3);
    EXPECT_EQ(md->GetFilePath().AsWide().GetUTF8String(), "/films/intro.mp4");
    InterfacePtr<IMediaSettings> ms(copiedMedia, PMIID(IID_IMEDIASETTINGS));
    EXPECT_EQ(ms->GetString(IMediaSettings::kDescription).AsWide().GetUTF8String(), "Intro");
    EXPECT_EQ(ms->GetInt32(IMediaSettings::kVolume), 70);
    EXPECT_TRUE(ms->GetBool(IMediaSettings::kLoop));
    InterfacePtr<IMediaEntries> me(copiedMedia, PMIID(IID_IMEDIAENTRIES));
    ASSERT_EQ(me->Count(), 1);
    // The one entry left after the removal, 20, survives both the copy and the save.
    EXPECT_EQ(me->GetEntry(0), 20);
    DocumentUtils::CloseDocument(again);
}

TEST_F(GraphicsTest, MediaItemsKeepEveryKindTheyAreGiven)
{
    InterfacePtr<IMediaUtils> media(Host::UtilsBossObject(), PMIID(IID_IMEDIAUTILS));
    const UIDRef frame = Frame();
    UIDRef item;
    {
        CmdUtils::SequenceContext seq;
        const UID m = db->NewUID(ClassID(kMediaItemBoss));
        InterfacePtr<IHierarchy>(frame, PMIID(IID_IHIERARCHY))->AddChild(m);
        item = UIDRef(db, m);
        ASSERT_EQ(media->PlaceFile(item, 3, IDFile("/films/intro.mp4"), 0), kSuccess);
        // SetKind changes the kind from 3 to 5 and, as read next, leaves no file path.
        ASSERT_EQ(media->SetKind(item, 5), kSuccess);
    }
    InterfacePtr<IMediaData> data(item, PMIID(IID_IMEDIADATA));
    EXPECT_EQ(data->GetKind(), 5);
    EXPECT_TRUE(data->GetFilePath().IsEmpty()) << "no file";
    const IDFile file(folder + "/kinds.pmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    InterfacePtr<IMediaData> read(::GetDataBase(again), item.GetUID(), PMIID(IID_IMEDIADATA));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetKind(), 5);
    DocumentUtils::CloseDocument(again);
    // The frame itself has no media data, so SetKind refuses it.
    EXPECT_EQ(media->SetKind(UIDRef(db, frame.GetUID()), 5), ErrorCode(kGraphicAttrError)) << "no media item";
}

TEST_F(GraphicsTest, StoredStylesDropWhatTheyCannotKnow)
{
    InterfacePtr<ITransparencyUtils> tu(Host::UtilsBossObject(), PMIID(IID_ITRANSPARENCYUTILS));
    const UIDRef frame = Frame();
    ASSERT_EQ(Set(ClassID(GAT::kStrokeWeight), GraphicValue::Real(6), UIDList(frame)), kSuccess);
    ASSERT_EQ(Set(ClassID(GAT::kMiterLimit), GraphicValue::Real(9), UIDList(frame)), kSuccess);
    ITransparencyUtils::Record r;
    r.key = tu->MakeKey(GAT::kOpacity, GAT::kFillScope);
    r.kind = int32(GraphicValueType::kReal);
    r.value = GraphicValue::Real(30);
    ASSERT_EQ(tu->WriteValues({r}, UIDList(frame), 0, 0), kSuccess);
    InterfacePtr<GraphicStyleDescriptor> style(frame, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
    // The descriptor holds stroke weight 6, miter limit 9 and one fill-scope opacity record. It is
    // written to raw bytes so that its stored numbers can be edited before reading back.
    std::vector<uint8> bytes = PersistUtils::WriteImplementation(style, ImplementationID(kGraphicStyleDescriptorImpl));

    // Replace a little-endian 32-bit number in the stored bytes (once).
    auto patch = [&bytes](uint32 from, uint32 to) {
        // Finds the first four bytes equal to from, least significant byte first, writes to over
        // them and returns whether it found a match. For example, from 0x00000102 matches the
        // bytes 02 01 00 00.
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (bytes[i] == (from & 0xFF) && bytes[i + 1] == ((from >> 8) & 0xFF) && bytes[i + 2] == ((from >> 16) & 0xFF) &&
                bytes[i + 3] == (from >> 24)) {
                for (int k = 0; k < 4; ++k)
                    bytes[i + k] = static_cast<uint8>(to >> (8 * k));
                return true;
            }
        return false;
    };
    // Renaming the stroke-weight class to an undefined one, and OR-ing 0x7000 into the opacity
    // key, makes both entries unknown to the reader.
    ASSERT_TRUE(patch(GAT::kStrokeWeight, 0x6EFE)) << "an attribute class nobody defines";
    ASSERT_TRUE(patch(uint32(r.key), uint32(tu->MakeKey(GAT::kOpacity, GAT::kFillScope) | 0x7000))) << "an unknown key";
    InterfacePtr<GraphicStyleDescriptor> read(
        CreateObject2<GraphicStyleDescriptor>(ClassID(kSplineItemBoss), PMIID(IID_IGRAPHICSTYLEDESCRIPTOR)));
    ASSERT_TRUE(PersistUtils::ReadImplementation(read, ImplementationID(kGraphicStyleDescriptorImpl), bytes));
    GraphicValue v;
    ASSERT_TRUE(read->GetValue(ClassID(GAT::kStrokeWeight), v));
    EXPECT_EQ(v.x, 1) << "the unknown class was dropped: the weight reads as its default";
    ASSERT_TRUE(read->GetValue(ClassID(GAT::kMiterLimit), v));
    EXPECT_EQ(v.x, 9) << "what is known stays";
    // The record with the altered key is dropped, leaving no transparency values at all.
    EXPECT_TRUE(read->GetTransparencyValues().empty());
}

class TransformsTest : public GraphicsTest
{
protected:
    InterfacePtr<ITransformUtils> tu{Host::UtilsBossObject(), PMIID(IID_ITRANSFORMUTILS)};
    InterfacePtr<IGeometryUtils> gu{Host::UtilsBossObject(), PMIID(IID_IGEOMETRYUTILS)};
    InterfacePtr<IReferencePointUtils> ru{Host::UtilsBossObject(), PMIID(IID_IREFERENCEPOINTUTILS)};

    /// Sets an absolute angle the way a caller does: the matrix of the negative angle.
    ErrorCode SetAngle(const UIDList& items, PMReal angle, bool rotation, const PMPoint& about)
    {
        // Uses absolute mode with a rotation or shear mask. The matrix of the negated angle makes
        // the angle read back as the positive one, as the tests check with 30 and 20.
        ITransformUtils::Value v;
        if (rotation)
            v.matrix.Rotate(-angle);
        else
            v.matrix.SkewHorizontal(-angle);
        v.mode = ITransformUtils::kAbsolute;
        v.mask = rotation ? ITransformUtils::kSetRotation : ITransformUtils::kSetShear;
        ITransformUtils::Params params;
        params.referencePoint = about;
        // The default CoordinateSpace is accepted; the test below shows that kind 3 is refused.
        return tu->TransformItems(items, ITransformUtils::CoordinateSpace(), params, v, ITransformUtils::kAsCommand);
    }
    PMReal Angle(const UIDRef& item, bool rotation)
    {
        K2Vector<PMReal> a;
        if (rotation)
            tu->GetRotationAngles(UIDList(item), a);
        else
            tu->GetShearAngles(UIDList(item), a);
        // -999 marks an item that gave no angle.
        return a.empty() ? -999 : a[0];
    }
    void SetMatrix(const UIDRef& item, const PMMatrix& m)
    {
        InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
        CmdUtils::SequenceContext seq;
        geo->SetInnerToParentMatrix(m);
    }
};

TEST_F(TransformsTest, AnglesAreSetAbsolutelyAboutTheReferencePoint)
{
    const UIDRef frame = Frame(Rect(0, 0, 100, 50));
    // Position 4 on the 100 by 50 frame gives its centre, (50, 25).
    const PMPoint centre = ru->GetReferencePoint(UIDList(frame), 4);
    EXPECT_EQ(centre, PMPoint(50, 25));
    ASSERT_EQ(SetAngle(UIDList(frame), 30, true, centre), kSuccess);
    EXPECT_NEAR(Angle(frame, true), 30, 1e-9);
    ASSERT_EQ(SetAngle(UIDList(frame), 20, false, centre), kSuccess);
    EXPECT_NEAR(Angle(frame, true), 30, 1e-9) << "the shear leaves the rotation";
    EXPECT_NEAR(Angle(frame, false), 20, 1e-9);
    ASSERT_EQ(SetAngle(UIDList(frame), 30, true, centre), kSuccess);
    EXPECT_NEAR(Angle(frame, true), 30, 1e-9) << "absolute: the same angle again changes nothing";
    InterfacePtr<IGeometry> geo(frame, PMIID(IID_IGEOMETRY));
    // Mapping the centre through the item's matrix gives the centre again, so rotation and shear
    // turn about the reference point.
    const PMPoint c = geo->GetInnerToParentMatrix().Transform(PMPoint(50, 25));
    EXPECT_NEAR(c.x, 50, 1e-9);
    EXPECT_NEAR(c.y, 25, 1e-9) << "the reference point stays in place";
    ASSERT_EQ(SetAngle(UIDList(frame), 0, false, centre), kSuccess);
    ASSERT_EQ(SetAngle(UIDList(frame), 0, true, centre), kSuccess);
    // Setting the shear and then the rotation back to 0 restores the original bounds.
    EXPECT_TRUE(PMRectUtils::Equal(geo->GetBoundingBox(), Rect(0, 0, 100, 50), 1e-9)) << "back where it was";

    // Two items about one point; one undo each; a relative transform; bad input changes nothing.
    const UIDRef other = Frame(Rect(200, 0, 260, 60));
    UIDList both(frame);
    both.Append(other.GetUID());
    const int32 steps = CmdUtils::CountUndoSteps(db);
    // Both items rotate about (0, 0) in one command, which adds one undo step.
    ASSERT_EQ(SetAngle(both, -45, true, PMPoint(0, 0)), kSuccess);
    EXPECT_NEAR(Angle(other, true), -45, 1e-9);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_NEAR(Angle(other, true), 0, 1e-12);
    ITransformUtils::Value move;
    // A relative scale of 2 in x about (200, 0): the frame spanning 200..260 grows to 200..320.
    move.matrix = PMMatrix(2, 0, 0, 1, 0, 0);
    ITransformUtils::Params about;
    about.referencePoint = PMPoint(200, 0);
    ASSERT_EQ(tu->TransformItems(UIDList(other), ITransformUtils::CoordinateSpace(), about, move,
                                 ITransformUtils::kAsCommand),
              kSuccess);
    PMRect b;
    ASSERT_TRUE(gu->GetBounds(other, &b));
    EXPECT_TRUE(PMRectUtils::Equal(b, Rect(200, 0, 320, 60), 1e-9));
    ITransformUtils::CoordinateSpace elsewhere;
    elsewhere.kind = 3;
    EXPECT_EQ(tu->TransformItems(UIDList(other), elsewhere, about, move, ITransformUtils::kAsCommand),
              ErrorCode(kGraphicAttrError));
    // A zero matrix can't be applied and is refused. The root, which has no geometry, is refused
    // as well.
    move.matrix = PMMatrix(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(tu->TransformItems(UIDList(other), ITransformUtils::CoordinateSpace(), about, move,
                                 ITransformUtils::kAsCommand),
              ErrorCode(kGraphicAttrError));
    EXPECT_EQ(SetAngle(UIDList(root), 10, true, centre), ErrorCode(kGraphicAttrError)) << "no geometry";
}

TEST_F(TransformsTest, TransformClassesNameTheMatrixParts)
{
    // Composes scale, then horizontal skew, then rotation, then a translation in x.
    auto make = [](PMReal sx, PMReal sy, PMReal shear, PMReal rot, PMReal tx) {
        PMMatrix m;
        m.Scale(sx, sy);
        m.SkewHorizontal(shear);
        m.Rotate(rot);
        m.Translate(tx, 0);
        return m;
    };
    // Expected classes: identity 0, translation 1, scale with translation 2, rotation 3, uniform
    // scale with rotation 4, a flip in y 5, shear 6, shear with rotation 7, a flip in x with
    // rotation 8, a flip in y with shear 9.
    const struct
    {
        PMMatrix m;
        int32 cls;
    } cases[] = {
        {make(1, 1, 0, 0, 0), 0},   {make(1, 1, 0, 0, 5), 1},    {make(2, 1, 0, 0, 5), 2},
        {make(1, 1, 0, 30, 0), 3},  {make(2, 2, 0, 30, 0), 4},   {make(1, -1, 0, 0, 0), 5},
        {make(1, 1, 20, 0, 0), 6},  {make(1, 1, 20, 30, 0), 7}, {make(-1, 1, 0, 30, 0), 8},
        {make(1, -1, 20, 0, 0), 9},
    };
    const UIDRef frame = Frame();
    for (const auto& c : cases) {
        SetMatrix(frame, c.m);
        EXPECT_EQ(tu->GetTransformClass(frame), c.cls);
    }
    // An item without geometry gives -1.
    EXPECT_EQ(tu->GetTransformClass(root), -1);

    // A copied transform keeps the target's centre where it was.
    const UIDRef source = Frame(), target = Frame(Rect(100, 100, 140, 120));
    SetMatrix(source, make(1, 1, 10, 25, 40));
    // The target takes the source's shear and rotation but not its translation. Its angle reads
    // -25 for the matrix built with Rotate(25), and its centre stays at (120, 110), the middle of
    // (100, 100, 140, 120).
    ASSERT_EQ(tu->CopyTransform(source, target, ITransformUtils::kAsCommand), kSuccess);
    EXPECT_EQ(tu->GetTransformClass(target), 7);
    EXPECT_NEAR(Angle(target, true), -25, 1e-9);
    PMRect b;
    gu->GetBounds(target, &b);
    EXPECT_NEAR((b.left + b.right) / 2, 120, 1e-9);
    EXPECT_NEAR((b.top + b.bottom) / 2, 110, 1e-9);
}

TEST_F(TransformsTest, ResizingGivesTheBoundsAndRefusesDegenerateSizes)
{
    const UIDRef image = PageItemUtils::CreateImageFrame(root, Rect(0, 0, 100, 50), PMString("i.png"), 3, 3);
    // Resizing takes the target bounds directly, and the image inside the frame ends at the same
    // bounds.
    ASSERT_EQ(gu->ResizeItems(UIDList(image), Rect(10, 10, 210, 210), IGeometryUtils::kAsCommand), kSuccess);
    PMRect b;
    ASSERT_TRUE(gu->GetBounds(image, &b));
    EXPECT_TRUE(PMRectUtils::Equal(b, Rect(10, 10, 210, 210), 1e-9));
    InterfacePtr<IHierarchy> node(image, PMIID(IID_IHIERARCHY));
    ASSERT_TRUE(gu->GetBounds(UIDRef(db, node->GetChildUID(0)), &b));
    EXPECT_TRUE(PMRectUtils::Equal(b, Rect(10, 10, 210, 210), 1e-9)) << "the image follows its frame";

    const UIDRef rotated = Frame(Rect(0, 0, 100, 50));
    // The frame is rotated 90 degrees about (0, 0) and then resized to bounds 20 by 40; its
    // rotation stays at 90.
    ASSERT_EQ(SetAngle(UIDList(rotated), 90, true, PMPoint(0, 0)), kSuccess);
    ASSERT_EQ(gu->ResizeItems(UIDList(rotated), Rect(0, 0, 20, 40), IGeometryUtils::kAsCommand), kSuccess);
    ASSERT_TRUE(gu->GetBounds(rotated, &b));
    EXPECT_TRUE(PMRectUtils::Equal(b, Rect(0, 0, 20, 40), 1e-9));
    EXPECT_NEAR(Angle(rotated, true), 90, 1e-9);

    const UIDRef flat = Frame(Rect(0, 0, 0, 50));
    // A zero-width frame can't be scaled, and a zero-width target is refused. Both fail and leave
    // the earlier bounds.
    EXPECT_EQ(gu->ResizeItems(UIDList(flat), Rect(0, 0, 10, 10), IGeometryUtils::kAsCommand), ErrorCode(kGraphicAttrError));
    EXPECT_EQ(gu->ResizeItems(UIDList(rotated), Rect(0, 0, 0, 10), IGeometryUtils::kAsCommand), ErrorCode(kGraphicAttrError));
    ASSERT_TRUE(gu->GetBounds(rotated, &b));
    EXPECT_TRUE(PMRectUtils::Equal(b, Rect(0, 0, 20, 40), 1e-9)) << "unchanged";
}

TEST_F(TransformsTest, TheReferencePointComesFromTheLayoutSettings)
{
    InterfacePtr<IViewUtils> views(Host::UtilsBossObject(), PMIID(IID_IVIEWUTILS));
    InterfacePtr<ISelectionUtils> selection(Host::UtilsBossObject(), PMIID(IID_ISELECTIONUTILS));
    InterfacePtr<IDocument> front(views->QueryFrontLayoutDocument());
    ASSERT_TRUE(front);
    InterfacePtr<IReferencePointSuite> suite(selection->QuerySuite<IReferencePointSuite>());
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->GetPosition(0), 4);
    // Setting 12 is ignored, so the position stays 8.
    suite->SetPosition(8);
    suite->SetPosition(12);
    EXPECT_EQ(suite->GetPosition(0), 8);
    const UIDRef a = Frame(Rect(0, 0, 10, 10)), b = Frame(Rect(20, 30, 40, 60));
    UIDList both(a);
    both.Append(b.GetUID());
    // Positions index a 3 by 3 grid over the items' union box in reading order. For the union (0,
    // 0, 40, 60), 0 gives (0, 0), 3 gives (0, 30), 4 gives the centre and 8 gives (40, 60).
    EXPECT_EQ(ru->GetReferencePoint(both, suite->GetPosition(0)), PMPoint(40, 60));
    EXPECT_EQ(ru->GetReferencePoint(both, 0), PMPoint(0, 0));
    EXPECT_EQ(ru->GetReferencePoint(both, 3), PMPoint(0, 30));
    // The root has no bounds, and its point reads as (0, 0).
    EXPECT_EQ(ru->GetReferencePoint(UIDList(root), 0), PMPoint(0, 0));
}

} // namespace
