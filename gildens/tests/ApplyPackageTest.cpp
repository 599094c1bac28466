// Packages applied from a library through the loaded engine: the engine places the package, pairs the
// elements and reaches the Gildens passes only through the factories on the targets.
#include "AttributeCodeNames.h"
#include "GraphicFrameTest.h"

#include "BossObject.h"
#include "ErrorUtils.h"
#include "IGraphicAttrCmdData.h"
#include "IGildenPersistInfo.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItems.h"
#include "IQvCreateCmd2PassStyle.h"
#include "IQvGildensTarget.h"
#include "IQvStylingUtils.h"
#include "SavedDatabase.h"
#include "TempFolder.h"

#include <fstream>
#include <iterator>

namespace Code = AttributeCodes;

namespace {

using namespace gildens_test;

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses stop this from being parsed as a function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The nested commands of each pass command of a class, one line per command, as the journal names them.
std::string Under(const testkit::CommandJournal& journal, ClassID pass)
{
    // Collects, for each pass command of the class, the class names of the commands nested under
    // it.
    std::string out;
    // Holds the journal depth of the pass being collected; 0 means no pass is being collected.
    int32 depth = 0;
    for (const auto& e : journal.Entries()) {
        // Each entry of the pass class starts a new block, even when it directly follows another
        // pass.
        if (e.cls == pass) {
            depth = e.depth;
            out += "pass:\n";
        } else if (depth && e.depth > depth) {
            // Lists only entries strictly deeper than the pass. A failed command gets a trailing "
            // !", so the expected strings show both the order and the command that failed. For
            // example, with a pass at depth 2, its children at depth 3 are listed.
            out += "  " + e.className + (e.result != kSuccess ? " !" : "") + "\n";
        } else {
            // The first entry at or above the pass's depth ends the block; deeper entries after
            // that are skipped until another pass of the class appears.
            depth = 0;
        }
    }
    return out;
}

// Fixture with a new library file in a temp folder and the styling engine from the Gildens UI
// module. Packages are stored in the library and then applied to targets through the engine.
class ApplyPackageTest : public GraphicFrameTest
{
protected:
    // Declared first so that it is destroyed last, after TearDown has closed the library file
    // inside it.
    testkit::TempFolder folder{"gildens-apply"};
    InterfacePtr<ILibraryCmdUtils> libCmds;
    InterfacePtr<ILibrary> library;
    InterfacePtr<IQvStylingUtils> engine;

    void SetUp() override
    {
        GraphicFrameTest::SetUp();
        std::string error;
        // The engine comes from the UI module; if that module does not load, the test stops here.
        ASSERT_TRUE(Host::LoadPlugIn(GILDENSUI_MODULE, error)) << error;
        engine.reset(UtilsBoss::QueryUtils<IQvStylingUtils>());
        ASSERT_TRUE(engine);
        libCmds.reset(LibraryUtils::QueryLibraryCmdUtils());
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        ILibrary* made = nullptr;
        // The library is created in the temp folder, so each test starts with an empty one.
        ASSERT_EQ(manager->CreateLibrary(IDFile(folder.File("Looks.pglb")), &made), kSuccess);
        library.reset(made);
    }
    void TearDown() override
    {
        // Guarded because SetUp may have stopped before the library was created.
        if (library) {
            InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
            manager->CloseLibrary(library);
        }
        // Released before the base TearDown closes the document.
        library.reset();
        libCmds.reset();
        engine.reset();
        GraphicFrameTest::TearDown();
    }

