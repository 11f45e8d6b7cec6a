#include "models/tamsk/tests/TamskHubFixture.h"

#include "device/DataManagerFamily.h"
#include "device/GlobalTool.h"
#include "emulator/DeviceEmulators.h"
#include "tests/device/LogCapture.h"
#include "models/tamsk_mouse/TamskMouseData.h"

namespace {

class TamskEmulators : public TamskHubTest
{
protected:
    // Writes `packet` behind `prefix` and returns the status byte of the
    // answer (3 taken, 4 refused; 0 none).
    quint8 answerTo(EmulatedSNorrowKeyboard *device, const QByteArray &prefix, const QByteArray &packet)
    {
        QList<QByteArray> answers;
        auto c = QObject::connect(&backend, &HidBackend::inputReport,
                                  [&](qint32, const QByteArray &r) { answers.append(r); });
        hub.connectedPavlinKBDevice->writePadded(prefix + packet);
        settle(100);
        QObject::disconnect(c);
        (void)device;
        return answers.isEmpty() ? 0 : quint8(answers.first().at(2));
    }
    // The adapter plugged and listed, the hubs attached; its mouse's block
    // zero but for 7 at byte 5.
    EmulatedTamsk::Adapter *plugAdapter()
    {
        auto *adapter = static_cast<EmulatedTamsk::Adapter *>(plug(EmulatedTamsk::adapter()));
        settle(10000);
        if (!hub.connectedPavlinKBDevice)
            return nullptr;
        STamskDataManager::attach(hub);
        QByteArray block(140, '\0');
        block[5] = 7;
        adapter->linkedMouse().setConfigBlock(block);
        return adapter;
    }
};

// The refusal table: each row is refused with the error answer and leaves
// the device's blocks as they were.
TEST_F(TamskEmulators, KeyboardRefusalTable)
{
    auto *keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    keyboard->setMacroSlot(1024, QByteArray(64, '\x11'));
    const QByteArray chunk(20, '\x5A');
    const quint8 goodSum = quint8(GlobalTool::crc16Modbus(chunk) & 0xFF);
    struct Row {
        const char *name;
        QByteArray packet;
    };
    const Row rows[] = {
        {"unknown command", sNorrowPacket(0x7E)},
        {"read past the block", sNorrowPacket(0x02, 0, {}, 1520, quint8(20))},
        {"write past the block", sNorrowPacket(0x01, 0, chunk, 1520)},
        {"wrong chunk sum", [&] {
             QByteArray p = sNorrowPacket(0x01, 0, chunk, 0);
             p[3] = char(goodSum ^ 0x55);
             return p;
         }()},
        {"macro write onto unerased flash", sNorrowPacket(0x06, 0, QByteArray(8, '\x22'), 1024)},
        {"Quorl write past the block", sNorrowPacket(0x12, 0, QByteArray(12, '\x01'), 508)},
        // Eight macro slots: 8192 is past the last one (7168).
        {"macro erase past the eighth slot", sNorrowPacket(0x05, 0, QByteArray::fromHex("00200000"), 0)},
        {"macro write past the eighth slot", sNorrowPacket(0x06, 0, QByteArray(8, '\x22'), 8192)},
        {"macro read past the eighth slot", sNorrowPacket(0x07, 0, {}, 8192, quint8(54))},
        {"macro write across the area's end", sNorrowPacket(0x06, 0, QByteArray(8, '\x22'), 8188)},
    };
    const QByteArray config = keyboard->configBlock(), macros = keyboard->macroArea(), quorl = keyboard->quorlBlock();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(answerTo(keyboard, hex("8184"), r.packet), 0x04);
        EXPECT_EQ(keyboard->configBlock(), config);
        EXPECT_EQ(keyboard->macroArea(), macros);
        EXPECT_EQ(keyboard->quorlBlock(), quorl);
    }
    // The same chunk with its sum, and the key write with sum 0, are taken.
    QByteArray good = sNorrowPacket(0x01, 0, chunk, 0);
    good[3] = char(goodSum);
    EXPECT_EQ(answerTo(keyboard, hex("8184"), good), 0x03);
    EXPECT_EQ(answerTo(keyboard, hex("8184"), sNorrowPacket(0x01, 0, QByteArray(12, '\x01'), 40)), 0x03);
    // The eighth slot is erased, written and read.
    EXPECT_EQ(answerTo(keyboard, hex("8184"), sNorrowPacket(0x05, 0, QByteArray::fromHex("001C0000"), 0)), 0x03);
    EXPECT_EQ(answerTo(keyboard, hex("8184"), sNorrowPacket(0x06, 0, QByteArray(8, '\x22'), 7168)), 0x03);
    EXPECT_EQ(answerTo(keyboard, hex("8184"), sNorrowPacket(0x07, 0, {}, 7168, quint8(54))), 0x03);
    EXPECT_EQ(keyboard->macroArea().size(), 8 * 1024);
}

