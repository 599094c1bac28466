/*
 * Keeps the locale in one atomic word, product field high and language low, so a reader never sees
 * a half-written locale.
 */
#include "LocaleSetting.h"

#include <atomic>

namespace {

std::atomic<uint32> gLocale{(uint32(kPagemontProductFS) << 16) | 0x0409};

} // namespace

namespace WLocaleSetting {

PMLocaleId GetLocale()
{
    const uint32 v = gLocale.load();
    return PMLocaleId(static_cast<uint16>(v >> 16), static_cast<uint16>(v & 0xFFFF));
}

void SetLocale(const PMLocaleId& locale)
{
    gLocale.store((uint32(locale.GetProductFS()) << 16) | locale.GetUserInterfaceId());
}

} // namespace WLocaleSetting
