/*
 * These tests drive the pass command through the GraphicFrameTest fixture. Each test builds a
 * source and one or more target frames, then runs the pass inside one sequence with a list of
 * attribute codes. It then checks what arrived on each target: attributes, effects, geometry, text
 * wrap, media, alternative text and constraints. Undo-step counts and a single Undo show that the
 * whole pass is one undoable step. A fault injector and a command journal show which subcommands
 * ran and that a failure stops the later groups without undoing the earlier ones.
 */
#include "AttributeCodeNames.h"
#include "GraphicFrameTest.h"

#include <utility>

namespace Code = AttributeCodes;

namespace {

using namespace gildens_test;

/// Runs a clean-up when the scope ends, whether the assertions before it passed or not.
template <class F>
class AtExit
{
public:
    // The callable is moved in, so a lambda capturing locals by reference is held as is until the
    // destructor runs.
    explicit AtExit(F f) : fCleanUp(std::move(f)) {}
    // Runs the clean-up in the destructor, so it still happens when a failed ASSERT_* returns
    // early from the test body.
    ~AtExit() { fCleanUp(); }
    // Copying is deleted so that one clean-up can never run twice from two copies.
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F fCleanUp;
};

class PassSplineItemStyleCmdTest : public GraphicFrameTest
{
protected:
    /// The pass inside one sequence, as the engine runs it; the sequence's state.
    ErrorCode Pass(const UIDRef& source, const UIDList& targets, const K2Vector<int32>& codes)
    {
        // Every test goes through this helper, so each pass runs as the pass command boss with the
        // given source, targets and codes.
        return PassInSequence(ClassID(kPassSplineItemStyleCmdBoss), source, targets, codes);
    }
};

// One pass with every code over two targets of different size and angle must add exactly one undo
// step and deliver every group to both targets; one Undo must then restore them.
TEST_F(PassSplineItemStyleCmdTest, EveryGroupArrivesOnBothTargetsAndOneUndoTakesItBack)
{
    const UIDRef source = RichSource();
    // The targets differ in position, size and angle, so the checks can tell a value copied from
    // the source apart from one kept or mapped per target.
    const UIDRef a = Frame(PMRectUtils::Make(200, 0, 400, 200)), b = Frame(PMRectUtils::Make(0, 300, 60, 330));
    ASSERT_EQ(Rotate(b, -15), kSuccess);
    UIDList targets(a);
    targets.Append(b.GetUID());
    // Counted before the pass so that the check after it proves the whole pass, with all its
    // subcommands, forms a single undo step.
    const int32 steps = CmdUtils::CountUndoSteps(db);
    InterfacePtr<IGeometry> ga(a, PMIID(IID_IGEOMETRY)), gb(b, PMIID(IID_IGEOMETRY));
    // Both matrices are saved here because rotation and size change them; after Undo they must
    // compare equal again.
    const PMMatrix ma = ga->GetInnerToParentMatrix(), mb = gb->GetInnerToParentMatrix();

    ASSERT_EQ(Pass(source, targets, AllCodes()), kSuccess);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);
    for (const UIDRef& t : {a, b}) {
        EXPECT_EQ(EffectOf(t, 0x4, GAT::kFillScope).i1, 1) << "the drop shadow on the fill";
        EXPECT_EQ(EffectOf(t, 0x2905, GAT::kObjectScope).i1, 1) << "the inner glow on the object";
        EXPECT_EQ(EffectOf(t, 0x2907, GAT::kObjectScope).x, 40);
        EXPECT_EQ(Get(t, ClassID(GAT::kStrokeWeight)).x, 3);
        EXPECT_EQ(Get(t, GAT::CornerSizeClass(2)).x, 7);
        EXPECT_EQ(Get(t, GAT::CornerShapeClass(2)).i1, 2);
        EXPECT_EQ(Get(t, ClassID(GAT::kFillTint)).x, 60) << "from the object style";
        EXPECT_EQ(Get(t, ClassID(GAT::kDashPattern)), GraphicValue::RealList({6, 3}));
        EXPECT_EQ(Get(t, ClassID(GAT::kFillRendering)).ref, Get(source, ClassID(GAT::kFillRendering)).ref);
        InterfacePtr<ITextWrap> wrap(t, PMIID(IID_ITEXTWRAP));
        EXPECT_EQ(wrap->GetMode(), ITextWrap::kBoundingBox);
        // Both targets end at the source's 30 degrees, although b started at -15, so the angle is
        // set rather than added.
        EXPECT_NEAR(Rotation(t), 30, 1e-9) << "the source's rotation";
        InterfacePtr<IGeometry> geo(t, PMIID(IID_IGEOMETRY));
        const PMRect box = geo->GetPathBoundingBox();
        EXPECT_NEAR(box.Width(), 100, 1e-6) << "the source's size";
        EXPECT_NEAR(box.Height(), 50, 1e-6);
        InterfacePtr<TextInset> inset(t, PMIID(IID_ITEXTINSET));
        EXPECT_EQ(inset->GetInset(), 5);
    }
    EXPECT_NEAR(Rotation(source), 30, 1e-9) << "the source gets its angle back";
    // The gradient's start is mapped on the first target's bounds (as they were when the group ran).
    const GraphicValue start = Get(a, ClassID(GAT::kFillGradientStart));
    EXPECT_NEAR(start.x, 250, 1e-9);
    EXPECT_NEAR(start.y, 40, 1e-9);
    // b gets the very same start point as a instead of one mapped on its own bounds.
    EXPECT_EQ(Get(b, ClassID(GAT::kFillGradientStart)), start);
    EXPECT_NEAR(Get(a, GAT::GradientPlacementClasses(kFalse)[1]).x, 200, 1e-9) << "angle 0: scaled with the widths";
    // Alternative text and constraints go to the first target only.
    PMString kind, text;
    // The same kind and text strings are reused for b below, so the b check reads what b itself
    // returned.
    InterfacePtr<IExportOptions>(a, PMIID(IID_IEXPORTOPTIONS))->GetStrings(IExportOptions::kAltText, kind, text);
    EXPECT_EQ(text.AsWide().GetUTF8String(), "A card");
    InterfacePtr<IExportOptions>(b, PMIID(IID_IEXPORTOPTIONS))->GetStrings(IExportOptions::kAltText, kind, text);
    EXPECT_EQ(text.AsWide().GetUTF8String(), "");
    InterfacePtr<IObjectConstraintUtils> cu(UtilsBoss::QueryUtils<IObjectConstraintUtils>());
    K2Vector<int32> ca, cb;
    cu->GetConstraints(a, ca);
    cu->GetConstraints(b, cb);
    EXPECT_EQ(ca, (K2Vector<int32>{1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(cb, (K2Vector<int32>{0, 0, 0, 0, 0, 0}));

    // A single Undo must take back every group on both targets, including the geometry.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_TRUE(ga->GetInnerToParentMatrix() == ma);
    EXPECT_TRUE(gb->GetInnerToParentMatrix() == mb);
    for (const UIDRef& t : {a, b}) {
        EXPECT_EQ(EffectOf(t, 0x4, GAT::kFillScope).i1, 0);
        EXPECT_EQ(Get(t, ClassID(GAT::kStrokeWeight)).x, 1);
        EXPECT_FALSE(Get(t, ClassID(GAT::kFillRendering)).ref.IsValid());
    }
}

// A source placed from a library into another document must bring the swatches, gradient and
// object style it uses, and the place, pass and delete together must be one undo step.
TEST_F(PassSplineItemStyleCmdTest, ASourcePlacedFromALibraryBringsWhatItUsesAndGoesWithOneUndo)
{
    testkit::TempFolder folder{"gildens"};
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    InterfacePtr<ILibraryCmdUtils> lib(LibraryUtils::QueryLibraryCmdUtils());
    ILibrary* made = nullptr;
    // The library file lives in a temporary folder that the test helper removes afterwards.
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder.File("Looks.pglb")), &made), kSuccess);
    InterfacePtr<ILibrary> library(made);
    // Locals are destroyed in reverse order, so the other document closes before the library, even
    // when an assertion ends the test early.
    const AtExit closeLibrary([&] { EXPECT_EQ(manager->CloseLibrary(library), kSuccess); });
    LibraryAssetID id = kInvalidLibraryAssetID;
    // RichSource is made in the fixture's document; only its copy in the library reaches the other
    // document.
    ASSERT_EQ(lib->AddPageItems(UIDList(RichSource()), library, PMString("Card"), &id), kSuccess);

