// The Pavlin keyboards, the older keyboards and their adapter and receiver
// on the home page: plain title and picture (the Pavlin keyboard's picture
// is its edition's artwork); the Pavlin keyboard's
// configuration page opens with its key reports switched off; every kind
// updates through the Pavlin firmware page. (The receiver gets no card of
// its own: the home page leaves it out of the carousel.) While the Pavlin
// keyboard's card is shown the home page asks the keyboard's status: its
// edition byte chooses the edition every keyboard page reads, and the card
// shows that edition's title and picture.

#include "app/ModelRegistry.h"
#include "device/ChunkedTransfer.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/KeyReportingSwitch.h"
#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardCore.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/KeyboardRequest.h"
#include "models/pavlin_keyboard/PavlinVersionRead.h"
#include "models/pavlin_keyboard/PavlinUpdateVC.h"
#include "platform/Logging.h"

namespace {

using Page = ModelDescriptor::Page;

// Takes the keyboard's 6-byte status: keeps it for the keyboard pages, sets
// the edition from its type byte, shows the edition and asks about newer
// firmware than its version.
void takeKeyboardStatus(const std::shared_ptr<HomeQuery> &q, const QByteArray &status)
{
    if (!KeyboardConfig::fromBytes(status)) {
        debugLog() << "keyboard status: a short answer, the edition stays" << hexDump(status);
        return;
    }
    const KeyboardConfig config = PavlinUpdateVC::keyboardVersion(status);
    KSaveKeyData::shared().keyboardConfig = config;
    if (const auto code = KeyboardCore::editionCode(DeviceType::PavlinKeyBoard, config, 0))
        KeyBoardType::shared().configure(*code);
    const KeyBoardType &edition = KeyBoardType::shared();
    q->showTitleAndImageNamed(edition.title, edition.imgName);
    q->checkFirmwareUpdate(ModelRegistry::hundredthsText(int(config.version)));
}

// The keyboard object of the card `entry`; an entry naming no device (none
// was known as it was made) has the keyboard the hub addresses. Empty
// once it has gone.
KeyboardTarget keyboardOfCard(DeviceHub *hub, const HomeEntry &entry)
{
    if (!hub)
        return {};
    if (entry.deviceId == 0)
        return KeyboardTarget::connectedOn(hub);
    if (hub->connectedPavlinKBDevice && hub->connectedPavlinKBDevice->deviceId() == entry.deviceId)
        return KeyboardTarget(hub->connectedPavlinKBDevice);
    for (const AllDeviceModel &m : std::as_const(KDeviceManager::shared().devices))
        if (m.device == entry.device && DeviceHub::entryDeviceId(m) == entry.deviceId)
            if (const auto keyboard = hub->entryObjectAs<PavlinKBDevice>(m.connectedPavlinDevice.data()))
                return KeyboardTarget(keyboard);
    return {};
}

// Asks the keyboard (on its cable or through the receiver) for its status.
// The read ends once (its answer, its time-out counted from its sending, or
// the keyboard's removal); its answer is taken while the card is shown;
// unanswered, the card keeps the plain title and the edition set before.
void queryKeyboardStatus(const std::shared_ptr<HomeQuery> &q)
{
    if (q->entry().device != DeviceType::PavlinKeyBoard)
        return;
    // The edition known so far shows until the keyboard answers.
    q->showPicture(KeyBoardType::shared().imgName);
    DeviceHub *hub = DeviceHub::shared();
    // The card's own keyboard, taken as the card is shown: the read goes
    // there, and only its answer is the card's.
    const KeyboardTarget keyboard = keyboardOfCard(hub, q->entry());
    if (!keyboard.device())
        return;
    // In its turn on the keyboard's answer slots: a write still out (its
    // page left) is not answered in between, and a read waiting for its
    // turn is not given up before it was sent.
    const auto taken = [q](PavlinVersionEnd ending, const QByteArray &status) {
        if (ending == PavlinVersionEnd::Answered) {
            if (q->isCurrent())
                takeKeyboardStatus(q, status);
            return;
        }
        // An unplugged keyboard's card goes with its entry.
        debugLog() << (ending == PavlinVersionEnd::Disconnected ? "keyboard status: the keyboard was disconnected"
                                                                : "keyboard status: no answer");
    };
    readPavlinVersion(hub, keyboard, PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD, nullptr, taken,
                      DeviceHubPort::answerTimeoutMs);
}

// The key-report switch of the Pavlin keyboard (and its receiver) asked
// of: 08 with 0 (off) or 1 (on), one of that keyboard's operations (its
// answer slots, then its line), ended by its acknowledgement, an error
// answer, the keyboard's removal or its time-out; it goes to that keyboard
// whichever card is shown by then.
void switchKeyReports(DeviceHub &hub, const std::shared_ptr<PavlinKBDevice> &keyboard, DeviceType kind, bool stop,
                      DeviceHubPort::Completion done)
{
    using Outcome = DeviceHubPort::Outcome;
    const bool hasSwitch = kind == DeviceType::PavlinKeyBoard || kind == DeviceType::PavlinKeyBoardReceiver;
    if (!hasSwitch || !keyboard || keyboard->isRemoved()) {
        if (done)
            done(Outcome::NoDevice, {});
        return;
    }
    const KeyboardRequest::TurnFinished ended = [done](bool ok, const QString &error) {
        if (!done)
            return;
        done(ok                                              ? Outcome::Answered
             : error == KeyboardConfigLink::deviceLostText() ? Outcome::DeviceRemoved
             : error == ChunkedTransfer::noDeviceText()      ? Outcome::NoDevice
             : error == KeyboardConfigLink::errorReplyText() ? Outcome::ErrorAnswer
                                                             : Outcome::TimedOut,
             {});
    };
    if (!switchKeyReportsInTurn(&hub, KeyboardTarget(keyboard), stop ? 0 : 1, ended) && done)
        done(Outcome::NoDevice, {});
}

const bool registeredPavlinKeyboardFamily = ModelRegistry::add({
    .name = QStringLiteral("pavlin-keyboard"),
    .kinds = {DeviceType::PavlinKeyBoard, DeviceType::Keyboard, DeviceType::KeyboardAdapter,
              DeviceType::PavlinKeyBoardReceiver},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != DeviceType::PavlinKeyBoard)
                return std::nullopt;
            Page p{QStringLiteral("PavlinConfigVC")};
            p.keyReportingOffFirst = true;
            return p;
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{QStringLiteral("PavlinUpdateVC")}),
    .cardButtons = ModelRegistry::configCardUnless({DeviceType::PavlinKeyBoardReceiver}),
    .query = queryKeyboardStatus,
    .titleStep = true,
    .registerPages = {},
    .attachToHub =
        [](DeviceHub &hub) {
            KeyboardCore::attach(hub);
        },
    .keyReportingSwitch = switchKeyReports,
});

} // namespace
