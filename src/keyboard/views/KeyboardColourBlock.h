#pragma once

#include "device/PavlinCmd.h"
#include "device/ChunkedTransfer.h"
#include "keyboard/KeyboardEdition.h"
#include "device/KeyboardTarget.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DeviceHub;

// The light pages' requests to a Pavlin keyboard, each
// through the one chunked transfer whose packets go out as `KeyboardRequest`s:
// the custom-colour block read (0x0F, chunks of at most 54 bytes) and write
// (0x0D erase, then 0x0E chunks), one acknowledged setting write into the
// profile block (for example 0xA8 at 1529, per-key lighting on or off) and
// the read of the profile's enable byte (0x02, 1 byte at 36), which the
// panel's enable check uses too.
//
// A request goes to the keyboard the block is addressed to (address()),
// else to the keyboard connected when it is asked for; either way every
// packet of that request goes there, whatever is shown meanwhile. Every
// request ends once: with the keyboard's acknowledgement (or data), its
// error reply, the keyboard's removal or the transfer's time-out; its
// completion hears which (an empty error on success). Without that
// keyboard, or while a request runs, nothing is sent, the completion is
// not called and the call returns false, so the caller can tell the user
// at once.
class KeyboardColourBlock : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QString &error)>;
    using ReadDone = std::function<void(const std::optional<QByteArray> &block, const QString &error)>;
    using ByteDone = std::function<void(std::optional<quint8> value, const QString &error)>;

    static constexpr quint32 enableOffset = 36;
    static constexpr quint32 ledCustomEnableOffset = 1529;

    explicit KeyboardColourBlock(DeviceHub *hub, QObject *parent = nullptr);
    ~KeyboardColourBlock() override;

    // The keyboard every later request goes to (an empty target: the one
    // connected when each is asked for again).
    void address(const KeyboardTarget &keyboard) { m_addressed = keyboard; }
    // The keyboard a request asked for now goes to, while it is there.
    bool hasKeyboard() const;
    bool isBusy() const { return m_transfer.isBusy(); }

    // The whole block of the edition (286 bytes, 283 on the standard one).
    bool readBlock(PavlinType edition, ReadDone done);
    bool writeBlock(const QByteArray &block, Done done);
    // `value` written at `offset` of the profile block with `cmd`.
    bool writeSetting(PavlinCmd cmd, quint32 offset, const QByteArray &value, Done done);
    bool readEnableByte(ByteDone done);

    // Ends a running request; its completion hears the cancellation.
    void cancel() { m_transfer.cancel(); }

private:
    class RequestLink;
    bool begin(const ChunkedTransferFraming &framing);
    KeyboardTarget target() const;

    QPointer<DeviceHub> m_hub;
    KeyboardTarget m_addressed;
    std::unique_ptr<RequestLink> m_link; // outlives the transfer using it
    ChunkedTransfer m_transfer;
    bool m_closing = false;
};