    /// Moves page items of the document into the library as one item.
    LibraryAssetID Store(const UIDList& items, const char* name)
    {
        LibraryAssetID id = kInvalidLibraryAssetID;
        EXPECT_EQ(libCmds->AddPageItems(items, library, PMString(name), &id), kSuccess);
        EXPECT_EQ(PageItemUtils::DeleteItems(items), kSuccess);
        // The source items are deleted from the document after being added, and the history is
        // cleared so these steps stay out of the undo counts that the tests check.
        CmdUtils::ClearHistory(db);
        return id;
    }
    /// Stores package data on the item and gives the codes a caller collects from it: the enabled ones.
    K2Vector<int32> PackageCodes(LibraryAssetID id, const K2Vector<AttributeDataEntry>& entries)
    {
        InterfacePtr<ILibraryItems> items(library.get(), PMIID(IID_ILIBRARYITEMS));
        const UIDRef item(::GetDataBase(library), items->GetItemUID(id));
        InterfacePtr<ILibraryExtensionUtils> data(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        EXPECT_EQ(data->SetPackageData(item, entries, kFalse, 0, 0, nullptr), kSuccess);
        InterfacePtr<ILibraryExtension> stored(item, PMIID(IID_ILIBRARYEXTENSION));
        // The codes returned are the ones the library item itself reports as enabled after the
        // entries are written. The test therefore applies exactly what the stored package gives.
        return stored->GetEnabledCodes();
    }
    static K2Vector<AttributeDataEntry> Entries(const K2Vector<int32>& codes, std::initializer_list<int32> off = {})
    {
        K2Vector<AttributeDataEntry> entries;
        for (int32 c : codes)
            entries.push_back(AttributeDataEntry(c, std::find(off.begin(), off.end(), c) == off.end() ? 1 : 0));
        return entries;
    }
    void Apply(LibraryAssetID id, const K2Vector<int32>& codes, const UIDList& targets)
    {
        // The apply always passes the name Card. Nothing is returned to the test, so results are
        // read from the targets, the journal and the global error code.
        engine->ApplyToLayoutSelection(K2Vector<LibraryAssetID>{id}, codes, library, targets, PMString("Card"), kTrue);
    }
    /// The document's saved bytes but for the next UID, which undo does not take back.
    std::string Saved(const std::string& name)
    {
        EXPECT_EQ(DocumentUtils::SaveDocument(doc, IDFile(folder.File(name))), kSuccess);
        // With the next UID removed, a document saved before an apply and after its undo can be
        // compared byte for byte.
        return testkit::WithoutNextUID(FileBytes(folder.File(name)));
    }
    int32 PageItemCount()
    {
        InterfacePtr<IHierarchy> node(root, PMIID(IID_IHIERARCHY));
        // Counts only the root's direct children.
        return node->GetChildCount();
    }
    UIDRef Content(const UIDRef& frame)
    {
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        // Takes the frame's first child: the image for an image frame, the content item for a text
        // frame.
        return UIDRef(db, node->GetChildUID(0));
    }
    std::string TagOf(const UIDRef& item)
    {
        InterfacePtr<IGildenPersistInfo> tag(item, PMIID(IID_IGILDENPERSISTINFO));
        // Joins the library name and the item name with a slash. Because Apply always passes Card,
        // the tests expect Looks/Card even for items stored under other names.
        return tag->GetLibraryName().AsWide().GetUTF8String() + "/" + tag->GetItemName().AsWide().GetUTF8String();
    }
    PMRect Box(const UIDRef& item)
    {
        InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
        return geo->GetPathBoundingBox();
    }
    std::string AltText(const UIDRef& item)
    {
        PMString kind, text;
        // Reads only the alternative-text string; the kind string is discarded.
        InterfacePtr<IExportOptions>(item, PMIID(IID_IEXPORTOPTIONS))->GetStrings(IExportOptions::kAltText, kind, text);
        return text.AsWide().GetUTF8String();
    }
};

TEST_F(ApplyPackageTest, FactoriesMakeTheirKindsOfCommandAndTargetsNameTheStyledFrame)
{
    const UIDRef frame = Frame(PMRectUtils::Make(0, 0, 40, 40));
    const UIDRef imageFrame = PageItemUtils::CreateImageFrame(root, PMRectUtils::Make(0, 50, 40, 90), PMString("p.png"), 4, 4);
    const UIDRef textFrame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 100, 40, 140), WideString("T"));
    const UIDRef image = Content(imageFrame);
    struct Case
    {
        UIDRef item;
        uint32 command;
    };
    // Pairs each item kind with the pass command class its factory should make: an empty frame, an
    // image in its frame, and a text frame's content.
    for (const Case& c : {Case{frame, kPassSplineItemStyleCmdBoss}, Case{image, kPassImageItemStyleCmdBoss},
                          Case{Content(textFrame), kPassMultiColumnItemStyleCmdBoss}}) {
        InterfacePtr<IQvCreateCmd2PassStyle> factory(c.item, PMIID(IID_IQVCREATECMD2PASSSTYLE));
        ASSERT_TRUE(factory);
        // The second call gets an empty UIDRef, which shows that the target plays no part in
        // choosing the command kind.
        InterfacePtr<ICommand> one(factory->CreatePassStyleCmd(c.item)), two(factory->CreatePassStyleCmd(UIDRef()));
        if (!one && c.command == kPassMultiColumnItemStyleCmdBoss)
            continue; // the multi-column command's boss is not defined in this build
        ASSERT_TRUE(one && two);
        EXPECT_NE(one.get(), two.get()) << "a new command on every call";
        for (ICommand* cmd : {one.get(), two.get()}) {
            EXPECT_EQ(BossObject::FromInterface(cmd)->GetClass(), ClassID(c.command)) << "whatever the target";
            // Factories only create commands; neither command has been processed.
            EXPECT_EQ(cmd->GetCommandState(), ICommand::kNotDone);
        }
    }
    InterfacePtr<IQvGildensTarget> frameTarget(frame, PMIID(IID_IQVGILDENSTARGET));
    InterfacePtr<IQvGildensTarget> imageTarget(image, PMIID(IID_IQVGILDENSTARGET));
    ASSERT_TRUE(frameTarget && imageTarget);
    EXPECT_EQ(frameTarget->GetTargetRef(), frame);
    EXPECT_EQ(imageTarget->GetTargetRef(), imageFrame) << "an image is styled through its frame";
    {
        // An image taken out of its frame has no target.
        CmdUtils::SequenceContext seq;
        InterfacePtr<IHierarchy> parent(imageFrame, PMIID(IID_IHIERARCHY)), child(image, PMIID(IID_IHIERARCHY));
        // Both sides of the parent-child link are cut inside one sequence, so the image no longer
        // has a frame.
        parent->RemoveChild(image.GetUID());
        child->SetParentUID(kInvalidUID);
    }
    EXPECT_EQ(imageTarget->GetTargetRef(), UIDRef());
}

