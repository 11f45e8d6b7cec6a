#include "gamepad/SlotFieldWriter.h"

#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/KSaveGamepadData.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/GamepadEnums.h"
#include "device/KData.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

ControllerFieldProfile::Place ControllerFieldProfile::place(ControllerField field) const
{
    switch (field) {
    case ControllerField::rumble:
        return rumble;
    case ControllerField::stickRanges:
        return stickRanges;
    case ControllerField::triggerRanges:
        return triggerRanges;
    case ControllerField::specialFeatures:
        return specialFeatures;
    case ControllerField::keyMap:
        return keyMap;
    }
    return {};
}

quint32 ControllerFieldProfile::offset(ControllerField field, int slot, int index) const
{
    const Place p = place(field);
    return p.base + p.slotStride * quint32(slot) + (field == ControllerField::keyMap ? 4 * quint32(index) : 0);
}

ControllerSlotBase &ControllerFieldProfile::record() const
{
    return slotRecord ? slotRecord() : KSaveGamepadData::shared().currentGamepadConfig;
}

MapKeyRecord &ControllerFieldProfile::keyMapEntries() const
{
    return keyMapRecord ? keyMapRecord() : KSaveGamepadData::shared().currentGamepadConfig.mapKey;
}

EditedSlotOwner &ControllerFieldProfile::owner() const
{
    return slotOwner ? slotOwner() : KSaveGamepadData::shared().currentGamepadOwner;
}

quint8 ControllerFieldProfile::rumbleTestAmplitude(int level) const
{
    return squaredRumbleTest ? ControllerFieldValues::rumbleAmplitude(level)
                             : ControllerFieldValues::linearRumbleAmplitude(level);
}

namespace SpecialFeatureBits {

quint32 withStickSwitch(quint32 word, quint32 bit, bool on)
{
    if (!on)
        return word & ~bit;
    word |= bit;
    if (bit == swapSticks)
        word &= ~swapDpadAndLeftStick;
    else if (bit == swapDpadAndLeftStick)
        word &= ~(swapSticks | invertLeftX | invertLeftY);
    return word;
}

} // namespace SpecialFeatureBits

namespace ControllerFieldValues {

quint8 stickByte(double v)
{
    if (!(v > 0))
        return 0;
    return quint8(std::min(128.0, std::round(v * 128.0))); // std::round: halves away from zero
}

quint8 triggerByte(double v)
{
    if (!(v > 0))
        return 0;
    return quint8(std::min(255.0, std::round(v * 255.0)));
}

std::pair<double, double> switchTriggerRange(double start, double)
{
    return {std::max(start, 0.01), 1.0};
}

float rumbleZoom(int level) { return float(std::clamp(level, 0, 5)) / 5.0f; }

int rumbleLevel(float zoom)
{
    if (!(zoom > 0))
        return 0;
    const float tenths = std::floor(std::min(zoom, 1.0f) * 10.0f);
    return (int(tenths) + 1) / 2;
}

quint8 rumbleAmplitude(int level)
{
    if (level < 1 || level > 5)
        return 0;
    const float z = float(level) / 5.0f;
    return quint8(std::floor(z * 255.0f * z));
}

quint8 linearRumbleAmplitude(int level)
{
    if (level < 1 || level > 5)
        return 0;
    return quint8(std::floor(float(level) / 5.0f * 255.0f));
}

QByteArray rumbleTestPacket(quint8 leftAmplitude, quint8 rightAmplitude)
{
    GamepadHeader h;
    h.cmd = rawValue(GamepadCustomCommand::customSetRumbleAmpCmd);
    h.cmdParams = 1000;
    h.len = quint16(leftAmplitude | (rightAmplitude << 8));
    h.totalLen = 6;
    return h.toBytes();
}

} // namespace ControllerFieldValues

namespace V = ControllerFieldValues;

ControllerWriteLine::ControllerWriteLine(std::shared_ptr<DeviceLine> deviceLine)
    : m_device(deviceLine ? std::move(deviceLine) : std::make_shared<DeviceLine>(0))
{
}

ControllerWriteLine::~ControllerWriteLine()
{
    // The device's line outlives this one: its turns end here, or another
    // family's requests would wait for them for ever.
    const QList<InLine> waiting = std::exchange(m_line, {});
    for (const InLine &w : waiting)
        m_device->end(w.turn);
    m_holder.clear();
    m_holding = false;
    endOut();
}

