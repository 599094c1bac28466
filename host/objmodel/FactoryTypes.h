#pragma once
#include "IPMUnknown.h"

#include <cstdint>

class IPMStream;

/// Creates an implementation aggregated into the given boss; null when memory cannot be allocated.
typedef IPMUnknown* (*ImplementationCreateFunc)(IPMUnknown* boss);
/// Destroys an implementation made by the matching create function (null does nothing).
typedef void (*ImplementationDestroyFunc)(IPMUnknown* implementation);
/// The size in bytes of an implementation object.
typedef int32 (*ImplementationSizeFunc)();
/// Reads or writes a persistent implementation's fields through a stream (the stream knows which).
typedef void (*ImplementationReadWriteFunc)(IPMUnknown* implementation, IPMStream* stream, ImplementationID prop);
