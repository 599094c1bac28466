/*
 * Default responder whose Respond ignores the signal manager and does nothing.
 */
#include "CResponder.h"

CResponder::CResponder(IPMUnknown* boss) : CPMUnknown<IResponder>(boss) {}

CResponder::~CResponder() = default;

void CResponder::Respond(ISignalMgr*) {}
