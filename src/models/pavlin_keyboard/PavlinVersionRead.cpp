#include "models/pavlin_keyboard/PavlinVersionRead.h"

#include "device/DeviceHub.h"
#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QPointer>

#include <memory>

namespace {

// The slot closure a version read puts in front of the page's handler
// while it waits; recognised when it is taken out again.
using VersionSlot = decltype(DeviceHub::handlerPavlinReadVerison);

struct VersionFeed {
    std::shared_ptr<std::function<void(const QByteArray &)>> take;
    VersionSlot before;
    QPointer<DeviceHub> hub;
    // The keyboard the read asked: only its answer is the read's.
    qint32 deviceId = 0;
    void operator()(const QByteArray &record) const
    {
        // Copies: the handlers may replace this closure.
        const auto handler = before;
        const auto taken = take;
        // An answer handed in outside a dispatch names no device.
        const qint32 source = hub ? hub->currentReportSource() : 0;
        const bool ours = source == 0 || source == deviceId;
        if (handler)
            handler(record);
        // A copy too: the read's end empties `take`.
        if (const auto read = ours && taken ? *taken : nullptr)
            read(record);
    }
};

VersionSlot &versionSlot(DeviceHub &hub, PavlinCmd cmd)
{
    return cmd == PavlinCmd::KEYBOARD_FIRMWARE_INFO_CMD ? hub.handlerPavlinReceiverVerisonInfo
                                                        : hub.handlerPavlinReadVerison;
}

} // namespace

void readPavlinVersion(DeviceHub *hub, const KeyboardTarget &keyboard, PavlinCmd cmd, QObject *context,
                       std::function<void(const QByteArray &record)> answered, int timeoutMs)
{
    // The keyboard the caller took, when its turn comes too.
    if (!hub || !keyboard.device())
        return;
    const QPointer<DeviceHub> h(hub);
    const QPointer<QObject> caller(context);
    const bool hasCaller = context != nullptr;
    const TurnQueue::Start start = [h, keyboard, cmd, caller, hasCaller, answered, timeoutMs](const TurnQueue::End &end) {
        PavlinKBDevice *device = keyboard.device();
        if (!h || !device)
            return end(false, {});
        VersionSlot &slot = versionSlot(*h, cmd);
        auto take = std::make_shared<std::function<void(const QByteArray &)>>();
        // Ends the turn once: the answer or the time-out. The page's
        // handler goes back into the slot unless another took it since.
        const auto finish = [h, cmd, take, end](bool ok) {
            if (!*take)
                return;
            *take = nullptr;
            if (h) {
                VersionSlot &s = versionSlot(*h, cmd);
                if (const VersionFeed *f = s.target<VersionFeed>(); f && f->take == take)
                    s = f->before;
            }
            end(ok, {});
        };
        *take = [finish, caller, hasCaller, answered](const QByteArray &record) {
            if (answered && (!hasCaller || caller))
                answered(record);
            finish(true);
        };
        slot = VersionFeed{take, slot, h, keyboard.deviceId()};
        if (!device->sendCommand(cmd)) {
            debugLog() << "version read: the request could not be written";
            return finish(false);
        }
        h->scheduler()->schedule(timeoutMs, [finish, take] {
            if (*take) {
                debugLog() << "version read: no answer";
                finish(false);
            }
        }, h.data());
    };
    PavlinAnswerTurn::inTurn(hub, keyboard, hub, start)([](bool, const QString &) {});
}
