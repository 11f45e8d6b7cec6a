/*
 * Holds the list of device families and answers the shell's questions about them. Families enter
 * through add(); find() and findBootAnswer() then search by device kind or product id, and the
 * first match in registration order wins. registerPages() and attachToHub() run the families' own
 * callbacks, skipping those left unset. The rest are building blocks for descriptors: card
 * buttons, page rules and completions for home queries.
 */
#include "app/ModelRegistry.h"

#include "device/DeviceHub.h"
#include "device/KeyReportingSwitch.h"
#include "device/PavlinKBDevice.h"

#include "platform/Localizer.h"
#include "platform/Logging.h"

namespace ModelRegistry {

namespace {

// A function-local static is built on first use. Families register from static initialisers in
// other source files, whose order is not fixed, so a namespace-level list might not exist yet when
// add() runs.
QList<ModelDescriptor> &registry()
{
    static QList<ModelDescriptor> r;
    return r;
}

} // namespace

bool add(ModelDescriptor descriptor)
{
    // The name is the key: a second descriptor of the same name replaces the first and keeps its
    // place in the order.
    for (ModelDescriptor &d : registry()) {
        if (d.name == descriptor.name) {
            d = std::move(descriptor);
            return true;
        }
    }
    registry().append(std::move(descriptor));
    return true;
}

// The result points into the list itself, so do not keep it across an add(), which can move the
// entries.
const ModelDescriptor *find(DeviceType kind)
{
    for (const ModelDescriptor &d : registry())
        if (d.kinds.contains(kind))
            return &d;
    return nullptr;
}

QList<ModelDescriptor> all() { return registry(); }

std::optional<ModelDescriptor::BootAnswer> findBootAnswer(quint16 productId)
{
    for (const ModelDescriptor &d : registry())
        if (d.bootAnswer && d.bootAnswer->productId == productId)
            return d.bootAnswer;
    return std::nullopt;
}

void registerPages()
{
    static bool done = false;
    if (done)
        return;
    // Set before the loop, so a callback that leads back here returns at once. Families added
    // after the first call do not get their pages registered.
    done = true;
    for (const ModelDescriptor &d : registry())
        if (d.registerPages)
            d.registerPages();
}

// Unlike registerPages() this has no run-once guard: a second call runs the families' callbacks
// again.
void attachToHub(DeviceHub &hub)
{
    for (const ModelDescriptor &d : registry())
        if (d.attachToHub)
            d.attachToHub(hub);
    installKeyboardKeyReportingWriter();
}

void installKeyboardKeyReportingWriter()
{
    // True means the request was handed to the family's switch, not that the keyboard has carried
    // it out; the empty completion drops the outcome.
    setKeyboardKeyReportingWriter([](bool stop, DeviceHub *hub, DeviceType kind) {
        // The keyboard is taken now, as the switch is asked.
        const std::shared_ptr<PavlinKBDevice> keyboard = hub ? hub->connectedPavlinKBDevice : nullptr;
        const ModelDescriptor *family = find(kind);
        if (!keyboard || keyboard->isRemoved() || !family || !family->keyReportingSwitch)
            return false;
        family->keyReportingSwitch(*hub, keyboard, kind, stop, {});
        return true;
    });
}

ModelDescriptor::PageFor always(ModelDescriptor::Page page)
{
    // The page is captured by value because the rule outlives this call.
    return [page](const HomeEntry &) { return std::optional<ModelDescriptor::Page>(page); };
}

ModelDescriptor::CardButton firmwareButton()
{
    return {ModelDescriptor::Button::Firmware, L(QStringLiteral("固件")), QStringLiteral("firmware_home")};
}

ModelDescriptor::CardButton configButton()
{
    return {ModelDescriptor::Button::Config, L(QStringLiteral("配置")), QStringLiteral("JP_Setting")};
}

ModelDescriptor::CardButtons firmwareOnlyCard()
{
    return [](DeviceType, const HomeEntry &) { return QList<ModelDescriptor::CardButton>{firmwareButton()}; };
}

ModelDescriptor::CardButtons configCardUnless(QList<DeviceType> firmwareOnlyKinds)
{
    // Buttons are made each time the rule runs, so their titles follow the language in force then.
    return [firmwareOnlyKinds](DeviceType addressed, const HomeEntry &) {
        if (firmwareOnlyKinds.contains(addressed))
            return QList<ModelDescriptor::CardButton>{firmwareButton()};
        return QList<ModelDescriptor::CardButton>{configButton(), firmwareButton()};
    };
}

QList<ModelDescriptor::CardButton> superAccessoryKeyboardCard()
{
    using B = ModelDescriptor::Button;
    // Here Config carries the accessories title, and the plain configuration title moves to
    // SecondConfig.
    return {{B::Config, L(QStringLiteral("超级配件")), QStringLiteral("superExtense")},
            {B::SecondConfig, L(QStringLiteral("配置")), QStringLiteral("JP_Setting")},
            firmwareButton(),
            {B::Setting, L(QStringLiteral("设置")), QStringLiteral("set_home")}};
}

void switchKeyboardKeyReporting(DeviceHub &hub, const std::shared_ptr<PavlinKBDevice> &keyboard, DeviceType kind,
                                bool stop, DeviceHubPort::Completion done)
{
    const ModelDescriptor *family = find(kind);
    if (!keyboard || !family || !family->keyReportingSwitch) {
        // This path calls done before returning, so a caller must be ready for it to run inside
        // the call.
        if (done)
            done(DeviceHubPort::Outcome::NoDevice, {});
        return;
    }
    family->keyReportingSwitch(hub, keyboard, kind, stop, std::move(done));
}

DeviceHubPort::Completion logQueryEnd(const char *what)
{
    // Only the pointer is captured, so `what` must outlive the request; a string literal does.
    return [what](DeviceHubPort::Outcome outcome, const QByteArray &) {
        if (outcome != DeviceHubPort::Outcome::Answered && outcome != DeviceHubPort::Outcome::Written
            && outcome != DeviceHubPort::Outcome::NoDevice)
            debugLog() << "home query" << what << "ended:" << outcome;
    };
}

DeviceHubPort::Completion onAnswer(const char *what, std::function<void(const QByteArray &report)> answered)
{
    return [log = logQueryEnd(what), answered = std::move(answered)](DeviceHubPort::Outcome outcome,
                                                                      const QByteArray &report) {
        // Each outcome passes through the log step, but the handler runs for Answered alone: a
        // request that ends as Written is neither logged nor handled.
        log(outcome, report);
        if (outcome == DeviceHubPort::Outcome::Answered && answered)
            answered(report);
    };
}

QString hundredthsText(int versionTimes100)
{
    // Two decimals are kept: 102 gives "1.02" and 110 gives "1.10".
    return QString::number(versionTimes100 / 100.0, 'f', 2);
}

} // namespace ModelRegistry
