/*
 * Tests the scripting side of library packages inside a running host. It covers a library's
 * package flag, an item's attribute list and shortcut read and written as script properties, and
 * the method that applies an item's package to page items, text, table cells and objects that are
 * gone. The fixture builds one library item and one document. Its helpers wrap property gets, puts
 * and method calls in script requests, and render an item's package data as one line that can be
 * compared. Results are checked through tags, paragraph styles, page item counts, a command
 * journal and the undo history of the document and library databases.
 */
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "Command.h"
#include "CommandJournal.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "FaultInjector.h"
#include "GildensID.h"
#include "HostFactories.h"
#include "Host.h"
#include "IAttributeStrand.h"
#include "IBoolData.h"
#include "IGildenPersistInfo.h"
#include "IGridAreaData.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionExt.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItems.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingIntDataList.h"
#include "IQvStylingUtils.h"
#include "IScriptProvider.h"
#include "ISession.h"
#include "ITableScriptUtils.h"
#include "ITextModel.h"
#include "ITextScriptUtils.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "ScriptRequestData.h"
#include "Scripting.h"
#include "TableFixture.h"
#include "TableUtils.h"
#include "TextStrandIDs.h"
#include "TextStyleUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Code = AttributeCodes;

namespace {

// Attribute data entries as the package data stores them, a code with an enabled flag; Describe
// and the hundred-thousand-entry test compare them whole.
typedef K2Vector<AttributeDataEntry> Entries;

// SetUp fixes the host clock to this value, so every write made without another HostClock::Fix is
// stamped with exactly it. Tests build older and newer stamps from it, such as kStamp - 100 for
// prepared data and kStamp + 7 for a later write.
const uint64 kStamp = 132000000000000000ull;
// Script IDs the tests address: the library's package flag, an item's attribute list, its shortcut
// key and modifiers, the apply method and that method's targets parameter.
const ScriptID kQpsl(kPackageLibraryPropertyScriptID);
const ScriptID kQsal(kAttributeListPropertyScriptID);
const ScriptID kQsvk(kShortcutKeyPropertyScriptID);
const ScriptID kQsvm(kShortcutModifiersPropertyScriptID);
const ScriptID kQeas(kApplyPackageMethodScriptID);
const ScriptID kQpsa(kApplyPackageTargetsParamScriptID);

// Helpers that build the ScriptData a request carries; Text converts its UTF-8 input to a wide
// string first.
ScriptData Text(const std::string& utf8)
{
    ScriptData d;
    d.SetWideString(WideString::FromUTF8(utf8));
    return d;
}
ScriptData Number(int32 n)
{
    ScriptData d;
    d.SetInt32(n);
    return d;
}
ScriptData Boolean(bool16 b)
{
    ScriptData d;
    d.SetBoolean(b);
    return d;
}
// Wraps each object in its own ScriptData and returns them as one list value. An empty vector
// gives an empty list, which the tests use both as targets that name nothing and as an attribute
// list of the wrong type.
ScriptData Objects(const std::vector<IScript*>& objects)
{
    ScriptListData list;
    for (IScript* o : objects) {
        ScriptData d;
        d.SetObject(o);
        list.push_back(d);
    }
    ScriptData value;
    value.SetList(list);
    return value;
}

/// Where the table path of the engine hands its work: the table pass command. Until the engine defines
/// that command, a command of the same class that only keeps its data stands in for it.
class TablePassStandIn : public Command
{
public:
    explicit TablePassStandIn(IPMUnknown* boss) : Command(boss) {}

protected:
    // Does nothing, so processing the command changes no data; the journal still records it with
    // its item list and data interfaces, which the table tests read.
    void Do() override {}
};
// Implementation ID under which TablePassStandIn is registered and bound as the ICommand of
// kPassTableStylesCmdBoss when the object model lacks that class.
enum : uint32 { kTablePassStandInImpl = 0x7E3A0 };

/// Starts the host with QvStyling, Gildens and GildensUI loaded through its loader. A library "Kit" holds
/// the item "Card" (a text frame styled Head); a document holds text frames styled C.
class PackageScriptTest : public ::testing::Test
{
protected:
    // Declared first, so the host starts before every other member is built and is destroyed after
    // all of them; the temporary folder holds the library file for the whole test.
    testkit::ScopedHost host;
    const testkit::TempFolder temp{"gildensscript"};
    const std::string folder = temp.Path();
    // Handles that SetUp fills and TearDown releases: the library manager, the open library, the
    // document and its database.
    InterfacePtr<ILibraryManager> manager;
    InterfacePtr<ILibrary> library;
    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
    // Paragraph style UIDs that Styles maps to the letters H and C.
    UID head, body;
    // Asset of the item Card; every test reads and writes package data through Item and ItemObject
    // with it.
    LibraryAssetID card = kInvalidLibraryAssetID;

