// A controller plugged while another controller's card is shown: its
// identification speaks to its own device only and leaves the shown one
// connected, with its kind and its platform. Two controllers of one model
// each have a card of their own, which goes with its device alone.

#include "HubFixture.h"

#include "device/GamepadDevice.h"
#include "emulator/EmulatedHubDevices.h"
#include "emulator/EmulatedKeyboard.h"

#include <algorithm>

namespace {

using D = DeviceType;
using GM = GamepadMode;

// The work-mode answer of a Lunden (byte 14 carries the mode).
QByteArray workModeReply(quint8 mode)
{
    QByteArray reply = EmulatedGamepadController::makeReply(2, 4, 0x105, {});
    reply[14] = char(mode);
    return reply;
}

class IdentifyBeside : public HubTest
{
protected:
    // A Lunden in work mode 1 identified and its card shown, as the home
    // page shows it: the hub's controller is its entry's object, the kind
    // and platform shown are its own. Nothing it was sent so far is kept.
    EmulatedGamepadController *showFirstLunden()
    {
        auto *first = plug(std::make_unique<EmulatedGamepadController>(record(0x6009)));
        first->reply(workModeReply(1));
        scheduler.advance(1000);
        EXPECT_EQ(kinds(), QList<D>{D::Lunden});
        showCard(0);
        first->clearRecorded();
        return first;
    }
    void showCard(int index)
    {
        const AllDeviceModel e = KDeviceManager::shared().devices.at(index);
        hub.connectedGamepadDevice = hub.entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data());
        setKind(e.device);
        GamepadManager::shared().currentPlatform = e.platform;
    }
    QList<qint32> cardsOf(D type) const
    {
        QList<qint32> ids;
        for (const auto &e : KDeviceManager::shared().devices)
            if (e.device == type)
                ids << HIDManager::entryDeviceId(e);
        return ids;
    }
};

