/*
 * Each function looks up its own name under "config/" through read() at every call and falls back
 * to the text compiled in here.
 */
#include "app/ShellConfig.h"

#include "platform/Settings.h"

namespace {
// Trimming comes before the empty test, so an override made of spaces counts as unset and gives
// the fallback.
QString read(const char *name, const char *fallback)
{
    const QString v = Settings::open()->value(QStringLiteral("config/") + QLatin1String(name)).toString().trimmed();
    return v.isEmpty() ? QString::fromUtf8(fallback) : v;
}
} // namespace

namespace ShellConfig {

QString supportServerChina() { return read("supportServerChina", "https://support.kestrune.cn"); }
QString supportServerInternational() { return read("supportServerInternational", "https://support.kestrune.com"); }
QString webSiteChina() { return read("webSiteChina", "https://www.kestrune.cn"); }
QString webSiteInternational() { return read("webSiteInternational", "https://www.kestrune.com"); }
QString feedbackAddress() { return read("feedbackAddress", "support@kestrune.com"); }
QString analyticsKey() { return read("analyticsKey", ""); }

} // namespace ShellConfig
