#include "device/DeviceIdentifier.h"

#include "device/BootManager.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/MouseDevice.h"
#include "device/PavlinKBDevice.h"
#include "device/ReceiverManager.h"
#include "platform/AppConfig.h"

#include <array>
#include <functional>
#include <optional>

namespace {

using D = DeviceType;
using GM = GamepadMode;
using C = GamepadCustomCommand;

enum class Obj { K, G, M };

// A row that appends one entry and posts "USBConnect".
struct SimpleRow {
    quint16 pid;
    D type;
    Obj object;
    GM platform = GM::none;
    bool setsKind = true;
    bool hubKeepsG2 = false;
    bool needs64 = false;
    // The device comes back from a restart at the end of its update: while
    // the update runs the home page is not told (it would close the update
    // page, which reads the version it came back with); the update's end
    // reloads it.
    bool quietDuringUpdate = false;
};

// Table C rows without special steps.
constexpr std::array kTableC{
    SimpleRow{0x2039, D::S_Tobren2, Obj::G},
    SimpleRow{0x203A, D::S_NorrowKeyBoard, Obj::K, GM::dinputMode},
    SimpleRow{0x203B, D::S_NorrowKeyBoardBoot, Obj::K, GM::dinputMode},
    SimpleRow{0x203C, D::S_WirelessSingleQuorl, Obj::K},
    SimpleRow{0x203E, D::S_WirelessDualQuorl, Obj::K},
    SimpleRow{0x203F, D::S_WirelessDualQuorl, Obj::K},
    SimpleRow{0x2040, D::S_WirelessStickQuorl, Obj::K},
    SimpleRow{0x204A, D::S_NorrowKeyBoardReceiverBoot, Obj::K, GM::dinputMode},
    SimpleRow{0x2054, D::S_Tobren2Receiver, Obj::G},
    SimpleRow{0x2056, D::S_Tobren2Receiver, Obj::G},
    SimpleRow{0x2059, D::S_TamskKBBoot, Obj::K, GM::none, true, false, true},
    SimpleRow{0x205A, D::S_TamskKB, Obj::K, GM::none, true, false, true},
    SimpleRow{0x205C, D::S_TamskMouseBoot, Obj::K},
    SimpleRow{0x205D, D::S_TamskMouse, Obj::K},
    SimpleRow{0x205F, D::S_TamskKBAdapterBoot, Obj::K},
    SimpleRow{0x2063, D::S_PlinketProReceiver, Obj::G, GM::none, true, true},
    SimpleRow{0x2065, D::S_IlvanePlusBoot, Obj::G, GM::none, true, true},
    SimpleRow{0x2066, D::S_IlvanePlus, Obj::G, GM::none, true, true},
    SimpleRow{0x2069, D::S_IlvanePlus, Obj::G, GM::none, true, true},
    SimpleRow{0x2068, D::S_IlvanePlusReceiverBoot, Obj::G, GM::none, true, true},
    SimpleRow{0x206A, D::S_BrindleBoot, Obj::G, GM::none, true, true},
    SimpleRow{0x206E, D::S_BrindleReceiver, Obj::G, GM::none, true, true},
    SimpleRow{0x2079, D::S_QuessaProVost, Obj::G},
    SimpleRow{0x207A, D::S_QuessaProVost, Obj::G},
    SimpleRow{0x207B, D::S_QuessaProBoot, Obj::G},
    SimpleRow{0x207C, D::S_QuessaPro, Obj::G},
    SimpleRow{0x207D, D::S_IlvanePlusReceiver, Obj::G, GM::none, true, true},
    SimpleRow{0x208A, D::S_IlvaneBoot, Obj::G, GM::none, true, true},
    SimpleRow{0x208C, D::S_Ilvane, Obj::G, GM::none, true, true},
    SimpleRow{0x208E, D::S_Ilvane, Obj::G, GM::none, true, true},
    SimpleRow{0x208D, D::S_IlvaneReceiverBoot, Obj::G, GM::none, true, true},
    SimpleRow{0x208F, D::S_IlvaneReceiver, Obj::G, GM::none, true, true},
};

// Table B rows without special steps.
constexpr std::array kTableB{
    SimpleRow{0x5201, D::S_WirelessDualQuorl, Obj::K},
    SimpleRow{0x600C, D::S_PlinketReceiver, Obj::G, GM::none, false, false, true},
    SimpleRow{0xA002, D::S_TrevelKeyboard, Obj::K, GM::none, true, false, true},
    SimpleRow{0x3022, D::S_Sowden, Obj::G},
    SimpleRow{0x6013, D::CorvatReceiver, Obj::G, GM::xinputMode, false, false, true},
    SimpleRow{0x3019, D::S_Orlet, Obj::G, GM::dinputMode, false, false, true},
    SimpleRow{0x301A, D::HarnelBlue, Obj::G, GM::none, false, false, true},
    SimpleRow{0x5206, D::MouseAdapter, Obj::M, GM::none, false, false, true},
    SimpleRow{0x5750, D::ObrinExtense, Obj::G, GM::none, false, false, true},
    SimpleRow{0x3106, D::MerrowXbox, Obj::G, GM::none, false, false, true},
    SimpleRow{0x301E, D::Merrow, Obj::G, GM::none, false, false, true},
    SimpleRow{0x600B, D::S_Plinket, Obj::G, GM::none, false, false, true, true},
    SimpleRow{0x600D, D::LundenBootDock, Obj::G, GM::none, false, false, true},
    SimpleRow{0x902A, D::ObrinReceiver, Obj::G, GM::none, false, false, true},
    SimpleRow{0x902B, D::OmbrelReceiver, Obj::G, GM::none, false, false, true},
};

// Helpers bound to one connect.
struct Ctx {
    HIDManager &hub;
    HidDeviceInfo info;

