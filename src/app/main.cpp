#include "app/AppDelegate.h"
#include "app/HidHubPort.h"
#include "platform/HidapiBackend.h"
#include "app/ModelRegistry.h"
#include "app/StartupWarmup.h"
#include "kit/PageFactory.h"

#include <QApplication>
#include <QScopeGuard>

int main(int argc, char *argv[])
{
    StartupWarmup warmup;
    QApplication app(argc, argv);
    // The warm-up ends before the application does, whichever way main()
    // returns: Qt's font database destroys the font configuration as the
    // application ends, and the warm-up may still be loading it.
    const auto endWarmupFirst = qScopeGuard([&warmup] { warmup.finish(); });
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QApplication::setApplicationName(QStringLiteral("Tallowin"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWIN_VERSION));

    HidapiBackend backend;
    HidHubPort hub;
    // Device families register their page sets with the page factory, and
    // are connected to the hub if no device has arrived yet, when the first
    // page is asked for.
    PageFactory::registerOnFirstRequest([&hub] {
        hub.attachFamilies();
        ModelRegistry::registerPages();
    });
    AppDelegate delegate(&backend, &hub);
    // The first text needs the font configuration: rather than load a second
    // one beside the warm-up's, the GUI thread lends it its processor for a
    // while, and loads its own only if the machine is too busy for that.
    delegate.beforeMainWindow = [&warmup] { warmup.waitForFonts(std::chrono::milliseconds(10)); };
    if (delegate.applicationDidFinishLaunching() == AppDelegate::LaunchResult::AnotherInstanceRunning)
        return 0;
    const int result = app.exec();
    backend.stop();
    return result;
}
