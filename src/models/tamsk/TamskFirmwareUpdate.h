#pragma once

#include "models/snorrow/SNorrowKBFirmwareFraming.h"
#include "models/snorrow/SNorrowKBFirmwareUpdate.h"

// How the Tamsk devices frame a block firmware update: the SNorrow
// family's commands (block CRC query 0xC3, erase 4, write 3, restart 7;
// segments start at even addresses and packets carry 46 bytes, so every
// write lands at an even address), with
// - the keyboard, its adapter and their boot loaders: the header save
//   (0xC4, 8 bytes: length and version, both 0 as no header record is kept)
//   after the last block, then 1.0 s later the restart, neither answered;
//   the second image on the keyboard (by cable or in its boot loader) is
//   addressed with bit 31 set and answered without it;
// - the mouse: the restart alone after the last block.
// A command unanswered for 1.5 s is sent again three times, then the update
// fails with "升级响应超时"; a refused erase or write fails it at once.
class TamskFirmwareFraming : public SNorrowKBFirmwareFraming
{
public:
    TamskFirmwareFraming(bool savesHeader, bool upperSecondImage)
        : m_savesHeader(savesHeader), m_upperSecondImage(upperSecondImage)
    {
    }
    QByteArray packet(const BlockCommand &command) const override;
    bool savesHeader() const override { return m_savesHeader; }
    bool awaitsSaveHeaderReply() const override { return false; }
    std::optional<QString> noAnswerText() const override { return timeoutText(); }
    bool offsetMatchesIn(BlockCommandCode, qsizetype segmentIndex, quint32 sentOffset,
                         quint32 replyOffset) const override
    {
        return (m_upperSecondImage && segmentIndex == 1 ? sentOffset & 0x7FFFFFFFu : sentOffset) == replyOffset;
    }

    static BlockFirmwarePolicy keyboardPolicy();
    static BlockFirmwarePolicy mousePolicy();
    static QString timeoutText() { return QStringLiteral("升级响应超时"); }
    static constexpr int saveHeaderLength = 8;
    static constexpr int restartDelayMs = 1000;

private:
    bool m_savesHeader;
    bool m_upperSecondImage;
};

// The Tamsk keyboard's update (by cable: packet kind 0x85, through the
// adapter 81 05, in a boot loader 05; the restart always kind 0x05) and the
// Tamsk mouse's (0x05 on USB, 0x45 on its receiver but 0x05 for the
// restart; 05 in its boot loader), each one per device hub on the block
// firmware engine. Every start ends exactly once in finished(); a second
// start while one runs is refused; a segment at an odd address, one whose
// length reaches past its data or one without bytes is refused before
// anything is sent.
struct STamskUpdateManager {
    static SNorrowKBFirmwareUpdate::Family family();
    static SNorrowKBFirmwareUpdate *of(DeviceHub *hub = nullptr);
    static QByteArray prefixFor(DeviceType kind, const QByteArray &packet);
};

struct STamskMouseUpdateManager {
    static SNorrowKBFirmwareUpdate::Family family();
    static SNorrowKBFirmwareUpdate *of(DeviceHub *hub = nullptr);
    static QByteArray prefixFor(DeviceType kind, const QByteArray &packet);
};
