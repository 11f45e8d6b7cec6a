#pragma once

#include "kit/BaseVC.h"
#include "app/DeviceHubPort.h"
#include "app/ModelRegistry.h"

#include <QPointer>
#include <functional>
#include <optional>

class KImageView;
class KImgButton;
class RootConfigView;
class UpdateTipView;

// The home page: one connected device at a time, as a carousel. For the
// device on show it gives the product title and picture, arrows to its
// neighbours and the device card whose buttons open the device's pages; with
// no device only the "connect a device" prompt.
//
// It follows the hub's USBConnect / USBDisConnect signals, asks the device
// on show for its edition, version and battery, and opens device pages
// through the page factory. A device arriving or leaving while a device's
// page is open (or opening) leaves that page alone: the carousel under it
// stays on that device's card and is brought up to date when the page
// closes; only that device's own leaving closes its page.
class RootVC : public BaseVC
{
    Q_OBJECT
public:
    explicit RootVC(DeviceHubPort *hub = nullptr, QWidget *parent = nullptr);

    QList<HomeEntry> devices;
    HomeEntry currentDeviceModel;
    int currentIndex = 0;
    QLabel *tipLb;
    // In place of the "connect a device" prompt while a device of ours
    // cannot be opened for lack of permission: what to install, as text the
    // user can select and copy.
    QLabel *permissionLb;
    QLabel *titleLb;
    KImgButton *leftBtn;
    KImgButton *rightBtn;
    QPointer<RootConfigView> configView;
    KImageView *keyImg;
    bool isMouseReceiver = false;
    UpdateTipView *tipView;
    bool isCurrentVC = false;
    bool isFirst = true;

    // Asks the firmware server whether firmware newer than `version` exists
    // for `type` (raw kind value) and `beta`; answers true / false, or
    // nothing when the request failed. Set by the application.
    using FirmwareCheck = std::function<void(int type, double version, int beta,
                                             std::function<void(std::optional<bool>)> done)>;
    FirmwareCheck firmwareCheck;
    // Starts the background self-update check (set by the application).
    std::function<void()> backgroundUpdateCheck;

    void refreshUI() override;
    void installHandlers() override;

    void syncConnectedDeviceKind();
    void reloadDevices();
    void applyCurrentDevice();
    void updateArrows(bool hasDevices);
    void showCurrentDevice();
    void showEmptyState();
    void showDeviceTitleAndImage(DeviceType type, int number);
    // A title the device's answers gave (not relabelled without asking).
    void showTitleText(const QString &title);
    void showPermissionMessage(const QString &productName, const QString &path);
    void clearPermissionMessage();
    void showUpdateTip();
    void hideUpdateTip();
    void stepLeft();
    void stepRight();

    // Arrival and removal.
    void handleDeviceConnected();
    void handleDeviceDisconnected();
    void checkFirmwareUpdate(const QString &version);

    // The card's buttons.
    void configClicked();
    void secondConfigClicked();
    void upgradeClicked();
    void settingClicked();
    void openUpdatePage(DeviceType type, const HomeEntry &model);

    // The queries of the device on show.
    void queryCurrentDevice();
    // Lays the card out again for the shown device in another state.
    void showCardFor(const HomeEntry &entry);
    void showBootCard(const ModelDescriptor::BootAnswer &boot);

    DeviceHubPort *hub() const { return m_hub; }
    // The carousel entry on show (none while the carousel is empty).
    std::optional<HomeEntry> shownEntry() const;

signals:
    // A toast the page showed (tests read it).
    void toastRequested(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Left and Right step the carousel.
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Dismiss { Return, ReturnAndRefresh };
    void presentDevicePage(const QString &pageClass, Dismiss dismiss);
    // Opens the page a family's descriptor names for `entry`, by its rules.
    void openDescribedPage(const ModelDescriptor::PageFor &pageFor, const HomeEntry &entry);
    // A described page's own opening step as it sees the home page.
    class Opening;
    void openDevicePage(const QString &pageClass);
    void toast(const QString &key);
    void placeCard(RootConfigView *card, int n, int gap);
    void wireCard(RootConfigView *card);
    RootConfigView *replaceCard();
    void layoutPage();
    bool shownEntryIs(DeviceType type) const;

    // Which of the refreshed list's entries is `entry` (the same device,
    // else the same kind); 0 when it has gone.
    int indexOf(const HomeEntry &entry) const;
    // Where `entry` is in the list: the same kind of the same device only,
    // or (`orReturned`) as indexOf() finds it, the same kind of another
    // device included; nothing when it is not there.
    std::optional<int> findEntry(const HomeEntry &entry, bool orReturned) const;
    // `devices` from the hub's list, in carousel order, without the
    // keyboard receiver.
    void takeDeviceList();
    // A device page opens for the card on show (or for `entry` when none is
    // shown).
    void notePageOpening(const HomeEntry &entry);
    // Whether a device's page is open or opening, with the device it
    // belongs to in m_pageOwner (a page put over the home page by other
    // means belongs to the card on show); else the home page is in front
    // and nothing is kept for a return.
    bool takePageOwner();
    // Closes the child page (queued), which from now on counts as closed.
    void closePage();
    // The list changed while a device's page is open: the carousel under it
    // follows, or the page closes when its device has gone (a device of its
    // kind newly listed in its place is taken as the same device back
    // under a new id, after its restart).
    void followListUnderPage();
    // The device whose page is open has gone: its page closes now and once
    // more a moment later (a page that was still opening), and the
    // carousel shows its first card.
    void closeGonePage();

    QPointer<DeviceHubPort> m_hub;
    // The card a refreshing return goes back to (the device whose page
    // closed), taken by the next reload of the list.
    std::optional<HomeEntry> m_returnTo;
    // The device whose page is open or opening (none: the home page is in
    // front); its entry as the list last held it.
    std::optional<HomeEntry> m_pageOwner;
    // Bumped by each opening: a delayed close after a removal closes only
    // a page opened before it.
    quint64 m_pageGeneration = 0;
    // Devices came or went while a page was open: the home page reloads
    // its list and card (and takes its answer handlers back) on return.
    bool m_refreshOnReturn = false;
    // The child page being closed (its close is queued).
    QPointer<BaseVC> m_closingPage;
    // The language changed while a page covered the home page: the card's
    // queried texts are asked again on return.
    bool m_relabelOnReturn = false;
    // The title shown from the device kind and number (relabelled on a
    // language switch without asking the device).
    std::optional<std::pair<DeviceType, int>> m_kindTitle;
    // Bumped each time another entry is shown: answers that belong to an
    // earlier query are dropped.
    quint64 m_queryGeneration = 0;
    // The device the permission message names (empty: none shown).
    QString m_deniedName;
    QString m_deniedPath;
};
