/*
 * Carries a firmware update from the version query to the writer's result. startWriter asks the
 * product id, productIdAnswered checks the file against the answer and starts the writer, and
 * writerFinished reports how it ended. Answers arrive later through callbacks, so each callback
 * first checks that the page still exists, and those of an update also compare their run number
 * with m_run. Nothing is written before the product id has been answered and matched.
 */
#include "models/plinket_pro/PlinketProUpdateVC.h"

#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/PlinketProFirmwareUpdate.h"

#include "kit/PageFactory.h"
#include "device/ByteReader.h"
#include "device/GamepadDevice.h"
#include "device/SDeviceType.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "update/ErrorLogManager.h"

namespace {

constexpr quint16 kAnyFileId = 0x2062;
constexpr int kVersionRecordSize = 26;

// The variable exists only for its initializer, which registers the page at program start. Pages
// made this way get no transport, so transport() falls back to the shared one.
const bool registeredPlinketProUpdateVC = [] {
    PageFactory::registerPage(QStringLiteral("PlinketProUpdateVC"), [] { return new PlinketProUpdateVC; });
    return true;
}();

} // namespace

PlinketProUpdateVC::PlinketProUpdateVC(PlinketProDataManager *transport, QWidget *parent)
    : LegacyReceiverUpdatePage(parent), m_transport(transport)
{
    logsUpdateSteps = true;
}

// Defined here, where PlinketProFirmwareUpdate is a complete type, as the unique_ptr needs it for
// the deletion; the header only declares the class.
PlinketProUpdateVC::~PlinketProUpdateVC() = default;

PlinketProDataManager *PlinketProUpdateVC::transport() const
{
    return m_transport ? m_transport : &PlinketProDataManager::shared();
}

DeviceHub *PlinketProUpdateVC::controllerHub() const { return transport()->hub(); }

bool PlinketProUpdateVC::servesDeviceKind(DeviceType kind)
{
    return kind == DeviceType::S_PlinketPro || kind == DeviceType::S_PlinketProBoot || isReceiver(kind);
}

bool PlinketProUpdateVC::isReceiver(DeviceType kind)
{
    return kind == DeviceType::S_PlinketProReceiver || kind == DeviceType::S_PlinketProReceiverBoot;
}

int PlinketProUpdateVC::firmwareTypeFor(DeviceType kind) { return isReceiver(kind) ? 130 : 129; }

ImgStatusName PlinketProUpdateVC::devicePictures(DeviceType kind) const
{
    if (isReceiver(kind))
        return {QStringLiteral("JP_OutLineNormal"), QStringLiteral("JP_OutLine"), QStringLiteral("JP_OutLineSelection")};
    const QString img = SDeviceType::imageNameFor(kind, SDeviceType::shared().currentNumber);
    return {img, img, img};
}

QString PlinketProUpdateVC::pageTitle(DeviceType kind) const
{
    return SDeviceType::displayNameFor(kind, SDeviceType::shared().currentNumber);
}

QString PlinketProUpdateVC::rowTitle(DeviceType kind) const
{
    return SDeviceType::displayNameFor(kind, SDeviceType::shared().currentNumber).remove(QStringLiteral("Boot"));
}

std::optional<DevVersion> PlinketProUpdateVC::versionFrom(const QByteArray &payload, DeviceType kind)
{
    if (payload.size() < kVersionRecordSize)
        return std::nullopt;
    // sliced() requires a range inside the view, which the size check guarantees: the later of the
    // two ranges ends at byte 17 of at least 26.
    return readDevVersion(QByteArrayView(payload).sliced(isReceiver(kind) ? 12 : 0, DevVersion::size));
}

bool PlinketProUpdateVC::fits(const QList<FirmwareModel> &segments, quint16 productId)
{
    // An empty list is refused before the id is looked at, so even 0x2062 cannot start an update
    // with nothing to write. For id 0x2063, a file whose segments all carry 0x2062 does not fit.
    if (segments.isEmpty())
        return false;
    if (productId == kAnyFileId)
        return true;
    return std::ranges::any_of(segments, [productId](const FirmwareModel &s) {
        return s.header && s.header->pid == productId;
    });
}