void ControllerWriteLine::hold(QObject *owner, std::function<void()> start, std::function<void()> dropped)
{
    letGoOfGoneHolder();
    drop(nullptr);
    const quint64 id = ++m_asked;
    m_line.append({owner, owner, id, 0, std::move(start), std::move(dropped)});
    const DeviceLine::Turn turn =
        m_device->ask(DataManagerFamily::Controller, [this, id](DeviceLine::Turn t) { started(id, t); });
    // Not started within ask(): it waits with its turn.
    for (InLine &w : m_line)
        if (w.id == id)
            w.turn = turn;
}

void ControllerWriteLine::started(quint64 id, DeviceLine::Turn turn)
{
    const auto it = std::ranges::find_if(m_line, [id](const InLine &w) { return w.id == id; });
    if (it == m_line.end()) {
        // Dropped already.
        m_device->end(turn);
        return;
    }
    const InLine next = std::move(*it);
    m_line.erase(it);
    if (!next.owner) {
        // Gone while waiting.
        m_device->end(turn);
        if (next.dropped)
            next.dropped();
        return;
    }
    m_holder = next.owner;
    m_holderAddress = next.address;
    m_holding = true;
    m_out = turn;
    next.start();
}

void ControllerWriteLine::endOut()
{
    if (m_out == 0)
        return;
    m_device->end(std::exchange(m_out, 0));
}

void ControllerWriteLine::letGoOfGoneHolder()
{
    if (m_holding && !m_holder) {
        m_holding = false;
        m_holderAddress = nullptr;
        endOut();
    }
}

void ControllerWriteLine::letGo(const QObject *owner)
{
    letGoOfGoneHolder();
    if (!m_holding || m_holderAddress != owner)
        return;
    m_holding = false;
    m_holder.clear();
    m_holderAddress = nullptr;
    drop(nullptr);
    endOut();
}

void ControllerWriteLine::leave(const QObject *owner)
{
    drop(owner);
    drop(nullptr);
    if (m_holding && m_holderAddress == owner) {
        m_holding = false;
        m_holder.clear();
        m_holderAddress = nullptr;
        endOut();
    }
    letGoOfGoneHolder();
}

void ControllerWriteLine::drop(const QObject *owner)
{
    QList<InLine> gone;
    for (auto it = m_line.begin(); it != m_line.end();) {
        if (owner ? it->address == owner : !it->owner) {
            gone.append(std::move(*it));
            it = m_line.erase(it);
        } else {
            ++it;
        }
    }
    // Out of the device's line unstarted.
    for (const InLine &w : gone)
        m_device->end(w.turn);
    for (const InLine &w : gone)
        if (w.dropped)
            w.dropped();
}

bool ControllerWriteLine::isWaiting(const QObject *owner) const
{
    return std::ranges::any_of(m_line, [owner](const InLine &w) { return w.address == owner && w.owner; });
}

QString SlotFieldWriter::badSlotText() { return ControllerMacroTransfer::badSlotText(); }

SlotFieldWriter::SlotFieldWriter(const ControllerFieldProfile &profile, ConfigTransferLink *link,
                                             QObject *parent)
    : QObject(parent), m_profile(profile)
{
    if (!link)
        link = m_ownLink = new GamepadTransferLink(nullptr, this);
    m_link = link;
    m_transfer.setLink(link);
}

void SlotFieldWriter::setDevice(const std::shared_ptr<GamepadDevice> &device)
{
    m_device = device;
    m_hasDevice = device != nullptr;
}

std::shared_ptr<GamepadDevice> SlotFieldWriter::target() const
{
    if (m_hasDevice)
        return m_device.lock();
    DeviceHub *hub = DeviceHub::shared();
    return hub ? hub->connectedGamepadDevice : nullptr;
}

SlotFieldWriter::~SlotFieldWriter()
{
    // Every write still on its way or waiting ends now, and the poll this
    // writer paused goes on.
    const bool pausing = m_current || !m_queue.isEmpty() || m_resumeTask;
    m_closing = true;
    m_transfer.cancel();
    m_holdingTurn = false;
    if (m_line)
        m_line->leave(this);
    QList<Pending> waiting = std::exchange(m_queue, {});
    for (Pending &p : waiting)
        finish(p, std::unexpected(ChunkedTransfer::cancelledText()));
    if (m_resumeTask)
        Scheduler::instance()->cancel(m_resumeTask);
    if (pausing)
        setPollPaused(false);
}