    // The plug-ins load first so the library, styling and scripting services exist. The styles
    // must exist before Frame applies Head. The source frame is copied into the library and then
    // deleted.
    void SetUp() override
    {
        std::string error;
        // A failing ASSERT inside the loop returns from SetUp at the first module that does not
        // load, and gtest then skips the test body.
        for (const char* module : {QVSTYLING_MODULE, GILDENS_MODULE, GILDENSUI_MODULE})
            ASSERT_TRUE(Host::LoadPlugIn(module, error)) << error;
        manager.reset(LibraryUtils::QueryLibraryManager());
        ILibrary* made = nullptr;
        // The library is created at File(), the same path that Reopen and the closed-library test
        // open it from.
        ASSERT_EQ(manager->CreateLibrary(File(), &made), kSuccess);
        library.reset(made);
        doc.reset(DocumentUtils::NewDocument(PMString("Layout")));
        db = ::GetDataBase(doc);
        head = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Head"), kInvalidUID, AttributeBossList());
        body = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("C"), kInvalidUID, AttributeBossList());
        const UIDRef source = Frame("Title", head);
        InterfacePtr<ILibraryCmdUtils> cmds(LibraryUtils::QueryLibraryCmdUtils());
        // Copies the frame into the library as the item Card and returns its asset ID in card.
        ASSERT_EQ(cmds->AddPageItems(UIDList(source), library, PMString("Card"), &card), kSuccess);
        // With the source deleted, the document holds no frame styled Head, so Head found in a
        // story later can only come from an applied package.
        ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(source)), kSuccess);
        // Both histories are cleared so each test counts only the undo steps of its own requests.
        CmdUtils::ClearHistory(db);
        CmdUtils::ClearHistory(LibraryDB());
        // From here on the host clock reads kStamp until a test fixes it again or TearDown
        // releases it.
        HostClock::Fix(IDTime(kStamp));
    }
    // The clock is released so later tests do not see the fixed time. The document is closed only
    // when SetUp got as far as creating it, and the library is released before its manager.
    void TearDown() override
    {
        HostClock::Release();
        if (doc)
            DocumentUtils::CloseDocument(doc);
        library.reset();
        manager.reset();
    }

    // Path of the library file inside the temporary folder.
    IDFile File() const { return IDFile(folder + "/Kit.pglb"); }
    IDataBase* LibraryDB() const { return ::GetDataBase(library); }
    // Maps an asset ID to its item's UID in the library database. The library handle is read on
    // each call, so the result follows a Reopen.
    UIDRef Item(LibraryAssetID id) const
    {
        InterfacePtr<ILibraryItems> items(library.get(), PMIID(IID_ILIBRARYITEMS));
        return UIDRef(LibraryDB(), items->GetItemUID(id));
    }
    // Each call instantiates a new script object for the item; most tests call it again rather
    // than keep one, so objects made after Reopen address the reopened library.
    InterfacePtr<IScript> ItemObject(LibraryAssetID id) const
    {
        return InterfacePtr<IScript>(static_cast<IScript*>(Item(id).Instantiate(PMIID(IID_ISCRIPT))));
    }
    InterfacePtr<IScript> LibraryObject() const { return InterfacePtr<IScript>(library.get(), PMIID(IID_ISCRIPT)); }
    InterfacePtr<IScript> ObjectOf(const UIDRef& ref) const
    {
        return InterfacePtr<IScript>(static_cast<IScript*>(ref.Instantiate(PMIID(IID_ISCRIPT))));
    }

    // Closes and reopens the library from its file, so the checks that follow see only what was
    // saved. The library handle is replaced, so Item, ItemObject and LibraryObject address the
    // reopened library afterwards.
    void Reopen()
    {
        ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
        library.reset();
        ILibrary* opened = nullptr;
        ASSERT_EQ(manager->OpenLibrary(File(), &opened), kSuccess);
        library.reset(opened);
    }

    /// A text frame on the page, each paragraph styled alike ("\r" ends a paragraph).
    UIDRef Frame(const std::string& text, UID style)
    {
        // Creates the frame at the document root with the given text, then styles the story's
        // whole length with one command. The result is checked with EXPECT, because a fatal ASSERT
        // cannot return from a function that returns a value.
        const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(db),
                                                            PMRectUtils::Make(0, 0, 100, 40), WideString::FromUTF8(text));
        InterfacePtr<ITextModel> story(StoryOf(frame));
        InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(story, 0, story->TotalLength(), style,
                                                                   ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
        EXPECT_EQ(CmdUtils::ProcessCommand(apply), kSuccess);
        return frame;
    }
    // First child of the frame in the hierarchy, the item holding its content; StoryOf and the
    // content-item test go through it.
    UIDRef Content(const UIDRef& frame) const
    {
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        return UIDRef(frame.GetDataBase(), node->GetChildUID(0));
    }
    ITextModel* StoryOf(const UIDRef& frame) const
    {
        InterfacePtr<IMultiColumnTextFrame> text(Content(frame), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return text->QueryTextModel();
    }
    /// The paragraph styles of a story, one letter each: H for Head, C for C, ? for another.
    std::string Styles(ITextModel* story) const
    {
        // Walks paragraph by paragraph from the primary story thread start, with GetParagraph
        // setting end to the next paragraph's start. For "one\rtwo\rthree" with its final CR, the
        // walk visits 0, 4 and 8 of 14 characters and gives three letters.
        InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(
            story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        std::string out;
        for (int32 at = story->GetPrimaryStoryThreadStart(), end = 0; at < story->TotalLength(); at = end) {
            story->GetParagraph(at, nullptr, &end);
            const UID style = paras->GetStyleUID(at);
            out += style == head ? 'H' : style == body ? 'C' : '?';
        }
        return out;
    }
    std::string TagOf(const UIDRef& item) const
    {
        InterfacePtr<IGildenPersistInfo> tag(item, PMIID(IID_IGILDENPERSISTINFO));
        return tag ? tag->GetLibraryName().AsWide().GetUTF8String() + "/" + tag->GetItemName().AsWide().GetUTF8String()
                   : "<none>";
    }
    // Counts only the direct children of the document root; tests compare it before and after a
    // call to show that the placed package source was removed again.
    int32 PageItemCount() const
    {
        InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(db), PMIID(IID_IHIERARCHY));
        return root->GetChildCount();
    }

    // Builds a property-put request that carries the value under the same property ID, and returns
    // the dispatcher's error code unchanged.
    static ErrorCode Put(IScript* object, ScriptID property, const ScriptData& value)
    {
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kPropertyPut));
        request->SetRequestData(property, value);
        return Scripting::AccessProperty(object, property, request.get());
    }
    /// The value read through a property; a value of type nothing when the read fails.
    static ScriptData Get(IScript* object, ScriptID property, ErrorCode* result = nullptr)
    {
        // A reply counts only when the access succeeded and returned exactly one value under the
        // property asked for; anything else gives a default ScriptData.
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kPropertyGet));
        const ErrorCode error = Scripting::AccessProperty(object, property, request.get());
        if (result)
            *result = error;
        ScriptID id;
        ScriptData reply;
        if (error != kSuccess || request->CountReturnData() != 1 || !request->GetReturnData(0, id, reply) || id != property)
            return ScriptData();
        return reply;
    }
    // A read that yields no wide string comes back as "<no text>", which no stored list renders
    // as.
    static std::string GetText(IScript* object, ScriptID property)
    {
        WideString text;
        return Get(object, property).GetWideString(text) == kSuccess ? text.GetUTF8String() : "<no text>";
    }
    static int32 GetNumber(IScript* object, ScriptID property)
    {
        // -12345 remains when the read fails or the value is no int32, so a failed read differs
        // from the 0 that an item without a shortcut reads.
        int32 n = -12345;
        Get(object, property).GetInt32(n);
        return n;
    }
    // With null targets the request carries no targets parameter at all. That differs from an
    // empty list: only the null case is expected to give kFailure.
    static ErrorCode Call(IScript* item, const ScriptData* targets)
    {
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
        if (targets)
            request->SetRequestData(kQpsa, *targets);
        return Scripting::CallMethod(item, kQeas, request.get());
    }

    /// The package data of an item in one line: entries, old key, modifiers, time, host key.
    std::string Describe(LibraryAssetID id) const
    {
        // Each entry renders as "code,enabled;" followed by the old key, modifiers, time stamp and
        // host key, in the format Expect also uses. %#x prints lowercase hex and prints 0 with no
        // prefix, so entries {71,1},{9,0} with key 0x65 read "71,1;9,0; key=0x65 mod=4 …".
        InterfacePtr<ILibraryExtension> data(Item(id), PMIID(IID_ILIBRARYEXTENSION));
        InterfacePtr<ILibraryExtensionExt> ext(Item(id), PMIID(IID_ILIBRARYEXTENSIONEXT));
        std::string out;
        for (const AttributeDataEntry& e : data->GetEntries())
            out += std::to_string(e.code) + "," + std::to_string(e.enabled) + ";";
        int16 modifiers = 0;
        const int16 key = data->GetShortcut(&modifiers);
        char buf[96];
        std::snprintf(buf, sizeof buf, " key=%#x mod=%d time=%llu host=%#x", key, modifiers,
                      static_cast<unsigned long long>(data->GetTimeStamp().GetTime()), static_cast<uint32>(ext->GetKey()));
        return out + buf;
    }
    // Writes the package through the utilities with an explicit stamp, then clears the library
    // history so this preparation is neither counted nor undone by the test.
    void SetPackage(LibraryAssetID id, const Entries& entries, int32 key, int16 modifiers, uint64 time)
    {
        InterfacePtr<ILibraryExtensionUtils> utils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        const GlobalTime stamp(time);
        ASSERT_EQ(utils->SetPackageData(Item(id), entries, kTrue, key, modifiers, &stamp), kSuccess);
        CmdUtils::ClearHistory(LibraryDB());
    }
    /// The codes of the element pass commands a journal saw, each list as "a b c|".
    static std::string PassedCodes(const testkit::CommandJournal& journal, ClassID cls)
    {
        // One group per journaled command of the class, in journal order. An empty code list still
        // adds "|", so "|" alone means a pass with no codes and "" means no pass at all.
        std::string out;
        for (const auto* entry : journal.OfClass(cls)) {
            for (int32 code : entry->Data<IQvStylingIntDataList>()->GetCodes())
                out += std::to_string(code) + " ";
            out += "|";
        }
        return out;
    }
};

// Builds the tail exactly as Describe does; the entries text must already end each entry with a
// semicolon, as in "71,1;".
std::string Expect(const std::string& entries, int key, int mod, uint64 time, uint32 host)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, " key=%#x mod=%d time=%llu host=%#x", key, mod, static_cast<unsigned long long>(time),
                  host);
    return entries + buf;
}

TEST_F(PackageScriptTest, ALibraryIsMarkedAPackageLibraryAndStaysSoAfterReopening)
{
    // A fresh library reports the flag as a boolean, and that boolean is false.
    EXPECT_EQ(Get(LibraryObject(), kQpsl).GetType(), ScriptData::kBoolean);
    bool16 package = kTrue;
    ASSERT_EQ(Get(LibraryObject(), kQpsl).GetBoolean(package), kSuccess);
    EXPECT_FALSE(package);

    // Set through script, then Reopen shows it was saved; the styling engine also sees the library
    // as the Gilden flavor.
    ASSERT_EQ(Put(LibraryObject(), kQpsl, Boolean(kTrue)), kSuccess);
    Reopen();
    ASSERT_EQ(Get(LibraryObject(), kQpsl).GetBoolean(package), kSuccess);
    EXPECT_TRUE(package);
    InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
    EXPECT_TRUE(engine->IsGildenFlavor(library));

    // A value that is no boolean changes nothing and is not reported.
    for (const ScriptData& wrong : {Number(0), Text("false"), ScriptData()}) {
        EXPECT_EQ(Put(LibraryObject(), kQpsl, wrong), kSuccess);
        ASSERT_EQ(Get(LibraryObject(), kQpsl).GetBoolean(package), kSuccess);
        EXPECT_TRUE(package);
    }
    // Clearing the flag turns the engine's answer off at once, without reopening.
    ASSERT_EQ(Put(LibraryObject(), kQpsl, Boolean(kFalse)), kSuccess);
    EXPECT_FALSE(engine->IsGildenFlavor(library));

    // Objects that are no library: the property answers 1; other IDs go on to other providers.
    ErrorCode result = kSuccess;
    // A library item carries no package flag, so both reading and writing it fail.
    Get(ItemObject(card), kQpsl, &result);
    EXPECT_EQ(result, kFailure);
    EXPECT_EQ(Put(ItemObject(card), kQpsl, Boolean(kTrue)), kFailure);
    // An ID that no provider claims on the library is reported as unhandled, not as failed.
    EXPECT_EQ(Put(LibraryObject(), MakeScriptID("Qpsx"), Boolean(kTrue)), kScriptNotHandledError);
    InterfacePtr<ScriptRequestData> method(ScriptRequestData::Create(ScriptRequestData::kMethod));
    // A method request sent as a property access is refused.
    EXPECT_EQ(Scripting::AccessProperty(LibraryObject(), kQpsl, method.get()), kFailure) << "neither get nor set";
}