// Every controller row that speaks to the device it identifies, plugged
// while a Lunden's card is shown.
TEST_F(IdentifyBeside, AControllerPluggedBesideTheShownOneIsAskedOnItsOwnDevice)
{
    const quint16 nin = AppConfig::nintendoVendorId;
    struct Row {
        const char *what;
        HidDeviceInfo info;
        // What the device answers, once plugged (nothing when empty).
        QByteArray answer;
        // Whether its identification asks it anything.
        bool asks = true;
    };
    const QList<Row> rows = {
        {"a second Lunden", record(0x6009), workModeReply(5)},
        {"a PlinketPro", record(0x2062), {}},
        {"a console-style controller (0x2009)", record(0x2009, 64, {}, nin), {}},
        {"a console-style controller (0x2019)", record(0x2019, 64, {}, nin), {}},
        {"a Lunden receiver (0x600A)", record(0x600A), {}},
        {"a Lunden receiver (0x310B)", record(0x310B, 64, QStringLiteral("Kestrune Lunden Receiver")), {}},
        {"a Corvat adapter", record(0x310B, 64, QStringLiteral("Kestrune Corvat Wireless Controller for PC")), {}},
        {"a Corvat receiver", record(0x310B, 64, QStringLiteral("Kestrune Corvat Receiver")), {}},
        {"an S_Gassin on its cable", record(0x310B, 64, QStringLiteral("Kestrune Corvat Controller")), {}},
        {"a Plinket", record(0x310B, 64, QStringLiteral("Kestrune Plinket Controller")), {}},
        {"a PlinketPro receiver", record(0x2064), {}},
        {"a Brindle", record(0x2084), {}},
        {"a bootloader", record(0x3208), {}},
        {"a Dravik", record(0x310A, 64, QStringLiteral("Kestrune Dravik Wireless")), {}},
        {"a Wendle adapter", record(0x9028), {}},
        {"an Ilvane Plus", record(0x2066), {}, false},
        {"an Orlet joystick", record(0x3021, 20), {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        KDeviceManager::shared().setDevices({});
        EmulatedGamepadController *first = showFirstLunden();
        const std::shared_ptr<GamepadDevice> shown = hub.connectedGamepadDevice;
        ASSERT_TRUE(shown);

        auto *second = plug(std::make_unique<EmulatedGamepadController>(row.info));
        if (!row.answer.isEmpty())
            second->reply(row.answer);
        scheduler.advance(1500);

        EXPECT_EQ(hub.connectedGamepadDevice, shown) << "the shown controller stays the hub's";
        EXPECT_EQ(kind(), D::Lunden) << "the kind shown stays";
        EXPECT_EQ(GamepadManager::shared().currentPlatform, GM::dinputMode) << "the platform shown stays";
        EXPECT_TRUE(first->outputReports().isEmpty())
            << "the shown controller was sent " << first->outputReports().size() << " reports, the first "
            << first->outputReports().value(0).left(8).toHex(' ').toStdString();
        EXPECT_EQ(!second->outputReports().isEmpty(), row.asks) << "the plugged device was asked";

        unplug(second);
        unplug(first);
        PavlinKeyboardResponseWait::cancel();
    }
}

// The second Lunden's card keeps the platform its own answer named, the
// first's its own; showing each card gives its own platform.
TEST_F(IdentifyBeside, EachLundenKeepsItsOwnPlatformWithItsCard)
{
    EmulatedGamepadController *first = showFirstLunden();
    auto *second = plug(std::make_unique<EmulatedGamepadController>(record(0x6009)));
    second->reply(workModeReply(5));
    scheduler.advance(1000);
    ASSERT_EQ(cardsOf(D::Lunden), (QList<qint32>{first->info().id, second->info().id}));
    EXPECT_EQ(KDeviceManager::shared().devices.at(0).platform, GM::dinputMode);
    EXPECT_EQ(KDeviceManager::shared().devices.at(1).platform, GM::xinputMode);
    EXPECT_EQ(GamepadManager::shared().currentPlatform, GM::dinputMode);
}

// Two controllers of one model plugged side by side (on their cables, or
// one behind its receiver), two receivers or adapters of one kind (each
// with the controller linked to it), or a receiver beside a controller on
// its own device: a card each, made of its own device; either one
// unplugged takes its own cards only.
TEST_F(IdentifyBeside, TwoControllersOfOneModelHaveACardEach)
{
    QByteArray linkedKeys(40, '\0');
    linkedKeys[22] = 1; // not 9: a controller is linked
    const QByteArray keysLinked = EmulatedGamepadController::makeReply(2, 4, 3, linkedKeys);
    const QString corvatReceiver = QStringLiteral("Kestrune Corvat Receiver");
    const QString corvatAdapter = QStringLiteral("Kestrune Corvat Wireless Controller for PC");
    const QString plinket = QStringLiteral("Kestrune Plinket Controller");
    struct Device {
        HidDeviceInfo info;
        // The cards made of it.
        QList<D> kinds;
        // What it answers once plugged (nothing when empty).
        QByteArray answer = {};
        // The product id it answers to the product-id query (0: the
        // emulator's own).
        quint16 pid = 0;
        // A controller is linked to it: its key-and-stick answer, and an
        // adapter's link answer, say so.
        bool linked = false;
    };
    struct Row {
        const char *what;
        Device first;
        Device second;
    };
    const QList<Row> rows = {
        {"two Lundens", {record(0x6009), {D::Lunden}, workModeReply(1)}, {record(0x6009), {D::Lunden}, workModeReply(5)}},
        {"a Lunden on its cable and one behind its receiver",
         {record(0x600A), {D::LundenReceiver, D::Lunden}, keysLinked}, {record(0x6009), {D::Lunden}, workModeReply(5)}},
        {"two S_Gassins (0x600F)", {record(0x600F), {D::S_Gassin}}, {record(0x600F), {D::S_Gassin}}},
        {"two S_Gassins (0x6011)", {record(0x6011), {D::S_Gassin}}, {record(0x6011), {D::S_Gassin}}},
        {"two S_Gassins on their cables (0x310B)",
         {record(0x310B, 64, QStringLiteral("Kestrune Corvat Controller")), {D::S_Gassin}},
         {record(0x310B, 64, QStringLiteral("Kestrune Corvat Controller")), {D::S_Gassin}}},
        {"two Lunden receivers (0x600A)", {record(0x600A), {D::LundenReceiver}}, {record(0x600A), {D::LundenReceiver}}},
        {"two Lunden receivers (0x3109)",
         {record(0x3109, 64, QStringLiteral("Kestrune Lunden Receiver")), {D::LundenReceiver}},
         {record(0x3109, 64, QStringLiteral("Kestrune Lunden Receiver")), {D::LundenReceiver}}},
        {"two Corvat receivers (0x3109)", {record(0x3109, 64, corvatReceiver), {D::S_GassinReceiver}},
         {record(0x3109, 64, corvatReceiver), {D::S_GassinReceiver}}},
        {"two Corvat receivers (0x6011)", {record(0x6011, 64, corvatReceiver), {D::S_GassinReceiver}},
         {record(0x6011, 64, corvatReceiver), {D::S_GassinReceiver}}},
        {"two Corvat receivers (0x310B)", {record(0x310B, 64, corvatReceiver), {D::S_GassinReceiver}},
         {record(0x310B, 64, corvatReceiver), {D::S_GassinReceiver}}},
        {"two Corvat receivers (0x310B), an S_Gassin linked to each",
         {record(0x310B, 64, corvatReceiver), {D::S_Gassin, D::S_GassinReceiver}, {}, 0, true},
         {record(0x310B, 64, corvatReceiver), {D::S_Gassin, D::S_GassinReceiver}, {}, 0, true}},
        {"a Corvat receiver (0x310B) with its S_Gassin linked, an S_Gassin of its own (0x6011)",
         {record(0x310B, 64, corvatReceiver), {D::S_Gassin, D::S_GassinReceiver}, {}, 0, true},
         {record(0x6011), {D::S_Gassin}}},
        {"two Corvat adapters, a Corvat linked to each",
         {record(0x310B, 64, corvatAdapter), {D::Corvat, D::CorvatReceiver}, {}, 0x6013, true},
         {record(0x310B, 64, corvatAdapter), {D::Corvat, D::CorvatReceiver}, {}, 0x6013, true}},
        {"two Plinket receivers (0x3109)",
         {record(0x3109, 64, QStringLiteral("Kestrune Plinket Reciever")), {D::S_PlinketReceiver}},
         {record(0x3109, 64, QStringLiteral("Kestrune Plinket Reciever")), {D::S_PlinketReceiver}}},
        {"two Plinket receivers (0x310B)", {record(0x310B, 64, plinket), {D::S_PlinketReceiver}, {}, 0x600C},
         {record(0x310B, 64, plinket), {D::S_PlinketReceiver}, {}, 0x600C}},
        {"two Plinkets (0x310B)", {record(0x310B, 64, plinket), {D::S_Plinket}, {}, 0x600B},
         {record(0x310B, 64, plinket), {D::S_Plinket}, {}, 0x600B}},
        {"a Plinket (0x310B) beside a Plinket receiver (0x310B)",
         {record(0x310B, 64, plinket), {D::S_Plinket}, {}, 0x600B},
         {record(0x310B, 64, plinket), {D::S_PlinketReceiver}, {}, 0x600C}},
        {"a Plinket (0x600B) beside a Plinket receiver (0x600C)", {record(0x600B), {D::S_Plinket}},
         {record(0x600C), {D::S_PlinketReceiver}}},
    };
    const auto plugDevice = [this, &linkedKeys](const Device &d) {
        auto made = std::make_unique<EmulatedGamepadController>(d.info);
        if (d.pid)
            made->setAnswerPid(d.pid);
        if (d.linked) {
            made->setPayload(0x0003, linkedKeys);
            made->setPayload(0x0120, hexBytes("01"));
        }
        auto *device = plug(std::move(made));
        if (!d.answer.isEmpty())
            device->reply(d.answer);
        scheduler.advance(2000); // its identification, and an adapter's link poll
        return device;
    };
    // The cards of every kind the row names, as (kind, device) pairs.
    const auto cardsOfRow = [](const Row &row) {
        QList<std::pair<D, qint32>> cards;
        for (const auto &e : KDeviceManager::shared().devices)
            if (row.first.kinds.contains(e.device) || row.second.kinds.contains(e.device))
                cards.append({e.device, HIDManager::entryDeviceId(e)});
        std::sort(cards.begin(), cards.end());
        return cards;
    };
    const auto cardsOfDevices = [](const QList<std::pair<const Device *, qint32>> &devices) {
        QList<std::pair<D, qint32>> cards;
        for (const auto &[d, id] : devices)
            for (D kind : d->kinds)
                cards.append({kind, id});
        std::sort(cards.begin(), cards.end());
        return cards;
    };
    for (const bool firstLeaves : {true, false}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.what) + (firstLeaves ? ", the first unplugged" : ", the second unplugged"));
            KDeviceManager::shared().setDevices({});
            auto *a = plugDevice(row.first);
            auto *b = plugDevice(row.second);
            EXPECT_EQ(cardsOfRow(row), cardsOfDevices({{&row.first, a->info().id}, {&row.second, b->info().id}}));

            EmulatedGamepadController *leaving = firstLeaves ? a : b;
            EmulatedGamepadController *staying = firstLeaves ? b : a;
            const Device &stays = firstLeaves ? row.second : row.first;
            unplug(leaving);
            EXPECT_EQ(cardsOfRow(row), cardsOfDevices({{&stays, staying->info().id}}));
            unplug(staying);
            EXPECT_TRUE(cardsOfRow(row).isEmpty());
            PavlinKeyboardResponseWait::cancel();
        }
    }
}

