/*
 * Provides the copy loops for a stream that works through windows of memory. Read and Write copy
 * to or from the current window and call the subclass hook for a new window once it is used up.
 * They stop as soon as the stream state is no longer good. fPosition counts the bytes moved in
 * both directions, and Seek and SetEndOfStream do nothing at this level.
 */
#include "QvBufferedXferBytes.h"

#include <algorithm>
#include <cstring>

uint32 QvBufferedXferBytes::Read(void* buffer, uint32 count)
{
    uint8* out = static_cast<uint8*>(buffer);
    uint32 done = 0;
    while (done < count) {
        // A null cursor counts as an empty window, so the first call always asks the subclass for
        // a window.
        if (fReadCursor && fReadCursor < fReadEnd) {
            // The minimum is taken over 64 bits so the pointer distance is not cut down before the
            // comparison; the result fits in 32 bits because it never exceeds count - done.
            const uint32 n = static_cast<uint32>(std::min<uint64>(count - done, fReadEnd - fReadCursor));
            std::memcpy(out + done, fReadCursor, n);
            fReadCursor += n;
            fPosition += n;
            done += n;
        } else {
            NextReadWindow();
            // If the hook leaves the state good but the window empty, the loop asks again, so the
            // hook has to provide bytes or change the state.
            if (GetStreamState() != kStreamStateGood)
                break;
        }
    }
    // The count returned can be short when the state turned bad part way through.
    return done;
}

uint32 QvBufferedXferBytes::Write(void* buffer, uint32 count)
{
    const uint8* in = static_cast<const uint8*>(buffer);
    uint32 done = 0;
    while (done < count) {
        if (fWriteCursor && fWriteCursor < fWriteEnd) {
            const uint32 n = static_cast<uint32>(std::min<uint64>(count - done, fWriteEnd - fWriteCursor));
            std::memcpy(fWriteCursor, in + done, n);
            fWriteCursor += n;
            fPosition += n;
            done += n;
        } else {
            NextWriteWindow();
            if (GetStreamState() != kStreamStateGood)
                break;
        }
    }
    return done;
}

uint64 QvBufferedXferBytes::Seek(int64, int32)
{
    // Always returns 0 and moves neither window.
    return 0;
}

void QvBufferedXferBytes::SetEndOfStream() {}
