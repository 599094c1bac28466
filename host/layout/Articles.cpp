/*
 * Keeps a document's articles as persistent objects and changes them only through commands.
 * ArticleUtils fills an article command's data and item list, then processes it through Process.
 * The command's Do checks that data, reads its target from the item list and edits an Article or
 * the ArticleList, each of which saves a UID list with the document. NewArticleCmd replaces its
 * item list with the new article so the caller can read it back, and one implementation,
 * ArticleMembersCmd, serves both the add and the remove boss. RegisterArticles binds everything at
 * host start and adds the article list to documents and the group-member view to groups.
 */
#include "ArticleUtils.h"
#include "BossObject.h"
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "Command.h"
#include "DocumentIDs.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IArticleCmdData.h"
#include "IDocument.h"
#include "IHierarchy.h"
#include "IPMStream.h"
#include "IPageItemTypeUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "PersistentUIDList.h"

namespace {

// A persistent article holds its name and its member UIDs as they were added; each read filters
// out UIDs the database no longer holds.
class Article : public CPMUnknown<IArticle>
{
public:
    explicit Article(IPMUnknown* boss) : CPMUnknown<IArticle>(boss) {}

    PMString GetName() const override { return fName; }
    // Counts only live members, so the count drops while a member is deleted and rises again when
    // an undo restores it.
    int32 GetMemberCount() const override { return static_cast<int32>(Live().size()); }
    UID GetNthMemberUID(int32 index) const override
    {
        // Indexes run over live members only: with members A, B and C where B is deleted, index 1
        // gives C.
        const std::vector<UID> live = Live();
        return index >= 0 && index < static_cast<int32>(live.size()) ? live[static_cast<size_t>(index)] : kInvalidUID;
    }
    void SetName(const PMString& name) override
    {
        // An unchanged name returns before PreDirty, so setting the same name does not mark the
        // article changed.
        if (name == fName)
            return;
        PreDirty();
        fName = name;
    }
    void AddMember(UID item) override { fMembers.Append(*this, item); }
    void RemoveMember(UID item) override { fMembers.Remove(*this, item); }

    // One function both writes and reads the name and then the members, so the two directions keep
    // the same order.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fName.ReadWrite(s);
        fMembers.ReadWrite(s);
    }

private:
    /// The members that exist now.
    std::vector<UID> Live() const
    {
        IDataBase* db = ::GetDataBase(this);
        std::vector<UID> live;
        // Without a database no UID counts as valid, so the list comes back empty.
        for (UID uid : fMembers.UIDs())
            if (db && db->IsValidUID(uid))
                live.push_back(uid);
        return live;
    }

    PMString fName;
    PersistentUIDList fMembers;
};

// Holds the document's article UIDs in the order they were appended, saved through ReadWrite.
class ArticleList : public CPMUnknown<IArticleList>
{
public:
    explicit ArticleList(IPMUnknown* boss) : CPMUnknown<IArticleList>(boss) {}

    int32 GetArticleCount() const override { return fArticles.Length(); }
    UID GetNthArticleUID(int32 index) const override { return fArticles.At(index); }
    void AppendArticle(UID article) override { fArticles.Append(*this, article); }

    void ReadWrite(IPMStream* s, ImplementationID) { fArticles.ReadWrite(s); }

private:
    PersistentUIDList fArticles;
};

/// A group's members as an article member's: its children in the page-item tree, read anew on every call.
class ArticleGroupMember : public CPMUnknown<IArticleGroupMember>
{
public:
    explicit ArticleGroupMember(IPMUnknown* boss) : CPMUnknown<IArticleGroupMember>(boss) {}

    int32 GetChildCount() const override
    {
        InterfacePtr<IHierarchy> node(this, PMIID(IID_IHIERARCHY));
        return node ? node->GetChildCount() : 0;
    }
    UID GetNthChildUID(int32 index) const override
    {
        InterfacePtr<IHierarchy> node(this, PMIID(IID_IHIERARCHY));
        return node ? node->GetChildUID(index) : kInvalidUID;
    }
};

