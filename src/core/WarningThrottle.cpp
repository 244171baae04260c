/*
 * Writes a warning at most once per kInterval, counts the occasions in between, and hands that
 * count over when taken.
 */
#include "core/WarningThrottle.h"

bool WarningThrottle::Warn(DWORD now)
{
    // The first occasion is always written; the unsigned DWORD subtraction keeps the gap correct
    // when GetTickCount wraps.
    if (warned && now - lastWarning < kInterval)
    {
        ++unwarned;
        return false;
    }
    warned = true;
    lastWarning = now;
    return true;
}

bool WarningThrottle::IsReportDue(DWORD now) const
{
    return unwarned > 0 && now - lastWarning >= kInterval;
}

uint32_t WarningThrottle::TakeUnwarned()
{
    const uint32_t count = unwarned;
    unwarned = 0;
    return count;
}
