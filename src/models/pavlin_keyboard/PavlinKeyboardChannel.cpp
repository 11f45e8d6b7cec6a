#include "models/pavlin_keyboard/PavlinKeyboardChannel.h"

#include "device/ByteReader.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardPacket.h"
#include "platform/HidBackend.h"

namespace {
constexpr quint8 kKeyAssignment = 0xA3;
constexpr quint8 kErase4k = 0x05;
} // namespace

// --- PavlinCommandLink -------------------------------------------------------

PavlinCommandLink::PavlinCommandLink(DeviceHub *hub, const KeyboardTarget &keyboard, QObject *parent)
    : ConfigTransferLink(parent), m_hub(hub)
{
    const std::shared_ptr<PavlinKBDevice> device = keyboard.lock();
    if (!hub || !device)
        return;
    m_device = device;
    m_deviceId = device->deviceId();
    if (HidBackend *backend = hub->backend()) {
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            if (id == m_deviceId)
                fail(deviceLostText());
        });
    }
}

bool PavlinCommandLink::send(Request kind, const QByteArray &packet)
{
    m_pending.reset();
    m_readAt.reset();
    const auto device = m_device.lock();
    if (!device || device->isRemoved() || packet.size() < PavlinHeader::size)
        return false;
    const quint8 cmd = quint8(packet.at(0));
    m_pending = cmd;
    if (kind == Request::Read)
        m_readAt = ByteReader(QByteArrayView(packet).sliced(4, 4)).u32();
    bool written = false;
    if (cmd == kKeyAssignment) {
        // The device builds the assignment of the selected key: mapping and
        // type 4 (a macro), or the cleared entry (its marker 7).
        ByteReader r(QByteArrayView(packet).sliced(PavlinHeader::size));
        const quint32 key = r.u32();
        const quint32 mapping = r.u32();
        const quint32 type = r.u32();
        if (!r.ok() || key > 255) {
            m_pending.reset();
            return false;
        }
        KData::shared().keyCode = int(key);
        written = device->sendCommand(PavlinCmd::KEYBOARD_WRITE_MACRO_DATA_CMD, {}, mapping, type == 0 ? 7 : 4);
    } else if (cmd == kErase4k) {
        written = device->sendCommand(PavlinCmd::KEYBOARD_ERASE_4K_CMD, packet.mid(4, 4), 0, 0);
    } else {
        written = device->sendCommand(PavlinCmd(cmd), packet, 0, 0);
    }
    if (!written)
        m_pending.reset();
    return written;
}

void PavlinCommandLink::fail(const QString &reason)
{
    if (!m_pending)
        return;
    m_pending.reset();
    m_readAt.reset();
    emit failed(reason);
}

void PavlinCommandLink::handleReport(const QByteArray &report)
{
    if (!m_pending)
        return;
    const auto reply = KeyboardReply::parse(report);
    if (!reply)
        return;
    if (reply->isError()) {
        // An error naming another command refuses another request out on
        // the keyboard (a key save, a light write), never this one.
        const quint8 named = reply->header.cmdParams;
        if (named == 0 || named == *m_pending)
            fail(errorReplyText());
        return;
    }
    if (!reply->acknowledges(PavlinCmd(*m_pending)))
        return;
    // A read's answer names the place it was read from: another read of
    // the same kind out on this keyboard (the configuration check, the
    // volume) answers a place of its own, never this one's.
    if (m_readAt && reply->header.offset != *m_readAt)
        return;
    m_pending.reset();
    m_readAt.reset();
    emit answered(reply->payload);
}

// --- PavlinKeyboardChannel ---------------------------------------------------

