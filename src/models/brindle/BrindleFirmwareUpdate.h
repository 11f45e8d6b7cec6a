#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/HidRequestFirmwareLink.h"

#include <QObject>

#include <memory>

class HidRequestTransport;

// Writes a firmware file into a Brindle (controller, receiver, either
// bootloader) or a QuessaPro through the family's request transport, on the
// block firmware engine with the common packets: 4096-byte blocks, 46-byte
// write packets, an unanswered command resent every 3.0 s, 5 times.
//
// The run opens with the product-id request (the one byte 08, awaited, its
// answer's bytes 0-1 little-endian): a file none of whose segments names
// that product is refused with BlockFirmwareEngine::otherModelText() before
// anything is erased; otherwise every segment is written, the first
// segment's version saved and the device restarted (the restart is not
// answered). Every run ends exactly once in finished(): the engine's end,
// the product-id request unanswered (noAnswerText) or the device gone.
// A start while a run goes on is refused (busyText) and changes nothing.
// Everything runs on the GUI thread.
class BrindleFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit BrindleFirmwareUpdate(HidRequestTransport *transport, QObject *parent = nullptr);
    ~BrindleFirmwareUpdate() override;

    static BlockFirmwarePolicy policy();
    static QByteArray productIdRequest() { return QByteArray(1, char(0x08)); }
    // Whether one of `segments` is for the product `productId`.
    static bool namesProduct(const QList<FirmwareModel> &segments, quint16 productId);
    // The status of a reply whose command was carried out (any other is a
    // refusal).
    static constexpr quint16 okStatus = 4;

    // Starts a run of `segments` on `controller` (the one the update was
    // asked for; none, or one gone: the run ends at once as no device);
    // false (and finished() told why) when it is refused at once.
    bool start(const QList<FirmwareModel> &segments, const std::shared_ptr<GamepadDevice> &controller);
    bool isRunning() const { return m_running; }
    void setScheduler(Scheduler *scheduler) { m_engine.setScheduler(scheduler); }
    BlockFirmwareEngine &engine() { return m_engine; }
    // A new transport, e.g. after the device came back (only while idle).
    void rebind(HidRequestTransport *transport);

signals:
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    void productIdAnswered(const QByteArray &payload);
    void end(bool success, const QString &message);

    HidRequestTransport *m_transport = nullptr;
    std::unique_ptr<HidRequestFirmwareLink> m_link;
    BlockFirmwareEngine m_engine;
    QList<FirmwareModel> m_segments;
    bool m_running = false;
    quint64 m_ticket = 0;
    quint64 m_run = 0;
};
