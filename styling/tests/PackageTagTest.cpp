/*
 * Checks the package tag, a library name and an item name kept on a page item through
 * IGildenPersistInfo. The tests cover the command that sets it, saving and copying, items that
 * cannot carry it, the two script properties that read and write it, and a table frame's pass
 * factory and target. SetTag fills the command's data with both names and processes it on one
 * item. Property sends a get or put request through the scripting host and returns the text it
 * read. The database's pre-dirty count shows whether a command changed anything.
 */
#include "TempFolder.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "CommandJournal.h"
#include "HostFactories.h"
#include "IScript.h"
#include "ScriptData.h"
#include "ScriptRequestData.h"
#include "Scripting.h"
#include "IHierarchy.h"
#include "PersistUtils.h"
#include "IGildenPersistInfo.h"
#include "IQvCreateCmd2PassStyle.h"
#include "IQvGildensTarget.h"
#include "ISetGildenCmdData.h"
#include "PageItemUtils.h"
#include "StylingTestSupport.h"

#include <cstdio>
#include <unistd.h>

namespace {

class PackageTagTest : public StylingTest
{
protected:
    UIDRef NewFrame()
    {
        // A text frame holding one character. The frame can carry a tag, but its child content
        // item cannot.
        return PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(fDb), PMRectUtils::Make(0, 0, 100, 50), W("x"));
    }
    InterfacePtr<IGildenPersistInfo> Tag(const UIDRef& item) { return InterfacePtr<IGildenPersistInfo>(item); }
    /// Processes the tag command on an item; its result.
    ErrorCode SetTag(const UIDRef& item, const char* library, const char* name)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetGildenPersistInfoCmdBoss)));
        EXPECT_TRUE(cmd);
        // The EXPECT above records the failure, and returning kFailure keeps the test from using a
        // null command.
        if (!cmd)
            return kFailure;
        InterfacePtr<ISetGildenCmdData> data(cmd, PMIID(IID_ISETGILDENCMDDATA));
        EXPECT_TRUE(data);
        data->SetLibraryName(PMString(W(library)));
        data->SetItemName(PMString(W(name)));
        cmd->SetItemList(UIDList(item));
        return CmdUtils::ProcessCommand(cmd);
    }
};

TEST_F(PackageTagTest, TagCommandWritesBothNamesAsOneUndoStepAndOnlyChangesWhatDiffers)
{
    const UIDRef frame = NewFrame();
    CmdUtils::ClearHistory(fDb);
    InterfacePtr<IGildenPersistInfo> tag = Tag(frame);
    ASSERT_TRUE(tag) << "frames can be tagged";
    EXPECT_EQ(tag->GetLibraryName(), PMString(""));
    EXPECT_EQ(tag->GetItemName(), PMString(""));

    // The count is compared before and after each write to see whether the write changed the
    // document.
    const int32 before = fDb->GetPreDirtyCount();
    ASSERT_EQ(SetTag(frame, "Kit", "Card"), kSuccess);
    EXPECT_EQ(tag->GetLibraryName(), PMString("Kit"));
    EXPECT_EQ(tag->GetItemName(), PMString("Card"));
    const int32 afterFirst = fDb->GetPreDirtyCount();
    EXPECT_GT(afterFirst, before);
    EXPECT_EQ(CmdUtils::GetUndoName(fDb), PMString("SetGildensCmdNameKey"));

    ASSERT_EQ(SetTag(frame, "Kit", "Card"), kSuccess);
    EXPECT_EQ(fDb->GetPreDirtyCount(), afterFirst) << "the same names change nothing";

    ASSERT_EQ(SetTag(frame, "Kit", "Other"), kSuccess);
    EXPECT_EQ(tag->GetItemName(), PMString("Other"));
    // One undo takes back only the last change of names.
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_EQ(tag->GetItemName(), PMString("Card"));
    EXPECT_EQ(tag->GetLibraryName(), PMString("Kit"));
}

TEST_F(PackageTagTest, TagIsSavedWithTheDocumentAndComesWithCopies)
{
    const UIDRef frame = NewFrame();
    // The library name contains non-ASCII UTF-8 bytes, to check that such text survives saving.
    ASSERT_EQ(SetTag(frame, "Kit \xC3\xA9", "Card"), kSuccess);

    testkit::TempFolder folder("qvtag");
    const IDFile file(folder.File("tagged.pgdoc"));
    ASSERT_EQ(DocumentUtils::SaveDocument(fDoc, file), kSuccess);
    InterfacePtr<IDocument> reopened(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(reopened);
    // The frame keeps its UID in the reopened document, so the same UID finds its tag there.
    InterfacePtr<IGildenPersistInfo> tag(::GetDataBase(reopened), frame.GetUID(), PMIID(IID_IGILDENPERSISTINFO));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->GetLibraryName(), PMString(W("Kit \xC3\xA9")));
    EXPECT_EQ(tag->GetItemName(), PMString("Card"));
    DocumentUtils::CloseDocument(reopened);

    UIDList copies(fDb);
    // Copying the frame carries its tag over to the copy.
    ASSERT_EQ(PageItemUtils::CopyPageItems(UIDList(frame), PageItemUtils::GetDocumentRoot(fDb), copies), kSuccess);
    EXPECT_EQ(Tag(copies.GetRef(0))->GetItemName(), PMString("Card"));
}