TEST_F(ApplyPackageTest, TheMainPassReachesTwoTargetsOfOtherSizeAndRotationAndOneUndoTakesItBack)
{
    const LibraryAssetID card = Store(UIDList(RichSource()), "Card");
    const UIDRef a = Frame(PMRectUtils::Make(200, 0, 400, 200)), b = Frame(PMRectUtils::Make(0, 300, 60, 330));
    // b differs from the source in both size and angle, so the checks below show that size and
    // rotation come from the source.
    ASSERT_EQ(Rotate(b, -15), kSuccess);
    // With the history cleared here, the single undo step counted later belongs to the apply
    // alone.
    CmdUtils::ClearHistory(db);
    // Bounds are taken before the apply because the gradient values are checked against each
    // target's original size.
    const std::map<UID, PMRect> bounds{{a.GetUID(), Box(a)}, {b.GetUID(), Box(b)}};
    const std::string before = Saved("before.pgdoc");
    const int32 items = PageItemCount();

    testkit::CommandJournal journal;
    UIDList targets(a);
    targets.Append(b.GetUID());
    Apply(card, PackageCodes(card, Entries(AllCodes())), targets);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);

    // The engine gives each target its own graphic-frame pass, from the placed source.
    const auto passes = journal.OfClass(ClassID(kPassSplineItemStyleCmdBoss));
    // Expects two passes of one target each, not one pass over both targets.
    ASSERT_EQ(passes.size(), 2u) << journal.Describe();
    ASSERT_EQ(passes[0]->itemList.Length(), 1);
    ASSERT_EQ(passes[1]->itemList.Length(), 1);
    EXPECT_EQ(passes[0]->itemList.GetRef(0), b) << "the element pass walks the targets from the last";
    EXPECT_EQ(passes[1]->itemList.GetRef(0), a);
    for (const UIDRef& t : {a, b}) {
        SCOPED_TRACE(t == a ? "target a" : "target b");
        EXPECT_EQ(EffectOf(t, 0x4, GAT::kFillScope).i1, 1) << "the drop shadow on the fill";
        EXPECT_EQ(EffectOf(t, 0x2905, GAT::kObjectScope).i1, 1) << "the inner glow on the object";
        EXPECT_EQ(EffectOf(t, 0x2907, GAT::kObjectScope).x, 40);
        EXPECT_EQ(Get(t, ClassID(GAT::kStrokeWeight)).x, 3);
        EXPECT_EQ(Get(t, GAT::CornerShapeClass(2)).i1, 2);
        EXPECT_EQ(Get(t, ClassID(GAT::kFillTint)).x, 60) << "from the object style";
        EXPECT_EQ(db->GetClass(Get(t, ClassID(GAT::kFillRendering)).ref), ClassID(kGradientBoss));
        // The gradient's start (25, 10 on the source's 100 x 50) and length (100 at angle 0) on the target's
        // own bounds, as they were when the gradient group ran.
        const PMRect tb = bounds.at(t.GetUID());
        const GraphicValue start = Get(t, ClassID(GAT::kFillGradientStart));
        // For target a, which is 200 x 200 at (200, 0), the start is x = 200 + 0.25 * 200 = 250
        // and y = 0 + 0.2 * 200 = 40, and the length is 200.
        EXPECT_NEAR(start.x, tb.left + 0.25 * tb.Width(), 1e-9);
        EXPECT_NEAR(start.y, tb.top + 0.2 * tb.Height(), 1e-9);
        EXPECT_NEAR(Get(t, GAT::GradientPlacementClasses(kFalse)[1]).x, tb.Width(), 1e-9);
        // Shape and size from the source, then its rotation.
        EXPECT_NEAR(Rotation(t), 30, 1e-9);
        EXPECT_NEAR(Box(t).Width(), 100, 1e-6);
        EXPECT_NEAR(Box(t).Height(), 50, 1e-6);
        EXPECT_EQ(Wrap(t).substr(0, 1), std::to_string(ITextWrap::kBoundingBox));
        // Each target is the first target of its own pass: it takes the first-target settings.
        EXPECT_EQ(AltText(t), "A card");
        InterfacePtr<IObjectConstraintUtils> cu(UtilsBoss::QueryUtils<IObjectConstraintUtils>());
        K2Vector<int32> constraints;
        cu->GetConstraints(t, constraints);
        // The same six constraint values that RichSource gives the source.
        EXPECT_EQ(constraints, (K2Vector<int32>{1, 1, 0, 0, 1, 0}));
        EXPECT_EQ(TagOf(t), "Looks/Card");
    }
    EXPECT_EQ(PageItemCount(), items) << "the placed source is gone";

    // The whole application, both passes included, is one undo step.
    ASSERT_EQ(CmdUtils::CountUndoSteps(db), 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    // The bytes compare equal only because Saved removes the next UID.
    EXPECT_TRUE(Saved("undone.pgdoc") == before) << "one undo restores both targets and the document";
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    for (const UIDRef& t : {a, b}) {
        EXPECT_EQ(Get(t, ClassID(GAT::kStrokeWeight)).x, 3);
        EXPECT_NEAR(Rotation(t), 30, 1e-9);
    }
    EXPECT_EQ(AltText(b), "A card");
    EXPECT_EQ(EffectOf(b, 0x4, GAT::kFillScope).i1, 1);
}