    // Another document, with frames of its own and nothing else.
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    const AtExit closeOther([&] { DocumentUtils::CloseDocument(other); });
    IDataBase* odb = ::GetDataBase(other);
    const UIDRef oroot = PageItemUtils::GetDocumentRoot(odb);
    const UIDRef a = PageItemUtils::CreateEmptyFrame(oroot, PMRectUtils::Make(0, 0, 80, 80));
    const UIDRef b = PageItemUtils::CreateEmptyFrame(oroot, PMRectUtils::Make(100, 0, 300, 40));
    UIDList targets(a);
    targets.Append(b.GetUID());
    // Steps are counted on the other document, because all the changes being checked happen there.
    const int32 steps = CmdUtils::CountUndoSteps(odb);
    {
        // This sequence holds the place, the pass and the delete, which is why exactly one step is
        // expected afterwards.
        CmdUtils::SequenceContext seq;
        UIDList placed;
        ASSERT_EQ(lib->PlaceItems(K2Vector<LibraryAssetID>{id}, library, oroot, placed), kSuccess);
        ASSERT_EQ(placed.Length(), 1);
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kPassSplineItemStyleCmdBoss)));
        InterfacePtr<IQvStylingIntDataList>(cmd, PMIID(IID_IQVSTYLINGINTDATALIST))->SetCodes(AllCodes());
        // The command gets its source through IUIDData and its targets through the item list, the
        // same inputs that Pass gives through PassInSequence.
        InterfacePtr<IUIDData>(cmd, PMIID(IID_IUIDDATA))->Set(placed.GetRef(0));
        cmd->SetItemList(targets);
        ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
        // The placed copy is only a carrier; deleting it must not take away what the pass already
        // gave the targets.
        ASSERT_EQ(PageItemUtils::DeleteItems(placed), kSuccess) << "the temporary source goes";
    }
    EXPECT_EQ(CmdUtils::CountUndoSteps(odb), steps + 1);
    InterfacePtr<ISwatchList> swatches(SwatchUtils::QuerySwatchList(odb));
    EXPECT_EQ(swatches->GetSwatchCount(), 3) << "Red, Blue and Dusk came with the source";
    InterfacePtr<IObjectStyleUtils> osu(UtilsBoss::QueryUtils<IObjectStyleUtils>());
    InterfacePtr<IObjectStyleList> styles(osu->QueryObjectStyles(odb));
    ASSERT_EQ(styles->GetStyleCount(), 1);
    for (const UIDRef& t : {a, b}) {
        const UID fill = Get(t, ClassID(GAT::kFillRendering)).ref;
        // The fill must be a gradient object of the other document, not a reference into the
        // source document.
        EXPECT_EQ(odb->GetClass(fill), ClassID(kGradientBoss)) << "the gradient of this document";
        EXPECT_EQ(EffectOf(t, 0xA, GAT::kFillScope).ref, swatches->FindByName(PMString("Blue")));
        EXPECT_EQ(InterfacePtr<IObjectStyleRef>(t, PMIID(IID_IOBJECTSTYLEREF))->GetAppliedStyle(), styles->GetNthStyleUID(0));
        EXPECT_NEAR(Rotation(t), 30, 1e-9);
    }
    ASSERT_EQ(CmdUtils::Undo(odb), kSuccess);
    // Undo also removes the swatches and the style that arrived with the source, leaving the
    // document as it was.
    EXPECT_EQ(swatches->GetSwatchCount(), 0);
    EXPECT_EQ(styles->GetStyleCount(), 0);
    for (const UIDRef& t : {a, b}) {
        EXPECT_FALSE(Get(t, ClassID(GAT::kFillRendering)).ref.IsValid());
        EXPECT_NEAR(Rotation(t), 0, 1e-9);
    }
}

