#pragma once

#include <QByteArray>
#include <QObject>

class ConfigTransferLink;

// The keyboard the keyboard macro editor talks to: its commands (the key
// reporting switch) and the transfer link a macro is written to its flash
// through (on the chunked-transfer engine). The editor talks only to this
// interface; PavlinKeyboardFlashTransport implements it over the hub.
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
    // The link a macro's flash write goes through (erase, acknowledged
    // pieces, the closing write-data command); null without a keyboard.
    virtual ConfigTransferLink *transferLink() = 0;

    // Key reporting of the keyboard's own keys (used while recording).
    bool setKeyReporting(bool on) { return sendCommand(KEY_REPORT_ENABLE, QByteArray(1, on ? 1 : 0), 0, 0); }
};
