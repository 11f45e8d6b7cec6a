#include "models/wendle_ble_adapter/SWendleDataManager.h"

#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "platform/HidBackend.h"
#include "device/ReceiverManager.h"
#include "models/wendle_ble_adapter/SWendleLocalFileManager.h"
#include "platform/Logging.h"

namespace {

QByteArray wendleRequest(quint16 cmd, quint32 totalLen, quint32 offset, const QByteArray &data = {},
                         quint16 len = 0)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = data.isEmpty() ? len : quint16(data.size());
    h.crc16 = data.isEmpty() ? 0 : GlobalTool::crc16Modbus(data);
    h.totalLen = totalLen;
    h.offset = offset;
    return h.toBytes() + data;
}

constexpr quint16 wendleRead = 5, wendleErase = 4, wendleWrite = 2, wendleBlockCrc = 0xC3;

} // namespace

// The save requests through the adapter's device object, answered through
// the receiver protocol's save slots. One request at a time; an answer
// counts only when it names the command and address asked. A refused erase
// or write is sent again up to saveMaxRetries times.
//
// A request given up unanswered (its device object's resends spent, or the
// transfer's time-out) may still be answered, once per sending, and the
// adapter answers in order: those answers are owed on the adapter's line
// (DeviceLine::owe), and the adapter's reply route drops them before they
// end the device object's wait of the request out then (whose resends go
// on) or reach anyone. An answer names the command and address it answers,
// so only those are owed; they stop being owed once the adapter answers a
// later request (nothing owed comes after that), or when a request of the
// same command and address is sent (its answer and an owed one are alike:
// the first to come is taken, as the adapter answers both the same).
class WendleSaveLink : public ConfigTransferLink
{
public:
    explicit WendleSaveLink(DeviceHub *hub) : m_hub(hub)
    {
        if (HidBackend *backend = hub ? hub->backend() : nullptr)
            connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
                if (m_pending && id == m_deviceId)
                    giveUp(ChunkedTransfer::noDeviceText());
            });
    }
    ~WendleSaveLink() override { release(); }

    // The adapter the next transfer's requests go to.
    void setAdapter(SWendleDataManager::Adapter adapter) { m_adapter = std::move(adapter); }
    // Whether the last transfer ended because the adapter refused its erase
    // every time (it then holds what it held).
    bool eraseRefused() const { return m_eraseRefused; }

    bool send(Request, const QByteArray &packet) override
    {
        stopListening();
        // Every request of the operation goes to the adapter it was made
        // on, whatever card the carousel shows meanwhile.
        const std::shared_ptr<GamepadDevice> d = m_adapter.lock();
        const auto header = GamepadHeader::fromBytes(packet);
        if (!d || d->isRemoved() || !header)
            return false;
        m_device = d;
        m_deviceId = d->deviceId();
        if (header->cmd == wendleErase)
            m_eraseRefused = false;
        m_packet = packet;
        m_sent = *header;
        m_retries = 0;
        m_pending = true;
        ReceiverManager &rm = m_hub->receiverManager();
        const auto take = [this](GamepadHeader h, QByteArray payload) { onReply(h, payload); };
        if (m_sent.cmd == wendleRead) {
            rm.onSWendleInnerDataReceived = take;
        } else {
            // The erase answer carries the receiver's firmware-erase code:
            // it reaches the save slot while the flag is set.
            rm.isWriteFile = m_sent.cmd == wendleErase;
            rm.onSWendleDataReceived = take;
        }
        m_failConnection = connect(d.get(), &GamepadDevice::requestFailed, this, [this] {
            if (m_pending)
                oweAnswers();
            giveUp(ChunkedTransfer::noAnswerText());
        });
        // A request like one given up: the first of their answers is this one's.
        m_owed.removeIf([this](const Owed &o) {
            if (o.deviceId != m_deviceId || o.cmd != m_sent.cmd || o.offset != m_sent.offset)
                return false;
            *o.live = false;
            return true;
        });
        d->send(packet, false, true);
        return true;
    }

    // The transfer has ended; a request still out is given up.
    void release() override
    {
        if (m_pending)
            oweAnswers();
        stopListening();
        m_device.reset();
    }

    // How many answers one request given up may still bring: its first
    // sending and its device object's resends.
    static constexpr int owedPerRequest = 4;
    // How long after its give-up a request's answers are owed.
    static constexpr int owedForMs = 2 * SWendleDataManager::answerTimeoutMs;

