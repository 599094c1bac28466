#pragma once
#include "AttributeBossList.h"
#include "ICommand.h"
#include "UID.h"
#include "TextIDs.h"
#include "WideString.h"

#include <boost/shared_ptr.hpp>

/// Commands that edit a story's text (on the text model). Each returns a new command (one reference) for
/// CmdUtils::ProcessCommand, or null when the text is missing; the command fails with the text model's
/// error codes.
class ITextModelCmds : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTMODELCMDS);

    virtual ICommand* ReplaceCmd(int32 start, int32 length, const boost::shared_ptr<WideString>& text) const = 0;
    virtual ICommand* InsertCmd(int32 position, const boost::shared_ptr<WideString>& text) const = 0;
    virtual ICommand* DeleteCmd(int32 start, int32 length) const = 0;

    /// Gives a range of a strand (kParaAttrStrandBoss: whole paragraphs; kCharAttrStrandBoss) a style of
    /// the matching kind; kInvalidUID gives the strand's default style. clearConflicting removes the
    /// range's overrides of the classes the style sets, clearAll every override of the range. On the
    /// paragraph strand, keepCharStyles false also gives the range's characters the default character style
    /// without overrides. Fails with kStyleError for a style of another kind or another database.
    virtual ICommand* ApplyStyleCmd(int32 start, int32 length, UID style, ClassID strand, bool16 clearConflicting,
                                    bool16 clearAll, bool16 keepCharStyles) const = 0;
    /// Adds overrides (copies of the list's attributes) to a range of a strand.
    virtual ICommand* ApplyOverridesCmd(int32 start, int32 length, const AttributeBossList& overrides,
                                        ClassID strand) const = 0;
    /// Removes the overrides of the list's classes from a range of a strand.
    virtual ICommand* ClearOverridesCmd(int32 start, int32 length, const AttributeBossList& overrides,
                                        ClassID strand) const = 0;
};
