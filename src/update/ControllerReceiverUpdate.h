#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwarePlan.h"
#include "update/FirmwareSegments.h"

#include "device/WireRecord.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>

class DeviceHub;
class GamepadDevice;
class HubCustomLink;

// A receiver bootloader's answer to the boot-information request (0xC1):
// where the image starts, its length, its end offset and the flash's erase
// unit, u32 each, little-endian.
struct BootHeader {
    quint32 upgradeAddr = 0;
    quint32 upgradeLen = 0;
    quint32 upgradeEoffset = 0;
    quint32 flashAlignSize = 0;

    static constexpr auto fields = std::tuple{
        Wire::field("upgradeAddr", &BootHeader::upgradeAddr), Wire::field("upgradeLen", &BootHeader::upgradeLen),
        Wire::field("upgradeEoffset", &BootHeader::upgradeEoffset),
        Wire::field("flashAlignSize", &BootHeader::flashAlignSize)};
    static constexpr qsizetype size = 16;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(BootHeader)

    // The record in the first 16 bytes of a reply; a shorter reply is
    // completed with zero bytes.
    static BootHeader fromReply(const QByteArray &reply);
};

// The closing packet's check of a receiver image: its word sum and length.
struct CheckSumData {
    quint32 checksum = 0;
    quint32 checksum_len = 0;
};

// Writes one firmware image into a receiver's bootloader, on the block
// firmware engine over the device the hub addresses when the run starts
// (the device the update was asked for; every packet of the run goes to
// it, or to the receiver back in its bootloader under a new id):
//   [0x0C (the receiver switches to its bootloader; the controller object's
//   resends are stopped), 2.0 s (or as the options say),] product id 8, boot information 0xC1 →
//   BootHeader; the image is the last segment without its first
//   `upgradeAddr` bytes; it is erased in steps of `flashAlignSize` from
//   address 0, written in packets of at most 46 bytes from address 0, then
//   closed: 0xC2, its reply answered with 0xC3 (length 20: 0, 4096, 0, the
//   image's word sum, its length), whose reply is followed 1.0 s later by
//   the restart 7. The checksum packet carries no CRC of its own.
// A caller that knows the bootloader's information and the checksum already
// (a page that asked for them itself) gives them in the options: the
// requests 8 and 0xC1 are then left out and the image is written as given.
// A file of several images may be written whole (`everySegment`): each
// segment in order with its own 8 and 0xC1 (the product id answered checked
// against every segment's with `checkProductId`), erase, writes and close,
// imageWritten() after each close, the restart after the last.
// An erase unit of 0, or a skip that leaves nothing of the image, ends the
// run before anything is erased; silence or a refusal at any step ends it
// in a failure. Every start ends exactly once in finished().
class ControllerReceiverUpdate : public QObject
{
    Q_OBJECT
public:
    struct Options {
        // Whether the receiver is in its normal mode and is first switched
        // to its bootloader.
        bool enterBootloader = false;
        // The pause between that switch and the first bootloader request.
        int enterPause = 2000;
        // The total-length field of every write packet (the bootloaders
        // expect a fixed value there, not the image's length).
        quint32 writeTotalLength = 1136;
        // The bootloader's information when the caller has it.
        std::optional<BootHeader> bootHeader;
        // The closing check when the caller has computed it (else the
        // image's word sum and its length as written).
        std::optional<CheckSumData> checksum;
        // Whether the receiver is restarted 1.0 s after the check is
        // acknowledged.
        bool restartAfterClose = true;
        // Whether the closing word sum counts 1-3 bytes after the image's
        // last whole word (padded with zeros) or leaves them out.
        bool checksumCountsTail = true;
        // Whether every segment of the file is written, in order, each with
        // its own product-id query, boot information, erase, writes and
        // close (the restart follows the last), instead of the last alone.
        bool everySegment = false;
        // Whether the product id the bootloader answers must be the one
        // every segment's header names (a header naming 0 names none).
        bool checkProductId = false;
    };

    explicit ControllerReceiverUpdate(DeviceHub *hub, QObject *parent = nullptr);
    ~ControllerReceiverUpdate() override;

    void setScheduler(Scheduler *scheduler);
    void setOptions(const Options &options) { m_options = options; }
    Options options() const { return m_options; }

    // Writes the last of `segments` (every one with `everySegment`) to
    // `receiver` (null: the device the hub addresses). False (and
    // finished() with the reason) when it cannot start: a run is going on,
    // no image, or no device.
    bool start(const QList<FirmwareModel> &segments, const std::shared_ptr<GamepadDevice> &receiver = nullptr);
    bool isRunning() const { return m_running; }
    // The boot information of the last run.
    BootHeader bootHeader() const { return m_bootHeader; }
    const BlockFirmwareEngine &engine() const { return m_engine; }

    // The closing checksum packet's payload for the image as written: 0,
    // 4096, 0, the low 32 bits of its word sum, its length (0 without a
    // header).
    static QByteArray checksumPayload(const FirmwareModel &image, bool countTail = true);
    static QByteArray checksumPayload(const CheckSumData &check);

    static constexpr int enterPauseMs = 2000;
    static constexpr int restartPauseMs = 1000;
    static constexpr quint16 enterBootloaderCommand = 0x0C;

signals:
    void progressChanged(double fraction);
    // An image's close was acknowledged (`index` into the segments written).
    void imageWritten(int index);
    void finished(bool success, const QString &message);

private:
    void beginWriting();
    BlockSegmentPlan imagePlan(qsizetype segment, bool last);
    void end(bool success, const QString &message);

    QPointer<DeviceHub> m_hub;
    Options m_options;
    std::unique_ptr<HubCustomLink> m_link;
    BlockFirmwareEngine m_engine;
    SchedulerTimer m_pause;
    QList<FirmwareModel> m_segments;
    BootHeader m_bootHeader;
    // The devices listed beside the receiver when it was switched to its
    // bootloader (none of them is the bootloader).
    QSet<qint32> m_besideIds;
    bool m_running = false;
};
