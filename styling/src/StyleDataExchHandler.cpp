#include "CQvDataExchangeHandler.h"
#include "ImplementationFactory.h"
#include "LibraryFlavorData.h"

/// The handler of dragged package items: the package flavor, whatever the flavor switch says; all else is
/// the host library handler's.
class StyleDataExchHandler : public CQvDataExchangeHandler
{
public:
    explicit StyleDataExchHandler(IPMUnknown* boss) : CQvDataExchangeHandler(boss) {}

    PMFlavor GetFlavor() const override { return kGildensFlavor; }
};

CREATE_PMINTERFACE(StyleDataExchHandler, kStyleDataExchHandlerImpl);
