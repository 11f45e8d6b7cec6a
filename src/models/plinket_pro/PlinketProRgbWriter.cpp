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

#include <algorithm>

PlinketProRgbWriter::PlinketProRgbWriter(PlinketProConfigManager *config, QObject *parent)
    : QObject(parent), m_config(config)
{
}

PlinketProConfigManager &PlinketProRgbWriter::config() const
{
    return m_config ? *m_config : PlinketProConfigManager::shared();
}

PlinketProRgbWriter::Stick PlinketProRgbWriter::connectedStick()
{
    DeviceHub *hub = DeviceHub::shared();
    return hub ? hub->connectedGamepadDevice : nullptr;
}

PlinketProRgbWriter::HeldSlots &PlinketProRgbWriter::heldOf(const Stick &stick)
{
    if (!stick)
        return m_heldUnaddressed;
    m_held.removeIf([](const Held &h) { return h.stick.expired(); });
    for (Held &h : m_held)
        if (h.stick.lock() == stick)
            return h.bySlot;
    m_held.append({stick, {}});
    return m_held.last().bySlot;
}

const PlinketProRgbWriter::HeldSlots *PlinketProRgbWriter::heldOf(const Stick &stick) const
{
    if (!stick)
        return &m_heldUnaddressed;
    for (const Held &h : m_held)
        if (!h.stick.expired() && h.stick.lock() == stick)
            return &h.bySlot;
    return nullptr;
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
    const Stick stick = connectedStick();
    Job job{record, slot, std::move(done), stick, stick != nullptr, PlinketProWire::currentModeCode(),
            int(GamepadManager::shared().currentSlot)};
    if (m_busy) {
        // A later record of the same stick replaces the one waiting; another
        // stick's waits for its own turn.
        const auto same = [&stick](const Job &j) { return j.stick.lock() == stick; };
        for (Job &waiting : m_queued) {
            if (!same(waiting))
                continue;
            if (waiting.done)
                waiting.done(std::unexpected(supersededText()));
            waiting = std::move(job);
            return;
        }
        m_queued.append(std::move(job));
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
    const Stick stick = connectedStick();
    for (const Job &waiting : m_queued)
        if (waiting.stick.lock() == stick)
            return waiting.slot == slot && waiting.record == record;
    return m_busy && m_sendingStick.lock() == stick && m_sendingSlot == slot && m_sending == record;
}

void PlinketProRgbWriter::noteHeld(const AW20144S_RGB_Config &record, int slot)
{
    // The tab shown notes what its stick (the one connected) holds.
    const Stick stick = connectedStick();
    const bool out = std::ranges::any_of(m_queued, [&stick](const Job &j) { return j.stick.lock() == stick; })
                     || (m_busy && m_sendingStick.lock() == stick);
    if (out || slot < 0 || slot >= int(HeldSlots().size()))
        return;
    heldOf(stick)[std::size_t(slot)] = record;
}

std::optional<AW20144S_RGB_Config> PlinketProRgbWriter::held(int slot) const
{
    const HeldSlots *known = heldOf(connectedStick());
    if (!known || slot < 0 || slot >= int(known->size()))
        return std::nullopt;
    return (*known)[std::size_t(slot)];
}

void PlinketProRgbWriter::start(Job job)
{
    const quint16 mode = job.mode;
    const auto list = packets(job.record, job.slot, mode);
    debugLog() << "RGB配置序列化完成，总长度: " << AW20144S_RGB_Config::size;
    m_busy = true;
    m_sending = job.record;
    m_sendingSlot = job.slot;
    m_sendingStick = job.stick;
    std::weak_ptr<bool> alive = m_alive;
    auto done = std::move(job.done);
    const AW20144S_RGB_Config written = job.record;
    const int slot = job.slot;
    const int shownSlot = job.shownSlot;
    const std::weak_ptr<GamepadDevice> weakStick = job.stick;
    const Stick stick = job.stick.lock();
    if (job.addressed && (!stick || stick->isRemoved())) {
        // Its stick has gone: nothing of it goes to another.
        m_busy = false;
        if (done)
            done(std::unexpected(PlinketProDataManager::deviceLostText()));
        if (!m_queued.isEmpty())
            start(m_queued.takeFirst());
        return;
    }
    // The record as the controller holds it, put back when the save is
    // refused (its pieces without the flags and the save).
    QList<QByteArray> heldPieces;
    if (const std::optional<AW20144S_RGB_Config> held = heldOf(stick)[std::size_t(slot)])
        if (const auto pieces = packets(*held, slot, mode))
            heldPieces = pieces->first(pieces->size() - 3);
    // The record's packets take their turn in the controller's write line,
    // among the tabs' writes and what leaving the page sends.
    // (The pieces; the flags and the save follow them in the commit.)
    const QList<QByteArray> pieces = list->first(list->size() - 3);
    const quint32 recordAt = quint32(*PlinketProModel::offset(PlinketProModel::Field::rgbConfig, slot));
    const auto turn = [this, alive, done, written, slot, shownSlot, pieces, recordAt, heldPieces,
                       weakStick](std::function<void()> finished) {
        if (alive.expired()) {
            finished();
            if (done)
                done(std::unexpected(PlinketProRgbWriter::supersededText()));
            return;
        }
        // A step unanswered is read back (the commit's rule): another record
        // held is what the controller holds of the slot.
        const auto held = [this, alive, slot, weakStick](const QList<QByteArray> &bytes) {
            const auto record = AW20144S_RGB_Config::fromBytes(bytes.join());
            if (!alive.expired() && record)
                heldOf(weakStick.lock())[std::size_t(slot)] = *record;
        };
        config().commit(pieces, recordAt, [this, alive, done, written, slot, shownSlot, weakStick,
                                         finished](const std::expected<void, QString> &result) {
            finished();
            if (alive.expired()) {
                if (done)
                    done(result);
                return;
            }
            m_busy = false;
            const Stick stick = weakStick.lock();
            if (result) {
                debugLog() << "RGB配置分包写入完成";
                heldOf(stick)[std::size_t(slot)] = written;
            }
            const std::optional<AW20144S_RGB_Config> kept = heldOf(stick)[std::size_t(slot)];
            const bool more = std::ranges::any_of(m_queued, [&stick](const Job &j) { return j.stick.lock() == stick; });
            // The waiting record goes out before the caller hears of this
            // one, so a write the caller starts now waits behind it.
            if (!m_queued.isEmpty())
                start(m_queued.takeFirst());
            // Refused with nothing more of its stick going out: that
            // stick's record shows again what the controller holds of the
            // slot, while it is that slot's record. It was when the write
            // was asked for the slot it showed; kept aside (another
            // stick's page took the edited one) it still is, and the
            // edited record is while its slot is still shown.
            PlinketProConfigData &store = PlinketProConfigData::shared();
            const bool showsTheSlot = slot == shownSlot
                                      && (!store.holds(stick) || slot == int(GamepadManager::shared().currentSlot));
            if (!result && !more && kept && showsTheSlot)
                store.recordOf(stick).rgbConfig = *kept;
            if (done)
                done(result);
        }, heldPieces, held);
    };
    if (stick)
        config().writeQueue().run(stick, turn, mode);
    else
        config().writeQueue().run(turn);
}