TEST_F(PackageScriptTest, TheAttributeListIsReadAndWrittenAsTextKeepingTheShortcut)
{
    // Starts from codes 0, 60 and 202, as the read on the next line shows. The read form has no
    // trailing semicolon, unlike Describe's.
    SetPackage(card, Entries{{Code::kObjectStyle, 1}, {Code::kTextWrap, 1}, {Code::kTable, 0}}, 0xC0000035, 4,
               kStamp - 100);
    EXPECT_EQ(GetText(ItemObject(card), kQsal), "0,1;60,1;202,0");

    struct Case
    {
        const char* text;
        const char* stored;
    };
    // Each case is a text written and the entries Describe is expected to show. Only pieces with
    // exactly two integers survive, so "7", "8,9,10" and "x,1" drop out of the first case. Spaces
    // and tabs around numbers are passed over, a code that does not fit 32 bits drops its piece,
    // and duplicates and negatives stay. A flag of 65537 stores as 1.
    const Case cases[] = {
        {"30,1;60,1;7;8,9,10;x,1;70,0", "30,1;60,1;70,0;"},
        {"  71 , 1 ;\t303,2 ; 9,0 ", "71,1;303,2;9,0;"},
        {"1,1;;2,1;", "1,1;2,1;"}, // empty pieces are passed over
        {";1,1", "1,1;"},
        {"1,,2;,3;4,;5", ""},
        {"3,65537;4,-1;5,1,", "3,1;4,-1;"}, // the flag keeps its low 16 bits
        {"99999999999,1;-7,1;1,1;1,1", "-7,1;1,1;1,1;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Captured before the write so the undo can be checked against it.
        const std::string before = Describe(card);
        // The later clock makes the write's stamp kStamp + 7 visible, while key 0x65, modifiers 4
        // and the host key stay as they were: writing the list keeps the shortcut.
        HostClock::Fix(IDTime(kStamp + 7));
        ASSERT_EQ(Put(ItemObject(card), kQsal, Text(c.text)), kSuccess);
        EXPECT_EQ(Describe(card), Expect(c.stored, 0x65, 4, kStamp + 7, 0xC0000035));
        // The read form drops the final semicolon, so "1,1;2,1;" reads "1,1;2,1", and an empty
        // list reads as an empty text.
        std::string read = c.stored;
        if (!read.empty())
            read.pop_back();
        EXPECT_EQ(GetText(ItemObject(card), kQsal), read);
        // One step of the library's own history, which takes it all back.
        EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 1);
        // The document's history must get no step from a library write.
        EXPECT_FALSE(CmdUtils::CanUndo(db));
        ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
        EXPECT_EQ(Describe(card), before);
        // Redo, clear and SetPackage restore the same start for the next case, with the stamp
        // given explicitly rather than taken from the clock.
        ASSERT_EQ(CmdUtils::Redo(LibraryDB()), kSuccess);
        CmdUtils::ClearHistory(LibraryDB());
        SetPackage(card, Entries{{Code::kObjectStyle, 1}, {Code::kTextWrap, 1}, {Code::kTable, 0}}, 0xC0000035, 4,
                   kStamp - 100);
    }
}

TEST_F(PackageScriptTest, TheShortcutIsReadAndWrittenAsHostKeyAndModifiers)
{
    // The disabled entry with code 9 shows that key writes leave the entries alone.
    SetPackage(card, Entries{{Code::kParagraphStyles, 1}, {9, 0}}, 0xC0000035, 4, kStamp - 100);
    // The host key reads back as a signed int32, so 0xC0000035 comes out negative and is compared
    // through the same cast.
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), static_cast<int32>(0xC0000035u));
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvm), 4);

    // Writing the number read back stores the same key, stamped now.
    ASSERT_EQ(Put(ItemObject(card), kQsvk, Number(GetNumber(ItemObject(card), kQsvk))), kSuccess);
    EXPECT_EQ(Describe(card), Expect("71,1;9,0;", 0x65, 4, kStamp, 0xC0000035));

    // Changing the host key also changes the stored old key, here to 0x62 from 0x65. The stamp
    // stays kStamp because the clock is fixed.
    ASSERT_EQ(Put(ItemObject(card), kQsvk, Number(static_cast<int32>(0xC0000032u))), kSuccess);
    EXPECT_EQ(Describe(card), Expect("71,1;9,0;", 0x62, 4, kStamp, 0xC0000032));
    // 0x10002 is expected to store as modifiers 2.
    ASSERT_EQ(Put(ItemObject(card), kQsvm, Number(0x10002)), kSuccess);
    EXPECT_EQ(Describe(card), Expect("71,1;9,0;", 0x62, 2, kStamp, 0xC0000032)) << "the low 16 bits";
    // -1 stores as modifiers -1 and reads back as int32 -1.
    ASSERT_EQ(Put(ItemObject(card), kQsvm, Number(-1)), kSuccess);
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvm), -1) << "widened with its sign";

    // A key off the keypad is kept as the host key, without an old form; it reads back as it was given.
    ASSERT_EQ(Put(ItemObject(card), kQsvk, Number(0x41)), kSuccess);
    // The old key shows as 0, printed by %#x without a prefix, and the modifiers keep the -1
    // written just before.
    EXPECT_EQ(Describe(card), Expect("71,1;9,0;", 0, -1, kStamp, 0x41));
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), 0x41);
    // Each put above is one step, five in all; undoing all of them returns to the SetPackage
    // state, including its older stamp.
    EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 5);
    for (int32 i = 0; i < 5; ++i)
        ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(card), Expect("71,1;9,0;", 0x65, 4, kStamp - 100, 0xC0000035));

    // An item without a shortcut reads 0 for both.
    SetPackage(card, Entries(), 0, 0, 0);
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), 0);
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvm), 0);
}

TEST_F(PackageScriptTest, AShortcutInTheOldKeypadFormIsReadAsTheHostKeyAndWrittenBackOnce)
{
    // As a library file saved before the host-key form existed gives it: the old form alone, to convert.
    {
        // A fresh item still reports that its key needs the upgrade. The data is then written
        // through the interfaces directly, not through the utilities, so no undo step exists
        // before the read.
        InterfacePtr<ILibraryExtension> data(Item(card), PMIID(IID_ILIBRARYEXTENSION));
        InterfacePtr<ILibraryExtensionExt> ext(Item(card), PMIID(IID_ILIBRARYEXTENSIONEXT));
        ASSERT_TRUE(ext->NeedsKeyUpgrade());
        data->SetEntries(Entries{{Code::kParagraphStyles, 1}});
        data->SetShortcut(0x5B, 6); // the Mac keypad's 8
        data->SetTimeStamp(GlobalTime(kStamp - 9));
    }
    // The first read converts: afterwards the item holds host key 0xC0000038 and old key 0x68, and
    // the conversion is one step of the library's history.
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), static_cast<int32>(0xC0000038u));
    const std::string upgraded = Expect("71,1;", 0x68, 6, kStamp - 9, 0xC0000038);
    EXPECT_EQ(Describe(card), upgraded);
    EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 1);
    // Reading the modifiers converts nothing more, so the step count stays at one.
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvm), 6);
    EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 1) << "converted once";
    // The converted data survives reopening, and reading after Reopen records nothing.
    Reopen();
    EXPECT_EQ(Describe(card), upgraded);
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), static_cast<int32>(0xC0000038u));
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB()));
}

