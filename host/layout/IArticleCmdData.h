#pragma once
#include "LayoutIDs.h"
#include "PMString.h"
#include "UIDList.h"

/// Data of the article commands: the new article's name, and the page items to add or remove.
class IArticleCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IARTICLECMDDATA);

    virtual void SetName(const PMString& name) = 0;
    virtual PMString GetName() const = 0;
    virtual void SetMembers(const UIDList& items) = 0;
    virtual const UIDList& GetMembers() const = 0;
};