void SlotFieldWriter::remapKey(KeyMap source, KeyMap target, Done done)
{
    const auto index = m_profile.keys
        ? m_profile.keys->mapKeyIndex(source, GamepadManager::shared().currentPlatform)
        : std::nullopt;
    if (!index) {
        refuse(done, notMappableText());
        return;
    }
    writeKeyMapEntry(*index, quint32(rawValue(target)), std::move(done));
}

void SlotFieldWriter::writeKeyMapEntry(int index, quint32 value, Done done)
{
    MapKeyRecord &keys = m_profile.keyMapEntries();
    if (index < 0 || index >= int(keys.key.size())) {
        refuse(done, notMappableText());
        return;
    }
    debugLog() << "key map entry" << index << "=" << QString::number(value, 16);
    const quint32 before = keys.key[std::size_t(index)];
    keys.key[std::size_t(index)] = value;
    ByteWriter w(4);
    w.u32(value);
    const auto entry = [this, index](quint32 v) {
        return [this, index, v] { m_profile.keyMapEntries().key[std::size_t(index)] = v; };
    };
    ByteWriter held(4);
    held.u32(before);
    submit(ControllerField::keyMap, index, w.result(), held.result(), std::move(done), entry(before), entry(value));
}

void SlotFieldWriter::writeStickRanges(double leftStart, double leftEnd, double rightStart, double rightEnd,
                                             Done done)
{
    writeRanges(ControllerField::stickRanges, {leftStart, leftEnd, rightStart, rightEnd}, std::move(done));
}

void SlotFieldWriter::writeTriggerRanges(double leftStart, double leftEnd, double rightStart, double rightEnd,
                                               Done done)
{
    writeRanges(ControllerField::triggerRanges, {leftStart, leftEnd, rightStart, rightEnd}, std::move(done));
}

void SlotFieldWriter::writeRanges(ControllerField field, const std::array<double, 4> &v, Done done)
{
    const bool stick = field == ControllerField::stickRanges;
    const auto byte = stick ? V::stickByte : V::triggerByte;
    const RangeParamsRecord r{recordTag, {ActionRange{byte(v[0]), byte(v[1])}, ActionRange{byte(v[2]), byte(v[3])}}};
    ControllerSlotBase &record = m_profile.record();
    const RangeParamsRecord before = stick ? record.joystick : record.trigger;
    (stick ? record.joystick : record.trigger) = r;
    const auto ranges = [this, stick](const RangeParamsRecord &v) {
        return [this, stick, v] { (stick ? m_profile.record().joystick : m_profile.record().trigger) = v; };
    };
    submit(field, 0, r.toBytes(), before.toBytes(), std::move(done), ranges(before), ranges(r));
}

void SlotFieldWriter::writeFeatureBits(quint32 mask, quint32 bits, Done done)
{
    auto &feature = m_profile.record().specialFeature;
    const auto before = feature;
    feature.flag = recordTag;
    feature.feature = (feature.feature & ~mask) | (bits & mask);
    debugLog() << "special features" << QString::number(feature.feature, 16);
    const auto features = [this](const auto &v) { return [this, v] { m_profile.record().specialFeature = v; }; };
    submit(ControllerField::specialFeatures, 0, feature.toBytes(), before.toBytes(), std::move(done), features(before),
           features(feature));
}

void SlotFieldWriter::writeRumbleLevels(int left, int right, Done done)
{
    const RumbleParamsRecord r{recordTag, {V::rumbleZoom(left), V::rumbleZoom(right)}};
    const RumbleParamsRecord before = m_profile.record().rumble;
    m_profile.record().rumble = r;
    const auto rumble = [this](const RumbleParamsRecord &v) { return [this, v] { m_profile.record().rumble = v; }; };
    submit(ControllerField::rumble, 0, r.toBytes(), before.toBytes(), std::move(done), rumble(before), rumble(r));
}

bool SlotFieldWriter::sendRumbleTest(int leftLevel, int rightLevel)
{
    const std::shared_ptr<GamepadDevice> device = target();
    if (!device || device->isRemoved())
        return false;
    if (isBusy()) {
        // Written after the field writes, so that nothing they wait for is
        // disturbed; a stop is never lost.
        m_deferredTest = DeferredTest{leftLevel, rightLevel, device};
        return true;
    }
    return writeRumbleTest(device, leftLevel, rightLevel);
}

