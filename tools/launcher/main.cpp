/*
 * Runs in two stages: it registers the emulators and answers a plain device listing without
 * creating a QApplication, then turns the command line into Launcher::Options and starts a
 * Launcher. A failed start prints the launcher's error text and ends with an exit code before the
 * event loop. After a successful start, the optional key press and screenshot are armed as timers,
 * which fire only once app.exec() runs.
 */
#include "Launcher.h"

#include "app/MainWindow.h"
#include "emulator/DeviceEmulators.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>

// Starts the program as it ships, with emulated devices in place of USB
// ones, so every page of an emulated device can be clicked through without
// hardware (see Launcher for what it keeps apart).
int main(int argc, char *argv[])
{
    // Has to come before the loop below, which prints what is registered.
    DeviceEmulators::addBuiltIn();
    // The list needs no display.
    for (int i = 1; i < argc; ++i) {
        // Matched by hand on the raw arguments, so --list wins wherever it stands and whatever
        // else is given.
        if (QByteArray(argv[i]) == "--list") {
            QTextStream out(stdout);
            // Names are padded, not cut: a 10-character name gets 15 spaces plus the separator,
            // and a longer one pushes its description right.
            for (const DeviceEmulators::Entry &e : DeviceEmulators::all())
                out << e.name.leftJustified(25) << ' ' << e.description << '\n';
            return 0;
        }
    }
    QApplication app(argc, argv);
    // Set before defaultDataDir() is called below, because Qt derives its per-application paths
    // from these names.
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QApplication::setApplicationName(QStringLiteral("Tallowin launcher"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWIN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs Tallowin with emulated devices.\n\n"
        "The launcher is kept apart from the user's data and the outside world: it uses a settings file and a\n"
        "Documents folder of its own (in its data folder, see --data), so the user's stored profiles, macros,\n"
        "settings and update log are never read or changed, and it asks a firmware server of its own on\n"
        "127.0.0.1 (an empty firmware list) instead of the maker's, which it never contacts.\n\n"
        "Faults a device can be made to show, from the options below for every device named or from the\n"
        "window's \"Devices\" menu for one device: refuse its next requests (answered as the device refuses\n"
        "what it does not carry out), leave them unanswered, stay silent, answer late, be unplugged and\n"
        "plugged back in."));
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
    // The default appears only in the help text. Without --data the value stays empty, which
    // Options takes as the standard place.
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Keeps the launcher's settings and Documents folder in <folder> "
                                                 "(default: %1).")
                                      .arg(Launcher::defaultDataDir()),
                                  QStringLiteral("folder"));
    const QCommandLineOption refuse(QStringLiteral("refuse"),
                                    QStringLiteral("Every device refuses its first <n> requests."), QStringLiteral("n"));
    const QCommandLineOption ignore(QStringLiteral("ignore"),
                                    QStringLiteral("Every device leaves its first <n> requests unanswered."),
                                    QStringLiteral("n"));
    const QCommandLineOption late(QStringLiteral("late"),
                                  QStringLiteral("Every device answers <ms> milliseconds late."), QStringLiteral("ms"));
    parser.addOptions({device, list, screenshot, data, refuse, ignore, late, configKey});
    // Exits the process itself on --help, an unknown option or a missing value, so nothing below
    // runs then.
    parser.process(app);

    Launcher::Options options;
    options.devices = parser.values(device);
    options.dataDir = parser.value(data);
    // An absent option gives an empty string, which toInt() turns into 0, the same as no fault.
    options.refuse = parser.value(refuse).toInt();
    options.silent = parser.value(ignore).toInt();
    options.lateMs = parser.value(late).toInt();
    // Declared after app, so it is destroyed first, while the QApplication its window needs still
    // exists.
    Launcher launcher(options);
    switch (launcher.start()) {
    case Launcher::Start::Started:
        break;
    case Launcher::Start::UnknownDevice:
        QTextStream(stderr) << launcher.errorText() << '\n';
        return 2;
    case Launcher::Start::AnotherInstance:
    case Launcher::Start::NoServer:
        QTextStream(stderr) << launcher.errorText() << '\n';
        return 1;
    }
    if (parser.isSet(configKey)) {
        // Fractions count: 1.5 gives 1500 ms, measured from here, after start() has returned.
        const int ms = int(parser.value(configKey).toDouble() * 1000);
        // Other device types fail the cast and are skipped. Passing k as the timer's context drops
        // the press if that device is destroyed first.
        for (const auto &d : launcher.devices())
            if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(d.get()))
                QTimer::singleShot(ms, k, [k] { k->pressConfigurationKey(); });
    }
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        // The file name is copied because it goes out of scope before the timer fires; the
        // launcher outlives exec(), so a reference will do. With --press-config-key 1 the press
        // comes about a second before the capture; with 3 the program has quit by then.
        QTimer::singleShot(2000, &app, [&launcher, file] {
            if (QWidget *w = launcher.window())
                w->grab().save(file);
            // Quits even when there was no window to save.
            QApplication::quit();
        });
    }
    return app.exec();
}