TEST_F(PackageScriptTest, ValuesOfTheWrongTypeStoreTheEmptyValueAsOneUndoableStep)
{
    const std::string start = Expect("71,1;9,0;", 0x65, 4, kStamp - 100, 0xC0000035);
    // Each write of the wrong type is expected to store that property's empty value, stamped
    // kStamp. The list becomes empty; a text key gives key and host key 0; a boolean gives
    // modifiers 0.
    const std::vector<std::pair<std::pair<ScriptID, ScriptData>, std::string>> table = {
        {{kQsal, Number(7)}, Expect("", 0x65, 4, kStamp, 0xC0000035)},
        {{kQsal, Objects({})}, Expect("", 0x65, 4, kStamp, 0xC0000035)},
        {{kQsvk, Text("0xC0000036")}, Expect("71,1;9,0;", 0, 4, kStamp, 0)},
        {{kQsvm, Boolean(kTrue)}, Expect("71,1;9,0;", 0x65, 0, kStamp, 0xC0000035)},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.second);
        // Reset before each case so every undo returns to the same start.
        SetPackage(card, Entries{{Code::kParagraphStyles, 1}, {9, 0}}, 0xC0000035, 4, kStamp - 100);
        ASSERT_EQ(Describe(card), start);
        EXPECT_EQ(Put(ItemObject(card), c.first.first, c.first.second), kSuccess) << "not reported";
        EXPECT_EQ(Describe(card), c.second);
        // One undo restores everything, so each empty-value write was a single step.
        ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
        EXPECT_EQ(Describe(card), start);
    }

    // Objects without package data: the properties answer 1 and nothing is written anywhere.
    const UIDRef frame = Frame("x", body);
    CmdUtils::ClearHistory(db);
    for (ScriptID property : {kQsal, kQsvk, kQsvm}) {
        ErrorCode result = kSuccess;
        Get(ObjectOf(frame), property, &result);
        EXPECT_EQ(result, kFailure);
        // Neither a page item nor the library itself carries the item properties.
        EXPECT_EQ(Put(ObjectOf(frame), property, Number(1)), kFailure);
        EXPECT_EQ(Put(LibraryObject(), property, Number(1)), kFailure);
    }
    EXPECT_FALSE(CmdUtils::CanUndo(db));
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB()));
}

TEST_F(PackageScriptTest, PackageDataWrittenByScriptComesBackAfterReopeningAndFollowsTheLibrarysHistory)
{
    // The first write is stamped kStamp. The clock then advances so that each later write shows
    // its own stamp.
    ASSERT_EQ(Put(ItemObject(card), kQsal, Text("71,1;303,1;9,0")), kSuccess);
    HostClock::Fix(IDTime(kStamp + 1));
    ASSERT_EQ(Put(ItemObject(card), kQsvk, Number(static_cast<int32>(0xC0000037u))), kSuccess);
    HostClock::Fix(IDTime(kStamp + 2));
    ASSERT_EQ(Put(ItemObject(card), kQsvm, Number(8)), kSuccess);
    const std::string stored = Expect("71,1;303,1;9,0;", 0x67, 8, kStamp + 2, 0xC0000037);
    EXPECT_EQ(Describe(card), stored);
    // The first write reads the shortcut of an item never converted: that conversion is a step of its own.
    EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 4);
    EXPECT_EQ(CmdUtils::GetUndoName(LibraryDB()).AsWide().GetUTF8String(), "Set Library Extension Data");

    // Undoing the modifiers write restores modifiers 0 and the key write's stamp, kStamp + 1.
    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(card), Expect("71,1;303,1;9,0;", 0x67, 0, kStamp + 1, 0xC0000037));
    // Undoing the key write keeps the list but leaves no key, so the shortcut reads 0.
    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(GetText(ItemObject(card), kQsal), "71,1;303,1;9,0");
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), 0);
    // Two redos bring back the key and modifiers writes exactly.
    ASSERT_EQ(CmdUtils::Redo(LibraryDB()), kSuccess);
    ASSERT_EQ(CmdUtils::Redo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(card), stored);

    // Reopen shows that every field was saved; reading afterwards adds no step.
    Reopen();
    EXPECT_EQ(Describe(card), stored);
    EXPECT_EQ(GetText(ItemObject(card), kQsal), "71,1;303,1;9,0");
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), static_cast<int32>(0xC0000037u));
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvm), 8);
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB())) << "reading writes nothing";
}

TEST_F(PackageScriptTest, AnAttributeListOfAHundredThousandEntriesIsStoredWholeOrNotAtAll)
{
    // A single prepared entry, so the large write can be seen replacing the list, not adding to
    // it.
    SetPackage(card, Entries{{Code::kStrokeSettings, 1}}, 0xC0000031, 0, kStamp - 100);
    std::string text;
    Entries many;
    // Builds the entries and the matching text together: entry i has code 3i and flag i mod 3, so
    // the fourth piece is "9,0".
    for (int32 i = 0; i < 100000; ++i) {
        many.push_back({i * 3, static_cast<int16>(i % 3)});
        if (i)
            text += ";";
        text += std::to_string(i * 3) + "," + std::to_string(i % 3);
    }
    // The whole list goes in as one write and one undo step, and it reads back as the same text.
    ASSERT_EQ(Put(ItemObject(card), kQsal, Text(text)), kSuccess);
    EXPECT_EQ(GetText(ItemObject(card), kQsal), text);
    EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 1);
    // After Reopen, the saved entries compare equal to the built vector.
    Reopen();
    InterfacePtr<ILibraryExtension> data(Item(card), PMIID(IID_ILIBRARYEXTENSION));
    EXPECT_EQ(data->GetEntries(), many);

    // A long text with one bad piece in the middle loses that piece alone.
    text.replace(text.find(";300,1;"), 7, ";300,x;");
    ASSERT_EQ(Put(ItemObject(card), kQsal, Text(text)), kSuccess);
    data.reset(static_cast<ILibraryExtension*>(Item(card).Instantiate(PMIID(IID_ILIBRARYEXTENSION))));
    EXPECT_EQ(data->CountEntries(), 99999);
    // The undo restores all 100000 entries, so the write replaced the list in one step.
    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(data->CountEntries(), 100000);
}

// --- Applying a package by script ---

TEST_F(PackageScriptTest, PageItemsReceiveThePackageWithItsEnabledCodesAndAreTagged)
{
    // Three frames of the document; the list written next enables 71 and 303 and disables 72, so a
    // flag of 2 counts as enabled.
    const UIDRef a = Frame("a", body), b = Frame("b", body), c = Frame("c", body);
    ASSERT_EQ(Put(ItemObject(card), kQsal, Text("71,1;72,0;303,2")), kSuccess);
    CmdUtils::ClearHistory(db);
    const int32 items = PageItemCount();
    testkit::CommandJournal journal;
    // Targets are passed in the order a, b, c, and the pass command is expected to keep that
    // order.
    const ScriptData targets = Objects({ObjectOf(a).get(), ObjectOf(b).get(), ObjectOf(c).get()});
    ASSERT_EQ(Call(ItemObject(card), &targets), kSuccess);

    // All three targets go to a single element pass command, not one per item.
    const auto passes = journal.OfClass(ClassID(kQvStyling_PassElementStyleCmdBoss));
    ASSERT_EQ(passes.size(), 1u) << journal.Describe();
    const UIDList& passed = passes[0]->itemList;
    ASSERT_EQ(passed.Length(), 3);
    EXPECT_EQ(passed.GetRef(0), a);
    EXPECT_EQ(passed.GetRef(2), c);
    EXPECT_EQ(PassedCodes(journal, ClassID(kQvStyling_PassElementStyleCmdBoss)), "71 303 |");
    for (const UIDRef& target : {a, b, c})
        EXPECT_EQ(TagOf(target), "Kit/Card");
    EXPECT_EQ(PageItemCount(), items) << "the placed source is gone";
    // Pass, tagging and removal of the source form one document step; undoing it clears the tag to
    // "/".
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(TagOf(a), "/");

    // The codes: the default list without entries, none when every entry is disabled.
    InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
    std::string defaults;
    for (int32 code : engine->GetDefaultAttributeCodes())
        defaults += std::to_string(code) + " ";
    // An empty list and a list with no readable piece ("x") both pass the engine's default codes.
    // A list whose entries are all disabled passes an empty code list.
    const std::vector<std::pair<std::string, std::string>> codeCases = {
        {"", defaults + "|"}, {"71,0;72,0", "|"}, {"x", defaults + "|"}};
    for (const auto& cc : codeCases) {
        ASSERT_EQ(Put(ItemObject(card), kQsal, Text(cc.first)), kSuccess);
        journal.Clear();
        const ScriptData one = Objects({ObjectOf(a).get()});
        ASSERT_EQ(Call(ItemObject(card), &one), kSuccess);
        EXPECT_EQ(PassedCodes(journal, ClassID(kQvStyling_PassElementStyleCmdBoss)), cc.second) << cc.first;
    }
}

