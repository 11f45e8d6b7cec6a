#pragma once

#include "models/plinket_pro/PlinketProConfigManager.h"

#include "models/plinket_pro/PlinketProRecords.h"

#include <QObject>

#include <array>
#include <memory>
#include <optional>

// Writes a slot's per-key lighting record into the PlinketPro's block: the
// 376 record bytes in pieces of 45 (command parameters mode << 8 | slot, CRC
// of the piece), then the block flag, the record flag and the save, each on
// the previous answer.
//
// One write runs at a time. A record handed over meanwhile waits; a later
// one for the same stick replaces it (its caller hears supersededText()),
// so the controller ends with the latest record. Slots other than 0 and 1
// are refused. Each record goes to the stick connected when it was handed
// over, whatever card is shown when its turn comes, and what the writer
// knows a stick holds is that stick's alone.
//
// The writer lives with the configuration manager, longer than the tab
// that starts its writes, and keeps what the controller holds per slot as
// far as it knows (noted by the tab, then each record taken). When a write
// is refused and nothing more goes out, it puts that record back into the
// edited slot of the store before its caller hears of the refusal, so the
// store and the tab shown next agree with the controller whether or not
// the tab that started the write is still there.
class PlinketProRgbWriter : public QObject
{
    Q_OBJECT
public:
    explicit PlinketProRgbWriter(PlinketProConfigManager *config = nullptr, QObject *parent = nullptr);

    // The bytes written: the record with the flag 0x20200911 and a light
    // mode of 0 sent as 1.
    static QByteArray serialise(const AW20144S_RGB_Config &record);
    // The packets of one write (pieces, flags, save), for platform `mode`.
    static std::optional<QList<QByteArray>> packets(const AW20144S_RGB_Config &record, int slot, quint16 mode);

    void write(const AW20144S_RGB_Config &record, int slot, PlinketProConfigManager::Done done);
    // The edited slot's record, for the current slot.
    void writeCurrent(PlinketProConfigManager::Done done = {});
    bool isBusy() const { return m_busy; }
    // What the controller holds for `slot`, as read or shown with nothing
    // going out; ignored while a write is out (its end says).
    void noteHeld(const AW20144S_RGB_Config &record, int slot);
    std::optional<AW20144S_RGB_Config> held(int slot) const;
    // Whether `record` for `slot` is the last one handed over, still going
    // out or waiting: handing it over again would send nothing new.
    bool isSending(const AW20144S_RGB_Config &record, int slot) const;

    static constexpr int chunkSize = 45;
    static QString badSlotText() { return QStringLiteral("配置槽位无效"); }
    static QString supersededText() { return QStringLiteral("灯光设置已被更新的设置取代"); }

private:
    using Stick = std::shared_ptr<GamepadDevice>;
    struct Job {
        AW20144S_RGB_Config record;
        int slot = 0;
        PlinketProConfigManager::Done done;
        // The stick it was handed over for (none connected: not addressed),
        // and the platform it was framed for then, whichever card is shown
        // when its turn comes.
        std::weak_ptr<GamepadDevice> stick;
        bool addressed = false;
        quint16 mode = 0;
        // The slot the edited record showed when it was handed over.
        int shownSlot = 0;
    };
    using HeldSlots = std::array<std::optional<AW20144S_RGB_Config>, 2>;
    struct Held {
        std::weak_ptr<GamepadDevice> stick;
        HeldSlots bySlot{};
    };
    void start(Job job);
    PlinketProConfigManager &config() const;
    static Stick connectedStick();
    // What the writer knows `stick` holds, per slot.
    HeldSlots &heldOf(const Stick &stick);
    const HeldSlots *heldOf(const Stick &stick) const;

    PlinketProConfigManager *m_config;
    bool m_busy = false;
    // The record going out, its slot and its stick.
    AW20144S_RGB_Config m_sending{};
    int m_sendingSlot = 0;
    std::weak_ptr<GamepadDevice> m_sendingStick;
    // Waiting, at most one per stick, in the order handed over.
    QList<Job> m_queued;
    QList<Held> m_held;
    // Written with no stick connected (the writer on its own).
    HeldSlots m_heldUnaddressed{};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