bool SlotFieldWriter::writeRumbleTest(const std::shared_ptr<GamepadDevice> &device, int leftLevel, int rightLevel)
{
    if (!device || device->isRemoved())
        return false;
    const quint8 l = m_profile.rumbleTestAmplitude(leftLevel);
    const quint8 r = m_profile.rumbleTestAmplitude(rightLevel);
    debugLog() << "vibration test" << l << r;
    // Not armed as a request: the controller's pending request stays as it is.
    return device->writeRawReport(device->buildCommand(GamepadCustomCommand::customSetRumbleAmpCmd,
                                                       V::rumbleTestPacket(l, r), 0, 0,
                                                       HIDGamepadWriteControlType::Type_None));
}

void SlotFieldWriter::submit(ControllerField field, int index, const QByteArray &payload, const QByteArray &heldPayload,
                             Done done, Restore before, Restore after)
{
    if (!KSaveKeyData::shared().isNeedSync) {
        if (done)
            done(Outcome::StoredOnly);
        return;
    }
    const auto slot = ControllerMacroLayout::currentSlot();
    if (!slot) {
        refuse(done, badSlotText());
        return;
    }
    const quint32 offset = m_profile.offset(field, *slot, index);
    const bool crc = field == ControllerField::specialFeatures && m_profile.featureCrc;
    // The first change of a field since the controller last confirmed it
    // keeps what the controller holds.
    if (!m_held.contains(offset)) {
        m_held.insert(offset, std::move(before));
        m_heldBytes.insert(offset, heldPayload);
    }
    // The controller the write goes to is the one it is asked for now.
    const std::shared_ptr<GamepadDevice> device = target();
    auto waiting = std::ranges::find_if(m_queue, [offset, &device](const Pending &p) {
        return p.offset == offset && !p.readOnly && !p.putBack && p.device.lock() == device;
    });
    if (waiting != m_queue.end()) {
        waiting->payload = payload;
        waiting->written = std::move(after);
        if (done)
            waiting->done.push_back(std::move(done));
    } else {
        Pending p{offset, payload, crc, m_profile.saves(field), {}, std::move(after)};
        p.device = device;
        p.addressed = m_hasDevice || device != nullptr;
        p.field = field;
        p.index = index;
        p.slot = *slot;
        p.platform = GamepadManager::shared().currentPlatform;
        if (done)
            p.done.push_back(std::move(done));
        enqueue(std::move(p));
        return;
    }
    pausePoll();
    if (!m_current && !m_line)
        sendNext();
}

void SlotFieldWriter::enqueue(Pending p)
{
    m_queue.append(std::move(p));
    pausePoll();
    if (m_line) {
        // Its place among the controller's writes is taken now.
        const QPointer<SlotFieldWriter> self(this);
        m_line->hold(this, [self] {
            if (self)
                self->takeTurn();
        });
        return;
    }
    if (!m_current)
        sendNext();
}

namespace {

// The bytes one field of a slot takes in the block.
qsizetype fieldLength(ControllerField field)
{
    switch (field) {
    case ControllerField::rumble:
        return RumbleParamsRecord::size;
    case ControllerField::stickRanges:
    case ControllerField::triggerRanges:
        return RangeParamsRecord::size;
    case ControllerField::specialFeatures:
        return JoyTriggerSpecialFeatureStruct::size;
    case ControllerField::keyMap:
        return 4;
    }
    return 0;
}

} // namespace

void SlotFieldWriter::forgetUnknown()
{
    if (m_unknown.isEmpty())
        return;
    m_unknown.clear();
    emit unknownChanged();
}

bool SlotFieldWriter::holdsRecord(const Pending &p) const { return m_profile.owner().holds(p.device.lock(), p.slot); }

bool SlotFieldWriter::takeHeld(ControllerField field, int index, const QByteArray &bytes, bool apply)
{
    ControllerSlotBase &record = m_profile.record();
    const auto take = [&bytes, apply](auto &member) {
        const auto decoded = std::remove_reference_t<decltype(member)>::fromBytes(bytes);
        if (!decoded)
            return false;
        if (apply)
            member = *decoded;
        return true;
    };
    switch (field) {
    case ControllerField::rumble:
        return take(record.rumble);
    case ControllerField::stickRanges:
        return take(record.joystick);
    case ControllerField::triggerRanges:
        return take(record.trigger);
    case ControllerField::specialFeatures:
        return take(record.specialFeature);
    case ControllerField::keyMap: {
        MapKeyRecord &keys = m_profile.keyMapEntries();
        if (bytes.size() != 4 || index < 0 || index >= int(keys.key.size()))
            return false;
        ByteReader r(bytes);
        const quint32 value = r.u32();
        if (apply)
            keys.key[std::size_t(index)] = value;
        return true;
    }
    }
    return false;
}

