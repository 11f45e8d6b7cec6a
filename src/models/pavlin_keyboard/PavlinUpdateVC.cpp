#include "models/pavlin_keyboard/PavlinUpdateVC.h"

#include "models/pavlin_keyboard/PavlinKBFirmwareUpdate.h"
#include "models/pavlin_keyboard/PavlinVersionRead.h"

#include "kit/PageFactory.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "device/KeyboardTarget.h"
#include "keyboard/views/KeyboardRequest.h"
#include "keyboard/KeyboardEdition.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"
#include "update/BlockFirmwareEngine.h"

namespace {

const bool registeredPavlinUpdateVC = [] {
    PageFactory::registerPage(QStringLiteral("PavlinUpdateVC"), [] { return new PavlinUpdateVC; });
    return true;
}();

const QString kReceiverTitle = QStringLiteral("Pavlin Tarvo 机械键盘接收器");

} // namespace

PavlinUpdateVC::PavlinUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent)
{
    // The page serves the device that was current when it opened.
    if (KDeviceManager::shared().connectedDevice == DeviceType::PavlinKeyBoardReceiver)
        m_deviceType = DeviceType::PavlinKeyBoardReceiver;
}

PavlinUpdateVC::~PavlinUpdateVC() = default;

// --- Kinds and records -----------------------------------------------------

bool PavlinUpdateVC::servesKind(DeviceType kind) const
{
    return kind == DeviceType::PavlinKeyBoard || kind == DeviceType::PavlinKeyBoardReceiver;
}

int PavlinUpdateVC::firmwareTypeFor(DeviceType kind)
{
    return kind == DeviceType::PavlinKeyBoardReceiver ? 81 : 80;
}

ImgStatusName PavlinUpdateVC::rowPicturesFor(DeviceType kind)
{
    if (kind == DeviceType::PavlinKeyBoardReceiver)
        return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
                QStringLiteral("JP_USBOutLineSelection")};
    return {QStringLiteral("JP_OutLineNormal"), QStringLiteral("JP_OutLine"), QStringLiteral("JP_OutLineSelection")};
}

KeyboardConfig PavlinUpdateVC::keyboardVersion(const QByteArray &record)
{
    // The keyboard's version is the u16 at byte 1; bytes 3 and 4 are not
    // part of it.
    KeyboardConfig config = KeyboardConfig::fromReply(record);
    config.version &= 0xFFFF;
    return config;
}

KeyboardConfig PavlinUpdateVC::receiverVersion(const QByteArray &record) { return KeyboardConfig::fromReply(record); }

QString PavlinUpdateVC::versionText(quint32 version)
{
    return L(QStringLiteral("当前固件版本")) + QStringLiteral("V") + QString::asprintf("%.2f", version / 100.0);
}

QList<ImgStatusName> PavlinUpdateVC::deviceRows() const
{
    // Keyboard before receiver; other kinds get no row.
    QList<AllDeviceModel> devices = KDeviceManager::shared().devices;
    KDeviceManager::sortByCarouselRank(devices);
    QList<ImgStatusName> rows;
    for (const AllDeviceModel &entry : std::as_const(devices))
        if (servesKind(entry.device))
            rows.append(rowPicturesFor(entry.device));
    return rows;
}

QString PavlinUpdateVC::pageTitle(DeviceType) const
{
    if (m_deviceType == DeviceType::PavlinKeyBoardReceiver)
        return L(kReceiverTitle);
    const KeyBoardType &edition = KeyBoardType::shared();
    return edition.title.isEmpty() ? L(edition.titleKey) : edition.title;
}

// --- Device ------------------------------------------------------------------

void PavlinUpdateVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installKeyReportsOffUpdateButton();
    QPointer<PavlinUpdateVC> self(this);
    leftTb->clickHandle = [self](int row) {
        if (self)
            self->selectDevice(row);
    };
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return;
    // Only the page's keyboard's answers fill the page: another keyboard's
    // version (its card's read, say) is not this one's.
    hub->handlerPavlinReadVerison = [self](const QByteArray &record) {
        if (!self || !self->answersFromServed())
            return;
        KSaveKeyData::shared().keyboardConfig = keyboardVersion(record);
        self->showDeviceRows();
    };
    hub->handlerPavlinReceiverVerisonInfo = [self](const QByteArray &record) {
        if (!self || !self->answersFromServed())
            return;
        KSaveKeyData::shared().keyboardReceiverConfig = receiverVersion(record);
        self->showDeviceRows();
    };
    hub->handlerUSBConnect = [self](bool) {
        if (!self)
            return;
        // While a file is written only the rows change: nothing else is
        // asked of the device.
        if (self->isUpdating())
            self->showDeviceRows();
        else
            self->reloadDeviceRow();
    };
}

void PavlinUpdateVC::refreshUI()
{
    LegacyReceiverUpdatePage::refreshUI();
    showVersionLabels();
}

void PavlinUpdateVC::selectDevice(int row)
{
    if (isUpdating())
        return;
    m_deviceType = row == 0 ? DeviceType::PavlinKeyBoard : DeviceType::PavlinKeyBoardReceiver;
    reloadDeviceRow();
}

void PavlinUpdateVC::showDeviceRows()
{
    leftTb->datas = deviceRows();
    leftTb->reloadOnMain();
    showVersionLabels();
}