TEST_F(PackageScriptTest, AnApplicationThatFailsLeavesItsErrorInTheGlobalErrorCodeAndChangesNothing)
{
    const UIDRef a = Frame("a", body);
    CmdUtils::ClearHistory(db);
    const int32 items = PageItemCount();
    const ScriptData targets = Objects({ObjectOf(a).get()});
    // The source's delete fails, which the engine does not look at: the host takes the application back.
    testkit::FaultInjector fault(ClassID(kDeleteCmdBoss), 1, kItemLockedError);
    // The script call itself returns kSuccess; the failure shows only in the global error code.
    EXPECT_EQ(Call(ItemObject(card), &targets), kSuccess) << "the request itself was sound";
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), ErrorCode(kItemLockedError));
    // No tag, no leftover page item and no undo step remain, so the application was taken back
    // whole.
    EXPECT_EQ(TagOf(a), "/");
    EXPECT_EQ(PageItemCount(), items) << "no source left";
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0);
}

TEST_F(PackageScriptTest, ContentItemsAreReplacedByTheirFramesAndObjectsOutsideTheFirstDocumentAreLeftOut)
{
    const UIDRef root = PageItemUtils::GetDocumentRoot(db);
    const PMRect box = PMRectUtils::Make(0, 0, 50, 50);
    // Image, vector and text frames and an empty frame in the first document, plus a text frame in
    // a second document.
    const UIDRef image = PageItemUtils::CreateImageFrame(root, box, PMString("p.png"), 5, 5);
    const UIDRef vector = PageItemUtils::CreateVectorGraphicFrame(root, box, PMString("v.pdf"));
    const UIDRef text = Frame("t", body);
    const UIDRef empty = PageItemUtils::CreateEmptyFrame(root, box);
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    const UIDRef elsewhere =
        PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(::GetDataBase(other)), box, WideString("o"));
    InterfacePtr<IScript> app(Scripting::CreateScriptObject(kApplicationObjectScriptElement));

    InterfacePtr<IHierarchy> cardNode(Item(card), PMIID(IID_IHIERARCHY));
    const UIDRef inLibrary(LibraryDB(), cardNode->GetChildUID(0)); // a page item kept in the library

    testkit::CommandJournal journal;
    // Eight targets in mixed order. The library item, the page item inside the library, the
    // application object and the other document's frame are expected to drop out. The content
    // items of the image, vector and text frames are expected to be replaced by their frames, in
    // order with the empty frame.
    const ScriptData targets = Objects({ItemObject(card).get(), ObjectOf(inLibrary).get(), ObjectOf(Content(image)).get(),
                                        app.get(), ObjectOf(Content(vector)).get(),
                                        ObjectOf(elsewhere).get(), ObjectOf(Content(text)).get(), ObjectOf(empty).get()});
    ASSERT_EQ(Call(ItemObject(card), &targets), kSuccess);
    const auto passes = journal.OfClass(ClassID(kQvStyling_PassElementStyleCmdBoss));
    ASSERT_EQ(passes.size(), 1u) << journal.Describe();
    const UIDList& passed = passes[0]->itemList;
    // The one pass addresses the first document's database.
    ASSERT_EQ(passed.GetDataBase(), db);
    std::vector<UID> uids;
    for (int32 i = 0; i < passed.Length(); ++i)
        uids.push_back(passed[i]);
    EXPECT_EQ(uids, (std::vector<UID>{image.GetUID(), vector.GetUID(), text.GetUID(), empty.GetUID()}));
    EXPECT_EQ(TagOf(elsewhere), "/");
    EXPECT_EQ(TagOf(inLibrary), "/");
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB())) << "the library is not a target";
    DocumentUtils::CloseDocument(other);
}

TEST_F(PackageScriptTest, TableCellsTakeTheTablePathAloneWhateverCameBefore)
{
    // Defines kPassTableStylesCmdBoss, with the data interfaces the journal reads, only when the
    // object model lacks it, so a test that runs after another one defines it once.
    if (!ObjectModel::Instance().IsClassDefined(ClassID(kPassTableStylesCmdBoss))) {
        HostFactories::Register<TablePassStandIn>(kTablePassStandInImpl);
        HostFactories::DefineClass(kPassTableStylesCmdBoss, "kPassTableStylesCmdBoss",
                                   {{IID_ICOMMAND, kTablePassStandInImpl},
                                    {IID_IUIDDATA, kUIDDataImpl},
                                    {IID_IBOOLDATA, kBoolDataImpl},
                                    {IID_IQVSTYLINGINTDATALIST, kQvStylingIntDataListImpl},
                                    {IID_IGRIDAREADATA, kGridAreaDataImpl}});
    }
    // holder is an empty frame whose story receives the table.
    const UIDRef a = Frame("a", body), b = Frame("b", body), holder = Frame("", body);
    InterfacePtr<ITextModel> story(StoryOf(holder));
    const UIDRef table = testkit::TableFixtureBuilder({{"1", "2"}, {"3", "4"}}).BuildIn(::GetUIDRef(story));
    InterfacePtr<ITableScriptUtils> tables(UtilsBoss::QueryUtils<ITableScriptUtils>());
    // Cells over a grid area of the 2-by-2 table; the pass is expected to carry this area
    // unchanged.
    InterfacePtr<IScript> cells(tables->CreateCellsScriptObject(table, GridArea(0, 1, 2, 2)));
    ASSERT_TRUE(cells);
    ASSERT_EQ(Put(ItemObject(card), kQsal, Text("207,1;208,1")), kSuccess);
    CmdUtils::ClearHistory(db);
    const int32 items = PageItemCount();

    testkit::CommandJournal journal;
    // Page items a and b come before the cells and holder after them; none of them is expected to
    // be passed or tagged.
    const ScriptData targets = Objects({ObjectOf(a).get(), ObjectOf(b).get(), cells.get(), ObjectOf(holder).get()});
    ASSERT_EQ(Call(ItemObject(card), &targets), kSuccess);
    EXPECT_EQ(journal.Count(ClassID(kQvStyling_PassElementStyleCmdBoss)), 0) << journal.Describe();
    const auto passes = journal.OfClass(ClassID(kPassTableStylesCmdBoss));
    ASSERT_EQ(passes.size(), 1u) << journal.Describe();
    // One table pass with the table as its only item, the cells' grid area, codes 207 and 208, and
    // its bool data set.
    EXPECT_EQ(passes[0]->itemList.Length(), 1);
    EXPECT_EQ(passes[0]->itemList.GetRef(0), table);
    EXPECT_TRUE(passes[0]->Data<IGridAreaData>()->GetGridArea() == GridArea(0, 1, 2, 2));
    EXPECT_EQ(PassedCodes(journal, ClassID(kPassTableStylesCmdBoss)), "207 208 |");
    EXPECT_TRUE(passes[0]->Data<IBoolData>()->GetBool());
    EXPECT_EQ(TagOf(a), "/");
    EXPECT_EQ(TagOf(b), "/");
    EXPECT_EQ(PageItemCount(), items) << "the placed source is gone";
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
}

TEST_F(PackageScriptTest, TextTakesThePackageOverItsRangeAndACaretOverTheTextThatHoldsIt)
{
    struct Case
    {
        int32 start, end;
        const char* styles;
    };
    // The story: "one\rtwo\rthree" and its final CR. A caret stands for the range the text model gives for
    // its index: the story's text.
    const Case cases[] = {
        {4, 6, "CHC"},  // a range inside the second paragraph
        {2, 5, "HHC"},  // a range over two paragraphs
        {5, 5, "HHH"},  // a caret
        {0, 0, "HHH"},
        {13, 13, "HHH"}, // before the story's final CR
    };
    // Paragraphs start at 0, 4 and 8 in a story 14 characters long, so 4..6 touches only the
    // second paragraph and 2..5 the first two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.styles);
        // A new frame for each case, with every paragraph styled C, so the undo at the end of the
        // case can be checked against "CCC".
        const UIDRef frame = Frame("one\rtwo\rthree", body);
        InterfacePtr<ITextModel> story(StoryOf(frame));
        CmdUtils::ClearHistory(db);
        const int32 items = PageItemCount();
        InterfacePtr<ITextScriptUtils> texts(UtilsBoss::QueryUtils<ITextScriptUtils>());
        InterfacePtr<IScript> range(texts->CreateTextScriptObject(::GetUIDRef(story), c.start, c.end));
        // Page items before the text receive nothing: the text ends the walk.
        const UIDRef before = Frame("b", body);
        CmdUtils::ClearHistory(db);
        // The same frame stands on both sides of the range, and its story must stay C.
        const ScriptData targets = Objects({ObjectOf(before).get(), range.get(), ObjectOf(before).get()});
        ASSERT_EQ(Call(ItemObject(card), &targets), kSuccess);
        EXPECT_EQ(Styles(story), c.styles);
        InterfacePtr<ITextModel> beforeStory(StoryOf(before));
        EXPECT_EQ(Styles(beforeStory), "C");
        // items + 1 counts the frame made before the call; the source placed by the application
        // must be gone again.
        EXPECT_EQ(PageItemCount(), items + 1) << "the placed source is gone";
        EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
        ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
        EXPECT_EQ(Styles(story), "CCC");
    }
}

