/*
 * Holds one process-wide object that counts each tracked event in m_dropped, key or not, and logs
 * property names without their values.
 */
#include "app/Analytics.h"

#include "app/ShellConfig.h"
#include "platform/Logging.h"

Analytics &Analytics::shared()
{
    static Analytics a;
    return a;
}

void Analytics::configure()
{
    m_key = ShellConfig::analyticsKey();
    m_configured = true;
}

void Analytics::track(const QString &event, const QVariantMap &properties)
{
    ++m_dropped;
    if (isEnabled())
        debugLog() << "analytics event (not sent):" << event << properties.keys();
}