    std::shared_ptr<GamepadDevice> G() const { return hub.makeGamepadDevice(info); }
    // A device on a keyboard object: the kind shown is left alone while
    // another keyboard present is the hub's.
    void setKind(D type) const
    {
        hub.noteIdentifiedKind(info.id, type);
        if (holdsKeyboardSlot(hub, info.id))
            KDeviceManager::shared().setConnectedDevice(type);
    }
    // The same for a controller: the kind shown is left alone while
    // another controller present is the hub's.
    void setControllerKind(D type) const
    {
        hub.noteIdentifiedKind(info.id, type);
        if (holdsControllerSlot(hub, info.id))
            KDeviceManager::shared().setConnectedDevice(type);
    }
    void add(D type, const std::shared_ptr<HidDeviceObject> &object, GM platform = GM::none,
             ConnectionType conn = ConnectionType::usb) const
    {
        hub.appendEntry(hub.makeEntry(type, object, platform, conn));
    }
    void post() const { hub.postUSBConnect(); }
    // The controller object this device's identifying steps go through,
    // made on first use and kept until the device leaves.
    std::shared_ptr<GamepadDevice> own() const { return ownController(hub, info); }
    // The device being identified becomes the hub's controller only when
    // no other controller present holds that place: a controller plugged
    // while another's card or page is shown leaves that one connected.
    void keepG2() const { takeControllerWhereFree(hub, own()); }
    void armWrite(C cmd, const QByteArray &data = {}) const { own()->armAndWriteCommand(cmd, data); }
    // Runs `cmd` later on the hub's scheduler, on this device's own
    // controller object, whatever controller the hub holds by then.
    void later(int ms, C cmd) const
    {
        HIDManager *h = &hub;
        const qint32 id = info.id;
        hub.scheduler()->schedule(ms, [h, id, cmd] {
            if (const auto own = h->identifyingController(id))
                own->armAndWriteCommand(cmd);
        }, &hub);
    }

