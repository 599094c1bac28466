#pragma once
#include "IStyleInfo.h"
#include "K2Vector.h"

/// The styles of a document, by kind (on the document's workspace, persistent). Each kind has a default
/// style, made with the first style of the kind: text, tables and cells without a style of their own
/// show it.
class IStyleTable : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTYLETABLE);

    /// The default style of a kind; kInvalidUID before the kind has styles.
    virtual UID GetDefaultStyle(StyleKind kind) const = 0;
    virtual int32 CountStyles(StyleKind kind) const = 0;
    /// The styles of a kind in the order they were made (the default first).
    virtual UID GetNthStyle(StyleKind kind, int32 n) const = 0;
    /// The style of a kind with a name; kInvalidUID when there is none.
    virtual UID FindByName(StyleKind kind, const PMString& name) const = 0;

    /// Host use: lists a new style (the first of a kind becomes its default).
    virtual void AddStyle(StyleKind kind, UID style) = 0;
};