void PlinketProUpdateVC::showVersion(const DevVersion &version) { detailLb->setText(versionLabel(version)); }

void PlinketProUpdateVC::queryVersion()
{
    // Cleared at once, so that a failed or too short answer leaves the label empty and not with an
    // older version.
    detailLb->clear();
    QPointer<PlinketProUpdateVC> self(this);
    // Kept from the moment of asking: the kind decides which bytes hold the version, and
    // currentGDevice may be another device when the answer comes.
    const DeviceType kind = currentGDevice.device;
    // Asked of the page's own device, whichever card is shown when it goes.
    transport()->sendUpdate(servedController(), QByteArray(1, char(0x21)), true,
                            [self, kind](const PlinketProDataManager::Result &r) {
        if (!self || !r)
            return;
        if (const auto v = versionFrom(*r, kind))
            self->showVersion(*v);
    });
}

std::expected<QList<FirmwareModel>, FirmwareParseError> PlinketProUpdateVC::splitFile(const QByteArray &file) const
{
    auto segments = parseFirmwareSegments(file);
    if (!segments)
        ErrorLogManager::shared().log(QStringLiteral("固件解析失败"));
    return segments;
}

void PlinketProUpdateVC::startWriter()
{
    // The product id is asked of, and the file written to, the controller
    // the page served when the update was asked for, whichever the hub
    // addresses by now.
    const std::shared_ptr<GamepadDevice> controller = updateController();
    if (!controller)
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    // A new number makes answers to earlier updates stale: if update 1 has ended and update 2
    // runs, a late answer with run 1 no longer equals m_run and is dropped.
    const quint64 run = ++m_run;
    QPointer<PlinketProUpdateVC> self(this);
    std::weak_ptr<GamepadDevice> weak = controller;
    transport()->sendTo(controller, QByteArray(1, char(0x08)), PlinketProDataManager::Firmware, true,
                        [self, run, weak](const PlinketProDataManager::Result &r) {
        if (!self || run != self->m_run || !self->isUpdating())
            return;
        if (!r)
            return self->finishUpdate(false, r.error());
        const auto controller = weak.lock();
        // The object can outlive the device while others hold it, so a successful lock is not
        // enough.
        if (!controller || controller->isRemoved())
            return self->finishUpdate(false, BlockFirmwareEngine::deviceLostText());
        self->productIdAnswered(*r, controller);
    });
}

void PlinketProUpdateVC::productIdAnswered(const QByteArray &payload, const std::shared_ptr<GamepadDevice> &controller)
{
    ByteReader reader(payload);
    const quint16 id = reader.u16();
    if (!reader.ok())
        return finishUpdate(false, PlinketProDataManager::noAnswerText());
    if (!fits(firmwareArray, id)) {
        debugLog() << "firmware file has no segment for product id" << id;
        return finishUpdate(false, mismatchText());
    }
    // A writer in the middle of an update is kept, since replacing it would destroy it. Otherwise
    // a fresh one is made and its progress connected again, as the connection ends with the old
    // object.
    if (!m_writer || !m_writer->engine().isUpdating()) {
        m_writer = std::make_unique<PlinketProFirmwareUpdate>(transport());
        connect(m_writer.get(), &PlinketProFirmwareUpdate::progressChanged, this,
                [](double fraction) { postProgress(fraction); });
    }
    const quint64 run = m_run;
    QPointer<PlinketProUpdateVC> self(this);
    if (!m_writer->start(firmwareArray, [self, run](bool success, const QString &message) {
            if (self && run == self->m_run)
                self->writerFinished(success, message);
        }, controller))
        finishUpdate(false, BlockFirmwareEngine::invalidFileText());
}

void PlinketProUpdateVC::writerFinished(bool success, const QString &message)
{
    // An update that has already ended keeps its first result.
    if (isUpdating())
        finishUpdate(success, success ? QStringLiteral("更新成功") : message);
}
