#include "CCreateCmd2PassStyle.h"
#include "CmdUtils.h"
#include "GildensID.h"
#include "ImplementationFactory.h"

/// Each factory makes a new, unprocessed pass command of its page-item kind; the target does not decide
/// the kind, the boss that carries the factory does.

/// On images: the image pass command.
class Img_CreateCmd2PassStyle : public CCreateCmd2PassStyle
{
public:
    explicit Img_CreateCmd2PassStyle(IPMUnknown* boss) : CCreateCmd2PassStyle(boss) {}
    ~Img_CreateCmd2PassStyle() override = default;

    ICommand* CreatePassStyleCmd(const UIDRef& /*target*/) override
    {
        return CmdUtils::CreateCommand(ClassID(kPassImageItemStyleCmdBoss));
    }
};

CREATE_PMINTERFACE(Img_CreateCmd2PassStyle, kImg_CreateCmd2PassStyleImpl);

/// On multi-column text frames: the multi-column pass command.
class MCI_CreateCmd2PassStyle : public CCreateCmd2PassStyle
{
public:
    explicit MCI_CreateCmd2PassStyle(IPMUnknown* boss) : CCreateCmd2PassStyle(boss) {}
    ~MCI_CreateCmd2PassStyle() override = default;

    ICommand* CreatePassStyleCmd(const UIDRef& /*target*/) override
    {
        return CmdUtils::CreateCommand(ClassID(kPassMultiColumnItemStyleCmdBoss));
    }
};

CREATE_PMINTERFACE(MCI_CreateCmd2PassStyle, kMCI_CreateCmd2PassStyleImpl);

/// On graphic frames: the graphic-frame pass command.
class SI_CreateCmd2PassStyle : public CCreateCmd2PassStyle
{
public:
    explicit SI_CreateCmd2PassStyle(IPMUnknown* boss) : CCreateCmd2PassStyle(boss) {}
    ~SI_CreateCmd2PassStyle() override = default;

    ICommand* CreatePassStyleCmd(const UIDRef& /*target*/) override
    {
        return CmdUtils::CreateCommand(ClassID(kPassSplineItemStyleCmdBoss));
    }
};

CREATE_PMINTERFACE(SI_CreateCmd2PassStyle, kSI_CreateCmd2PassStyleImpl);
