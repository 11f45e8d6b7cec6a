#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class DeviceHubPort;
class HidBackend;
class MainWindow;
class SingleInstance;
#include <QWidget>

// Process-wide start-up and life cycle: the launch sequence, the single
// instance rule, the settings window and the key-reporting switch on
// activation changes.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // Neither is owned. The matching list of the catalogue is given to the
    // backend here.
    AppDelegate(HidBackend *backend, DeviceHubPort *hub, QObject *parent = nullptr);
    ~AppDelegate() override;

    enum class LaunchResult { Launched, AnotherInstanceRunning };
    // The launch sequence, in order: environment, single instance,
    // analytics, launch report, language, hub subscription, monitor start,
    // language observer, main window, menu titles, CFU devices,
    // accessibility notice.
    // The hub subscribes before the monitor starts so that devices present
    // at launch are reported to it.
    LaunchResult applicationDidFinishLaunching();

    // The steps run so far, by name (the tests read the order).
    QStringList launchSteps() const { return m_steps; }

    // Lock file and socket name of the single-instance rule.
    QString instanceKey = QStringLiteral("Tallowin");
    // Whether to show the main window (tests may keep it hidden).
    bool showWindow = true;
    // Called before the main window is built (its first text is measured
    // then); main() waits there, briefly, for the font configuration.
    std::function<void()> beforeMainWindow;
    // The launch activity report; by default posted to the firmware server.
    std::function<void()> launchReport;
    // The home page's background self-update check.
    std::function<void()> backgroundUpdateCheck;
    // The home page's check for newer device firmware (kind, version,
    // beta; answers whether newer firmware exists, or nothing on failure);
    // by default asked of the firmware server.
    using FirmwareCheck = std::function<void(int type, double version, int beta,
                                             std::function<void(std::optional<bool>)> done)>;
    FirmwareCheck firmwareCheck;

    MainWindow *windowController() const { return m_window.get(); }
    QWidget *settingWindowController() const { return m_settingsWindow; }
    void openSettingsWindow();

    // Activation changes: the key-reporting switch of the connected Lunden
    // or S_Gassin controller.
    void startKeyReporting();
    void stopKeyReporting();

private:
    void step(const QString &name) { m_steps << name; }
    void setKeyReporting(bool on);

    HidBackend *m_backend;
    QPointer<DeviceHubPort> m_hub;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<MainWindow> m_window;
    QPointer<QWidget> m_settingsWindow;
    QStringList m_steps;
};
