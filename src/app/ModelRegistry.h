#pragma once

#include "app/DeviceHubPort.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DeviceHub;
class PavlinKBDevice;
class RootConfigView;

// What the home page asks of the device on show while its card is shown: a
// descriptor's query gets this and answers through it.
class HomeQuery
{
public:
    virtual ~HomeQuery() = default;
    virtual HomeEntry entry() const = 0;
    virtual DeviceHubPort *hub() const = 0;
    // False once another entry is shown: late answers are dropped.
    virtual bool isCurrent() const = 0;
    virtual void showTitleAndImage(DeviceType type, int number) = 0;
    // Shows the named picture on the card in place of the kind's own (a
    // device whose answers or edition choose its picture).
    virtual void showPicture(const QString &imageName) = 0;
    // Shows a title (already localised) and the picture named `image`, for
    // a family whose answer chooses them (a keyboard's edition).
    virtual void showTitleAndImageNamed(const QString &title, const QString &image) = 0;
    // Asks the firmware server about firmware newer than `version` (text).
    virtual void checkFirmwareUpdate(const QString &version) = 0;
    virtual void showBatteryLevel(int level, bool isUSB) = 0;
    // The battery as a picture in four steps (the keyboards' card).
    virtual void showBatteryIcon(int level, bool isUSB) = 0;
    virtual void showConnection(bool isUSB) = 0;
    // No battery or connection indicator on the card.
    virtual void hideIndicators() = 0;
    // Runs `fn` after `ms` while this query is still the current one.
    virtual void later(int ms, std::function<void()> fn) = 0;
    // Lays the card out again for `entry` (the shown device in another
    // state, e.g. `isSwitchJump`); its buttons open the family's pages for
    // that state.
    virtual void showCard(const HomeEntry &entry) = 0;
};

// What a page's own opening step gets when it must ask the device before
// the page opens (or refuse to open it). Exactly one of present() or
// stay() ends every opening.
class PageOpening
{
public:
    virtual ~PageOpening() = default;
    virtual HomeEntry entry() const = 0;
    virtual DeviceHubPort *hub() const = 0;
    // True while the home page is on top and still shows the entry's kind.
    virtual bool stillShown() const = 0;
    // Opens `pageClass` now.
    virtual void present(const QString &pageClass, bool refreshHomeOnReturn) = 0;
    // The page does not open: the home page stays, with the message
    // `messageKey` (a string-table key) when one is given.
    virtual void stay(const QString &messageKey = {}) = 0;
    // Covers the home page with the loading overlay until uncover().
    virtual void cover() = 0;
    virtual void uncover() = 0;
};

// One device family as the shell sees it. A family registers its
// descriptor from its own folder (src/models/<model>/) with
//     static const bool registered = ModelRegistry::add({...});
// and the home page asks the registry: which kinds are the family's, which
// page each card button opens and the rules around it, what to ask the
// device while its card is shown. Kinds no family registered keep the
// home page's built-in behaviour.
struct ModelDescriptor {
    QString name;
    QList<DeviceType> kinds;

    // A page a card button opens, with its rules.
    struct Page {
        QString pageClass;
        // Refused with "请使用 USB 连接" unless the entry is on USB.
        bool usbOnly = false;
        // Closing it re-reads the hub's list and shows the card of the
        // device it was opened for (entry 0 when that device has gone).
        bool refreshHomeOnReturn = false;
        // Live key reporting is switched off before it opens.
        bool keyReportingOffFirst = false;
        // Sent before the page opens (the page opens whatever the device
        // answers).
        std::function<void(DeviceHubPort &)> prepare = {};
        // When set, opens the page itself (after `prepare`): it may ask the
        // device first and refuse; `pageClass` then only names the page.
        std::function<void(const std::shared_ptr<PageOpening> &)> open = {};
    };
    using PageFor = std::function<std::optional<Page>(const HomeEntry &)>;
    PageFor configPage;
    PageFor secondConfigPage;
    PageFor settingPage;
    PageFor updatePage;

    // The card's buttons for an entry, in order, with their (localised)
    // titles and pictures. `addressed` is the kind the hub addresses now
    // (the card follows it, e.g. a controller found in its bootloader).
    // Unset: a configuration and a firmware button.
    enum class Button { Config, SecondConfig, Firmware, Setting };
    struct CardButton {
        Button button;
        QString title;
        QString image;
    };
    using CardButtons = std::function<QList<CardButton>(DeviceType addressed, const HomeEntry &)>;
    CardButtons cardButtons = {};

