#pragma once
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "LibraryIDs.h"
#include "PMString.h"
#include "QvStylingID.h"

class ILibrary;

/// Data of the reapply command: the tag to match (library name, item name) and the package to apply (codes,
/// library items and the library, which is borrowed and must outlive the command's processing).
class IReapplyGildenCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IREAPPLYGILDENCMDDATA);

    virtual PMString GetLibraryName() const = 0;
    virtual void SetLibraryName(const PMString& name) = 0;
    virtual PMString GetItemName() const = 0;
    virtual void SetItemName(const PMString& name) = 0;
    virtual K2Vector<int32> GetAttributeCodes() const = 0;
    virtual void SetAttributeCodes(const K2Vector<int32>& codes) = 0;
    virtual K2Vector<LibraryAssetID> GetAssetIDs() const = 0;
    virtual void SetAssetIDs(const K2Vector<LibraryAssetID>& ids) = 0;
    virtual ILibrary* GetLibrary() const = 0;
    virtual void SetLibrary(ILibrary* library) = 0;
};
