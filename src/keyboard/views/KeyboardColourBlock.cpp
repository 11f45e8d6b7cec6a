/*
 * Runs the light pages' reads and writes as chunked transfers, one at a time. A public call
 * prepares a framing, begin() refuses it or fixes the keyboard and installs the framing, and the
 * transfer then sends its packets through RequestLink, which returns each answer or failure to it.
 * The result reaches the caller as a value or an error text, unless the object is being destroyed.
 */
#include "keyboard/views/KeyboardColourBlock.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyboardRequest.h"

// The transfer's link: each packet goes out as one keyboard request to the
// keyboard the transfer began on, whose one ending is handed on as the
// answer or the failure.
class KeyboardColourBlock::RequestLink : public ConfigTransferLink
{
public:
    explicit RequestLink(DeviceHub *hub) : m_request(hub) {}

    KeyboardTarget keyboard;

    bool send(Request, const QByteArray &packet) override
    {
        return m_request.send(keyboard, packet, [this](const KeyboardRequest::Result &r) {
            if (r)
                emit answered(*r);
            else
                emit failed(r.error());
        }, KeyboardBlockFraming::answerTimeoutMs);
    }
    void release() override { m_request.cancel(); }

private:
    KeyboardRequest m_request;
};

KeyboardColourBlock::KeyboardColourBlock(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_link(std::make_unique<RequestLink>(hub))
{
    m_transfer.setLink(m_link.get());
}

KeyboardColourBlock::~KeyboardColourBlock()
{
    // The owner is going away: a running request ends without calling back.
    m_closing = true;
    // Cancelling ends a running transfer through its completion, which reads m_closing; set after
    // this call, the flag would come too late and the caller's closure would run.
    m_transfer.cancel();
}

KeyboardTarget KeyboardColourBlock::target() const
{
    // The test is isTaken(), not device(): while an addressed target counts as taken, a missing
    // device makes hasKeyboard() false instead of moving the request to another keyboard.
    return m_addressed.isTaken() ? m_addressed : KeyboardTarget::connectedOn(m_hub);
}

bool KeyboardColourBlock::hasKeyboard() const { return m_hub && target().device(); }

bool KeyboardColourBlock::begin(const ChunkedTransferFraming &framing)
{
    // The busy test comes first because all packets of a transfer share the link's keyboard:
    // changing it midway would send the remaining packets elsewhere.
    if (isBusy() || !hasKeyboard())
        return false;
    // Every packet of this request goes to the keyboard taken now.
    m_link->keyboard = target();
    m_transfer.setFraming(framing);
    return true;
}

bool KeyboardColourBlock::readBlock(PavlinType edition, ReadDone done)
{
    if (!begin(KeyboardBlockFraming::customColourBlock().engineFraming()))
        return false;
    m_transfer.read(quint32(LEDCustomTheme::blockSize(edition)),
                    [this, done = std::move(done)](const ChunkedTransfer::ReadResult &r) {
                        if (m_closing)
                            return;
                        if (r)
                            done(*r, {});
                        else
                            done(std::nullopt, r.error());
                    });
    return true;
}

bool KeyboardColourBlock::writeBlock(const QByteArray &block, Done done)
{
    if (!begin(KeyboardBlockFraming::customColourBlock().engineFraming()))
        return false;
    m_transfer.write(block, false, [this, done = std::move(done)](const ChunkedTransfer::WriteResult &r) {
        if (!m_closing)
            done(r ? QString() : r.error());
    });
    return true;
}

bool KeyboardColourBlock::writeSetting(PavlinCmd cmd, quint32 offset, const QByteArray &value, Done done)
{
    ChunkedTransferFraming framing = KeyboardBlockFraming::configBlock(false).engineFraming();
    // `at` counts from the start of the value, so the profile offset is added: a one-byte value
    // for 1529 goes out with len 1 and offset 1529 + 0. The length field is a quint8, so a piece
    // must not exceed 255 bytes.
    framing.writePacket = [cmd, offset](quint32 at, QByteArrayView piece, quint32) {
        PavlinHeader h = PavlinHeader::command(cmd);
        h.len = quint8(piece.size());
        h.offset = offset + at;
        return h.toBytes() + piece.toByteArray();
    };
    if (!begin(framing))
        return false;
    m_transfer.write(value, false, [this, done = std::move(done)](const ChunkedTransfer::WriteResult &r) {
        if (!m_closing)
            done(r ? QString() : r.error());
    });
    return true;
}

bool KeyboardColourBlock::readEnableByte(ByteDone done)
{
    ChunkedTransferFraming framing = KeyboardBlockFraming::configBlock(false).engineFraming();
    framing.readRequest = [](quint32 at, quint16 length, quint32) {
        PavlinHeader h = PavlinHeader::command(PavlinCmd::KEYBOARD_READ_DATA_CMD);
        h.len = quint8(length);
        h.offset = enableOffset + at;
        return h.toBytes();
    };
    if (!begin(framing))
        return false;
    m_transfer.read(1, [this, done = std::move(done)](const ChunkedTransfer::ReadResult &r) {
        if (m_closing)
            return;
        // A read can succeed and still hold no byte; that is reported as a short reply, since
        // at(0) needs one.
        if (r && !r->isEmpty())
            done(quint8(r->at(0)), {});
        else
            done(std::nullopt, r ? ChunkedTransfer::shortReplyText() : r.error());
    });
    return true;
}
