#pragma once

#include "emulator/EmulatedConfigController.h"
#include "models/lunden/emulator/LundenBootResponder.h"

// The SGassin controller as it answers on USB: the home card's queries
// (product id 0x600F, work mode, version) and its 2768-byte configuration
// block with three slots (reads of 45 bytes, the current-slot read, written
// pieces staged until the save) and four macro regions per slot, as the
// configuration controller answers them.
class EmulatedGassin : public EmulatedConfigController
{
    Q_OBJECT
public:
    explicit EmulatedGassin(const HidDeviceInfo &info, QObject *parent = nullptr);

    static constexpr int blockSize = 2768;

    // The block a new emulated SGassin holds: three configured slots named
    // "Shooter", "Drive" and "Arena", current slot 1.
    static QByteArray defaultBlock();

protected:
    void handleOutputReport(const QByteArray &report) override;

    // --- Firmware update of the running controller (EmulatedGassinFirmware.cpp)
public:
    // The update area: boot blocks from address 0, the application image
    // at 0x40000000. Update packets (kind 05) go to the responder; 0xC1 is
    // the update's only with the parameters 0x8000.
    LundenBootResponder &firmware();
    static constexpr qsizetype bootAreaSize = 256 * 1024;
    static constexpr quint32 imageBase = 0x40000000;
    static constexpr qsizetype imageAreaSize = 384 * 1024;

    // --- Profile pages (EmulatedGassinProfiles.cpp)
public:
    // The slot-data (0x0D) and set-platform (0x14) requests are
    // acknowledged with the response command and the request's command in
    // the parameters; a command in silentCommands is left unanswered. The
    // select-slot request (0x15) is never answered: it makes its slot
    // (0-2) the current one, which the current-slot read (offset 18) gives
    // back; with ignoresSlotSelect set it is dropped. The key poll (3, 1) is answered from the scripted key
    // reports, one per poll, the last one repeated, while there are any.
    QList<quint16> profileCommands() const { return m_profileCommands; }
    int configPlatform() const { return m_configPlatform; }
    int selectedSlot() const { return m_selectedSlot; }
    bool ignoresSlotSelect = false;
    void scriptKeyReports(const QList<QByteArray> &payloads) { m_keyScript = payloads; }
    int keyPolls() const { return m_keyPolls; }

private:
    bool handleProfileCommand(const QByteArray &report);
    QList<quint16> m_profileCommands;
    int m_configPlatform = -1;
    int m_selectedSlot = -1;
    QList<QByteArray> m_keyScript;
    int m_keyPolls = 0;

private:
    // True when the report was an update packet and has been taken.
    bool handleFirmwareCommand(const QByteArray &report);
    LundenBootResponder m_firmware;
    bool m_firmwareReady = false;

    // --- Stick light modes (EmulatedGassinLight.cpp) -----------------------
    // 0x40 sets the mode (in the command parameters) and answers with no
    // payload, 0x41 answers the mode as one byte; both honour
    // silentCommands. Every request's command is logged in arrival order.
public:
    int lightMode() const { return m_lightMode; }
    void setLightMode(int mode) { m_lightMode = mode; }
    // The command parameters of every 0x40 request, oldest first.
    QList<quint16> lightModeWrites() const { return m_lightModeWrites; }
    QList<quint16> commandLog() const { return m_commandLog; }
    void clearCommandLog() { m_commandLog.clear(); m_lightModeWrites.clear(); }

private:
    // Logs the request; true when it was a light command and is answered.
    bool handleLightCommand(const QByteArray &report);
    int m_lightMode = 5;
    QList<quint16> m_lightModeWrites;
    QList<quint16> m_commandLog;

    // --- Vibration tests (EmulatedGassinRumble.cpp) ------------------------
    // Header command 8 carries the motors' amplitudes in its length field
    // (left in the low byte); the test is logged and left to the base.
public:
    struct RumbleTest {
        quint8 left = 0;
        quint8 right = 0;
        friend bool operator==(const RumbleTest &, const RumbleTest &) = default;
    };
    QList<RumbleTest> rumbleTests() const { return m_rumbleTests; }
    void clearRumbleTests() { m_rumbleTests.clear(); }
    // Sends the key-state answer (buttons, sticks, triggers) of a key poll,
    // as the controller does while the tests hold the triggers.
    void sendKeyState(const QByteArray &payload);

private:
    // Notes a vibration test; never takes the report.
    bool noteRumbleTest(const QByteArray &report);
    QList<RumbleTest> m_rumbleTests;
};
