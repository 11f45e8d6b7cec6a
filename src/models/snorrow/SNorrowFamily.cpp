// The Norrow keyboard, its receiver, bootloaders and the wireless Quorl
// sticks on the home page: the keyboard's card offers its super
// accessories, configuration, firmware (over USB only) and settings; the
// others update only, through the keyboard's firmware page.
//
// While the card of the keyboard (or of its bootloader or an accessory) is
// shown the home page switches live key reports off and asks for the
// battery: the answer names the battery level and the model number (the
// 68-key keyboard's edition), which choose the card's title and picture.
// The configuration page opens with the keyboard edition of that model
// number (1000 plus it), so its pages read the 68-key layout and artwork.

#include "app/ModelRegistry.h"
#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"
#include "device/SDeviceType.h"
#include "keyboard/KeyboardCore.h"
#include "keyboard/KeyboardEdition.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBUpdateVC.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

using Page = ModelDescriptor::Page;

// A page the keyboard itself opens (its other kinds have none).
ModelDescriptor::PageFor keyboardPage(const QString &pageClass)
{
    return [pageClass](const HomeEntry &e) -> std::optional<Page> {
        if (e.device != DeviceType::S_NorrowKeyBoard)
            return std::nullopt;
        return Page{pageClass};
    };
}

// The keyboard's key-report switch (08 00 off, 08 01 on) for the keyboard
// asked of: a transaction of its own on that keyboard's line, so it waits
// for what is out there (a key save outliving its page) and goes to that
// keyboard whichever card is shown by then. Its other kinds have none.
void switchKeyReports(DeviceHub &hub, const std::shared_ptr<PavlinKBDevice> &keyboard, DeviceType kind, bool stop,
                      DeviceHubPort::Completion done)
{
    using Outcome = DeviceHubPort::Outcome;
    SNorrowKBDataManager *data = kind == DeviceType::S_NorrowKeyBoard ? SNorrowKBDataManager::of(&hub) : nullptr;
    if (!data || !keyboard || keyboard->isRemoved()) {
        if (done)
            done(Outcome::NoDevice, {});
        return;
    }
    const auto ended = [done](const SNorrowKBDataManager::Result &r) {
        if (!done)
            return;
        if (r)
            return done(Outcome::Answered, *r);
        const QString &why = r.error();
        done(why == SNorrowKBDataManager::deviceLostText()  ? Outcome::DeviceRemoved
             : why == SNorrowKBDataManager::noDeviceText()  ? Outcome::NoDevice
             : why == SNorrowKBDataManager::errorReplyText() ? Outcome::ErrorAnswer
                                                             : Outcome::TimedOut,
             {});
    };
    // Always a transaction of its own: asked while one of the keyboard's
    // runs (a key save's switch answered late), it waits for that one's
    // end rather than taking over its waiter.
    data->onKeyboard(KeyboardTarget(keyboard), [data, stop, ended] {
        const QPointer<SNorrowKBDataManager> replies(data);
        data->transaction([replies, stop, ended](const SNorrowKBDataManager::End &end) {
            if (!replies || !replies->device()) {
                end();
                return ended(std::unexpected(SNorrowKBDataManager::deviceLostText()));
            }
            replies->request(SNorrowKBDataManager::Reply::KeyReports, sNorrowPacket(0x08, stop ? 0 : 1),
                             [end, ended](const SNorrowKBDataManager::Result &r) {
                                 end();
                                 ended(r);
                             });
        });
    });
}

// The kinds whose card asks for the battery and model number.
bool answersBattery(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_NorrowKeyBoard:
    case DeviceType::S_NorrowKeyBoardBoot:
    case DeviceType::S_WirelessDualQuorl:
    case DeviceType::S_WirelessSingleQuorl:
    case DeviceType::S_WirelessStickQuorl:
        return true;
    default:
        return false;
    }
}

// The keyboard object of the card `entry` (the SNorrow keyboard's, or the
// one its bootloader or accessory is reached through); null once it has
// gone.
std::shared_ptr<PavlinKBDevice> keyboardOfCard(DeviceHub *hub, const HomeEntry &entry)
{
    if (!hub || entry.deviceId == 0)
        return nullptr;
    for (const AllDeviceModel &m : std::as_const(KDeviceManager::shared().devices))
        if (m.device == entry.device && DeviceHub::entryDeviceId(m) == entry.deviceId)
            return hub->entryObjectAs<PavlinKBDevice>(m.connectedPavlinDevice.data());
    return nullptr;
}

