#pragma once
#include "CPMUnknown.h"
#include "FactoryTemplates.h"

class ObjectModel;

/// Registers the session's service registry (IServiceRegistry) when the host starts.
void RegisterServiceRegistry(ObjectModel& om);