// The index query answers three bytes per identifier asked: the record's
// index in the Quorl block, its device index and its battery; an
// identifier no record holds answers FF FF 00.
TEST_F(TamskEmulators, IndexQueryAnswersThreeBytesPerIdentifier)
{
    auto *keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    QByteArray block(512, '\0');
    const auto put = [&](int record, quint32 uuid, quint8 devIndex) {
        block[record * 64 + 4] = char(uuid & 0xFF);
        block[record * 64 + 5] = char(uuid >> 8 & 0xFF);
        block[record * 64 + 6] = char(uuid >> 16 & 0xFF);
        block[record * 64 + 7] = char(uuid >> 24 & 0xFF);
        block[record * 64 + 15] = char(devIndex);
    };
    put(2, 0x11223344, 1);
    put(5, 0x55667788, 0);
    keyboard->setQuorlBlock(block);
    keyboard->setAccessoryBattery(0x55667788, 40);
    std::optional<QByteArray> answer;
    STamskDataManager::of(&hub)->requestQuorlConfigIndex({0x55667788, 0x11223344, 0x0BADBEEF},
                                                         [&](std::optional<QByteArray> a) { answer = a; });
    settle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->left(9).toHex(), QByteArray("050028020164ffff00"));
    EXPECT_EQ(keyboard->lastIndexQuery(), (QList<quint32>{0x55667788, 0x11223344, 0x0BADBEEF}));
}

TEST_F(TamskEmulators, MouseRefusesPastItsBlock)
{
    auto *mouse = plugTamsk(EmulatedTamsk::mouse(), DeviceType::S_TamskMouse);
    const QByteArray block = mouse->configBlock();
    EXPECT_EQ(answerTo(mouse, hex("8144"), sNorrowPacket(0x02, 0, {}, 130, quint8(20))), 0x04);
    EXPECT_EQ(answerTo(mouse, hex("8144"), sNorrowPacket(0x01, 0, QByteArray(2, '\x01'), 139)), 0x04);
    EXPECT_EQ(mouse->configBlock(), block);
    EXPECT_EQ(answerTo(mouse, hex("8144"), sNorrowPacket(0x02, 0, {}, 108, quint8(32))), 0x03);
}

// The update framings a device does not take: the wired mouse refuses the
// framing through the adapter (81 45), the boot loaders the application's
// (81 05). Each is left unanswered and the flash unchanged; the framing the
// device does take is answered.
TEST_F(TamskEmulators, UpdateFramingRefusalTable)
{
    // The firmware query (0x21) in an update packet's 16-byte header.
    QByteArray query(16, '\0');
    query[0] = 0x21;
    struct Row {
        const char *name;
        std::function<std::unique_ptr<EmulatedDevice>()> make;
        QByteArray refused, taken;
    };
    const Row rows[] = {
        {"wired mouse", [] { return EmulatedTamsk::mouse(); }, hex("8145"), hex("8105")},
        {"keyboard boot loader", [] { return EmulatedTamsk::bootloader(EmulatedTamsk::keyboardBootPid); }, hex("8105"),
         hex("05")},
        {"mouse boot loader", [] { return EmulatedTamsk::bootloader(EmulatedTamsk::mouseBootPid); }, hex("8105"),
         hex("05")},
        {"adapter boot loader", [] { return EmulatedTamsk::bootloader(EmulatedTamsk::adapterBootPid); }, hex("8105"),
         hex("05")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EmulatedDevice *d = plug(r.make());
        hub.connectedPavlinKBDevice =
            hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.first().connectedPavlinDevice.data());
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        const int before = d->repliesSent();
        hub.connectedPavlinKBDevice->writePadded(r.refused + query);
        settle(100);
        EXPECT_EQ(d->repliesSent(), before) << "refused, unanswered";
        hub.connectedPavlinKBDevice->writePadded(r.taken + query);
        settle(100);
        EXPECT_GT(d->repliesSent(), before) << "its own framing is answered";
        unplug(d);
        settle(100);
    }
}

