#pragma once
#include "UIDList.h"

/// Deletes the XML elements tagged to placed source items (with their child elements, not their page
/// items), so that removing the source leaves no element behind.
void RemoveSourceElements(const UIDList& sources);