    static std::shared_ptr<GamepadDevice> ownController(HIDManager &hub, const HidDeviceInfo &info)
    {
        if (auto kept = hub.identifyingController(info.id))
            return kept;
        auto made = hub.makeGamepadDevice(info);
        hub.keepIdentifyingController(made);
        return made;
    }
    // Whether the hub's controller is device `id`, or no controller
    // present holds that place.
    static bool holdsControllerSlot(const HIDManager &hub, qint32 id)
    {
        const auto &held = hub.connectedGamepadDevice;
        return !held || held->isRemoved() || held->deviceId() == id;
    }
    // While an update runs, the device arriving is the one updated, back
    // in its bootloader or from its restart: the update goes on through
    // the hub's controller, whatever else is present.
    static void takeControllerWhereFree(HIDManager &hub, const std::shared_ptr<GamepadDevice> &g)
    {
        if (g && (KSaveKeyData::shared().isUpdateStatus || holdsControllerSlot(hub, g->deviceId())))
            hub.connectedGamepadDevice = g;
    }
    // The same for keyboards: the hub's keyboard is device `id`, or no
    // keyboard present holds that place.
    static bool holdsKeyboardSlot(const HIDManager &hub, qint32 id)
    {
        const auto &held = hub.connectedPavlinKBDevice;
        return !held || held->isRemoved() || held->deviceId() == id;
    }
    // A keyboard plugged while another's card or page is shown leaves that
    // one the hub's; during an update the device arriving is the one
    // updated and takes it.
    static void takeKeyboardWhereFree(HIDManager &hub, const std::shared_ptr<PavlinKBDevice> &k)
    {
        if (k && (KSaveKeyData::shared().isUpdateStatus || holdsKeyboardSlot(hub, k->deviceId())))
            hub.connectedPavlinKBDevice = k;
    }
    void keepKeyboard(const std::shared_ptr<PavlinKBDevice> &k) const { takeKeyboardWhereFree(hub, k); }
    // The kind a keyboard's link answer names, shown only while that
    // keyboard's device is the hub's keyboard (or none present is).
    static void setLinkedKind(HIDManager &hub, qint32 id, D type)
    {
        if (holdsKeyboardSlot(hub, id))
            KDeviceManager::shared().setConnectedDevice(type);
    }
};

void applySimple(const Ctx &c, const SimpleRow &row, const std::shared_ptr<PavlinKBDevice> &K)
{
    std::shared_ptr<HidDeviceObject> object;
    switch (row.object) {
    case Obj::K: object = K; break;
    case Obj::G: object = c.G(); break;
    case Obj::M: object = c.hub.makeMouseDevice(c.info); break;
    }
    if (row.hubKeepsG2)
        c.keepG2();
    if (row.setsKind) {
        if (row.object == Obj::G)
            c.setControllerKind(row.type);
        else
            c.setKind(row.type);
    }
    c.add(row.type, object, row.platform);
    if (!(row.quietDuringUpdate && KSaveKeyData::shared().isUpdateStatus))
        c.post();
}

// Applies the row of `table` that names the device's product id: true when
// applied, false when the row needs 64-byte reports and the device's are
// not, nothing when no row names it.
template <std::size_t N>
std::optional<bool> applySimpleTable(const std::array<SimpleRow, N> &table, const Ctx &c,
                                     const std::shared_ptr<PavlinKBDevice> &K)
{
    for (const SimpleRow &row : table) {
        if (row.pid != c.info.productId)
            continue;
        if (row.needs64 && c.info.reportSize != 64)
            return false;
        applySimple(c, row, K);
        return true;
    }
    return std::nullopt;
}

// One card of a kind per physical device: a card of `type` that is this
// device's own, or one of a device that left (kept while an update runs,
// the device back from its restart), stands for this device; a card of
// the kind made of another device present is that device's own.
std::function<bool(const AllDeviceModel &)> ownCard(qint32 id, D type)
{
    return [id, type](const AllDeviceModel &e) {
        return e.device == type && (HIDManager::entryDeviceId(e) == id || HIDManager::entryDeviceGone(e));
    };
}

// One card per S_Gassin: the card of this device, or of one that left
// (kept through an update), makes way for the new one; another S_Gassin
// present keeps its own.
void removeOwnGassinCards(const Ctx &c)
{
    c.hub.removeEntries(ownCard(c.info.id, D::S_Gassin));
}

bool payloadByteIsNot9(const QByteArray &payload)
{
    // Byte 22 of the key-and-stick payload (byte 40 of the report) is 9 when
    // no controller is linked.
    return payload.size() >= 23 && quint8(payload.at(22)) != 9;
}


void row310B(const Ctx &c)
{
    HIDManager *hub = &c.hub;
    const HidDeviceInfo info = c.info;
    const QString name = info.productName;
    if (name == QLatin1String("Kestrune Lunden Receiver")) {
        c.keepG2();
        c.armWrite(C::CUSTOM_USB_IDENTIFY_SUC);
        return;
    }
    if (name == QLatin1String("Kestrune Corvat Wireless Controller for PC")) {
        // The first boot answer of this device tells which it is.
        hub->expectBootAnswer(info.id, [hub, info](int command, quint16 value, const QByteArray &) {
            if (command != 8)
                return;
            if (value == 0x6012) {
                hub->appendEntry(hub->makeEntry(D::Corvat, hub->makeGamepadDevice(info), GM::unKnown));
                hub->postUSBConnect();
            } else if (value == 0x6013) {
                hub->appendEntry(hub->makeEntry(D::CorvatReceiver, hub->makeGamepadDevice(info), GM::unKnown));
                const auto own = Ctx::ownController(*hub, info);
                Ctx::takeControllerWhereFree(*hub, own);
                hub->startControllerPoll(own);
                hub->postUSBConnect();
            }
        });
        // The Corvat linked to this adapter has a card of its own, whatever
        // other Corvat is listed.
        const auto linked = [id = info.id](const AllDeviceModel &e) {
            return e.device == D::Corvat && e.connectionType == ConnectionType::wireless
                && HIDManager::entryDeviceId(e) == id;
        };
        // Whether the Corvat is behind this adapter with its link up is this
        // adapter's own: another adapter, or a Corvat on its cable, keeps
        // its own.
        hub->identifyAnswers(info.id).adapterLink = [hub, info, linked](bool present) {
            hub->setAdapterLinkUp(info.id, present);
            if (present) {
                if (hub->hasEntry(linked))
                    return;
                hub->appendEntry(hub->makeEntry(D::Corvat, hub->makeGamepadDevice(info), GM::unKnown,
                                                ConnectionType::wireless));
                hub->postUSBConnect();
                callSlot(hub->handlerUSBConnect, true);
            } else {
                if (!hub->hasEntry(linked))
                    return;
                hub->removeEntries(linked);
                hub->postUSBDisConnect();
                callSlot(hub->handlerUSBConnect, false);
            }
        };
        c.keepG2();
        c.setControllerKind(D::Corvat);
        GamepadHeader h{};
        h.cmd = 0x0008;
        h.len = 4;
        h.totalLen = 4;
        c.own()->sendBootRequest(h, {});
        return;
    }
    if (name == QLatin1String("Kestrune Corvat Receiver")) {
        // A card per receiver: a second receiver beside gets its own.
        if (!hub->hasEntry(ownCard(info.id, D::S_GassinReceiver))) {
            c.keepG2();
            c.add(D::S_GassinReceiver, c.G(), GM::unKnown);
            c.post();
        }
        auto once = std::make_shared<bool>(true);
        hub->identifyAnswers(info.id).keyAndJoy = [hub, info, once](const QByteArray &payload) {
            if (!*once)
                return;
            *once = false;
            if (!payloadByteIsNot9(payload))
                return;
            hub->appendEntry(hub->makeEntry(D::S_Gassin, hub->makeGamepadDevice(info), GM::unKnown,
                                            ConnectionType::wireless));
            hub->postUSBConnect();
        };
        c.setControllerKind(D::S_GassinReceiver);
        c.own()->sendThrottledModeReport(C::customReadKeysAndJoyCmd);
        return;
    }
    if (name == QLatin1String("Kestrune Corvat Controller")) {
        c.add(D::S_Gassin, c.G());
        c.post();
        GamepadHeader h{};
        h.cmd = 0x0008;
        h.len = 4;
        h.totalLen = 4;
        c.own()->sendCustomRequest(h, {});
        c.later(30, C::customReadSlotDataCmd);
        return;
    }
    if (name == QLatin1String("Kestrune Plinket Controller")) {
        c.keepG2();
        c.setControllerKind(D::None);
        auto answered = std::make_shared<bool>(false);
        const std::shared_ptr<GamepadDevice> own = c.own();
        const auto switchReports = [own] {
            if (!own->isRemoved())
                own->armAndWriteCommand(C::customHidReportDataSwitchCmd, QByteArray(1, '\0'));
        };
        hub->bootManager().queryBootPid(own.get(), true, [hub, info, answered, switchReports](std::optional<DeviceType> type) {
            if (!type)
                return;
            *answered = true;
            // This device's card makes way; another Plinket's, or another
            // receiver's, stays.
            if (*type == D::S_PlinketBoot) {
                hub->removeEntries(ownCard(info.id, D::S_Plinket));
                hub->appendEntry(hub->makeEntry(D::S_Plinket, hub->makeGamepadDevice(info)));
                switchReports();
                hub->postUSBConnect();
            } else if (*type == D::S_PlinketReceiverBoot) {
                hub->removeEntries(ownCard(info.id, D::S_PlinketReceiver));
                hub->appendEntry(hub->makeEntry(D::S_PlinketReceiver, hub->makeGamepadDevice(info)));
                hub->postUSBConnect();
            }
        });
        hub->scheduler()->schedule(1000, [hub, info, answered, switchReports] {
            if (*answered)
                return;
            hub->removeEntries(ownCard(info.id, D::S_Plinket));
            hub->appendEntry(hub->makeEntry(D::S_Plinket, hub->makeGamepadDevice(info), GM::none,
                                            ConnectionType::wireless));
            hub->appendEntry(hub->makeEntry(D::S_PlinketReceiver, hub->makeGamepadDevice(info)));
            switchReports();
            hub->postUSBConnect();
        }, hub);
        return;
    }
}

} // namespace

