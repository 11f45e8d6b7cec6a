#pragma once

#include "device/DeviceType.h"
#include "update/FirmwareSegments.h"

#include <QObject>
#include <QPointer>
#include <expected>
#include <memory>

#include "update/BlockFirmwareEngine.h"

#include <functional>

class BlockFirmwareFraming;
class DeviceHub;
class Scheduler;
class SNorrowKBDataManager;
class SNorrowKBFirmwareLink;

// The firmware update of the SNorrow keyboard family (the keyboard, its
// receiver, their bootloaders and the Quorl accessories) on the block
// firmware engine over the hub's connected keyboard device: every segment
// with a header is written at its destination address in 4096-byte blocks,
// each asked for its CRC first and skipped when the device holds it, else
// erased, written in 46-byte packets and asked again; then the device is
// restarted (no answer awaited).
//
// Every start ends exactly once in finished(): success (every block read
// back right), a refused image, a refusal the rewrites did not cure, no
// answer after three resends 1 s apart, or the device's removal. A start
// while a run is going is refused (finished() is not emitted for it).
class SNorrowKBFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    // How one family's update differs: its framing and policy, the kinds it
    // serves, the bytes in front of each packet for a kind, and the reply
    // hub whose reports are update replies while it runs. The default is
    // the SNorrow family's.
    struct Family {
        std::function<std::shared_ptr<BlockFirmwareFraming>(DeviceType kind)> framing;
        BlockFirmwarePolicy policy;
        std::function<bool(DeviceType)> serves;
        std::function<QByteArray(DeviceType kind, const QByteArray &packet)> prefix;
        std::function<SNorrowKBDataManager *(DeviceHub *)> replies;
        // Segments at an odd address are refused before anything is sent.
        bool evenAddresses = false;
    };
    static Family sNorrowFamily();

    explicit SNorrowKBFirmwareUpdate(DeviceHub *hub, QObject *parent = nullptr);
    SNorrowKBFirmwareUpdate(DeviceHub *hub, const Family &family, QObject *parent = nullptr);
    ~SNorrowKBFirmwareUpdate() override;

    void setScheduler(Scheduler *scheduler);

    // Splits a firmware file into at most three segments (bytes after the
    // third, and 1 to 27 bytes after the last, are ignored).
    static std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file);
    static constexpr qsizetype maxSegments = 3;

    // Starts writing `segments` to the hub's connected keyboard device, a
    // device of `kind`. False when it cannot start: already running (no
    // finished()), or a refused start (finished() with the reason).
    bool start(DeviceType kind, const QList<FirmwareModel> &segments);
    bool isRunning() const { return m_running; }
    // Whether any SNorrow firmware update runs (the keyboard's replies are
    // update replies then).
    static bool anyRunning();

    static bool servesKind(DeviceType kind);
    static QString badSegmentText() { return QStringLiteral("数据块范围错误"); }
    BlockFirmwareEngine *engine() const { return m_engine.get(); }

    static QString noFirmwareText() { return QStringLiteral("没有可用的固件数据"); }

signals:
    // The written fraction, 0 to 1.
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    void end(bool success, const QString &message);

    SNorrowKBDataManager *replies() const;

    QPointer<DeviceHub> m_hub;
    Family m_family;
    bool m_running = false;
    std::unique_ptr<SNorrowKBFirmwareLink> m_link;
    std::unique_ptr<BlockFirmwareEngine> m_engine;
};
