#include "platform/Settings.h"

#include <QMutex>

namespace {
QMutex g_mutex;
QString g_dir;
}

namespace Settings {

std::unique_ptr<QSettings> open()
{
    QMutexLocker lock(&g_mutex);
    if (!g_dir.isEmpty())
        return std::make_unique<QSettings>(g_dir + QStringLiteral("/Tallowin.ini"), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Kestrune"), QStringLiteral("Tallowin"));
}

void useTemporaryLocation(const QString &dir)
{
    QMutexLocker lock(&g_mutex);
    g_dir = dir;
}

} // namespace Settings