QByteArray DeviceIdentifier::pidQuery()
{
    return GamepadHeader::commandBytes(0x0008, 0, 4, 4);
}

void DeviceIdentifier::deviceConnected(const HidDeviceInfo &info)
{
    // The keyboard object is made first; rows that do not use it drop it.
    const auto K = m_hub.makePavlinKBDevice(info);
    if (steps1to7(info, K))
        return;
    if (info.productId >= 0x2028 && info.productId <= 0x208F)
        tableC(info, K);
    else
        tableB(info, K);
}

bool DeviceIdentifier::steps1to7(const HidDeviceInfo &info, const std::shared_ptr<PavlinKBDevice> &K)
{
    const Ctx c{m_hub, info};
    const quint16 pid = info.productId;
    const int size = info.reportSize;
    if (pid == 0x2076 && size == 0) {
        c.setKind(D::S_QuessaMouse);
        c.add(D::S_QuessaMouse, K);
        // Back from its bootloader during an update: the home page is not
        // told (it would close the update page and clear the update flag);
        // the update's end reloads it.
        if (!KSaveKeyData::shared().isUpdateStatus)
            c.post();
        return true;
    }
    if ((pid == 0x2086 || pid == 0x2087) && size == 0) {
        c.keepKeyboard(K);
        return true;
    }
    if (pid == 0x2075 && size == 0) {
        c.setKind(D::S_QuessaMouseDongle);
        c.add(D::S_QuessaMouseDongle, K);
        c.post();
        return true;
    }
    if (size < 31) {
        if (pid == 0x3021) {
            const auto g = c.G();
            Ctx::takeControllerWhereFree(m_hub, g);
            c.setControllerKind(D::S_OrletJoyStick);
            c.add(D::S_OrletJoyStick, g, GM::dinputMode);
            c.post();
        }
        return true;
    }
    if (pid == 0x2062) {
        const auto g = c.G();
        c.keepG2();
        c.setControllerKind(D::S_PlinketPro);
        c.armWrite(C::customHidReportDataSwitchCmd, QByteArray(1, '\0'));
        c.add(D::S_PlinketPro, g);
        c.post();
        return true;
    }
    if (pid == 0x2089 && size == 64) {
        c.setControllerKind(D::S_Fenlow);
        c.add(D::S_Fenlow, c.G());
        c.post();
        return true;
    }
    if (pid == 0x2019 && info.vendorId == AppConfig::nintendoVendorId) {
        c.keepG2();
        c.setControllerKind(D::None);
        HIDManager *hub = &m_hub;
        const std::shared_ptr<GamepadDevice> own = c.own();
        m_hub.bootManager().queryBootDevice(own.get(), [hub, info, own](std::optional<DeviceType> type) {
            if (!type)
                return; // no answer: nothing to register
            if (*type == D::S_Orlet) {
                AllDeviceModel e = hub->makeEntry(D::S_Orlet, hub->makeGamepadDevice(info), GM::switchMode);
                e.version = hub->bootManager().Version;
                e.beta = hub->bootManager().beta;
                hub->appendEntry(e);
                hub->postUSBConnect();
            }
            if (!own->isRemoved()) {
                own->cancelPendingRequest();
                own->sendShortReport(QByteArray::fromHex("010C00000000000000003001"), false, false);
            }
        });
        return true;
    }
    if (pid == 0x2009 && info.vendorId == AppConfig::nintendoVendorId) {
        c.keepG2();
        c.setControllerKind(D::None);
        m_hub.needStop = true;
        c.armWrite(C::customGETWORKMODE);
        c.later(10, C::customGETWORKMODE);
        c.later(20, C::customReadSlotDataCmd);
        return true;
    }
    if (pid == 0x2076 && size == 64) {
        c.setKind(D::S_QuessaMouse);
        c.add(D::S_QuessaMouse, K);
        if (!KSaveKeyData::shared().isUpdateStatus)
            c.post();
        return true;
    }
    return false;
}