TEST_F(ApplyPackageTest, AnImageTargetReceivesTheTextWrapOfTheImageAndOfItsFrame)
{
    const UIDRef photo = PageItemUtils::CreateImageFrame(root, PMRectUtils::Make(0, 0, 50, 50), PMString("p.png"), 5, 5);
    // The frame and its image get different wrap values, so the target shows which item each wrap
    // came from.
    SetWrap(photo, ITextWrap::kBoundingBox, ITextWrap::kLeftSide, 1, ITextWrap::kBounds);
    SetWrap(Content(photo), ITextWrap::kContour, ITextWrap::kRightSide, 4, ITextWrap::kClippingPath);
    const std::string frameWrap = Wrap(photo), imageWrap = Wrap(Content(photo));
    const LibraryAssetID id = Store(UIDList(photo), "Photo");
    const UIDRef target = PageItemUtils::CreateImageFrame(root, PMRectUtils::Make(100, 0, 300, 80), PMString("q.png"), 9, 9);
    CmdUtils::ClearHistory(db);

    testkit::CommandJournal journal;
    // Only the object style and text wrap groups are enabled.
    Apply(id, PackageCodes(id, Entries({Code::kObjectStyle, Code::kTextWrap})), UIDList(target));
    EXPECT_EQ(Wrap(Content(target)), imageWrap) << "the image's wrap";
    EXPECT_EQ(Wrap(target), frameWrap) << "the frame's wrap";
    const auto images = journal.OfClass(ClassID(kPassImageItemStyleCmdBoss));
    ASSERT_EQ(images.size(), 1u) << journal.Describe();
    ASSERT_EQ(images[0]->itemList.Length(), 1);
    // The image pass targets the image inside the frame, not the frame.
    EXPECT_EQ(images[0]->itemList.GetRef(0), Content(target));
    // The four text-wrap commands appear in the order mode, side, offsets, contour, one per
    // TextWrapTransfer step.
    EXPECT_EQ(Under(journal, ClassID(kPassImageItemStyleCmdBoss)), "pass:\n"
                                                                    "  kSetTextWrapModeCmdBoss\n"
                                                                    "  kSetTextWrapSideCmdBoss\n"
                                                                    "  kSetTextWrapOffsetsCmdBoss\n"
                                                                    "  kSetTextWrapContourCmdBoss\n");
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    // After the undo, the new image's wrap reads all zero: mode, side, four offsets and contour.
    EXPECT_EQ(Wrap(Content(target)), "0 0 0 0 0 0 0");
}

