#pragma once
#include "AtomicFileWriter.h"

#include <map>

namespace testkit {

/// Makes the n-th step of a kind (counted from 1 among the host's file replacements while the injector
/// lives, see AtomicFileWriter), or with n 0 every one, fail with an errno value:
///
///     testkit::FileFaultInjector full(AtomicFileWriter::Step::kWrite, ENOSPC);      // the first write
///     testkit::FileFaultInjector sync(AtomicFileWriter::Step::kSync, EIO);
///     testkit::FileFaultInjector cut(AtomicFileWriter::Step::kWrite, ENOSPC, 2,
///                                    testkit::FileFaultInjector::kShortWrite);      // the disk fills up
///
/// One injector at a time; it removes its hook when it goes.
class FileFaultInjector
{
public:
    enum Mode {
        /// The step fails with the error.
        kFail,
        /// For writes: the n-th write moves half of its bytes and returns that count, and every later write
        /// fails with the error, as on a disk that fills up part way.
        kShortWrite,
    };

    FileFaultInjector(AtomicFileWriter::Step step, int error, int nth = 1, Mode mode = kFail);
    ~FileFaultInjector();
    FileFaultInjector(const FileFaultInjector&) = delete;
    FileFaultInjector& operator=(const FileFaultInjector&) = delete;

    /// Steps of the kind seen so far.
    int Seen() const { return fSeen; }
    /// Whether the fault has been injected.
    bool Fired() const { return fFired; }

private:
    int Step(AtomicFileWriter::Step step, size_t& count);

    const AtomicFileWriter::Step fStep;
    const int fError;
    const int fNth;
    const Mode fMode;
    int fSeen = 0;
    bool fFired = false;
};

} // namespace testkit