// A Corvat adapter beside a Corvat on its cable: the adapter's link
// answers add and take the adapter's Corvat card only.
TEST_F(IdentifyBeside, ACorvatAdaptersLinkTakesOnlyItsOwnCard)
{
    const HidDeviceInfo info = record(0x310B, 64, QStringLiteral("Kestrune Corvat Wireless Controller for PC"));
    auto corvat = std::make_unique<EmulatedGamepadController>(info);
    corvat->setAnswerPid(0x6012);
    auto *wired = plug(std::move(corvat));
    scheduler.advance(1000);
    ASSERT_EQ(cardsOf(D::Corvat), QList<qint32>{wired->info().id});

    auto receiver = std::make_unique<EmulatedGamepadController>(info);
    receiver->setAnswerPid(0x6013);
    auto *adapter = plug(std::move(receiver));
    scheduler.advance(1000);
    adapter->setPayload(0x120, hexBytes("01"));
    scheduler.advance(2000);
    EXPECT_EQ(cardsOf(D::Corvat), (QList<qint32>{wired->info().id, adapter->info().id}));
    adapter->setPayload(0x120, hexBytes("00"));
    scheduler.advance(2000);
    EXPECT_EQ(cardsOf(D::Corvat), QList<qint32>{wired->info().id}) << "the Corvat on its cable keeps its card";

    // The link is asked of the adapter whichever card is shown.
    showCard(0);
    wired->clearRecorded();
    const qsizetype asked = adapter->commands().count(0x120);
    scheduler.advance(3000);
    EXPECT_TRUE(wired->outputReports().isEmpty()) << "the Corvat shown was polled";
    EXPECT_GT(adapter->commands().count(0x120), asked);
}

