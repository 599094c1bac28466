/*
 * Tests the host's scripting layer: the ScriptData value container, ScriptRequestData requests,
 * dispatch of methods and properties to registered script providers, error text and ScriptID
 * formatting, measurement parsing by the session's units, and the script objects that stand for
 * page items, libraries, table cells and text. The plain TEST cases start no host of their own.
 * ScriptingHost starts and stops Host around each test and registers counting providers.
 * DocumentScriptObjects holds a ScopedHost and a temporary folder for saved files. Values meant
 * for providers are checked after a round trip through a request, the same path a provider reads
 * them by.
 */
#include "CScriptProvider.h"
#include "FactoryTemplates.h"
#include "Host.h"
#include "IScriptErrorUtils.h"
#include "IScriptUtils.h"
#include "ISession.h"
#include "IUnitOfMeasure.h"
#include "ObjectModel.h"
#include "ScriptRequestData.h"
#include "Scripting.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IMultiColumnTextFrame.h"
#include "ITextModel.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "IPageItemTypeUtils.h"
#include "ITableModel.h"
#include "ITableScriptUtils.h"
#include "ITextScriptUtils.h"
#include "ITextTarget.h"
#include "LibraryUtils.h"
#include "PageItemScript.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(ScriptData, AccessorsAnswerOnlyForTheirType)
{
    // Each getter returns kSuccess only for the kind last set; on a mismatch it returns
    // kScriptDataTypeMismatchError and leaves the output alone, which is why i32 still holds 9
    // afterwards.
    ScriptData d;
    EXPECT_EQ(d.GetType(), ScriptData::kNothing);
    d.SetInt16(-5);
    int16 i16 = 0;
    int32 i32 = 9;
    EXPECT_EQ(d.GetInt16(i16), kSuccess);
    EXPECT_EQ(i16, -5);
    EXPECT_EQ(d.GetInt32(i32), kScriptDataTypeMismatchError);
    EXPECT_EQ(i32, 9);
    // GetTypeAsString names the stored kind in words, so a 16-bit integer reads "short integer".
    EXPECT_EQ(d.GetTypeAsString(RequestContext()).GetUTF8String(), "short integer");

    d.SetEnumeration(MakeScriptID("LLWa"));
    ScriptID e;
    EXPECT_EQ(d.GetEnumeration(e), kSuccess);
    EXPECT_EQ(e.Get(), 0x4C4C5761u);
    WideString s;
    EXPECT_EQ(d.GetWideString(s), kScriptDataTypeMismatchError);

    ScriptData text;
    text.SetWideString(WideString("abc"));
    ScriptData list;
    // A list may mix kinds; here it holds a wide string and the enumeration value still in d.
    list.SetList(ScriptListData{text, d});
    ScriptListData back;
    ASSERT_EQ(list.GetList(back), kSuccess);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].GetWideString(s), kSuccess);
    EXPECT_EQ(s.GetUTF8String(), "abc");
    ScriptList objects;
    EXPECT_EQ(list.GetObjectList(objects), kScriptDataTypeMismatchError); // not all objects

    list.SetList(back); // a list may be set from its own elements
    // Being set from, and then read back into, the same vector still leaves both elements.
    EXPECT_EQ(list.GetList(back), kSuccess);
    EXPECT_EQ(back.size(), 2u);
}

TEST(ScriptData, ObjectsAndFiles)
{
    InterfacePtr<IScript> a(Scripting::CreateScriptObject(MakeScriptID("objA")));
    InterfacePtr<IScript> b(Scripting::CreateScriptObject(MakeScriptID("objB")));
    ScriptData one, two;
    one.SetObject(a);
    two.SetObject(b);
    ScriptData list;
    list.SetList(ScriptListData{one, two});
    ScriptList objects;
    // GetObjectList succeeds only when every element is an object, and it keeps their order, so
    // index 1 is the objB object.
    ASSERT_EQ(list.GetObjectList(objects), kSuccess);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->GetObjectType(), MakeScriptID("objB"));

    ScriptData file;
    file.SetFile(IDFile("/no/such/file"));
    IDFile f;
    // The third argument of GetFile decides whether a missing file is an error: with 0 the missing
    // path gives kScriptFileNotFoundError and f stays empty; with 1 the path is handed back
    // although no file exists.
    EXPECT_EQ(file.GetFile(f, RequestContext(), 0), kScriptFileNotFoundError);
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(file.GetFile(f, RequestContext(), 1), kSuccess);
    EXPECT_EQ(f.GetPath(), "/no/such/file");
}

