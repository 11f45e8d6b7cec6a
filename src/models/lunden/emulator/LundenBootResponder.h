#pragma once

#include "device/GamepadHeader.h"

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <functional>
#include <map>
#include <optional>

// The flash and the update commands of a Lunden-family bootloader (the
// controller's normal-mode update area, its bootloader, the dock, the
// receiver), as the emulators answer them. Packets arrive as the output
// report's header and payload; answers leave through `reply` as
// 00 05 <header: status in the command field, the answered command in the
// parameters, the request's offset> <payload>, 64 bytes.
// - 0xC3 of 12 bytes (block address, length, block size; CRC checked): the
//   CRC-16 of the flash over that range at payload bytes 0-1; of 20 bytes
//   (0, 4096, 0, word sum, length; no CRC): answered when the image
//   from address 0 has that word sum, refused otherwise;
// - 4: erases `totalLen` bytes at the offset (refused outside the flash);
// - 3: writes the payload at the offset after checking its CRC; a write
//   outside the flash or onto bytes not erased is refused;
// - 0xC1: the boot information; 0xC2: acknowledged; 0xC4 (16 bytes, CRC
//   checked): the info block kept; 8: the product id; 5: the version;
// - 7 restart, 0x50 area opening, 0x0C bootloader entry: counted, no answer.
// Only the commands in `handles` are taken; a command in `refused` is
// answered with status 1 and changes nothing. Refused likewise, with
// nothing changed: a CRC query of another size, with a wrong CRC or over a
// range outside the flash; an erase outside the flash; a write longer than
// 46 bytes, with a wrong CRC, outside the flash, onto bytes not erased or
// (when `writeTotalLength` is set) with another total length; an
// info block of another size or with a wrong CRC.
class LundenBootResponder
{
public:
    static constexpr quint16 refusedStatus = 1;

    struct Region {
        quint32 base = 0;
        qsizetype size = 0;
        char fill = char(0xFF);
    };
    struct Packet {
        GamepadHeader header;
        QByteArray payload;
    };

    // An output report as header and payload: 81 <kind> or <kind> before the
    // header; `kind` gets the packet kind (05 update packets, 04 controller
    // commands, 00 the dock's area command).
    static std::optional<Packet> parse(const QByteArray &report, quint8 *kind = nullptr);

    void addRegion(quint32 base, qsizetype size, char fill = char(0xFF));
    // The bytes at a flash address (0xFF where there is no flash).
    QByteArray read(quint32 address, qsizetype length) const;
    // Puts bytes into the flash as if written earlier.
    void setContent(quint32 address, const QByteArray &bytes);

    // Takes a packet; false when it is not one of `handles`.
    bool handle(const GamepadHeader &header, const QByteArray &payload);
    // Refuses (refusedStatus, nothing changed) a packet that is not one of
    // `handles` nor one of `answeredElsewhere` (what the device answers
    // outside its update commands); false when it is one of them.
    bool refuseUnknown(const GamepadHeader &header, const std::function<bool(quint16)> &answeredElsewhere);

    std::function<void(const QByteArray &)> reply;
    QSet<quint16> handles;
    QByteArray bootInfo;            // the 0xC1 answer's payload
    quint16 productId = 0;          // the 8 answer
    QByteArray version = QByteArray::fromHex("7b0000000000");
    QSet<quint16> refused;          // answered with status 1
    int badCrcAnswers = 0;          // the next CRC answers are off by one bit
    int lostWrites = 0;             // the next write packets are acknowledged but not written
    // Whether the image check's word sum counts 1-3 bytes after the last
    // whole word (padded with zeros) or leaves them out.
    bool wordSumCountsTail = true;

    QList<Packet> packets;
    QList<quint16> commands() const;
    int count(quint16 command) const { return int(commands().count(command)); }
    std::optional<QByteArray> infoBlock;
    // 0xC4 packets without boot information (CRC 0xFFFF, no payload).
    int emptyInfoBlocks = 0;
    std::optional<quint32> checksumAccepted; // the word sum of the last accepted close
    // The image from address 0 at each accepted close, in order.
    QList<QByteArray> acceptedImages;
    // The total-length field every write must carry (unset: any).
    std::optional<quint32> writeTotalLength;
    int restarts = 0;
    int areaOpenings = 0;
    int bootloaderEntries = 0;
    int badPackets = 0;
    int unerasedWrites = 0;
    // Whether anything that changes the flash was received.
    bool flashTouched() const { return count(3) > 0 || count(4) > 0; }

    // Sends an answer to `command` (status 0: done).
    void answer(quint16 command, quint32 offset, const QByteArray &payload = {}, quint16 status = 0);

private:
    const Region *regionFor(quint32 address, qsizetype length) const;
    // The flash in 4 KiB pages, held only where something was erased or put:
    // a page not held reads as its region's fill, none of it erased. A
    // device's areas run to hundreds of KiB of which a run touches a few.
    static constexpr qsizetype pageSize = 4096;
    struct Page {
        QByteArray bytes;
        QBitArray erased;
    };
    Page &pageAt(quint64 index);

    QList<Region> m_regions;
    std::map<quint64, Page> m_pages;
};