// Holds a command's parameters, which Process fills before the command runs; SetMembers stores its
// own copy of the list.
class ArticleCmdData : public CPMUnknown<IArticleCmdData>
{
public:
    explicit ArticleCmdData(IPMUnknown* boss) : CPMUnknown<IArticleCmdData>(boss) {}

    void SetName(const PMString& name) override { fName = name; }
    PMString GetName() const override { return fName; }
    void SetMembers(const UIDList& items) override { fMembers = items; }
    const UIDList& GetMembers() const override { return fMembers; }

private:
    PMString fName;
    UIDList fMembers;
};

/// True when every item is a page item of the database.
bool AllPageItems(IDataBase* db, const UIDList& items)
{
    InterfacePtr<IPageItemTypeUtils> kinds(UtilsBoss::QueryUtils<IPageItemTypeUtils>());
    // An empty list passes whatever its database, so an article can be made or extended with no
    // members. A non-empty list must share the target's database, and every list fails without the
    // type utilities.
    if (!kinds || (!items.IsEmpty() && items.GetDataBase() != db))
        return false;
    for (int32 i = 0; i < items.Length(); ++i)
        if (!kinds->IsPageItem(items.GetRef(i)))
            return false;
    return true;
}

/// Makes an article in the item list's document from the data; the item list then names the article.
class NewArticleCmd : public Command
{
public:
    explicit NewArticleCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IArticleCmdData> data(this, PMIID(IID_IARTICLECMDDATA));
        // The item list names the document when the command starts, and Do replaces it with the
        // article at the end.
        const UIDRef docRef = fItemList.GetRef(0);
        InterfacePtr<IArticleList> articles(docRef, PMIID(IID_IARTICLELIST));
        IDataBase* db = docRef.GetDataBase();
        // An empty name, a list from another database or an item that is no page item fails the
        // command before any UID is made, so nothing changes.
        if (!data || !articles || data->GetName().empty() || !AllPageItems(db, data->GetMembers()))
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        const UID uid = db->NewUID(ClassID(kArticleBoss));
        InterfacePtr<IArticle> article(db, uid, PMIID(IID_IARTICLE));
        if (!article)
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        article->SetName(data->GetName());
        // Members are added in list order, which becomes the article's reading order.
        for (int32 i = 0; i < data->GetMembers().Length(); ++i)
            article->AddMember(data->GetMembers()[i]);
        // The article is listed only after it holds its name and members.
        articles->AppendArticle(uid);
        // Process reads the new article from here after success.
        fItemList = UIDList(UIDRef(db, uid));
    }
    // Gives the command's name, which is not translated.
    PMString* CreateName() override { return new PMString("New Article", PMString::kDontTranslateDuringCall); }
};

/// Adds the data's items to, or removes them from, the article of the item list (by the command's class).
class ArticleMembersCmd : public Command
{
public:
    explicit ArticleMembersCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IArticleCmdData> data(this, PMIID(IID_IARTICLECMDDATA));
        const UIDRef articleRef = fItemList.GetRef(0);
        InterfacePtr<IArticle> article(articleRef, PMIID(IID_IARTICLE));
        // Both the add and the remove boss bind this implementation, and the boss class picks the
        // direction.
        const bool adding = BossObject::FromInterface(this)->GetClass() == ClassID(kAddArticleMembersCmdBoss);
        // Only adding checks the items against the article's database. Removal takes any list,
        // while an add with a list from another document fails before any member is added.
        if (!data || !article || (adding && !AllPageItems(articleRef.GetDataBase(), data->GetMembers())))
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        const UIDList& items = data->GetMembers();
        for (int32 i = 0; i < items.Length(); ++i) {
            if (adding)
                article->AddMember(items[i]);
            else
                article->RemoveMember(items[i]);
        }
    }
    PMString* CreateName() override
    {
        return new PMString("Article Members", PMString::kDontTranslateDuringCall);
    }
};