TEST(ScriptRequestData, ValuesKindAndReply)
{
    // A property-get request reports its kind, stores parameters by ScriptID and answers
    // ExtractRequestData with kReqParamMissingErr for an ID that was never set.
    InterfacePtr<ScriptRequestData> get(ScriptRequestData::Create(ScriptRequestData::kPropertyGet));
    EXPECT_TRUE(get->IsPropertyGet());
    EXPECT_FALSE(get->IsPropertyPut());
    ScriptData v;
    v.SetInt32(4);
    get->SetRequestData(MakeScriptID("abcd"), v);
    EXPECT_TRUE(get->IsParameterPresent(MakeScriptID("abcd")));
    EXPECT_FALSE(get->IsParameterPresent(MakeScriptID("abce")));
    ScriptData out;
    EXPECT_EQ(get->ExtractRequestData(MakeScriptID("abce"), out), kReqParamMissingErr);
    ASSERT_EQ(get->ExtractRequestData(MakeScriptID("abcd"), out), kSuccess);
    int32 n = 0;
    EXPECT_EQ(out.GetInt32(n), kSuccess);
    EXPECT_EQ(n, 4);

    // Return data is appended here with a null object. GetReturnData takes an index and returns
    // false past the last entry, so with one entry, index 1 fails.
    get->AppendReturnData(nullptr, MakeScriptID("prop"), v);
    ASSERT_EQ(get->CountReturnData(), 1);
    ScriptID id;
    EXPECT_TRUE(get->GetReturnData(0, id, out));
    EXPECT_EQ(id, MakeScriptID("prop"));
    EXPECT_FALSE(get->GetReturnData(1, id, out));
}

/// Providers that handle one method each and count the calls they get.
template <uint32 Method, ErrorCode Result>
class CountingProvider : public CScriptProvider
{
public:
    // The boss pointer goes straight to CScriptProvider; the template arguments alone fix which
    // method is handled and what it returns.
    explicit CountingProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    ErrorCode HandleMethod(ScriptID method, IScriptRequestData* data, IScript* object) override
    {
        // Every call is counted, whether or not it is handled, so the dispatch test can see which
        // providers were asked.
        ++Calls();
        // Other methods go to the base class, whose answer the test expects to be
        // kScriptNotHandledError, so that dispatch moves on to the next provider.
        if (method != ScriptID(Method))
            return CScriptProvider::HandleMethod(method, data, object);
        return Result;
    }
    static int& Calls()
    {
        // A function-local static gives one counter per template instance, shared by all objects
        // of that type and kept between tests, so tests must reset it before counting.
        static int calls = 0;
        return calls;
    }
};

class ScriptingHost : public ::testing::Test
{
protected:
    // Host is started in SetUp and stopped in TearDown around every test in this fixture.
    void SetUp() override { Host::Start(); }
    void TearDown() override { Host::Stop(); }

    // Registers T in three steps, all under plugin ID 0x7E000: a factory under implementation ID
    // impl, a class cls whose IID_ISCRIPTPROVIDER interface is that implementation, and cls as a
    // provider of kScriptProviderService, the service through which dispatch finds providers.
    template <class T>
    static void AddProvider(uint32 cls, uint32 impl)
    {
        FactoryInfo info;
        info.plugin = PluginID(0x7E000);
        info.impl = ImplementationID(impl);
        info.create = &CreateImplementation<T>;
        info.destroy = &DestroyImplementation<T>;
        info.size = &SizeOfImplementation<T>;
        ObjectModel::Instance().RegisterFactory(info);
        ClassDefinition def;
        def.id = ClassID(cls);
        def.interfaces[PMIID(IID_ISCRIPTPROVIDER)] = ImplementationID(impl);
        ObjectModel::Instance().DefineClass(def);
        ObjectModel::Instance().AddServiceProvider(ServiceID(kScriptProviderService), ClassID(cls));
    }
};

