#pragma once

#include "keyboard/TurnQueue.h"
#include "update/FirmwareSegments.h"

#include <QObject>
#include <QPointer>
#include <expected>
#include <memory>

class BlockFirmwareEngine;
class DeviceHub;
class PavlinKBDevice;
class PavlinKBFirmwareLink;
class Scheduler;

// The firmware writer of the Pavlin keyboard and its receiver, on the block
// firmware engine over the keyboard device it is given at its start. The file is one
// 28-byte header and the firmware data; the header's data length bounds
// what is written, its version is saved with it. The writer opens with 0xC1,
// then makes two passes over the data in 4096-byte blocks: the first asks
// each block's CRC-16 and erases and writes (46-byte packets) the blocks
// that differ; the second asks every block again and rewrites one that
// still differs, asking once more. Then it saves the header (0xC4) and
// sends the finish command (7, not answered).
//
// Every start ends exactly once in finished(): success (every block read
// back right in the second pass), a refused file (nothing sent), a refused
// command, a block still wrong after its rewrite (before the header save),
// no answer after three resends 1 s apart, or the device's removal. A start
// while a run is going is refused without finished(). Each run starts from
// a fresh state, in a turn of the keyboard's answer slots (PavlinAnswerTurn)
// held to its end: while a profile write, macro operation, colour write or
// version read is out it starts once that ended.
class PavlinKBFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit PavlinKBFirmwareUpdate(DeviceHub *hub, QObject *parent = nullptr);
    ~PavlinKBFirmwareUpdate() override;

    void setScheduler(Scheduler *scheduler);

    // The file's header and data as one segment: refused when the file is
    // shorter than the header or its data length is beyond its data.
    static std::expected<FirmwareModel, FirmwareParseError> readFile(const QByteArray &file);

    // Starts writing `image` to `keyboard` (one of the hub's keyboard
    // objects: the one the update was asked for), whichever keyboard the hub
    // addresses afterwards; through the receiver every packet has kind 6.
    // False when it cannot start: already running (no finished()), or a
    // refused start (finished() with the reason; a keyboard gone, or none,
    // ends it as disconnected).
    // There is no start without its keyboard: one taken from the hub as the
    // file is read, or the image is written, could be another keyboard shown
    // by then.
    bool start(const FirmwareModel &image, bool throughReceiver, const std::shared_ptr<PavlinKBDevice> &keyboard);
    // The same for a whole firmware file; a file readFile() refuses ends
    // at once in finished() with the invalid-file text.
    bool startFile(const QByteArray &file, bool throughReceiver, const std::shared_ptr<PavlinKBDevice> &keyboard);
    bool isRunning() const { return m_running; }
    BlockFirmwareEngine *engine() const { return m_engine.get(); }

signals:
    // The written fraction of both passes, 0 to 1.
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    void startEngine(const FirmwareModel &image);
    void end(bool success, const QString &message);

    QPointer<DeviceHub> m_hub;
    bool m_running = false;
    std::unique_ptr<PavlinKBFirmwareLink> m_link;
    std::unique_ptr<BlockFirmwareEngine> m_engine;
    // Gives the run's turn on the keyboard's answer slots back.
    TurnQueue::End m_giveBack;
};
