#pragma once

#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedKeyboard.h"

#include <QBitArray>
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <array>
#include <functional>
#include <map>

// A controller answering the generic controller commands of the hub:
// a report 81 04 <header> (or 05 <header> / 81 05 <header>) is answered
// with 02 00 <header cmd 4, cmdParams = the command> <payload>; the product-id
// query (command 8) with 00 05 <header cmd 0, cmdParams 8> and the product
// id at bytes 18..19. Payloads per command can be set.
class EmulatedGamepadController : public EmulatedDevice
{
    Q_OBJECT
public:
    explicit EmulatedGamepadController(const HidDeviceInfo &info, QObject *parent = nullptr);

    void setAnswerPid(quint16 pid) { m_pid = pid; }
    void setPayload(quint16 cmd, const QByteArray &payload) { m_payloads.insert(cmd, payload); }
    // Commands seen, in order.
    QList<quint16> commands() const { return m_commands; }

    // 64-byte reply: report kind, 0x00, the header, the payload.
    static QByteArray makeReply(quint8 kind, quint16 cmd, quint16 cmdParams, const QByteArray &payload,
                                quint8 second = 0x00);

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    quint16 m_pid = 0x6009;
    QHash<quint16, QByteArray> m_payloads;
    QList<quint16> m_commands;
};

// A bootloader identity responder: answers the product-id query (header cmd
// 8 behind 0x05) with a bootloader reply 00 05 ... and the console-style
// query 01 66 AA 00 21 ... with 81 66 x <pid high> <pid low> x <version LE>
// <beta LE>.
class EmulatedBootIdentity : public EmulatedDevice
{
    Q_OBJECT
public:
    EmulatedBootIdentity(const HidDeviceInfo &info, quint16 answerPid, QObject *parent = nullptr);
    void setVersion(quint16 version, quint16 beta) { m_version = version; m_beta = beta; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    quint16 m_pid;
    quint16 m_version = 0;
    quint16 m_beta = 0;
};

// The 2.4 GHz receiver's bootloader protocol: version query, mode request,
// controller information (0xC0), product id (8), erase (4), chunk write (3),
// identity / version words (2) and reboot (7). Every request is acknowledged
// with 00 05 <header: status in cmd, cmdParams = the request's command,
// offset = the request's offset>; the erases and chunks are recorded per
// image. It is strict: a chunk outside an erased range, with a wrong CRC
// (0 is taken as none) or over bytes written since the erase (other than
// the same bytes again), and an erase longer than `imageCapacity`, are
// answered with status 1 and change nothing.
class EmulatedReceiver : public EmulatedDevice
{
    Q_OBJECT
public:
    explicit EmulatedReceiver(const HidDeviceInfo &info, QObject *parent = nullptr);

    void setVersionByte(quint8 hundredths, quint8 second) { m_version = hundredths; m_versionSecond = second; }
    void setAnswerPid(quint16 pid) { m_pid = pid; }
    // The 44-byte controller information the 0xC0 request is answered with.
    void setGamepadInfo(const QByteArray &info44) { m_info44 = info44; }
    // A 44-byte controller-information answer: product id 0x9028, chip id
    // words `chip`, and the addresses of the identity and version words.
    static QByteArray gamepadInfo(quint32 idAddr, quint32 verAddr, std::array<quint32, 3> chip);
    // Flash as written: address -> bytes.
    QByteArray flashAt(quint32 address, int length) const;
    QList<QByteArray> requests() const { return m_requests; }
    void setImageCapacity(quint32 bytes) { m_capacity = bytes; }
    int refusedPackets() const { return m_refused; }
    // Strict: as the receivers' bootloader, it also refuses (status 1,
    // nothing changed) a command outside its update commands (0xC0, 8, the
    // erase 4, the write 3, the words 2, the restart 7, the mode request), a
    // write longer than 46 bytes and a word of another length than 4 or 12.
    void setStrict(bool strict) { m_strict = strict; }
    // Erases and writes carried out (not refused).
    int flashChanges() const { return m_changes; }
    int reboots() const { return m_reboots; }

    // The kind of a request: its header's command, or versionQueryKind.
    static constexpr quint32 versionQueryKind = 0x10000;

protected:
    void handleOutputReport(const QByteArray &report) override;
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    // The erase, the chunk write, the identity / version words, the restart
    // and the mode request; not the queries.
    bool changesState(quint32 kind) const override;

private:
    quint8 m_version = 123;
    quint8 m_versionSecond = 2;
    quint16 m_pid = 0x9028;
    QByteArray m_info44;
    // Flash in 4 KiB pages, held only where something was written: each
    // byte's value (0xFF when erased) and whether it was written since.
    static constexpr quint32 kPageSize = 4096;
    struct FlashPage {
        QByteArray bytes = QByteArray(kPageSize, char(0xFF));
        QBitArray written = QBitArray(kPageSize);
    };
    FlashPage &pageAt(quint32 address) { return m_pages[address / kPageSize]; }
    const FlashPage *findPage(quint32 address) const;
    void eraseFlash(quint64 start, quint64 end);
    std::map<quint32, FlashPage> m_pages;
    QList<std::pair<quint32, quint32>> m_erased; // start, end
    quint32 m_capacity = 0x40000;
    int m_refused = 0;
    int m_changes = 0;
    int m_reboots = 0;
    bool m_strict = false;
    QList<QByteArray> m_requests;
};

// The Pavlin keyboard (and its receiver) is the keyboard emulator.
using EmulatedPavlinKeyboard = EmulatedKeyboard;
