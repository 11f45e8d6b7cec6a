#include "models/lunden/LundenUpdateVC.h"

#include "models/lunden/LundenFirmwareUpdate.h"
#include "update/BlockFirmwareEngine.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/SDeviceType.h"
#include "gamepad/GamepadKeyReporting.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"


namespace {

constexpr quint16 kVersionCommand = 0x100;
constexpr quint16 kDockVersionCommand = 0x21;
// The bootloaders read the version from flash: 4 bytes at this address.
constexpr quint16 kBootReadCommand = 5;
constexpr quint32 kBootVersionAddress = 0x01017040;

} // namespace

LundenUpdateVC::LundenUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent)
{
}

LundenUpdateVC::~LundenUpdateVC() = default;

// --- Kinds ------------------------------------------------------------------

bool LundenUpdateVC::servesDeviceKind(DeviceType kind)
{
    using T = DeviceType;
    switch (kind) {
    case T::Lunden:
    case T::LundenBoot:
    case T::LundenBootDock:
    case T::LundenReceiver:
    case T::LundenReceiverBoot:
        return true;
    default:
        return false;
    }
}

int LundenUpdateVC::firmwareTypeFor(DeviceType kind)
{
    if (kind == DeviceType::LundenBoot)
        return rawValue(DeviceType::Lunden);
    if (kind == DeviceType::LundenReceiverBoot)
        return rawValue(DeviceType::LundenReceiver);
    return rawValue(kind);
}

std::optional<GamepadHeader> LundenUpdateVC::versionQuery(DeviceType kind)
{
    using T = DeviceType;
    GamepadHeader h;
    switch (kind) {
    case T::Lunden:
    case T::LundenReceiver:
        h.cmd = kVersionCommand;
        return h;
    case T::LundenBootDock:
        h.cmd = kDockVersionCommand;
        return h;
    case T::LundenBoot:
    case T::LundenReceiverBoot:
        h.cmd = kBootReadCommand;
        h.len = 4;
        h.totalLen = 4;
        h.offset = kBootVersionAddress;
        return h;
    default:
        return std::nullopt;
    }
}

ImgStatusName LundenUpdateVC::rowPicturesFor(DeviceType kind)
{
    using T = DeviceType;
    switch (kind) {
    case T::LundenReceiver:
    case T::LundenReceiverBoot:
        return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
                QStringLiteral("JP_USBOutLineSelection")};
    case T::LundenBootDock:
        return {QStringLiteral("Lunden 底座-升级-3"), QStringLiteral("Lunden 底座-升级-未选择"),
                QStringLiteral("Lunden 底座-升级-选择")};
    case T::Lunden:
    case T::LundenBoot:
        return {QStringLiteral("Lunden-升级-3"), QStringLiteral("Lunden-升级-未选择"),
                QStringLiteral("Lunden-升级-选择")};
    default:
        return {};
    }
}

QString LundenUpdateVC::rowNameFor(DeviceType kind)
{
    QString name = SDeviceType::displayNameFor(kind, 0);
    name.remove(QStringLiteral("Boot"));
    return name.simplified();
}

// --- Device -----------------------------------------------------------------

void LundenUpdateVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installKeyReportsOffUpdateButton();
    installDeviceReplyHandlers();
    followDeviceArrivals();
}

std::optional<AllDeviceModel> LundenUpdateVC::entryOfKind(DeviceType kind) const
{
    if (auto entry = LegacyReceiverUpdatePage::entryOfKind(kind))
        return entry;
    // A controller found in its bootloader under another identity keeps
    // that identity's entry; the hub addresses its bootloader through the
    // entry's controller object.
    DeviceHub *hub = DeviceHub::shared();
    if (kind != DeviceType::LundenBoot || !hub || !hub->connectedGamepadDevice)
        return std::nullopt;
    for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices)) {
        if (hub->entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data()) == hub->connectedGamepadDevice) {
            AllDeviceModel boot = e;
            boot.device = kind;
            return boot;
        }
    }
    return std::nullopt;
}

void LundenUpdateVC::queryVersion()
{
    detailLb->clear();
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !hub->connectedGamepadDevice || !servesKind(currentGDevice.device))
        return;
    if (auto request = versionRequest(currentGDevice.device))
        askVersion(std::move(*request));
}

std::optional<ControllerAsk::Request> LundenUpdateVC::versionRequest(DeviceType kind)
{
    const auto query = versionQuery(kind);
    if (!query)
        return std::nullopt;
    using T = DeviceType;
    switch (kind) {
    case T::LundenBoot:
    case T::LundenReceiverBoot:
        // Read from flash: the answer names the read (not always the
        // address read).
        return ControllerAsk::headerRequest(query->cmd, query->len, query->totalLen, query->offset,
                                            ControllerAnswers::bootStatus, false);
    case T::LundenBootDock: {
        // The dock's answer names no command.
        ControllerAsk::Request r = ControllerAsk::headerRequest(query->cmd);
        r.command = 0;
        r.status = ControllerAnswers::dockVersionStatus;
        return r;
    }
    default:
        return ControllerAsk::headerRequest(query->cmd);
    }
}

void LundenUpdateVC::showVersion(const DevVersion &version)
{
    detailLb->setText(versionLabel(version));
}

void LundenUpdateVC::handleBootReply(int command, quint16, const QByteArray &payload)
{
    switch (command) {
    case 5:
        // A bootloader's version, read from its flash.
        if (const auto version = readDevVersion(payload))
            showVersion(*version);
        break;
    case 0x21: debugLog() << QStringLiteral("获取版本成功"); break;
    default: break;
    }
}

// --- Update -------------------------------------------------------------------

std::expected<QList<FirmwareModel>, FirmwareParseError> LundenUpdateVC::splitFile(const QByteArray &file) const
{
    return LundenFirmwareUpdate::splitFile(file);
}

void LundenUpdateVC::startWriter()
{
    m_writingKind = currentGDevice.device;
    startKeptWriter(m_writer, m_writerHub, m_writingKind,
                    [this](bool success, const QString &message) { writerFinished(success, message); });
}

void LundenUpdateVC::writerFinished(bool success, const QString &message)
{
    if (!isUpdating())
        return;
    // The controller restarts from its bootloader into its new firmware:
    // the bootloader's page has nothing left to show and closes.
    m_closing = success && m_writingKind == DeviceType::LundenBoot;
    m_writingKind = DeviceType::None;
    finishUpdate(success, message);
    if (m_closing)
        dismiss();
}