TEST_F(PackageScriptTest, ACaretInACellStandsForThatCellsText)
{
    const UIDRef holder = Frame("", body);
    InterfacePtr<ITextModel> story(StoryOf(holder));
    const UIDRef table = testkit::TableFixtureBuilder({{"a", "b"}, {"c", "d"}}).BuildIn(::GetUIDRef(story));
    InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(
        story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    int32 start = 0, end = 0, otherStart = 0, otherEnd = 0;
    // Text ranges of two different cells, both set to C first so that a change to Head shows.
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(1, 0), &start, &end));
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 1), &otherStart, &otherEnd));
    for (int32 at : {start, otherStart}) {
        InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(story, at, 1, body, ClassID(kParaAttrStrandBoss),
                                                                   kFalse, kFalse, kTrue));
        ASSERT_EQ(CmdUtils::ProcessCommand(apply), kSuccess);
    }
    CmdUtils::ClearHistory(db);

    InterfacePtr<ITextScriptUtils> texts(UtilsBoss::QueryUtils<ITextScriptUtils>());
    // A caret one character into the first cell's text.
    InterfacePtr<IScript> caret(texts->CreateTextScriptObject(::GetUIDRef(story), start + 1, start + 1));
    const ScriptData targets = Objects({caret.get()});
    ASSERT_EQ(Call(ItemObject(card), &targets), kSuccess);
    EXPECT_EQ(paras->GetStyleUID(start), head) << "the cell that holds the caret";
    EXPECT_EQ(paras->GetStyleUID(otherStart), body) << "another cell";
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
}

TEST_F(PackageScriptTest, AFrameWhoseCreationWasUndoneIsRefusedAsGoneAndItsRedoKept)
{
    CmdUtils::ClearHistory(db);
    const UIDRef a = Frame("a", body);
    // Every step since the cleared history belongs to making the frame, so undoing all of them
    // removes its UID.
    const int32 steps = CmdUtils::CountUndoSteps(db);
    ASSERT_GT(steps, 0);
    // The script object is taken while the frame exists and kept across the undos.
    InterfacePtr<IScript> object = ObjectOf(a);
    ASSERT_TRUE(object);
    for (int32 i = 0; i < steps; ++i)
        ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    ASSERT_FALSE(db->IsValidUID(a.GetUID()));
    const ScriptData targets = Objects({object.get()});
    EXPECT_EQ(Call(ItemObject(card), &targets), kScriptObjectGoneError);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0) << "the refused call recorded a step";
    // The refused call leaves the redo history alone, so redoing brings the frame back.
    for (int32 i = 0; i < steps; ++i)
        ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_TRUE(db->IsValidUID(a.GetUID()));
}

TEST_F(PackageScriptTest, TargetsThatNameNoObjectApplyNothing)
{
    const UIDRef a = Frame("a", body);
    CmdUtils::ClearHistory(db);
    // A list whose first element is a number and whose second is the frame; the call is expected
    // to apply nothing at all.
    ScriptListData mixed;
    mixed.push_back(Number(3));
    ScriptData first;
    first.SetObject(ObjectOf(a));
    mixed.push_back(first);
    ScriptData numberFirst;
    numberFirst.SetList(mixed);
    ScriptData single;
    single.SetObject(ObjectOf(a));

    testkit::CommandJournal journal;
    const std::vector<std::pair<const char*, ScriptData>> nothing = {
        {"a list whose first element is a number", numberFirst},
        {"an empty list", Objects({})},
        {"a text", Text("a")},
        {"a number", Number(1)},
    };
    for (const auto& c : nothing) {
        EXPECT_EQ(Call(ItemObject(card), &c.second), kSuccess) << c.first;
        EXPECT_EQ(journal.Size(), 0) << c.first;
    }
    // Only a missing targets parameter fails; the unusable values above succeed and record
    // nothing.
    EXPECT_EQ(Call(ItemObject(card), nullptr), kFailure) << "no targets at all";
    EXPECT_EQ(journal.Size(), 0);
    EXPECT_FALSE(CmdUtils::CanUndo(db));

    // One object alone (no list) is read as an object list; a method other than "Qeas" goes on.
    ASSERT_EQ(Call(ItemObject(card), &single), kSuccess);
    EXPECT_EQ(TagOf(a), "Kit/Card");
    InterfacePtr<ScriptRequestData> other(ScriptRequestData::Create(ScriptRequestData::kMethod));
    other->SetRequestData(kQpsa, single);
    EXPECT_EQ(Scripting::CallMethod(ItemObject(card), MakeScriptID("Qeax"), other.get()), kScriptNotHandledError);
    // Called on an object that is no library item, the method applies nothing.
    journal.Clear();
    // The same request on the frame, a page item that is no library item, returns kSuccess.
    EXPECT_EQ(Scripting::CallMethod(ObjectOf(a), kQeas, other.get()), kSuccess);
    EXPECT_EQ(journal.Size(), 0);
}

// --- Objects that outlived their document or library ---

/// Every script provider's answer for an object, asked directly (not through the host's dispatch): none may
/// succeed, and at least one must say the object is gone.
void ExpectRefusedByEveryProvider(IScript* object, ScriptID id, ScriptRequestData::Kind kind, const ScriptData* value)
{
    bool gone = false;
    // Each registered script provider is created and asked directly, and a class that yields no
    // IScriptProvider is passed over. A method request carries the value as the targets parameter;
    // a property put carries it under the property ID.
    for (ClassID cls : ObjectModel::Instance().ServiceProviders(ServiceID(kScriptProviderService))) {
        InterfacePtr<IScriptProvider> provider(
            static_cast<IScriptProvider*>(ObjectModel::Instance().CreateObject(cls, PMIID(IID_ISCRIPTPROVIDER))));
        if (!provider)
            continue;
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(kind));
        if (value)
            request->SetRequestData(kind == ScriptRequestData::kMethod ? kQpsa : id, *value);
        const ErrorCode result = kind == ScriptRequestData::kMethod ? provider->HandleMethod(id, request.get(), object)
                                                                    : provider->AccessProperty(id, request.get(), object);
        // The provider's class ID, printed in hex, names whichever one answered kSuccess.
        EXPECT_NE(result, kSuccess) << std::hex << cls.Get();
        gone = gone || result == kScriptObjectGoneError;
    }
    EXPECT_TRUE(gone);
}

