#pragma once

#include "emulator/EmulatedConfigController.h"

// The Corvat controller as it answers on USB: the home card's queries
// (product id 0x6012, edition, version), its 1592-byte configuration block
// with three slots (reads of 45 bytes, the current-slot read, written
// pieces staged until the save), and the set-platform request (0x14) the
// profile page sends after a read. The fault injection of the base class
// applies to the block and to 0x14 alike.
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

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    int m_configPlatform = -1;
    int m_platformRequests = 0;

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
