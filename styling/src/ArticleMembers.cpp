/*
 * Finds the host articles that hold a page item, lists their members, and widens a target list by
 * those members. GetArticleUID moves the item to the first page item of its text thread, then
 * scans the root article list and matches each article member either directly or through Search,
 * which descends nested group members. GetMembersOfPagemontArticle flattens each member through
 * AddMember, which descends groups and appends leaves (and the groups themselves when asked)
 * without duplicates. AddArticleMembers combines these, but only when the session exposes the
 * widening interface. Search and AddMember both stop descending at kMaxDepth levels, and every
 * operation logs its entry and result at trace level inside an indented block.
 */
#include "ArticleMembers.h"

#include "IArticle.h"
#include "IArticleGroupMember.h"
#include "IArticleList.h"
#include "IDataBase.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "ISession.h"
#include "ITextModel.h"
#include "ITextUtils.h"
#include "InterfacePtr.h"
#include "LogLine.h"
#include "PersistUtils.h"
#include "StylingLog.h"
#include "TextTypes.h"

namespace ArticleMembers {

namespace {
/// The other plug-in's session interface that switches article widening on.
constexpr uint32 kArticleWideningIID = 0x49331;
/// Article groups nest no deeper in a sound document.
constexpr int32 kMaxDepth = 256;

const char* Flag(bool16 b)
{
    return b ? "true" : "false";
}

int Num(UID uid)
{
    return static_cast<int>(uid.Get());
}

// Depth-first search of the member's children. It is true when a child is the item, or when a
// child that is itself a group member holds the item below it. The search stops at the first hit.
// At depth kMaxDepth no children are visited, so the recursion ends there with kFalse.
bool16 Search(const UIDRef& member, UID item, int32 depth)
{
    LogLine("default", kQvLogTrace, "<QvPagemontArticleUtils::SearchItemInArticle> Item to search:[%d]", Num(item));
    bool16 found = kFalse;
    {
        StylingLog::Indent indent;
        InterfacePtr<IArticleGroupMember> group(member, PMIID(IID_IARTICLEGROUPMEMBER));
        // A member without IArticleGroupMember has no children to search, so the result is kFalse.
        for (int32 i = 0; group && !found && depth < kMaxDepth && i < group->GetChildCount(); ++i) {
            const UIDRef child(member.GetDataBase(), group->GetNthChildUID(i));
            InterfacePtr<IArticleGroupMember> childGroup(child, PMIID(IID_IARTICLEGROUPMEMBER));
            // The identity test runs before the recursion. A non-group child that is not the item
            // is passed over without any query below it.
            found = child.GetUID() == item || (childGroup && Search(child, item, depth + 1));
        }
    }
    LogLine("default", kQvLogTrace, "</QvPagemontArticleUtils::SearchItemInArticle> bFoundItem is:[%s]", Flag(found));
    return found;
}

// A group member is appended only when includeGroups is set, and its children are always
// descended. Any other member is appended as a leaf. The Contains checks stop this call from
// adding a second copy, but entries already in the list stay as they were. At depth kMaxDepth a
// group's own UID can still be appended, but its children are not visited.
void AddMember(const UIDRef& member, const bool16& includeGroups, UIDList& members, int32 depth)
{
    LogLine("default", kQvLogTrace,
            "<QvPagemontArticleUtils::AddChildGroupsAndSplines> Passed Item:[%d], Including Groups:[%s], "
            "Number of members:[%d]",
            Num(member.GetUID()), Flag(includeGroups), members.Length());
    {
        StylingLog::Indent indent;
        InterfacePtr<IArticleGroupMember> group(member, PMIID(IID_IARTICLEGROUPMEMBER));
        if (group) {
            if (includeGroups && !members.Contains(member.GetUID()))
                members.Append(member.GetUID());
            for (int32 i = 0; depth < kMaxDepth && i < group->GetChildCount(); ++i)
                AddMember(UIDRef(member.GetDataBase(), group->GetNthChildUID(i)), includeGroups, members, depth + 1);
        } else if (!members.Contains(member.GetUID())) {
            members.Append(member.GetUID());
        }
    }
    LogLine("default", kQvLogTrace, "<QvPagemontArticleUtils::AddChildGroupsAndSplines> Number of members:[%d]",
            members.Length());
}
} // namespace

// Follows the chain from the item to its first hierarchy child, then to that child's multi-column
// text frame, its story, and the story's first page item. If any link is missing, the item itself
// is returned. For example, an item whose first child has no text frame comes back unchanged.
UIDRef GetFirstSplineOfThread(const UIDRef& item)
{
    LogLine("default", kQvLogTrace, "<QvPagemontArticleUtils::GetFirstSplineOfThread> Passed Spline:[%d]",
            Num(item.GetUID()));
    UIDRef result = item;
    {
        StylingLog::Indent indent;
        InterfacePtr<IHierarchy> hier(item, PMIID(IID_IHIERARCHY));
        InterfacePtr<IHierarchy> child(hier && hier->GetChildCount() > 0 ? hier->QueryChild(0) : nullptr);
        InterfacePtr<IMultiColumnTextFrame> frame(child, PMIID(IID_IMULTICOLUMNTEXTFRAME));
        InterfacePtr<ITextModel> story(frame ? UIDRef(item.GetDataBase(), frame->GetTextModelUID()) : UIDRef(),
                                       PMIID(IID_ITEXTMODEL));
        InterfacePtr<ITextUtils> text(UtilsBoss::QueryUtils<ITextUtils>());
        if (story && text) {
            const UIDRef first = text->GetFirstPageItemOfStory(::GetUIDRef(story));
            // An empty UIDRef from the text utilities means no first item was found, so the item
            // is kept.
            if (first != UIDRef())
                result = first;
        }
    }
    LogLine("default", kQvLogTrace, "<QvPagemontArticleUtils::GetFirstSplineOfThread> Found Spline:[%d]",
            Num(result.GetUID()));
    return result;
}

// The match is made against the first page item of the thread. A later frame of a threaded story
// is therefore found under the article that holds the story's first frame. A null database gives
// an empty result. Each article is added at most once, because the member loop breaks at its first
// match.
K2Vector<UID> GetArticleUID(const UIDRef& item, bool16 firstOnly)
{
    LogLine("default", kQvLogTrace, "<PagemontArticleUtils::GetArticleUID>");
    K2Vector<UID> result;
    IDataBase* db = item.GetDataBase();
    if (db) {
        StylingLog::Indent indent;
        const UID first = GetFirstSplineOfThread(item).GetUID();
        InterfacePtr<IArticleList> articles(db, db->GetRootUID(), PMIID(IID_IARTICLELIST));
        for (int32 a = 0; articles && a < articles->GetArticleCount(); ++a) {
            const UID articleUID = articles->GetNthArticleUID(a);
            // Invalid entries in the article list are skipped rather than queried.
            if (articleUID == kInvalidUID)
                continue;
            InterfacePtr<IArticle> article(db, articleUID, PMIID(IID_IARTICLE));
            for (int32 m = 0; article && m < article->GetMemberCount(); ++m) {
                const UIDRef member(db, article->GetNthMemberUID(m));
                InterfacePtr<IArticleGroupMember> group(member, PMIID(IID_IARTICLEGROUPMEMBER));
                if (member.GetUID() == first || (group && Search(member, first, 0))) {
                    result.push_back(articleUID);
                    break;
                }
            }
            // With firstOnly, the scan ends as soon as one article has been found, so the result
            // holds at most one UID.
            if (firstOnly && result.size() == 1)
                break;
        }
    }
    LogLine("default", kQvLogTrace,
            "</PagemontArticleUtils::GetArticleUID> number of Pagemont Articles that contains the itemRef "
            "whose UID=[%d] is [%d]",
            Num(item.GetUID()), static_cast<int>(result.size()));
    return result;
}

bool16 SearchItemInArticle(const UIDRef& member, UID item)
{
    return Search(member, item, 0);
}

// The count returned is the length of the whole list, so it includes entries the caller had put
// there before the call.
int32 GetMembersOfPagemontArticle(const UIDRef& article, const bool16& includeGroups, UIDList& members)
{
    LogLine("default", kQvLogTrace,
            "<QvPagemontArticleUtils::GetMembersOfPagemontArticle> Passed Pagemont Article:[%d] Including "
            "Groups:[%s]",
            Num(article.GetUID()), Flag(includeGroups));
    {
        StylingLog::Indent indent;
        InterfacePtr<IArticle> object(article, PMIID(IID_IARTICLE));
        for (int32 m = 0; object && m < object->GetMemberCount(); ++m)
            AddMember(UIDRef(article.GetDataBase(), object->GetNthMemberUID(m)), includeGroups, members, 0);
    }
    LogLine("default", kQvLogTrace,
            "<QvPagemontArticleUtils::GetMembersOfPagemontArticle> Number of found members:[%d]", members.Length());
    return members.Length();
}

void AddChildGroupsAndSplines(const UIDRef& member, const bool16& includeGroups, UIDList& members)
{
    AddMember(member, includeGroups, members, 0);
}

void AddArticleMembers(UIDList& targets)
{
    ISession* session = GetExecutionContextSession();
    // The interface is only tested for presence. When it is absent, targets is left untouched, and
    // no group expansion takes place either.
    InterfacePtr<IPMUnknown> widening(session ? session->QueryInterface(PMIID(kArticleWideningIID)) : nullptr);
    if (!widening)
        return;
    // Groups are expanded first so that each leaf item is looked up in the articles on its own.
    UIDList all = TextTypes::ExpandGroups(targets);
    // k starts from the length before any append and counts down. Leaves appended during the loop
    // sit above k and are never looked up themselves, so the widening is a single step. The
    // members of articles that hold newly added items are not followed.
    for (int32 k = all.Length() - 1; k >= 0; --k) {
        for (UID article : GetArticleUID(all.GetRef(k), kFalse)) {
            UIDList members(all.GetDataBase());
            GetMembersOfPagemontArticle(UIDRef(all.GetDataBase(), article), kFalse, members);
            const UIDList leaves = TextTypes::ExpandGroups(members);
            for (int32 i = 0; i < leaves.Length(); ++i)
                if (!all.Contains(leaves[i]))
                    all.Append(leaves[i]);
        }
    }
    // The input is replaced by the expanded list, so any groups in it come back as their leaves.
    targets = all;
}

} // namespace ArticleMembers
