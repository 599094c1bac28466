#pragma once
#include "CPMUnknown.h"
#include "IQvCreateCmd2PassStyle.h"

/// Base of every pass-command factory of the style-package plug-ins: each derived class makes the command
/// of one boss class.
class CCreateCmd2PassStyle : public CPMUnknown<IQvCreateCmd2PassStyle>
{
public:
    explicit CCreateCmd2PassStyle(IPMUnknown* boss) : CPMUnknown<IQvCreateCmd2PassStyle>(boss) {}
    ~CCreateCmd2PassStyle() override = default;

    ICommand* CreatePassStyleCmd(const UIDRef& target) override = 0;
};
