#include "keyboard/views/KeyboardColourBlock.h"

#include "device/HIDManager.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/KeyboardRecords.h"

// The hub slot closure through which the keyboard's answers reach the link
// while a request runs; the owner identifies its own closures when it
// removes them.
struct KeyboardColourBlock::Feed {
    KeyboardColourBlock *owner;
    QPointer<KeyboardColourBlock> guard;
    void operator()() const { deliver(); }
    void operator()(const QByteArray &) const { deliver(); }
    void deliver() const
    {
        if (guard && guard->m_link && guard->m_hub)
            guard->m_link->handleReport(guard->m_hub->currentReport());
    }
};

KeyboardColourBlock::KeyboardColourBlock(HIDManager *hub, QObject *parent) : QObject(parent), m_hub(hub) {}

KeyboardColourBlock::~KeyboardColourBlock()
{
    // The owner is going away: a running request ends without calling back.
    m_closing = true;
    m_transfer.cancel();
    removeFeeds();
}

bool KeyboardColourBlock::hasKeyboard() const
{
    return m_hub && m_hub->connectedPavlinKBDevice && !m_hub->connectedPavlinKBDevice->isRemoved();
}

void KeyboardColourBlock::installFeeds()
{
    const Feed feed{this, this};
    m_hub->handlerPavlinReadConfig = feed;
    m_hub->handlerPavlinERASE_CUSTOM_COLOR_4KComplete = feed;
    m_hub->handlerPavlinWRITE_CUSTOM_COLORComplete = feed;
    m_hub->handlerPavlinReadCustomColorComplete = feed;
    m_hub->handlerPavlinWRITE_RESERVE2Complete = feed;
    m_hub->handlerPavlinErrorReply = feed;
}

void KeyboardColourBlock::removeFeeds()
{
    if (!m_hub)
        return;
    const auto clear = [this](auto &slot) {
        if (const Feed *f = slot.template target<Feed>(); f && f->owner == this)
            slot = nullptr;
    };
    clear(m_hub->handlerPavlinReadConfig);
    clear(m_hub->handlerPavlinERASE_CUSTOM_COLOR_4KComplete);
    clear(m_hub->handlerPavlinWRITE_CUSTOM_COLORComplete);
    clear(m_hub->handlerPavlinReadCustomColorComplete);
    clear(m_hub->handlerPavlinWRITE_RESERVE2Complete);
    clear(m_hub->handlerPavlinErrorReply);
}

bool KeyboardColourBlock::begin(const ChunkedTransferFraming &framing)
{
    if (isBusy() || !hasKeyboard())
        return false;
    // A completion may start the next request while the link that carried
    // the answer is still emitting it: the link of the same keyboard is
    // kept, another one is let go once control is back in the event loop.
    const qint32 id = m_hub->connectedPavlinKBDevice->deviceId();
    if (!m_link || m_linkDeviceId != id) {
        m_transfer.setLink(nullptr);
        if (m_link)
            m_link.release()->deleteLater();
        m_link = std::make_unique<KeyboardConfigLink>(m_hub->connectedPavlinKBDevice.get(), m_hub->backend());
        m_link->setCommandReports(true);
        m_linkDeviceId = id;
    }
    m_transfer.setLink(m_link.get());
    m_transfer.setFraming(framing);
    installFeeds();
    return true;
}

void KeyboardColourBlock::end() { removeFeeds(); }

bool KeyboardColourBlock::readBlock(PavlinType edition, ReadDone done)
{
    if (!begin(KeyboardBlockFraming::customColourBlock().engineFraming()))
        return false;
    m_transfer.read(quint32(LEDCustomTheme::blockSize(edition)),
                    [this, done = std::move(done)](const ChunkedTransfer::ReadResult &r) {
                        end();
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
        end();
        if (!m_closing)
            done(r ? QString() : r.error());
    });
    return true;
}

bool KeyboardColourBlock::writeSetting(PavlinCmd cmd, quint32 offset, const QByteArray &value, Done done)
{
    ChunkedTransferFraming framing = KeyboardBlockFraming::configBlock(false).engineFraming();
    framing.writePacket = [cmd, offset](quint32 at, QByteArrayView piece, quint32) {
        PavlinHeader h = PavlinHeader::command(cmd);
        h.len = quint8(piece.size());
        h.offset = offset + at;
        return h.toBytes() + piece.toByteArray();
    };
    if (!begin(framing))
        return false;
    m_transfer.write(value, false, [this, done = std::move(done)](const ChunkedTransfer::WriteResult &r) {
        end();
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
        end();
        if (m_closing)
            return;
        if (r && !r->isEmpty())
            done(quint8(r->at(0)), {});
        else
            done(std::nullopt, r ? ChunkedTransfer::shortReplyText() : r.error());
    });
    return true;
}
