/*
 * Resolves error texts by asking the registered error-string services in turn, and keeps one
 * process-wide error code in an atomic so threads can set and read it without a lock.
 */
#include "ErrorUtils.h"

#include "CErrorStringService.h"
#include "HostIDs.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<ErrorCode> gGlobalErrorCode{kSuccess};
}

namespace ErrorUtils {

PMString PMGetErrorString(ErrorCode code)
{
    // Services are tried in provider order, and the first that knows the code supplies its text.
    for (ClassID cls : ObjectModel::Instance().ServiceProviders(ServiceID(kErrorStringService))) {
        InterfacePtr<IErrorStringService> service(
            static_cast<IErrorStringService*>(CreateObject(cls, PMIID(IID_IERRORSTRINGSERVICE))));
        if (service && service->HasUserErrorString(code))
            return service->GetUserErrorString(code);
    }
    char buf[32];
    // With no service knowing the code, code 500 yields the untranslated text "Error 0x1F4".
    std::snprintf(buf, sizeof buf, "Error 0x%X", static_cast<unsigned>(code));
    return PMString(buf, PMString::kDontTranslateDuringCall);
}

void PMSetGlobalErrorCode(ErrorCode code)
{
    gGlobalErrorCode.store(code);
}

ErrorCode PMGetGlobalErrorCode()
{
    return gGlobalErrorCode.load();
}

} // namespace ErrorUtils