// The fill gradient's start and length are mapped from the source's bounds onto the target's
// bounds, while the angle and further values pass unchanged.
TEST_F(PassSplineItemStyleCmdTest, GradientPlacementFollowsTheBoundsItCanMap)
{
    const UID red = SwatchUtils::CreateColorSwatch(db, PMString("Red"), {0, 100, 100, 0});
    const auto& fill = GAT::GradientPlacementClasses(kFalse);
    struct Case
    {
        const char* name;
        PMRect source;
        PMReal angle;
        GraphicValue start, length; // expected on the target 200 x 200 at (0, 0)
    };
    // Worked example for the first case: the start (50, 25) is the centre of 100 x 50 and becomes
    // the centre (100, 100) of 200 x 200. At angle 0 the length 100 scales by 200 / 100 to 200; at
    // 90 degrees it scales by the heights, 200 / 50, to 400.
    const Case cases[] = {
        {"centre of 100 x 50 to centre of 200 x 200", PMRectUtils::Make(0, 0, 100, 50), 0, GraphicValue::Point(100, 100),
         GraphicValue::Real(200)},
        {"at 90 degrees the length scales with the heights", PMRectUtils::Make(0, 0, 100, 50), 90,
         GraphicValue::Point(100, 100), GraphicValue::Real(400)},
        {"a source of zero width maps nothing", PMRectUtils::Make(0, 0, 0, 50), 0, GraphicValue::Point(0, 0),
         GraphicValue::Real(0)},
    };
    for (const Case& c : cases) {
        const UIDRef source = Frame(c.source), target = Frame(PMRectUtils::Make(0, 0, 200, 200));
        // The source's fill is a plain swatch, so only the placement values, not a gradient
        // object, can reach the target.
        Set(source, ClassID(GAT::kFillRendering), GraphicValue::Swatch(red)); // a plain colour: no gradient object
        // The start's x is half the source's width, so the zero-width case gives (0, 25); the
        // expected result there is (0, 0) with length 0.
        Set(source, fill[0], GraphicValue::Point(c.source.Width() / 2, 25));
        Set(source, fill[1], GraphicValue::Real(100));
        Set(source, fill[2], GraphicValue::Real(c.angle));
        Set(source, fill[5], GraphicValue::Real(33));
        // Only the object-style and fill-gradient codes are given, so the fill rendering itself
        // must stay untouched on the target.
        ASSERT_EQ(Pass(source, UIDList(target), K2Vector<int32>{Code::kObjectStyle, Code::kFillGradient}), kSuccess)
            << c.name;
        EXPECT_EQ(Get(target, fill[0]), c.start) << c.name;
        EXPECT_NEAR(Get(target, fill[1]).x, c.length.x, 1e-9) << c.name;
        EXPECT_EQ(Get(target, fill[2]).x, c.angle) << c.name << ": the angle passes unchanged";
        EXPECT_EQ(Get(target, fill[5]).x, 33) << c.name << ": so do the further values";
        EXPECT_FALSE(Get(target, ClassID(GAT::kFillRendering)).ref.IsValid()) << c.name << ": code 21 was not given";
    }
}

