/*
 * Asks a device for its firmware version, cuts a firmware file into segments and runs the update
 * that writes them. queryVersion() points the hub at the entry's device object, then sends the
 * query as one transaction of the data manager. startWriter() obtains the writer, connects to its
 * signals and then starts it, directly or after the key reports are acknowledged as off. The
 * writer's outcome comes back through finished() to finishUpdate(), and refusals met on the way
 * end there too. Replies can arrive after the page or the writer is gone, so the callbacks hold
 * QPointers and check them first.
 */
#include "models/snorrow/SNorrowKBUpdateVC.h"

#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBFirmwareUpdate.h"

#include "kit/PageFactory.h"
#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "device/SDeviceType.h"
#include "keyboard/KeyboardPacket.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "update/ErrorLogManager.h"

void registerSNorrowKBUpdatePage()
{
    PageFactory::registerPage(QStringLiteral("SNorrowKBUpdateVC"), [] { return new SNorrowKBUpdateVC; });
}

SNorrowKBUpdateVC::SNorrowKBUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent) {}

// Defined here rather than in the header because the unique_ptr member needs the complete
// SNorrowKBFirmwareUpdate type to delete it.
SNorrowKBUpdateVC::~SNorrowKBUpdateVC() = default;

// The update class decides which kinds are served, so the page offers no kind that its own writer
// does not list.
bool SNorrowKBUpdateVC::servesDeviceKind(DeviceType kind) { return SNorrowKBFirmwareUpdate::servesKind(kind); }

// Kinds other than the two bootloaders map to themselves. The server lookup and the row pictures
// both go through this mapping, so a bootloader shares its normal kind's firmware list and
// pictures.
DeviceType SNorrowKBUpdateVC::firmwareKindFor(DeviceType kind)
{
    if (kind == DeviceType::S_NorrowKeyBoardBoot)
        return DeviceType::S_NorrowKeyBoard;
    if (kind == DeviceType::S_NorrowKeyBoardReceiverBoot)
        return DeviceType::S_NorrowKeyBoardReceiver;
    return kind;
}

ImgStatusName SNorrowKBUpdateVC::rowPicturesFor(DeviceType kind)
{
    // Fills all three picture states with one name, for kinds that have a single picture.
    const auto same = [](const QString &name) { return ImgStatusName{name, name, name}; };
    switch (firmwareKindFor(kind)) {
    case DeviceType::S_NorrowKeyBoard:
        return {QStringLiteral("JP_OutLineNormal"), QStringLiteral("JP_OutLine"), QStringLiteral("JP_OutLineSelection")};
    case DeviceType::S_NorrowKeyBoardReceiver:
        return {QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
                QStringLiteral("JP_USBOutLineSelection")};
    // The wireless accessories have no outline of their own: their rows
    // show the picture their cards show.
    case DeviceType::S_WirelessDualQuorl:
    case DeviceType::S_WirelessSingleQuorl:
    case DeviceType::S_WirelessStickQuorl:
        return same(SDeviceType::imageNameFor(kind, 0));
    default: return {};
    }
}

// remove() takes out every "Boot", and trimmed() then drops a space left at the end: "Name Boot"
// becomes "Name".
QString SNorrowKBUpdateVC::rowTitle(DeviceType kind) const
{
    // The firmware rows name the device, without its bootloader mark.
    return SDeviceType::displayNameFor(kind, 0).remove(QStringLiteral("Boot")).trimmed();
}

QByteArray SNorrowKBUpdateVC::versionQueryFor(DeviceType kind)
{
    if (kind == DeviceType::S_NorrowKeyBoardBoot || kind == DeviceType::S_NorrowKeyBoardReceiverBoot)
        return QByteArray::fromHex("0521");
    return QByteArray::fromHex("810521");
}

std::optional<QString> SNorrowKBUpdateVC::versionText(const QByteArray &reply)
{
    const auto info = parseFirmwareInfoReply(reply);
    if (!info)
        return std::nullopt;
    // The device sends the version as a whole number of hundredths: 102 is shown as V1.02 and 110
    // as V1.10. Only the words in front are localized.
    QString text = L(QStringLiteral("当前固件版本")) + QStringLiteral("V") + QString::asprintf("%.2f", info->version / 100.0);
    if (info->beta != 0)
        text += QStringLiteral(" beta") + QString::number(info->beta);
    return text;
}

void SNorrowKBUpdateVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installKeyReportsOffUpdateButton();
    installDeviceReplyHandlers();
}

SNorrowKBDataManager *SNorrowKBUpdateVC::repliesFor(DeviceHub *hub, DeviceType) const
{
    return SNorrowKBDataManager::of(hub);
}

// Asks nothing while the data manager is updating, so the query does not cut into a running
// update. The hub's keyboard object is set before the data manager is looked up and used.
void SNorrowKBUpdateVC::queryVersion()
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !servesKind(currentGDevice.device))
        return;
    // Every keyboard request of the page goes to the entry's device object.
    hub->connectedPavlinKBDevice = hub->entryObjectAs<PavlinKBDevice>(currentGDevice.connectedPavlinDevice.data());
    const DeviceType kind = currentGDevice.device;
    SNorrowKBDataManager *data = repliesFor(hub, kind);
    if (!data || !data->isConnected() || data->isUpdating)
        return;
    sendVersionQuery(kind, versionAfterKeyReportsOff(kind));
}

