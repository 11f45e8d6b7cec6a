#pragma once

#include "models/lunden/emulator/LundenBootResponder.h"

#include "emulator/EmulatedHomeController.h"

#include <array>

// The Orlet controller (or its boot loader) as its update and its stick
// check see it; the home card's requests are answered as by any controller.
// - 81 00 50 (D-input) or the work-mode command opens the update; a boot
//   loader is open from the start. Update packets (05 + header) before that
//   are refused.
// - 05 + header, cmd 4: erases `totalLen` bytes at the offset (the
//   application area or the 32-byte version record); cmd 3: writes a packet
//   of at most 46 bytes after checking its CRC (refused outside the flash or
//   onto bytes not erased); answers 00 05 <status, the command, the offset>.
// - cmd 2: the version record (4 bytes at 0x01017040, CRC checked, onto the
//   erased record); not answered. cmd 5: the version record read, answered
//   with the six version bytes. cmd 7: restart, not answered: the
//   controller leaves the bus and comes back restartMs later running the
//   application (a boot loader too), its version the record's, the update
//   closed again.
// - 81 00 36 / 38 (or 01 66 AA 00 36 / 38): the calibration starts / ends,
//   acknowledged 02 37 01; sendCheckData() then sends its reports.
// Any other header command is refused (status 1), changing nothing.
class EmulatedOrlet : public EmulatedHomeController
{
    Q_OBJECT
public:
    static constexpr quint32 appBase = 0x00020000;
    static constexpr qsizetype appSize = 512 * 1024;
    static constexpr quint32 recordAddress = 0x01017040;

    EmulatedOrlet(const HidDeviceInfo &info, bool bootLoader, QObject *parent = nullptr);

    LundenBootResponder &firmware() { return m_firmware; }
    const LundenBootResponder &firmware() const { return m_firmware; }
    bool updateOpen() const { return m_updateOpen; }
    // The version the record holds, once written.
    std::optional<quint32> recordVersion() const { return m_recordVersion; }
    int restarts() const { return m_restarts; }
    int refusedPackets() const { return m_refused; }
    bool calibrating() const { return m_calibrating; }
    int calibrationRequests() const { return m_calibrationRequests; }
    // The product id the version answers name.
    quint16 productId = 0x3019;
    // How long the controller is off the bus after its restart; below 0 it
    // stays on the bus (as if it never restarted).
    int restartMs = 1500;
    // The mode it runs in, when set: in D-input mode only 81 00 50 opens its
    // update, in a console mode only the work-mode command does (the other
    // request leaves it closed). Unset: either opens it.
    std::optional<bool> dinputMode;
    // The requests to open the update that its mode does not take.
    int refusedOpenings() const { return m_refusedOpenings; }
    // Starts the boot loader again (a power cycle into it).
    void enterBootLoader()
    {
        m_bootLoader = true;
        m_updateOpen = true;
    }

    // One calibration report as the controller sends it in D-input mode:
    // 02 .., the axes at 4 and 5, the reach bitmap at 11-55, 64 bytes.
    void sendCheckData(quint8 x, quint8 y, const QByteArray &bitmap45);

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    void writeRecord(const GamepadHeader &header, const QByteArray &payload);
    void restart();

    LundenBootResponder m_firmware;
    bool m_bootLoader = false;
    bool m_updateOpen = false;
    bool m_calibrating = false;
    int m_calibrationRequests = 0;
    std::optional<quint32> m_recordVersion;
    int m_restarts = 0;
    int m_refused = 0;
    int m_refusedOpenings = 0;
};

// The Orlet joystick (or its boot loader) as its update and its check page
// see it. 20-byte input reports.
// - 81 05 00 50 opens the update (a boot loader is open from the start);
//   the update's packets before that are not answered.
// - First header (23 00 16 1F 00 01 1C 00 + 28): acknowledged with the
//   serial words (06 00 16 01, the serial at 6-17); second header (05 00 1D
//   01 00 00 1C 00 + 28): the header must be the first one's, the area is
//   erased; data (27 00 16 23 00 00 n 00 + n, n 1-32): written in order from
//   the area's start, acknowledged; check (13 00 16 0F 00 06 0C 00 + 12): the
//   identity of its serial words, and every declared byte written: the
//   image is taken, answered 06 00 16 01 (or 09 00 16 04 with
//   finishWithDone); completion: counted.
// - 81 05 04: the version (10 05 04 + six bytes); in the boot loader 05 00
//   16 01 00 04 0C: 10 00 16 .. + seven bytes from 8.
// - 81 05 01 36: the calibration start, 36 00 00 36 (36 01 00 36 while the
//   stick is off centre); 81 05 02 36: one check-data report 00 00 0F with
//   the axes at 3 and 4.
// A packet out of order, of another length, past the area or with a wrong
// identity is not answered and changes nothing.
class EmulatedOrletJoystick : public EmulatedDevice
{
    Q_OBJECT
public:
    static constexpr qsizetype areaSize = 128 * 1024;

    EmulatedOrletJoystick(const HidDeviceInfo &info, bool bootLoader, QObject *parent = nullptr);

    std::array<quint32, 3> serial{0x13572468, 0x2468ACE0, 0x0BADF00D};
    QByteArray version = QByteArray::fromHex("690000002130");
    bool finishWithDone = false;
    bool stickCentred = true;
    quint8 stickX = 127, stickY = 127;
    quint8 reachHigh = 0, reachLow = 0; // bytes 7 and 8 of the check data

    // The image the joystick took (at its check).
    QByteArray image() const { return m_image; }
    int completions() const { return m_completions; }
    int ignoredPackets() const { return m_ignored; }
    int polls() const { return m_polls; }
    bool written() const { return m_written > 0; }

protected:
    void handleOutputReport(const QByteArray &report) override;
    // A request's kind is its first four bytes (big-endian). What changes
    // what the joystick holds: the update's steps (the update opened, its
    // headers, data, check and completion); not the version queries, the
    // identity query, the player light or the stick check's start and polls.
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool requestChangesState(const QByteArray &report, quint32 kind) const override;

private:
    void ack(const QByteArray &report);

    bool m_bootLoader = false;
    bool m_open = false;
    enum class Phase { Idle, FirstHeader, SecondHeader, Data, Checked } m_phase = Phase::Idle;
    QByteArray m_header;
    QByteArray m_area;
    quint32 m_written = 0;
    QByteArray m_image;
    int m_completions = 0;
    int m_ignored = 0;
    int m_polls = 0;
};