bool SlotFieldWriter::isUnknown(ControllerField field, int index) const
{
    const auto slot = ControllerMacroLayout::currentSlot();
    return slot && m_unknown.contains(m_profile.offset(field, *slot, index));
}

bool SlotFieldWriter::hasUnknown(std::optional<ControllerField> field) const
{
    const auto slot = ControllerMacroLayout::currentSlot();
    if (!slot)
        return false;
    for (auto it = m_unknown.cbegin(); it != m_unknown.cend(); ++it)
        if ((!field || it->field == *field) && m_profile.offset(it->field, *slot, it->index) == it.key())
            return true;
    return false;
}

void SlotFieldWriter::readAgain(std::function<void(bool read)> done)
{
    const auto slot = ControllerMacroLayout::currentSlot();
    QList<Pending> reads;
    for (auto it = m_unknown.cbegin(); it != m_unknown.cend(); ++it) {
        if (!slot || m_profile.offset(it->field, *slot, it->index) != it.key())
            continue;
        const bool queued = std::ranges::any_of(m_queue, [&it](const Pending &p) { return p.readOnly && p.offset == it.key(); });
        if (queued)
            continue;
        Pending p{.offset = it.key(), .payload = QByteArray(fieldLength(it->field), '\0')};
        p.field = it->field;
        p.index = it->index;
        p.slot = *slot;
        p.platform = it->platform;
        p.readOnly = true;
        reads.append(std::move(p));
    }
    if (reads.isEmpty()) {
        if (done)
            done(!hasUnknown());
        return;
    }
    // Every read heard, `done` hears whether all were read.
    struct Count {
        qsizetype left = 0;
        bool read = true;
        std::function<void(bool)> done;
    };
    auto count = std::make_shared<Count>(Count{reads.size(), true, std::move(done)});
    const std::shared_ptr<GamepadDevice> device = target();
    for (Pending &p : reads) {
        p.device = device;
        p.addressed = m_hasDevice || device != nullptr;
        p.readDone = [count](bool read) {
            count->read = count->read && read;
            if (--count->left == 0 && count->done)
                count->done(count->read);
        };
        enqueue(std::move(p));
    }
}

void SlotFieldWriter::sendNext()
{
    if (m_closing)
        return;
    if (m_queue.isEmpty())
        return goIdle();
    if (!m_line)
        sendFirst();
    // With a line, the next write goes on its own turn.
}

void SlotFieldWriter::goIdle()
{
    if (const auto test = std::exchange(m_deferredTest, std::nullopt))
        writeRumbleTest(test->device.lock(), test->left, test->right);
    resumePollLater();
    emit idle();
}

void SlotFieldWriter::takeTurn()
{
    m_holdingTurn = true;
    if (m_closing || m_current || m_queue.isEmpty()) {
        // Nothing of this writer's waits for this turn any more.
        m_holdingTurn = false;
        m_line->letGo(this);
        return;
    }
    sendFirst();
}

void SlotFieldWriter::sendFirst()
{
    m_current = m_queue.takeFirst();
    if (m_current->addressed) {
        const std::shared_ptr<GamepadDevice> to = m_current->device.lock();
        if (!to || to->isRemoved()) {
            // Its controller has gone: nothing goes to another one.
            const QString lost = GamepadTransferLink::deviceLostText();
            if (m_current->readOnly)
                readBackEnded(std::unexpected(lost));
            else
                written(std::unexpected(lost));
            return;
        }
        m_link->address(to);
    } else {
        // Asked while no controller was there: it goes to none (its
        // transfer fails at once), not to one shown since.
        m_link->address(nullptr);
    }
    if (m_current->readOnly) {
        readBack();
        return;
    }
    const quint32 base = m_current->offset;
    const quint32 total = m_profile.blockLength;
    const bool crc = m_current->crc;
    ChunkedTransferFraming f;
    f.chunkSize = 46; // the largest piece a 64-byte report carries
    f.writePacket = [base, total, crc](quint32 offset, QByteArrayView piece, quint32) {
        GamepadHeader h;
        h.cmd = rawValue(GamepadCustomCommand::customWriteDataCmd);
        h.len = quint16(piece.size());
        h.crc16 = crc ? GlobalTool::crc16Modbus(piece) : 0;
        h.totalLen = total;
        h.offset = base + offset;
        return gamepadPacketBytes(h, piece);
    };
    f.savePacket = [] { return GamepadHeader::commandBytes(rawValue(GamepadCustomCommand::customSaveDataCmd)); };
    m_transfer.setFraming(f);
    m_transfer.write(m_current->payload, m_current->save,
                     [this](const ChunkedTransfer::WriteResult &r) { written(r); });
}