TEST_F(PackageScriptTest, TargetsOfAClosedDocumentAreRefusedWithoutTouchingIt)
{
    const UIDRef live = Frame("live", body);
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Closed")));
    IDataBase* otherDB = ::GetDataBase(other);
    const UIDRef frame =
        PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(otherDB), PMRectUtils::Make(0, 0, 100, 40),
                                       WideString("one\rtwo"));
    InterfacePtr<ITextModel> story(StoryOf(frame));
    // The table sits in the other document's story, so the cells, text range, caret and page item
    // all belong to the document about to close.
    const UIDRef table = testkit::TableFixtureBuilder({{"1", "2"}, {"3", "4"}}).BuildIn(::GetUIDRef(story));
    InterfacePtr<ITableScriptUtils> tables(UtilsBoss::QueryUtils<ITableScriptUtils>());
    InterfacePtr<ITextScriptUtils> texts(UtilsBoss::QueryUtils<ITextScriptUtils>());
    InterfacePtr<IScript> cells(tables->CreateCellsScriptObject(table, GridArea(0, 0, 1, 2)));
    InterfacePtr<IScript> range(texts->CreateTextScriptObject(::GetUIDRef(story), 0, 3));
    InterfacePtr<IScript> caret(texts->CreateTextScriptObject(::GetUIDRef(story), 2, 2));
    InterfacePtr<IScript> item(ObjectOf(frame));
    ASSERT_TRUE(cells && range && caret && item);
    EXPECT_FALSE(cells->IsGone() || range->IsGone() || item->IsGone());
    // The story handle is released before closing, leaving only the script objects that point into
    // the closed document.
    story.reset();
    DocumentUtils::CloseDocument(other);
    other.reset();
    // A new document, which may take the closed one's memory.
    InterfacePtr<IDocument> next(DocumentUtils::NewDocument(PMString("Next")));
    CmdUtils::ClearHistory(db);

    testkit::CommandJournal journal;
    const std::vector<std::pair<const char*, IScript*>> gone = {
        {"cells", cells.get()}, {"a text range", range.get()}, {"a caret", caret.get()}, {"a page item", item.get()}};
    for (const auto& g : gone) {
        SCOPED_TRACE(g.first);
        EXPECT_TRUE(g.second->IsGone());
        const ScriptData alone = Objects({g.second});
        EXPECT_EQ(Call(ItemObject(card), &alone), kScriptObjectGoneError);
        // A live target ahead of a gone one still makes the whole call fail, and the journal
        // afterwards shows nothing was passed, not even for the live frame.
        const ScriptData afterLive = Objects({ObjectOf(live).get(), g.second});
        EXPECT_EQ(Call(ItemObject(card), &afterLive), kScriptObjectGoneError);
        ExpectRefusedByEveryProvider(ItemObject(card), kQeas, ScriptRequestData::kMethod, &afterLive);
        // Asked of the gone object itself, every request is refused.
        EXPECT_EQ(Get(g.second, kQsal).GetType(), ScriptData::kNothing);
        ErrorCode result = kSuccess;
        // Other property IDs asked of a gone object also report it gone rather than unhandled.
        Get(g.second, MakeScriptID("Qssn"), &result);
        EXPECT_EQ(result, kScriptObjectGoneError);
        EXPECT_EQ(Put(g.second, MakeScriptID("Qlin"), Text("x")), kScriptObjectGoneError);
    }
    EXPECT_EQ(journal.Size(), 0) << journal.Describe();
    EXPECT_EQ(TagOf(live), "/");
    EXPECT_FALSE(CmdUtils::CanUndo(db));
    // What they address reads as nothing.
    InterfacePtr<ITableCellScriptTarget> cellTarget(cells.get(), PMIID(IID_ITABLECELLSCRIPTTARGET));
    EXPECT_EQ(cellTarget->GetTable(), UIDRef::gNull);
    EXPECT_FALSE(InterfacePtr<ITableModel>(cellTarget->QueryTableModel()));
    InterfacePtr<ITextModel> noStory(texts->QueryTextModel(range));
    EXPECT_FALSE(noStory);
    DocumentUtils::CloseDocument(next);
}

TEST_F(PackageScriptTest, ItemsAndLibrariesThatWereClosedAreRefused)
{
    SetPackage(card, Entries{{Code::kParagraphStyles, 1}}, 0xC0000035, 4, kStamp - 100);
    const UIDRef live = Frame("live", body);
    CmdUtils::ClearHistory(db);
    // Both script objects are taken while the library is open and used after it closes.
    InterfacePtr<IScript> item(ItemObject(card));
    InterfacePtr<IScript> kit(LibraryObject());
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    library.reset();

    testkit::CommandJournal journal;
    const ScriptData targets = Objects({ObjectOf(live).get()});
    EXPECT_EQ(Call(item, &targets), kScriptObjectGoneError);
    ExpectRefusedByEveryProvider(item, kQeas, ScriptRequestData::kMethod, &targets);
    for (ScriptID property : {kQsal, kQsvk, kQsvm}) {
        ErrorCode result = kSuccess;
        Get(item, property, &result);
        EXPECT_EQ(result, kScriptObjectGoneError);
        EXPECT_EQ(Put(item, property, Number(1)), kScriptObjectGoneError);
        // Gets and puts are checked through every provider as well as through the dispatcher.
        ExpectRefusedByEveryProvider(item, property, ScriptRequestData::kPropertyGet, nullptr);
        const ScriptData one = Number(1);
        ExpectRefusedByEveryProvider(item, property, ScriptRequestData::kPropertyPut, &one);
    }
    ErrorCode result = kSuccess;
    Get(kit, kQpsl, &result);
    EXPECT_EQ(result, kScriptObjectGoneError);
    EXPECT_EQ(Put(kit, kQpsl, Boolean(kTrue)), kScriptObjectGoneError);
    const ScriptData yes = Boolean(kTrue);
    ExpectRefusedByEveryProvider(kit, kQpsl, ScriptRequestData::kPropertyPut, &yes);
    EXPECT_EQ(journal.Size(), 0) << journal.Describe();
    EXPECT_EQ(TagOf(live), "/");
    EXPECT_FALSE(CmdUtils::CanUndo(db));

    // The library reopened is as it was closed.
    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File(), &opened), kSuccess);
    library.reset(opened);
    EXPECT_EQ(Describe(card), Expect("71,1;", 0x65, 4, kStamp - 100, 0xC0000035));
}

