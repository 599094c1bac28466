#pragma once
#include "IArticle.h"
#include "IArticleGroupMember.h"
#include "IArticleList.h"
#include "UIDList.h"

class IDocument;

/// Making articles and changing their members through the article commands (one undo step each).
namespace ArticleUtils {

/// A new article at the end of the document's articles, named and holding page items of the document in
/// the given order; gNull (nothing changes) without a document, with an empty name, or when an item is no
/// page item of the document.
PUBLIC_DECL UIDRef CreateArticle(IDocument* document, const PMString& name, const UIDList& members);
/// Appends page items (those not members yet) to an article; kFailure (nothing changes) when the article
/// is missing or an item is no page item of its document.
PUBLIC_DECL ErrorCode AddMembers(const UIDRef& article, const UIDList& items);
/// Removes members from an article (items that are no members are passed over); kFailure when the
/// article is missing.
PUBLIC_DECL ErrorCode RemoveMembers(const UIDRef& article, const UIDList& items);

} // namespace ArticleUtils
