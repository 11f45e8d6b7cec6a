#include "models/pavlin_keyboard/PavlinKBFirmwareUpdate.h"

#include "models/pavlin_keyboard/PavlinKBFirmwareFraming.h"

#include "update/BlockFirmwareEngine.h"

#include "device/DeviceHub.h"
#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "platform/Scheduler.h"
#include "platform/Logging.h"

PavlinKBFirmwareUpdate::PavlinKBFirmwareUpdate(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_engine(std::make_unique<BlockFirmwareEngine>())
{
    m_engine->setFraming(std::make_shared<PavlinKBFirmwareFraming>());
    m_engine->setPolicy(PavlinKBFirmwareFraming::policy());
    if (hub)
        m_engine->setScheduler(hub->scheduler());
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, &PavlinKBFirmwareUpdate::progressChanged);
}

PavlinKBFirmwareUpdate::~PavlinKBFirmwareUpdate()
{
    // The engine ends its run as a lost link; nobody listens any more.
    m_engine->disconnect(this);
    m_running = false;
    m_engine->setLink(nullptr);
    if (const TurnQueue::End giveBack = std::exchange(m_giveBack, nullptr))
        giveBack(false, BlockFirmwareEngine::deviceLostText());
}

void PavlinKBFirmwareUpdate::setScheduler(Scheduler *scheduler) { m_engine->setScheduler(scheduler); }

std::expected<FirmwareModel, FirmwareParseError> PavlinKBFirmwareUpdate::readFile(const QByteArray &file)
{
    const auto header = firmwareHeaderAt(file, 0);
    if (!header) {
        FirmwareParseError e;
        e.kind = FirmwareParseError::Kind::insufficientData;
        e.required = FIRMWARE_HEADER_T::size;
        e.available = file.size();
        return std::unexpected(e);
    }
    const qint64 data = file.size() - FIRMWARE_HEADER_T::size;
    if (qint64(header->desLen) > data) {
        FirmwareParseError e;
        e.kind = FirmwareParseError::Kind::segmentOutOfBounds;
        e.offset = FIRMWARE_HEADER_T::size;
        e.end = FIRMWARE_HEADER_T::size + qint64(header->desLen);
        e.fileLength = file.size();
        return std::unexpected(e);
    }
    return FirmwareModel{header, file.mid(FIRMWARE_HEADER_T::size)};
}

bool PavlinKBFirmwareUpdate::start(const FirmwareModel &image, bool throughReceiver,
                                   const std::shared_ptr<PavlinKBDevice> &keyboard)
{
    if (m_running) {
        debugLog() << "Pavlin firmware update already running; second start refused";
        return false;
    }
    m_engine->setLink(nullptr);
    // Bound to the keyboard given, as it is now: every packet of the run goes
    // to it, or the run ends as disconnected once it has gone.
    m_link = std::make_unique<PavlinKBFirmwareLink>(m_hub, keyboard, throughReceiver);
    if (!m_link->hasDevice()) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    if (image.header)
        debugLog() << QStringLiteral("升级文件version:%1").arg((image.header->version & 0xFFFF) / 100.0, 0, 'f', 2);
    m_running = true;
    // The whole run is one turn on the keyboard's answer slots: it starts
    // once a write or version read in progress ended, and what is asked of
    // the keyboard meanwhile waits for its end.
    QPointer<PavlinKBFirmwareUpdate> self(this);
    // The keyboard the link speaks to: the update's turns are on its line.
    PavlinAnswerTurn::inTurn(m_hub, KeyboardTarget(keyboard), this, [self, image](const TurnQueue::End &giveBack) {
        if (!self || !self->m_running)
            return giveBack(false, {});
        self->m_giveBack = giveBack;
        self->startEngine(image);
    })([](bool, const QString &) {});
    // Ended already when the engine refused the image at once.
    return m_running;
}

void PavlinKBFirmwareUpdate::startEngine(const FirmwareModel &image)
{
    if (!m_link || !m_link->hasDevice())
        return end(false, BlockFirmwareEngine::deviceLostText());
    m_engine->setLink(m_link.get());
    m_engine->firmwareArray = {image};
    QPointer<PavlinKBFirmwareUpdate> self(this);
    const bool started = m_engine->startUpdate([self](bool success, const QString &message) {
        if (self)
            self->end(success, message);
    });
    if (!started)
        end(false, BlockFirmwareEngine::busyText());
}

bool PavlinKBFirmwareUpdate::startFile(const QByteArray &file, bool throughReceiver,
                                       const std::shared_ptr<PavlinKBDevice> &keyboard)
{
    if (m_running)
        return start({}, throughReceiver, keyboard);
    const auto image = readFile(file);
    if (!image) {
        debugLog() << "Pavlin firmware file refused:" << image.error().message();
        emit finished(false, BlockFirmwareEngine::invalidFileText());
        return false;
    }
    return start(*image, throughReceiver, keyboard);
}

void PavlinKBFirmwareUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    debugLog() << "Pavlin firmware update ended:" << success << message;
    // Told first; then the turn goes to whoever asked for it next.
    const TurnQueue::End giveBack = std::exchange(m_giveBack, nullptr);
    emit finished(success, message);
    if (giveBack)
        giveBack(success, message);
}
