#pragma once

#include "device/DeviceType.h"
#include "device/GamepadHeader.h"
#include "models/snorrow/SNorrowKBFirmwareFraming.h"
#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwareLink.h"
#include "update/FirmwareSegments.h"

#include <QObject>
#include <QPointer>
#include <memory>

class DeviceHub;
class PavlinKBDevice;
class Scheduler;

// How the Trevel keyboard frames a block firmware update: the SNorrow
// keyboard's commands (block CRC query 0xC3 {address, block length, 0},
// erase 4, write 3 of at most 46 bytes with the segment's byte count as
// total length, restart 7), each at its flash address, plus a header save
// 0xC4 of length 8 (eight zero bytes: the keyboard keeps no image header)
// that, like the restart, is not answered.
//
// A reply answers the waiting command when it carries the command's
// address and names the command (or names none). The keyboard answers the
// second segment's addresses without their top bit (bit 31).
class KeyBoardTrevelFirmwareFraming : public SNorrowKBFirmwareFraming
{
public:
    QByteArray packet(const BlockCommand &command) const override;
    bool savesHeader() const override { return true; }
    bool awaitsSaveHeaderReply() const override { return false; }
    std::optional<QString> noAnswerText() const override { return timeoutText(); }
    bool offsetMatchesIn(BlockCommandCode, qsizetype segmentIndex, quint32 sentOffset,
                         quint32 replyOffset) const override
    {
        return expectedReplyOffset(segmentIndex, sentOffset) == replyOffset;
    }

    // The offset the keyboard's reply to a request at `sentOffset` for
    // segment `segmentIndex` carries.
    static quint32 expectedReplyOffset(qsizetype segmentIndex, quint32 sentOffset)
    {
        return segmentIndex == 1 ? sentOffset & 0x7FFFFFFFu : sentOffset;
    }

    // Blocks of 4096 bytes, packets of 46; an unanswered command is sent
    // again every 1.5 s three times, then the update fails; a refused
    // erase or write, or a block that does not read back as written, fails
    // it at once; the restart goes 1.0 s after the header save.
    static BlockFirmwarePolicy policy();

    static QString timeoutText() { return QStringLiteral("升级响应超时"); }
    static constexpr int saveHeaderLength = 8;
    static constexpr int restartDelayMs = 1000;
};

// The block firmware link to the Trevel keyboard the hub serves
// (hub->connectedPavlinKBDevice when the link is made). Each packet goes
// out once, as report 0x81, the packet kind (0x85; 0x05 for the restart)
// and the packet, zero-filled to 64 bytes. Replies reach it through the
// Trevel reply hub (readReply()): a header whose command field is 0 names
// the command answered in its parameters; one whose command field repeats
// the parameters, or names the CRC query, answers that command; any other
// (a command with a status beside it) refuses the command it names. The
// keyboard's removal ends the link.
class KeyBoardTrevelFirmwareLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    explicit KeyBoardTrevelFirmwareLink(DeviceHub *hub, QObject *parent = nullptr);

    bool hasDevice() const;
    bool sendPacket(const QByteArray &packet) override;
    void readReply(const GamepadHeader &header, const QByteArray &payload);

    // The packet-kind byte in front of `packet` (a 16-byte header and its
    // payload).
    static quint8 kindByteFor(const QByteArray &packet);
    static constexpr quint8 updateKind = 0x85;
    static constexpr quint8 restartKind = 0x05;

private:
    std::weak_ptr<PavlinKBDevice> m_device;
    qint32 m_deviceId = -1;
};

// The firmware update of the Trevel keyboard (one per device hub, made on
// first use) on the block firmware engine: every segment with a header is
// written at its destination address in 4096-byte blocks, each asked for
// its CRC first and skipped when the keyboard holds it, else erased,
// written in 46-byte packets and asked again; then the header save and,
// 1.0 s later, the restart (neither answered).
//
// While it runs, the Trevel reply hub hands it every update reply and the
// hub's update probe (updateProbes.trevelKeyboardUpdating) says so, so that
// the keyboard sender writes each packet once.
//
// Every start ends exactly once in finished(): success (every block read
// back right), a refused image, a refused erase or write, no answer after
// three resends 1.5 s apart ("升级响应超时", 6 s after the first send), or
// the keyboard's removal ("设备已断开", at once). Refused before anything
// is sent: another kind than the Trevel keyboard, no segment for its
// product id (0xA002), a segment at an odd address or one reaching past
// 32 bits, an image without data. A start while a run is going is refused
// without finished().
class KeyBoardTrevelUpdateManager : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 productId = 0xA002;

    // The update of `hub` (made on first use, owned by the hub); nullptr
    // without a hub. `hub` nullptr: the program's hub.
    static KeyBoardTrevelUpdateManager *of(DeviceHub *hub = nullptr);
    ~KeyBoardTrevelUpdateManager() override;

    void setScheduler(Scheduler *scheduler);

    // Starts writing `segments` to the hub's connected keyboard, a device
    // of `kind`. False when it did not start: already running (no
    // finished()), or a refused start (finished() with the reason).
    bool start(DeviceType kind, const QList<FirmwareModel> &segments);
    bool isUpdating() const { return m_running; }
    BlockFirmwareEngine *engine() const { return m_engine.get(); }

    // Why `segments` cannot go to a device of `kind`, or nothing.
    static std::optional<QString> refusal(DeviceType kind, const QList<FirmwareModel> &segments);
    static bool hasProductSegment(const QList<FirmwareModel> &segments);

signals:
    // The written fraction, 0 to 1.
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    explicit KeyBoardTrevelUpdateManager(DeviceHub *hub);
    void end(bool success, const QString &message);
    void bindHub(bool running);

    QPointer<DeviceHub> m_hub;
    bool m_running = false;
    std::unique_ptr<KeyBoardTrevelFirmwareLink> m_link;
    std::unique_ptr<BlockFirmwareEngine> m_engine;
};