private:
    void stopListening()
    {
        m_pending = false;
        disconnect(m_failConnection);
        if (!m_hub)
            return;
        ReceiverManager &rm = m_hub->receiverManager();
        rm.onSWendleInnerDataReceived = nullptr;
        rm.onSWendleDataReceived = nullptr;
        rm.isWriteFile = false;
    }

    void giveUp(const QString &reason)
    {
        if (!m_pending)
            return;
        stopListening();
        emit failed(reason);
    }

    // The request out is given up: the adapter may still answer each of its
    // sendings.
    void oweAnswers()
    {
        if (!m_hub || m_deviceId < 0)
            return;
        const std::shared_ptr<DeviceLine> line = m_hub->line(m_deviceId);
        auto live = std::make_shared<bool>(true);
        const quint16 cmd = m_sent.cmd;
        const quint32 offset = m_sent.offset;
        const auto matches = [live, cmd, offset](const QByteArray &report) {
            // 00 05 <header>: a save answer, naming the command (high byte
            // set when refused) and the address.
            if (!*live || report.size() < 2 + qsizetype(GamepadHeader::size) || quint8(report.at(1)) != 0x05)
                return false;
            const auto h = GamepadHeader::fromBytes(QByteArrayView(report).sliced(2, GamepadHeader::size));
            return h && h->cmd <= 1 && (h->cmdParams & 0xFF) == cmd && h->offset == offset;
        };
        const qint64 until = m_hub->scheduler()->now() + owedForMs;
        for (int i = 0; i < owedPerRequest; ++i)
            line->owe(matches, until);
        m_hub->keepWhileOwing(line);
        m_owed.append({.deviceId = m_deviceId, .cmd = cmd, .offset = offset, .live = std::move(live)});
    }

    void onReply(const GamepadHeader &h, const QByteArray &payload)
    {
        if (!m_pending)
            return;
        const quint16 expected = m_sent.cmd;
        if ((h.cmdParams & 0xFF) != expected || h.offset != m_sent.offset)
            return; // another request's answer, or a repeat of one
        // Answered in order: nothing owed for an earlier request comes now.
        for (const Owed &o : std::exchange(m_owed, {}))
            *o.live = false;
        if (expected == wendleBlockCrc) {
            finish(GlobalTool::littleEndianBytes(h.crc16).left(2));
            return;
        }
        if (h.cmdParams == expected && h.cmd == 0) {
            finish(expected == wendleRead ? payload : QByteArray());
            return;
        }
        if (expected == wendleRead || m_retries >= SWendleDataManager::saveMaxRetries) {
            debugLog() << (expected == wendleErase ? "Erase" : "Write") << "failed after"
                       << SWendleDataManager::saveMaxRetries << "retries";
            m_eraseRefused = expected == wendleErase;
            giveUp(QStringLiteral("存档写入失败"));
            return;
        }
        ++m_retries;
        debugLog() << QStringLiteral("%1 failed, retrying (%2/%3)")
                          .arg(expected == wendleErase ? QStringLiteral("Erase") : QStringLiteral("Write"))
                          .arg(m_retries)
                          .arg(SWendleDataManager::saveMaxRetries);
        if (m_device && !m_device->isRemoved())
            m_device->send(m_packet, false, true);
    }

    void finish(const QByteArray &payload)
    {
        stopListening();
        emit answered(payload);
    }

    QPointer<DeviceHub> m_hub;
    SWendleDataManager::Adapter m_adapter;
    // The adapter of the request out (null: none).
    std::shared_ptr<GamepadDevice> m_device;
    bool m_eraseRefused = false;
    qint32 m_deviceId = -1;
    QByteArray m_packet;
    GamepadHeader m_sent;
    int m_retries = 0;
    bool m_pending = false;
    QMetaObject::Connection m_failConnection;
    // The requests given up whose answers are owed still.
    struct Owed {
        qint32 deviceId = -1;
        quint16 cmd = 0;
        quint32 offset = 0;
        std::shared_ptr<bool> live;
    };
    QList<Owed> m_owed;
};

SWendleDataManager *SWendleDataManager::of(DeviceHub *hub)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    if (auto *found = hub->findChild<SWendleDataManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new SWendleDataManager(hub);
}

