#pragma once

#include "emulator/EmulatedDevice.h"

#include <QHash>

// A keyboard as the macro editor sees it: a flash of 4 KB sectors that it
// erases (command 05, sector offset little-endian) and writes (command 06
// with an 8-byte header: command, parameter, length, sum, offset u32, then
// the bytes), each confirmed by the reply 81 00 03 <command>; the
// closing key assignment (A3) and the write-data command (01) are confirmed
// likewise; the key-report
// switch (08 p) is recorded. A write onto cells not erased (other than the
// same bytes again) is refused with the error answer 81 00 04 <command> and
// changes nothing; so is a command the keyboard does not know.
class EmulatedMacroKeyboard : public EmulatedDevice
{
    Q_OBJECT
public:
    explicit EmulatedMacroKeyboard(const HidDeviceInfo &info, QObject *parent = nullptr);

    static constexpr quint32 kSectorSize = 4096;

    // The flash bytes at `offset` (0xFF where never written or erased).
    QByteArray flash(quint32 offset, int length) const;
    QList<quint32> erasedSectors() const { return m_erased; }
    bool keyReporting() const { return m_keyReporting; }
    // Writes refused for reaching cells not erased.
    int writesOutsideErased() const { return m_badWrites; }
    // Commands refused because the keyboard does not know them.
    int unknownCommands() const { return m_unknown; }
    // Leaves flash writes unanswered (the erase is still confirmed).
    void setIgnoreWrites(bool ignore) { m_ignoreWrites = ignore; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    void answer(quint8 status, quint8 cmd);
    void ack(quint8 cmd);
    void refuse(quint8 cmd);

    QHash<quint32, QByteArray> m_sectors;
    QList<quint32> m_erased;
    bool m_keyReporting = false;
    bool m_ignoreWrites = false;
    int m_badWrites = 0;
    int m_unknown = 0;
};
