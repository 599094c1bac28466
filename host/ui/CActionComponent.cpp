/*
 * Do-nothing action component: updating leaves every passed state and title unchanged, and
 * performing an action has no effect.
 */
#include "CActionComponent.h"

CActionComponent::CActionComponent(IPMUnknown* boss) : CPMUnknown<IActionComponent>(boss) {}

CActionComponent::~CActionComponent() = default;

void CActionComponent::UpdateActionStates(IActiveContext*, IActionStateList*, GSysPoint, IPMUnknown*) {}

void CActionComponent::DoAction(IActiveContext*, ActionID, GSysPoint, IPMUnknown*) {}