TEST_F(ApplyPackageTest, AFailedHostCommandEndsThePassAndTheGroupsBeforeItStay)
{
    const LibraryAssetID card = Store(UIDList(RichSource()), "Card");
    const UIDRef a = Frame(PMRectUtils::Make(200, 0, 400, 200));
    const int32 items = PageItemCount();
    CmdUtils::ClearHistory(db);
    // The third graphic-attribute command of the pass is the stroke tint; placing issues none.
    testkit::FaultInjector fault(ClassID(kApplyGraphicAttrCmdBoss), 3);
    testkit::CommandJournal journal;
    Apply(card, AllCodes(), UIDList(a));
    ASSERT_TRUE(fault.Fired());
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess) << "the application goes on after the pass";
    // Nothing follows the failed command: the pass ends at the first host command that fails, and
    // the commands before it keep their effect.
    EXPECT_EQ(Under(journal, ClassID(kPassSplineItemStyleCmdBoss)), "pass:\n"
                                                                     "  kApplyObjectStyleCmdBoss\n"
                                                                     "  kSetTextInsetCmdBoss\n"
                                                                     "  kApplyGraphicAttrCmdBoss\n"
                                                                     "  kApplyGraphicAttrCmdBoss\n"
                                                                     "  kApplyGraphicAttrCmdBoss !\n");
    EXPECT_EQ(Get(a, ClassID(GAT::kFillTint)).x, 60) << "the object style stays";
    EXPECT_EQ(Get(a, ClassID(GAT::kStrokeWeight)).x, 3) << "so do the stroke weight";
    EXPECT_TRUE(Get(a, ClassID(GAT::kStrokeRendering)).ref.IsValid()) << "and the stroke colour";
    EXPECT_EQ(EffectOf(a, 0x4, GAT::kFillScope).i1, 0) << "no effect after the failure";
    EXPECT_NEAR(Rotation(a), 0, 1e-9) << "no transform";
    EXPECT_EQ(Wrap(a).substr(0, 1), "0") << "no text wrap";
    EXPECT_EQ(TagOf(a), "Looks/Card") << "the application ends as usual";
    EXPECT_EQ(PageItemCount(), items);
    // Still one undo step: the partly applied pass and the rest of the application are recorded
    // together.
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
}

