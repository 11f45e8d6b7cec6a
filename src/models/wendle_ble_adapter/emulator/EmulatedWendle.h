#pragma once

#include "emulator/EmulatedHomeController.h"

#include <QHash>
#include <QList>

// The Wendle Bluetooth adapter with its built-in save (32768 bytes at
// 0x88017800, blank at first: the program's blank template). Save requests
// are 05 + header; answers 00 05 <status, the command (0x80 in the high
// byte when refused), len, CRC, totalLen, the request's address> + 46
// payload bytes:
// - 5 read: 1-46 bytes within the save, totalLen 32768; the answer carries
//   46 bytes from the address;
// - 4 erase: the whole save (totalLen 32768 at the base), every byte erased;
// - 2 write: 1-46 bytes with their CRC-16 within the save onto erased bytes;
// - C3: the CRC-16 of the 4096-byte block at the address (in the header's
//   CRC field).
// Anything else under those commands is refused and changes nothing; other
// header commands are answered as any controller answers them.
class EmulatedWendle : public EmulatedHomeController
{
    Q_OBJECT
public:
    static constexpr quint32 base = 0x88017800;
    static constexpr qsizetype saveSize = 32768;

    explicit EmulatedWendle(const HidDeviceInfo &info, QObject *parent = nullptr);

    QByteArray save() const { return m_save; }
    void setSave(const QByteArray &bytes);
    // Refuses the next `n` requests of `cmd` (status 1, nothing changed),
    // after taking the `skip` that come first.
    void refuseNext(quint16 cmd, int n, int skip = 0)
    {
        m_refuseNext[cmd] = n;
        m_refuseSkip[cmd] = skip;
    }
    int refused() const { return m_refused; }
    QList<quint16> saveCommands() const { return m_saveCommands; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    void answer(quint16 cmd, const QByteArray &request, const QByteArray &payload, bool ok, quint16 crc = 0);

    QByteArray m_save;
    QList<bool> m_erased;
    QHash<quint16, int> m_refuseNext;
    QHash<quint16, int> m_refuseSkip;
    int m_refused = 0;
    QList<quint16> m_saveCommands;
};