// The battery request (81 05 C0) to `keyboard`, as a transaction of its
// own on that keyboard's line: it goes out once what is out there has
// ended, and its turn ends with the keyboard's battery answer or the
// waiter's time-out. Only a battery answer from that keyboard ends it, and
// nothing of it is written again once it has ended.
void askBattery(const std::shared_ptr<HomeQuery> &q, const KeyboardTarget &keyboard)
{
    SNorrowKBDataManager *data = SNorrowKBDataManager::of(DeviceHub::shared());
    if (!data || !keyboard.device())
        return;
    const auto answered = [q](const SNorrowKBDataManager::Result &reply) {
        if (!reply) {
            debugLog() << "keyboard battery: no answer," << reply.error();
            return;
        }
        const auto values = SNorrowKBDataManager::batteryOf(*reply);
        if (!values || !q->isCurrent())
            return;
        const HomeEntry entry = q->entry();
        q->showBatteryIcon(values->first, entry.isUSB());
        q->showTitleAndImage(entry.device, values->second);
    };
    data->onKeyboard(keyboard, [data, answered] {
        const QPointer<SNorrowKBDataManager> replies(data);
        data->transaction([replies, answered](const SNorrowKBDataManager::End &end) {
            PavlinKBDevice *device = replies ? replies->device() : nullptr;
            if (!device) {
                end();
                return answered(std::unexpected(SNorrowKBDataManager::deviceLostText()));
            }
            const qint32 id = device->deviceId();
            replies->expect(SNorrowKBDataManager::Reply::Battery, [end, answered, id](const SNorrowKBDataManager::Result &r) {
                // Its resends stop with its end: none goes out in the turn
                // of what comes after it.
                PavlinKeyboardResponseWait::cancelFor(id);
                end();
                answered(r);
            });
            device->sendReportWithRetry(QByteArray::fromHex("8105C0"));
        });
    });
}

// The card's key reports switched off, then, a short while after that
// switch's turn has ended, its battery request. Both go to the card's own
// keyboard, taken as the card is shown, whichever keyboard is shown by the
// time their turns come; the battery request is not asked once another
// card is shown. It ends once: with the answer while the card is shown, or
// with the waiter's time-out (the card then keeps the plain title).
void queryNorrowBattery(const std::shared_ptr<HomeQuery> &q)
{
    if (!answersBattery(q->entry().device))
        return;
    DeviceHubPort *hub = q->hub();
    if (!hub)
        return;
    const KeyboardTarget keyboard(keyboardOfCard(DeviceHub::shared(), q->entry()));
    const DeviceHubPort::Completion logged = ModelRegistry::logQueryEnd("key reporting");
    hub->sendKeyReportingSwitch(q->entry(), true, [q, keyboard, logged](DeviceHubPort::Outcome outcome,
                                                                         const QByteArray &answer) {
        logged(outcome, answer);
        if (outcome == DeviceHubPort::Outcome::DeviceRemoved)
            return;
        q->later(100, [q, keyboard] { askBattery(q, keyboard); });
    });
}

// The configuration pages read the edition of the model number the card
// was shown with.
void configureNorrowEdition(DeviceHubPort &)
{
    if (const auto code = KeyboardCore::editionCode(DeviceType::S_NorrowKeyBoard, std::nullopt,
                                                    SDeviceType::shared().currentNumber))
        KeyBoardType::shared().configure(*code);
}

const bool registeredSNorrowFamily = ModelRegistry::add({
    .name = QStringLiteral("norrow-keyboard"),
    .kinds = {DeviceType::S_NorrowKeyBoard, DeviceType::S_NorrowKeyBoardBoot, DeviceType::S_NorrowKeyBoardReceiver,
              DeviceType::S_NorrowKeyBoardReceiverBoot, DeviceType::S_WirelessDualQuorl,
              DeviceType::S_WirelessSingleQuorl, DeviceType::S_WirelessStickQuorl},
    .configPage = keyboardPage(QStringLiteral("SNorrowKBSuperKeyExtenseVC")),
    .secondConfigPage =
        [](const HomeEntry &e) {
            auto page = keyboardPage(QStringLiteral("SNorrowKBConfigVC"))(e);
            if (page)
                page->prepare = configureNorrowEdition;
            return page;
        },
    .settingPage = keyboardPage(QStringLiteral("SNorrowKBSettingVC")),
    .updatePage =
        [](const HomeEntry &e) {
            Page p{QStringLiteral("SNorrowKBUpdateVC")};
            p.usbOnly = e.device == DeviceType::S_NorrowKeyBoard;
            return std::optional<Page>(p);
        },
    .cardButtons =
        [](DeviceType addressed, const HomeEntry &) {
            if (addressed == DeviceType::S_NorrowKeyBoard)
                return ModelRegistry::superAccessoryKeyboardCard();
            return QList<ModelDescriptor::CardButton>{ModelRegistry::firmwareButton()};
        },
    .query = queryNorrowBattery,
    .titleStep = true,
    .registerPages = registerSNorrowKBUpdatePage,
    .attachToHub = [](DeviceHub &hub) { SNorrowKBDataManager::of(&hub); },
    .keyReportingSwitch = switchKeyReports,
});

} // namespace