bool DeviceIdentifier::tableC(const HidDeviceInfo &info, const std::shared_ptr<PavlinKBDevice> &K)
{
    const Ctx c{m_hub, info};
    const quint16 pid = info.productId;
    const bool is64 = info.reportSize == 64;
    HIDManager *hub = &m_hub;
    if (const std::optional<bool> applied = applySimpleTable(kTableC, c, K))
        return *applied;
    switch (pid) {
    case 0x2028:
        // One card per Pavlin: this device's own, one of a device gone, and
        // the card of the keyboard behind the receiver (the keyboard on its
        // cable now; the receiver is not asked while one is) make way; a
        // second Pavlin on its cable keeps its own.
        m_hub.removeEntries([id = info.id](const AllDeviceModel &e) {
            return e.device == D::PavlinKeyBoard
                   && (HIDManager::entryDeviceId(e) == id || HIDManager::entryDeviceGone(e)
                       || e.connectionType == ConnectionType::wireless);
        });
        m_hub.isUSBConnected = true;
        c.keepKeyboard(K);
        c.setKind(D::PavlinKeyBoard);
        c.add(D::PavlinKeyBoard, K, GM::dinputMode);
        c.post();
        return true;
    case 0x202E:
        c.add(D::PavlinKeyBoardReceiver, K, GM::dinputMode);
        c.post();
        c.setKind(D::PavlinKeyBoardReceiver);
        c.keepKeyboard(K);
        m_hub.addPavlinReceiver(K);
        // This receiver's link answers act on the keyboard behind it alone:
        // another receiver's keyboard and a Pavlin on its cable keep their
        // cards.
        m_hub.identifyAnswers(info.id).pavlinReceiverLink = [hub, K](bool present) {
            const qint32 receiver = K->deviceId();
            hub->noteKeyboardLinkedBehind(receiver, present);
            const auto linked = [receiver](const AllDeviceModel &e) {
                return e.device == D::PavlinKeyBoard && e.connectionType == ConnectionType::wireless
                    && HIDManager::entryDeviceId(e) == receiver;
            };
            // A Pavlin on its cable is the one keyboard shown for a Pavlin
            // (the receivers are not asked while it is there).
            const auto onCable = [](const AllDeviceModel &e) {
                return e.device == D::PavlinKeyBoard && e.connectionType != ConnectionType::wireless;
            };
            if (present) {
                if (hub->hasEntry(linked) || hub->hasEntry(onCable))
                    return;
                hub->appendEntry(hub->makeEntry(D::PavlinKeyBoard, K, GM::dinputMode, ConnectionType::wireless));
                hub->postUSBConnect();
            } else {
                if (!hub->hasEntry(linked))
                    return;
                hub->removeEntries(linked);
                hub->postUSBDisConnect();
                callSlot(hub->handlerUSBConnect, false);
            }
        };
        m_hub.startKeyboardAdapterPoll();
        return true;
    case 0x2049: {
        c.setKind(D::S_NorrowKeyBoardReceiver);
        c.add(D::S_NorrowKeyBoardReceiver, K, GM::dinputMode);
        c.post();
        // The link is asked of this receiver, whatever keyboard is shown.
        c.keepKeyboard(K);
        K->sendReportWithRetry(QByteArray::fromHex("81040B"));
        m_hub.identifyAnswers(info.id).norrowReceiverLink = [hub, K](bool present) {
            const qint32 receiver = K->deviceId();
            const auto linked = [receiver](const AllDeviceModel &e) {
                return e.device == D::S_NorrowKeyBoard && e.connectionType == ConnectionType::wireless
                    && HIDManager::entryDeviceId(e) == receiver;
            };
            if (present && hub->hasEntry(linked))
                return; // the keyboard behind the receiver is listed once
            if (present) {
                hub->appendEntry(hub->makeEntry(D::S_NorrowKeyBoard, K, GM::dinputMode, ConnectionType::wireless));
                Ctx::setLinkedKind(*hub, receiver, D::S_NorrowKeyBoard);
            } else {
                hub->removeEntries(linked);
            }
            hub->postUSBConnect();
        };
        return true;
    }
    case 0x2060: {
        c.setKind(D::S_TamskKBAdapter);
        c.add(D::S_TamskKBAdapter, K);
        c.post();
        c.keepKeyboard(K);
        m_hub.identifyAnswers(info.id).tamskAdapterLink = [hub, K](int bits) {
            // The keyboard and mouse behind this adapter: another adapter's
            // keep their cards.
            const qint32 adapter = K->deviceId();
            hub->removeEntries([adapter](const AllDeviceModel &e) {
                return (e.device == D::S_TamskKB || e.device == D::S_TamskMouse)
                       && e.connectionType == ConnectionType::wireless && HIDManager::entryDeviceId(e) == adapter;
            });
            if (bits & 1) {
                hub->appendEntry(hub->makeEntry(D::S_TamskKB, K, GM::dinputMode, ConnectionType::wireless));
                Ctx::setLinkedKind(*hub, adapter, D::S_TamskKB);
            }
            if (bits & 2) {
                hub->appendEntry(hub->makeEntry(D::S_TamskMouse, K, GM::dinputMode, ConnectionType::wireless));
                Ctx::setLinkedKind(*hub, adapter, D::S_TamskMouse);
            }
            hub->postUSBConnect();
        };
        // The link is asked of this adapter, whatever keyboard is shown.
        QByteArray header(8, '\0');
        header[0] = 0x0B;
        K->sendKeyboardReportWithRetry(header, true);
        return true;
    }
    case 0x2064:
    case 0x2085: {
        if (pid == 0x2064 && !is64)
            return false;
        const auto g = c.G();
        c.keepG2();
        c.setControllerKind(D::S_PlinketProReceiver);
        c.add(D::S_PlinketProReceiver, g);
        c.post();
        c.own()->send(pidQuery(), true, true);
        return true;
    }
    case 0x206C: {
        if (KSaveKeyData::shared().isUpdateStatus) {
            c.keepG2();
            c.setControllerKind(D::S_BrindleReceiverBoot);
            return true;
        }
        const auto g = c.G();
        c.keepG2();
        c.setControllerKind(D::S_BrindleReceiverBoot);
        c.add(D::S_BrindleReceiverBoot, g);
        c.post();
        return true;
    }
    case 0x2084: {
        const auto g = c.G();
        c.keepG2();
        c.setControllerKind(D::S_Brindle);
        c.add(D::S_Brindle, g);
        c.own()->send(pidQuery(), true, true);
        c.post();
        return true;
    }
    default:
        return false;
    }
}