TEST_F(ScriptingHost, MethodsGoToTheFirstProviderThatHandlesThem)
{
    typedef CountingProvider<0x41414141, 0> First;  // "AAAA"
    typedef CountingProvider<0x42424242, 5> Second; // "BBBB"
    // The test expects providers to be asked in the order they were registered, so First sees
    // every call before Second.
    AddProvider<First>(0x7E001, 0x7E001);
    AddProvider<Second>(0x7E002, 0x7E002);
    // Resetting is needed because the static counters outlive earlier tests.
    First::Calls() = Second::Calls() = 0;
    InterfacePtr<IScript> app(Scripting::CreateScriptObject(kApplicationObjectScriptElement));
    InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));

    EXPECT_EQ(Scripting::CallMethod(app, MakeScriptID("AAAA"), request), kSuccess);
    EXPECT_EQ(First::Calls(), 1);
    EXPECT_EQ(Second::Calls(), 0);
    EXPECT_EQ(Scripting::CallMethod(app, MakeScriptID("BBBB"), request), 5);
    EXPECT_EQ(Scripting::CallMethod(app, MakeScriptID("CCCC"), request), kScriptNotHandledError);
    EXPECT_EQ(Scripting::AccessProperty(app, MakeScriptID("AAAA"), request), kScriptNotHandledError);
    // First counted AAAA, BBBB and CCCC (3); Second counted BBBB and CCCC (2), since the handled
    // AAAA stopped at First. The property access reached neither HandleMethod, so it added nothing
    // to either count.
    EXPECT_EQ(First::Calls(), 3);
    EXPECT_EQ(Second::Calls(), 2);
}

TEST_F(ScriptingHost, ErrorReportsAndScriptIDText)
{
    InterfacePtr<IScriptErrorUtils> errors(UtilsBoss::QueryUtils<IScriptErrorUtils>());
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    ASSERT_TRUE(errors);
    ASSERT_TRUE(utils);
    InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
    // Each error helper writes a readable message into the request and also returns the matching
    // error code for the caller to pass on.
    EXPECT_EQ(errors->SetMissingRequiredParameterErrorData(request, MakeScriptID("LLMs")),
              kMissingRequiredParameterError);
    EXPECT_EQ(request->GetErrorString().GetUTF8String(), "Missing required parameter 'LLMs'.");
    EXPECT_EQ(errors->SetInvalidParameterErrorData(request, MakeScriptID("levl"), kInvalidParameterTypeErr),
              kInvalidParameterError);
    EXPECT_EQ(request->GetErrorString().GetUTF8String(), "Invalid value for parameter 'levl' (error 0x7710).");
    // With a null request there is no message to write, but the error code is still returned.
    EXPECT_EQ(errors->SetMissingRequiredParameterErrorData(nullptr, MakeScriptID("LLMs")),
              kMissingRequiredParameterError);

    EXPECT_EQ(utils->ScriptIDToString(MakeScriptID("LLOG")).GetUTF8String(), "LLOG");
    // A readable four-character ID is shown as its characters; one whose bytes are not printable
    // is shown as 0x followed by eight hex digits.
    EXPECT_EQ(utils->ScriptIDToString(ScriptID(0x01020304)).GetUTF8String(), "0x01020304");
}

TEST_F(ScriptingHost, UnitsOfMeasureReadMeasurementTexts)
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IUnitOfMeasureList> units(
        static_cast<IUnitOfMeasureList*>(session->QueryInterface(PMIID(IID_IUNITOFMEASURELIST))));
    ASSERT_TRUE(units);
    struct Case
    {
        const char* text;
        bool read;
        double points;
    };
    const Case cases[] = {
        {"12", true, 12},      {"12pt", true, 12},   {" 1.5 in ", true, 108}, {"2p", true, 24},
        {"3p6", true, 42},     {"25.4mm", true, 72}, {"2.54 cm", true, 72},   {"-1in", true, -72},
        {"abc", false, 0},     {"12 furlongs", false, 0}, {"", false, 0},      {"1e3", false, 0},
    };
    // Each text is tried against the units in order until one accepts it, and the value is in
    // points. Worked: " 1.5 in " gives 1.5 × 72 = 108 despite the spaces; "3p6" is 3 picas and 6
    // points, 36 + 6 = 42; "25.4mm" and "2.54 cm" are both one inch, 72. Empty text, unknown units
    // and exponent notation are accepted by none.
    for (const Case& c : cases) {
        bool read = false;
        double points = 0;
        // The !read test stops at the first unit that accepts the text, so a later unit cannot
        // overwrite the value.
        for (int32 i = 0; i < units->CountUnits() && !read; ++i) {
            PMReal v = 0;
            if (units->GetUnit(i)->StringToUnits(PMString(c.text, PMString::kDontTranslateDuringCall), v, 0)) {
                read = true;
                points = v;
            }
        }
        EXPECT_EQ(read, c.read) << c.text;
        EXPECT_NEAR(points, c.points, 1e-9) << c.text;
    }
    // Asking for the index one past the last unit gives null.
    EXPECT_EQ(units->GetUnit(units->CountUnits()), nullptr);
}

} // namespace