// The adapter answers its query with what is linked and its product id;
// the hub lists the keyboard and the mouse behind it, asks once, and their
// requests go through the adapter: the keyboard's behind 81 04, the mouse's
// behind 81 44, each reaching its own block.
TEST_F(TamskEmulators, TheAdapterListsItsDevicesAndCarriesTheirRequests)
{
    auto *adapter = plug(EmulatedTamsk::adapter());
    settle(10000);
    int queries = 0;
    for (const QByteArray &r : adapter->outputReports())
        queries += r.startsWith(hex("81040B")) ? 1 : 0;
    EXPECT_EQ(queries, 1) << "an answered query is not sent again";
    QStringList listed;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        listed << deviceTypeName(e.device) + (e.connectionType == ConnectionType::wireless ? "~" : "");
    EXPECT_EQ(listed, (QStringList{"S_TamskKBAdapter", "S_TamskKB~", "S_TamskMouse~"}));
    ASSERT_TRUE(hub.connectedPavlinKBDevice);
    STamskDataManager::attach(hub);
    adapter->clearRecorded();

    // The keyboard: a key written through the adapter.
    KDeviceManager::shared().setConnectedDevice(DeviceType::S_TamskKB);
    KeyboardMapping m{0x04, 0, 1};
    bool written = false;
    STamskDataManager::of(&hub)->writeKeyData(sNorrowPacket(0x01, 0, m.toBytes(), 40 + 12 * 3),
                                              [&](bool ok) { written = ok; });
    settle();
    EXPECT_TRUE(written);
    EXPECT_EQ(adapter->configBlock().mid(76, 12), m.toBytes());
    for (const QByteArray &r : adapter->outputReports())
        EXPECT_TRUE(r.startsWith(hex("8104"))) << r.toHex(' ').toStdString();

    // The mouse: its block read and a field written through the adapter.
    KDeviceManager::shared().setConnectedDevice(DeviceType::S_TamskMouse);
    adapter->clearRecorded();
    QByteArray block(140, '\0');
    block[5] = 7;
    adapter->linkedMouse().setConfigBlock(block);
    STamskMouseInOutManager *io = STamskMouseInOutManager::of(&hub);
    std::optional<STamskMouseInOutManager::ReadResult> read;
    io->readConfig([&](const STamskMouseInOutManager::ReadResult &r) { read = r; });
    settle();
    ASSERT_TRUE(read && read->has_value());
    EXPECT_EQ(**read, block);
    std::optional<STamskMouseInOutManager::WriteResult> wrote;
    io->writeConfig(QByteArray(1, '\x09'), 5, [&](const STamskMouseInOutManager::WriteResult &r) { wrote = r; });
    settle();
    ASSERT_TRUE(wrote && wrote->has_value());
    EXPECT_EQ(adapter->linkedMouse().configBlock().at(5), '\x09');
    EXPECT_EQ(adapter->configBlock().at(5), '\0') << "the keyboard's block is not the mouse's";
    for (const QByteArray &r : adapter->outputReports())
        EXPECT_TRUE(r.startsWith(hex("8144"))) << r.toHex(' ').toStdString();
}