SWendleDataManager::SWendleDataManager(DeviceHub *hub)
    : QObject(hub), m_hub(hub), m_link(std::make_unique<WendleSaveLink>(hub)),
      m_transfer(std::make_unique<ChunkedTransfer>())
{
    m_transfer->setLink(m_link.get());
    connect(m_transfer.get(), &ChunkedTransfer::progressChanged, this, &SWendleDataManager::progressChanged);
}

SWendleDataManager::~SWendleDataManager()
{
    m_transfer->setLink(nullptr);
    // The line outlives the manager: its turn ends here, untold (the
    // program ends).
    if (m_line)
        m_line->end(m_turn);
}

std::shared_ptr<GamepadDevice> SWendleDataManager::adapter() const
{
    if (!m_hub)
        return nullptr;
    const auto isAdapter = [](DeviceType kind) {
        return kind == DeviceType::S_WendleBleAdapter || kind == DeviceType::S_WendleBleAdapterBoot;
    };
    if (const auto d = m_hub->connectedGamepadDevice; d && !d->isRemoved() && isAdapter(m_hub->kindOf(d->deviceId())))
        return d;
    for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
        if (isAdapter(e.device))
            if (auto d = m_hub->entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data()); d && !d->isRemoved())
                return d;
    return nullptr;
}

bool SWendleDataManager::isBusy() const { return m_running || !m_waiting.isEmpty(); }

void SWendleDataManager::cancel()
{
    ++m_generation;
    const QList<Operation> waiting = std::exchange(m_waiting, {});
    // The one running ends failed: unstarted when its turn on the line has
    // not come yet, else its transfer cancelled.
    if (m_running && !m_begun)
        failWaiting();
    else
        m_transfer->cancel();
    for (const Operation &op : waiting)
        if (op.fail)
            op.fail();
}

void SWendleDataManager::inTurn(Operation operation)
{
    m_waiting.append(std::move(operation));
    if (!m_running)
        startNext();
}

void SWendleDataManager::startNext()
{
    if (m_running || m_waiting.isEmpty())
        return;
    m_running = true;
    m_begun = false;
    m_current = m_waiting.takeFirst();
    const quint64 serial = ++m_serial;
    const std::shared_ptr<GamepadDevice> d = m_current.adapter.lock();
    if (!m_hub || !d || d->isRemoved()) {
        // No adapter: its first request fails without being sent.
        begin(serial, nullptr, 0);
        return;
    }
    // Its turn on the adapter's line: whatever else is out to the adapter
    // (one of its queries, a request to the controller through it) ends
    // first, and what is asked of it meanwhile waits until this one ends.
    const std::shared_ptr<DeviceLine> line = m_hub->line(d->deviceId());
    m_line = line;
    QPointer<SWendleDataManager> self(this);
    const DeviceLine::Turn turn = line->ask(
        DataManagerFamily::Controller,
        [self, serial, line](DeviceLine::Turn t) {
            if (self && self->m_running && self->m_serial == serial && !self->m_begun)
                self->begin(serial, line, t);
            else
                line->end(t);
        },
        // Gone before its turn came: it ends at once, nothing sent. Gone
        // while it runs, its link hears the removal and ends it.
        [self, serial](DeviceLine::Turn) {
            if (self && self->m_running && self->m_serial == serial && !self->m_begun)
                self->failWaiting();
        });
    if (m_running && m_serial == serial && !m_begun)
        m_turn = turn;
}

void SWendleDataManager::begin(quint64 serial, std::shared_ptr<DeviceLine> line, DeviceLine::Turn turn)
{
    m_begun = true;
    m_turn = turn;
    const Operation op = m_current;
    QPointer<SWendleDataManager> self(this);
    auto ended = std::make_shared<bool>(false);
    op.run([self, serial, line, turn, ended] {
        if (std::exchange(*ended, true))
            return;
        if (line)
            line->end(turn);
        if (!self || self->m_serial != serial)
            return;
        self->m_line.reset();
        self->m_current = {};
        self->m_running = false;
        self->startNext();
    });
}

void SWendleDataManager::failWaiting()
{
    const Operation op = std::exchange(m_current, {});
    if (const std::shared_ptr<DeviceLine> line = std::exchange(m_line, nullptr))
        line->end(m_turn);
    m_running = false;
    if (op.fail)
        op.fail();
    startNext();
}