namespace {

TEST(ScriptData, QueryObjectAnswersForAnObjectValueAlone)
{
    InterfacePtr<IScript> a(Scripting::CreateScriptObject(MakeScriptID("objA")));
    ScriptData one;
    one.SetObject(a);
    InterfacePtr<IScript> back(one.QueryObjectAs<IScript>());
    EXPECT_EQ(back.get(), a.get());
    // Asking for an interface the held object lacks gives null rather than an error.
    EXPECT_FALSE(InterfacePtr<IPMUnknown>(one.QueryObject(PMIID(IID_ISCRIPTPROVIDER)))) << "the object lacks it";

    ScriptData list, objects, number;
    list.SetList(ScriptListData{one});
    objects.SetObjectList(ScriptList{a, InterfacePtr<IScript>()});
    number.SetInt32(7);
    for (const ScriptData* d : {&list, &objects, &number})
        EXPECT_FALSE(InterfacePtr<IPMUnknown>(d->QueryObject()));
    ScriptList got;
    ASSERT_EQ(objects.GetObjectList(got), kSuccess);
    // SetObjectList drops the null entry, so only a comes back.
    EXPECT_EQ(got.size(), 1u) << "no null object is kept";

    ScriptData none;
    // Setting a null object does not make an object value: the value becomes an empty object list,
    // which QueryObject answers with null.
    none.SetObject(nullptr);
    EXPECT_EQ(none.GetType(), ScriptData::kObjectList);
    EXPECT_FALSE(InterfacePtr<IPMUnknown>(none.QueryObject()));
    ASSERT_EQ(none.GetObjectList(got), kSuccess);
    EXPECT_TRUE(got.empty());

    // Setting the same object the value already holds keeps it valid and queryable.
    one.SetObject(back); // its own object again
    InterfacePtr<IScript> again(one.QueryObjectAs<IScript>());
    EXPECT_EQ(again.get(), a.get());
}

/// Page items, libraries, library items, table cells and text as the objects a script names.
class DocumentScriptObjects : public ::testing::Test
{
protected:
    // Declared first, so the host is built before the temporary folder and destroyed after it.
    testkit::ScopedHost host;
    const testkit::TempFolder temp{"scriptobjects"};
    // Initialised from temp, which must come before it, because members are built in declaration
    // order.
    const std::string folder = temp.Path();