void RegisterArticles()
{
    using namespace HostFactories;
    RegisterPersistent<Article>(kArticleImpl);
    RegisterPersistent<ArticleList>(kArticleListImpl);
    Register<ArticleGroupMember>(kArticleGroupMemberImpl);
    Register<ArticleCmdData>(kArticleCmdDataImpl);
    Register<NewArticleCmd>(kNewArticleCmdImpl);
    Register<ArticleMembersCmd>(kArticleMembersCmdImpl);
    // The article boss gets IArticle only; each command boss pairs its command with the shared
    // data implementation.
    DefineClass(kArticleBoss, "kArticleBoss", {{IID_IARTICLE, kArticleImpl}});
    DefineClass(kNewArticleCmdBoss, "kNewArticleCmdBoss",
                {{IID_ICOMMAND, kNewArticleCmdImpl}, {IID_IARTICLECMDDATA, kArticleCmdDataImpl}});
    DefineClass(kAddArticleMembersCmdBoss, "kAddArticleMembersCmdBoss",
                {{IID_ICOMMAND, kArticleMembersCmdImpl}, {IID_IARTICLECMDDATA, kArticleCmdDataImpl}});
    DefineClass(kRemoveArticleMembersCmdBoss, "kRemoveArticleMembersCmdBoss",
                {{IID_ICOMMAND, kArticleMembersCmdImpl}, {IID_IARTICLECMDDATA, kArticleCmdDataImpl}});
    ObjectModel& om = ObjectModel::Instance();
    // Adds the article list to every document and the group-member view to every group.
    om.AddInterfaceToClass(ClassID(kDocBoss), PMIID(IID_IARTICLELIST), ImplementationID(kArticleListImpl));
    om.AddInterfaceToClass(ClassID(kGroupItemBoss), PMIID(IID_IARTICLEGROUPMEMBER),
                           ImplementationID(kArticleGroupMemberImpl));
}

// Runs during static initialisation, so RegisterArticles is queued before the host starts; the
// flag itself is not read.
const bool gHooked = HostStartHooks::Add(&RegisterArticles);

/// Processes an article command on a target with the data's items (and name).
ErrorCode Process(ClassID cls, const UIDRef& target, const PMString& name, const UIDList& items, UIDRef* made)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
    InterfacePtr<IArticleCmdData> data(cmd, PMIID(IID_IARTICLECMDDATA));
    // A target without a database fails before anything is set, so AddMembers on gNull returns
    // kFailure.
    if (!cmd || !data || !target.GetDataBase())
        return kFailure;
    data->SetName(name);
    data->SetMembers(items);
    // The target goes in as a one-item list, which each Do reads as GetRef(0).
    cmd->SetItemList(UIDList(target));
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    // Only CreateArticle passes made; it gets the article the command left in its item list.
    if (result == kSuccess && made)
        *made = cmd->GetItemList()->GetRef(0);
    return result;
}

} // namespace

namespace ArticleUtils {

UIDRef CreateArticle(IDocument* document, const PMString& name, const UIDList& members)
{
    UIDRef made;
    // A document without a database yields a null target, which Process rejects.
    return Process(ClassID(kNewArticleCmdBoss), ::GetUIDRef(document), name, members, &made) == kSuccess
               ? made
               : UIDRef::gNull;
}

ErrorCode AddMembers(const UIDRef& article, const UIDList& items)
{
    // The member commands ignore the name, so an empty one is passed.
    return Process(ClassID(kAddArticleMembersCmdBoss), article, PMString(), items, nullptr);
}

ErrorCode RemoveMembers(const UIDRef& article, const UIDList& items)
{
    return Process(ClassID(kRemoveArticleMembersCmdBoss), article, PMString(), items, nullptr);
}

} // namespace ArticleUtils