// The adapter's replies name neither the keyboard nor the mouse behind it:
// each goes to the family that asked, whichever card the user turns to
// while the request is out -- the other's, the adapter's own, or that of a
// family no device present lists (an SNorrow's or a Pavlin's), whose route
// never sees them.
TEST_F(TamskEmulators, AdapterRepliesReachTheFamilyThatAsked)
{
    enum class Asks { keyboard, mouse };
    struct Row {
        const char *name;
        Asks asks;
        DeviceType askedFrom;
        DeviceType shownThen;
    };
    const Row rows[] = {
        {"keyboard's write, the mouse's card shown", Asks::keyboard, DeviceType::S_TamskKB, DeviceType::S_TamskMouse},
        {"mouse's read, the keyboard's card shown", Asks::mouse, DeviceType::S_TamskMouse, DeviceType::S_TamskKB},
        {"mouse's read, the adapter's card shown", Asks::mouse, DeviceType::S_TamskMouse, DeviceType::S_TamskKBAdapter},
        {"keyboard's write, an SNorrow's card shown", Asks::keyboard, DeviceType::S_TamskKB, DeviceType::S_NorrowKeyBoard},
        {"keyboard's write, a Pavlin's card shown", Asks::keyboard, DeviceType::S_TamskKB, DeviceType::PavlinKeyBoard},
        {"mouse's read, an SNorrow's card shown", Asks::mouse, DeviceType::S_TamskMouse, DeviceType::S_NorrowKeyBoard},
    };
    EmulatedTamsk::Adapter *adapter = plugAdapter();
    ASSERT_NE(adapter, nullptr);
    const QByteArray block = adapter->linkedMouse().configBlock();
    const KeyboardMapping m{0x04, 0, 1};
    QList<QByteArray> toSNorrow;
    hub.registerDataManager(DataManagerFamily::SNorrowKB, [&](const QByteArray &r) { toSNorrow.append(r); });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        toSNorrow.clear();
        KDeviceManager::shared().setConnectedDevice(row.askedFrom);
        std::optional<bool> done;
        if (row.asks == Asks::keyboard) {
            STamskDataManager::of(&hub)->writeKeyData(sNorrowPacket(0x01, 0, m.toBytes(), 40 + 12 * 3),
                                                      [&](bool ok) { done = ok; });
        } else {
            STamskMouseInOutManager::of(&hub)->readConfig([&](const STamskMouseInOutManager::ReadResult &r) {
                done = r.has_value() && *r == block;
            });
        }
        KDeviceManager::shared().setConnectedDevice(row.shownThen);
        settle();
        EXPECT_EQ(done, std::optional<bool>(true));
        EXPECT_TRUE(toSNorrow.isEmpty());
    }
    hub.unregisterDataManager(DataManagerFamily::SNorrowKB);
    EXPECT_EQ(adapter->configBlock().mid(76, 12), m.toBytes());
}

