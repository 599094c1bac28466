/*
 * Reads the inputs that pass commands share from the command's own boss: the attribute codes to
 * pass, the source item and the styling utilities. Each accessor calls ThrowMissingInterface when
 * its interface is absent, rather than returning null.
 */
#include "PassStyleCmd.h"

#include "CQvException.h"
#include "IQvStylingIntDataList.h"
#include "IQvStylingUtils.h"
#include "ISession.h"
#include "IUIDData.h"
#include "InterfacePtr.h"

K2Vector<int32> PassStyleCmd::PassCodes()
{
    InterfacePtr<IQvStylingIntDataList> codes(this, PMIID(IID_IQVSTYLINGINTDATALIST));
    if (!codes)
        ThrowMissingInterface("IQvStylingIntDataList");
    return codes->GetCodes();
}

UIDRef PassStyleCmd::PassSource()
{
    InterfacePtr<IUIDData> source(this, PMIID(IID_IUIDDATA));
    if (!source)
        ThrowMissingInterface("IUIDData");
    return source->GetRef();
}

IQvStylingUtils* PassStyleCmd::QueryStylingUtils()
{
    IQvStylingUtils* utils = UtilsBoss::QueryUtils<IQvStylingUtils>();
    if (!utils)
        ThrowMissingInterface("IQvStylingUtils");
    return utils;
}
