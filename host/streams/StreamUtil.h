#pragma once
#include "IDFile.h"
#include "IPMStream.h"

/// File type and creator "????": any.
constexpr uint32 kAnyFileType = 0x3F3F3F3F;

/// The host's stream makers. Each returns a new stream (one reference) or null.
namespace StreamUtil {

/// A stream that reads a file. Null when the file does not exist; a stream in state kFailure when it exists
/// but cannot be opened for reading; a good stream otherwise.
PUBLIC_DECL IPMStream* CreateFileStreamRead(const IDFile& file, uint32 mode = 1, uint32 fileType = kAnyFileType,
                                            uint32 creator = kAnyFileType);
/// A stream that writes a file. The bytes replace the file in one step when the stream closes (see
/// AtomicFileWriter); until then the file is as it was. Null when the new file cannot be made (a missing
/// folder, a target that cannot be written). After Close the state is kClosed when the file was replaced
/// and kFailure when it was not. A stream released without Close replaces the file unless a transfer failed.
PUBLIC_DECL IPMStream* CreateFileStreamWrite(const IDFile& file, uint32 mode = 1, uint32 fileType = kAnyFileType,
                                             uint32 creator = kAnyFileType);
/// Streams over a byte container the caller keeps (and deletes after the stream).
PUBLIC_DECL IPMStream* CreateMemoryStreamRead(IXferBytes* bytes, uint32 flags1 = 0, uint32 flags2 = 1);
PUBLIC_DECL IPMStream* CreateMemoryStreamWrite(IXferBytes* bytes, uint32 flags1 = 0, uint32 flags2 = 1);

} // namespace StreamUtil
