// The Tamsk profile and firmware pages opened from the home page's
// carousel: the version query and firmware type of each Tamsk kind, updates
// through the firmware page that end in the idle page, and the profile
// page on the Tamsk hub and store.

#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/STamskKeyBoardUpdateVC.h"
#include "keyboard/KeyboardStores.h"
#include "models/snorrow/SNorrowKBFirmwareUpdate.h"
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/KData.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/KTextButtons.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"
#include "update/views/UpdateTableViewCell.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

namespace {

// Path under which the test server files the firmware list requests; firmwareType() looks them up
// by it.
const QString kTamskSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");

// Waits for work that needs two clocks. The step moves the harness's virtual time, while the short
// inner event loop lets real events, such as replies from the test server, arrive. The limit is
// measured in real milliseconds, and the condition is tested once more at the end, so success on
// the last step still counts.
bool pumpTamskUntil(const std::function<bool()> &done, const std::function<void()> &step, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        step();
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return done();
}

// One firmware segment: a header giving target address, length and pid, followed by the data.
// Since the header carries the length, segments can be joined with + into one file meant for
// several devices.
QByteArray tamskSegment(const QByteArray &data, quint32 address, quint32 pid)
{
    FIRMWARE_HEADER_T h;
    h.version = 0x0105;
    h.desAddress = address;
    h.desLen = quint32(data.size());
    h.pid = pid;
    return h.toBytes() + data;
}

// The running keyboard has an emulator class of its own and the other kinds used here share the
// bootloader's. A device must be one of the two, as the second cast is used without a check.
EmulatedSNorrowFlash &tamskFlashOf(EmulatedDevice *d)
{
    if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(d))
        return k->firmware();
    return qobject_cast<EmulatedSNorrowBootloader *>(d)->firmware();
}

class TamskPagesFromHome : public VirtualTimeTest
{
protected:
    // The server has to listen before the app is pointed at it, and both come before the launch,
    // so no request can go out to another place. Pages are registered first because the home page
    // creates them by name.
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    // Undone in reverse: the harness goes first because it uses both the server's address and the
    // base fixture's scheduler.
    void TearDown() override
    {
        h.reset();
        forgetServer();
        VirtualTimeTest::TearDown();
    }

    // Returns null, with a failure already recorded, when the emulator's name is unknown. The
    // device has to be on the matching list before it is plugged in, or the backend would not
    // report it.
    EmulatedDevice *plug(const char *emulator)
    {
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(emulator));
        EXPECT_NE(d, nullptr);
        if (!d)
            return nullptr;
        // The Tamsk line is not on the shell's default list of devices.
        auto list = h->backend.matchingList();
        list.append({d->info().vendorId, d->info().productId});
        h->backend.setMatchingList(list);
        h->plug(d);
        h->settle(2000);
        return d;
    }
    // Opens the update page the way a user does, from the device's card. Null means that the card
    // was missing or that another kind of page opened. Pass the device to drop the traffic of
    // plugging in, so that its reports begin with those caused by the click.
    STamskKeyBoardUpdateVC *openFromCard(DeviceType kind, EmulatedDevice *d = nullptr)
    {
        if (!h->showOnCarousel(kind)) {
            ADD_FAILURE() << "not on the carousel";
            return nullptr;
        }
        h->settle(1000);
        if (d)
            d->clearRecorded();
        QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        return qobject_cast<STamskKeyBoardUpdateVC *>(h->home()->currentChildViewController.data());
    }
    bool waitFor(const std::function<bool()> &done) { return pumpTamskUntil(done, [this] { h->settle(10); }); }
    // Looks at the latest request, as the server keeps those of earlier cases too. Without a
    // request, or when the field is not a JSON string, the result is empty and matches none of the
    // expected types.
    QString firmwareType() const
    {
        const auto requests = server.requestsTo(kTamskSelect);
        if (requests.isEmpty())
            return {};
        return QJsonDocument::fromJson(requests.last().body).object().value(QStringLiteral("firmware_type")).toString();
    }
    // The reports `d` received that are `q` followed by zeros, for each q.
    static QList<QByteArray> queriesIn(const EmulatedDevice *d, const QList<QByteArray> &wanted)
    {
        QList<QByteArray> out;
        for (const QByteArray &r : d->outputReports())
            for (const QByteArray &q : wanted)
                if (r.startsWith(q) && r.mid(q.size()).count('\0') == r.size() - q.size())
                    out.append(q);
        return out;
    }

    FirmwareTestServer server;
    std::unique_ptr<ShellHarness> h;
};

} // namespace

