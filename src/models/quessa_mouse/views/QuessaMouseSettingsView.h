#pragma once

#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QuessaMouseDeviceStore;
class KImageView;

// A clickable settings row: the title 24 from the left on #1B1B1B (the
// settings tab and the macro dialogs use it). A press anywhere but on a
// button placed on it calls onClick; Space and Enter too.
class QuessaMouseSettingRowView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    explicit QuessaMouseSettingRowView(const QString &title, QWidget *parent = nullptr);
    QLabel *titleLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A short menu of choices under its anchor, over the page: one choice
// marked, picked by click (or Enter); a click outside or Esc closes it.
class QuessaMouseSettingsMenu : public QuessaMousePanelView
{
    Q_OBJECT
public:
    QuessaMouseSettingsMenu(const QStringList &titles, int selected, int width, QWidget *host);
    ~QuessaMouseSettingsMenu() override;
    std::function<void(int)> onSelect;
    std::function<void()> onDismiss;
    QList<QPushButton *> items;
    // Closes it (onDismiss once) and deletes it later.
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_dismissed = false;
};

// The settings tab of the QuessaMouse's main page: the idle-sleep time
// (seven choices), the global settings backup to and from a file, and the
// factory reset of every profile after a confirmation. Everything goes
// through the device store; the tab follows its notifications.
class QuessaMouseSettingsView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    static inline const char *const backupFileName = "Quessa_Mouse_Settings.json";
    static constexpr int freshRefreshMs = 3000;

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
    void showTransferMenu();
    void exportSettingsTo(const QString &path);
    void importSettingsFrom(const QString &path);
    void confirmFactoryReset();
    void performFactoryReset();
    int sleepOptionIndexShown() const { return m_sleepIndex; }
    QuessaMouseSettingsMenu *popup() const { return m_popup; }

    std::function<void(QWidget *, const QString &, std::function<void(const QString &)>)> saveChooser;
    std::function<void(QWidget *, std::function<void(const QString &)>)> openChooser;

    KImageView *headerIcon;
    QLabel *headerTitle;
    QLabel *headerSubtitle;
    QuessaMouseSettingRowView *sleepRow;
    QPushButton *sleepDropdown;
    QWidget *sleepDivider;
    QLabel *backupTitle;
    QuessaMouseSettingRowView *transferRow;
    QPushButton *transferButton;
    QuessaMouseSettingRowView *resetRow;

signals:
    void messageShown(const QString &key);
    void factoryResetEnded(bool ok);

private:
    void showResultAlert(const QString &key);
    void updateBatterySubtitle();
    QWidget *host();
    QuessaMouseDeviceStore *store() const;

    QPointer<QuessaMouseSettingsMenu> m_popup;
    int m_sleepIndex = 4;
};
