#pragma once
#include "UIDList.h"

/// The host articles that hold page items, and their members. Log lines name these operations after the
/// classes QvPagemontArticleUtils and PagemontArticleUtils.
namespace ArticleMembers {

/// The first page item of the text thread that the item's text belongs to; the item itself when none.
UIDRef GetFirstSplineOfThread(const UIDRef& item);
/// The articles that hold the item (through the first page item of its thread), in article order; with
/// firstOnly the search stops at the first.
K2Vector<UID> GetArticleUID(const UIDRef& item, bool16 firstOnly);
/// Whether an item is among a member's own members, at any depth.
bool16 SearchItemInArticle(const UIDRef& member, UID item);
/// Appends an article's members (groups replaced by their leaves; the groups too when asked); the list's
/// length.
int32 GetMembersOfPagemontArticle(const UIDRef& article, const bool16& includeGroups, UIDList& members);
/// Appends one member, or the leaves of a member that has members.
void AddChildGroupsAndSplines(const UIDRef& member, const bool16& includeGroups, UIDList& members);
/// Widens targets by the members of the articles that hold them, when the session carries interface
/// 0x49331 of the plug-in that keeps text types.
void AddArticleMembers(UIDList& targets);

} // namespace ArticleMembers