    /// The value a script sends, read back the way a provider reads it: through a request.
    static ScriptData ThroughRequest(const ScriptData& value)
    {
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
        // Any parameter ID would do, as long as the set and the extract below use the same one.
        request->SetRequestData(MakeScriptID("Qpsa"), value);
        ScriptData out;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_EQ(request->ExtractRequestData(MakeScriptID("Qpsa"), out), kSuccess);
        return out;
    }
};

TEST_F(DocumentScriptObjects, PageItemsAreTheirOwnScriptObjects)
{
    // Builds three frames in a new document and checks that each frame, and the content item
    // inside the vector frame, answers IScript with the expected kind.
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Objects")));
    IDataBase* db = ::GetDataBase(doc);
    const UIDRef root = PageItemUtils::GetDocumentRoot(db);
    const PMRect box = PMRectUtils::Make(0, 0, 80, 40);
    const UIDRef text = PageItemUtils::CreateTextFrame(root, box, WideString("T"));
    const UIDRef image = PageItemUtils::CreateImageFrame(root, box, PMString("a.png"), 4, 4);
    const UIDRef vector = PageItemUtils::CreateVectorGraphicFrame(root, box, PMString("v.pdf"));
    ASSERT_TRUE(vector.ExistsInDB());
    InterfacePtr<IHierarchy> vectorNode(vector, PMIID(IID_IHIERARCHY));
    // The vector frame's first child is its content item, whose class is kVectorGraphicItemBoss.
    const UIDRef vectorContent(db, vectorNode->GetChildUID(0));
    EXPECT_EQ(db->GetClass(vectorContent.GetUID()), ClassID(kVectorGraphicItemBoss));
    InterfacePtr<IPageItemTypeUtils> kinds(Host::UtilsBossObject(), PMIID(IID_IPAGEITEMTYPEUTILS));
    // A vector-graphic frame counts as a graphic frame and not as a text frame.
    EXPECT_TRUE(kinds->IsGraphicFrame(vector));
    EXPECT_FALSE(kinds->IsTextFrame(vector));

    // A list of objects goes out and comes back as the same objects, each with its class and parent.
    ScriptListData elements;
    for (const UIDRef& ref : {text, image, vector, vectorContent}) {
        InterfacePtr<IScript> object(ref, PMIID(IID_ISCRIPT));
        ASSERT_TRUE(object);
        // Frames report the spline kind; only the vector content item reports the image kind.
        EXPECT_EQ(object->GetObjectType(),
                  ref == vectorContent ? kImageObjectScriptElement : kSplineObjectScriptElement);
        ScriptData element;
        element.SetObject(object);
        elements.push_back(element);
    }
    ScriptData value;
    value.SetList(elements);
    ScriptListData back;
    ASSERT_EQ(ThroughRequest(value).GetList(back), kSuccess);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].GetType(), ScriptData::kObject);
    InterfacePtr<IScript> last(back[3].QueryObjectAs<IScript>());
    // The fourth element survives the request round trip as the same database item, and its
    // hierarchy parent is the vector frame.
    EXPECT_EQ(::GetUIDRef(last), vectorContent);
    InterfacePtr<IHierarchy> parent(last.get(), PMIID(IID_IHIERARCHY));
    EXPECT_EQ(parent->GetParentUID(), vector.GetUID());

    // The vector-graphic item is saved and read back like any page item.
    const IDFile file(folder + "/objects.pmd");
    // Saving, closing and reopening keeps the content item's UID, class and script interface in
    // the reopened database.
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    DocumentUtils::CloseDocument(doc);
    InterfacePtr<IDocument> reopened(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(reopened);
    IDataBase* db2 = ::GetDataBase(reopened);
    EXPECT_EQ(db2->GetClass(vectorContent.GetUID()), ClassID(kVectorGraphicItemBoss));
    EXPECT_TRUE(InterfacePtr<IScript>(UIDRef(db2, vectorContent.GetUID()), PMIID(IID_ISCRIPT)));
    DocumentUtils::CloseDocument(reopened);
}

TEST_F(DocumentScriptObjects, LibrariesAndLibraryItemsLeadToTheirData)
{
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
    ILibrary* made = nullptr;
    // CreateLibrary hands the new library back through the out pointer, and the InterfacePtr on
    // the next line takes charge of that reference.
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder + "/Items.pglb"), &made), kSuccess);
    InterfacePtr<ILibrary> library(made);
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Source")));
    const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(::GetDataBase(doc)),
                                                        PMRectUtils::Make(0, 0, 10, 10), WideString("x"));
    LibraryAssetID id = kInvalidLibraryAssetID;
    // AddPageItems stores the frame as an item named "Card" and writes its asset ID into id.
    ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), library, PMString("Card"), &id), kSuccess);

    InterfacePtr<IScript> libraryObject(library.get(), PMIID(IID_ISCRIPT));
    ASSERT_TRUE(libraryObject);
    EXPECT_EQ(libraryObject->GetObjectType(), kLibraryObjectScriptElement);
    InterfacePtr<ILibraryItems> items(library.get(), PMIID(IID_ILIBRARYITEMS));
    // The item's script object is instantiated from the item's UID in the library's own database,
    // not the document's.
    InterfacePtr<IScript> itemObject(static_cast<IScript*>(
        UIDRef(::GetDataBase(library), items->GetItemUID(id)).Instantiate(PMIID(IID_ISCRIPT))));
    ASSERT_TRUE(itemObject);
    EXPECT_EQ(itemObject->GetObjectType(), kLibraryItemObjectScriptElement);

    ScriptData value;
    value.SetObject(itemObject);
    // After the round trip, the value still answers ILibraryAsset with the same ID, its holder is
    // the library, and its name is the one given when it was added.
    InterfacePtr<ILibraryAsset> asset(ThroughRequest(value).QueryObjectAs<ILibraryAsset>());
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetID(), id);
    InterfacePtr<IPMUnknown> holder(asset->QueryHolder());
    InterfacePtr<ILibrary> holderLibrary(holder.get(), PMIID(IID_ILIBRARY));
    EXPECT_EQ(holderLibrary.get(), library.get());
    InterfacePtr<ILibraryItemName> name(asset.get(), PMIID(IID_ILIBRARYITEMNAME));
    EXPECT_EQ(name->GetName().AsWide().GetUTF8String(), "Card");
    EXPECT_EQ(::GetUIDRef(asset), ::GetUIDRef(itemObject));
    DocumentUtils::CloseDocument(doc);
}