TEST_F(PackageTagTest, ItemsThatCannotBeTaggedAreLeftAloneWithoutError)
{
    const UIDRef frame = NewFrame();
    InterfacePtr<IHierarchy> hier(frame);
    ASSERT_TRUE(hier);
    const UIDRef content(fDb, hier->GetChildUID(0)); // the frame's multi-column item
    ASSERT_FALSE(Tag(content));
    const int32 before = fDb->GetPreDirtyCount();
    // The command succeeds on an item without the tag interface, and the unchanged count shows
    // that nothing was written.
    EXPECT_EQ(SetTag(content, "Kit", "Card"), kSuccess);
    EXPECT_EQ(fDb->GetPreDirtyCount(), before);
}

/// A property request on a page item through the host's script manager; the value read, for a get.
std::string Property(const UIDRef& item, const char (&name)[5], const char* put = nullptr, ErrorCode* result = nullptr)
{
    // The request kind follows put. With a value, it is a put carrying that text under the
    // property's ID; without one, it is a get.
    InterfacePtr<IScript> object(item, PMIID(IID_ISCRIPT));
    InterfacePtr<ScriptRequestData> request(
        ScriptRequestData::Create(put ? ScriptRequestData::kPropertyPut : ScriptRequestData::kPropertyGet));
    if (put) {
        ScriptData value;
        value.SetPMString(PMString(W(put)));
        request->SetRequestData(MakeScriptID(name), value);
    }
    const ErrorCode error = Scripting::AccessProperty(object, MakeScriptID(name), request);
    if (result)
        *result = error;
    ScriptID id;
    ScriptData reply;
    PMString text;
    // Only a get reads the reply, taken from the first return datum. A put, or a get with no
    // reply, returns an empty string.
    if (!put && request->GetReturnData(0, id, reply))
        reply.GetPMString(text);
    return text.AsWide().GetUTF8String();
}

TEST_F(PackageTagTest, ScriptPropertiesReadAndWriteTheTagThroughTheTagCommand)
{
    // static_assert needs a constant expression, so MakeScriptID is evaluated at compile time
    // here.
    static_assert(MakeScriptID("Qssn").Get() == 0x5173736E && MakeScriptID("Qlin").Get() == 0x516C696E, "numbers");
    const UIDRef frame = NewFrame();
    CmdUtils::ClearHistory(fDb);
    EXPECT_EQ(Property(frame, "Qssn"), "");
    EXPECT_EQ(Property(frame, "Qlin"), "");
    ASSERT_EQ(SetTag(frame, "Kit", "Card"), kSuccess);
    CmdUtils::ClearHistory(fDb);

    ErrorCode result = kFailure;
    // The put goes through the tag command, so it leaves one undo step and keeps the item name as
    // it was.
    Property(frame, "Qssn", "Other kit", &result);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(Property(frame, "Qssn"), "Other kit");
    EXPECT_EQ(Property(frame, "Qlin"), "Card") << "the other name stays";
    EXPECT_EQ(CmdUtils::CountUndoSteps(fDb), 1);
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_EQ(Property(frame, "Qssn"), "Kit");

    testkit::CommandJournal journal;
    const int32 dirty = fDb->GetPreDirtyCount();
    Property(frame, "Qlin", "Card", &result);
    EXPECT_EQ(journal.Count(ClassID(kSetGildenPersistInfoCmdBoss)), 1) << "the command runs";
    EXPECT_EQ(fDb->GetPreDirtyCount(), dirty) << "and changes nothing";

    // A page item that carries no tag reads empty names and ignores writes.
    InterfacePtr<IHierarchy> hier(frame);
    const UIDRef content(fDb, hier->GetChildUID(0));
    EXPECT_EQ(Property(content, "Qssn"), "");
    // The content item has no tag, so the write reports success and no tag command joins the
    // journal.
    Property(content, "Qlin", "x", &result);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(journal.Count(ClassID(kSetGildenPersistInfoCmdBoss)), 1);
}

TEST_F(PackageTagTest, TableFrameFactoryMakesANewTablePassCommandEachTimeAndNamesItself)
{
    // A boss standing for the table frame, with the two implementations the resources put there.
    const uint32 kTableFrameLike = 0x7E352;
    // The class gets three interfaces: a hierarchy, the table frame's pass factory, and the target
    // that names the frame.
    HostFactories::DefineClass(kTableFrameLike, "kTableFrameLikeBoss",
                               {{IID_IHIERARCHY, kHierarchyImpl},
                                {IID_IQVCREATECMD2PASSSTYLE, kTF_CreateCmd2PassStyleImpl},
                                {IID_IQVGILDENSTARGET, kTableFrameGildensTargetImpl}});
    // The pass command class is defined here only if nothing has defined it yet, with a delete
    // command implementation behind its ICommand.
    if (!ObjectModel::Instance().IsClassDefined(ClassID(kPassTableStylesCmdBoss)))
        HostFactories::DefineClass(kPassTableStylesCmdBoss, "PassTableStylesCmdBoss", {{IID_ICOMMAND, kDeleteCmdImpl}});
    const UID uid = fDb->NewUID(ClassID(kTableFrameLike));
    InterfacePtr<IQvCreateCmd2PassStyle> factory(fDb, uid, PMIID(IID_IQVCREATECMD2PASSSTYLE));
    ASSERT_TRUE(factory);
    InterfacePtr<ICommand> first(factory->CreatePassStyleCmd(UIDRef(fDb, uid)));
    // An empty UIDRef still gets a command, and a new one distinct from the first.
    InterfacePtr<ICommand> second(factory->CreatePassStyleCmd(UIDRef()));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second) << "the target does not matter";
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetCommandState(), ICommand::kNotDone);

    InterfacePtr<IQvGildensTarget> target(fDb, uid, PMIID(IID_IQVGILDENSTARGET));
    ASSERT_TRUE(target);
    // The target names the frame it sits on.
    EXPECT_EQ(target->GetTargetRef(), UIDRef(fDb, uid));
}

} // namespace