// Text-scope transparency only reaches a target that holds text, while stroke transparency reaches
// either kind. Match Size alone must leave both angles as they were.
TEST_F(PassSplineItemStyleCmdTest, TextTransparencyNeedsTextFramesAndMatchSizeLeavesAngles)
{
    const UIDRef source = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 100, 40), WideString("Text"));
    const UIDRef textTarget = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 100, 50, 120), WideString("T"));
    const UIDRef plainTarget = Frame(PMRectUtils::Make(0, 200, 50, 220));
    Effect(source, 0x1, GAT::kTextScope, GraphicValue::Real(30));
    Effect(source, 0x1, GAT::kStrokeScope, GraphicValue::Real(60));
    ASSERT_EQ(Pass(source, UIDList(textTarget),
                   K2Vector<int32>{Code::kObjectStyle, Code::kTextTransparency, Code::kStrokeTransparency}),
              kSuccess);
    EXPECT_EQ(EffectOf(textTarget, 0x1, GAT::kTextScope).x, 30);
    EXPECT_EQ(EffectOf(textTarget, 0x1, GAT::kStrokeScope).x, 60);
    ASSERT_EQ(Pass(source, UIDList(plainTarget),
                   K2Vector<int32>{Code::kObjectStyle, Code::kTextTransparency, Code::kStrokeTransparency}),
              kSuccess);
    // The plain frame keeps its text-scope value of 100 while the stroke-scope value in the same
    // pass still arrives.
    EXPECT_EQ(EffectOf(plainTarget, 0x1, GAT::kTextScope).x, 100) << "no text there: text transparency stays";
    EXPECT_EQ(EffectOf(plainTarget, 0x1, GAT::kStrokeScope).x, 60);

    // Match Size alone: the size comes, no angle changes.
    ASSERT_EQ(Rotate(plainTarget, 20), kSuccess);
    ASSERT_EQ(Rotate(source, 45), kSuccess);
    // With only kMatchSize, the target's 20 degrees and the source's 45 degrees must both survive.
    ASSERT_EQ(Pass(source, UIDList(plainTarget), K2Vector<int32>{Code::kObjectStyle, Code::kMatchSize}), kSuccess);
    EXPECT_NEAR(Rotation(plainTarget), 20, 1e-9);
    EXPECT_NEAR(Rotation(source), 45, 1e-9);
}

