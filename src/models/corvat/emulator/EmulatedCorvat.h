#pragma once

#include "emulator/EmulatedConfigController.h"

// The Corvat controller as it answers on USB: the home card's queries
// (product id 0x6012, edition, version), its 1592-byte configuration block
// with three slots (reads of 45 bytes, the current-slot read, written
// pieces staged until the save), and the set-platform request (0x14) the
// profile page sends after a read. The fault injection of the base class
// applies to the block and to 0x14 alike. It logs the vibration tests it
// is sent and can answer the key poll from a script of key reports.
class EmulatedCorvat : public EmulatedConfigController
{
    Q_OBJECT
public:
    explicit EmulatedCorvat(const HidDeviceInfo &info, QObject *parent = nullptr);

    static constexpr int blockSize = 1592;

    // The block a new emulated Corvat holds: three configured slots named
    // "Shooter", "Drive" and "Arena", in X-input mode, current slot 1.
    static QByteArray defaultBlock();
    // The platform named by the last set-platform request; -1 before one.
    int configPlatform() const { return m_configPlatform; }
    int platformRequests() const { return m_platformRequests; }

    // --- Live input and vibration tests (EmulatedCorvatInput.cpp) --------
    // The vibration tests the controller was sent (header command 8): the
    // left and right amplitudes, oldest first.
    struct RumbleTest {
        quint8 left = 0;
        quint8 right = 0;
        friend bool operator==(const RumbleTest &, const RumbleTest &) = default;
    };
    QList<RumbleTest> rumbleTests() const { return m_rumbleTests; }
    void clearRumbleTests() { m_rumbleTests.clear(); }
    // Key reports (the payload: buttons, sticks, triggers...) the key poll
    // answers with, one per poll in order; the last one stays the answer
    // once the script has run out. Without a script the poll is answered
    // with released keys.
    void scriptKeyReports(const QList<QByteArray> &payloads) { m_keyScript = payloads; }
    int scriptedKeyReportsLeft() const { return int(m_keyScript.size()); }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    // Notes a vibration test; answers a key poll from the script. True
    // when the report has been answered.
    bool noteInputRequest(const QByteArray &report);

    int m_configPlatform = -1;
    int m_platformRequests = 0;
    QList<RumbleTest> m_rumbleTests;
    QList<QByteArray> m_keyScript;

    // --- Light modes of the stick rings (EmulatedCorvatLight.cpp) ----------
    // 0x40 sets the mode (in the command parameters), 0x41 answers it as
    // one byte; both honour silentCommands.
public:
    int lightMode() const { return m_lightMode; }
    void setLightMode(int mode) { m_lightMode = mode; }
    int lightModeWrites() const { return m_lightModeWrites; }
    // The command of every request in arrival order.
    QList<quint16> commandLog() const { return m_commandLog; }
    void clearCommandLog() { m_commandLog.clear(); }

private:
    // Logs the request; true when it was a light command and is answered.
    bool handleLightCommand(const QByteArray &report);
    int m_lightMode = 2;
    int m_lightModeWrites = 0;
    QList<quint16> m_commandLog;
};