    // The home page's queries while the family's card is shown; before
    // them the card shows the kind's plain title and picture unless
    // `titleStep` is false (the family's answers choose them).
    // The query is shared: answer handlers keep it as long as they need it.
    std::function<void(const std::shared_ptr<HomeQuery> &)> query;
    bool titleStep = true;
    // Registers the family's pages with the page factory (run once, when
    // the program first asks the factory for a page).
    std::function<void()> registerPages;
    // Connects the family to the hub (the program does it when the first
    // device arrives or the first page is asked for): its data manager's
    // input reports (DeviceHub::registerDataManager) and its key-report
    // sources (BaseKeyView::keyReportSources).
    std::function<void(DeviceHub &)> attachToHub;

    // A device in its bootloader answers the boot callback's product-id
    // request with its product id. The family claiming that id says which
    // kind the hub then addresses and how the boot card looks: its title
    // (a string-table key) and picture; the card's firmware button opens
    // the kind's update page.
    struct BootAnswer {
        quint16 productId = 0;
        DeviceType kind = DeviceType::None;
        QString title;
        QString image;
    };
    std::optional<BootAnswer> bootAnswer = {};

    // The live key-report switch of the family's keyboards (stop = true
    // switches the reports off), for the keyboard the step asked it of
    // (`keyboard`, of kind `kind`, taken when the step happened): it goes
    // to that keyboard, whichever card is shown by then, in a turn of that
    // keyboard's line, and `done` hears once how it ended (NoDevice when
    // the kind has no switch or the keyboard has gone). Unset: the
    // family's kinds have none, and nothing is sent (the controllers' is
    // the shell's own, DeviceHubPort::sendKeyReportingSwitch).
    using KeyReportingSwitch = std::function<void(DeviceHub &hub, const std::shared_ptr<PavlinKBDevice> &keyboard,
                                                  DeviceType kind, bool stop, DeviceHubPort::Completion done)>;
    KeyReportingSwitch keyReportingSwitch = {};
};

namespace ModelRegistry {

// Registers `descriptor`; true (for static registration).
bool add(ModelDescriptor descriptor);
// The family serving `kind`, if one registered.
const ModelDescriptor *find(DeviceType kind);
QList<ModelDescriptor> all();
// The boot answer a family claims for `productId`, if one does.
std::optional<ModelDescriptor::BootAnswer> findBootAnswer(quint16 productId);
// Runs every family's page registration once.
void registerPages();
// Connects every family to `hub`, and installs the keyboards' shared
// key-report switch (installKeyboardKeyReportingWriter).
void attachToHub(DeviceHub &hub);
// The shared key-report switch of a keyboard (writeKeyReportingSwitch, as a
// keyboard's profile page asks it on showing) goes through its family's
// declaration to the keyboard the hub addresses as it is asked: in a turn
// of that keyboard's line, never beside a request out on it.
void installKeyboardKeyReportingWriter();

// The card's firmware button ("固件").
ModelDescriptor::CardButton firmwareButton();
// The card's configuration button ("配置").
ModelDescriptor::CardButton configButton();
// A card of the firmware button alone.
ModelDescriptor::CardButtons firmwareOnlyCard();
// The configuration and firmware buttons, or the firmware button alone
// while the hub addresses one of `firmwareOnlyKinds` (a bootloader, an
// adapter or receiver).
ModelDescriptor::CardButtons configCardUnless(QList<DeviceType> firmwareOnlyKinds);

// The card of a keyboard with super accessories: "超级配件", "配置", "固件",
// "设置".
QList<ModelDescriptor::CardButton> superAccessoryKeyboardCard();

// A page rule that opens `pageClass` for every entry.
ModelDescriptor::PageFor always(ModelDescriptor::Page page);

// The key-report switch of the keyboard `keyboard` (of kind `kind`) by its
// family's declaration; `done` hears NoDevice at once when the family
// declares none or there is no keyboard.
void switchKeyboardKeyReporting(DeviceHub &hub, const std::shared_ptr<PavlinKBDevice> &keyboard, DeviceType kind,
                                bool stop, DeviceHubPort::Completion done = {});

// A completion for a home query whose answer arrives through the answer
// handlers: only a request that ended without its answer is logged.
DeviceHubPort::Completion logQueryEnd(const char *what);
// The same, and the report that answered the request goes to `answered`
// (the request's own answer, from the device it was written to).
DeviceHubPort::Completion onAnswer(const char *what, std::function<void(const QByteArray &report)> answered);
// A version x 100 as the firmware check takes it ("1.02").
QString hundredthsText(int versionTimes100);

} // namespace ModelRegistry