// Whether a Corvat is behind an adapter with its link up is each device's
// own: two adapters, one linked and one not, beside a Corvat on its
// cable, with a Corvat card shown. Only the linked adapter's requests go
// through to its Corvat (packet kind 06); the other adapter's and the
// cable Corvat's stay kind 05, whichever link answered last. An adapter
// unplugged takes its link with it.
TEST_F(IdentifyBeside, EachCorvatAdaptersLinkIsItsOwn)
{
    const HidDeviceInfo info = record(0x310B, 64, QStringLiteral("Kestrune Corvat Wireless Controller for PC"));
    const auto plugCorvat = [&](quint16 pid, const char *link) {
        auto made = std::make_unique<EmulatedGamepadController>(info);
        made->setAnswerPid(pid);
        if (link)
            made->setPayload(0x120, hexBytes(link));
        auto *device = plug(std::move(made));
        scheduler.advance(1000);
        return device;
    };
    auto *wired = plugCorvat(0x6012, nullptr);
    auto *linked = plugCorvat(0x6013, "01");
    auto *unlinked = plugCorvat(0x6013, "00");
    scheduler.advance(3000); // each adapter's link asked and answered, more than once
    ASSERT_EQ(cardsOf(D::Corvat), (QList<qint32>{wired->info().id, linked->info().id}));
    ASSERT_EQ(cardsOf(D::CorvatReceiver), (QList<qint32>{linked->info().id, unlinked->info().id}));
    showCard(0);
    ASSERT_EQ(kind(), D::Corvat);

    // The packet kind of a request sent on each device.
    const auto packetKind = [this](EmulatedGamepadController *device) -> int {
        device->clearRecorded();
        const auto object = hub.makeGamepadDevice(device->info());
        GamepadHeader h{};
        h.cmd = 0x0003;
        if (!object->writeCustomPacket(h, {}) || device->outputReports().isEmpty())
            return -1;
        return quint8(device->outputReports().last().at(1));
    };
    struct Row {
        const char *what;
        EmulatedGamepadController *device;
        int kind;
    };
    for (const Row &row : {Row{"the Corvat on its cable", wired, 0x05}, Row{"the linked adapter", linked, 0x06},
                           Row{"the adapter without its Corvat", unlinked, 0x05}}) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(packetKind(row.device), row.kind);
    }

    // The linked adapter leaves: the others' links are as they were; the
    // second adapter's Corvat links and goes through it.
    unplug(linked);
    EXPECT_EQ(packetKind(wired), 0x05);
    EXPECT_EQ(packetKind(unlinked), 0x05);
    unlinked->setPayload(0x120, hexBytes("01"));
    scheduler.advance(2000);
    EXPECT_EQ(cardsOf(D::Corvat), (QList<qint32>{wired->info().id, unlinked->info().id}));
    EXPECT_EQ(packetKind(unlinked), 0x06);
    EXPECT_EQ(packetKind(wired), 0x05);
}