TEST_F(DocumentScriptObjects, TableCellsAndTextAddressWhatTheyWereMadeFor)
{
    auto fx = testkit::TableFixtureBuilder({{"a", "b", "c"}, {"d", "e", "f"}}).Build();
    InterfacePtr<ITableScriptUtils> tables(UtilsBoss::QueryUtils<ITableScriptUtils>());
    ASSERT_TRUE(tables);
    // In the two-row by three-column table, GridArea(0, 1, 2, 3) covers columns 1 and 2 of both
    // rows.
    InterfacePtr<IScript> cells(tables->CreateCellsScriptObject(fx->Table(), GridArea(0, 1, 2, 3)));
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->GetObjectType(), kTableCellsObjectScriptElement);
    ScriptData value;
    value.SetObjectList(ScriptList{cells});
    ScriptList objects;
    ASSERT_EQ(ThroughRequest(value).GetObjectList(objects), kSuccess);
    InterfacePtr<ITableCellScriptTarget> target(objects.at(0).get(), PMIID(IID_ITABLECELLSCRIPTTARGET));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetTable(), fx->Table());
    // The target hands back the table and area it was created for, and it reaches the same table
    // model.
    EXPECT_TRUE(target->GetGridArea() == GridArea(0, 1, 2, 3));
    InterfacePtr<ITableModel> model(target->QueryTableModel());
    ASSERT_TRUE(model);
    EXPECT_EQ(::GetUIDRef(model), fx->Table());
    // Each bad area is refused: it reaches a third row the table lacks, has no rows, starts at a
    // negative row, or is the default area.
    for (const GridArea& bad : {GridArea(0, 0, 3, 1), GridArea(1, 1, 1, 2), GridArea(-1, 0, 1, 1), GridArea()})
        EXPECT_FALSE(InterfacePtr<IScript>(tables->CreateCellsScriptObject(fx->Table(), bad)));
    // A story reference is not a table, so no cells object is made.
    EXPECT_FALSE(InterfacePtr<IScript>(tables->CreateCellsScriptObject(fx->Story(), GridArea(0, 0, 1, 1))));

    InterfacePtr<ITextScriptUtils> texts(UtilsBoss::QueryUtils<ITextScriptUtils>());
    // The bounds are given as 4 and 2 and come back ordered, with the range starting at 2 and
    // ending at 4.
    InterfacePtr<IScript> text(texts->CreateTextScriptObject(fx->Story(), 4, 2));
    InterfacePtr<ITextTarget> textTarget(text.get(), PMIID(IID_ITEXTTARGET));
    ASSERT_TRUE(textTarget);
    EXPECT_EQ(textTarget->GetTextModel(), fx->Story());
    EXPECT_EQ(textTarget->GetRange().Start(), 2);
    EXPECT_EQ(textTarget->GetRange().End(), 4);
    // A text object carries no table-cell target, even though its story holds the table.
    EXPECT_FALSE(InterfacePtr<ITableCellScriptTarget>(text.get(), PMIID(IID_ITABLECELLSCRIPTTARGET)));
}

