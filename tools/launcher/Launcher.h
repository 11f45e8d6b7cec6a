#pragma once

#include "emulator/EmulatedHidBackend.h"
#include "emulator/FirmwareTestServer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class AppDelegate;
class EmulatedDevice;
class HidHubPort;
class MainWindow;
#include <QMenu>

// The developer launcher: the real program over the emulated backend, with
// the emulated devices it is given, kept apart from the user's data and
// the outside world. It reads and writes settings of its own (a settings
// file in its data folder, never the program's), keeps its own Documents
// folder there (the update log, downloaded firmware), and asks its own
// loopback firmware server (an empty firmware list) instead of the maker's;
// the launch report and the update checks are left out.
//
// Each device can be told what a journey asks of it, through the options or
// the window's "Devices" menu: refuse its next requests (answered as the
// device answers what it does not carry out), stay silent, answer late, be
// unplugged (at once, or as its next request arrives) and plugged back in.
// These are the emulators' own request faults (EmulatedDevice::failRequests),
// the same for every family.
class Launcher : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QStringList devices;
        // The launcher's own folder (settings, Documents); empty: its
        // standard place (defaultDataDir()).
        QString dataDir;
        // Faults every plugged device starts with: its next `refuse`
        // requests refused, its next `silent` requests unanswered, every
        // answer `lateMs` late.
        int refuse = 0;
        int silent = 0;
        int lateMs = 0;
        // The single-instance key (each test its own).
        QString instanceKey = QStringLiteral("TallowinLauncher");
        // Whether the families' pages are registered (a test process that
        // wants the placeholder pages for its other tests leaves them out).
        bool registerPages = true;
    };
    enum class Start { Started, UnknownDevice, AnotherInstance, NoServer };

    explicit Launcher(Options options, QObject *parent = nullptr);
    ~Launcher() override;

    // Points the settings and Documents at the launcher's folder, starts its
    // firmware server, plugs the devices and opens the window.
    Start start();
    // Why start() failed, for the console.
    QString errorText() const { return m_error; }

    // The data folder of a launcher started without --data.
    static QString defaultDataDir();
    QString dataDir() const { return m_dataDir; }
    QString settingsDir() const;
    QString documentsDir() const;

    MainWindow *window() const;
    EmulatedHidBackend &backend() { return m_backend; }
    const std::vector<std::unique_ptr<EmulatedDevice>> &devices() const { return m_devices; }
    FirmwareTestServer &server() { return m_server; }
    QMenu *devicesMenu() const { return m_menu; }

    // The knobs (the menu's entries call them).
    void refuseNext(EmulatedDevice *device, int count);
    void ignoreNext(EmulatedDevice *device, int count);
    void setLate(EmulatedDevice *device, int ms);
    void unplug(EmulatedDevice *device);
    void replug(EmulatedDevice *device);
    // Forgets every fault set on the device.
    void clearFaults(EmulatedDevice *device);

    // The "Devices" menu's strings (string-table keys).
    static QString menuTitleKey() { return QStringLiteral("launcher.devices"); }

private:
    void buildDevicesMenu();
    void retranslateMenu();

    Options m_options;
    QString m_dataDir;
    QString m_error;
    EmulatedHidBackend m_backend;
    std::unique_ptr<HidHubPort> m_hub;
    std::unique_ptr<AppDelegate> m_delegate;
    std::vector<std::unique_ptr<EmulatedDevice>> m_devices;
    std::vector<QString> m_names;
    FirmwareTestServer m_server;
    QPointer<QMenu> m_menu;
};
