#pragma once

#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"
#include "models/quessa_mouse/views/QuessaMousePopupMenuView.h"

#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QuessaMouseDeviceStore;
class KImageView;

// The settings tab of the QuessaMouse's main page: the idle-sleep time
// (seven choices), the global settings backup to and from a file, and the
// factory reset of every profile after a confirmation. Everything goes
// through the device store; the tab follows its notifications.
class QuessaMouseSettingsView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    static inline const char *const backupFileName = "Quessa_Mouse_Settings.json";

    explicit QuessaMouseSettingsView(QWidget *parent = nullptr);
    ~QuessaMouseSettingsView() override;

    // The seven sleep choices (title key, seconds).
    static const QList<std::pair<const char *, quint16>> &sleepOptions();
    // The exact choice, else the nearest (the earlier one on a tie).
    static int sleepOptionIndex(int seconds);

    void applyLanguage();
    void closePopup();
    // Shows the store's settings, refreshing it first when its last
    // refresh is 3 s old or older.
    void reloadFromStore();
    void applyDeviceState();

    void showSleepMenu();
    void selectSleepOption(int index);
    void stepSleepOption();
    void showTransferMenu();
    void exportSettingsTo(const QString &path);
    void importSettingsFrom(const QString &path);
    void confirmFactoryReset();
    void performFactoryReset();
    int sleepOptionIndexShown() const { return m_sleepIndex; }
    QuessaMousePopupMenuView *popup() const { return m_popup; }

    std::function<void(QWidget *, const QString &, std::function<void(const QString &)>)> saveChooser;
    std::function<void(QWidget *, std::function<void(const QString &)>)> openChooser;

    QuessaMousePageHeaderView *header;
    QuessaMouseSettingRowView *sleepRow;
    QuessaMouseDropdownButton *sleepDropdown;
    QWidget *sleepDivider;
    QuessaMousePageHeaderView *backupHeader;
    QuessaMouseSettingRowView *transferRow;
    QPushButton *transferButton;
    QuessaMouseSettingRowView *resetRow;

signals:
    void messageShown(const QString &key);
    void factoryResetEnded(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRowAccessories();
    void showResultAlert(const QString &key);
    void updateBatterySubtitle();
    QWidget *host();
    QuessaMouseDeviceStore *store() const;

    QPointer<QuessaMousePopupMenuView> m_popup;
    int m_sleepIndex = 4;
};
