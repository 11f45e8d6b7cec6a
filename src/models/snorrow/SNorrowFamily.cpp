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

// The battery request (81 05 C0) a short while after the key reports are
// switched off. It ends once: with the answer while the card is shown, or
// with the waiter's time-out (the card then keeps the plain title).
void queryNorrowBattery(const std::shared_ptr<HomeQuery> &q)
{
    if (!answersBattery(q->entry().device))
        return;
    if (DeviceHubPort *hub = q->hub())
        hub->sendKeyReportingSwitch(q->entry(), true, ModelRegistry::logQueryEnd("key reporting"));
    q->later(100, [q] {
        SNorrowKBDataManager *data = SNorrowKBDataManager::of();
        if (!data || !data->device())
            return;
        data->expect(SNorrowKBDataManager::Reply::Battery, [q](const SNorrowKBDataManager::Result &reply) {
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
        });
        data->device()->sendReportWithRetry(QByteArray::fromHex("8105C0"));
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
