#pragma once

#include "emulator/EmulatedKeyboard.h"

// The Trevel keyboard as it answers on USB: the keyboard packet convention
// (configuration block, colour block, key-report switch, key reports) with
// the Trevel's 1500-byte configuration block and 320-byte colour table.
// The profile name command (0xA4) writes its bytes into the held profile
// at the offset it names. Beyond the faults of every emulated device (silence, dropped, duplicated
// or cut replies, removal after n writes) and keyboard (error replies,
// unanswered commands, short reads): read answers carrying another offset.
class EmulatedTrevelKeyboard : public EmulatedKeyboard
{
    Q_OBJECT
public:
    static constexpr int configSize = 1500;
    static constexpr int colourSize = 320;

    explicit EmulatedTrevelKeyboard(const HidDeviceInfo &info, QObject *parent = nullptr);

    // The next `times` read answers carry their offset moved by `delta`
    // (and the bytes of that offset).
    void shiftReadOffsets(qint32 delta, int times = 1)
    {
        m_shift = delta;
        m_shiftTimes = times;
    }
    int chunkWrites() const { return m_writes; }
    int readRequests() const { return m_reads; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    qint32 m_shift = 0;
    int m_shiftTimes = 0;
    int m_writes = 0;
    int m_reads = 0;
};
