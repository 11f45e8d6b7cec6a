#include "platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString g_documentsOverride;
}

namespace AppPaths {

QString documentsDir()
{
    if (!g_documentsOverride.isEmpty())
        return g_documentsOverride;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void setDocumentsDirForTesting(const QString &dir) { g_documentsOverride = dir; }

QString downloadsDir()
{
    return QDir(documentsDir()).filePath(QStringLiteral("Tallowin/Firmware"));
}

} // namespace AppPaths