// The adapter's keyboard and mouse speak through its one line: with one
// family's request out and answered late, and the other's asked meanwhile
// and answered late too -- the same command (a block chunk) or another,
// the card of the other shown -- each ends once, in its own answer, and a
// refusal ends only the refused one.
TEST_F(TamskEmulators, AdapterFamiliesTakeTurnsOnItsLine)
{
    using Fault = EmulatedDevice::RequestFault;
    enum class Asks { keyboardWrite, keyboardRead, mouseRead, mouseWrite };
    // The fault the first `sendings` of one family's requests of `kind`
    // meet, `lateMs` late.
    struct Met {
        quint8 kind;
        Fault fault;
        int lateMs;
        int sendings;
    };
    struct Row {
        const char *name;
        Asks first;
        Met firstMeets;
        Asks second;
        Met secondMeets;
        // The card the user turns to meanwhile.
        DeviceType shownThen;
        bool firstTaken, secondTaken;
    };
    const Row rows[] = {
        {"keyboard's write late, the mouse's read slow", Asks::keyboardWrite, {0x01, Fault::Late, 900, 1},
         Asks::mouseRead, {0x02, Fault::Late, 2500, 3}, DeviceType::S_TamskMouse, true, true},
        {"mouse's read slow, the keyboard's profile read (the same command)", Asks::mouseRead,
         {0x02, Fault::Late, 1500, 3}, Asks::keyboardRead, {0x02, Fault::Late, 100, 1}, DeviceType::S_TamskKB, true,
         true},
        {"mouse's write late, the keyboard's write late (the same command)", Asks::mouseWrite,
         {0x01, Fault::Late, 900, 1}, Asks::keyboardWrite, {0x01, Fault::Late, 800, 1}, DeviceType::S_TamskKB, true,
         true},
        {"keyboard's write refused late, the mouse's write late", Asks::keyboardWrite, {0x01, Fault::Refuse, 400, 1},
         Asks::mouseWrite, {0x01, Fault::Late, 600, 1}, DeviceType::S_TamskMouse, false, true},
        {"mouse's write refused late, the keyboard's write late", Asks::mouseWrite, {0x01, Fault::Refuse, 400, 1},
         Asks::keyboardWrite, {0x01, Fault::Late, 600, 1}, DeviceType::S_TamskKB, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EmulatedTamsk::Adapter *adapter = plugAdapter();
        ASSERT_NE(adapter, nullptr);
        const QByteArray block = adapter->linkedMouse().configBlock();
        const QByteArray keys = adapter->configBlock();
        adapter->setLatency(60);
        // Each family's packets come behind their own prefix.
        const auto prefixOf = [](Asks a) {
            return hex(a == Asks::keyboardWrite || a == Asks::keyboardRead ? "8104" : "8144");
        };
        struct Left {
            QByteArray prefix;
            Met met;
            int left;
        };
        QList<Left> faults{{prefixOf(row.first), row.firstMeets, row.firstMeets.sendings},
                           {prefixOf(row.second), row.secondMeets, row.secondMeets.sendings}};
        adapter->onOutput = [&faults, adapter](const QByteArray &r) {
            for (Left &f : faults)
                if (f.left > 0 && r.startsWith(f.prefix + char(f.met.kind))) {
                    --f.left;
                    adapter->failRequests(f.met.kind, 1, f.met.fault, f.met.lateMs);
                }
        };
        const KeyboardMapping m{0x04, 0, 1};
        const auto ask = [&](Asks what, std::optional<bool> &done, int &ends) {
            if (what == Asks::keyboardWrite) {
                KDeviceManager::shared().setConnectedDevice(DeviceType::S_TamskKB);
                STamskDataManager::of(&hub)->writeKeyData(sNorrowPacket(0x01, 0, m.toBytes(), 40 + 12 * 3),
                                                          [&](bool ok) {
                                                              ++ends;
                                                              done = ok;
                                                          });
                return;
            }
            if (what == Asks::keyboardRead) {
                KDeviceManager::shared().setConnectedDevice(DeviceType::S_TamskKB);
                STamskDataConfigManager::of(&hub)->readConfig([&](const SPavlinConfigManager::ReadResult &r) {
                    ++ends;
                    done = r.has_value() && *r == keys;
                });
                return;
            }
            KDeviceManager::shared().setConnectedDevice(DeviceType::S_TamskMouse);
            if (what == Asks::mouseRead) {
                STamskMouseInOutManager::of(&hub)->readConfig([&](const STamskMouseInOutManager::ReadResult &r) {
                    ++ends;
                    done = r.has_value() && *r == block;
                });
                return;
            }
            STamskMouseInOutManager::of(&hub)->writeConfig(QByteArray(1, '\x09'), 5,
                                                           [&](const STamskMouseInOutManager::WriteResult &r) {
                                                               ++ends;
                                                               done = r.has_value();
                                                           });
        };
        std::optional<bool> firstDone, secondDone;
        int firstEnds = 0, secondEnds = 0;
        ask(row.first, firstDone, firstEnds);
        settle(150);
        ask(row.second, secondDone, secondEnds);
        KDeviceManager::shared().setConnectedDevice(row.shownThen);
        settle();
        EXPECT_EQ(firstEnds, 1);
        EXPECT_EQ(secondEnds, 1);
        EXPECT_EQ(firstDone, std::optional<bool>(row.firstTaken));
        EXPECT_EQ(secondDone, std::optional<bool>(row.secondTaken));
        const bool keyboardTook = (row.first == Asks::keyboardWrite && row.firstTaken)
            || (row.second == Asks::keyboardWrite && row.secondTaken);
        EXPECT_EQ(adapter->configBlock().mid(76, 12), keyboardTook ? m.toBytes() : keys.mid(76, 12));
        const bool mouseWrote = (row.first == Asks::mouseWrite && row.firstTaken)
            || (row.second == Asks::mouseWrite && row.secondTaken);
        EXPECT_EQ(adapter->linkedMouse().configBlock().at(5), mouseWrote ? '\x09' : '\x07');
        adapter->onOutput = nullptr;
        unplug(adapter);
        settle(100);
    }
}

// Keys held on a second Tamsk keyboard never show as pressed on the one
// shown, nor hold back the shown one's key report that follows.
TEST_F(TamskEmulators, KeysHeldBesideTheShownKeyboardAreNotItsKeys)
{
    struct Row {
        const char *name;
        bool fromShown;
    };
    const Row rows[] = {
        {"the keyboard beside", false},
        {"the keyboard shown", true},
    };
    auto *shown = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    const std::shared_ptr<PavlinKBDevice> shownDevice = hub.connectedPavlinKBDevice;
    auto *beside = plug(EmulatedTamsk::keyboard());
    settle(10000);
    hub.connectedPavlinKBDevice = shownDevice;
    KDeviceManager::shared().setConnectedDevice(DeviceType::S_TamskKB);
    KSaveKeyData::shared().isStopDealKey = false;
    QList<int> pressed;
    KeyManager::shared().handlerKey = [&](int key, int, bool down) {
        if (down)
            pressed.append(key);
    };
    QByteArray bitmap(17, '\0');
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        pressed.clear();
        bitmap.fill('\0');
        bitmap[row.fromShown ? 1 : 0] = 0x01;
        EmulatedSNorrowKeyboard *from = row.fromShown ? shown : beside;
        from->reply(EmulatedKeyboard::makeReply(3, 0x09, bitmap).left(10 + bitmap.size()));
        settle(10);
        EXPECT_EQ(pressed, row.fromShown ? QList<int>{8} : QList<int>{});
        settle(1000);
    }
    KeyManager::shared().handlerKey = {};
}

