#pragma once
#include <cstdint>
#include <string>

namespace korvane { namespace ossuan { namespace api5 { class IOssuanMessageDispatcher; } } }

/// Sends the result of a per-user install or removal to the marketplace application as one suite message
/// whose payload is a JSON object.
class ResultNotifier
{
public:
    /// The process's notifier; obtains the messaging dispatcher when first used.
    static ResultNotifier& instance();

    /// Builds and sends the message; does nothing when no dispatcher could be obtained.
    void send(std::int32_t status, const std::string& message, const std::string& operation,
              const std::string& bundleId, const std::string& version);

    /// The payload: {"ReturnCode":..,"ReturnMsg":"..","Operation":"..","BundleId":"..","Version":".."}
    /// with every text escaped.
    static std::string payload(std::int32_t status, const std::string& message, const std::string& operation,
                               const std::string& bundleId, const std::string& version);
    /// The message type of the command line's results.
    static const std::string& messageType();

private:
    ResultNotifier();
    ~ResultNotifier();

    korvane::ossuan::api5::IOssuanMessageDispatcher* fDispatcher = nullptr;
};
