/*
 * Finds out which firmware a Plinket device runs, checks a chosen file against it and drives the
 * write. queryVersion() leaves a callback with the data manager and sends the request that suits
 * the device kind; the answer comes back through versionAnswered(), which fills the label and, for
 * kinds other than the controller, sets devicePid. startWriter() later tests that id for a
 * receiver, so the version has to be answered before such an update can match. The writer then
 * reports through two callbacks: bytes written become a fraction, and the end of the run goes
 * through writerFinished() to finishUpdate().
 */
#include "models/plinket/PlinketUpdateVC.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "models/plinket/PlinketDataManager.h"
#include "models/plinket/PlinketFirmwareUpdate.h"

#include "kit/PageFactory.h"
#include "device/ByteReader.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/SDeviceType.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "update/ErrorLogManager.h"

#include <algorithm>

namespace {

using T = DeviceType;

// A file carries at most this many segments; bytes after them are ignored.
constexpr int kMaxSegments = 3;
// The bootloader's version read: 4 bytes of the version area.
constexpr quint16 kBootVersionCmd = 5;

// The lambda runs while static objects are initialised, so the page name is known to the factory
// without a call from elsewhere; the bool exists only to make that happen.
const bool registeredPlinketUpdateVC = [] {
    PageFactory::registerPage(QStringLiteral("PlinketUpdateVC"), [] { return new PlinketUpdateVC; });
    return true;
}();

// The kind whose firmware and name a bootloader kind shares.
DeviceType applicationKind(DeviceType kind)
{
    if (kind == T::S_PlinketBoot)
        return T::S_Plinket;
    if (kind == T::S_PlinketReceiverBoot)
        return T::S_PlinketReceiver;
    return kind;
}

} // namespace

PlinketUpdateVC::PlinketUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent) {}

// The version handlers hold the page weakly: a gone page hears nothing.
PlinketUpdateVC::~PlinketUpdateVC() = default;

bool PlinketUpdateVC::servesDeviceKind(DeviceType kind)
{
    return kind == T::S_Plinket || kind == T::S_PlinketBoot || isReceiver(kind);
}

bool PlinketUpdateVC::isReceiver(DeviceType kind)
{
    return kind == T::S_PlinketReceiver || kind == T::S_PlinketReceiverBoot;
}

bool PlinketUpdateVC::isBootloader(DeviceType kind) { return kind == T::S_PlinketBoot || kind == T::S_PlinketReceiverBoot; }

// A bootloader gives the same type as its application, so a device waiting in its bootloader is
// offered the same firmware list.
int PlinketUpdateVC::firmwareTypeFor(DeviceType kind) { return rawValue(applicationKind(kind)); }

ImgStatusName PlinketUpdateVC::devicePictures(DeviceType kind) const
{
    // Receivers are tested first because servesDeviceKind() is true for them too; in the other
    // order they would get the controller's picture.
    if (isReceiver(kind))
        return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
                QStringLiteral("JP_USBOutLineSelection")};
    if (servesDeviceKind(kind)) {
        const QString img = QStringLiteral("Plinket_OutLineSelection");
        return {img, img, img};
    }
    return {};
}

QString PlinketUpdateVC::pageTitle(DeviceType kind) const
{
    return SDeviceType::displayNameFor(applicationKind(kind), SDeviceType::shared().currentNumber);
}

QString PlinketUpdateVC::rowTitle(DeviceType kind) const { return pageTitle(kind); }

std::expected<QList<FirmwareModel>, FirmwareParseError> PlinketUpdateVC::segmentsOf(const QByteArray &file)
{
    auto segments = parseFirmwareSegments(file);
    if (!segments) {
        ErrorLogManager::shared().log(QStringLiteral("固件解析失败"));
        return segments;
    }
    // The size test matters: resize() on a shorter list would grow it, padding a one-segment file
    // with two empty segments.
    if (segments->size() > kMaxSegments)
        segments->resize(kMaxSegments);
    return segments;
}

// The field widths add up to 2+2+2+2 = 8 bytes in the receiver form and 2+1+1+2 = 6 otherwise. The
// wrong form would read the product id from the wrong place. The single ok() test after the last
// read covers all the fields, so a short payload yields no version rather than a partial one.
std::optional<PlinketUpdateVC::Version> PlinketUpdateVC::versionFrom(const QByteArray &payload, bool receiverForm)
{
    ByteReader r(payload);
    Version v;
    v.version.mainVersion = r.u16();
    v.version.betaVersion = receiverForm ? r.u16() : r.u8();
    r.skip(receiverForm ? 2 : 1);
    v.pid = r.u16();
    if (!r.ok())
        return std::nullopt;
    return v;
}

// 512 of 2048 bytes gives 0.25, and 3000 of 2048 is held at 1.0. A size of zero or less never
// reaches the division: it counts as complete once anything has been written.
double PlinketUpdateVC::progressOf(quint32 written, qint64 fileSize)
{
    if (fileSize <= 0)
        return written > 0 ? 1.0 : 0.0;
    return std::clamp(double(written) / double(fileSize), 0.0, 1.0);
}

void PlinketUpdateVC::showVersion(const DevVersion &version) { detailLb->setText(versionLabel(version)); }

void PlinketUpdateVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installKeyReportsOffUpdateButton();
    installDeviceReplyHandlers();
}

void PlinketUpdateVC::versionAnswered(const QByteArray &payload, DeviceType kind)
{
    // `kind` is the one the query was sent for. If the page has moved to another kind since, the
    // answer is dropped instead of being shown for the wrong device.
    if (kind != currentGDevice.device)
        return;
    // isReceiver() can't replace this comparison: it is also true for the receiver's bootloader,
    // which is not read in the receiver form.
    const auto v = versionFrom(payload, kind == T::S_PlinketReceiver);
    if (!v)
        return; // too short: the label keeps its text
    // The controller's id is not kept, as startWriter() compares ids for a receiver alone.
    if (kind != T::S_Plinket)
        devicePid = v->pid;
    showVersion(v->version);
}

void PlinketUpdateVC::queryVersion()
{
    // Cleared before the checks below, so an earlier device's version does not stay on show when
    // no query goes out.
    detailLb->clear();
    const DeviceType kind = currentGDevice.device;
    DeviceHub *hub = DeviceHub::shared();
    PlinketDataManager *dm = PlinketDataManager::of(hub);
    if (!dm || !servesKind(kind) || isUpdating())
        return;
    const std::shared_ptr<GamepadDevice> device = hub->connectedGamepadDevice;
    if (!device)
        return;
    dm->canRequest = true;
    QPointer<PlinketUpdateVC> self(this);
    const auto answered = [self, kind](const QByteArray &payload) {
        if (self)
            self->versionAnswered(payload, kind);
    };
    switch (kind) {
    case T::S_Plinket:
        dm->handlerGetVersion = answered;
        dm->sendCommand({}, GamepadCustomCommand::customGetVersionCmd, HIDGamepadWriteControlType::Type_None);
        return;
    case T::S_PlinketReceiver:
        dm->handlerGetVersion = answered;
        // Sent straight to the device rather than as a manager command, yet the answer is still
        // expected in handlerGetVersion.
        device->send(QByteArray::fromHex("00210000"), true, true);
        return;
    case T::S_PlinketBoot:
    case T::S_PlinketReceiverBoot: {
        // The bootloader answers its version read as a bootloader reply.
        dm->handlerBootReply = [answered](quint16 code, const PlinketDataManager::Reply &reply) {
            // The handler is given a reply code with each bootloader reply; other codes must not
            // be decoded as a version.
            if (code == kBootVersionCmd)
                answered(reply.payload);
        };
        GamepadHeader h;
        h.cmd = kBootVersionCmd;
        h.len = 4;
        h.totalLen = 4;
        h.offset = PlinketFirmwareUpdate::versionAddress;
        device->send(h.toBytes(), false, true);
        return;
    }
    default:
        return;
    }
}

void PlinketUpdateVC::startWriter()
{
    // Written to the controller the page served when the update was asked
    // for, whichever the hub addresses by now.
    const DeviceType kind = currentGDevice.device;
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> controller = updateController();
    // Each refusal ends in finishUpdate(), so the page does not stay in its updating state.
    if (!hub || !controller || !servesKind(kind))
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    if (kind == T::S_PlinketReceiver) {
        // One matching segment is enough, and the whole file is still handed to the writer: with
        // ids 1 and 2 in the file, a receiver with id 2 passes. A segment without a header matches
        // nothing.
        const bool fits = std::ranges::any_of(firmwareArray, [this](const FirmwareModel &s) {
            return s.header && s.header->pid == devicePid;
        });
        if (!fits) {
            debugLog() << "firmware file has no segment for the receiver's product id" << devicePid;
            return finishUpdate(false, mismatchText());
        }
    }
    debugLog() << "Firmware update start";
    // Assigning a new writer destroys the old one, so one that is still updating is kept.
    if (!m_writer || !m_writer->isUpdating()) {
        m_writer = std::make_unique<PlinketFirmwareUpdate>(hub);
        m_writer->setScheduler(Scheduler::instance());
    }
    m_writer->fwArrs = firmwareArray;
    const qint64 size = totalCount;
    // The size is captured by value, so the callback needs nothing from the page and can outlive
    // it.
    m_writer->progress = [size](quint32 written) { postProgress(progressOf(written, size)); };
    // Numbers the run so that a late end is ignored: once m_run is 2, the callback made for run 1
    // no longer matches.
    const quint64 run = ++m_run;
    QPointer<PlinketUpdateVC> self(this);
    const auto done = [self, run](bool success, const QString &message) {
        if (self && run == self->m_run)
            self->writerFinished(success, message);
    };
    const bool started = isReceiver(kind) ? m_writer->startReceiverFirmwareUpdate(done, controller)
                                          : m_writer->startFirmwareUpdate(done, controller);
    // A writer that refuses to start is reported here as an invalid file.
    if (!started)
        finishUpdate(false, BlockFirmwareEngine::invalidFileText());
}

void PlinketUpdateVC::writerFinished(bool success, const QString &message)
{
    // An update that has already ended is not reported a second time.
    if (!isUpdating())
        return;
    finishUpdate(success, success ? QStringLiteral("更新成功") : message);
    // A controller that came back from its restart is shown as it is now.
    if (success && currentGDevice.device == T::S_Plinket)
        refreshCurrentDevice();
}
