#include "models/corvat/CorvatUpdateVC.h"

#include "models/corvat/CorvatFirmwareUpdate.h"
#include "update/BlockFirmwareEngine.h"

#include "kit/PageFactory.h"
#include "device/ByteReader.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/SDeviceType.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

namespace {

// The bootloader reads the version from flash: 4 bytes at this address.
constexpr quint16 kCorvatUpdateBootReadCommand = 5;
constexpr quint32 kCorvatUpdateBootVersionAddress = 0x01017040;

const QString kCorvatUpdateControllerName = QStringLiteral("Corvat无线手柄");

int edition()
{
    return GamepadManager::shared().corvatEditionNumber;
}

bool isController(DeviceType kind)
{
    return kind == DeviceType::Corvat || kind == DeviceType::CorvatBoot;
}

} // namespace

void registerCorvatUpdatePage()
{
    PageFactory::registerPage(QStringLiteral("CorvatUpdateVC"), [] { return new CorvatUpdateVC; });
}

CorvatUpdateVC::CorvatUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent) {}

CorvatUpdateVC::~CorvatUpdateVC() = default;

// --- Kinds ------------------------------------------------------------------

bool CorvatUpdateVC::servesDeviceKind(DeviceType kind)
{
    return CorvatFirmwareUpdate::servesKind(kind);
}

int CorvatUpdateVC::firmwareTypeFor(DeviceType kind)
{
    return rawValue(kind == DeviceType::CorvatBoot ? DeviceType::Corvat : kind);
}

ImgStatusName CorvatUpdateVC::rowPicturesFor(DeviceType kind)
{
    if (kind == DeviceType::CorvatReceiver)
        return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
                QStringLiteral("JP_USBOutLineSelection")};
    if (isController(kind))
        return {QStringLiteral("VexleyBTC2_OutLineNormal"), QStringLiteral("VexleyBTC2_OutLine"),
                QStringLiteral("VexleyBTC2_OutLineSelection")};
    return {};
}

QString CorvatUpdateVC::pageTitle(DeviceType kind) const
{
    if (edition() == 2)
        return L(kCorvatUpdateControllerName) + L(QStringLiteral("(Kestrune)"));
    return SDeviceType::displayNameFor(kind, edition());
}

QString CorvatUpdateVC::rowTitle(DeviceType kind) const
{
    // The receiver's rows keep the server's file names.
    if (!isController(kind))
        return {};
    if (edition() == 2 || edition() == 3)
        return L(kCorvatUpdateControllerName);
    return SDeviceType::displayNameFor(kind, edition());
}

// --- Version ------------------------------------------------------------------

QString CorvatUpdateVC::versionText(const DevVersion &version, bool)
{
    return versionLabel(version);
}

std::optional<DevVersion> CorvatUpdateVC::adapterVersion(const QByteArray &payload)
{
    if (payload.size() < DevVersion::size)
        return std::nullopt;
    ByteReader r(payload);
    r.skip(1);
    DevVersion v;
    v.mainVersion = r.u16();
    v.betaVersion = r.u16();
    return r.ok() ? std::optional(v) : std::nullopt;
}

void CorvatUpdateVC::showVersion(const DevVersion &version)
{
    detailLb->setText(versionText(version, false));
}

void CorvatUpdateVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installKeyReportsOffUpdateButton();
    installDeviceReplyHandlers();
}

void CorvatUpdateVC::queryVersion()
{
    detailLb->clear();
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !hub->connectedGamepadDevice)
        return;
    // Each read shows the answer to itself, from the controller it went to.
    QPointer<CorvatUpdateVC> self(this);
    switch (currentGDevice.device) {
    case DeviceType::CorvatBoot:
        askVersion(ControllerAsk::headerRequest(kCorvatUpdateBootReadCommand, 4, 4, kCorvatUpdateBootVersionAddress,
                                                ControllerAnswers::bootStatus, false),
                   [self](const ControllerAsk::Answer &answer) {
            if (const auto version = readDevVersion(answer.payload); self && version)
                self->detailLb->setText(versionText(*version, true));
        });
        break;
    case DeviceType::Corvat:
        // Behind its adapter with its link up (this page's device, not
        // another adapter's or a Corvat's on its cable beside it): the
        // adapter's version record.
        if (hub->adapterLinkUp(DeviceHub::entryDeviceId(currentGDevice))) {
            askVersion(ControllerAsk::commandRequest(rawValue(GamepadCustomCommand::customVostReadGamepadConfig)),
                       [self](const ControllerAsk::Answer &answer) {
                if (const auto version = adapterVersion(answer.report.mid(18, 6)); self && version)
                    self->showVersion(*version);
            });
            break;
        }
        askVersion(ControllerAsk::commandRequest(rawValue(GamepadCustomCommand::customGetVersionCmd)));
        break;
    case DeviceType::CorvatReceiver:
        askVersion(ControllerAsk::commandRequest(rawValue(GamepadCustomCommand::customGetVersionCmd)));
        break;
    default:
        break;
    }
}

// --- Update -------------------------------------------------------------------

std::expected<QList<FirmwareModel>, FirmwareParseError> CorvatUpdateVC::splitFile(const QByteArray &file) const
{
    return CorvatFirmwareUpdate::readFile(file);
}

void CorvatUpdateVC::startWriter()
{
    // Behind its wireless adapter the controller takes the same commands
    // (the controller object frames them as kind 06).
    startKeptWriter(m_writer, m_writerHub, currentGDevice.device,
                    [this](bool success, const QString &message) { writerFinished(success, message); });
}

void CorvatUpdateVC::writerFinished(bool success, const QString &message)
{
    if (isUpdating())
        finishUpdate(success, message);
}
