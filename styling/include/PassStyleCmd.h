#pragma once
#include "Command.h"
#include "QuietPass.h"
#include "UIDRef.h"
#include "K2Vector.h"

class IQvStylingUtils;

/// Base of every pass command of the style-package plug-ins. Do runs the derived command's pass with
/// RunQuietPass: a CQvException or a failed host command ends the pass and not the command, and what
/// already passed stays. A pass command sets no undoability and notifies nothing of its own (its undo comes
/// from the host commands its pass processes); its name is the key it is made with.
class PassStyleCmd : public Command
{
public:
    PassStyleCmd(IPMUnknown* boss, const char* nameKey) : Command(boss), fNameKey(nameKey) {}
    ~PassStyleCmd() override = default;

protected:
    void Do() final
    {
        RunQuietPass([this] { DoPass(); });
    }
    void DoNotify() override {}
    PMString* CreateName() override { return new PMString(fNameKey, PMString::kDontTranslateDuringCall); }

    /// The work of the pass; throws CQvException to end it.
    virtual void DoPass() = 0;

    /// The attribute codes the command was given; throws CQvException when its boss carries no code list.
    K2Vector<int32> PassCodes();
    /// The source the command was given; throws CQvException when its boss carries no source datum.
    UIDRef PassSource();
    /// The engine's utilities (one reference); throws CQvException when the session has none.
    static IQvStylingUtils* QueryStylingUtils();

private:
    const char* fNameKey;
};