// The keys a device reports are never written to the log, by any family:
// the keyboards' and the Tamsk mouse's live key report (a reply naming
// 0x09) and the QuessaMouse's button notice. Other reports still are.
TEST_F(TamskEmulators, NoKeyReportReachesTheLog)
{
    const QByteArray keys = hex("DEADBEEFCAFE");
    struct Row {
        const char *name;
        quint16 pid;
        DeviceType kind;
        QByteArray report;
    };
    const Row rows[] = {
        {"Tamsk keyboard", EmulatedTamsk::keyboardPid, DeviceType::S_TamskKB, hex("8100030912000000") + hex("0000") + keys},
        {"Tamsk mouse", EmulatedTamsk::mousePid, DeviceType::S_TamskMouse, hex("8100030912000000") + hex("0000") + keys},
        {"SNorrow keyboard", 0x203A, DeviceType::S_NorrowKeyBoard, hex("8100030912000000") + hex("0000") + keys},
        {"QuessaMouse button", 0x2076, DeviceType::S_QuessaMouse, hex("81000404") + keys},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        HidDeviceInfo info = DeviceEmulators::makerDevice(r.pid, QStringLiteral("Kestrune"));
        info.reportSize = 64;
        EmulatedDevice *d = plugPlain(info);
        settle(100);
        ASSERT_EQ(kind(), r.kind);
        LogCapture log;
        d->reply(r.report.leftJustified(64, '\0'));
        d->reply(hex("810003010000000000").leftJustified(64, '\0')); // an acknowledgement: logged
        settle(100);
        const QString shown = QString::fromLatin1(hexDump(keys).left(11).toLatin1());
        EXPECT_FALSE(log.lines().join('\n').contains(shown)) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("81 00 03 01"))) << "other reports are logged";
        unplug(d);
        settle(100);
    }
}

