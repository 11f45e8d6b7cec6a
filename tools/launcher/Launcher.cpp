/*
 * Runs the app against emulated devices, with a data folder of its own and a loopback firmware
 * server. start() keeps a fixed order: it makes the devices by name, redirects settings and
 * documents, points the configuration at the server, plugs the devices in and then launches the
 * app delegate. An unknown device, a server that cannot listen or a second instance stops it, with
 * the reason left in m_error. m_devices and m_names share their indexes, and the devices menu acts
 * on the emulators through them while the app runs.
 */
#include "Launcher.h"

#include "app/AppDelegate.h"
#include "app/HidHubPort.h"
#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "device/HIDDeviceCatalog.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedDevice.h"
#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"
#include "update/ErrorLogManager.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>

namespace {

// How late "answer late" makes every answer.
constexpr int kLateMs = 1500;

// The firmware list the launcher's server gives for every device: none.
QByteArray emptyFirmwareList()
{
    const QJsonObject reply{{QStringLiteral("code"), 200}, {QStringLiteral("data"), QJsonArray()}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace

Launcher::Launcher(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    m_dataDir = m_options.dataDir.isEmpty() ? defaultDataDir() : m_options.dataDir;
}

Launcher::~Launcher()
{
    // The delegate was given pointers to the backend and the hub, so it goes first, while both are
    // still there. The devices are then unplugged before they are destroyed, so the backend is not
    // left with pointers to them.
    m_delegate.reset();
    for (auto &d : m_devices)
        if (d->isPlugged())
            m_backend.unplug(d.get());
}

QString Launcher::defaultDataDir()
{
    // The launcher's own place, under its own application name (never the
    // program's).
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Kestrune/Tallowin launcher"));
}

QString Launcher::settingsDir() const { return QDir(m_dataDir).filePath(QStringLiteral("settings")); }

QString Launcher::documentsDir() const { return QDir(m_dataDir).filePath(QStringLiteral("Documents")); }

// Null until start() has made the delegate.
MainWindow *Launcher::window() const { return m_delegate ? m_delegate->windowController() : nullptr; }

Launcher::Start Launcher::start()
{
    DeviceEmulators::addBuiltIn();
    // All names are checked before anything is written, so an unknown one leaves no folders or
    // settings behind.
    for (const QString &name : std::as_const(m_options.devices)) {
        auto d = DeviceEmulators::make(name);
        if (!d) {
            m_error = QStringLiteral("unknown device \"%1\"; known: %2")
                          .arg(name, DeviceEmulators::names().join(QStringLiteral(", ")));
            return Start::UnknownDevice;
        }
        m_devices.push_back(std::move(d));
        m_names.push_back(name);
    }

    // The launcher's own settings and Documents folder.
    QDir().mkpath(settingsDir());
    QDir().mkpath(documentsDir());
    Settings::useTemporaryLocation(settingsDir());
    AppPaths::setDocumentsDirForTesting(documentsDir());
    // The update log too, also when it was opened before.
    ErrorLogManager::shared().setLogFilePathForTesting(QDir(documentsDir()).filePath(QStringLiteral("UpdateLog")));

    // The loopback firmware server in place of the maker's.
    if (!m_server.listen()) {
        m_error = QStringLiteral("the loopback firmware server could not listen");
        return Start::NoServer;
    }
    m_server.setResponse(QStringLiteral("/restapi/link/v1/client/firmware/select"),
                         FirmwareTestServer::Response::json(emptyFirmwareList()));
    {
        // The server's address is taken only after it has begun to listen. Both keys get the same
        // one, so production and test lead to the same place. The block lets go of the settings
        // handle before AppConfig::reload() runs.
        const auto settings = Settings::open();
        settings->setValue(QStringLiteral("config/firmwareServerProduction"), m_server.baseUrl());
        settings->setValue(QStringLiteral("config/firmwareServerTest"), m_server.baseUrl());
    }
    AppConfig::reload();

    if (m_options.registerPages)
        ModelRegistry::registerPages();
    // The delegate gets a bare pointer to the hub, so the hub is made first and must outlive it.
    m_hub = std::make_unique<HidHubPort>();
    m_delegate = std::make_unique<AppDelegate>(&m_backend, m_hub.get());
    m_delegate->instanceKey = m_options.instanceKey;
    // The report and the background check become empty functions, and the firmware check answers
    // false at once. They have to be in place before applicationDidFinishLaunching() is called.
    m_delegate->launchReport = [] {};
    m_delegate->backgroundUpdateCheck = [] {};
    m_delegate->firmwareCheck = [](int, double, int, std::function<void(std::optional<bool>)> done) {
        if (done)
            done(false);
    };
    // Every emulator the launcher lists can be plugged, also those of the
    // groups a release build leaves out of the matching list.
    m_backend.setMatchingList(HIDDeviceCatalog::monitorMatchingList(true));
    // Faults and delay are set before plug(), so they already apply to the first requests a device
    // gets. An option of 0 skips its step.
    for (auto &d : m_devices) {
        if (m_options.refuse > 0)
            refuseNext(d.get(), m_options.refuse);
        if (m_options.silent > 0)
            ignoreNext(d.get(), m_options.silent);
        if (m_options.lateMs > 0)
            d->setLatency(m_options.lateMs);
        m_backend.plug(d.get());
    }
    if (m_delegate->applicationDidFinishLaunching() == AppDelegate::LaunchResult::AnotherInstanceRunning) {
        m_error = QStringLiteral("Another Tallowin launcher is already running; its window was asked to come "
                                 "forward. Close it first to start a new one.");
        return Start::AnotherInstance;
    }
    // This comes after the launch because the menu hangs in the main window.
    buildDevicesMenu();
    return Start::Started;
}

void Launcher::refuseNext(EmulatedDevice *device, int count)
{
    device->failRequests(EmulatedDevice::anyKind, count, EmulatedDevice::RequestFault::Refuse);
}

void Launcher::ignoreNext(EmulatedDevice *device, int count)
{
    device->failRequests(EmulatedDevice::anyKind, count, EmulatedDevice::RequestFault::Silent);
}

void Launcher::setLate(EmulatedDevice *device, int ms) { device->setLatency(ms); }

void Launcher::unplug(EmulatedDevice *device)
{
    // A device that is already out is left alone, so choosing the entry twice does no more than
    // once. replug() has the matching test.
    if (device->isPlugged())
        m_backend.unplug(device);
}

void Launcher::replug(EmulatedDevice *device)
{
    if (!device->isPlugged())
        m_backend.plug(device);
}

void Launcher::clearFaults(EmulatedDevice *device)
{
    // The delay is set apart from the faults, so it is put back to 0 by a call of its own.
    device->clearFaults();
    device->setLatency(0);
}

void Launcher::buildDevicesMenu()
{
    MainWindow *w = window();
    if (!w || m_devices.empty())
        return;
    // Titles and entries start without text; retranslateMenu() fills them in once the menu is
    // complete.
    m_menu = w->menuBar()->addMenu(QString());
    m_menu->setObjectName(QStringLiteral("launcherDevicesMenu"));
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        // The actions below keep this bare pointer. It stays good as long as m_devices owns the
        // device, even if the vector moves its elements.
        EmulatedDevice *d = m_devices[i].get();
        QMenu *sub = m_menu->addMenu(m_names[i]);
        const auto add = [this, sub](const char *key, std::function<void()> act) {
            QAction *a = sub->addAction(QString());
            // The key is kept as data because the visible text is replaced at each language change
            // and could not serve for the next lookup.
            a->setData(QString::fromUtf8(key));
            connect(a, &QAction::triggered, this, std::move(act));
        };
        add("launcher.refuseNext", [this, d] { refuseNext(d, 1); });
        add("launcher.refuseNext3", [this, d] { refuseNext(d, 3); });
        add("launcher.ignoreNext", [this, d] { ignoreNext(d, 1); });
        add("launcher.silent", [d] { d->setSilent(true); });
        add("launcher.late", [this, d] { setLate(d, kLateMs); });
        add("launcher.unplug", [this, d] { unplug(d); });
        // As a write is on its way: the device leaves before answering it.
        add("launcher.unplugAtNext", [d] { d->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Unplug); });
        add("launcher.replug", [this, d] { replug(d); });
        add("launcher.clearFaults", [this, d] { clearFaults(d); });
    }
    retranslateMenu();
    connect(Localizer::instance(), &Localizer::languageChanged, this, &Launcher::retranslateMenu);
}

void Launcher::retranslateMenu()
{
    if (!m_menu)
        return;
    m_menu->setTitle(L(menuTitleKey()));
    // The submenu titles stay the device names; the entries inside are translated from the key in
    // their data.
    for (QAction *entry : m_menu->actions())
        if (QMenu *sub = entry->menu())
            for (QAction *a : sub->actions())
                a->setText(L(a->data().toString()));
}