void SlotFieldWriter::written(const ChunkedTransfer::WriteResult &r)
{
    if (!r && r.error() == GamepadTransferLink::noAnswerText() && !m_current->putBack && !m_closing) {
        // Unanswered is not refused: the controller may hold the change.
        // What it holds is read back in this same turn.
        m_current->readOnly = true;
        readBack();
        return;
    }
    Pending p = std::move(*m_current);
    m_current.reset();
    // Every piece acknowledged, the save refused (an error answer; an
    // unanswered save may have been taken): the controller's working
    // copy holds the change its saved block does not.
    p.saveRefused = !r && p.save && m_transfer.position() >= m_transfer.total()
                    && r.error() == GamepadTransferLink::errorAnswerText();
    const QPointer<SlotFieldWriter> self(this);
    // Told before the controller's next write goes, so that the field's
    // later writes still wait in this writer's queue while it settles.
    finish(p, r ? Result(Outcome::Saved) : Result(std::unexpected(r.error())));
    if (!self || m_closing)
        return;
    afterEnded();
}

void SlotFieldWriter::afterEnded()
{
    const QPointer<SlotFieldWriter> self(this);
    if (m_line && m_holdingTurn && !m_queue.isEmpty() && m_queue.first().putBack) {
        // What the controller saved goes back into its working copy in
        // this same turn, before any other write (and its save) goes.
        sendFirst();
        return;
    }
    if (m_line && std::exchange(m_holdingTurn, false)) {
        // The controller's next write in line goes now, whichever
        // writer asked for it.
        m_line->letGo(this);
        if (!self)
            return;
    }
    if (!m_current)
        sendNext();
}

void SlotFieldWriter::readBack()
{
    const quint32 base = m_current->offset;
    const quint32 block = m_profile.blockLength;
    ChunkedTransferFraming f = controllerConfigFraming(m_current->platform);
    f.chunkSize = 46;
    f.exactAnswers = true;
    // The field's bytes, asked for where they lie in the block.
    f.readRequest = [request = f.readRequest, base, block](quint32 at, quint16 length, quint32) {
        return request(base + at, length, block);
    };
    m_transfer.setFraming(f);
    m_transfer.read(quint32(m_current->payload.size()),
                    [this](const ChunkedTransfer::ReadResult &r) { readBackEnded(r); });
}

void SlotFieldWriter::readBackEnded(const ChunkedTransfer::ReadResult &r)
{
    Pending p = std::move(*m_current);
    m_current.reset();
    const QPointer<SlotFieldWriter> self(this);
    // Whether a later write of the field waits: the record holds its value.
    const bool later = std::ranges::any_of(m_queue, [&p](const Pending &q) {
        return q.offset == p.offset && !q.readOnly && !q.putBack;
    });
    const bool wasUnknown = m_unknown.contains(p.offset);
    // (With a later write waiting the record keeps its value; the bytes
    // are what the later write comes back to if it fails.)
    // What the controller holds goes into the record only while the record
    // holds that controller's slot (not another controller's page's).
    if (r && r->size() == p.payload.size() && (later || takeHeld(p.field, p.index, *r, holdsRecord(p)))) {
        const QByteArray held = *r;
        m_unknown.remove(p.offset);
        if (later) {
            // The later write may fail and come back to what is held now.
            const ControllerField field = p.field;
            const int index = p.index;
            m_held.insert(p.offset, [this, field, index, held] { takeHeld(field, index, held); });
            m_heldBytes.insert(p.offset, held);
        } else {
            m_held.remove(p.offset);
            m_heldBytes.remove(p.offset);
        }
        if (p.readDone) {
            p.readDone(true);
        } else if (held == p.payload) {
            // The controller took the change (and kept it, where a save
            // followed).
            tell(p, Outcome::Saved);
        } else {
            // The controller kept another value: its working copy gets
            // that value back, unsaved, before anything else goes.
            m_queue.prepend(Pending{.offset = p.offset, .payload = held, .crc = p.crc, .save = false,
                                    .putBack = true, .device = p.device, .addressed = p.addressed});
            tell(p, std::unexpected(notTakenText()));
        }
    } else if (p.readDone) {
        p.readDone(false);
    } else {
        // Not known what the controller holds: the record goes back to
        // what it last held, and the field is unknown until it is read.
        m_unknown.insert(p.offset, {p.field, p.index, p.platform});
        finish(p, std::unexpected(GamepadTransferLink::noAnswerText()));
    }
    if (self && wasUnknown != m_unknown.contains(p.offset))
        emit unknownChanged();
    if (!self || m_closing)
        return;
    afterEnded();
}