// When a subcommand fails, the pass stops there but keeps what the earlier groups applied, and the
// enclosing sequence still succeeds.
TEST_F(PassSplineItemStyleCmdTest, AFailedHostCommandStopsTheRestAndKeepsTheGroupsBefore)
{
    const UIDRef source = RichSource();
    const UIDRef a = Frame(PMRectUtils::Make(200, 0, 400, 200));
    // The third graphic-attribute command is the stroke tint of group 4: stroke weight and colour come.
    testkit::FaultInjector fault(ClassID(kApplyGraphicAttrCmdBoss), 3);
    testkit::CommandJournal journal;
    // The pass still reports success; the failure shows only in the journal and in the attributes
    // that never arrived.
    ASSERT_EQ(Pass(source, UIDList(a), AllCodes()), kSuccess) << "the enclosing sequence goes on";
    ASSERT_TRUE(fault.Fired());
    EXPECT_EQ(journal.Describe(), "  kPassSplineItemStyleCmdBoss\n"
                                  "    kApplyObjectStyleCmdBoss\n"
                                  "    kSetTextInsetCmdBoss\n"
                                  "    kApplyGraphicAttrCmdBoss\n"
                                  "    kApplyGraphicAttrCmdBoss\n"
                                  "    kApplyGraphicAttrCmdBoss !\n");
    // The object style and the stroke weight were applied before the failure and stay.
    EXPECT_EQ(Get(a, ClassID(GAT::kFillTint)).x, 60) << "the object style stays";
    EXPECT_EQ(Get(a, ClassID(GAT::kStrokeWeight)).x, 3) << "so does the stroke weight";
    // The effect and the text wrap come after the failing command, so both keep their defaults.
    EXPECT_EQ(EffectOf(a, 0x4, GAT::kFillScope).i1, 0) << "no effect after the failure";
    InterfacePtr<ITextWrap> wrap(a, PMIID(IID_ITEXTWRAP));
    EXPECT_EQ(wrap->GetMode(), ITextWrap::kNone);
}