// The channels of one device hub with a transfer running, in the order
// they began (a child of the hub). The hub's answer slots hold one Feed
// while any runs: each keyboard report reaches the link of every running
// channel, and each link takes only the answers of its own request (its
// command, on its keyboard). So two channels (the profile read and a light
// packet, say) never take each other's slots, nor each other's answers.
class PavlinChannelFeeds : public QObject
{
public:
    static PavlinChannelFeeds *of(DeviceHub *hub)
    {
        const QString name = QStringLiteral("pavlinChannelFeeds");
        if (auto *f = hub->findChild<PavlinChannelFeeds *>(name, Qt::FindDirectChildrenOnly))
            return f;
        auto *f = new PavlinChannelFeeds(hub);
        f->setObjectName(name);
        return f;
    }
    QList<QPointer<PavlinKeyboardChannel>> running;

private:
    explicit PavlinChannelFeeds(QObject *parent) : QObject(parent) {}
};

// The hub slot closure through which answers reach the running channels'
// links; the channels recognise it when the last of them removes it.
struct PavlinKeyboardChannel::Feed {
    QPointer<DeviceHub> hub;
    void operator()() const { deliver(); }
    void operator()(const QByteArray &) const { deliver(); }
    void deliver() const
    {
        if (!hub)
            return;
        // Only the reports of the keyboard a transfer writes to reach it
        // (a report handed in outside a dispatch names no source).
        const qint32 source = hub->currentReportSource();
        const QByteArray report = hub->currentReport();
        const QList<QPointer<PavlinKeyboardChannel>> channels = PavlinChannelFeeds::of(hub)->running;
        for (const QPointer<PavlinKeyboardChannel> &c : channels)
            if (c && c->m_link && c->m_transfer.isBusy() && (source == 0 || source == c->m_link->deviceId()))
                c->m_link->handleReport(report);
    }
};

PavlinKeyboardChannel::PavlinKeyboardChannel(DeviceHub *hub, QObject *parent) : QObject(parent), m_hub(hub) {}

PavlinKeyboardChannel::~PavlinKeyboardChannel()
{
    m_closing = true;
    m_transfer.cancel();
    removeFeeds();
}

bool PavlinKeyboardChannel::hasKeyboard() const { return connected().device() != nullptr; }

KeyboardTarget PavlinKeyboardChannel::connected() const { return KeyboardTarget::connectedOn(m_hub); }

ChunkedTransferFraming PavlinKeyboardChannel::framing(quint8 readCmd, quint8 writeCmd, quint32 base, int chunk)
{
    ChunkedTransferFraming f;
    f.chunkSize = std::clamp(chunk, 1, chunkSize);
    f.answerTimeoutMs = answerTimeoutMs;
    f.continueShortAnswers = true;
    f.readRequest = [readCmd, base](quint32 offset, quint16 length, quint32) {
        PavlinHeader h = PavlinHeader::command(PavlinCmd(readCmd));
        h.len = quint8(length);
        h.offset = base + offset;
        return h.toBytes();
    };
    f.writePacket = [writeCmd, base](quint32 offset, QByteArrayView piece, quint32) {
        PavlinHeader h = PavlinHeader::command(PavlinCmd(writeCmd));
        h.len = quint8(piece.size());
        h.offset = base + offset;
        return h.toBytes() + piece.toByteArray();
    };
    return f;
}

void PavlinKeyboardChannel::installFeeds()
{
    QList<QPointer<PavlinKeyboardChannel>> &running = PavlinChannelFeeds::of(m_hub)->running;
    running.removeAll(QPointer<PavlinKeyboardChannel>());
    if (!running.contains(this))
        running.append(this);
    const Feed feed{m_hub};
    DeviceHub &h = *m_hub;
    h.handlerPavlinReadConfig = feed;
    h.handlerPavlinWriteConfig = feed;
    h.handlerPavlinERASEComplete = feed;
    h.handlerPavlinWriteFlashComplete = feed;
    h.handlerPavlinReadFlashComplete = feed;
    h.handlerPavlinWriteMacroComplete = feed;
    h.handlerPavlinWriteProfileNameComplete = feed;
    h.handlerPavlinERASE_CUSTOM_COLOR_4KComplete = feed;
    h.handlerPavlinWRITE_CUSTOM_COLORComplete = feed;
    h.handlerPavlinReadCustomColorComplete = feed;
    h.handlerPavlinWriteLedDataComplete = feed;
    h.handlerPavlinWRITE_RESERVE2Complete = feed;
    h.handlerPavlinErrorReply = feed;
}

