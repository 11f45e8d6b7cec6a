#pragma once

#include "emulator/EmulatedDevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The Pavlin Mirel mouse, wired (0x5205) or behind its receiver (0x5206).
// It keeps its settings, its button table, its name and seven macros, and
// answers each request with its kind, group, command and the answer access
// (0x11 for a read, 0x14 for a write), 64 bytes. It is strict: a report
// that is not 64 bytes, an unknown request, bytes after a request's payload
// that are not zero, a value out of range (a button or macro index, a
// lift-off distance, a unit group past its macro), a macro whose end packet
// names another count or checksum than the units written: refused, not
// answered, nothing changed (each refusal is listed).
//
// Behind the receiver the receiver answers its own requests (kind 6: its
// version, the mouse's activity); while the mouse is offline its requests
// go unanswered.
class EmulatedMouse : public EmulatedDevice
{
    Q_OBJECT
public:
    static constexpr quint16 wiredProductId = 0x5205;
    static constexpr quint16 receiverProductId = 0x5206;

    explicit EmulatedMouse(bool receiver, QObject *parent = nullptr);

    bool isReceiver() const { return m_receiver; }

    // A macro as the mouse keeps it. Its header travels (written and read
    // alike) as: unit count, index, repeat count low byte first, handle
    // (3 bytes, low first), 0x20, period high byte first.
    struct Macro {
        quint8 maxUnits = 0;
        quint16 repeatCount = 0;
        quint32 handle = 0; // 24 bits
        quint16 period = 0;
        QByteArray name;  // 30 bytes
        QByteArray units; // 5 bytes a unit
        bool operator==(const Macro &) const = default;
    };

    // State (read and set by the tests).
    quint8 versionMajor = 1;
    quint8 versionMinor = 5;
    quint8 receiverMajor = 2;
    quint8 receiverMinor = 0;
    quint8 edition = 1;
    quint8 dpiCurrent = 0;
    std::array<quint16, 6> dpis{800, 1200, 1600, 2400, 3200, 6400};
    quint8 rateCurrent = 0;
    QList<quint16> rates{125, 250, 500, 1000, 2000};
    quint8 lod = 1;
    quint8 wheelSpeed = 3;
    quint8 wheelDirection = 0;
    quint8 handMode = 0;
    // Function of each hardware index 0-4, 9, 10 (in that order).
    std::array<quint32, 7> functions{1, 2, 3, 5, 4, 255, 255};
    // Which of them carry a macro (its number in `functions`).
    std::array<bool, 7> macroKeys{};
    std::array<quint16, 16> name{};
    // The six levels of each sensor axis (X, Y) and which are switched on.
    std::array<quint8, 2> axisMasks{0x3F, 0x3F};
    std::array<std::array<quint16, 6>, 2> axisDpis{{{800, 1200, 1600, 2400, 3200, 6400},
                                                    {800, 1200, 1600, 2400, 3200, 6400}}};
    // How often the settings went back to the factory's (0x31, 0x33).
    int resets = 0;
    std::array<Macro, 7> macros{};

    // Behind the receiver: the mouse goes off- or online and the receiver
    // sends its notice (0B 0B with bit 0 clear or set).
    void setMouseOnline(bool online, bool notice = true);
    bool mouseOnline() const { return m_online; }

    // Every refused report, with why.
    QStringList refusals() const { return m_refusals; }
    void clearRefusals() { m_refusals.clear(); }

    static const std::array<quint8, 7> hardwareIndexes;

    // A request's kind for the request faults: its access (read 0x01,
    // write 0x04), group and command, as (access << 16 | group << 8 |
    // command), of the mouse's requests (kind 1) only. The mouse answers
    // nothing to what it refuses, so a refused request goes unanswered and
    // changes nothing.
    static constexpr quint32 requestOf(quint8 group, quint8 command, bool write)
    {
        return quint32(write ? 0x04 : 0x01) << 16 | quint32(group) << 8 | command;
    }

protected:
    void handleOutputReport(const QByteArray &report) override;
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool refuseRequest(const QByteArray &report) override;
    // Every write (access 04) changes what the mouse holds.
    bool changesState(quint32 kind) const override { return (kind >> 16) == 0x04; }

private:
    void refuse(const QString &why) { m_refusals.append(why); }
    void answer(quint8 kind, quint8 group, quint8 command, quint8 access, const QByteArray &payload);
    void handleMouse(quint8 group, quint8 command, quint8 access, const QByteArray &payload);
    void resetSettings();
    void handleMacro(quint8 access, const QByteArray &payload);
    bool payloadEndsAt(const QByteArray &payload, int length);

    bool m_receiver;
    bool m_online = true;
    int m_readIndex = 0; // the macro whose header was read last
    QStringList m_refusals;
    // The macro being written.
    struct Incoming {
        int index = -1;
        Macro macro;
        QByteArray name = QByteArray(30, '\0');
        QByteArray units;
        QList<bool> unitSeen;
    } m_incoming;
    // The name being written (units 0-4 arrive first).
    std::optional<std::array<quint16, 5>> m_nameHead;
};
