#pragma once
#include "GraphicIDs.h"
#include "PMString.h"

/// The export options of a page item (alternative text, tagged PDF, EPUB and HTML), by setting. The
/// setters change the item directly (run them inside a command to make them undoable); a setting of
/// another type is refused (false).
class IExportOptions : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IEXPORTOPTIONS);

    enum Type : int32 { kBool, kInt32, kReal, kString, kStringPair };
    enum Setting : int32 {
        // Alternative text
        kAltTextSource, kAltText,
        // Tagged PDF
        kPDFTagType, kActualTextSource, kActualText,
        // EPUB and HTML, in the host's order
        kEpubUseCustomSize, kEpubCustomWidth, kEpubSizeKind, kEpubResolution, kEpubFormat, kEpubQuality,
        kEpubUseCustomLayout, kEpubPreserveAppearance, kEpubAlignment, kEpubSpaceBeforeKind, kEpubSpaceBefore,
        kEpubSpaceAfter, kEpubInsertPageBreak, kEpubPageBreakKind, kEpubCustomImageConversion, kEpubImageAltText,
        kEpubClassName, kEpubCustomStyle, kEpubPalette, kEpubInterlace,
        kSettingCount
    };
    struct Value
    {
        Type type = kInt32;
        bool16 b = kFalse;
        int32 i = 0;
        PMReal r = 0;
        PMString s1, s2;
    };

    virtual Value Get(Setting setting) const = 0;
    virtual bool16 Set(Setting setting, const Value& value) = 0;

    bool16 GetBool(Setting s) const { return Get(s).b; }
    int32 GetInt32(Setting s) const { return Get(s).i; }
    PMReal GetReal(Setting s) const { return Get(s).r; }
    PMString GetString(Setting s) const { return Get(s).s1; }
    void GetStrings(Setting s, PMString& first, PMString& second) const
    {
        const Value v = Get(s);
        first = v.s1;
        second = v.s2;
    }
    bool16 SetBool(Setting s, bool16 b) { return Set(s, Make(kBool, [b](Value& v) { v.b = b; })); }
    bool16 SetInt32(Setting s, int32 i) { return Set(s, Make(kInt32, [i](Value& v) { v.i = i; })); }
    bool16 SetReal(Setting s, PMReal r) { return Set(s, Make(kReal, [r](Value& v) { v.r = r; })); }
    bool16 SetString(Setting s, const PMString& t) { return Set(s, Make(kString, [&t](Value& v) { v.s1 = t; })); }
    bool16 SetStrings(Setting s, const PMString& a, const PMString& b)
    {
        return Set(s, Make(kStringPair, [&](Value& v) {
            v.s1 = a;
            v.s2 = b;
        }));
    }

private:
    template <class F>
    static Value Make(Type t, F fill)
    {
        Value v;
        v.type = t;
        fill(v);
        return v;
    }
};
