/*
 * Splits a firmware file into images and writes them through a ControllerReceiverUpdate made anew
 * for each run. The page's hooks do the rest: queryVersion() asks, showVersion() prints the
 * answer, and startWriter() connects the writer's signals to the progress, the image count and
 * finishUpdate(). A start that cannot go ahead also ends in finishUpdate(), with its reason.
 */
#include "models/harnel/YorrenVC.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "models/lunden/LundenUpdateVC.h"

#include "device/GamepadDevice.h"
#include "kit/PageFactory.h"
#include "platform/Logging.h"

YorrenVC::YorrenVC(QWidget *parent) : LegacyReceiverUpdatePage(parent)
{
    setObjectName(QStringLiteral("YorrenVC"));
    logsUpdateSteps = true;
}

YorrenVC::~YorrenVC()
{
    // The writer is a member, so it is destroyed after this body; cutting its signals first keeps
    // a late one from running a lambda on a page already partly torn down.
    if (m_writer)
        m_writer->disconnect(this);
}

void YorrenVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("YorrenVC"), [] { return new YorrenVC; });
}

bool YorrenVC::servesYorrenKind(DeviceType kind)
{
    return kind == DeviceType::CorvatWireless || kind == DeviceType::CorvatWire
           || kind == DeviceType::CorvatWirelessReceiver;
}

ImgStatusName YorrenVC::rowPicturesFor(DeviceType kind)
{
    if (kind == DeviceType::CorvatWirelessReceiver)
        return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
                QStringLiteral("JP_USBOutLineSelection")};
    return {QStringLiteral("VexleyC2_OutLineNormal"), QStringLiteral("VexleyC2_OutLine"),
            QStringLiteral("VexleyC2_OutLineSelection")};
}

ControllerReceiverUpdate::Options YorrenVC::writerOptions()
{
    ControllerReceiverUpdate::Options o;
    o.enterBootloader = false;
    o.writeTotalLength = 0;
    o.everySegment = true;
    o.checkProductId = true;
    o.restartAfterClose = true;
    return o;
}

void YorrenVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installDeviceReplyHandlers();
}

void YorrenVC::queryVersion()
{
    // Cleared before the checks, so a missing controller or a kind not served leaves the line
    // empty instead of showing an old version.
    detailLb->clear();
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !hub->connectedGamepadDevice || !servesKind(currentGDevice.device))
        return;
    // The bootloader keeps the version where the Lunden receiver's keeps it.
    if (auto request = LundenUpdateVC::versionRequest(DeviceType::LundenReceiverBoot))
        askVersion(std::move(*request));
}

void YorrenVC::showVersion(const DevVersion &version)
{
    detailLb->setText(versionLabel(version));
}

std::expected<QList<FirmwareModel>, FirmwareParseError> YorrenVC::splitFile(const QByteArray &file) const
{
    return parseFirmwareSegments(file);
}

void YorrenVC::startWriter()
{
    // Written to the device the update was asked for (the page's own at the
    // click), whichever the hub addresses by now.
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> device = updateController();
    if (!hub || !device || !servesKind(currentGDevice.device))
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    // Checked before m_writer is replaced below, since the assignment would destroy a writer in
    // the middle of its run.
    if (m_writer && m_writer->isRunning())
        return finishUpdate(false, BlockFirmwareEngine::busyText());
    // The finished writer of an earlier run lives until the assignment below; disconnected, it can
    // no longer report into the new run.
    if (m_writer)
        m_writer->disconnect(this);
    m_writer = std::make_unique<ControllerReceiverUpdate>(hub);
    m_writer->setScheduler(Scheduler::instance());
    m_writer->setOptions(writerOptions());
    // Reset here, so after an early return above the count still belongs to the previous run.
    m_imagesWritten = 0;
    connect(m_writer.get(), &ControllerReceiverUpdate::progressChanged, this,
            [](double fraction) { postProgress(fraction); });
    connect(m_writer.get(), &ControllerReceiverUpdate::imageWritten, this, [this](int index) {
        // The index counts from 0: after image 1 of a two-image file the count is 2.
        m_imagesWritten = index + 1;
        debugLog() << "Yorren image written:" << index;
    });
    connect(m_writer.get(), &ControllerReceiverUpdate::finished, this, [this](bool success, const QString &message) {
        finishUpdate(success, success ? BlockFirmwareEngine::successText() : message);
    });
    // A refusal is told through finished().
    m_writer->start(firmwareArray, device);
}
