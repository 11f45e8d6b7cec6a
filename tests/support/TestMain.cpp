#include "support/TestSupport.h"

#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#ifdef TALLOWIN_GUI_TESTS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

static QString g_root;

QString testTempRoot() { return g_root; }

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    // Never touch the user's own settings or Documents folder.
    QTemporaryDir root;
    g_root = root.path();
    Settings::useTemporaryLocation(root.filePath(QStringLiteral("settings")));
    QDir().mkpath(root.filePath(QStringLiteral("Documents")));
    AppPaths::setDocumentsDirForTesting(root.filePath(QStringLiteral("Documents")));
    AppConfig::reload();

    return RUN_ALL_TESTS();
}
