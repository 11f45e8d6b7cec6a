#pragma once

#include "update/FirmwareSegments.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The command codes of the block firmware protocol.
enum class BlockCommandCode : quint16 {
    WriteWord = 2, // a word behind a segment (identity, version)
    Write = 3,
    Erase = 4,
    Restart = 7,
    ProductId = 8,
    BootInfo = 0xC1,
    HeaderSaved = 0xC2, // a reply some bootloaders give to the header save
    BlockCrc = 0xC3,
    SaveHeader = 0xC4,
    ControllerInfo = 0xC0,
    EnterBootloader = 0x0C, // a receiver in normal mode switches to its bootloader
    OpenArea = 0x50,        // a dock opens the flash area of the next image
    ReadBack = 0xC5,        // an image's packet read back (verify pass of an image)
};

// One command the engine is about to send, with what a framing may need to
// build its packet.
struct BlockCommand {
    BlockCommandCode code = BlockCommandCode::Restart;
    // Block start (CRC query, erase) or the packet's position within the
    // segment (write); 0 otherwise.
    quint32 offset = 0;
    // Length of the block (CRC query, erase).
    quint32 blockLength = 0;
    // The engine's block size.
    quint32 blockSize = 4096;
    // The write packet's data.
    QByteArray data;
    // The segment being written (CRC query, erase, write) or the segment
    // whose header the header save stores; may be null.
    const FirmwareModel *segment = nullptr;
    // Index of that segment in the update, and for a word behind it which
    // of its words.
    qsizetype segmentIndex = 0;
    int wordIndex = 0;
    // Under a segment plan: the segment's base address in the device's
    // flash, and where this command lands (the base plus the block start or
    // the packet's position). Without a plan both are the offset's frame:
    // base 0, address = offset.
    quint32 baseAddress = 0;
    quint32 address = 0;
    // Whether the segment is written as one image (erase, then writes
    // without block CRC queries); an image erase carries its length in
    // blockLength.
    bool imageMode = false;
};

// How one model frames the block firmware commands: which header fields it
// fills, which payloads it sends, which commands open an update and which
// replies it accepts. The base class is the common form:
// - no opening commands;
// - header: command, payload length, CRC-16 of the payload (0 without one),
//   offset = the command's offset, parameters and total length 0;
// - CRC query payload: block offset, block length, 0 (u32 each);
// - header save payload: the segment's version (u32);
// - a reply answers a command when it names that command.
// A model with other fields overrides what differs; the engine's loop,
// resends and failure paths stay the same for every model.
class BlockFirmwareFraming
{
public:
    virtual ~BlockFirmwareFraming() = default;

    // Commands sent in this order, each waiting for its reply, before the
    // first block.
    virtual QList<BlockCommandCode> openingCommands() const { return {}; }
    // Why the reply to an opening command ends the update (a device the
    // image is not for), or nothing to go on.
    virtual std::optional<QString> openingReplyProblem(BlockCommandCode, const QByteArray &) const { return std::nullopt; }
    // Words written after the blocks of segment `segmentIndex` (each a
    // WriteWord command awaiting its reply).
    virtual int wordsAfterSegment(qsizetype) const { return 0; }
    // Whether the update ends with the header save and the restart; a
    // model without them ends once the last word is acknowledged.
    virtual bool savesHeaderAndRestarts() const { return true; }
    // Whether the ending saves the header before the restart; a model
    // whose device keeps no header ends with the restart alone.
    virtual bool savesHeader() const { return true; }
    // Whether the header save waits for its reply; a device that does not
    // answer it gets the restart after the policy's restart pause.
    virtual bool awaitsSaveHeaderReply() const { return true; }
    // The failure text of a command still unanswered after the resends
    // (none: the engine's).
    virtual std::optional<QString> noAnswerText() const { return std::nullopt; }
    // The failure text of a write or erase the device still refuses after
    // the rewrites (none: the engine's verification failure).
    virtual std::optional<QString> refusalText(BlockCommandCode) const { return std::nullopt; }
    // The whole packet (16-byte header and payload) for `command`.
    virtual QByteArray packet(const BlockCommand &command) const;
    // Whether a reply naming `answered` ends the wait for `sent`.
    virtual bool answers(BlockCommandCode sent, quint16 answered) const { return quint16(sent) == answered; }
    // Whether the reply to `sent` carries the position of the request (so
    // that a repeated reply cannot be taken for the next request of the
    // same command).
    virtual bool replyNamesPosition(BlockCommandCode) const { return true; }
    // Whether a reply stamped `replyOffset` may answer a request sent with
    // `sentOffset`.
    virtual bool offsetMatches(BlockCommandCode, quint32 sentOffset, quint32 replyOffset) const
    {
        return sentOffset == replyOffset;
    }
    // The same, knowing the index (in the update's segment list) of the
    // segment the request was sent for: a device may answer one segment's
    // addresses in another form.
    virtual bool offsetMatchesIn(BlockCommandCode sent, qsizetype /*segmentIndex*/, quint32 sentOffset,
                                 quint32 replyOffset) const
    {
        return offsetMatches(sent, sentOffset, replyOffset);
    }

    // The position a packet names (what its replies are matched by): the
    // common header's offset field by default.
    virtual quint32 packetOffset(const QByteArray &packet) const;

    // The bytes a read-back reply says the device holds at the command's
    // packet (image verify pass); the reply as it stands by default.
    virtual QByteArray readBackData(const BlockCommand &, const QByteArray &reply) const { return reply; }

    // The common header: command, payload length and CRC, offset.
    static QByteArray plainPacket(BlockCommandCode code, quint32 offset, const QByteArray &payload);
};
