#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class HidBackend;

// The keyboard commands the keyboard macro editor sends, and the replies it
// waits for. The editor talks only to this interface; the keyboard device
// object of the HID layer (or HidKeyboardFlashTransport below) implements it.
class KeyboardFlashTransport : public QObject
{
    Q_OBJECT
public:
    // Keyboard command codes used here.
    static constexpr quint8 WRITE_DATA = 0x01;
    static constexpr quint8 ERASE_4K = 0x05;
    static constexpr quint8 WRITE_FLASH = 0x06;
    static constexpr quint8 KEY_REPORT_ENABLE = 0x08;

    explicit KeyboardFlashTransport(QObject *parent = nullptr) : QObject(parent) {}

    virtual bool isConnected() const = 0;
    // One keyboard command report (0x81 0x04, then the command's bytes).
    virtual bool sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length) = 0;

    // Key reporting of the keyboard's own keys (used while recording).
    bool setKeyReporting(bool on) { return sendCommand(KEY_REPORT_ENABLE, QByteArray(1, on ? 1 : 0), 0, 0); }

    // The report a keyboard command becomes: 0x81 0x04, then for an erase
    // 05 00 00 00 and the data, for the key-report switch 08 p 00 00 00,
    // for the data commands the caller's bytes; 64 bytes in all.
    static QByteArray buildCommand(quint8 cmd, const QByteArray &data);

signals:
    // The keyboard confirmed a 4 KB erase.
    void eraseCompleted();
    // The keyboard confirmed a flash write.
    void writeAcknowledged();
};

// The transport over the HID backend for one keyboard: writes the command
// reports and turns the keyboard's confirmations (81 00 03 <command>) into
// the signals above.
class HidKeyboardFlashTransport : public KeyboardFlashTransport
{
    Q_OBJECT
public:
    HidKeyboardFlashTransport(HidBackend *backend, qint32 deviceId, QObject *parent = nullptr);

    bool isConnected() const override;
    bool sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length) override;

private:
    void onInput(qint32 id, const QByteArray &report);

    QPointer<HidBackend> m_backend;
    qint32 m_id;
};
