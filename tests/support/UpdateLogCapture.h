#pragma once

#include "update/ErrorLogManager.h"

#include <QFile>
#include <QTemporaryDir>

// Points the update log at a file of its own while it lives; text() is
// what was logged so far.
struct UpdateLogCapture {
    UpdateLogCapture()
    {
        m_previous = ErrorLogManager::shared().logFilePath();
        ErrorLogManager::shared().setLogFilePathForTesting(m_dir.filePath(QStringLiteral("update.log")));
    }
    ~UpdateLogCapture() { ErrorLogManager::shared().setLogFilePathForTesting(m_previous); }

    QString text() const
    {
        ErrorLogManager::shared().flush();
        QFile f(ErrorLogManager::shared().logFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
