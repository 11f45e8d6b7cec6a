#include "app/AppDelegate.h"

#include "app/Analytics.h"
#include "app/DeviceHubPort.h"
#include "app/LanguageManager.h"
#include "app/QtTranslations.h"
#include "app/MainWindow.h"
#include "app/PavlinSettingVC.h"
#include "app/RootVC.h"
#include "app/ShellStyle.h"
#include "app/SingleInstance.h"
#include "app/UpdateNewManager.h"
#include "device/HIDDeviceCatalog.h"
#include "kit/Hud.h"
#include "kit/StoreNotice.h"
#include "kit/OverlayHost.h"
#include "platform/HidBackend.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "update/KNetManager.h"
#include "update/UpdateManager.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

namespace {

// The launch activity report (platform 2, "启动"); a failure is only logged.
void postLaunchReport()
{
    KNetManager::acivtity(2, QStringLiteral("启动")).requestNullModel([](const ServerResult<NullModel> &result) {
        if (!result)
            debugLog() << "error" << result.error().message;
    });
}

// Asks the firmware server whether firmware newer than `version` exists for
// the device kind `type`, with the loading overlay over the page meanwhile
// (the caller's answer handler hides it).
void checkNewFirmware(int type, double version, int, std::function<void(std::optional<bool>)> done)
{
    Hud::shared()->showLoading(topContentView());
    KNetManager::newFirmware(type, version, 0).requestUpdateModel([done](const ServerResult<UpdateModel> &result) {
        if (!result) {
            debugLog() << "error" << result.error().message;
            if (done)
                done(std::nullopt);
            return;
        }
        if (done)
            done(!result->entries().isEmpty());
    });
}

// Runs `action` from the event loop once `window` has first been exposed; when
// it is not shown, on the next turn of the event loop.
void runOnceShown(QWidget *window, std::function<void()> action)
{
    class ExposeWatcher : public QObject
    {
    public:
        ExposeWatcher(QWindow *handle, std::function<void()> action) : QObject(handle), m_action(std::move(action))
        {
            handle->installEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && m_action) {
                // Bound to the window: a window closed before the call comes
                // takes the call with it.
                QTimer::singleShot(0, parent(), std::exchange(m_action, nullptr));
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> m_action;
    };
    QWindow *handle = window && window->isVisible() ? window->windowHandle() : nullptr;
    if (!handle || handle->isExposed())
        QTimer::singleShot(0, window ? static_cast<QObject *>(window) : QCoreApplication::instance(), std::move(action));
    else
        new ExposeWatcher(handle, std::move(action));
}

} // namespace

AppDelegate::AppDelegate(HidBackend *backend, DeviceHubPort *hub, QObject *parent)
    : QObject(parent), m_backend(backend), m_hub(hub)
{
    if (m_backend)
        m_backend->setMatchingList(HIDDeviceCatalog::matchingList());
    launchReport = postLaunchReport;
    backgroundUpdateCheck = [] { UpdateNewManager::shared().checkForUpdatesInBackground(); };
    firmwareCheck = checkNewFirmware;
}

AppDelegate::~AppDelegate()
{
    if (m_settingsWindow)
        delete m_settingsWindow;
}

AppDelegate::LaunchResult AppDelegate::applicationDidFinishLaunching()
{
    // 1. Environment.
    step(QStringLiteral("environment"));
    debugLog().noquote() << Env::shared().loadDescription();

    // 2. Single instance: a later launch asks the first to come forward and
    // ends here, before any device or network work.
    step(QStringLiteral("singleInstance"));
    m_instance = std::make_unique<SingleInstance>(instanceKey);
    if (m_instance->claim() != SingleInstance::Result::Primary)
        return LaunchResult::AnotherInstanceRunning;

    // Stored values that do not decode are kept aside before anything
    // below writes the settings; the user is told once the window is up.
    const QStringList unreadableSettings = Settings::keepUnreadableAside();
    if (!unreadableSettings.isEmpty())
        debugLog() << "Unreadable settings kept aside:" << unreadableSettings.join(QLatin1String(", "));

    // 3. Analytics.
    step(QStringLiteral("analytics"));
    Analytics::shared().configure();

    // 4. Launch report. It is the first network request, and its TLS set-up
    // would hold the first window back: it starts once the window is shown.
    step(QStringLiteral("launchReport"));

    // 5. Language.
    step(QStringLiteral("language"));
    LanguageManager &lm = LanguageManager::shared();
    lm.firstLaunchCheck();
    QtTranslations::followLanguage();
    Localizer::instance()->setLanguage(LanguageManager::languageCode(lm.currentLanguage()));

    // 6. The hub subscribes first, then the monitor starts. A removal closes
    // the progress overlays; the hub's messages show as toasts.
    step(QStringLiteral("hubSubscribed"));
    if (m_hub) {
        connect(m_hub, &DeviceHubPort::closeProgressOverlays, this, [] {
            Hud::shared()->hideLoading();
            Hud::shared()->hideText();
        });
        connect(m_hub, &DeviceHubPort::toastRequested, this,
                [](const QString &key) { Hud::shared()->showToast(L(key), topContentView(), Hud::kToastSeconds); });
    }
    if (m_hub && m_backend)
        m_hub->addDeviceObservers(m_backend);
    step(QStringLiteral("monitorStarted"));
    if (m_backend)
        m_backend->start();

    // 7. The main window follows language changes itself.
    step(QStringLiteral("languageObserver"));

    // 8. Main window.
    step(QStringLiteral("mainWindow"));
    if (beforeMainWindow)
        beforeMainWindow();
    ShellStyle::install();
    m_window = std::make_unique<MainWindow>(m_hub);
    connect(m_window.get(), &MainWindow::settingsRequested, this, &AppDelegate::openSettingsWindow);
    connect(m_window.get(), &MainWindow::aboutRequested, this, [this] {
        openSettingsWindow();
        if (m_settingsWindow)
            if (auto *page = m_settingsWindow->findChild<PavlinSettingVC *>())
                page->chooseTab(1);
    });
    connect(m_instance.get(), &SingleInstance::activationRequested, m_window.get(), &MainWindow::bringToFront);
    if (m_backend) {
        connect(m_backend, &HidBackend::deviceError, m_window.get(), &MainWindow::showDeviceError);
        // The permission message stands in for the connect prompt until a
        // device opens.
        connect(m_backend, &HidBackend::devicePermissionDenied, m_window->homePage(), &RootVC::showPermissionMessage);
        connect(m_backend, &HidBackend::deviceArrived, m_window->homePage(), &RootVC::clearPermissionMessage);
    }
    RootVC *home = m_window->homePage();
    // The background update check is a network request too: it also waits
    // for the window.
    if (backgroundUpdateCheck)
        home->backgroundUpdateCheck = [window = m_window.get(), check = backgroundUpdateCheck] {
            runOnceShown(window, check);
        };
    home->firmwareCheck = firmwareCheck;
    if (showWindow)
        m_window->show();
    // The first launch's settings are written once the window is up.
    runOnceShown(m_window.get(), [] { LanguageManager::shared().storeFirstLaunch(); });
    if (launchReport)
        runOnceShown(m_window.get(), launchReport);
    // Devices reported before the window existed are shown now.
    if (m_hub && !m_hub->devices().isEmpty())
        home->handleDeviceConnected();

    // Told in the one message of everything set aside (with the stores
    // that pages set aside while they open).
    for (const QString &key : unreadableSettings)
        StoreNotice::keptAside(key, key + QStringLiteral(".unreadable"));

    // 9. Menu titles.
    step(QStringLiteral("menuTitles"));
    m_window->updateMenuTitles();

    // 10. The CFU-updated mouse and its receiver.
    step(QStringLiteral("cfuDevices"));
    UpdateManager::shared()->configureCFUDeviceManager(m_backend, UpdateManager::mouseProductId);
    UpdateManager::shared()->configureCFUDeviceManager(m_backend, UpdateManager::receiverProductId);

    // 11. Global key monitoring (macro recording) needs no permission prompt
    // here; there is nothing to ask for.
    step(QStringLiteral("accessibility"));
    debugLog() << "Global key monitoring is not available on this platform; macro recording captures keys in its own window";

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                startKeyReporting();
            else if (state == Qt::ApplicationInactive)
                stopKeyReporting();
        });
    }
    return LaunchResult::Launched;
}