// A keyboard plugged while another keyboard's card is shown: its
// identification (and the receiver's link poll after it) speaks to its own
// device and leaves the shown keyboard the hub's, with its kind and its
// card. Two Pavlins on their cables have a card each, which goes with its
// device alone.
class KeyboardBeside : public HubTest
{
protected:
    // The keyboard `info` identified and its card shown, as the home page
    // shows it. Nothing it was sent so far is kept.
    EmulatedKeyboard *showKeyboard(const HidDeviceInfo &info)
    {
        auto *shown = plug(std::make_unique<EmulatedKeyboard>(info));
        scheduler.advance(1000);
        const AllDeviceModel e = KDeviceManager::shared().devices.value(0);
        EXPECT_EQ(HIDManager::entryDeviceId(e), shown->info().id);
        hub.connectedPavlinKBDevice = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
        setKind(e.device);
        shown->clearRecorded();
        return shown;
    }
    static QList<qint32> cardsOf(D type)
    {
        QList<qint32> ids;
        for (const auto &e : KDeviceManager::shared().devices)
            if (e.device == type)
                ids << HIDManager::entryDeviceId(e);
        return ids;
    }
};

TEST_F(KeyboardBeside, AKeyboardPluggedBesideTheShownOneLeavesItShown)
{
    struct Shown {
        const char *what;
        HidDeviceInfo info;
        D kind;
    };
    const QList<Shown> shownKeyboards = {
        {"a Pavlin's card", record(0x2028), D::PavlinKeyBoard},
        {"an SNorrow's card", record(0x203A), D::S_NorrowKeyBoard},
    };
    struct Row {
        const char *what;
        HidDeviceInfo info;
        // Whether its identification (or its link poll) asks it anything.
        bool asks;
        // A receiver with its keyboard linked: the link query says so and
        // the keyboard is listed.
        bool linked = false;
        // The adapter's own link answer, sent once it is plugged.
        QByteArray linkAnswer = {};
    };
    const QList<Row> rows = {
        {"a Pavlin on its cable", record(0x2028), false},
        {"a Pavlin on its cable (0x3026)", record(0x3026), false},
        {"a Pavlin receiver, its keyboard linked", record(0x202E), true, true},
        {"an SNorrow receiver, its keyboard linked", record(0x2049), true, true},
        {"a Tamsk adapter, its keyboard and mouse linked", record(0x2060), true, false,
         hexBytes("03 60 20")},
        {"a keyboard's second interface (0x2086)", record(0x2086, 0), false},
        {"a keyboard's second interface (0x2087)", record(0x2087, 0), false},
        {"an SNorrow on its cable", record(0x203A), false},
        {"a Tamsk keyboard on its cable", record(0x205A), false},
        {"a QuessaMouse", record(0x2076), false},
    };
    for (const Shown &s : shownKeyboards) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.what) + " beside " + s.what);
            KDeviceManager::shared().setDevices({});
            EmulatedKeyboard *first = showKeyboard(s.info);
            const std::shared_ptr<PavlinKBDevice> shown = hub.connectedPavlinKBDevice;
            ASSERT_TRUE(shown);
            ASSERT_EQ(kind(), s.kind);

            auto plugged = std::make_unique<EmulatedKeyboard>(row.info);
            plugged->setKeyboardLinked(row.linked);
            if (!row.linkAnswer.isEmpty())
                plugged->ignoreCommand(0x0B); // it answers in its own form below
            auto *second = plug(std::move(plugged));
            if (!row.linkAnswer.isEmpty())
                second->reply(EmulatedKeyboard::makeReply(3, 0x0B, row.linkAnswer));
            scheduler.advance(3000); // the link poll, its answer, and the cards it adds

            EXPECT_EQ(hub.connectedPavlinKBDevice, shown) << "the shown keyboard stays the hub's";
            EXPECT_EQ(kind(), s.kind) << "the kind shown stays";
            EXPECT_TRUE(cardsOf(s.kind).contains(first->info().id)) << "the shown keyboard keeps its card";
            EXPECT_TRUE(first->outputReports().isEmpty())
                << "the shown keyboard was sent " << first->outputReports().size() << " reports, the first "
                << first->outputReports().value(0).left(8).toHex(' ').toStdString();
            // The Pavlin receiver is not asked while a Pavlin is on its
            // cable: that is the keyboard it would report.
            const bool asks = row.asks && !(s.kind == D::PavlinKeyBoard && row.info.productId == 0x202E);
            EXPECT_EQ(!second->outputReports().isEmpty(), asks) << "the plugged device was asked";
            if (asks && (row.linked || !row.linkAnswer.isEmpty()))
                EXPECT_GT(KDeviceManager::shared().devices.size(), 2) << "the linked device is listed";
            if (!row.linkAnswer.isEmpty())
                EXPECT_EQ(second->outputReports().size(), 1) << "answered at once, its link query is not sent again";

            unplug(second);
            EXPECT_TRUE(cardsOf(s.kind).contains(first->info().id))
                << "the shown keyboard keeps its card when the device beside leaves";
            unplug(first);
            PavlinKeyboardResponseWait::cancel();
        }
    }
}