TEST_F(DocumentScriptObjects, TextAndCellsNeverAddressAnotherStoryAndAreGoneOnceTheirsCannotComeBack)
{
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Stories")));
    IDataBase* db = ::GetDataBase(doc);
    const UIDRef root = PageItemUtils::GetDocumentRoot(db);
    InterfacePtr<ITextScriptUtils> texts(UtilsBoss::QueryUtils<ITextScriptUtils>());
    InterfacePtr<ITableScriptUtils> tables(UtilsBoss::QueryUtils<ITableScriptUtils>());
    /// A text frame whose story holds a table, made as one step, and script objects of its text and cells.
    struct Made
    {
        UIDRef frame, story, table;
        InterfacePtr<IScript> text, cells;
    };
    // The frame, story and table are built inside one SequenceContext, so they form a single
    // undoable step; this is why one Undo removes them all in the cases below.
    const auto make = [&] {
        Made m;
        {
            CmdUtils::SequenceContext step;
            m.frame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 80, 40), WideString("one\rtwo"));
            InterfacePtr<IHierarchy> node(m.frame, PMIID(IID_IHIERARCHY));
            // The frame's first child is its multicolumn content, whose text model is the story
            // that receives the table.
            InterfacePtr<IMultiColumnTextFrame> content(db, node->GetChildUID(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
            m.story = UIDRef(db, content->GetTextModelUID());
            m.table = testkit::TableFixtureBuilder({{"1", "2"}, {"3", "4"}}).BuildIn(m.story);
        }
        // The text object covers characters 0 to 3, and the cells object covers the first row of
        // the 2×2 table.
        m.text.reset(texts->CreateTextScriptObject(m.story, 0, 3));
        m.cells.reset(tables->CreateCellsScriptObject(m.table, GridArea(0, 0, 1, 2)));
        return m;
    };
    /// What the objects address: "story" and "table" for their own, "none", or "ANOTHER".
    const auto addressed = [&](const Made& m) {
        InterfacePtr<ITextModel> story(texts->QueryTextModel(m.text));
        InterfacePtr<ITableCellScriptTarget> cells(m.cells.get(), PMIID(IID_ITABLECELLSCRIPTTARGET));
        InterfacePtr<ITableModel> table(cells->QueryTableModel());
        const UIDRef s = ::GetUIDRef(story), t = ::GetUIDRef(table);
        // Each half reads "none" when the object resolves to nothing, and "ANOTHER" when it
        // resolves to a different story or table than the one it was made for.
        return std::string(!story ? "none" : s == m.story ? "story" : "ANOTHER") + " " +
               (!table ? "none" : t == m.table ? "table" : "ANOTHER");
    };

    struct Case
    {
        const char* name;
        std::function<void(const Made&)> act;
        bool gone;
        const char* addresses; // while not gone
    };
    // While a deletion or a making can still be undone, the objects are not gone: they address
    // nothing, or their own story and table again after an undo. Once the history is cleared,
    // nothing can bring them back, so IsGone is true and any property access fails with
    // kScriptObjectGoneError.
    const Case cases[] = {
        {"the frame deleted", [](const Made& m) { PageItemUtils::DeleteItems(UIDList(m.frame)); }, false, "none none"},
        {"the frame deleted and the deletion undone",
         [&](const Made& m) {
             PageItemUtils::DeleteItems(UIDList(m.frame));
             CmdUtils::Undo(db);
         },
         false, "story table"},
        {"the frame's making undone", [&](const Made&) { CmdUtils::Undo(db); }, false, "none none"},
        {"the frame deleted and the history cleared",
         [&](const Made& m) {
             PageItemUtils::DeleteItems(UIDList(m.frame));
             CmdUtils::ClearHistory(db);
         },
         true, ""},
        {"the frame's making undone and the history cleared",
         [&](const Made&) {
             CmdUtils::Undo(db);
             CmdUtils::ClearHistory(db);
         },
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own frame, story and table, so no case depends on another.
        const Made m = make();
        ASSERT_EQ(addressed(m), "story table");
        c.act(m);
        // Objects made afterwards are never what the script objects address.
        const Made later = make();
        for (IScript* object : {m.text.get(), m.cells.get()}) {
            EXPECT_EQ(object->IsGone(), c.gone ? kTrue : kFalse);
            InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kPropertyGet));
            // Any property will do here, since a gone object is refused before the property
            // matters.
            const ErrorCode answer = Scripting::AccessProperty(object, MakeScriptID("Qssn"), request.get());
            EXPECT_EQ(answer == kScriptObjectGoneError, c.gone) << answer;
        }
        EXPECT_EQ(addressed(m), c.gone ? "none none" : c.addresses);
        // The later story and table get new UIDs, even where the case deleted the earlier ones.
        EXPECT_NE(later.story, m.story);
        EXPECT_NE(later.table, m.table);
        // Clearing the history keeps one case's Undo from reaching steps made by an earlier case.
        CmdUtils::ClearHistory(db);
    }
    DocumentUtils::CloseDocument(doc);
}

} // namespace
