#pragma once

/// Registers the library suite's implementation on the abstract selection (ILibrarySuite, reached through
/// ISelectionUtils::QuerySuite).
void RegisterLibrarySuiteASB();
