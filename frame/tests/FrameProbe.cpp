// A plug-in with three implementations added in the order A, B, C.
#include "CPMUnknown.h"
#include "IProbe.h"
#include "ImplementationFactory.h"

namespace {

template <char L>
class Probe : public CPMUnknown<IProbe>
{
public:
    explicit Probe(IPMUnknown* boss) : CPMUnknown<IProbe>(boss) {}
    int32 Letter() const override { return L; }
};

typedef Probe<'A'> ProbeA;
typedef Probe<'B'> ProbeB;
typedef Probe<'C'> ProbeC;

} // namespace

CREATE_PMINTERFACE(ProbeA, 0x7F0A1);
CREATE_PMINTERFACE(ProbeB, 0x7F0B1);
CREATE_PMINTERFACE(ProbeC, 0x7F0C1);
