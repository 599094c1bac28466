#pragma once
#include "IScript.h"
#include "ITextModel.h"
#include "UIDRef.h"

enum : uint32 {
    IID_ITEXTSCRIPTUTILS = 0x28C,
    /// A script object that addresses text (ITextScriptTarget).
    IID_ITEXTSCRIPTTARGET = 0x68,
    kTextScriptUtilsImpl = 0x6F,
};

/// The script type of text objects ("ctxt").
constexpr uint32 kTextScriptObjectType = 0x63747874;

/// What a text script object addresses: a range of a story.
class ITextScriptTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTSCRIPTTARGET);

    /// The story; gNull once its document was closed.
    virtual UIDRef GetStory() const = 0;
    virtual int32 GetStart() const = 0;
    virtual int32 GetEnd() const = 0;
};

/// The text of script objects (on the utilities boss).
class ITextScriptUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTSCRIPTUTILS);

    /// The story a script object addresses (one reference); null when it addresses no text.
    virtual ITextModel* QueryTextModel(IScript* object) const = 0;
    /// The range a script object addresses: start and end (one past the last character); false when it
    /// addresses no text.
    virtual bool16 GetTextRange(IScript* object, int32& start, int32& end) const = 0;
    /// A new text script object for a range of a story (one reference).
    virtual IScript* CreateTextScriptObject(const UIDRef& story, int32 start, int32 end) const = 0;
};
