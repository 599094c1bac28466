#pragma once
#include "IPMUnknown.h"
#include "LayoutIDs.h"
#include "UID.h"

/// The articles of a document, in document order (on the document root, kDocBoss).
class IArticleList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IARTICLELIST);

    virtual int32 GetArticleCount() const = 0;
    /// The article at an index (kInvalidUID out of range).
    virtual UID GetNthArticleUID(int32 index) const = 0;

    /// Host use (commands): lists an article at the end (PreDirty).
    virtual void AppendArticle(UID article) = 0;
};
