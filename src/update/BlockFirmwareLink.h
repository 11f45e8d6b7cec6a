#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// How the block firmware engine reaches one device: it hands over whole
// command packets (16-byte header and payload) and hears the replies and the
// loss of the device. Each model's framing (report id, packet-kind byte,
// report size) lives in its link; the engine knows none of it.
class BlockFirmwareLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BlockFirmwareLink() override = default;

    // Writes one packet to the device; false when it could not be written.
    // The write may be made later, off this thread: a packet taken that
    // then could not be written ends in sendFailed().
    virtual bool sendPacket(const QByteArray &packet) = 0;

signals:
    // A reply to the command `answeredCommand` at `offset` (the reply
    // header's command-parameters and offset fields), with its payload.
    void replyReceived(quint16 answeredCommand, quint32 offset, const QByteArray &payload);
    // A reply to `answeredCommand` at `offset` whose status says the device
    // did not carry the command out (a refused write or erase).
    void replyRefused(quint16 answeredCommand, quint32 offset);
    // The device has gone (unplugged, re-enumerated).
    void linkLost();
    // A packet sendPacket() took could not be written after all.
    void sendFailed();
};