TEST_F(TamskPagesFromHome, EachKindShowsItsVersionAndItsKindsFirmwareList)
{
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *firmwareType;
        QList<QByteArray> queries; // whole reports: these bytes, then zeros
    };
    const auto x = [](const char *hex) { return QByteArray::fromHex(hex); };
    const Case cases[] = {
        // The running keyboard switches its key reports off first.
        {"tamsk-keyboard", DeviceType::S_TamskKB, "120", {x("81840800"), x("818521")}},
        {"tamsk-keyboard-boot", DeviceType::S_TamskKBBoot, "120", {x("0521")}},
        {"tamsk-mouse", DeviceType::S_TamskMouse, "121", {x("810521")}},
        {"tamsk-mouse-boot", DeviceType::S_TamskMouseBoot, "121", {x("0521")}},
        {"tamsk-adapter", DeviceType::S_TamskKBAdapter, "122", {x("810521")}},
        {"tamsk-adapter-boot", DeviceType::S_TamskKBAdapterBoot, "122", {x("0521")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        // The older file is listed first on purpose. The page must sort by date, which puts
        // new.dat in row 0, selects it and marks it NEW.
        serveFirmwareList(server,
                          {{QStringLiteral("old.dat"), tamskSegment("ab", 0x8000, 0x205A), QStringLiteral("2023-01-01")},
                           {QStringLiteral("new.dat"), tamskSegment("cd", 0x8000, 0x205A), QStringLiteral("2024-01-01")}});
        EmulatedDevice *d = plug(c.emulator);
        // The running keyboard keeps a version besides the one in its flash, so both are set and
        // the page shows the same text whichever it asks for.
        if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(d))
            k->setVersion(105, 2);
        tamskFlashOf(d).setVersion(105, 2);
        STamskKeyBoardUpdateVC *page = openFromCard(c.kind, d);
        ASSERT_NE(page, nullptr);
        // The list arrives over HTTP, which settling the harness alone would not bring in, hence
        // the wait.
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2; }));
        h->settle(500);
        // Compares the start of the list, so the order of the queries counts while a later repeat
        // is allowed.
        EXPECT_EQ(queriesIn(d, c.queries).mid(0, c.queries.size()), c.queries);
        EXPECT_EQ(firmwareType(), QString::fromLatin1(c.firmwareType));
        // Version 105 with beta 2 is shown as V1.05 beta2: the last two digits go behind the
        // point.
        EXPECT_EQ(page->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.05 beta2"));
        EXPECT_EQ(page->datas[0].firmwareKey, QStringLiteral("new.dat"));
        EXPECT_TRUE(page->datas[0].isSelect);
        EXPECT_EQ(page->rows()[0]->leftLabel2->text(), QStringLiteral("NEW"));
        EXPECT_FALSE(page->datas[0].fileName.value_or(QString()).contains(QStringLiteral("Boot")));
        // The page is closed before its device goes, which returns to the home page the next case
        // starts from.
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// Each kind takes the segment that names its device and only that one; a
// file naming no segment for it writes nothing. Every run ends in the idle
// page with the update's message and the update flag cleared.
TEST_F(TamskPagesFromHome, UpdatesThroughThePageTakeOnlyTheirDevicesSegments)
{
    // 4196 bytes, 100 more than 4096, so the image does not end on a 4 KB boundary and a lost tail
    // would be noticed. The other image uses a different pattern, so the two cannot be confused.
    const QByteArray data = patternBytes(4096 + 100, 7);
    const QByteArray other = patternBytes(200, 9);
    struct Case {
        const char *emulator;
        DeviceType kind;
        QByteArray file;
        bool success;
        QString message;
    };
    // The device's own segment stands first in one file and second in the next, so the choice must
    // follow the pid and not the position. The adapter gets a file that names pid 0x205A alone,
    // while its own is 0x2060.
    const Case cases[] = {
        {"tamsk-keyboard", DeviceType::S_TamskKB,
         tamskSegment(data, 0x8000, 0x205A) + tamskSegment(other, 0x20000, 0x205D), true,
         BlockFirmwareEngine::successText()},
        {"tamsk-mouse-boot", DeviceType::S_TamskMouseBoot,
         tamskSegment(other, 0x20000, 0x205A) + tamskSegment(data, 0x8000, 0x205D), true,
         BlockFirmwareEngine::successText()},
        {"tamsk-adapter", DeviceType::S_TamskKBAdapter, tamskSegment(data, 0x8000, 0x205A), false,
         SNorrowKBFirmwareUpdate::noFirmwareText()},
        // 27 bytes: no segment header at all.
        {"tamsk-keyboard-boot", DeviceType::S_TamskKBBoot, tamskSegment(data, 0x8000, 0x205A).left(27), false,
         BlockFirmwareEngine::invalidFileText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        serveFirmwareList(server, {{QStringLiteral("fw.dat"), c.file, QStringLiteral("2024-01-01")}});
        EmulatedDevice *d = plug(c.emulator);
        // Both target areas are filled with 0xFF beforehand. Anything written later stands out,
        // and an image left by an earlier run cannot pass for a new one.
        tamskFlashOf(d).setFlash(0x8000, QByteArray(data.size(), char(0xFF)));
        tamskFlashOf(d).setFlash(0x20000, QByteArray(other.size(), char(0xFF)));
        // A guarded pointer, which turns null should the page be deleted while the update runs.
        QPointer<STamskKeyBoardUpdateVC> page = openFromCard(c.kind);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
        // Context object of the connection below. It is local to the loop body, so the connection
        // ends with it and the lambda cannot touch a list that is gone.
        QObject listener;
        QList<std::pair<bool, QString>> ends;
        QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                         [&](bool ok, const QString &m) { ends.append({ok, m}); });
        page->updateBtn->clickHandle();
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        // Runs on past the first ending, so that a second updateEnded signal would be caught by
        // the size check.
        h->settle(5000);
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.success);
        EXPECT_EQ(ends[0].second, c.message);
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_EQ(tamskFlashOf(d).flash().mid(0x8000, data.size()), c.success ? data : QByteArray(data.size(), char(0xFF)));
        // The other device's image is never written.
        EXPECT_EQ(tamskFlashOf(d).flash().mid(0x20000, other.size()), QByteArray(other.size(), char(0xFF)));
        // Unchanged flash alone would not show that nothing was attempted, so the emulator's
        // counters for 3 and 4 are checked as well.
        if (!c.success) {
            EXPECT_EQ(tamskFlashOf(d).count(3) + tamskFlashOf(d).count(4), 0);
        }
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// Checks the static lookup functions on their own, without a window or a device. A kind and its
// Boot kind share firmware type, picture and segment pid, and differ in the version query.
TEST(STamskKeyBoardUpdateVC, KindsFirmwareTypesQueriesAndPictures)
{
    struct Case {
        DeviceType kind;
        int firmwareType;
        const char *query;
        const char *picture;
        quint32 pid;
    };
    const Case cases[] = {
        {DeviceType::S_TamskKB, 120, "818521", "JP_OutLineNormal", 0x205A},
        {DeviceType::S_TamskKBBoot, 120, "0521", "JP_OutLineNormal", 0x205A},
        {DeviceType::S_TamskMouse, 121, "814521", "mouse_layer", 0x205D},
        {DeviceType::S_TamskMouseBoot, 121, "0521", "mouse_layer", 0x205D},
        {DeviceType::S_TamskKBAdapter, 122, "810521", "JP_USBOutLineNormal", 0x2060},
        {DeviceType::S_TamskKBAdapterBoot, 122, "0521", "JP_USBOutLineNormal", 0x2060},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.kind));
        EXPECT_TRUE(STamskKeyBoardUpdateVC::servesTamskKind(c.kind));
        EXPECT_EQ(rawValue(STamskKeyBoardUpdateVC::tamskFirmwareKindFor(c.kind)), c.firmwareType);
        EXPECT_EQ(STamskKeyBoardUpdateVC::tamskVersionQueryFor(c.kind), QByteArray::fromHex(c.query));
        EXPECT_EQ(STamskKeyBoardUpdateVC::tamskRowPicturesFor(c.kind).normal, QString::fromLatin1(c.picture));
        EXPECT_EQ(STamskKeyBoardUpdateVC::segmentPidFor(c.kind), c.pid);
    }
    EXPECT_FALSE(STamskKeyBoardUpdateVC::servesTamskKind(DeviceType::S_NorrowKeyBoard));
    // An unserved kind yields pid 0 and not the keyboard's pid as a fallback.
    EXPECT_EQ(STamskKeyBoardUpdateVC::segmentPidFor(DeviceType::S_NorrowKeyBoard), 0u);

    ModelRegistry::registerPages();
    EXPECT_TRUE(PageFactory::isRegistered(QStringLiteral("STamskKeyBoardUpdateVC")));
}