// Every Tamsk kind is in the launcher's list and arrives as its kind.
TEST_F(TamskEmulators, LauncherKinds)
{
    const struct {
        const char *name;
        DeviceType kind;
    } kinds[] = {{"tamsk-keyboard", DeviceType::S_TamskKB},          {"tamsk-mouse", DeviceType::S_TamskMouse},
                 {"tamsk-keyboard-boot", DeviceType::S_TamskKBBoot}, {"tamsk-mouse-boot", DeviceType::S_TamskMouseBoot},
                 {"tamsk-adapter-boot", DeviceType::S_TamskKBAdapterBoot},
                 // The adapter's answer leaves the kind of the last device it
                 // lists: the mouse.
                 {"tamsk-adapter", DeviceType::S_TamskMouse}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        auto device = DeviceEmulators::make(QString::fromLatin1(k.name));
        ASSERT_TRUE(device);
        EmulatedDevice *plugged = plug(std::move(device));
        settle(100);
        EXPECT_EQ(kind(), k.kind);
        unplug(plugged);
        settle(100);
    }
}

} // namespace

// A Tamsk device the hub has not listed yet (it is still being identified)
// while another keyboard's card, or another Tamsk kind's, is shown: its
// requests are framed as its own kind's, known by its descriptor -- the
// keyboard on its cable behind 81 84, the adapter behind 81 04, a keyboard
// boot loader's packet alone, the mouse behind 81 44 and its boot loader
// behind 04 -- and the one a device answers is answered.
TEST_F(TamskEmulators, ADeviceNotListedYetIsFramedByItsOwnKind)
{
    struct Row {
        const char *name;
        std::function<std::unique_ptr<EmulatedDevice>()> make;
        DeviceType shown;
        QByteArray framed;
        bool answers;
        bool mouse = false; // asked by the mouse's family
    };
    const Row rows[] = {
        {"keyboard, an SNorrow's card shown", [] { return EmulatedTamsk::keyboard(); }, DeviceType::S_NorrowKeyBoard,
         hex("8184"), true},
        {"keyboard, the adapter's card shown", [] { return EmulatedTamsk::keyboard(); }, DeviceType::S_TamskKBAdapter,
         hex("8184"), true},
        {"adapter, an SNorrow's card shown", [] { return EmulatedTamsk::adapter(); }, DeviceType::S_NorrowKeyBoard,
         hex("8104"), true},
        {"adapter, the keyboard's card shown", [] { return EmulatedTamsk::adapter(); }, DeviceType::S_TamskKB,
         hex("8104"), true},
        {"keyboard boot loader, the keyboard's card shown",
         [] { return EmulatedTamsk::bootloader(EmulatedTamsk::keyboardBootPid); }, DeviceType::S_TamskKB, hex("20"),
         false},
        {"adapter boot loader, a Pavlin's card shown",
         [] { return EmulatedTamsk::bootloader(EmulatedTamsk::adapterBootPid); }, DeviceType::PavlinKeyBoard,
         hex("20"), false},
        {"wired mouse, the keyboard's card shown", [] { return EmulatedTamsk::mouse(); }, DeviceType::S_TamskKB,
         hex("8144"), true, true},
        {"mouse boot loader, the mouse's card shown",
         [] { return EmulatedTamsk::bootloader(EmulatedTamsk::mouseBootPid); }, DeviceType::S_TamskMouse, hex("0420"),
         false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EmulatedDevice *d = plug(r.make());
        const std::shared_ptr<PavlinKBDevice> device =
            hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.first().connectedPavlinDevice.data());
        ASSERT_TRUE(device);
        STamskDataManager::attach(hub);
        // As while it is identified: no entry names it yet.
        const QList<AllDeviceModel> listed = KDeviceManager::shared().devices;
        KDeviceManager::shared().setDevices({});
        KDeviceManager::shared().setConnectedDevice(r.shown);
        d->clearRecorded();
        const int before = d->repliesSent();
        SNorrowKBDataManager *data = r.mouse ? STamskMouseDataManager::of(&hub) : STamskDataManager::of(&hub);
        data->onKeyboard(device.get(), [data] { data->send(sNorrowPacket(0x20, 5)); });
        settle(100);
        ASSERT_FALSE(d->outputReports().isEmpty());
        EXPECT_EQ(d->outputReports().first().left(r.framed.size()).toHex(' '), r.framed.toHex(' '));
        if (r.answers)
            EXPECT_GT(d->repliesSent(), before) << "its own framing is answered";
        settle();
        KDeviceManager::shared().setDevices(listed);
        unplug(d);
        settle(100);
    }
}
