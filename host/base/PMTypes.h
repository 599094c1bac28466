#pragma once
#include <cstdint>

/// Scalar types of the host's plug-in interface.
typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef int16_t bool16;
typedef double PMReal;

typedef char16_t UTF16TextChar;
typedef char16_t textchar;
/// One code point.
typedef uint32_t UTF32TextChar;

/// Host error code: 0 is success, 1 a general failure, a plug-in's own failures its prefix plus a number.
typedef int32 ErrorCode;
enum : ErrorCode { kSuccess = 0, kFailure = 1, kCancel = 2 };

#ifndef kTrue
enum : bool16 { kFalse = 0, kTrue = 1 };
#endif

#define PUBLIC_DECL __attribute__((visibility("default")))
