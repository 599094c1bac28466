#pragma once

class ObjectModel;

/// Registers the implementation of the session's service registry (IServiceRegistry) when the host starts.
void RegisterServiceRegistry(ObjectModel& om);