// The source's media item, with its kind, file, entries and settings, reaches only the first
// target, and the groups after the media still run on every target.
TEST_F(PassSplineItemStyleCmdTest, MediaOfEveryKindReachesTheFirstTargetAndThePassGoesOn)
{
    InterfacePtr<IMediaUtils> media(UtilsBoss::QueryUtils<IMediaUtils>());
    /// A frame holding a media item of a kind, with numbered entries.
    auto mediaFrame = [&](int32 kind, const char* path, std::initializer_list<int32> entries) {
        const UIDRef frame = Frame(PMRectUtils::Make(0, 0, 80, 60));
        // The new media item is made and filled inside its own sequence, before the pass and apart
        // from it.
        CmdUtils::SequenceContext seq;
        const UID m = db->NewUID(ClassID(kMediaItemBoss));
        InterfacePtr<IHierarchy>(frame, PMIID(IID_IHIERARCHY))->AddChild(m);
        InterfacePtr<IMediaData>(db, m, PMIID(IID_IMEDIADATA))->Set(kind, PMString(path));
        InterfacePtr<IMediaEntries> list(db, m, PMIID(IID_IMEDIAENTRIES));
        for (int32 v : entries)
            list->AddEntry(v, 0);
        return frame;
    };
    struct Case
    {
        int32 kind;
        const char* path;
        const char* expectedPath;
    };
    // Kind 3 places the source's file; any other kind but 2 is set without a file.
    const Case cases[] = {{5, "", ""}, {1, "", ""}, {7, "", ""}, {3, "/films/intro.mp4", "/films/intro.mp4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const UIDRef source = mediaFrame(c.kind, c.path, {10, 20});
        Set(source, ClassID(GAT::kStrokeWeight), GraphicValue::Real(4));
        Effect(source, 0x4, GAT::kFillScope, GraphicValue::Int32(1));
        {
            CmdUtils::SequenceContext seq;
            InterfacePtr<ITextWrap>(source, PMIID(IID_ITEXTWRAP))->SetMode(ITextWrap::kBoundingBox);
        }
        const UIDRef sourceMedia(db, media->GetMediaItem(source));
        {
            InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetMediaSettingsCmdBoss)));
            InterfacePtr<IMediaSettingsData> data(cmd, PMIID(IID_IMEDIASETTINGSDATA));
            data->SetString(IMediaSettings::kDescription, PMString("Intro"));
            data->SetInt32(IMediaSettings::kVolume, 70);
            data->SetBool(IMediaSettings::kLoop, kTrue);
            cmd->SetItemList(UIDList(sourceMedia));
            ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
        }
        // The first target starts with kind 3, a file and three entries, so the checks show
        // replacement rather than merging; the second target starts with no media data.
        const UIDRef first = mediaFrame(3, "/films/old.mp4", {1, 2, 3}), second = mediaFrame(0, "", {});
        UIDList targets(first);
        targets.Append(second.GetUID());

        ASSERT_EQ(Pass(source, targets, AllCodes()), kSuccess);
        const UIDRef firstMedia(db, media->GetMediaItem(first)), secondMedia(db, media->GetMediaItem(second));
        InterfacePtr<IMediaData> got(firstMedia, PMIID(IID_IMEDIADATA));
        EXPECT_EQ(got->GetKind(), c.kind);
        EXPECT_EQ(got->GetFilePath().AsWide().GetUTF8String(), c.expectedPath);
        InterfacePtr<IMediaEntries> entries(firstMedia, PMIID(IID_IMEDIAENTRIES));
        // Exactly the source's two entries, 10 and 20, remain; the target's former 1, 2 and 3 are
        // gone.
        ASSERT_EQ(entries->Count(), 2);
        EXPECT_EQ(entries->GetEntry(0), 10);
        EXPECT_EQ(entries->GetEntry(1), 20);
        InterfacePtr<IMediaSettings> settings(firstMedia, PMIID(IID_IMEDIASETTINGS));
        EXPECT_EQ(settings->GetString(IMediaSettings::kDescription).AsWide().GetUTF8String(), "Intro");
        EXPECT_EQ(settings->GetInt32(IMediaSettings::kVolume), 70);
        EXPECT_TRUE(settings->GetBool(IMediaSettings::kLoop));
        // The source's media item is expected to be closed exactly once during the pass.
        EXPECT_EQ(InterfacePtr<IMediaData>(sourceMedia, PMIID(IID_IMEDIADATA))->CountCloses(), 1);
        EXPECT_EQ(InterfacePtr<IMediaData>(secondMedia, PMIID(IID_IMEDIADATA))->GetKind(), 0) << "first target only";
        // The groups after the media ran, on both targets.
        for (const UIDRef& t : {first, second}) {
            EXPECT_EQ(Get(t, ClassID(GAT::kStrokeWeight)).x, 4);
            EXPECT_EQ(EffectOf(t, 0x4, GAT::kFillScope).i1, 1) << "the drop shadow on the fill";
            EXPECT_EQ(InterfacePtr<ITextWrap>(t, PMIID(IID_ITEXTWRAP))->GetMode(), ITextWrap::kBoundingBox);
        }
    }
}

// Leaving out a group's code skips only that group, while leaving out kObjectStyle stops the whole
// pass before any subcommand.
TEST_F(PassSplineItemStyleCmdTest, PackageCodesSwitchGroupsOffAndCodeZeroSwitchesEverythingOff)
{
    const UIDRef source = RichSource();
    const UIDRef a = Frame(PMRectUtils::Make(200, 0, 400, 200)), b = Frame(PMRectUtils::Make(0, 300, 60, 330));
    {
        testkit::CommandJournal journal;
        // The journal holds a single entry, the pass itself, so no subcommand was issued.
        ASSERT_EQ(Pass(source, UIDList(a), Without(AllCodes(), {Code::kObjectStyle})), kSuccess);
        EXPECT_EQ(journal.Size(), 1) << "only the pass itself";
    }
    ASSERT_EQ(Pass(source, UIDList(b),
                   Without(AllCodes(), {Code::kTextWrap, Code::kFillDropShadow, Code::kObjectInnerGlow, Code::kGeometry,
                                        Code::kMatchSize, Code::kRotate, Code::kFillGradient})),
              kSuccess);
    InterfacePtr<ITextWrap> wrap(b, PMIID(IID_ITEXTWRAP));
    EXPECT_EQ(wrap->GetMode(), ITextWrap::kNone) << "no text wrap";
    EXPECT_EQ(EffectOf(b, 0x4, GAT::kFillScope).i1, 0) << "no drop shadow on the fill";
    EXPECT_EQ(EffectOf(b, 0x2905, GAT::kObjectScope).i1, 0) << "no inner glow";
    EXPECT_NEAR(Rotation(b), 0, 1e-9) << "no rotation";
    // The start stays at (0, 0), which shows the fill-gradient group did not run.
    EXPECT_EQ(Get(b, ClassID(GAT::kFillGradientStart)), GraphicValue::Point(0, 0)) << "no fill gradient";
    // The stroke weight of 3 shows that the codes still given passed as usual.
    EXPECT_EQ(Get(b, ClassID(GAT::kStrokeWeight)).x, 3) << "the rest came";
}

