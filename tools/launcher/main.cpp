#include "app/AppDelegate.h"
#include "app/HidHubPort.h"
#include "app/MainWindow.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "app/ModelRegistry.h"
#include "device/HIDDeviceCatalog.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <vector>

// Starts the program as it ships, with emulated devices in place of USB
// ones, so every page of an emulated device can be clicked through without
// hardware. Nothing is sent to the firmware server.
int main(int argc, char *argv[])
{
    DeviceEmulators::addBuiltIn();
    // The list needs no display.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--list") {
            QTextStream out(stdout);
            for (const DeviceEmulators::Entry &e : DeviceEmulators::all())
                out << e.name.leftJustified(22) << e.description << '\n';
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QApplication::setApplicationName(QStringLiteral("Tallowin launcher"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWIN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs Tallowin with emulated devices."));
    parser.addHelpOption();
    const QCommandLineOption device(QStringList{QStringLiteral("d"), QStringLiteral("device")},
                                    QStringLiteral("Plugs the emulated device <name> (repeatable)."),
                                    QStringLiteral("name"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Lists the emulated devices."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Saves the main window to <file> after two seconds and quits."),
                                        QStringLiteral("file"));
    const QCommandLineOption configKey(QStringLiteral("press-config-key"),
                                       QStringLiteral("Presses the configuration key of every emulated SNorrow or "
                                                      "Tamsk keyboard <seconds> after the start."),
                                       QStringLiteral("seconds"));
    parser.addOption(device);
    parser.addOption(list);
    parser.addOption(screenshot);
    parser.addOption(configKey);
    parser.process(app);

    std::vector<std::unique_ptr<EmulatedDevice>> devices;
    for (const QString &name : parser.values(device)) {
        auto d = DeviceEmulators::make(name);
        if (!d) {
            QTextStream(stderr) << "unknown device \"" << name << "\"; known: "
                                << DeviceEmulators::names().join(QStringLiteral(", ")) << '\n';
            return 2;
        }
        devices.push_back(std::move(d));
    }

    ModelRegistry::registerPages();
    EmulatedHidBackend backend;
    HidHubPort hub;
    AppDelegate delegate(&backend, &hub);
    delegate.instanceKey = QStringLiteral("TallowinLauncher");
    delegate.launchReport = [] {};
    delegate.backgroundUpdateCheck = [] {};
    delegate.firmwareCheck = [](int, double, int, std::function<void(std::optional<bool>)> done) {
        if (done)
            done(false);
    };
    // Every emulator the launcher lists can be plugged, also those of the
    // groups a release build leaves out of the matching list.
    backend.setMatchingList(HIDDeviceCatalog::monitorMatchingList(true));
    for (auto &d : devices)
        backend.plug(d.get());
    if (delegate.applicationDidFinishLaunching() == AppDelegate::LaunchResult::AnotherInstanceRunning) {
        QTextStream(stderr) << "Another Tallowin launcher is already running; its window was asked to come "
                               "forward. Close it first to start a new one.\n";
        return 1;
    }
    if (parser.isSet(configKey)) {
        const int ms = int(parser.value(configKey).toDouble() * 1000);
        for (auto &d : devices)
            if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(d.get()))
                QTimer::singleShot(ms, k, [k] { k->pressConfigurationKey(); });
    }
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(2000, &app, [&delegate, file] {
            if (QWidget *w = delegate.windowController())
                w->grab().save(file);
            QApplication::quit();
        });
    }
    const int rc = app.exec();
    for (auto &d : devices)
        if (d->isPlugged())
            backend.unplug(d.get());
    return rc;
}
