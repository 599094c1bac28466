#pragma once
#include "PMTypes.h"

#include <cstddef>
#include <functional>
#include <string>

/// Replaces a file in one step. The bytes go to a new file beside the target (made exclusively, with the
/// target's permissions); Commit flushes and syncs it, closes it, renames it over the target and syncs the
/// folder. Until the rename the target is untouched; a writer that fails, or goes without committing,
/// removes its new file. A target that is a symbolic link is replaced where the link points.
/// The new file is locked while it is written; a writer first removes the new files of the same target
/// that no live writer locks (left by a process killed while saving). A target whose FileLock another
/// holder has is refused (EBUSY); when this process holds it, the lock passes to the new file.
///
///     AtomicFileWriter out(path);
///     if (!out.Write(bytes.data(), bytes.size()) || !out.Commit())
///         report(out.ErrorText());        // the previous file is as it was
class PUBLIC_DECL AtomicFileWriter
{
public:
    /// The steps of a replacement, as a fault hook sees them.
    enum class Step { kCreate, kWrite, kSync, kClose, kRename, kSyncFolder };
    /// Asked before each step: 0 lets it run, an errno value makes it fail with that error. For kWrite,
    /// count may be lowered: the write then moves that many bytes and returns that count (a short write).
    typedef std::function<int(Step step, size_t& count)> FaultHook;

    /// Makes the new file; see IsOpen and Error. A target that exists but cannot be written is refused
    /// (EACCES), as writing it in place would be.
    explicit AtomicFileWriter(const std::string& target);
    /// Removes the new file unless it was committed.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Whether the new file is open for writing (false once anything failed or after Commit).
    bool IsOpen() const { return fFd >= 0; }
    /// Writes every byte; false when any write fails, which fails the writer.
    bool Write(const void* data, size_t count);
    /// Syncs and closes the new file, renames it over the target and syncs the folder. False when any step
    /// fails: the new file is removed and, unless only the folder sync failed, the target is as it was.
    bool Commit();
    /// Removes the new file; the target stays as it was.
    void Abandon();

    /// The errno value of the first failure, 0 when none.
    int Error() const { return fError; }
    /// The first failure in words ("writing <path>: No space left on device"); empty when none.
    std::string ErrorText() const;
    /// The path that is replaced (the link's target for a link).
    const std::string& TargetPath() const { return fTarget; }
    /// The new file's path (empty when none was made).
    const std::string& TempPath() const { return fTemp; }

    /// Writes a whole file at once; 0 or the errno value of the failure (the text in errorText, if given).
    static int Replace(const std::string& target, const void* data, size_t count, std::string* errorText = nullptr);

    /// Sets the process's fault hook (an empty one removes it); tests inject failures through it.
    static void SetFaultHook(FaultHook hook);

private:
    bool Fail(int error, const char* what);
    int Fault(Step step, size_t& count) const;

    std::string fTarget;
    std::string fTemp;
    int fFd = -1;
    bool fCommitted = false;
    /// Whether the new file holds its writer's lock (FileLock's kind) while it is written.
    bool fLocked = false;
    int fError = 0;
    std::string fFailedStep;
};