void SNorrowKBUpdateVC::sendVersionQuery(DeviceType kind, bool reportsOffFirst)
{
    SNorrowKBDataManager *data = repliesFor(DeviceHub::shared(), kind);
    if (!data || !data->device())
        return;
    QPointer<SNorrowKBUpdateVC> self(this);
    QPointer<SNorrowKBDataManager> replies(data);
    const QByteArray query = versionQuery(kind);
    // In its turn on the keyboard's line: a write still out (a key save, a
    // light packet whose page went) ends first, and the query takes none of
    // its answers. The running keyboard answers its version once its key
    // reports are off: that switch takes the same turn.
    data->transaction([self, replies, query, reportsOffFirst](const SNorrowKBDataManager::End &end) {
        // Every path through here must call end() once, or the keyboard's line stays taken. When
        // the manager or its device went while waiting for the turn, the transaction ends without
        // a query.
        const auto ask = [self, replies, query, end] {
            if (!replies || !replies->device())
                return end();
            replies->expect(SNorrowKBDataManager::Reply::Version,
                            [self, end](const SNorrowKBDataManager::Result &reply) {
                                // Ends the transaction before looking at the page, so the line is
                                // released even when the page has closed or no reply came. A
                                // failed or too short reply leaves the label as it was.
                                end();
                                if (!self || !reply)
                                    return;
                                if (const auto text = versionText(*reply))
                                    self->detailLb->setText(*text);
                            });
            // The expectation is set up before the query is written, so the answer finds its
            // listener.
            replies->device()->writePadded(query);
        };
        if (!reportsOffFirst || !replies)
            return ask();
        // The outcome of the switch is ignored: the version is asked for even if the keyboard did
        // not acknowledge. startWriter() is stricter and ends the run in that case.
        replies->switchKeyReports(true, [ask](bool) { ask(); });
    });
}

std::expected<QList<FirmwareModel>, FirmwareParseError> SNorrowKBUpdateVC::splitFile(const QByteArray &file) const
{
    auto segments = SNorrowKBFirmwareUpdate::splitFile(file);
    if (!segments)
        ErrorLogManager::shared().log(QStringLiteral("Firmware file refused: ") + segments.error().message());
    return segments;
}

// Keeps one writer per hub and reuses it for later updates. A running writer is kept even if the
// hub differs, because replacing it would destroy it in the middle of an update.
SNorrowKBFirmwareUpdate *SNorrowKBUpdateVC::updateFor(DeviceHub *hub, DeviceType)
{
    if (!m_writer || (m_writerHub != hub && !m_writer->isRunning())) {
        m_writer = std::make_unique<SNorrowKBFirmwareUpdate>(hub);
        m_writerHub = hub;
    }
    return m_writer.get();
}

void SNorrowKBUpdateVC::hear(SNorrowKBFirmwareUpdate *writer)
{
    // Writers that were destroyed have become null pointers in the list and are dropped here. A
    // writer already in the list is not connected again, since a second connection would report
    // each progress step twice.
    m_heard.removeAll(QPointer<SNorrowKBFirmwareUpdate>());
    if (m_heard.contains(writer))
        return;
    m_heard.append(writer);
    connect(writer, &SNorrowKBFirmwareUpdate::progressChanged, this, [](double fraction) { postProgress(fraction); });
    QPointer<SNorrowKBUpdateVC> self(this);
    connect(writer, &SNorrowKBFirmwareUpdate::finished, this, [self](bool success, const QString &message) {
        // Once the page's run has ended, a late finished() is neither logged nor passed on, so
        // finishUpdate() is not called again for it.
        if (!self || !self->isUpdating())
            return;
        ErrorLogManager::shared().log(success ? QStringLiteral("Firmware update successfully")
                                              : QStringLiteral("Firmware update failed"));
        self->finishUpdate(success, message);
    });
}

void SNorrowKBUpdateVC::startWriter()
{
    DeviceHub *hub = DeviceHub::shared();
    const DeviceType kind = currentGDevice.device;
    SNorrowKBFirmwareUpdate *writer = hub && servesKind(kind) ? updateFor(hub, kind) : nullptr;
    if (!writer)
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    // Connected before any start, so that a refusal the writer reports from within start() is
    // heard.
    hear(writer);
    ErrorLogManager::shared().log(QStringLiteral("Firmware update start"));
    const QList<FirmwareModel> segments = segmentsFor(kind, firmwareArray);
    if (segments.isEmpty())
        return finishUpdate(false, SNorrowKBFirmwareUpdate::noFirmwareText());
    if (!updateAfterKeyReportsOff(kind))
        return startOn(writer, kind, segments);
    SNorrowKBDataManager *data = repliesFor(hub, kind);
    if (!data || !data->isConnected())
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    // The running keyboard takes its update once it acknowledged that its
    // key reports are off; no acknowledgement ends the run here.
    QPointer<SNorrowKBUpdateVC> self(this);
    // The writer is not running during this wait, so updateFor() may replace it. The QPointer then
    // turns null and the run ends with the no-answer message.
    QPointer<SNorrowKBFirmwareUpdate> target(writer);
    data->switchKeyReports(true, [self, target, kind, segments](bool ok) {
        if (!self || !self->isUpdating())
            return;
        if (!ok || !target)
            return self->finishUpdate(false, BlockFirmwareEngine::noAnswerText());
        self->startOn(target, kind, segments);
    });
}

// Called straight from startWriter() or from the key-report acknowledgement. isUpdating() is read
// after start() returns, so a run that finished() has already ended is not ended twice with a
// second message.
void SNorrowKBUpdateVC::startOn(SNorrowKBFirmwareUpdate *writer, DeviceType kind, const QList<FirmwareModel> &segments)
{
    // A refusal is told through finished(); a start refused without it (a
    // run still going) ends the page's run here.
    if (!writer->start(kind, segments) && isUpdating())
        finishUpdate(false, BlockFirmwareEngine::busyText());
}
