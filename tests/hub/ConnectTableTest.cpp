/*
 * Plugs emulated HID devices into a hub on virtual time and checks what the hub lists, which kind
 * it shows, which slots it fills and what it sends back. Each case builds its own scheduler,
 * backend and hub, sets the matching list, plugs the device and then moves the clock. The device
 * list and the shown kind live in a manager shared by the whole process, so they are cleared
 * around the cases. The later tests plug two devices at once, to check that requests and linked
 * controllers stay with the device they belong to.
 */
#include "HubFixture.h"

#include "device/GamepadDevice.h"

namespace {

using D = DeviceType;

// One device and its expected outcome: pid, size, name and vid go into the record, the other
// members are compared after the plug. Members with defaults come last, so a row can stop after
// posts. As vid follows both flags, a row with another vendor has to spell out the two flags as
// well.
struct Row {
    quint16 pid;
    // Part of the decision, not just a detail: 0x2076 is listed with size 0 or 64 but refused with
    // 40.
    int size;
    QString name;
    // Compared as a whole list, so order and count matter; empty means that nothing may be listed.
    QList<D> entries;
    // Independent of entries: 0x600C lists a receiver yet leaves the kind None, while 0x6009 lists
    // nothing and still sets the kind to Lunden.
    D kind;
    // How often USBConnect is emitted. In the table it is 1 for rows that list an entry and 0 for
    // the others, even where a kind or a slot is set, as for 0x9028.
    int posts;
    // Whether the hub ends up holding a controller object. This can be true with no entry listed,
    // as for 0x3208.
    bool hubController = false;
    bool hubKeyboard = false;
    // Zero selects the maker's id in connectInfo. The vendor decides too: 0x2009 fills the
    // controller slot under nin and does nothing under the maker's id.
    quint16 vid = 0;
};

// A fresh start: no device listed, none addressed.
void clearDeviceList()
{
    // The manager outlives each hub, so entries left from one case would show up in the next
    // case's comparison.
    KDeviceManager::shared().setDevices({});
    KDeviceManager::shared().setConnectedDevice(D::None);
}

// The record of a maker's device (or `vid`'s) the identification reads.
HidDeviceInfo connectInfo(quint16 pid, int size, const QString &name, quint16 vid = 0)
{
    HidDeviceInfo info;
    // Since zero means "use the maker's", a record with a vendor id of zero cannot be built here.
    // The record's own id is not set either; tests read it back from the device's info().
    info.vendorId = vid ? vid : AppConfig::makerVendorId();
    info.productId = pid;
    info.reportSize = size;
    info.productName = name;
    return info;
}

// Every row of the connect decision, run on a fresh hub with a device that
// never answers: entries, kind, notifications and hub slots.
QList<Row> rows()
{
    const quint16 nin = AppConfig::nintendoVendorId;
    // A pid appears more than once where size, name or vendor changes the outcome. 0x310B has six
    // rows of size 64 that differ only in name, and they range from no reaction at all to an entry
    // plus a filled controller slot.
    QList<Row> r = {
        {0x2076, 0, {}, {D::S_QuessaMouse}, D::S_QuessaMouse, 1},
        {0x2076, 64, {}, {D::S_QuessaMouse}, D::S_QuessaMouse, 1},
        {0x2076, 40, {}, {}, D::None, 0},
        {0x2086, 0, {}, {}, D::None, 0, false, true},
        {0x2087, 0, {}, {}, D::None, 0, false, true},
        {0x2087, 64, {}, {}, D::None, 0},
        {0x2075, 0, {}, {D::S_QuessaMouseDongle}, D::S_QuessaMouseDongle, 1},
        {0x2075, 64, {}, {}, D::None, 0},
        {0x3021, 20, {}, {D::S_OrletJoyStick}, D::S_OrletJoyStick, 1, true},
        {0x3021, 64, {}, {}, D::None, 0},
        {0x600F, 20, {}, {}, D::None, 0},
        {0x2062, 64, {}, {D::S_PlinketPro}, D::S_PlinketPro, 1, true},
        {0x2089, 64, {}, {D::S_Fenlow}, D::S_Fenlow, 1},
        {0x2089, 40, {}, {}, D::None, 0},
        {0x2019, 64, {}, {}, D::None, 0, true, false, nin},
        {0x2009, 64, {}, {}, D::None, 0, true, false, nin},
        {0x2009, 64, {}, {}, D::None, 0},
        {0x2019, 64, {}, {}, D::None, 0},
        {0x2061, 64, {}, {}, D::None, 0},
        {0x1234, 64, {}, {}, D::None, 0},
        // Table C.
        {0x2028, 64, {}, {D::PavlinKeyBoard}, D::PavlinKeyBoard, 1, false, true},
        {0x3026, 64, {}, {D::PavlinKeyBoard}, D::PavlinKeyBoard, 1, false, true},
        {0x202E, 64, {}, {D::PavlinKeyBoardReceiver}, D::PavlinKeyBoardReceiver, 1, false, true},
        {0x3027, 64, {}, {D::PavlinKeyBoardReceiver}, D::PavlinKeyBoardReceiver, 1, false, true},
        {0x2039, 64, {}, {D::S_Tobren2}, D::S_Tobren2, 1},
        {0x203A, 64, {}, {D::S_NorrowKeyBoard}, D::S_NorrowKeyBoard, 1},
        {0x203B, 64, {}, {D::S_NorrowKeyBoardBoot}, D::S_NorrowKeyBoardBoot, 1},
        {0x203C, 64, {}, {D::S_WirelessSingleQuorl}, D::S_WirelessSingleQuorl, 1},
        {0x203E, 64, {}, {D::S_WirelessDualQuorl}, D::S_WirelessDualQuorl, 1},
        {0x203F, 64, {}, {D::S_WirelessDualQuorl}, D::S_WirelessDualQuorl, 1},
        {0x2040, 64, {}, {D::S_WirelessStickQuorl}, D::S_WirelessStickQuorl, 1},
        {0x2049, 64, {}, {D::S_NorrowKeyBoardReceiver}, D::S_NorrowKeyBoardReceiver, 1, false, true},
        {0x204A, 64, {}, {D::S_NorrowKeyBoardReceiverBoot}, D::S_NorrowKeyBoardReceiverBoot, 1},
        {0x2054, 64, {}, {D::S_Tobren2Receiver}, D::S_Tobren2Receiver, 1},
        {0x2056, 64, {}, {D::S_Tobren2Receiver}, D::S_Tobren2Receiver, 1},
        {0x2059, 64, {}, {D::S_TamskKBBoot}, D::S_TamskKBBoot, 1},
        {0x2059, 32, {}, {}, D::None, 0},
        {0x205A, 64, {}, {D::S_TamskKB}, D::S_TamskKB, 1},
        {0x205A, 32, {}, {}, D::None, 0},
        {0x205C, 64, {}, {D::S_TamskMouseBoot}, D::S_TamskMouseBoot, 1},
        {0x205D, 64, {}, {D::S_TamskMouse}, D::S_TamskMouse, 1},
        {0x205F, 64, {}, {D::S_TamskKBAdapterBoot}, D::S_TamskKBAdapterBoot, 1},
        {0x2060, 64, {}, {D::S_TamskKBAdapter}, D::S_TamskKBAdapter, 1, false, true},
        {0x2063, 64, {}, {D::S_PlinketProReceiver}, D::S_PlinketProReceiver, 1, true},
        {0x2064, 64, {}, {D::S_PlinketProReceiver}, D::S_PlinketProReceiver, 1, true},
        {0x2064, 40, {}, {}, D::None, 0},
        {0x2085, 40, {}, {D::S_PlinketProReceiver}, D::S_PlinketProReceiver, 1, true},
        {0x2065, 64, {}, {D::S_IlvanePlusBoot}, D::S_IlvanePlusBoot, 1, true},
        {0x2066, 64, {}, {D::S_IlvanePlus}, D::S_IlvanePlus, 1, true},
        {0x2069, 64, {}, {D::S_IlvanePlus}, D::S_IlvanePlus, 1, true},
        {0x2068, 64, {}, {D::S_IlvanePlusReceiverBoot}, D::S_IlvanePlusReceiverBoot, 1, true},
        {0x206A, 64, {}, {D::S_BrindleBoot}, D::S_BrindleBoot, 1, true},
        {0x206C, 64, {}, {D::S_BrindleReceiverBoot}, D::S_BrindleReceiverBoot, 1, true},
        {0x206E, 64, {}, {D::S_BrindleReceiver}, D::S_BrindleReceiver, 1, true},
        {0x2079, 64, {}, {D::S_QuessaProVost}, D::S_QuessaProVost, 1},
        {0x207A, 64, {}, {D::S_QuessaProVost}, D::S_QuessaProVost, 1},
        {0x207B, 64, {}, {D::S_QuessaProBoot}, D::S_QuessaProBoot, 1},
        {0x207C, 64, {}, {D::S_QuessaPro}, D::S_QuessaPro, 1},
        {0x207D, 64, {}, {D::S_IlvanePlusReceiver}, D::S_IlvanePlusReceiver, 1, true},
        {0x2084, 64, {}, {D::S_Brindle}, D::S_Brindle, 1, true},
        {0x208A, 64, {}, {D::S_IlvaneBoot}, D::S_IlvaneBoot, 1, true},
        {0x208C, 64, {}, {D::S_Ilvane}, D::S_Ilvane, 1, true},
        {0x208E, 64, {}, {D::S_Ilvane}, D::S_Ilvane, 1, true},
        {0x208D, 64, {}, {D::S_IlvaneReceiverBoot}, D::S_IlvaneReceiverBoot, 1, true},
        {0x208F, 64, {}, {D::S_IlvaneReceiver}, D::S_IlvaneReceiver, 1, true},
        // Table B.
        {0x5201, 40, {}, {D::S_WirelessDualQuorl}, D::S_WirelessDualQuorl, 1},
        {0x600A, 64, {}, {D::LundenReceiver}, D::LundenReceiver, 1, true},
        {0x600A, 40, {}, {}, D::None, 0},
        {0x600C, 64, {}, {D::S_PlinketReceiver}, D::None, 1},
        {0x9028, 64, {}, {}, D::S_WendleBleAdapter, 0, true},
        {0xA002, 64, {}, {D::S_TrevelKeyboard}, D::S_TrevelKeyboard, 1},
        {0x3109, 64, QStringLiteral("Kestrune Corvat Receiver"), {D::S_GassinReceiver}, D::None, 1},
        {0x3109, 64, QStringLiteral("Kestrune Plinket Reciever"), {D::S_PlinketReceiver}, D::None, 1},
        {0x3109, 64, QStringLiteral("Kestrune Lunden Receiver"), {D::LundenReceiver}, D::None, 1},
        {0x3109, 64, QStringLiteral("Other"), {}, D::None, 0},
        {0x3022, 40, {}, {D::S_Sowden}, D::S_Sowden, 1},
        {0x6013, 64, {}, {D::CorvatReceiver}, D::None, 1},
        {0x3019, 64, {}, {D::S_Orlet}, D::None, 1},
        {0x301A, 64, {}, {D::HarnelBlue}, D::None, 1},
        {0x310A, 64, QStringLiteral("Kestrune Dravik Wired Controller X"), {D::CorvatWire}, D::None, 1},
        {0x310A, 64, QStringLiteral("Kestrune Dravik Wireless"), {}, D::None, 0, true},
        {0x5205, 64, {}, {D::Mouse}, D::None, 1},
        {0x5206, 64, {}, {D::MouseAdapter}, D::None, 1},
        {0x5750, 64, {}, {D::ObrinExtense}, D::None, 1},
        {0x3106, 64, {}, {D::MerrowXbox}, D::None, 1},
        {0x301E, 64, {}, {D::Merrow}, D::None, 1},
        {0x310B, 64, QStringLiteral("Kestrune Lunden Receiver"), {}, D::None, 0, true},
        {0x310B, 64, QStringLiteral("Kestrune Corvat Wireless Controller for PC"), {}, D::Corvat, 0, true},
        {0x310B, 64, QStringLiteral("Kestrune Corvat Receiver"), {D::S_GassinReceiver}, D::S_GassinReceiver, 1, true},
        {0x310B, 64, QStringLiteral("Kestrune Corvat Controller"), {D::S_Gassin}, D::None, 1},
        {0x310B, 64, QStringLiteral("Kestrune Plinket Controller"), {}, D::None, 0, true},
        {0x310B, 64, QStringLiteral("Other"), {}, D::None, 0},
        {0x3208, 64, {}, {}, D::None, 0, true},
        {0x6009, 64, {}, {}, D::Lunden, 0, true},
        {0x600B, 64, {}, {D::S_Plinket}, D::None, 1},
        {0x600D, 64, {}, {D::LundenBootDock}, D::None, 1},
        {0x600F, 64, {}, {D::S_Gassin}, D::None, 1},
        {0x6011, 64, QStringLiteral("Kestrune Corvat Receiver"), {D::S_GassinReceiver}, D::None, 1},
        {0x6011, 64, QStringLiteral("Other"), {D::S_Gassin}, D::None, 1},
        {0x902A, 64, {}, {D::ObrinReceiver}, D::None, 1},
        {0x902B, 64, {}, {D::OmbrelReceiver}, D::None, 1},
        {0x902B, 40, {}, {}, D::None, 0},
    };
    return r;
}

TEST(ConnectTable, EveryRowGivesItsEntryKindSlotsAndNotification)
{
    for (const Row &row : rows()) {
        // Declared first so that it is destroyed last: the backend and the hub both keep working
        // through the pointer they are given here.
        VirtualScheduler scheduler;
        clearDeviceList();
        // Shared across hubs as well, so it is put in a known state rather than left as an earlier
        // test set it.
        KSaveKeyData::shared().isUpdateStatus = false;
        EmulatedHidBackend backend(&scheduler);
        HIDManager hub(&backend, &scheduler);
        int posts = 0;
        // Connected before the backend starts and the device is plugged, so that no notification
        // is missed in the count.
        QObject::connect(&hub, &HIDManager::USBConnect, [&] { ++posts; });
        backend.start();
        const HidDeviceInfo info = connectInfo(row.pid, row.size, row.name, row.vid);
        EmulatedDevice device(info);
        // The list names the row's own vendor and product, so a row that expects nothing tests the
        // hub's decision and not a device missing from the list.
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(&device);
        scheduler.advance(500); // arrival and the short delayed steps

        // The pid is printed in base 16 to match the table. Size and name are included because the
        // pid alone does not identify a row.
        const QString what = QStringLiteral("pid 0x%1 size %2 '%3'").arg(row.pid, 0, 16).arg(row.size).arg(row.name);
        QList<D> entries;
        for (const auto &e : KDeviceManager::shared().devices)
            entries.append(e.device);
        EXPECT_EQ(entries, row.entries) << what.toStdString();
        EXPECT_EQ(KDeviceManager::shared().connectedDevice, row.kind) << what.toStdString();
        EXPECT_EQ(posts, row.posts) << what.toStdString();
        // Only the presence of an object is compared here, not which device it was made from.
        EXPECT_EQ(hub.connectedGamepadDevice != nullptr, row.hubController) << what.toStdString();
        EXPECT_EQ(hub.connectedPavlinKBDevice != nullptr, row.hubKeyboard) << what.toStdString();
        // Every entry's device object was made from this device.
        for (const auto &e : KDeviceManager::shared().devices)
            EXPECT_EQ(HIDManager::entryDeviceId(e), device.info().id) << what.toStdString();
        // The device is a local of this iteration and is destroyed before the hub, so it is
        // unplugged, and the removal handled, while both still exist.
        backend.unplug(&device);
        scheduler.runDue();
    }
    clearDeviceList();
}

// The first command of the rows that send one, as the device receives it.
TEST(ConnectTable, FirstCommands)
{
    struct Cmd {
        quint16 pid;
        QString name;
        // Only this many leading bytes are compared, so a row can leave out the part of the report
        // it does not care about: "81 04 0B" checks three bytes.
        QByteArray firstReportStart;
        quint16 vid = 0;
    };
    // Every case uses a report size of 64. The name can change the command as well as the entry:
    // the two 0x310B cases expect different first bytes.
    const QList<Cmd> cases = {
        {0x2062, {}, hexBytes("81 04 07 00 00 00")},
        {0x2009, {}, hexBytes("01 66 AA 00 51 01 02"), AppConfig::nintendoVendorId},
        {0x2019, {}, hexBytes("01 66 AA 00 21 01 00 00"), AppConfig::nintendoVendorId},
        {0x6009, {}, hexBytes("81 04 07 00 00 00")},
        {0x600A, {}, hexBytes("81 04 03 00 01 00")},
        {0x9028, {}, hexBytes("81 05 00 21 01 00")},
        {0x3208, {}, hexBytes("05 08 00 00 00 04 00 00 00 04 00")},
        {0x310A, QStringLiteral("X"), hexBytes("81 05 08 00 00 00 04 00 00 00 04 00")},
        {0x310B, QStringLiteral("Kestrune Lunden Receiver"), hexBytes("81 00 51 01")},
        {0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC"), hexBytes("81 05 08 00 00 00 04 00")},
        {0x2084, {}, hexBytes("81 05 08 00 00 00 04 00")},
        {0x2049, {}, hexBytes("81 04 0B")},
        {0x2060, {}, hexBytes("81 04 0B 00")},
    };
    for (const Cmd &c : cases) {
        VirtualScheduler scheduler;
        clearDeviceList();
        EmulatedHidBackend backend(&scheduler);
        HIDManager hub(&backend, &scheduler);
        backend.start();
        const HidDeviceInfo info = connectInfo(c.pid, 64, c.name, c.vid);
        EmulatedDevice device(info);
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(&device);
        // The clock is not advanced, so the command has to be sent as part of the plug itself and
        // not after one of the hub's pauses.
        scheduler.runDue();
        // A fatal check, because first() below needs a non-empty list. It ends the whole test, not
        // just this case. The pid is printed in decimal here, so 0x2062 shows as 8290.
        ASSERT_FALSE(device.outputReports().isEmpty()) << c.pid;
        EXPECT_EQ(device.outputReports().first().left(c.firstReportStart.size()), c.firstReportStart)
            << QString::number(c.pid, 16).toStdString();
        // The wait is reached without a hub object, so it is not tied to this iteration's hub;
        // cancelling keeps a pending one out of the next case.
        PavlinKeyboardResponseWait::cancel();
    }
    clearDeviceList();
}

// A controller whose work mode is asked again after a pause (the Lunden
// 0.3 s after it is plugged, the N2 10 ms after) while another controller
// plugged meanwhile is shown (the hub's connected one), on another platform: the
// request goes to the controller it was asked of, in that controller's own
// variant; the other variant, which it does not take, never reaches it.
TEST(ConnectTable, ADelayedWorkModeRequestIsFramedForItsOwnController)
{
    const quint16 nin = AppConfig::nintendoVendorId;
    // Padded to the full 64 bytes because the loop below compares whole reports, not prefixes.
    const QByteArray lundenVariant = hexBytes("81 04 05 01").leftJustified(64, '\0');
    const QByteArray n2Variant = hexBytes("01 66 AA 00 51 01 02").leftJustified(64, '\0');
    const struct {
        const char *what;
        quint16 pid, vid;
        quint16 besidePid, besideVid;
        // Has to fall inside the first controller's pause: 100 ms is before the Lunden's 300 ms,
        // and 5 ms is before the N2's 10 ms. A later plug would no longer test the overlap.
        int besideAtMs;
        QByteArray own, other;
        // The N2's first command is already a work-mode request, so its delayed one makes two. The
        // Lunden opens with a different command, which leaves only the delayed one.
        int asked; // work-mode requests the first is sent
    } cases[] = {
        {"a Lunden, an N2 plugged before its request", 0x6009, 0, 0x2009, nin, 100, lundenVariant, n2Variant, 1},
        {"an N2, a Lunden plugged before its second request", 0x2009, nin, 0x6009, 0, 5, n2Variant, lundenVariant,
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VirtualScheduler scheduler;
        clearDeviceList();
        EmulatedHidBackend backend(&scheduler);
        HIDManager hub(&backend, &scheduler);
        backend.start();
        EmulatedDevice first(connectInfo(c.pid, 64, {}, c.vid));
        EmulatedDevice beside(connectInfo(c.besidePid, 64, {}, c.besideVid));
        backend.setMatchingList({{first.info().vendorId, first.info().productId},
                                 {beside.info().vendorId, beside.info().productId}});
        backend.plug(&first);
        scheduler.runDue();
        scheduler.advance(c.besideAtMs);
        backend.plug(&beside);
        scheduler.runDue();
        // Its card shown, the one beside is the hub's connected controller.
        hub.connectedGamepadDevice = hub.makeGamepadDevice(beside.info());
        // Long enough for either pause to end, so the delayed request is sent while the other
        // controller is the connected one.
        scheduler.advance(1000);
        // The first request and its resends repeat the same report.
        int own = 0;
        for (const QByteArray &r : first.outputReports()) {
            EXPECT_NE(r, c.other) << "the other controller's variant went to this one";
            own += r == c.own ? 1 : 0;
        }
        // A lower bound, since resends may add to the count. Without this check, a hub that never
        // sent the delayed request would pass the loop above.
        EXPECT_GE(own, c.asked);
        backend.unplug(&beside);
        backend.unplug(&first);
        scheduler.runDue();
        PavlinKeyboardResponseWait::cancel();
    }
    clearDeviceList();
}

// Two receivers (or adapters) of one kind, both identified before either
// has its controller linked; then the first tells that its controller is
// linked (a key report naming one, its status answer, its link answer). The
// controller's entry is the first's, made of the first's device, never of
// the second identified after it.
TEST(ConnectTable, ALinkedControllerIsListedOnTheReceiverThatTellsIt)
{
    QByteArray linkedKeys(64, '\0');
    linkedKeys.replace(0, 6, hexBytes("02 00 04 00 03 00"));
    linkedKeys[6] = 32; // len
    // The payload starts at byte 18, so this is byte 40 of the report. Its offset of 22 lies
    // within the 32 bytes declared just above; a shorter length would leave it out of the payload.
    linkedKeys[18 + 22] = 1; // not 9: a controller is linked
    QByteArray linkedAdapter = hexBytes("02 00 04 00 20 01").leftJustified(64, '\0');
    linkedAdapter[18] = 1;
    const struct {
        const char *what;
        quint16 pid;
        QString name;
        QByteArray linked;
        // The kind of the controller behind the receiver, not of the receiver itself: 0x600A is
        // listed as LundenReceiver when plugged, and Lunden is expected only once the link is
        // reported.
        D controller;
    } cases[] = {
        {"Lunden receivers: a key report", 0x600A, {}, linkedKeys, D::Lunden},
        {"Lunden receivers: the status answer", 0x600A, {}, hexBytes("02 00 0F 00 02 00").leftJustified(64, '\0'),
         D::Lunden},
        {"Corvat receivers: a key report", 0x310B, QStringLiteral("Kestrune Corvat Receiver"), linkedKeys, D::S_Gassin},
        {"Corvat adapters: the link answer", 0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC"),
         linkedAdapter, D::Corvat},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VirtualScheduler scheduler;
        clearDeviceList();
        EmulatedHidBackend backend(&scheduler);
        HIDManager hub(&backend, &scheduler);
        backend.start();
        // Both devices are built from this one record, so vendor, product, size and name are equal
        // and only their ids can tell them apart.
        const HidDeviceInfo info = connectInfo(c.pid, 64, c.name);
        EmulatedDevice first(info);
        EmulatedDevice second(info);
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(&first);
        scheduler.advance(500);
        backend.plug(&second);
        // Past the identifying requests' resends and time-outs.
        scheduler.advance(8000);
        // Sent by the first device after the second has been identified, so a hub that credited
        // the link to the latest receiver would list the wrong id.
        first.reply(c.linked);
        scheduler.advance(100);
        // Collects the device id of every entry of the controller's kind and skips the receivers'
        // own entries. Being a list, it catches a controller listed twice or on both receivers,
        // not just one on the wrong receiver.
        QList<qint32> listedOn;
        for (const auto &e : KDeviceManager::shared().devices)
            if (e.device == c.controller)
                listedOn << HIDManager::entryDeviceId(e);
        EXPECT_EQ(listedOn, QList<qint32>{first.info().id});
        backend.unplug(&first);
        backend.unplug(&second);
        scheduler.runDue();
        PavlinKeyboardResponseWait::cancel();
    }
    clearDeviceList();
}

} // namespace