void PavlinKeyboardChannel::removeFeeds()
{
    if (!m_hub)
        return;
    QList<QPointer<PavlinKeyboardChannel>> &running = PavlinChannelFeeds::of(m_hub)->running;
    running.removeAll(QPointer<PavlinKeyboardChannel>(this));
    running.removeAll(QPointer<PavlinKeyboardChannel>());
    if (!running.isEmpty())
        return; // the feed goes on for the channels still running
    const auto clear = [](auto &slot) {
        if (slot.template target<Feed>())
            slot = nullptr;
    };
    DeviceHub &h = *m_hub;
    clear(h.handlerPavlinReadConfig);
    clear(h.handlerPavlinWriteConfig);
    clear(h.handlerPavlinERASEComplete);
    clear(h.handlerPavlinWriteFlashComplete);
    clear(h.handlerPavlinReadFlashComplete);
    clear(h.handlerPavlinWriteMacroComplete);
    clear(h.handlerPavlinWriteProfileNameComplete);
    clear(h.handlerPavlinERASE_CUSTOM_COLOR_4KComplete);
    clear(h.handlerPavlinWRITE_CUSTOM_COLORComplete);
    clear(h.handlerPavlinReadCustomColorComplete);
    clear(h.handlerPavlinWriteLedDataComplete);
    clear(h.handlerPavlinWRITE_RESERVE2Complete);
    clear(h.handlerPavlinErrorReply);
}

bool PavlinKeyboardChannel::begin(const KeyboardTarget &keyboard, const ChunkedTransferFraming &framing)
{
    if (isBusy() || !m_hub || !keyboard.device())
        return false;
    // A completion may start the next transfer while the link that carried
    // the answer is still emitting it: the link of the same keyboard is
    // kept, another one is let go once control is back in the event loop.
    if (!m_link || m_link->deviceId() != keyboard.deviceId()) {
        m_transfer.setLink(nullptr);
        if (m_link)
            m_link.release()->deleteLater();
        m_link = std::make_unique<PavlinCommandLink>(m_hub.data(), keyboard);
    }
    m_transfer.setLink(m_link.get());
    m_transfer.setFraming(framing);
    installFeeds();
    return true;
}

bool PavlinKeyboardChannel::read(const KeyboardTarget &keyboard, const ChunkedTransferFraming &framing,
                                 quint32 length, ChunkedTransfer::ReadCompletion done)
{
    if (!begin(keyboard, framing))
        return false;
    m_transfer.read(length, [this, done = std::move(done)](const ChunkedTransfer::ReadResult &r) {
        removeFeeds();
        if (!m_closing && done)
            done(r);
    });
    return true;
}

bool PavlinKeyboardChannel::write(const KeyboardTarget &keyboard, const ChunkedTransferFraming &framing,
                                  const QByteArray &data, bool save, ChunkedTransfer::WriteCompletion done)
{
    if (!begin(keyboard, framing))
        return false;
    m_transfer.write(data, save, [this, done = std::move(done)](const ChunkedTransfer::WriteResult &r) {
        removeFeeds();
        if (!m_closing && done)
            done(r);
    });
    return true;
}

bool PavlinKeyboardChannel::request(const KeyboardTarget &keyboard, const QByteArray &packet,
                                    ChunkedTransfer::WriteCompletion done)
{
    ChunkedTransferFraming f;
    f.answerTimeoutMs = answerTimeoutMs;
    f.openEmpty = true;
    f.openPacket = [packet] { return packet; };
    return write(keyboard, f, {}, false, std::move(done));
}
