#include "models/plinket_pro/PlinketProRgbWriter.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "platform/Logging.h"

PlinketProRgbWriter::PlinketProRgbWriter(PlinketProConfigManager *config, QObject *parent)
    : QObject(parent), m_config(config)
{
}

PlinketProConfigManager &PlinketProRgbWriter::config() const
{
    return m_config ? *m_config : PlinketProConfigManager::shared();
}

QByteArray PlinketProRgbWriter::serialise(const AW20144S_RGB_Config &record)
{
    AW20144S_RGB_Config sent = record;
    sent.flag = PlinketProWire::validFlag;
    if (sent.lightmode == 0)
        sent.lightmode = 1;
    return sent.toBytes();
}

std::optional<QList<QByteArray>> PlinketProRgbWriter::packets(const AW20144S_RGB_Config &record, int slot,
                                                              quint16 mode)
{
    const auto base = PlinketProModel::offset(PlinketProModel::Field::rgbConfig, slot);
    if (!base)
        return std::nullopt;
    const QByteArray bytes = serialise(record);
    QList<QByteArray> out;
    for (qsizetype sent = 0; sent < bytes.size(); sent += chunkSize) {
        const QByteArray piece = bytes.mid(sent, chunkSize);
        out << PlinketProWire::header(PlinketProWire::writeDataCmd, quint16((mode << 8) | slot), quint16(piece.size()),
                                      GlobalTool::crc16Modbus(piece), PlinketProWire::blockSize,
                                      quint32(*base + sent))
                   + piece;
    }
    out << PlinketProWire::writePacket(0, {PlinketProWire::validFlag})
        << PlinketProWire::writePacket(quint32(*base), {PlinketProWire::validFlag}) << PlinketProWire::savePacket();
    return out;
}

void PlinketProRgbWriter::write(const AW20144S_RGB_Config &record, int slot, PlinketProConfigManager::Done done)
{
    KSaveKeyData::shared().isNeedSync = true;
    if (!PlinketProModel::offset(PlinketProModel::Field::rgbConfig, slot)) {
        if (done)
            done(std::unexpected(badSlotText()));
        return;
    }
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> to = hub ? hub->connectedGamepadDevice : nullptr;
    Job job{record, slot, std::move(done), to, to != nullptr, PlinketProWire::currentModeCode()};
    if (m_busy) {
        if (m_queued && m_queued->done)
            m_queued->done(std::unexpected(supersededText()));
        m_queued = std::move(job);
        return;
    }
    start(std::move(job));
}

void PlinketProRgbWriter::writeCurrent(PlinketProConfigManager::Done done)
{
    write(PlinketProConfigData::shared().currentPlinketProConfig.rgbConfig,
          int(GamepadManager::shared().currentSlot), std::move(done));
}

bool PlinketProRgbWriter::isSending(const AW20144S_RGB_Config &record, int slot) const
{
    if (m_queued)
        return m_queued->slot == slot && m_queued->record == record;
    return m_busy && m_sendingSlot == slot && m_sending == record;
}

void PlinketProRgbWriter::noteHeld(const AW20144S_RGB_Config &record, int slot)
{
    if (m_busy || m_queued || slot < 0 || slot >= int(m_held.size()))
        return;
    m_held[std::size_t(slot)] = record;
}

std::optional<AW20144S_RGB_Config> PlinketProRgbWriter::held(int slot) const
{
    if (slot < 0 || slot >= int(m_held.size()))
        return std::nullopt;
    return m_held[std::size_t(slot)];
}

void PlinketProRgbWriter::start(Job job)
{
    const std::shared_ptr<GamepadDevice> to = job.device.lock();
    if (job.addressed && (!to || to->isRemoved())) {
        // The controller it was handed over for has gone: nothing goes to
        // another.
        if (job.done)
            job.done(std::unexpected(PlinketProDataManager::deviceLostText()));
        if (std::optional<Job> next = std::exchange(m_queued, std::nullopt))
            start(std::move(*next));
        return;
    }
    const quint16 mode = job.mode;
    const auto list = packets(job.record, job.slot, mode);
    debugLog() << "RGB配置序列化完成，总长度: " << AW20144S_RGB_Config::size;
    m_busy = true;
    m_sending = job.record;
    m_sendingSlot = job.slot;
    std::weak_ptr<bool> alive = m_alive;
    auto done = std::move(job.done);
    const AW20144S_RGB_Config written = job.record;
    const int slot = job.slot;
    // The record as the controller holds it, put back when the save is
    // refused (its pieces without the flags and the save).
    QList<QByteArray> heldPieces;
    if (const std::optional<AW20144S_RGB_Config> held = m_held[std::size_t(slot)])
        if (const auto pieces = packets(*held, slot, mode))
            heldPieces = pieces->first(pieces->size() - 3);
    // The record's packets take their turn in the controller's write line,
    // among the tabs' writes and what leaving the page sends.
    // (The pieces; the flags and the save follow them in the commit.)
    const QList<QByteArray> pieces = list->first(list->size() - 3);
    const quint32 recordAt = quint32(*PlinketProModel::offset(PlinketProModel::Field::rgbConfig, slot));
    config().writeQueue().run(to, [this, alive, done, written, slot, pieces, recordAt,
                                   heldPieces](std::function<void()> finished) {
        if (alive.expired()) {
            finished();
            if (done)
                done(std::unexpected(PlinketProRgbWriter::supersededText()));
            return;
        }
        // A step unanswered is read back (the commit's rule): another record
        // held is what the controller holds of the slot.
        const auto held = [this, alive, slot](const QList<QByteArray> &bytes) {
            const auto record = AW20144S_RGB_Config::fromBytes(bytes.join());
            if (!alive.expired() && record)
                m_held[std::size_t(slot)] = *record;
        };
        config().commit(pieces, recordAt, [this, alive, done, written, slot,
                                         finished](const std::expected<void, QString> &result) {
            finished();
            if (alive.expired()) {
                if (done)
                    done(result);
                return;
            }
            m_busy = false;
            if (result) {
                debugLog() << "RGB配置分包写入完成";
                m_held[std::size_t(slot)] = written;
            }
            // The waiting record goes out before the caller hears of this
            // one, so a write the caller starts now waits behind it.
            if (std::optional<Job> next = std::exchange(m_queued, std::nullopt))
                start(std::move(*next));
            // Refused with nothing more going out: the edited slot shows
            // again what the controller holds.
            const std::optional<AW20144S_RGB_Config> kept = m_held[std::size_t(slot)];
            if (!result && !m_busy && kept && slot == int(GamepadManager::shared().currentSlot))
                PlinketProConfigData::shared().currentPlinketProConfig.rgbConfig = *kept;
            if (done)
                done(result);
        }, heldPieces, held);
    }, mode);
}
