#include "CCreateCmd2PassStyle.h"
#include "CmdUtils.h"
#include "IQvGildensTarget.h"
#include "ImplementationFactory.h"
#include "PersistUtils.h"

/// The table frame's pass-command factory: a new table pass command.
class TF_CreateCmd2PassStyle : public CCreateCmd2PassStyle
{
public:
    explicit TF_CreateCmd2PassStyle(IPMUnknown* boss) : CCreateCmd2PassStyle(boss) {}

    ICommand* CreatePassStyleCmd(const UIDRef& /*target*/) override
    {
        return CmdUtils::CreateCommand(ClassID(kPassTableStylesCmdBoss));
    }
};

CREATE_PMINTERFACE(TF_CreateCmd2PassStyle, kTF_CreateCmd2PassStyleImpl);

/// A table frame receives a dropped package itself.
class TableFrameGildensTarget : public CPMUnknown<IQvGildensTarget>
{
public:
    explicit TableFrameGildensTarget(IPMUnknown* boss) : CPMUnknown<IQvGildensTarget>(boss) {}

    UIDRef GetTargetRef() override { return UIDRef(::GetDataBase(this), ::GetUID(this)); }
};

CREATE_PMINTERFACE(TableFrameGildensTarget, kTableFrameGildensTargetImpl);