ChunkedTransfer &SWendleDataManager::transferTo(const Adapter &adapter)
{
    m_link->setAdapter(adapter);
    return *m_transfer;
}

void SWendleDataManager::readStep(const Adapter &adapter, std::function<void(std::optional<QByteArray>)> completion)
{
    ChunkedTransfer &t = transferTo(adapter);
    ChunkedTransferFraming f;
    f.chunkSize = int(savePacketSize);
    f.answerTimeoutMs = answerTimeoutMs;
    f.readRequest = [](quint32 offset, quint16 length, quint32 total) {
        return wendleRequest(wendleRead, total, saveBaseAddress + offset, {}, length);
    };
    t.setFraming(f);
    t.read(saveSize, [completion = std::move(completion)](const ChunkedTransfer::ReadResult &r) {
        if (!r)
            debugLog() << "Wendle save read failed:" << r.error();
        completion(r ? std::optional<QByteArray>(*r) : std::nullopt);
    });
}

namespace {

ChunkedTransferFraming wendleWriteFraming()
{
    ChunkedTransferFraming f;
    f.chunkSize = int(SWendleDataManager::savePacketSize);
    f.answerTimeoutMs = SWendleDataManager::answerTimeoutMs;
    f.openEmpty = true;
    f.openPacket = [] {
        return wendleRequest(wendleErase, SWendleDataManager::saveSize, SWendleDataManager::saveBaseAddress);
    };
    f.writePacket = [](quint32 offset, QByteArrayView piece, quint32 total) {
        return wendleRequest(wendleWrite, total, SWendleDataManager::saveBaseAddress + offset, piece.toByteArray());
    };
    return f;
}

} // namespace

void SWendleDataManager::writeStep(const Adapter &adapter, const QByteArray &data,
                                   std::function<void(bool, bool)> completion)
{
    ChunkedTransfer &t = transferTo(adapter);
    t.setFraming(wendleWriteFraming());
    t.write(data, false, [this, completion = std::move(completion)](const ChunkedTransfer::WriteResult &r) {
        completion(r.has_value(), !r && m_link->eraseRefused());
    });
}

void SWendleDataManager::readSave(std::function<void(std::optional<QByteArray>)> completion)
{
    readSave(adapter(), std::move(completion));
}

void SWendleDataManager::readSave(Adapter adapter, std::function<void(std::optional<QByteArray>)> completion)
{
    auto done = std::make_shared<std::function<void(std::optional<QByteArray>)>>(std::move(completion));
    inTurn({adapter,
            [this, adapter, done](std::function<void()> ended) {
                readStep(adapter, [done, ended](std::optional<QByteArray> save) {
                    if (*done)
                        (*done)(std::move(save));
                    ended();
                });
            },
            [done] {
                if (*done)
                    (*done)(std::nullopt);
            }});
}

void SWendleDataManager::eraseSave(std::function<void(bool)> completion)
{
    eraseSave(adapter(), std::move(completion));
}

void SWendleDataManager::eraseSave(Adapter adapter, std::function<void(bool)> completion)
{
    auto done = std::make_shared<std::function<void(bool)>>(std::move(completion));
    inTurn({adapter,
            [this, adapter, done](std::function<void()> ended) {
                writeStep(adapter, {}, [done, ended](bool ok, bool) {
                    if (*done)
                        (*done)(ok);
                    ended();
                });
            },
            [done] {
                if (*done)
                    (*done)(false);
            }});
}

void SWendleDataManager::writeSave(const QByteArray &data, std::function<void(SaveWrite)> completion)
{
    writeSave(adapter(), data, std::move(completion));
}

void SWendleDataManager::writeSave(Adapter adapter, const QByteArray &data, std::function<void(SaveWrite)> completion)
{
    if (data.size() != qsizetype(saveSize)) {
        debugLog() << "Error: Data size must be exactly 32768 bytes";
        if (completion)
            completion({});
        return;
    }
    auto done = std::make_shared<std::function<void(SaveWrite)>>(std::move(completion));
    inTurn({adapter,
            [this, adapter, data, done](std::function<void()> ended) {
                const auto finish = [done, ended](SaveWrite result) {
                    if (*done)
                        (*done)(result);
                    ended();
                };
                const quint64 generation = m_generation;
                // What the erase takes is kept, to be put back if the write
                // after it fails.
                readStep(adapter, [this, adapter, data, finish, generation](std::optional<QByteArray> held) {
                    if (!held || generation != m_generation)
                        return finish({});
                    writeStep(adapter, data, [this, adapter, held, finish, generation](bool ok, bool eraseRefused) {
                        if (ok) {
                            debugLog() << "Write completed successfully";
                            return finish({true, true});
                        }
                        if (eraseRefused || generation != m_generation)
                            return finish({false, eraseRefused});
                        debugLog() << "Wendle save write failed after the erase: the save held before goes back";
                        writeStep(adapter, *held, [finish](bool restored, bool) { finish({false, restored}); });
                    });
                });
            },
            [done] {
                if (*done)
                    (*done)({});
            }});
}

