#include "models/pavlin_keyboard/PavlinVersionRead.h"

#include "device/DeviceHub.h"
#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "platform/HidBackend.h"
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
                       PavlinVersionDone done, int timeoutMs)
{
    const QPointer<QObject> caller(context);
    const bool hasCaller = context != nullptr;
    const auto tell = [caller, hasCaller, done](PavlinVersionEnd ending, const QByteArray &record) {
        if (done && (!hasCaller || caller))
            done(ending, record);
    };
    // The keyboard the caller took, when its turn comes too.
    if (!hub || !keyboard.device())
        return tell(keyboard.isTaken() ? PavlinVersionEnd::Disconnected : PavlinVersionEnd::NotSent, {});
    const QPointer<DeviceHub> h(hub);
    // How the read ended: told as its turn ends, before the next one starts.
    struct Ending {
        PavlinVersionEnd how = PavlinVersionEnd::NotSent;
        QByteArray record;
    };
    const auto ending = std::make_shared<Ending>();
    const TurnQueue::Start start = [h, keyboard, cmd, timeoutMs, ending](const TurnQueue::End &end) {
        PavlinKBDevice *device = keyboard.device();
        if (!h || !device) {
            ending->how = keyboard.isTaken() ? PavlinVersionEnd::Disconnected : PavlinVersionEnd::NotSent;
            return end(false, {});
        }
        auto take = std::make_shared<std::function<void(const QByteArray &)>>();
        const auto removal = std::make_shared<QMetaObject::Connection>();
        // Ends the turn once: the answer, the time-out or the keyboard's
        // removal. The page's handler goes back into the slot unless
        // another took it since.
        const auto finish = [h, cmd, take, removal, ending, end](PavlinVersionEnd how, const QByteArray &record) {
            if (!*take)
                return;
            *take = nullptr;
            QObject::disconnect(*removal);
            if (h) {
                VersionSlot &s = versionSlot(*h, cmd);
                if (const VersionFeed *f = s.target<VersionFeed>(); f && f->take == take)
                    s = f->before;
            }
            ending->how = how;
            ending->record = record;
            end(how == PavlinVersionEnd::Answered, {});
        };
        *take = [finish](const QByteArray &record) { finish(PavlinVersionEnd::Answered, record); };
        VersionSlot &slot = versionSlot(*h, cmd);
        slot = VersionFeed{take, slot, h, keyboard.deviceId()};
        // Its keyboard unplugged while the read is out: nothing will answer,
        // and the turns go to whoever asked next at once.
        if (HidBackend *backend = h->backend()) {
            *removal = QObject::connect(backend, &HidBackend::deviceRemoved, h.data(),
                                        [finish, id = keyboard.deviceId()](qint32 gone) {
                                            if (gone == id)
                                                finish(PavlinVersionEnd::Disconnected, {});
                                        });
        }
        if (!device->sendCommand(cmd)) {
            debugLog() << "version read: the request could not be written";
            return finish(PavlinVersionEnd::NotSent, {});
        }
        h->scheduler()->schedule(timeoutMs, [finish, take] {
            if (*take) {
                debugLog() << "version read: no answer";
                finish(PavlinVersionEnd::TimedOut, {});
            }
        }, h.data());
    };
    PavlinAnswerTurn::inTurn(hub, keyboard, hub, start)([tell, ending](bool, const QString &) {
        tell(ending->how, ending->record);
    });
}
