#pragma once
/// The maker's messaging library: suite messages handed to a dispatcher, which delivers them to the
/// mailbox named by the environment variable OSSUAN_MAILBOX (a file; one line per message: the type, a tab,
/// the payload). Without a mailbox no dispatcher can be obtained.

#if defined(__GNUC__)
#define OSSUAN_API __attribute__((visibility("default")))
#else
#define OSSUAN_API
#endif

#include <string>

namespace korvane {
namespace ossuan {
namespace api5 {

enum OssuanMessageErrorCode
{
    kOssuanNoError = 0,
    kOssuanNotConfigured = 1, ///< no mailbox is configured
    kOssuanInvalidArgument = 2,
    kOssuanDeliveryFailed = 3
};

/// One message: a type and a text payload.
class OSSUAN_API SuiteMessage
{
public:
    /// Every suite message type begins with this prefix.
    static const char* const TYPE_PREFIX;

    explicit SuiteMessage(const char* type);
    ~SuiteMessage();
    SuiteMessage(const SuiteMessage&) = delete;
    SuiteMessage& operator=(const SuiteMessage&) = delete;

    void SetPayload(const char* payload);
    const char* GetType() const;
    const char* GetPayload() const;

private:
    std::string fType;
    std::string fPayload;
};

/// The process's message dispatcher.
class OSSUAN_API IOssuanMessageDispatcher
{
public:
    /// Fills *dispatcher with the process's dispatcher (null when none can be had) and says why not.
    static OssuanMessageErrorCode GetInstance(IOssuanMessageDispatcher** dispatcher);
    /// Releases the dispatcher obtained with GetInstance.
    static void ReleaseInstance();

    virtual ~IOssuanMessageDispatcher();
    /// Delivers the message to its receivers.
    virtual OssuanMessageErrorCode SendSuiteMessage(const SuiteMessage* message) = 0;
};

} // namespace api5
} // namespace ossuan
} // namespace korvane