void PavlinUpdateVC::showVersionLabels()
{
    const KSaveKeyData &store = KSaveKeyData::shared();
    const std::optional<KeyboardConfig> &record =
        m_deviceType == DeviceType::PavlinKeyBoard ? store.keyboardConfig : store.keyboardReceiverConfig;
    // Without a record both labels stay as they are.
    if (!record)
        return;
    detailLb->setText(versionText(record->version));
    showPageTitle(pageTitle(m_deviceType));
}

void PavlinUpdateVC::queryVersion()
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || isUpdating())
        return;
    // Key reports off on the keyboard the page serves (its entry's, else
    // the hub's), in a turn of its own, whichever card is shown by then; the
    // older keyboards have no such switch.
    const auto served = hub->entryObjectAs<PavlinKBDevice>(currentGDevice.connectedPavlinDevice.data());
    const DeviceType kind = served ? currentGDevice.device : KDeviceManager::shared().connectedDevice;
    // Taken now: the switch and the read go to this keyboard, whichever
    // keyboard the hub addresses when their turns come.
    const KeyboardTarget keyboard(servedKeyboard());
    if (kind == DeviceType::PavlinKeyBoard || kind == DeviceType::PavlinKeyBoardReceiver)
        switchKeyReportsInTurn(hub, keyboard, 0);
    // Its answer comes to the page's handlers; the read takes its turn on
    // the keyboard's answer slots with the writes and the update. Unanswered
    // the labels keep what they show; a keyboard unplugged meanwhile takes
    // its row with it (the device list is rebuilt on its removal).
    readPavlinVersion(hub, keyboard,
                      m_deviceType == DeviceType::PavlinKeyBoard ? PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD
                                                                 : PavlinCmd::KEYBOARD_FIRMWARE_INFO_CMD,
                      this, [](PavlinVersionEnd ending, const QByteArray &) {
                          if (ending == PavlinVersionEnd::Disconnected)
                              debugLog() << "version read: the keyboard was disconnected";
                          else if (ending != PavlinVersionEnd::Answered)
                              debugLog() << "version read: ended unanswered";
                      });
}

// --- Update ------------------------------------------------------------------

std::expected<QList<FirmwareModel>, FirmwareParseError> PavlinUpdateVC::splitFile(const QByteArray &file) const
{
    const auto image = PavlinKBFirmwareUpdate::readFile(file);
    if (!image)
        return std::unexpected(image.error());
    debugLog() << QStringLiteral("去除header数据: %1 bytes").arg(image->bytes.size());
    return QList<FirmwareModel>{*image};
}

std::shared_ptr<PavlinKBDevice> PavlinUpdateVC::servedKeyboard() const
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    if (currentGDevice.connectedPavlinDevice)
        return hub->entryObjectAs<PavlinKBDevice>(currentGDevice.connectedPavlinDevice.data());
    return hub->connectedPavlinKBDevice;
}

bool PavlinUpdateVC::answersFromServed() const
{
    DeviceHub *hub = DeviceHub::shared();
    const qint32 source = hub ? hub->currentReportSource() : 0;
    if (source == 0)
        return true; // handed in outside a dispatch
    const std::shared_ptr<PavlinKBDevice> keyboard = servedKeyboard();
    return keyboard && keyboard->deviceId() == source;
}

void PavlinUpdateVC::updateAsked()
{
    // The update goes to the keyboard served at the click: the page's own,
    // not one the hub addresses because it was plugged or shown since.
    m_updateKeyboard = servedKeyboard();
}

void PavlinUpdateVC::startWriter()
{
    // Written to the keyboard the update was asked for, whichever keyboard
    // the hub addresses by now; gone meanwhile, the run ends as
    // disconnected.
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<PavlinKBDevice> keyboard = m_updateKeyboard.lock();
    if (!hub || firmwareArray.isEmpty() || !keyboard || keyboard->isRemoved())
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    if (!m_writer || (m_writerHub != hub && !m_writer->isRunning())) {
        m_writer = std::make_unique<PavlinKBFirmwareUpdate>(hub);
        m_writerHub = hub;
        connect(m_writer.get(), &PavlinKBFirmwareUpdate::progressChanged, this,
                [](double fraction) { postProgress(fraction); });
        connect(m_writer.get(), &PavlinKBFirmwareUpdate::finished, this, &PavlinUpdateVC::writerFinished);
    }
    // The keyboard behind its receiver takes the packets of kind 6: the
    // update goes through the receiver when the device it writes to is a
    // receiver whose own link answer last said its keyboard is linked.
    // Another receiver's link, or its keyboard's, says nothing of this one.
    const bool throughReceiver =
        m_deviceType == DeviceType::PavlinKeyBoard && hub->keyboardLinkedBehind(keyboard->deviceId());
    // A refusal is told through finished(); a start refused without it (a
    // run still going) ends the page's run here.
    if (!m_writer->start(firmwareArray.first(), throughReceiver, keyboard) && isUpdating())
        finishUpdate(false, BlockFirmwareEngine::busyText());
}

void PavlinUpdateVC::writerFinished(bool success, const QString &message)
{
    finishUpdate(success, message);
    if (!success)
        return;
    QPointer<PavlinUpdateVC> self(this);
    Scheduler::instance()->schedule(closeDelayMs, [self] {
        if (self)
            self->dismiss();
    }, this);
}
