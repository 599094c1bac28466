/*
 * Builds the JSON result payload and posts it through a process-wide messaging dispatcher. The
 * singleton obtains the dispatcher in its constructor and releases it in its destructor, and send
 * drops the message silently when none was obtained.
 */
#include "ResultNotifier.h"

#include "ConsoleText.h"
#include "OssuanMessage5.h"

using korvane::ossuan::api5::IOssuanMessageDispatcher;
using korvane::ossuan::api5::SuiteMessage;

namespace {
// Joined from the library's type prefix and the command line's own suffix.
const std::string kMessageType = std::string(SuiteMessage::TYPE_PREFIX) + "com.korvane.plugrove.cmd.result";
}

const std::string& ResultNotifier::messageType()
{
    return kMessageType;
}

ResultNotifier& ResultNotifier::instance()
{
    static ResultNotifier notifier;
    return notifier;
}

ResultNotifier::ResultNotifier()
{
    IOssuanMessageDispatcher::GetInstance(&fDispatcher);
}

ResultNotifier::~ResultNotifier()
{
    // Releases only an instance this object obtained, so a failed GetInstance is never paired with
    // a release.
    if (fDispatcher) {
        IOssuanMessageDispatcher::ReleaseInstance();
        fDispatcher = nullptr;
    }
}

std::string ResultNotifier::payload(std::int32_t status, const std::string& message, const std::string& operation,
                                    const std::string& bundleId, const std::string& version)
{
    using plugrove_text::JsonString;
    // Every text goes through JsonString, so quotes in a name cannot add keys.
    return "{\"ReturnCode\":" + std::to_string(status) + ",\"ReturnMsg\":" + JsonString(message) +
           ",\"Operation\":" + JsonString(operation) + ",\"BundleId\":" + JsonString(bundleId) +
           ",\"Version\":" + JsonString(version) + "}";
}

void ResultNotifier::send(std::int32_t status, const std::string& message, const std::string& operation,
                          const std::string& bundleId, const std::string& version)
{
    if (!fDispatcher)
        return;
    SuiteMessage suiteMessage(kMessageType.c_str());
    suiteMessage.SetPayload(payload(status, message, operation, bundleId, version).c_str());
    fDispatcher->SendSuiteMessage(&suiteMessage);
}
