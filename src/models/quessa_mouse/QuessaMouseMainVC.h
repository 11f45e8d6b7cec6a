#pragma once

#include "kit/BaseVC.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareUpdateDialog.h"
#include "update/FirmwareRecords.h"
#include "update/KNetManager.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class KImageView;
class MouseUnreadNotice;
class QLabel;
class QPushButton;
class QuessaMouseClickableImageView;
class QuessaMouseDeviceStore;
class QuessaMouseFirmwareUpdateDialog;
class QuessaMouseFirmwareView;
class QuessaMousePanelView;
class QuessaMouseSettingsView;
class QuessaMouseTestView;
class ReadingNote;

// The QuessaMouse's page from the home carousel: the top bar (back to all
// devices, the name, USB or wireless, version and battery), five tabs
// (配置, 固件, 宏, 测试, 设置) and one content area at a time. The
// configuration tab's card opens the mapping page from its picture and
// imports and exports the onboard profile; the firmware tab lists the
// server's releases and runs one update at a time (download, then the
// bootloader update, the version read again after a success).
//
// While shown, the store is refreshed and polled every 6 s; a connection
// change cancels the mouse's queued requests and refreshes. While the
// refresh of the page's showing (or of a tab's) or the version read is
// out, the top bar says it is reading (covering nothing); a read among
// them that failed or went unanswered is told once they have ended,
// while the page is shown. The firmware
// tab carries a red dot while the newest release is above both the one
// last acknowledged (by opening the tab) and the mouse's own version.
class QuessaMouseMainVC : public BaseVC
{
    Q_OBJECT
public:
    enum Tab { configTab = 0, firmwareTab = 1, macroTab = 2, testTab = 3, settingsTab = 4 };
    static constexpr int pollIntervalMs = 6000;
    static constexpr quint32 defaultLoadAddress = 0x02027000;
    static inline const char *const acknowledgedVersionKey = "QuessaMouseFirmwareNewVersionDot";
    static inline const char *const profileFileName = "Quessa_Mouse_Profile.json";

    explicit QuessaMouseMainVC(QWidget *parent = nullptr);
    ~QuessaMouseMainVC() override;

    // --- Rules of the top bar and the firmware dot -------------------------
    // "V1.2.3" and 1 + 2/10 + 3/100 of three version bytes.
    static QString versionTextOf(int major, int minor, int patch);
    static double versionValueOf(int major, int minor, int patch);
    // "V1.2.3", "V1.2.3 · 80%" or "V1.2.3 · 80% 充电中".
    static QString versionLabelText(const QString &version, std::optional<int> battery, bool charging);
    // Whether the dot shows: the newest entry's version (a number as a
    // whole) above the acknowledged one and the device's by more than 0.001.
    static bool showsNewVersionDot(const QList<FirmwareListModel> &list, std::optional<double> deviceVersion,
                                   double acknowledged);

    void selectTab(int tab);
    int selectedTab() const { return m_selectedTab; }
    void openMappingPage();
    void showAllDevices() { dismiss(); }
    bool currentConnectionIsUSB() const;

    void refreshUI() override;
    void installHandlers() override;

    // The macro tab's content: the macro page.
    QWidget *makeMacroTab();

    // --- Transfers ---------------------------------------------------------
    void requestFirmwareList();
    void handleFirmwareList(const ServerResult<UpdateModel> &result, bool canRetry);
    void readDeviceVersion();
    void handleVersionReply(const QByteArray &payload);
    void applyDeviceVersion(int major, int minor, int patch);
    void showUpdateDialog(const FirmwareListModel &entry);
    void exportProfileTo(const QString &path);
    void importProfileFrom(const QString &path);

    // Replaceable choosers (tests): the save and the open file choosers,
    // each answering with a path (empty: cancelled).
    std::function<void(QWidget *page, const QString &proposed, std::function<void(const QString &)> chosen)> saveChooser;
    std::function<void(QWidget *page, std::function<void(const QString &)> chosen)> openChooser;
    // Replaceable firmware server steps (tests): the list request and the
    // download of one entry's file.
    std::function<void(std::function<void(ServerResult<UpdateModel>)>)> listRequest;
    std::function<void(const FirmwareListModel &, std::function<void(ServerResult<QString>)>)> fileDownload;

    // The views, for tests and the screenshot test.
    QuessaMousePanelView *topBar;
    QPushButton *allDevicesButton;
    QLabel *deviceTitle;
    KImageView *deviceIcon;
    QLabel *versionLabel;
    QWidget *navigationBar;
    QList<QPushButton *> tabButtons;
    QWidget *firmwareRedDot;
    QuessaMousePanelView *onboardCard;
    QLabel *onboardTitle;
    QPushButton *importButton;
    QuessaMousePanelView *profilePreview;
    QPushButton *profileMenuButton;
    QuessaMouseClickableImageView *profilePicture;
    QuessaMousePanelView *exportMenu;
    QPushButton *exportButton;
    QuessaMouseFirmwareView *firmwareView;
    QuessaMouseSettingsView *settingsView;
    QuessaMouseTestView *testView;
    QWidget *macroView = nullptr;

    QList<FirmwareListModel> firmwareList() const { return m_firmwareList; }
    QString deviceVersionText() const { return m_versionText; }
    std::optional<double> deviceVersionValue() const { return m_versionValue; }
    QuessaMouseFirmwareUpdateDialog *dialog() const { return m_dialog; }
    // The notice shown while the page does not know what the mouse holds
    // (a read of its settings refused or unanswered, a setting unknown; on
    // the macro tab, its slot list not read whole), and its "重新读取",
    // which reads the shown tab again.
    QWidget *unreadNotice() const;
    QWidget *readAgainButton() const;
    bool isExportMenuVisible() const { return m_exportMenuVisible; }
    void toggleExportMenu();
    void importProfile();
    void exportProfile();

signals:
    // A message was shown (its text), for tests.
    void messageShown(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupViews();
    void connectActions();
    void layoutPage();
    void updateVersionLabel();
    void updateConnectionIcon();
    void updateFirmwareRedDot();
    void applyConnectionChange();
    void retitle();
    void downloadFirmware(const FirmwareListModel &entry, QPointer<QuessaMouseFirmwareUpdateDialog> dialog);
    void startDFU(const QByteArray &image, QPointer<QuessaMouseFirmwareUpdateDialog> dialog);
    void finishDFU(bool success, const QString &message, QPointer<QuessaMouseFirmwareUpdateDialog> dialog);
    void showMessage(const QString &key);
    void stopTest();
    QuessaMouseDeviceStore *store() const;
    // The reads the page waits for: each holds the top bar's "Reading…".
    struct ShownRead;
    std::shared_ptr<ShownRead> shownRead();
    void refreshStore(std::function<void()> then = {});
    void updateUnreadNotice();

    int m_selectedTab = 0;
    QList<FirmwareListModel> m_firmwareList;
    QString m_versionText = QStringLiteral("V1.0.0");
    std::optional<double> m_versionValue;
    bool m_isUSB = true;
    QPointer<QuessaMouseFirmwareUpdateDialog> m_dialog;
    bool m_didLoadFirmware = false;
    bool m_exportMenuVisible = false;
    QList<QWidget *> m_separators;
    ReadingNote *m_reading = nullptr;
    MouseUnreadNotice *m_unread = nullptr;
    std::weak_ptr<ShownRead> m_shownRead;
    int m_connectionChanges = 0;
};