TEST_F(PackageScriptTest, TextAndCellsOfStoriesThatCannotComeBackAreRefused)
{
    const UIDRef live = Frame("live", body);
    InterfacePtr<ITableScriptUtils> tables(UtilsBoss::QueryUtils<ITableScriptUtils>());
    InterfacePtr<ITextScriptUtils> texts(UtilsBoss::QueryUtils<ITextScriptUtils>());
    struct Case
    {
        const char* name;
        /// Lets the frame go for good, once the history is cleared.
        std::function<void(const UIDRef&)> end;
    };
    // Two ways to lose the frame: deleting it, or undoing the step that made it. ClearHistory
    // afterwards drops any history that could bring it back.
    const Case cases[] = {
        {"the frame deleted", [](const UIDRef& frame) { PageItemUtils::DeleteItems(UIDList(frame)); }},
        {"the frame's making undone", [this](const UIDRef&) { CmdUtils::Undo(db); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmdUtils::ClearHistory(db);
        UIDRef frame, table;
        InterfacePtr<ITextModel> story;
        {
            // The sequence makes frame and table one step, so the single Undo of the second case
            // removes both.
            CmdUtils::SequenceContext step;
            frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(db), PMRectUtils::Make(0, 0, 100, 40),
                                                   WideString("one\rtwo"));
            story.reset(StoryOf(frame));
            table = testkit::TableFixtureBuilder({{"1", "2"}, {"3", "4"}}).BuildIn(::GetUIDRef(story));
        }
        InterfacePtr<IScript> cells(tables->CreateCellsScriptObject(table, GridArea(0, 0, 1, 2)));
        InterfacePtr<IScript> range(texts->CreateTextScriptObject(::GetUIDRef(story), 0, 3));
        ASSERT_TRUE(cells && range);
        story.reset();
        c.end(frame);
        CmdUtils::ClearHistory(db);

        testkit::CommandJournal journal;
        for (IScript* gone : {cells.get(), range.get()}) {
            EXPECT_TRUE(gone->IsGone());
            const ScriptData alone = Objects({gone});
            EXPECT_EQ(Call(ItemObject(card), &alone), kScriptObjectGoneError);
            const ScriptData afterLive = Objects({ObjectOf(live).get(), gone});
            EXPECT_EQ(Call(ItemObject(card), &afterLive), kScriptObjectGoneError);
        }
        EXPECT_EQ(journal.Size(), 0) << journal.Describe();
        EXPECT_EQ(TagOf(live), "/");
        EXPECT_FALSE(CmdUtils::CanUndo(db));
    }
}

// --- Targets in another document than the front one ---

TEST_F(PackageScriptTest, APackageAppliedToAnotherDocumentThanTheFrontOneIsAStepOfTheTargetsDocumentAlone)
{
    if (!ObjectModel::Instance().IsClassDefined(ClassID(kPassTableStylesCmdBoss))) {
        HostFactories::Register<TablePassStandIn>(kTablePassStandInImpl);
        HostFactories::DefineClass(kPassTableStylesCmdBoss, "kPassTableStylesCmdBoss",
                                   {{IID_ICOMMAND, kTablePassStandInImpl},
                                    {IID_IUIDDATA, kUIDDataImpl},
                                    {IID_IBOOLDATA, kBoolDataImpl},
                                    {IID_IQVSTYLINGINTDATALIST, kQvStylingIntDataListImpl},
                                    {IID_IGRIDAREADATA, kGridAreaDataImpl}});
    }
    InterfacePtr<ITableScriptUtils> tables(UtilsBoss::QueryUtils<ITableScriptUtils>());
    InterfacePtr<ITextScriptUtils> texts(UtilsBoss::QueryUtils<ITextScriptUtils>());
    struct Case
    {
        const char* name;
        /// The target object for a frame of the document (not the front one).
        std::function<InterfacePtr<IScript>(const UIDRef&)> target;
    };
    // Each case makes its target in the first document before another document comes to the front.
    const Case cases[] = {
        {"a page item", [this](const UIDRef& frame) { return ObjectOf(frame); }},
        {"a text range",
         [&](const UIDRef& frame) {
             InterfacePtr<ITextModel> story(StoryOf(frame));
             return InterfacePtr<IScript>(texts->CreateTextScriptObject(::GetUIDRef(story), 0, 2));
         }},
        {"table cells",
         [&](const UIDRef& frame) {
             InterfacePtr<ITextModel> story(StoryOf(frame));
             const UIDRef table = testkit::TableFixtureBuilder({{"1", "2"}, {"3", "4"}}).BuildIn(::GetUIDRef(story));
             return InterfacePtr<IScript>(tables->CreateCellsScriptObject(table, GridArea(0, 0, 1, 2)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UIDRef frame = Frame("one\rtwo", body);
        const InterfacePtr<IScript> target = c.target(frame);
        ASSERT_TRUE(target);
        // front becomes the front document, while the target stays in db.
        InterfacePtr<IDocument> front(DocumentUtils::NewDocument(PMString("Front")));
        IDataBase* frontDB = ::GetDataBase(front);
        ASSERT_EQ(DocumentUtils::GetFrontDocument(), front.get());
        CmdUtils::ClearHistory(db);
        // Saves front and keeps its bytes, so a later save can show that nothing in it changed.
        const IDFile frontFile(folder + "/front.pmd");
        ASSERT_EQ(DocumentUtils::SaveDocument(front, frontFile), kSuccess);
        const std::string frontBytes = testkit::FileBytes(frontFile.GetPath());
        // UIDs of the target's document before the call, compared after the undo.
        const std::vector<UID> uids = db->GetUIDs();
        const int32 items = PageItemCount();

        testkit::CommandJournal journal;
        const ScriptData targets = Objects({target.get()});
        ASSERT_EQ(Call(ItemObject(card), &targets), kSuccess);
        ASSERT_GT(journal.Size(), 0);
        for (const auto& entry : journal.Entries())
            EXPECT_NE(entry.command->GetTarget(), frontDB) << entry.className << ": the source is placed in the target's";
        EXPECT_EQ(PageItemCount(), items) << "the placed source is gone";
        EXPECT_EQ(DocumentUtils::GetFrontDocument(), front.get()) << "the front document stays in front";
        EXPECT_FALSE(CmdUtils::CanUndo(frontDB));
        ASSERT_EQ(DocumentUtils::SaveDocument(front, frontFile), kSuccess);
        EXPECT_EQ(testkit::FileBytes(frontFile.GetPath()), frontBytes) << "the front document is untouched";
        // Exactly one step, and it is in the target's document.
        ASSERT_EQ(CmdUtils::CountUndoSteps(db), 1);

        // The step is the target document's: closing the front one leaves it whole.
        DocumentUtils::CloseDocument(front);
        front.reset();
        // The undo restores the document's UIDs exactly and clears the tag; the redo then leaves
        // the page item count as it was.
        ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
        EXPECT_EQ(db->GetUIDs(), uids);
        EXPECT_EQ(TagOf(frame), "/");
        ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
        EXPECT_EQ(PageItemCount(), items);
    }
}

// --- Read-only libraries ---

TEST_F(PackageScriptTest, AReadOnlyLibraryTakesNoPackageDataAndNoScriptWrites)
{
    SetPackage(card, Entries{{Code::kParagraphStyles, 1}, {9, 0}}, 0xC0000035, 4, kStamp - 100);
    const std::string start = Expect("71,1;9,0;", 0x65, 4, kStamp - 100, 0xC0000035);
    // From here on, writes must fail with kLibraryReadOnlyError. The pre-dirty count taken next
    // shows that nothing changed even in memory.
    library->SetReadOnly(kTrue);
    const int32 changes = LibraryDB()->GetPreDirtyCount();
    InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
    // The flavor is read first so the put can ask for its opposite.
    const bool16 flavor = engine->IsGildenFlavor(library);

    const std::vector<std::pair<ScriptID, ScriptData>> writes = {
        {kQsal, Text("30,1")}, {kQsvk, Number(static_cast<int32>(0xC0000032u))}, {kQsvm, Number(2)}};
    for (const auto& w : writes) {
        EXPECT_EQ(Put(ItemObject(card), w.first, w.second), ErrorCode(kLibraryReadOnlyError)) << std::hex << w.first.Get();
        EXPECT_EQ(Describe(card), start);
    }
    EXPECT_EQ(Put(LibraryObject(), kQpsl, Boolean(!flavor)), ErrorCode(kLibraryReadOnlyError));
    EXPECT_EQ(engine->IsGildenFlavor(library), flavor);
    // The package-data command itself refuses, with the code adding an item gives.
    InterfacePtr<ILibraryExtensionUtils> utils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
    EXPECT_EQ(utils->SetPackageData(Item(card), Entries{{1, 1}}, kTrue, 0, 0, nullptr), ErrorCode(kLibraryReadOnlyError));
    InterfacePtr<ILibraryCmdUtils> cmds(LibraryUtils::QueryLibraryCmdUtils());
    EXPECT_EQ(cmds->AddPageItems(UIDList(Frame("x", body)), library, PMString("More"), nullptr),
              ErrorCode(kLibraryReadOnlyError));
    EXPECT_EQ(Describe(card), start);
    EXPECT_EQ(LibraryDB()->GetPreDirtyCount(), changes) << "nothing changed in memory";
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB()));

    // Reading and applying go on.
    EXPECT_EQ(GetText(ItemObject(card), kQsal), "71,1;9,0");
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), static_cast<int32>(0xC0000035u));
    const UIDRef target = Frame("t", body);
    const ScriptData targets = Objects({ObjectOf(target).get()});
    // Applying from a read-only library still tags the document's frame and leaves the library's
    // change count alone.
    ASSERT_EQ(Call(ItemObject(card), &targets), kSuccess);
    EXPECT_EQ(TagOf(target), "Kit/Card");
    EXPECT_EQ(LibraryDB()->GetPreDirtyCount(), changes);
}

TEST_F(PackageScriptTest, AnOldFormShortcutOfAReadOnlyLibraryIsReadConvertedAndLeftAsItIs)
{
    {
        InterfacePtr<ILibraryExtension> data(Item(card), PMIID(IID_ILIBRARYEXTENSION));
        data->SetEntries(Entries{{Code::kParagraphStyles, 1}});
        data->SetShortcut(0x5B, 6); // the Mac keypad's 8
        data->SetTimeStamp(GlobalTime(kStamp - 9));
    }
    CmdUtils::ClearHistory(LibraryDB());
    // Set to read-only after the direct writes and the cleared history, so the old form is all the
    // item holds.
    library->SetReadOnly(kTrue);
    const std::string before = Describe(card);
    // The read still hands the caller the converted host key but stores nothing: Describe is
    // unchanged and no step exists.
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvk), static_cast<int32>(0xC0000038u));
    EXPECT_EQ(GetNumber(ItemObject(card), kQsvm), 6);
    EXPECT_EQ(Describe(card), before);
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB()));
}

TEST_F(PackageScriptTest, TheAttributeListReadsWithoutTheShortcutUtilities)
{
    SetPackage(card, Entries{{Code::kParagraphStyles, 1}, {9, 0}}, 0xC0000035, 4, kStamp - 100);
    const std::string start = Describe(card);
    // Removes the utilities interface from the utils boss, so only what works without it can
    // succeed from here on.
    Host::UtilsBossObject()->RemoveInterface(PMIID(IID_ILIBRARYEXTENSIONUTILS));
    ASSERT_FALSE(InterfacePtr<ILibraryExtensionUtils>(UtilsBoss::QueryUtils<ILibraryExtensionUtils>()));

    // Reading the attribute list works without the utilities.
    EXPECT_EQ(GetText(ItemObject(card), kQsal), "71,1;9,0");
    // The shortcut and every write need them.
    for (ScriptID property : {kQsvk, kQsvm}) {
        ErrorCode result = kSuccess;
        Get(ItemObject(card), property, &result);
        EXPECT_EQ(result, kFailure);
    }
    for (ScriptID property : {kQsal, kQsvk, kQsvm})
        EXPECT_EQ(Put(ItemObject(card), property, Number(1)), kFailure);
    EXPECT_EQ(Describe(card), start);
}

} // namespace