TEST_F(PassSplineItemStyleCmdTest, BadSourcesAndTargetsPassWhatTheyCan)
{
    // A source with no graphic attributes of its own: the targets take the defaults, nothing fails.
    const UIDRef plain = Frame(PMRectUtils::Make(0, 0, 10, 10));
    const UIDRef a = Frame(PMRectUtils::Make(0, 0, 30, 30));
    Set(a, ClassID(GAT::kStrokeWeight), GraphicValue::Real(8));
    ASSERT_EQ(Pass(plain, UIDList(a), AllCodes()), kSuccess);
    // The source has no stroke weight of its own, so the target's 8 is replaced by the default 1
    // instead of being kept.
    EXPECT_EQ(Get(a, ClassID(GAT::kStrokeWeight)).x, 1);

    // A degenerate target (zero width): the groups before the geometry pass, and nothing crashes.
    const UIDRef source = RichSource();
    // Left and right are both 50, so the frame has zero width; the groups before the geometry must
    // still arrive.
    const UIDRef flat = Frame(PMRectUtils::Make(50, 50, 50, 90));
    ASSERT_EQ(Pass(source, UIDList(flat), AllCodes()), kSuccess);
    EXPECT_EQ(Get(flat, ClassID(GAT::kStrokeWeight)).x, 3);
    EXPECT_EQ(EffectOf(flat, 0x4, GAT::kFillScope).i1, 1);

    // A gradient of one stop passes like any other.
    const UID red = SwatchUtils::CreateColorSwatch(db, PMString("Solo red"), {0, 100, 100, 0});
    // A radial gradient with one stop, used to show that a single stop is passed like any other
    // gradient.
    const UID solo = SwatchUtils::CreateGradient(db, PMString("Solo"), IGradient::kRadial, {{red, 30, 50}});
    const UIDRef one = Frame(PMRectUtils::Make(0, 0, 40, 40)), target = Frame(PMRectUtils::Make(0, 0, 80, 20));
    InterfacePtr<IGraphicAttrCmdUtils> cmds(UtilsBoss::QueryUtils<IGraphicAttrCmdUtils>());
    const UIDList items(one);
    InterfacePtr<ICommand> fill(cmds->CreateRenderingObjectCommand(ClassID(GAT::kFillRendering), ClassID(kGradientBoss),
                                                                   solo, &items, kTrue, kTrue));
    ASSERT_EQ(CmdUtils::ProcessCommand(fill), kSuccess);
    ASSERT_EQ(Pass(one, UIDList(target), AllCodes()), kSuccess);
    // Source and target share a document, so the target's fill refers to the very same gradient
    // UID.
    EXPECT_EQ(Get(target, ClassID(GAT::kFillRendering)).ref, solo);

    // A source that is not a frame (no graphic style): the pass ends at the style, after the groups before.
    const UIDRef image = PageItemUtils::CreateImageFrame(root, PMRectUtils::Make(0, 0, 9, 9), PMString("i.png"), 1, 1);
    InterfacePtr<IHierarchy> node(image, PMIID(IID_IHIERARCHY));
    // The source is the image frame's child, not the frame, and inset spacing is left out; the
    // pass must still return success.
    ASSERT_EQ(Pass(UIDRef(db, node->GetChildUID(0)), UIDList(target), Without(AllCodes(), {Code::kInsetSpacing})),
              kSuccess);
}

} // namespace