TEST_F(ApplyPackageTest, PackageCodesSwitchGroupsOffAndCodeZeroSwitchesThePassOff)
{
    const LibraryAssetID card = Store(UIDList(RichSource()), "Card");
    struct Case
    {
        const char* name;
        std::initializer_list<int32> off;
        bool wrap, shadowOnFill, glow, rotated, gradientStart, stroke;
    };
    // Each case switches some codes off and states which results should still appear; an entry for
    // code 0 set to off turns every group off.
    const Case cases[] = {
        {"all on", {}, true, true, true, true, true, true},
        {"no text wrap", {Code::kTextWrap}, false, true, true, true, true, true},
        {"no drop shadow on the fill, no inner glow",
         {Code::kFillDropShadow, Code::kObjectInnerGlow},
         true,
         false,
         false,
         true,
         true,
         true},
        {"no geometry, no rotation, no fill gradient",
         {Code::kGeometry, Code::kMatchSize, Code::kRotate, Code::kFillGradient},
         true,
         true,
         true,
         false,
         false,
         true},
        {"the master switch off", {0}, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new target, so no result carries over from one case to the next.
        const UIDRef t = Frame(PMRectUtils::Make(200, 0, 400, 200));
        const std::string wrapBefore = Wrap(t);
        testkit::CommandJournal journal;
        Apply(card, PackageCodes(card, Entries(AllCodes(), c.off)), UIDList(t));
        // The wrap is compared with the target's own wrap before the apply, because any change
        // means the text wrap group ran.
        EXPECT_EQ(Wrap(t) != wrapBefore, c.wrap);
        EXPECT_EQ(EffectOf(t, 0x4, GAT::kFillScope).i1, c.shadowOnFill ? 1 : 0);
        EXPECT_EQ(EffectOf(t, 0x2905, GAT::kObjectScope).i1, c.glow ? 1 : 0);
        EXPECT_NEAR(Rotation(t), c.rotated ? 30 : 0, 1e-9);
        EXPECT_EQ(Get(t, ClassID(GAT::kFillGradientStart)) != GraphicValue::Point(0, 0), c.gradientStart);
        // A new frame has stroke weight 1; the source has 3.
        EXPECT_EQ(Get(t, ClassID(GAT::kStrokeWeight)).x, c.stroke ? 3 : 1);
        if (!c.stroke) {
            // With the master switch off, the pass command is still issued but nests no command.
            EXPECT_EQ(Under(journal, ClassID(kPassSplineItemStyleCmdBoss)), "pass:\n") << "a pass with no command";
        }
        EXPECT_EQ(TagOf(t), "Looks/Card");
    }
}

TEST_F(ApplyPackageTest, BadInputPassesWhatItCan)
{
    // A source with no graphic attributes of its own: the targets take the defaults.
    const LibraryAssetID plain = Store(UIDList(Frame(PMRectUtils::Make(0, 0, 10, 10))), "Plain");
    const UIDRef a = Frame(PMRectUtils::Make(0, 0, 30, 30));
    Set(a, ClassID(GAT::kStrokeWeight), GraphicValue::Real(8));
    Apply(plain, AllCodes(), UIDList(a));
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    // The target's own weight of 8 becomes 1, so a source without the attribute still overwrites
    // the target's value.
    EXPECT_EQ(Get(a, ClassID(GAT::kStrokeWeight)).x, 1);

    // A degenerate target (zero width, and zero height): the groups pass, nothing crashes.
    const LibraryAssetID card = Store(UIDList(RichSource()), "Card");
    // Make(50, 50, 50, 90) has zero width and Make(50, 50, 90, 50) has zero height.
    for (const PMRect& r : {PMRectUtils::Make(50, 50, 50, 90), PMRectUtils::Make(50, 50, 90, 50)}) {
        const UIDRef flat = Frame(r);
        Apply(card, AllCodes(), UIDList(flat));
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
        EXPECT_EQ(Get(flat, ClassID(GAT::kStrokeWeight)).x, 3);
        EXPECT_EQ(EffectOf(flat, 0x4, GAT::kFillScope).i1, 1);
    }

    // A gradient with one stop arrives like any other.
    const UID red = SwatchUtils::CreateColorSwatch(db, PMString("Solo red"), {0, 100, 100, 0});
    const UID solo = SwatchUtils::CreateGradient(db, PMString("Solo"), IGradient::kRadial, {{red, 30, 50}});
    const UIDRef one = Frame(PMRectUtils::Make(0, 0, 40, 40));
    InterfacePtr<IGraphicAttrCmdUtils> cmds(UtilsBoss::QueryUtils<IGraphicAttrCmdUtils>());
    const UIDList items(one);
    InterfacePtr<ICommand> fill(cmds->CreateRenderingObjectCommand(ClassID(GAT::kFillRendering), ClassID(kGradientBoss),
                                                                   solo, &items, kTrue, kTrue));
    ASSERT_EQ(CmdUtils::ProcessCommand(fill), kSuccess);
    const LibraryAssetID soloId = Store(items, "Solo");
    const UIDRef target = Frame(PMRectUtils::Make(0, 0, 80, 20));
    Apply(soloId, AllCodes(), UIDList(target));
    InterfacePtr<IGradient> gradient(db, Get(target, ClassID(GAT::kFillRendering)).ref, PMIID(IID_IGRADIENT));
    ASSERT_TRUE(gradient);
    // The target gets the one-stop gradient unchanged.
    EXPECT_EQ(gradient->CountStops(), 1);

    // A stored package with codes no group knows, and a stored attribute of a class that is gone by the time
    // the package is applied: the known groups pass.
    ObjectModel& om = ObjectModel::Instance();
    ClassDefinition weight;
    ASSERT_TRUE(om.FindClass(ClassID(GAT::kStrokeWeight), weight));
    // A class defined from the stroke-weight class's definition under another id and name, so that
    // it can be created and stored as an attribute.
    ClassDefinition unknown = weight;
    unknown.id = ClassID(0x7EF4A);
    unknown.name = "kGoneAttrBoss";
    om.DefineClass(unknown);
    const UIDRef odd = Frame(PMRectUtils::Make(0, 0, 40, 40));
    {
        InterfacePtr<IGraphicAttrValue> attr(CreateObject2<IGraphicAttrValue>(unknown.id));
        ASSERT_TRUE(attr);
        AttributeBossList attrs;
        attrs.ApplyAttribute(attr);
        InterfacePtr<IGraphicAttrValue> w(CreateObject2<IGraphicAttrValue>(ClassID(GAT::kStrokeWeight)));
        w->SetValue(GraphicValue::Real(4));
        attrs.ApplyAttribute(w);
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kApplyGraphicAttrCmdBoss)));
        InterfacePtr<IGraphicAttrCmdData>(cmd, PMIID(IID_IGRAPHICATTRCMDDATA))->Set(attrs, 0, kFalse);
        cmd->SetItemList(UIDList(odd));
        ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    }
    const LibraryAssetID oddId = Store(UIDList(odd), "Odd");
    unknown.interfaces.clear(); // the plug-in that knew the class is gone
    // Redefined without interfaces, so when the package is applied, the stored attribute's class
    // no longer provides its value interface.
    om.DefineClass(unknown);
    const UIDRef c = Frame(PMRectUtils::Make(0, 0, 30, 30));
    // All five codes come back enabled, including codes that no group uses.
    K2Vector<int32> codes = PackageCodes(oddId, Entries({0, 5, 9999, -3, 77}));
    EXPECT_EQ(codes.size(), 5u);
    Apply(oddId, codes, UIDList(c));
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    // The stored weight of 4 still arrives, alongside the attribute whose class lost its
    // interfaces.
    EXPECT_EQ(Get(c, ClassID(GAT::kStrokeWeight)).x, 4);
    // The tag reads Card, not Odd, because Apply always passes the name Card.
    EXPECT_EQ(TagOf(c), "Looks/Card");
}

} // namespace
