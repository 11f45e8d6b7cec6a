#pragma once

#include "device/ConfigTransferLink.h"

#include <QByteArray>
#include <QObject>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class ChunkedTransfer;
class ControllerFieldWriter;
class ControllerWriteLine;
class GamepadDevice;

// The requests of the lighting tab over one link of its own: one at a
// time, each ended by its answer, the link's failure or the tab's own
// limit (requestTimeoutMs), whichever comes first. GUI thread only.
class LightRequests : public QObject
{
    Q_OBJECT
public:
    using Reply = std::expected<QByteArray, QString>;
    static constexpr int requestTimeoutMs = 10000;

    explicit LightRequests(QObject *parent = nullptr);
    ~LightRequests() override;

    // One request on the link; `done` hears its answer or failure (heard
    // after this call returns when nothing could be sent).
    void send(ConfigTransferLink::Request kind, const QByteArray &packet, std::function<void(const Reply &)> done);
    ControllerFieldWriter &fieldWriter() const { return *m_writer; }
    // Every request (the field writer's and the slot read's too) goes to
    // `device`.
    void address(const std::shared_ptr<GamepadDevice> &device) { m_link->address(device); }
    // The transfer the controller's current slot is read with, on the same
    // link.
    ChunkedTransfer &slotRead() const { return *m_slotRead; }

private:
    ConfigTransferLink *m_link;
    ControllerFieldWriter *m_writer;
    ChunkedTransfer *m_slotRead;
    QMetaObject::Connection m_answered;
    QMetaObject::Connection m_failed;
    quint64 m_request = 0;
    quint64 m_requestWatchdog = 0;
};

// One write of the lighting tab, owned by the controller's write session
// rather than by the tab, so leaving the tab (Back, home, the carousel,
// another tab) does not cut it short: after a short pause the theme (none
// for off), once acknowledged the mode command (a second time for off when
// asked), the save, then, when asked, a read of the controller's current
// slot. It is made on the controller connected when it is asked for: it
// takes one turn in that controller's line of writes, every request goes
// there (it ends as the device lost once that controller has gone), and it
// ends exactly once; `ended` hears how (the slot the controller runs, when
// it was read). It deletes itself once ended.
class CorvatLightWrite : public QObject
{
    Q_OBJECT
public:
    struct Plan {
        // The theme (empty: none) and where it lies for a slot.
        QByteArray theme;
        std::function<std::optional<quint32>(int slot)> themeOffset;
        std::optional<quint32> totalLen;
        // The mode command's packet.
        QByteArray modePacket;
        bool modeSentTwice = false;
        bool checksActiveSlot = true;
        // Runs once the theme write has ended, answered or not.
        std::function<void()> themeEnded;
    };
    struct Outcome {
        std::expected<void, QString> result;
        std::optional<int> activeSlot;
        // A request went unanswered and so did the read after it: what the
        // controller holds of the light is not known.
        bool unknown = false;
    };
    // Told when a write that timed out was read back and the controller
    // holds another light than the one written.
    static QString notTakenText();

    static void start(Plan plan, std::function<void(const Outcome &)> ended);
    ~CorvatLightWrite() override;

private:
    CorvatLightWrite(Plan plan, std::function<void(const Outcome &)> ended, QObject *parent);
    void begin();
    void writeTheme();
    void sendMode();
    void sendSave(qint64 modeSentAt);
    // A step that failed with `error`: a time-out is read back first.
    void failed(const QString &error);
    void readBack();
    void readBackTheme(quint8 mode);
    void finish(Outcome outcome);

    Plan m_plan;
    std::function<void(const Outcome &)> m_ended;
    LightRequests *m_requests;
    bool m_modeRepeated = false;
    // The slot and platform the theme went to, the save acknowledged, and
    // whether the write is being read back after a time-out.
    int m_slot = 0;
    int m_platform = 0;
    quint16 m_params = 0;
    bool m_saved = false;
    bool m_readingBack = false;
    qint64 m_modeSentAt = 0;
    bool m_done = false;
    bool m_closing = false;
    std::shared_ptr<ControllerWriteLine> m_line;
    // The controller it was asked for.
    std::weak_ptr<GamepadDevice> m_device;
    bool m_addressed = false;
};
