#include "models/gassin/SGassinUpdateVC.h"

#include "models/gassin/SGassinFirmwareUpdate.h"

#include "kit/PageFactory.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/DeviceHub.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "update/ErrorLogManager.h"

namespace {

const QString kControllerName = QStringLiteral("Corvat蓝牙手柄");
const QString kReceiverName = QStringLiteral("Corvat蓝牙手柄接收器");
const QString kRestarting = QStringLiteral("重启中，请稍候");

} // namespace

void registerSGassinUpdatePage()
{
    PageFactory::registerPage(QStringLiteral("SGassinUpdateVC"), [] { return new SGassinUpdateVC; });
}

SGassinUpdateVC::SGassinUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent)
{
    m_versionRepeat.setSingleShot(true);
    m_restartNotice.setSingleShot(true);
    logsUpdateSteps = true;
}

SGassinUpdateVC::~SGassinUpdateVC()
{
    if (m_restartNotice.isActive())
        Hud::shared()->hideText();
}

bool SGassinUpdateVC::servesDeviceKind(DeviceType kind) { return SGassinFirmwareUpdate::servesKind(kind); }

int SGassinUpdateVC::firmwareTypeFor(DeviceType kind)
{
    return rawValue(kind == DeviceType::S_GassinBoot ? DeviceType::S_Gassin : kind);
}

ImgStatusName SGassinUpdateVC::rowPicturesFor(DeviceType kind)
{
    if (kind == DeviceType::S_GassinReceiver)
        return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
                QStringLiteral("JP_USBOutLineSelection")};
    if (kind == DeviceType::S_Gassin || kind == DeviceType::S_GassinBoot)
        return {QStringLiteral("SGassin_update"), QStringLiteral("SGassin_update"), QStringLiteral("SGassin_update")};
    return {};
}

QString SGassinUpdateVC::nameFor(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_Gassin: return L(kControllerName);
    case DeviceType::S_GassinBoot: return L(kControllerName) + QStringLiteral(" Boot");
    case DeviceType::S_GassinReceiver: return L(kReceiverName);
    default: return {};
    }
}

void SGassinUpdateVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installKeyReportsOffUpdateButton();
    installDeviceReplyHandlers();
    // The receiver back under a new id after its restart is the page's
    // again at once.
    followDeviceArrivals();
}

void SGassinUpdateVC::queryVersion()
{
    detailLb->clear();
    m_versionRepeat.stop();
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !hub->connectedGamepadDevice || !servesKind(currentGDevice.device))
        return;
    if (currentGDevice.device == DeviceType::S_GassinBoot) {
        // The bootloader reads its version word from flash.
        askVersion(ControllerAsk::headerRequest(SGassinFirmwareUpdate::versionReadCommand, 4, 4,
                                                SGassinFirmwareUpdate::versionWordAddress,
                                                ControllerAnswers::bootStatus, false));
        return;
    }
    const quint16 version = rawValue(GamepadCustomCommand::customGetVersionCmd);
    askVersion(ControllerAsk::headerRequest(version));
    // Asked once more: the first request may meet a device still busy
    // with the home page's queries.
    QPointer<SGassinUpdateVC> self(this);
    m_versionRepeat.setCallback([self, version] {
        DeviceHub *hub = DeviceHub::shared();
        if (!self || self->isUpdating() || !hub || !hub->connectedGamepadDevice)
            return;
        self->askVersion(ControllerAsk::headerRequest(version));
    });
    m_versionRepeat.start(versionRepeatMs);
}

void SGassinUpdateVC::showVersion(const DevVersion &version) { detailLb->setText(versionLabel(version)); }

void SGassinUpdateVC::handleBootReply(int command, quint16, const QByteArray &payload)
{
    if (command == SGassinFirmwareUpdate::versionReadCommand) {
        if (const auto version = readDevVersion(payload))
            showVersion(*version);
    } else if (command == 0x21) {
        debugLog() << QStringLiteral("获取版本成功");
    }
}

std::expected<QList<FirmwareModel>, FirmwareParseError> SGassinUpdateVC::splitFile(const QByteArray &file) const
{
    auto segments = SGassinFirmwareUpdate::splitFile(file);
    if (!segments)
        ErrorLogManager::shared().log(QStringLiteral("固件解析失败: ")
                                      + SGassinFirmwareUpdate::parseErrorText(segments.error()));
    return segments;
}

void SGassinUpdateVC::startWriter()
{
    m_writingKind = currentGDevice.device;
    startKeptWriter(m_writer, m_writerHub, m_writingKind,
                    [this](bool success, const QString &message) { writerFinished(success, message); });
}

void SGassinUpdateVC::writerFinished(bool success, const QString &message)
{
    if (!isUpdating())
        return;
    const DeviceType kind = std::exchange(m_writingKind, DeviceType::None);
    if (!success || kind != DeviceType::S_Gassin)
        return finishUpdate(success, message);
    // The controller restarts into its new firmware: the page says so, then
    // ends the update and closes.
    m_closing = true;
    Hud::shared()->showText(L(kRestarting), topContentView(), restartNoticeMs);
    QPointer<SGassinUpdateVC> self(this);
    m_restartNotice.setCallback([self, message] {
        if (!self)
            return;
        Hud::shared()->hideText();
        self->finishUpdate(true, message);
        self->dismiss();
    });
    m_restartNotice.start(restartNoticeMs);
}
