/*
 * Adapts the shared update page to the mouse and its dongle: it reads and shows the version, names
 * the page and its rows, and starts the firmware transfer. The downloaded bytes stay one undivided
 * block, which startWriter() passes to the bootloader update, and the completion there ends in
 * finishUpdate(). A successful end triggers a new version query. Replies arrive later, so the
 * callbacks test that the page still exists, and those of a transfer also compare a run number.
 */
#include "models/quessa_mouse/QuessaMouseUpdateVC.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"

#include "device/SDeviceType.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

namespace {

// The initialiser runs during static initialisation and registers the page under its name; the
// bool exists only to carry that call.
const bool registeredQuessaMouseUpdateVC = [] {
    PageFactory::registerPage(QStringLiteral("QuessaMouseUpdateVC"), [] { return new QuessaMouseUpdateVC; });
    return true;
}();

} // namespace

QuessaMouseUpdateVC::QuessaMouseUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent)
{
    logsUpdateSteps = true;
    // A success reads the version again; every end has already made the
    // page idle in finishUpdate().
    connect(this, &LegacyReceiverUpdatePage::updateEnded, this, [this](bool success, const QString &) {
        if (success)
            queryVersion();
    });
}

QuessaMouseUpdateVC::~QuessaMouseUpdateVC() = default;

std::optional<QString> QuessaMouseUpdateVC::versionText(const QByteArray &payload)
{
    if (payload.size() < 4)
        return std::nullopt;
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(QString::number(quint8(payload.at(i))));
    return QStringLiteral("V") + parts.join(QLatin1Char('.'));
}

ImgStatusName QuessaMouseUpdateVC::devicePictures(DeviceType) const
{
    return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"), QStringLiteral("JP_USBOutLineSelection")};
}

QString QuessaMouseUpdateVC::pageTitle(DeviceType kind) const { return SDeviceType::displayNameFor(kind, 0); }

QString QuessaMouseUpdateVC::rowTitle(DeviceType kind) const
{
    QString name = SDeviceType::displayNameFor(kind, 0);
    name.remove(QStringLiteral("Boot"));
    return name.trimmed();
}

void QuessaMouseUpdateVC::queryVersion()
{
    QuessaMouseDataManager *engine = QuessaMouseDataManager::of();
    if (!engine)
        return;
    QPointer<QuessaMouseUpdateVC> self(this);
    // The reply may come after the page is gone, hence the guarded pointer. A failed or too short
    // reply leaves the label as it was.
    engine->sendCommand(versionHeader(), {}, false, false, [self](const QuessaMouseReply &reply) {
        if (!self || !reply.succeeded())
            return;
        if (const auto text = versionText(reply.payload))
            self->detailLb->setText(L(QStringLiteral("当前固件版本")) + *text);
    });
}

std::expected<QList<FirmwareModel>, FirmwareParseError> QuessaMouseUpdateVC::splitFile(const QByteArray &file) const
{
    // The whole file: telling HEX text from an image is the bootloader
    // update's task.
    FirmwareModel whole;
    whole.bytes = file;
    return QList<FirmwareModel>{whole};
}

void QuessaMouseUpdateVC::startWriter()
{
    QuessaMouseDFUManager *dfu = QuessaMouseDFUManager::of();
    if (!dfu || !servesKind(pageKind()))
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    // Both callbacks below capture this number, so a later start makes a late completion of an
    // earlier run harmless.
    const quint64 run = ++m_run;
    QPointer<QuessaMouseUpdateVC> self(this);
    // Without this, a repeated start would leave the previous progress connection in place beside
    // the new one.
    disconnect(m_progress);
    m_progress = connect(dfu, &QuessaMouseDFUManager::progressChanged, this, [self, run](double fraction) {
        if (self && run == self->m_run && self->isUpdating())
            postProgress(fraction);
    });
    const QByteArray file = firmwareArray.isEmpty() ? QByteArray() : firmwareArray.first().bytes;
    // A refused start reaches the completion too (with its reason).
    dfu->startUpdate(file, QuessaMouseDFUManager::defaultBaseAddress, [self, run](bool success, const QString &message) {
        debugLog() << (success ? "✅ " : "❌ ") << message;
        if (self && run == self->m_run)
            self->finishUpdate(success, QuessaMouseDFUManager::messageParts(message));
    });
}
