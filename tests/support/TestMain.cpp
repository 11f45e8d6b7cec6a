#include "support/TestSupport.h"

#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"
#ifdef TALLOWIN_GUI_TESTS
#include "kit/StoreNotice.h"
#endif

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

namespace {

// Several tests run in one process (CTest runs an executable in shards):
// each test gets a settings file and a Documents folder of its own, as if
// it had the process to itself.
void useFreshLocations(const QString &root)
{
    g_root = root;
    Settings::useTemporaryLocation(QDir(root).filePath(QStringLiteral("settings")));
    const QString documents = QDir(root).filePath(QStringLiteral("Documents"));
    QDir().mkpath(documents);
    AppPaths::setDocumentsDirForTesting(documents);
    AppConfig::reload();
}

class FreshLocations : public ::testing::EmptyTestEventListener
{
public:
    explicit FreshLocations(const QString &base) : m_base(base) {}

    void OnTestStart(const ::testing::TestInfo &) override
    {
        useFreshLocations(QDir(m_base).filePath(QString::number(++m_count)));
#ifdef TALLOWIN_GUI_TESTS
        // What an earlier test set aside is not news to this one.
        StoreNotice::resetForTesting();
#endif
    }

private:
    QString m_base;
    int m_count = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    // Never touch the user's own settings or Documents folder.
    QTemporaryDir root;
    useFreshLocations(root.path());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLocations(root.path()));

    return RUN_ALL_TESTS();
}
