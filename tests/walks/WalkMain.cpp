// The walks' main: starts an X server of their own (and the window manager
// named in TALLOWIN_WALKS_WINDOW_MANAGER, when set) before the application
// object, so that the program runs on the xcb platform against it whatever
// platform the environment names; then runs the walks as the shared test
// main does, each with a settings file and Documents folder of its own.

#include "RealDisplay.h"

#include "kit/StoreNotice.h"
#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

static QString g_root;

QString testTempRoot() { return g_root; }

namespace {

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
        StoreNotice::resetForTesting();
    }

private:
    QString m_base;
    int m_count = 0;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const QString windowManager = qEnvironmentVariable("TALLOWIN_WALKS_WINDOW_MANAGER");
    // Room for a 1920 x 1080 window and the frame a window manager adds.
    RealDisplay display(windowManager, 2240, 1400);
    if (!display.ok()) {
        std::fprintf(stderr, "walks: %s\n", qPrintable(display.error()));
        return 1;
    }
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // One device pixel per pixel, unless the walks are asked to run scaled
    // as a desktop at 150 % is (TALLOWIN_WALKS_SCALE, e.g. 1.5): the walks
    // place the pointer in the screen's pixels, converted from the program's.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    if (const QByteArray scale = qgetenv("TALLOWIN_WALKS_SCALE"); !scale.isEmpty()) {
        qputenv("QT_SCALE_FACTOR", scale);
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    } else {
        qunsetenv("QT_SCALE_FACTOR");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
    QApplication app(argc, argv);
    if (!XInput::open(display.name())) {
        std::fprintf(stderr, "walks: the X server %s takes no XTest input\n", qPrintable(display.name()));
        return 1;
    }
    QTemporaryDir root;
    useFreshLocations(root.path());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLocations(root.path()));
    return RUN_ALL_TESTS();
}