bool DeviceIdentifier::tableB(const HidDeviceInfo &info, const std::shared_ptr<PavlinKBDevice> &K)
{
    const Ctx c{m_hub, info};
    const quint16 pid = info.productId;
    const bool is64 = info.reportSize == 64;
    const QString name = info.productName;
    HIDManager *hub = &m_hub;
    if (const std::optional<bool> applied = applySimpleTable(kTableB, c, K))
        return *applied;
    switch (pid) {
    case 0x3026:
    case 0x3027: {
        // Handled as their table-C twins, with their own record.
        const quint16 twin = pid == 0x3026 ? 0x2028 : 0x202E;
        HidDeviceInfo as = info;
        as.productId = twin;
        DeviceIdentifier(m_hub).tableC(as, K);
        return true;
    }
    case 0x5205:
        if (!is64)
            return false;
        emit m_hub.mouseCableConnected();
        c.add(D::Mouse, m_hub.makeMouseDevice(info));
        c.post();
        return true;
    default:
        break;
    }
    if (!is64)
        return false;
    switch (pid) {
    case 0x600A: {
        const auto g = c.G();
        c.keepG2();
        c.setControllerKind(D::LundenReceiver);
        c.add(D::LundenReceiver, g);
        const qint32 receiverId = info.id;
        m_hub.identifyAnswers(info.id).keyAndJoy = [hub, info, receiverId](const QByteArray &payload) {
            if (!payloadByteIsNot9(payload))
                return;
            // One controller behind one receiver: a repeated reply adds no
            // second entry.
            if (hub->hasEntry([receiverId](const AllDeviceModel &e) {
                    return e.device == D::Lunden && HIDManager::entryDeviceId(e) == receiverId;
                }))
                return;
            hub->appendEntry(hub->makeEntry(D::Lunden, hub->makeGamepadDevice(info), GM::xinputMode,
                                            ConnectionType::wireless));
            hub->postUSBConnect();
        };
        m_hub.identifyAnswers(info.id).receiverStatus = [hub, info](bool present) {
            if (!present || hub->hasEntry([id = info.id](const AllDeviceModel &e) {
                    return e.device == D::Lunden && HIDManager::entryDeviceId(e) == id;
                }))
                return;
            hub->appendEntry(hub->makeEntry(D::Lunden, hub->makeGamepadDevice(info), GM::xinputMode,
                                            ConnectionType::wireless));
            hub->postUSBConnect();
        };
        c.own()->sendThrottledModeReport(C::customReadKeysAndJoyCmd);
        c.post();
        return true;
    }
    case 0x9028: {
        const auto g = c.G();
        c.keepG2();
        c.setControllerKind(D::S_WendleBleAdapter);
        // Asked of this adapter, whatever is connected when it is answered.
        const std::shared_ptr<GamepadDevice> adapter = c.own();
        m_hub.receiverManager().getVersion(adapter, [hub, g, adapter](const QString &version, const QString &) {
            if (version.contains(QLatin1String("1.08"))) {
                hub->appendEntry(hub->makeEntry(D::S_WendleBleAdapter, g));
                hub->postUSBConnect();
            } else if (adapter && !adapter->isRemoved()) {
                adapter->send(QByteArray::fromHex("00500100"), true, true);
            }
        });
        return true;
    }
    case 0x3109:
        // A card per receiver: a second receiver of the kind beside gets
        // its own; this one's card (or its card kept through its update)
        // is not made twice.
        if (name == QLatin1String("Kestrune Corvat Receiver")) {
            if (m_hub.hasEntry(ownCard(info.id, D::S_GassinReceiver)))
                return true;
            c.add(D::S_GassinReceiver, c.G(), GM::none, ConnectionType::wireless);
            c.post();
        } else if (name == QLatin1String("Kestrune Plinket Reciever")) {
            c.add(D::S_PlinketReceiver, c.G());
            c.post();
        } else if (name == QLatin1String("Kestrune Lunden Receiver")) {
            if (m_hub.hasEntry(ownCard(info.id, D::LundenReceiver)))
                return true;
            c.add(D::LundenReceiver, c.G());
            c.post();
        }
        return true;
    case 0x310A: {
        if (name.contains(QLatin1String("Kestrune Dravik Wired Controller"))) {
            c.add(D::CorvatWire, c.G());
            c.post();
            return true;
        }
        if (KSaveKeyData::shared().isUpdateStatus) {
            c.keepG2();
            return true;
        }
        c.keepG2();
        c.setControllerKind(D::None);
        m_hub.bootManager().queryBootPid(c.own().get(), true, [hub, info](std::optional<DeviceType> type) {
            if (!type)
                return;
            const auto add = [&](D t) {
                hub->appendEntry(hub->makeEntry(t, hub->makeGamepadDevice(info)));
                hub->postUSBConnect();
            };
            if (*type == D::CorvatWireless) {
                if (info.productName.contains(QLatin1String("Kestrune Dravik Wireless")))
                    add(D::CorvatWireless);
            } else if (*type == D::CorvatWire || *type == D::CorvatWirelessReceiver) {
                add(*type);
            }
        });
        return true;
    }
    case 0x310B:
        row310B(c);
        return true;
    case 0x3208: {
        c.keepG2();
        if (KSaveKeyData::shared().isUpdateStatus)
            return true;
        c.setControllerKind(D::None);
        m_hub.bootManager().queryBootPid(c.own().get(), false, [hub, info](std::optional<DeviceType> type) {
            if (!type)
                return;
            struct Out {
                D entry;
                GM platform;
                bool g2;
                bool version;
            };
            std::optional<Out> out;
            switch (*type) {
            case D::LundenReceiverBoot: out = Out{D::LundenReceiverBoot, GM::none, true, false}; break;
            case D::ObrinReceiver: out = Out{D::ObrinReceiver, GM::unKnown, false, false}; break;
            case D::CorvatBoot: out = Out{D::CorvatBoot, GM::none, false, true}; break;
            case D::HarnelBlue: out = Out{D::HarnelBlue, GM::none, false, false}; break;
            case D::CorvatWireless:
                out = Out{info.productName.contains(QLatin1String("Boot")) ? D::CorvatWirelessBoot : D::CorvatWireless,
                          GM::none, false, false};
                break;
            case D::S_GassinReceiver: out = Out{D::S_GassinReceiver, GM::none, true, false}; break;
            case D::OmbrelReceiver: out = Out{D::OmbrelReceiver, GM::unKnown, false, false}; break;
            case D::Merrow: out = Out{D::Merrow, GM::none, false, false}; break;
            case D::S_PlinketReceiverBoot: out = Out{D::S_PlinketReceiverBoot, GM::none, false, false}; break;
            case D::S_PlinketBoot: out = Out{D::S_PlinketBoot, GM::none, false, false}; break;
            case D::S_WendleBleAdapterBoot: out = Out{D::S_WendleBleAdapterBoot, GM::unKnown, false, false}; break;
            case D::MerrowXbox: out = Out{D::MerrowXbox, GM::none, false, false}; break;
            case D::LundenBoot: out = Out{D::LundenBoot, GM::unKnown, false, false}; break;
            case D::S_GassinBoot: out = Out{D::S_GassinBoot, GM::unKnown, true, false}; break;
            case D::S_Orlet: out = Out{D::S_OrletBoot, GM::none, false, true}; break;
            case D::S_OrletJoyStickBoot: out = Out{D::S_OrletJoyStickBoot, GM::dinputMode, true, false}; break;
            default: break;
            }
            if (!out)
                return;
            AllDeviceModel e = hub->makeEntry(out->entry, hub->makeGamepadDevice(info), out->platform);
            if (out->version) {
                e.version = hub->bootManager().Version;
                e.beta = hub->bootManager().beta;
            }
            hub->appendEntry(e);
            if (out->g2)
                Ctx::takeControllerWhereFree(*hub, hub->makeGamepadDevice(info));
            hub->postUSBConnect();
        });
        return true;
    }
    case 0x6009:
        c.keepG2();
        c.setControllerKind(D::Lunden);
        c.armWrite(C::customHidReportDataSwitchCmd, QByteArray(1, '\0'));
        m_hub.expectWorkModeAnswer(info.id, [hub, info](int mode) {
            // The platform is this Lunden's, kept with its entry; it is the
            // one shown only while this Lunden is the hub's controller.
            GM platform = GM::switchMode;
            if (mode == 5)
                platform = GM::xinputMode;
            else if (mode == 1)
                platform = GM::dinputMode;
            if (platform != GM::switchMode && Ctx::holdsControllerSlot(*hub, info.id))
                GamepadManager::shared().currentPlatform = platform;
            // One card per Lunden: a repeated answer adds none, nor does a
            // Lunden back from its restart while its card is kept through
            // an update.
            if (!hub->hasEntry([id = info.id](const AllDeviceModel &e) {
                    return e.device == D::Lunden && e.connectionType == ConnectionType::usb
                        && (HIDManager::entryDeviceId(e) == id || HIDManager::entryDeviceGone(e));
                }))
                hub->appendEntry(hub->makeEntry(D::Lunden, hub->makeGamepadDevice(info), platform));
            hub->postUSBConnect();
        });
        c.later(300, C::customGETWORKMODE);
        return true;
    case 0x600F:
        removeOwnGassinCards(c);
        c.add(D::S_Gassin, c.G(), GM::unKnown);
        c.post();
        return true;
    case 0x6011:
        if (name == QLatin1String("Kestrune Corvat Receiver")) {
            c.add(D::S_GassinReceiver, c.G(), GM::unKnown);
        } else {
            removeOwnGassinCards(c);
            c.add(D::S_Gassin, c.G(), GM::unKnown, ConnectionType::wireless);
        }
        c.post();
        return true;
    default:
        return false;
    }
}
