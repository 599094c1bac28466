#pragma once
#include "WideString.h"

class IPMStream;

/// The text type of a page item or element: a name that another plug-in gives, and a flag. Items of
/// the same type name belong together when a package is applied; "Undefined" means the item has none.
class QvTextType
{
public:
    QvTextType();
    QvTextType(const WideString& name, bool16 flag);
    QvTextType(const QvTextType& other);
    virtual ~QvTextType();

    virtual void SetTextType(const WideString& name, bool16 flag);
    virtual const WideString& GetName() const;
    virtual bool16 GetFlag() const;
    /// The name in the wide string's stream form, then the flag.
    virtual void ReadWrite(IPMStream* stream);

    virtual QvTextType& operator=(const QvTextType& other);
    /// Same name and same flag.
    virtual bool operator==(const QvTextType& other) const;
    /// Both parts below the other's: the name and the flag.
    virtual bool operator<(const QvTextType& other) const;
    /// Both parts above the other's.
    virtual bool operator>(const QvTextType& other) const;

    /// ("Undefined", false): the type of an item that has none.
    static QvTextType Undefined();
    /// Whether a type name means no type: "Undefined" in any case.
    static bool IsUndefinedName(const WideString& name);

private:
    WideString fName;
    bool16 fFlag;
};