QList<quint16> SWendleDataManager::blockCRCs(const QByteArray &image)
{
    QList<quint16> out;
    for (qsizetype at = 0; at < image.size(); at += saveBlockSize)
        out.append(GlobalTool::crc16Modbus(QByteArrayView(image).sliced(at, std::min<qsizetype>(saveBlockSize, image.size() - at))));
    return out;
}

void SWendleDataManager::verifyBlankSave(std::function<void(std::optional<bool>, QString)> completion)
{
    verifyBlankSave(adapter(), std::move(completion));
}

void SWendleDataManager::verifyBlankSave(Adapter adapter, std::function<void(std::optional<bool>, QString)> completion)
{
    const auto blank = SWendleLocalFileManager::shared().loadBlankTemplate();
    if (!blank || blank->isEmpty()) {
        if (completion)
            completion(false, QStringLiteral("no blank template"));
        return;
    }
    const QList<quint16> local = blockCRCs(*blank);
    const quint32 size = quint32(blank->size());
    auto done = std::make_shared<std::function<void(std::optional<bool>, QString)>>(std::move(completion));
    inTurn({adapter,
            [this, adapter, local, size, done](std::function<void()> ended) {
                debugLog() << "开始CRC校验: 文件大小" << size << "bytes," << local.size() << "blocks";
                ChunkedTransfer &t = transferTo(adapter);
                ChunkedTransferFraming f;
                // One 2-byte CRC per block, asked block by block.
                f.chunkSize = 2;
                f.answerTimeoutMs = answerTimeoutMs;
                f.exactAnswers = true;
                f.readRequest = [size](quint32 offset, quint16, quint32) {
                    return wendleRequest(wendleBlockCrc, size, saveBaseAddress + offset / 2 * saveBlockSize);
                };
                t.setFraming(f);
                t.read(quint32(local.size() * 2), [local, done, ended](const ChunkedTransfer::ReadResult &r) {
                    if (!r) {
                        if (*done)
                            (*done)(std::nullopt, r.error());
                        return ended();
                    }
                    QList<quint16> device;
                    for (qsizetype i = 0; i + 1 < r->size(); i += 2)
                        device.append(quint16(quint8(r->at(i)) | (quint8(r->at(i + 1)) << 8)));
                    for (qsizetype i = 0; i < device.size() && i < local.size(); ++i)
                        debugLog() << "block" << i + 1 << "/" << local.size() << device[i] << local[i]
                                   << (device[i] == local[i] ? "match" : "differ");
                    const auto [same, text] = compareBlockCRCs(device, local);
                    if (*done)
                        (*done)(same, text);
                    ended();
                });
            },
            [done] {
                if (*done)
                    (*done)(std::nullopt, ChunkedTransfer::cancelledText());
            }});
}

std::pair<bool, QString> SWendleDataManager::compareBlockCRCs(const QList<quint16> &device, const QList<quint16> &local)
{
    if (device.size() != local.size())
        return {false, QStringLiteral("CRC数量不匹配: 设备返回 %1 个, 本地计算 %2 个").arg(device.size()).arg(local.size())};
    QStringList failed;
    for (qsizetype i = 0; i < device.size(); ++i)
        if (device[i] != local[i])
            failed.append(QString::number(i));
    if (failed.isEmpty())
        return {true, QStringLiteral("所有数据块CRC校验成功 (共 %1 块)").arg(device.size())};
    return {false, QStringLiteral("CRC校验失败: %1/%2 块不匹配，失败块索引: [%3]")
                       .arg(failed.size())
                       .arg(device.size())
                       .arg(failed.join(QStringLiteral(", ")))};
}
