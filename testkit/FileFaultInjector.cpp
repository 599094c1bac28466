/*
 * Installs a fault hook on AtomicFileWriter while the injector lives and clears it in the
 * destructor. Step counts the steps of the chosen kind and returns an errno value to fail a step,
 * or 0 to let it proceed.
 */
#include "FileFaultInjector.h"

namespace testkit {

FileFaultInjector::FileFaultInjector(AtomicFileWriter::Step step, int error, int nth, Mode mode)
    : fStep(step), fError(error), fNth(nth), fMode(mode)
{
    AtomicFileWriter::SetFaultHook([this](AtomicFileWriter::Step s, size_t& count) { return Step(s, count); });
}

FileFaultInjector::~FileFaultInjector()
{
    AtomicFileWriter::SetFaultHook(AtomicFileWriter::FaultHook());
}

int FileFaultInjector::Step(AtomicFileWriter::Step step, size_t& count)
{
    if (step != fStep)
        return 0;
    ++fSeen;
    if (fMode == kShortWrite && step == AtomicFileWriter::Step::kWrite) {
        if (fSeen < fNth)
            return 0;
        if (fSeen == fNth) {
            fFired = true;
            // For example, a write of 1000 bytes moves 500; every later write returns the error.
            count /= 2;
            return 0;
        }
        return fError;
    }
    // With fNth 0 every step of the kind fails; in short-write mode, fNth 0 makes every write
    // fail.
    if (fNth != 0 && fSeen != fNth)
        return 0;
    fFired = true;
    return fError;
}

} // namespace testkit
