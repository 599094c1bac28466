#pragma once
#include "AttributeBossList.h"
#include "GraphicIDs.h"
#include "K2Vector.h"
#include "PMString.h"
#include "UIDList.h"

/// The object style applied to a page item (on frames and groups).
class IObjectStyleRef : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTSTYLEREF);
    /// The applied style (kInvalidUID when none).
    virtual UID GetAppliedStyle() const = 0;
    /// Host use (commands).
    virtual void SetAppliedStyle(UID style) = 0;
};

/// An object style: its name, the categories of graphic attributes it governs
/// (GraphicAttributeTable::Category) and its graphic attributes.
class IObjectStyleInfo : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTSTYLEINFO);
    virtual PMString GetName() const = 0;
    virtual const K2Vector<int32>& GetCategories() const = 0;
    virtual AttributeBossList GetAttributes() const = 0;
    /// Host use (commands).
    virtual void Set(const PMString& name, const K2Vector<int32>& categories, const AttributeBossList& attrs) = 0;
};

/// The object styles of a document (on its workspace) or library (on its root), by name.
class IObjectStyleList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTSTYLELIST);
    virtual int32 GetStyleCount() const = 0;
    virtual UID GetNthStyleUID(int32 n) const = 0;
    virtual UID FindByName(const PMString& name) const = 0;
    /// Host use (commands).
    virtual void AddStyle(UID style) = 0;
};

/// Object styles of databases (on the utilities boss).
class IObjectStyleUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTSTYLEUTILS);
    /// The object styles of a database (one reference), or null.
    virtual IObjectStyleList* QueryObjectStyles(IDataBase* db) const = 0;
    /// A new style (the undoable create command); kInvalidUID when the name is empty or taken, a category
    /// is unknown or an attribute is no graphic attribute.
    virtual UID CreateObjectStyle(IDataBase* db, const PMString& name, const K2Vector<int32>& categories,
                                  const AttributeBossList& attrs) const = 0;
};

/// Applying object styles (on the utilities boss).
class IObjectStyleApplyUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTSTYLEAPPLYUTILS);
    /// Applies a style of the styles' database to the items with the undoable apply command: for each
    /// category of the list that the style governs, the items take the style's attributes and lose their
    /// own other ones of that category (unless keepOverrides); the items then name the style. Returns the
    /// command's error: kGraphicAttrError when the style is not one of the styles, the items lie in
    /// another database, or an item has no graphic style.
    virtual ErrorCode ApplyObjectStyle(const UIDList& items, const IObjectStyleList* styles, UID style,
                                       const K2Vector<int32>& categories, bool16 keepOverrides) const = 0;
};