// Two receivers (or adapters) of one kind side by side, the keyboard (and
// the Tamsk adapter's mouse) linked behind one of them and the other with
// its own linked or with nothing behind it: a card each for what is behind
// a receiver, made of its own device. When the one tells its keyboard gone,
// then back, its own cards go and come; the other's stay as they were (the
// same objects, listed once, or none), the other is sent nothing that
// changes what it holds, and whether a keyboard is linked behind it stays
// its own. One unplugged takes only its own cards. The Pavlin receivers
// tell their link when the poll asks each of them; the others tell it
// unasked.
TEST_F(KeyboardBeside, EachReceiversLinkActsOnItsOwnCardsAlone)
{
    struct Row {
        const char *what;
        quint16 pid;
        // The cards of what is linked behind each.
        QList<D> behind;
        bool polled;
    };
    const QList<Row> rows = {
        {"two Pavlin receivers", 0x202E, {D::PavlinKeyBoard}, true},
        {"two SNorrow receivers", 0x2049, {D::S_NorrowKeyBoard}, false},
        {"two Tamsk adapters", 0x2060, {D::S_TamskKB, D::S_TamskMouse}, false},
    };
    const auto plugReceiver = [this](quint16 pid, bool linked) {
        auto receiver = std::make_unique<EmulatedKeyboard>(record(pid));
        receiver->setKeyboardLinked(linked);
        receiver->setMouseLinked(linked);
        return plug(std::move(receiver));
    };
    const auto cardObject = [](D type, qint32 id) -> const QObject * {
        for (const auto &e : KDeviceManager::shared().devices)
            if (e.device == type && HIDManager::entryDeviceId(e) == id)
                return e.connectedPavlinDevice.data();
        return nullptr;
    };
    const auto sorted = [](QList<qint32> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    for (const bool otherLinked : {true, false}) {
        for (const bool firstChanges : {true, false}) {
            for (const Row &row : rows) {
                SCOPED_TRACE(std::string(row.what) + (firstChanges ? ", the first one's link changes" : ", the second one's")
                             + (otherLinked ? ", the other's keyboard linked" : ", nothing behind the other"));
                KDeviceManager::shared().setDevices({});
                EmulatedKeyboard *a = plugReceiver(row.pid, firstChanges || otherLinked);
                EmulatedKeyboard *b = plugReceiver(row.pid, !firstChanges || otherLinked);
                scheduler.advance(3000);
                EmulatedKeyboard *changing = firstChanges ? a : b;
                EmulatedKeyboard *other = firstChanges ? b : a;
                const auto expected = [&](bool changingLinked) {
                    QList<qint32> ids;
                    if (changingLinked)
                        ids << changing->info().id;
                    if (otherLinked)
                        ids << other->info().id;
                    return sorted(ids);
                };
                for (const D type : row.behind)
                    EXPECT_EQ(sorted(cardsOf(type)), expected(true)) << deviceTypeName(type).toStdString();

                QList<const QObject *> othersCards;
                for (const D type : row.behind)
                    othersCards << cardObject(type, other->info().id);
                other->clearRecorded();
                const auto tell = [&](bool linked) {
                    changing->setKeyboardLinked(linked);
                    changing->setMouseLinked(linked);
                    if (!row.polled)
                        changing->reply(changing->linkStatus());
                    scheduler.advance(2500);
                };
                const auto othersStay = [&](const char *when) {
                    for (qsizetype i = 0; i < row.behind.size(); ++i)
                        EXPECT_EQ(cardObject(row.behind.at(i), other->info().id), othersCards.at(i))
                            << deviceTypeName(row.behind.at(i)).toStdString() << ": the other one's card " << when;
                    EXPECT_EQ(other->stateChangingRequests(), 0) << "the other one was written " << when;
                    if (row.polled)
                        EXPECT_EQ(hub.keyboardLinkedBehind(other->info().id), otherLinked) << when;
                };

                tell(false);
                for (const D type : row.behind)
                    EXPECT_EQ(sorted(cardsOf(type)), expected(false))
                        << deviceTypeName(type).toStdString() << ": only the other one's is left";
                if (row.polled)
                    EXPECT_FALSE(hub.keyboardLinkedBehind(changing->info().id));
                othersStay("after the link went");

                tell(true);
                for (const D type : row.behind)
                    EXPECT_EQ(sorted(cardsOf(type)), expected(true)) << deviceTypeName(type).toStdString();
                if (row.polled)
                    EXPECT_TRUE(hub.keyboardLinkedBehind(changing->info().id));
                othersStay("after the link came back");

                unplug(changing);
                for (const D type : row.behind)
                    EXPECT_EQ(cardsOf(type), otherLinked ? QList<qint32>{other->info().id} : QList<qint32>{})
                        << deviceTypeName(type).toStdString() << ": the one unplugged takes its own cards alone";
                othersStay("after the first was unplugged");
                unplug(other);
                PavlinKeyboardResponseWait::cancel();
            }
        }
    }
}

// Two Pavlins on their cables: a card each, made of its own device; either
// one unplugged takes its own card only, and the second stays the hub's
// keyboard while the first is shown.
TEST_F(KeyboardBeside, TwoPavlinsHaveACardEach)
{
    for (const bool firstLeaves : {true, false}) {
        SCOPED_TRACE(firstLeaves ? "the first unplugged" : "the second unplugged");
        KDeviceManager::shared().setDevices({});
        auto *a = plug(std::make_unique<EmulatedKeyboard>(record(0x2028)));
        scheduler.advance(1000);
        auto *b = plug(std::make_unique<EmulatedKeyboard>(record(0x3026)));
        scheduler.advance(1000);
        EXPECT_EQ(cardsOf(D::PavlinKeyBoard), (QList<qint32>{a->info().id, b->info().id}));
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        EXPECT_EQ(hub.connectedPavlinKBDevice->deviceId(), a->info().id) << "the first stays the hub's";

        EmulatedKeyboard *leaving = firstLeaves ? a : b;
        EmulatedKeyboard *staying = firstLeaves ? b : a;
        unplug(leaving);
        EXPECT_EQ(cardsOf(D::PavlinKeyBoard), QList<qint32>{staying->info().id});
        EXPECT_TRUE(hub.isUSBConnected) << "a Pavlin is still on its cable";
        unplug(staying);
        EXPECT_TRUE(cardsOf(D::PavlinKeyBoard).isEmpty());
        EXPECT_FALSE(hub.isUSBConnected);
    }
}

} // namespace