void AppDelegate::openSettingsWindow()
{
    if (m_settingsWindow) {
        m_settingsWindow->show();
        m_settingsWindow->raise();
        m_settingsWindow->activateWindow();
        return;
    }
    // A dialog over the main window; Esc closes it.
    auto *window = new QDialog(m_window.get());
    window->setModal(false);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("settingsWindow"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new PavlinSettingVC(window);
    layout->addWidget(page);
    connect(page, &PavlinSettingVC::betaFirmwareChanged, this, [this] {
        if (m_hub)
            m_hub->firmwareSettingChanged();
    });
    window->setFixedSize(500, 400);
    window->setWindowTitle(L(QStringLiteral("设置")));
    connect(Localizer::instance(), &Localizer::languageChanged, window,
            [window] { window->setWindowTitle(L(QStringLiteral("设置"))); });
    m_settingsWindow = window;
    window->show();
}

// A Lunden or S_Gassin controller reports its keys live while the window is
// active and stops when it is not (the one key-reporting switch: 0 off, 1 or
// 0xAA01 on).
void AppDelegate::startKeyReporting()
{
    setKeyReporting(true);
}

void AppDelegate::stopKeyReporting()
{
    setKeyReporting(false);
}

void AppDelegate::setKeyReporting(bool on)
{
    if (!m_hub || m_hub->isUpdateStatus())
        return;
    // The controller of the card on show as the window's state changes:
    // the switch is framed for it and goes to it, whatever is shown when
    // its turn comes.
    RootVC *home = m_window ? m_window->homePage() : nullptr;
    const std::optional<HomeEntry> entry = home ? home->shownEntry() : std::nullopt;
    const DeviceType kind = m_hub->connectedDevice();
    if (kind != DeviceType::Lunden && kind != DeviceType::S_Gassin)
        return;
    if (!entry || entry->device != kind || !m_hub->hasController())
        return;
    debugLog() << (on ? "start" : "stop") << "key reporting:" << deviceTypeName(kind);
    m_hub->sendKeyReportingSwitch(*entry, !on, [on](DeviceHubPort::Outcome outcome, const QByteArray &) {
        if (outcome != DeviceHubPort::Outcome::Answered)
            debugLog() << "key reporting" << (on ? "on" : "off") << "ended:" << outcome;
    });
}
