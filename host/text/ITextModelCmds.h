#pragma once
#include "ICommand.h"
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
};
