#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwareFraming.h"

#include "device/DeviceType.h"

class ReceiverManager;

// The bootloader of the 2.4 GHz receivers, the Bluetooth adapter and the
// controllers sharing it, as a block firmware protocol without the block CRC
// query: an update of one or two images, each erased whole and written in
// 46-byte packets, each packet acknowledged, then the application identity
// and the version word written behind the image.
// - opening: controller information 0xC0 (header length and total length
//   44; the reply's 44 bytes give the chip id and the flash addresses) and
//   the product-id query (the eight bytes 08 00 00 04 00 00 00 04; a product
//   id outside the receiver list ends the update);
// - erase: total length = the image's `desLen` rounded up to 32 KiB, offset
//   = `desAddress`; the second image's erase is addressed with bit 31 set
//   and carries the CRC-16 of its own header;
// - write: length n, CRC-16 of the data, total length = the image's byte
//   count, offset = the image's address (second image: bit 31 set) plus the
//   packet's position;
// - words behind an image: the 12-byte identity, then the 4-byte version
//   (command 2, CRC-16 of the bytes), at the addresses the controller
//   information names (or the fixed ones of the older receivers);
// - the Merrow kind sends CRC 0 in the first image's packets and words.
// Replies name the command they answer; their offset, where they carry one
// (not 0), must be the request's.
class ReceiverUpdateFraming : public BlockFirmwareFraming
{
public:
    static constexpr quint32 eraseUnit = 0x8000;
    static constexpr quint32 secondImageBit = 0x80000000u;

    // `receiver` keeps the controller information and the identity the
    // update computes (the pages read them); `kind` is the device kind
    // being updated.
    ReceiverUpdateFraming(ReceiverManager *receiver, DeviceType kind);

    QList<BlockCommandCode> openingCommands() const override;
    std::optional<QString> openingReplyProblem(BlockCommandCode code, const QByteArray &reply) const override;
    QByteArray packet(const BlockCommand &command) const override;
    int wordsAfterSegment(qsizetype segmentIndex) const override { return segmentIndex < 2 ? 2 : 0; }
    bool savesHeaderAndRestarts() const override { return false; }
    bool replyNamesPosition(BlockCommandCode) const override { return true; }
    bool offsetMatches(BlockCommandCode, quint32 sentOffset, quint32 replyOffset) const override
    {
        return replyOffset == 0 || replyOffset == sentOffset;
    }

    // Whole images as one block each, 46-byte packets, an unanswered
    // command sent again every 2 s three times, then the update fails.
    static BlockFirmwarePolicy policy();
    // The texts of a product id the update is not for.
    static QString unknownReceiverText() { return QStringLiteral("固件升级失败"); }

private:
    bool identityAtDeviceAddress() const;
    QByteArray imageWord(const BlockCommand &command) const;

    ReceiverManager *m_receiver;
    DeviceType m_kind;
};