// The Tamsk profile page: the keyboard's card opens it on the Tamsk hub; it
// shows the profile the keyboard holds over the Tamsk store (placeholders
// taken out), and enabling a stored profile writes it to the keyboard and
// files the keyboard's own.
TEST_F(TamskPagesFromHome, TheProfilePageShowsTheKeyboardsProfileAndEnablesAStoredOne)
{
    using Page = STamskConfigVC;
    const auto named = [](const QString &name) {
        KeyboardMappingInfo p = Page::newProfile(name);
        return p;
    };
    // The real profile stands between two placeholders. It is at index 1 in the store but at row 0
    // on the page, so enabling row 0 also proves that the row is not used as a store index.
    KeyboardProfileStore::sTamsk().saveConfigs({named(QStringLiteral("Null")), named(QStringLiteral("Office")),
                                                named(QStringLiteral("空"))});
    // Names in the SNorrow store before the page opens. They are compared again at the end,
    // whatever the store happened to hold.
    const QStringList sNorrowBefore = [] {
        QStringList names;
        for (const KeyboardMappingInfo &p : KeyboardProfileStore::sNorrow().loadConfigs())
            names.append(Page::nameOf(p));
        return names;
    }();
    // Done by hand instead of through plug(), because the profile has to be in the keyboard's
    // block before it is connected and read.
    auto *keyboard = qobject_cast<EmulatedSNorrowKeyboard *>(h->makeDevice(QStringLiteral("tamsk-keyboard")));
    ASSERT_NE(keyboard, nullptr);
    keyboard->setConfigBlock(named(QStringLiteral("Gaming")).toBytes());
    auto list = h->backend.matchingList();
    list.append({keyboard->info().vendorId, keyboard->info().productId});
    h->backend.setMatchingList(list);
    h->plug(keyboard);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TamskKB));
    QTest::mouseClick(h->home()->configView->configBtn1, Qt::LeftButton);
    h->settle(2000);
    auto *page = qobject_cast<Page *>(h->home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("STamskConfigVC"));
    EXPECT_FALSE(page->isBusy());
    // The upper list holds the keyboard's profile and the lower one the stored profiles, with one
    // row each.
    ASSERT_EQ(page->currentRows.size(), 1);
    EXPECT_EQ(Page::nameOf(page->currentRows[0]), QStringLiteral("Gaming"));
    ASSERT_EQ(page->listRows.size(), 1);
    EXPECT_EQ(Page::nameOf(page->listRows[0]), QStringLiteral("Office"));

    page->applyListRow(0);
    // Enabling writes a whole profile block in several steps, so the page gets time to finish
    // before its busy state is checked.
    h->settle(5000);
    EXPECT_FALSE(page->isBusy());
    // Parsed from the emulator's memory, so this shows what reached the keyboard and not what the
    // page believes.
    const auto held = KeyboardMappingInfo::fromBytes(keyboard->configBlock());
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(Page::nameOf(*held), QStringLiteral("Office"));
    QStringList stored;
    for (const KeyboardMappingInfo &p : KeyboardProfileStore::sTamsk().loadConfigs())
        stored.append(Page::nameOf(p));
    // The two profiles have changed places: Office left the store when it was enabled and Gaming
    // took its place. The placeholders were not written back either.
    EXPECT_EQ(stored, QStringList{QStringLiteral("Gaming")});
    // The SNorrow keyboard's store is not the Tamsk one.
    QStringList sNorrowAfter;
    for (const KeyboardMappingInfo &p : KeyboardProfileStore::sNorrow().loadConfigs())
        sNorrowAfter.append(Page::nameOf(p));
    EXPECT_EQ(sNorrowAfter, sNorrowBefore);
    page->dismiss();
    h->settle();
}