void SlotFieldWriter::settleHeld(const Pending &p, bool taken)
{
    const bool later = std::ranges::any_of(m_queue, [&p](const Pending &q) { return q.offset == p.offset; });
    if (p.putBack)
        return;
    if (taken) {
        // The controller holds this write's value; a later one may still
        // fail and come back to it.
        if (later) {
            m_held.insert(p.offset, p.written);
            m_heldBytes.insert(p.offset, p.payload);
        } else {
            m_held.remove(p.offset);
            m_heldBytes.remove(p.offset);
        }
        return;
    }
    if (later)
        return;
    const QByteArray heldBytes = m_heldBytes.take(p.offset);
    // Put back only into a record that still holds this controller's slot:
    // another controller's page (or another slot's) may edit it by now.
    if (const Restore restore = m_held.take(p.offset); restore && holdsRecord(p))
        restore();
    // Its save refused, the change still sits in the controller's working
    // copy, where the next save of any field would keep it: what the
    // controller saved goes back there (unsaved, and untold: the refusal
    // is told already).
    if (p.saveRefused && !heldBytes.isEmpty())
        m_queue.prepend(Pending{.offset = p.offset, .payload = heldBytes, .crc = p.crc, .save = false, .putBack = true,
                                .device = p.device, .addressed = p.addressed});
}

void SlotFieldWriter::finish(Pending &p, const Result &r)
{
    settleHeld(p, r.has_value());
    if (r && m_unknown.remove(p.offset)) {
        // The controller took a value of the field: it is known again.
        emit unknownChanged();
    }
    tell(p, r);
}

void SlotFieldWriter::tell(Pending &p, const Result &r)
{
    if (p.putBack) {
        if (!r)
            debugLog() << "field at" << p.offset << "not put back:" << r.error();
        return;
    }
    if (!r)
        debugLog() << "field write at" << p.offset << "failed:" << r.error();
    const QPointer<SlotFieldWriter> self(this);
    for (Done &d : p.done)
        d(r);
    if (self && !r && !m_closing)
        emit writeFailed(r.error());
}

void SlotFieldWriter::refuse(const Done &done, const QString &error)
{
    debugLog() << "field write refused:" << error;
    if (done)
        done(std::unexpected(error));
    emit writeFailed(error);
}

void SlotFieldWriter::pausePoll()
{
    if (m_resumeTask) {
        Scheduler::instance()->cancel(m_resumeTask);
        m_resumeTask = 0;
    }
    setPollPaused(true);
}

void SlotFieldWriter::setPollPaused(bool paused)
{
    if (m_profile.keyReportingSource.isEmpty()) {
        GamepadManager::shared().controlNeedStop = paused;
        return;
    }
    if (paused == m_reportingPaused)
        return;
    m_reportingPaused = paused;
    if (paused) {
        m_reportingWasOn = GamepadManager::shared().openGassinKey();
        if (m_reportingWasOn)
            GamepadKeyReporting::setKeyReportingState(false, m_profile.keyReportingSource);
    } else if (std::exchange(m_reportingWasOn, false)) {
        GamepadKeyReporting::setKeyReportingState(true, m_profile.keyReportingSource);
    }
}

void SlotFieldWriter::resumePollLater()
{
    if (m_resumeTask)
        Scheduler::instance()->cancel(m_resumeTask);
    m_resumeTask = Scheduler::instance()->schedule(m_profile.resumePollAfterMs, [this] {
        m_resumeTask = 0;
        setPollPaused(false);
    }, this);
}
