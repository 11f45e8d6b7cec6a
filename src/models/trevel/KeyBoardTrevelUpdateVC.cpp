#include "models/trevel/KeyBoardTrevelUpdateVC.h"

#include "models/trevel/KeyBoardTrevelDataManager.h"
#include "models/trevel/KeyBoardTrevelUpdateManager.h"

#include "kit/PageFactory.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "device/ReceiverManager.h"
#include "device/SDeviceType.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "update/ErrorLogManager.h"

#include <QUrl>

namespace {

const bool registeredKeyBoardTrevelUpdateVC = [] {
    PageFactory::registerPage(QStringLiteral("KeyBoardTrevelUpdateVC"), [] { return new KeyBoardTrevelUpdateVC; });
    return true;
}();

void logLine(const QString &line) { ErrorLogManager::shared().log(line); }

} // namespace

KeyBoardTrevelUpdateVC::KeyBoardTrevelUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent) {}

KeyBoardTrevelUpdateVC::~KeyBoardTrevelUpdateVC() = default;

void KeyBoardTrevelUpdateVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installDeviceReplyHandlers();
}

ImgStatusName KeyBoardTrevelUpdateVC::devicePictures(DeviceType) const
{
    return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
            QStringLiteral("JP_USBOutLineSelection")};
}

QString KeyBoardTrevelUpdateVC::rowTitle(DeviceType kind) const
{
    return SDeviceType::displayNameFor(kind, 0).remove(QStringLiteral("Boot")).trimmed();
}

// --- Version ------------------------------------------------------------------------

std::optional<QString> KeyBoardTrevelUpdateVC::versionText(const QByteArray &info)
{
    const auto block = GAMEAPD_INFO_T::fromBytes(info);
    if (!block)
        return std::nullopt;
    const quint16 version = quint16(block->version & 0xFFFF);
    const quint16 beta = quint16(block->version >> 16);
    QString text = L(QStringLiteral("当前固件版本")) + QStringLiteral("V") + QString::asprintf("%.2f", version / 100.0);
    if (beta != 0)
        text += QStringLiteral(" beta") + QString::number(beta);
    return text;
}

void KeyBoardTrevelUpdateVC::queryVersion()
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !servesKind(currentGDevice.device))
        return;
    // Every keyboard request of the page goes to the entry's device object.
    hub->connectedPavlinKBDevice = hub->entryObjectAs<PavlinKBDevice>(currentGDevice.connectedPavlinDevice.data());
    KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of(hub);
    if (!data || !data->keyboard() || !data->keyboard()->isConnected() || data->isUpdating)
        return;
    // The keyboard answers its information once its key reports are off.
    QPointer<KeyBoardTrevelUpdateVC> self(this);
    data->keyboard()->switchKeyReports(true, [self](bool) {
        if (self)
            self->sendInfoQuery();
    });
}

void KeyBoardTrevelUpdateVC::sendInfoQuery()
{
    KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of(DeviceHub::shared());
    if (!data || data->isUpdating)
        return;
    QPointer<KeyBoardTrevelUpdateVC> self(this);
    data->sendPacket(QByteArray::fromHex("05C0"), false, [self](const KeyBoardTrevelDataManager::Result &reply) {
        if (!self || !reply)
            return;
        if (const auto text = versionText(*reply))
            self->detailLb->setText(*text);
    });
}

// --- File ----------------------------------------------------------------------------

std::expected<QList<FirmwareModel>, FirmwareParseError> KeyBoardTrevelUpdateVC::parseFirmware(const QByteArray &file)
{
    return parseFirmwareSegments(file);
}

QString KeyBoardTrevelUpdateVC::parseErrorText(const FirmwareParseError &error)
{
    if (error.kind == FirmwareParseError::Kind::insufficientData)
        return QStringLiteral("文件太小，无法读取 header（需要 %1 字节，实际 %2 字节）").arg(error.required).arg(error.available);
    return QStringLiteral("段数据越界（offset: %1，预期结束: %2，文件大小: %3）")
        .arg(error.offset)
        .arg(error.end)
        .arg(error.fileLength);
}

void KeyBoardTrevelUpdateVC::downloadStarted(const FirmwareListModel &) { logLine(QStringLiteral("Firmware download start")); }

void KeyBoardTrevelUpdateVC::downloadEnded(const QString &path, const QString &error)
{
    if (path.isEmpty())
        return logLine(QStringLiteral("固件下载失败: ") + error);
    logLine(QStringLiteral("Firmware download Address: ") + QUrl::fromLocalFile(path).toString());
}

void KeyBoardTrevelUpdateVC::fileRefused(const FirmwareParseError &error)
{
    const QString text = parseErrorText(error);
    qWarning().noquote() << QStringLiteral("❌ Firmware parse error: ") + text;
    logLine(QStringLiteral("固件解析失败: ") + text);
}

// --- Update ----------------------------------------------------------------------------

void KeyBoardTrevelUpdateVC::startWriter()
{
    logLine(QStringLiteral("Firmware update start"));
    // A file for another keyboard, or a device of another kind, is refused
    // here: the page is idle again and says why.
    if (const auto refused = KeyBoardTrevelUpdateManager::refusal(currentGDevice.device, firmwareArray)) {
        logLine(QStringLiteral("Firmware update refused: ") + *refused);
        return finishUpdate(false, *refused);
    }
    DeviceHub *hub = DeviceHub::shared();
    KeyBoardTrevelDataManager *data = hub ? KeyBoardTrevelDataManager::of(hub) : nullptr;
    if (!data || !data->keyboard() || !data->keyboard()->isConnected())
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    // From here the hub hears the keyboard's removal again.
    KSaveKeyData::shared().isUpdateStatus = false;
    // The update starts once the keyboard has switched its key reports off.
    const quint64 start = ++m_start;
    QPointer<KeyBoardTrevelUpdateVC> self(this);
    data->keyboard()->switchKeyReports(true, [self, start](bool ok) {
        if (!self || start != self->m_start || !self->isUpdating())
            return;
        if (!ok)
            return self->finishUpdate(false, KeyBoardTrevelDataManager::noAnswerText());
        self->startEngine();
    });
}

void KeyBoardTrevelUpdateVC::startEngine()
{
    KeyBoardTrevelUpdateManager *update = KeyBoardTrevelUpdateManager::of(DeviceHub::shared());
    if (!update)
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    // One connection per page and manager.
    disconnect(update, nullptr, this, nullptr);
    connect(update, &KeyBoardTrevelUpdateManager::progressChanged, this, [](double fraction) { postProgress(fraction); });
    QPointer<KeyBoardTrevelUpdateVC> self(this);
    connect(update, &KeyBoardTrevelUpdateManager::finished, this, [self](bool success, const QString &message) {
        if (!self)
            return;
        logLine((success ? QStringLiteral("Firmware update successfully: ") : QStringLiteral("Firmware update failed: "))
                + message);
        self->finishUpdate(success, message);
    });
    // A refusal is told through finished(); a start refused without it (a
    // run still going) ends the page's run here.
    if (!update->start(currentGDevice.device, firmwareArray) && isUpdating())
        finishUpdate(false, BlockFirmwareEngine::busyText());
}
