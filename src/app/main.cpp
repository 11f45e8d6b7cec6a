#include "app/AppDelegate.h"
#include "app/HidHubPort.h"
#include "platform/HidapiBackend.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QApplication::setApplicationName(QStringLiteral("Tallowin"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWIN_VERSION));

    // Device families register their page sets with the page factory when
    // the first page is asked for.
    PageFactory::registerOnFirstRequest(ModelRegistry::registerPages);

    HidapiBackend backend;
    HidHubPort hub;
    AppDelegate delegate(&backend, &hub);
    if (delegate.applicationDidFinishLaunching() == AppDelegate::LaunchResult::AnotherInstanceRunning)
        return 0;
    const int result = app.exec();
    backend.stop();
    return result;
}
