// The QuessaMouse's own pages against the emulated mouse through the real
// hub: the key catalogue, the tile layout and the mapping texts as tables;
// the mapping page's writes as the packets the mouse receives; the opening
// reads; the alert; the hand switch; the sensitivity drag in virtual time;
// the performance and settings tabs; the main page's rules, profile files
// and tab life; and the button test fed the mouse's own reports.

#include "QuessaMouseFixture.h"

#include "models/quessa_mouse/emulator/EmulatedQuessaDongle.h"
#include "models/mouse/MouseUnreadNotice.h"

#include "models/quessa_mouse/QuessaMouseKeyCatalogue.h"
#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"
#include "models/quessa_mouse/QuessaMouseMacroLinks.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"
#include "models/quessa_mouse/QuessaMouseMappingVC.h"
#include "models/quessa_mouse/QuessaMouseTestInputMonitor.h"
#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMouseDPIStageCardView.h"
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseKeyViews.h"
#include "models/quessa_mouse/views/QuessaMouseMacroDialogs.h"
#include "models/quessa_mouse/views/QuessaMouseMacroEditorView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroPage.h"
#include "models/quessa_mouse/views/QuessaMousePerformanceView.h"
#include "models/quessa_mouse/views/QuessaMouseRadioGroup.h"
#include "models/quessa_mouse/views/QuessaMouseSensitivityView.h"
#include "models/quessa_mouse/views/QuessaMouseSettingsView.h"
#include "models/quessa_mouse/views/QuessaMouseTestView.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareUpdateDialog.h"

#include "app/ModelRegistry.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/ReadingNote.h"
#include "support/DrawnMessage.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

QByteArray qhx(const char *hex) { return QByteArray::fromHex(hex); }

// --- Tables without a device ----------------------------------------------------------------

TEST(QuessaMouseCatalogue, ThreeCategoriesEightTabsAndTheirCodes)
{
    const auto &c = QuessaMouseKeys::catalogue();
    ASSERT_EQ(c.size(), 3);
    int tabs = 0;
    for (const auto &cat : c)
        tabs += int(cat.tabs.size());
    EXPECT_EQ(tabs, 8);
    EXPECT_EQ(QuessaMouseKeys::keyCount(), 111);
    struct Case {
        int category, tab;
        const char *label;
        int code;
    };
    const Case cases[] = {{0, 0, "A", 0x04}, {0, 0, "Z", 0x1D}, {0, 1, "1", 0x1E}, {0, 1, "!", 0x1E}, {0, 1, "0", 0x27},
                          {0, 1, ")", 0x27}, {0, 2, "F1", 0x3A}, {0, 2, "F12", 0x45}, {0, 2, "Enter", 0x28},
                          {0, 3, "CapsLk", 0x39}, {0, 3, "Menu", 0x65}, {0, 4, "NumEnt", 0x58}, {0, 4, "Num0", 0x62},
                          {1, 0, "播放", 0xCD}, {1, 0, "静音", 0xE2}, {2, 0, "宏 3", 3}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        const auto &keys = c.at(k.category).tabs.at(k.tab).keys;
        const auto it = std::find_if(keys.begin(), keys.end(), [&](const auto &x) { return x.label == QString::fromUtf8(k.label); });
        ASSERT_NE(it, keys.end());
        EXPECT_EQ(it->code, k.code);
    }
    // Forward before back on the mouse tab.
    EXPECT_EQ(c.at(0).tabs.at(5).keys.at(3).label, QStringLiteral("前进"));
    EXPECT_EQ(c.at(0).tabs.at(5).keys.at(4).code, 0x04);
}

TEST(QuessaMouseCatalogue, KeysBecomeAssignmentsAndNames)
{
    using namespace QuessaMouseKeys;
    struct Case {
        int category, tab;
        QuessaMouseCatalogueKey key;
        quint16 macro;
        std::optional<MacroBinding> binding;
        int function;
        QByteArray params;
        const char *text;
    };
    const MacroBinding once{0x0102, MacroBinding::Execution::once, 0};
    const MacroBinding hold{0x0102, MacroBinding::Execution::hold, 0};
    const Case cases[] = {
        {0, 0, {QStringLiteral("A"), 0x04}, 0, {}, 4, qhx("0004"), "A"},
        {0, 1, {QStringLiteral("!"), 0x1E}, 0, {}, 4, qhx("021E"), "Shift+1"},
        {0, 1, {QStringLiteral("1"), 0x1E}, 0, {}, 4, qhx("001E"), "1"},
        {0, 5, {QStringLiteral("中键"), 0x03}, 0, {}, 1, qhx("03"), "Middle button"},
        {1, 0, {QStringLiteral("播放"), 0xCD}, 0, {}, 5, qhx("00CD"), "Play/Pause"},
        {2, 0, {QStringLiteral("宏 2"), 2}, 0x0102, once, 16, qhx("010201"), "Macro 0x0102"},
        {2, 0, {QStringLiteral("宏 2"), 2}, 0x0102, hold, 17, qhx("0102"), "Macro 0x0102"},
        {2, 0, {QStringLiteral("宏 2"), 2}, 0x0102, {}, 18, qhx("0102"), "Macro 0x0102"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.key.label.toStdString() + " " + std::to_string(k.function));
        const auto [fn, params] = QuessaCodec::encodeAssignment(assignmentForKey(k.category, k.tab, k.key, k.macro, k.binding));
        EXPECT_EQ(fn, k.function);
        EXPECT_EQ(params, k.params);
        EXPECT_EQ(mappingDisplayText(fn, params), QString::fromUtf8(k.text));
    }
    // Combinations: Ctrl + C; a mouse-tab main key ignores the modifiers.
    EXPECT_EQ(QuessaCodec::encodeAssignment(comboAssignment(0, {QStringLiteral("C"), 0x06}, 0x01)),
              (std::pair<quint8, QByteArray>{4, qhx("0106")}));
    EXPECT_EQ(QuessaCodec::encodeAssignment(comboAssignment(5, {QStringLiteral("中键"), 0x03}, 0x0F)),
              (std::pair<quint8, QByteArray>{1, qhx("03")}));
    // Names of other mappings.
    const QuessaMouseKeys::SlotOfMacro slot2 = [](quint16 id) { return id == 0x0102 ? std::optional<int>(2) : std::nullopt; };
    EXPECT_EQ(mappingDisplayText(18, qhx("0102"), slot2), QStringLiteral("Macro 2"));
    EXPECT_EQ(assignedKeyCode(16, qhx("010201"), slot2), std::optional<quint8>(2));
    EXPECT_EQ(mappingDisplayText(4, qhx("0306")), QStringLiteral("Ctrl+Shift+C"));
    EXPECT_EQ(mappingDisplayText(5, qhx("0192")), QStringLiteral("Calculator"));
    EXPECT_EQ(mappingDisplayText(5, qhx("0300")), QStringLiteral("0x0300"));
    EXPECT_EQ(mappingDisplayText(1, qhx("0102")), QStringLiteral("DPI-"));
    EXPECT_EQ(mappingDisplayText(1, qhx("22")), QStringLiteral("Pointer right"));
    EXPECT_EQ(mappingDisplayText(1, qhx("14")), QStringLiteral("0x14"));
    EXPECT_EQ(mappingDisplayText(7, {}), QStringLiteral("DPI+"));
    EXPECT_EQ(mappingDisplayText(12, {}), QStringLiteral("0x0C"));
    EXPECT_EQ(mappingDisplayText(0, qhx("01")), QString());
    EXPECT_EQ(mappingIconName(1, qhx("04")), QStringLiteral("MouseButtonID_back"));
    EXPECT_EQ(mappingIconName(1, qhx("10")), QString());
    EXPECT_EQ(assignedKeyCode(4, qhx("021E")), std::optional<quint8>(0x1E));
    EXPECT_EQ(assignedKeyCode(4, qhx("1E")), std::optional<quint8>(0x1E));
    EXPECT_EQ(assignedKeyCode(5, qhx("00CD")), std::optional<quint8>(0xCD));
    EXPECT_EQ(assignedKeyCode(5, qhx("CD")), std::nullopt);
}

TEST(QuessaMouseCatalogue, RepliesAreJudgedAgainstTheCache)
{
    using namespace QuessaMouseKeys;
    using Cached = std::optional<std::pair<quint8, QByteArray>>;
    struct Case {
        const char *name;
        QByteArray reply;
        Cached cached;
        bool result;
        int function;
        QByteArray params;
        bool trusted;
    };
    const Case cases[] = {
        {"good echo", qhx("00030004020004"), {}, true, 4, qhx("0004"), true},
        {"unusable, no cache", qhx("00"), {}, false, 0, {}, false},
        {"unusable, cache", {}, Cached{{4, qhx("0004")}}, true, 4, qhx("0004"), true},
        {"other button, cache differs", qhx("00040004020004"), Cached{{4, qhx("0005")}}, true, 4, qhx("0004"), false},
        {"other button, cache agrees", qhx("00040004020004"), Cached{{4, qhx("0004")}}, true, 4, qhx("0004"), true},
        {"echo 0 is good", qhx("00000004020004"), {}, true, 4, qhx("0004"), true},
        {"short, completed", qhx("000300100301"), Cached{{16, qhx("010203")}}, true, 16, qhx("010203"), true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const auto j = judgeMappingReply(0x03, k.reply, k.cached);
        ASSERT_EQ(bool(j), k.result);
        if (!j)
            continue;
        EXPECT_EQ(j->functionID, k.function);
        EXPECT_EQ(j->params, k.params);
        EXPECT_EQ(j->trusted, k.trusted);
    }
}

TEST(QuessaMouseCatalogue, TilesSitAtTheirRowsOnTheHandsSides)
{
    using namespace QuessaMouseKeyLayout;
    const QRectF picture(100, 168, 300, 260);
    struct Case {
        int position;
        HandMode hand;
        bool right;
        double centreY;
    };
    const Case cases[] = {{0, HandMode::rightHand, false, 47.2972972972973},  {1, HandMode::rightHand, true, 47.2972972972973},
                          {0, HandMode::leftHand, true, 47.2972972972973},    {1, HandMode::leftHand, false, 47.2972972972973},
                          {2, HandMode::leftHand, true, 107.56756756756758},  {3, HandMode::leftHand, false, 107.56756756756758},
                          {4, HandMode::rightHand, false, 166.21621621621622}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.position);
        const QRectF r = tileRect(k.position, k.hand, picture);
        EXPECT_DOUBLE_EQ(r.center().y() - picture.top(), k.centreY);
        EXPECT_EQ(r.left() > picture.right(), k.right);
        EXPECT_DOUBLE_EQ(k.right ? r.left() - picture.right() : picture.left() - r.right(), 8);
    }
    EXPECT_FALSE(leadLine(4, HandMode::rightHand, picture));
    const auto line = leadLine(3, HandMode::rightHand, picture);
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->start.x(), 100 + 79.45945945945947);
    EXPECT_DOUBLE_EQ(line->center.x(), 92);
}

TEST(QuessaMousePageRules, VersionsLabelsDotsSlidersAndSleep)
{
    EXPECT_EQ(QuessaMouseMainVC::versionTextOf(1, 2, 3), QStringLiteral("V1.2.3"));
    EXPECT_DOUBLE_EQ(QuessaMouseMainVC::versionValueOf(1, 2, 3), 1.23);
    EXPECT_EQ(QuessaMouseMainVC::versionTextOf(1, 12, 0), QStringLiteral("V1.12.0"));
    EXPECT_DOUBLE_EQ(QuessaMouseMainVC::versionValueOf(1, 12, 0), 2.2);
    EXPECT_EQ(QuessaMouseMainVC::versionLabelText(QStringLiteral("V1.2.3"), 80, false), QStringLiteral("V1.2.3 · 80%"));
    EXPECT_EQ(QuessaMouseMainVC::versionLabelText(QStringLiteral("V1.2.3"), 80, true), QStringLiteral("V1.2.3 · 80% charging"));
    EXPECT_EQ(QuessaMouseMainVC::versionLabelText(QStringLiteral("V1.2.3"), std::nullopt, true), QStringLiteral("V1.2.3"));
    const auto list = [](const char *v) {
        FirmwareListModel m;
        m.fileVersion = QString::fromLatin1(v);
        return QList<FirmwareListModel>{m};
    };
    struct Dot {
        QList<FirmwareListModel> list;
        std::optional<double> device;
        double acknowledged;
        bool shows;
    };
    const Dot dots[] = {{list("1.25"), 1.23, 0, true},   {list("1.2305"), 1.23, 0, false}, {list("1.25"), 1.23, 1.25, false},
                        {list("1.30"), 1.23, 1.25, true}, {list("V1.25"), 1.23, 0, false}, {list("1.25"), std::nullopt, 0, false},
                        {{}, 1.0, 0, false}};
    for (const Dot &d : dots)
        EXPECT_EQ(QuessaMouseMainVC::showsNewVersionDot(d.list, d.device, d.acknowledged), d.shows);
    const std::pair<double, int> positions[] = {{0, 100}, {0.2, 1000}, {0.5, 2500}, {0.8, 6000}, {1, 12000}, {0.20999, 1000}};
    for (const auto &[pos, dpi] : positions)
        EXPECT_EQ(QuessaMouseSensitivityView::dpiForPosition(pos), dpi) << pos;
    const std::pair<double, double> dpis[] = {{50, 0}, {20000, 1}, {2500, 0.5}, {9000, 0.9}};
    for (const auto &[dpi, pos] : dpis)
        EXPECT_NEAR(QuessaMouseSensitivityView::sliderPosition(dpi), pos, 1e-9) << dpi;
    const std::pair<int, int> sleeps[] = {{1200, 4}, {1000, 4}, {450, 2}, {0, 1}, {65535, 0}, {40000, 0}};
    for (const auto &[seconds, index] : sleeps)
        EXPECT_EQ(QuessaMouseSettingsView::sleepOptionIndex(seconds), index) << seconds;
    const auto m = QuessaMouseRecordGridView::metrics(500);
    EXPECT_EQ(m.columns, 3);
    EXPECT_NEAR(m.chipWidth, 132.67, 0.01);
    EXPECT_NEAR(m.dashOffset - m.chipWidth, 12, 0.01);
    EXPECT_EQ(QuessaMouseRecordGridView::metrics(120).columns, 1);
    EXPECT_DOUBLE_EQ(QuessaMouseRecordGridView::metrics(120).chipWidth, 86);
    EXPECT_DOUBLE_EQ(QuessaMouseRecordGridView::contentHeight(7, 500), 188);
    EXPECT_DOUBLE_EQ(QuessaMouseRecordGridView::contentHeight(1, 500), 52);
    EXPECT_DOUBLE_EQ(QuessaMouseRecordGridView::contentHeight(0, 500), 0);
}

// --- Against the emulated mouse ---------------------------------------------------------------

class QuessaPagesTest : public QuessaMouseTest
{
public:
    void SetUp() override
    {
        QuessaMouseTest::SetUp();
        testHub.setShared();
        QuessaMouseMacroLinks::links() = {};
        settle(5000);
        clearSeen();
    }
    void TearDown() override
    {
        QuessaMouseMacroLinks::links() = {};
        TestHub::clearShared();
        QuessaMouseTest::TearDown();
    }
    // Plugs `dongle` in (listed first among the matching devices) and gives
    // the device object the hub made for it; none when it made none.
    std::shared_ptr<PavlinKBDevice> plugDongle(EmulatedQuessaDongle *dongle)
    {
        auto list = backend.matchingList();
        list.append({dongle->info().vendorId, dongle->info().productId});
        backend.setMatchingList(list);
        QList<std::shared_ptr<PavlinKBDevice>> before;
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            before << hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
        backend.plug(dongle);
        advance(0);
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (auto o = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()); o && !before.contains(o))
                return o;
        return {};
    }
    // Forgets what the mouse received so far.
    void clearSeen()
    {
        m_packetMark = mouse->packets().size();
        m_commandMark = mouse->commands().size();
    }
    // "宏 2" chosen for the middle button on the mapping page (what the
    // mouse is sent counted from there).
    void assignMacro2OnMiddle(QuessaMouseMappingVC *page)
    {
        page->selectKeyView(page->keyLayoutManager.tileOf(3));
        settle(3000);
        page->categoryTapped(QuessaMouseKeys::macroCategory);
        clearSeen();
        ASSERT_NE(page->gridKey(QStringLiteral("宏 2")), nullptr);
        page->assignKey(page->gridKey(QStringLiteral("宏 2")));
        settle(3000);
    }
    QList<QByteArray> seenPackets() const { return mouse->packets().mid(m_packetMark); }
    QList<quint16> seenCommands() const { return mouse->commands().mid(m_commandMark); }
    // The key-mapping writes the mouse received: their payloads from the
    // profile byte on.
    QList<QByteArray> mappingWrites() const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : seenPackets())
            if (p.at(2) == 0x02 && p.at(4) == 0x03 && p.at(5) == 0x00)
                out << p.mid(6, quint8(p.at(3)));
        return out;
    }
    QList<quint8> mappingReads() const
    {
        QList<quint8> out;
        for (const QByteArray &p : seenPackets())
            if (p.at(4) == 0x03 && quint8(p.at(5)) == 0x80)
                out << quint8(p.at(7));
        return out;
    }
    int count(quint16 command) const { return int(seenCommands().count(command)); }
    std::unique_ptr<QuessaMouseMappingVC> openMapping()
    {
        auto page = std::make_unique<QuessaMouseMappingVC>();
        page->resize(1100, 720);
        page->show();
        settle(5000);
        return page;
    }
    qsizetype m_packetMark = 0;
    qsizetype m_commandMark = 0;
};

// A home card that records what it is told to show.
class QuessaTestCard : public HomeQuery
{
public:
    explicit QuessaTestCard(DeviceType kind, ConnectionType connection)
    {
        m_entry.device = kind;
        m_entry.connectionType = connection;
    }
    HomeEntry entry() const override { return m_entry; }
    DeviceHubPort *hub() const override { return nullptr; }
    bool isCurrent() const override { return current; }
    void showTitleAndImage(DeviceType, int) override {}
    void showPicture(const QString &) override {}
    void showTitleAndImageNamed(const QString &, const QString &) override {}
    void checkFirmwareUpdate(const QString &v) override { versions << v; }
    void showBatteryLevel(int level, bool usb) override { batteries << std::pair{level, usb}; }
    void showBatteryIcon(int, bool) override {}
    void showConnection(bool usb) override { connections << usb; }
    void hideIndicators() override {}
    void later(int, std::function<void()>) override {}
    void showCard(const HomeEntry &) override {}
    bool current = true;
    QStringList versions;
    QList<std::pair<int, bool>> batteries;
    QList<bool> connections;

private:
    HomeEntry m_entry;
};

TEST_F(QuessaPagesTest, TheCardShowsTheMousesConnectionBatteryAndVersion)
{
    const ModelDescriptor *family = ModelRegistry::find(DeviceType::S_QuessaMouse);
    ASSERT_TRUE(family && family->query);
    mouse->batteryPercent = 64;
    auto wireless = std::make_shared<QuessaTestCard>(DeviceType::S_QuessaMouse, ConnectionType::wireless);
    family->query(wireless);
    settle(3000);
    EXPECT_EQ(wireless->connections, (QList<bool>{false}));
    EXPECT_EQ(wireless->batteries, (QList<std::pair<int, bool>>{{64, false}}));
    EXPECT_EQ(wireless->versions, (QStringList{QStringLiteral("1.23")}));
    // A card no longer shown takes no late answer (the dongle's card: the
    // shell tests of the dongle).
    auto gone = std::make_shared<QuessaTestCard>(DeviceType::S_QuessaMouse, ConnectionType::usb);
    family->query(gone);
    gone->current = false;
    settle(3000);
    EXPECT_TRUE(gone->versions.isEmpty());
    EXPECT_TRUE(gone->batteries.isEmpty());
}

// Each choice of the performance tab, refused by the mouse: the choice
// shows again what the mouse holds, the failure is told.
TEST_F(QuessaPagesTest, PerformanceChoicesRefusedShowWhatTheMouseHolds)
{
    auto page = openMapping();
    page->setCurrentTab(QuessaMouseMappingVC::performanceTab);
    settle(3000);
    QuessaMousePerformanceView *view = page->performanceView;
    struct Case {
        const char *choice;
        QuessaMouseRadioGroup *group;
        quint16 command;
    };
    const Case cases[] = {{"polling rate", view->pollingGroup, 0x0100},
                          {"scroll direction", view->scrollGroup, 0x0022},
                          {"lift-off distance", view->lodGroup, 0x0108}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        const int held = c.group->selectedIndex;
        const int other = held == 0 ? 1 : 0;
        QStringList told;
        auto watch = QObject::connect(store, &QuessaMouseDeviceStore::errorReported, store,
                                      [&told](const QString &m) { told << m; });
        mouse->failCommands = {c.command};
        c.group->selectRow(other);
        settle(10000);
        mouse->failCommands.clear();
        QObject::disconnect(watch);
        EXPECT_EQ(c.group->selectedIndex, held);
        EXPECT_EQ(told.size(), 1) << told.join(", ").toStdString();
    }
}

// The mouse behind its dongle, the mouse on its cable beside it, the
// mapping page's performance tab opened for the dongle's mouse. Each choice
// written and answered only after its time-out (the mouse took it), its
// read-back unanswered too, never carried out, or the tab's opening read of
// it refused: after each step the tab, the mouse and the store agree (the
// tab marks nothing and says so while the store does not know, and
// "重新读取" reads it), and the mouse beside receives nothing.
TEST_F(QuessaPagesTest, TheMouseBehindItsDongleAndOnItsCableOnThePerformanceTab)
{
    using Fault = EmulatedDevice::RequestFault;
    using Profile = EmulatedQuessaMouse::Profile;
    using PV = QuessaMousePerformanceView;
    auto owned = std::make_unique<EmulatedQuessaDongle>(false);
    EmulatedQuessaDongle *dongle = owned.get();
    const std::shared_ptr<PavlinKBDevice> dongleObject = plugDongle(dongle);
    ASSERT_TRUE(dongleObject);
    QuessaMouseDeviceStore *dongleStore = QuessaMouseDeviceStore::of(QuessaMouseDataManager::of(&hub, dongleObject));
    ASSERT_NE(dongleStore, nullptr);
    ASSERT_NE(dongleStore, store) << "the dongle's mouse has a store of its own";

    struct Setting {
        const char *name;
        QuessaMouseRadioGroup *PV::*group;
        quint32 write;
        quint32 read;
        std::function<int(const Profile &)> held;
        std::function<int(const QuessaMouseDeviceSettings &)> stored;
        int pick;
    };
    const auto pollingRow = [](quint8 code) { return QuessaCodec::pollingRateOptionIndex(code).value_or(-1); };
    const QList<Setting> settings = {
        {"polling rate", &PV::pollingGroup, 0x0100, 0x0180, [pollingRow](const Profile &p) { return pollingRow(p.polling); },
         [pollingRow](const QuessaMouseDeviceSettings &r) { return pollingRow(r.pollingRate); }, 3},
        {"scroll direction", &PV::scrollGroup, 0x0022, 0x00A2,
         [](const Profile &p) { return p.scrollDirection != 0 ? 1 : 0; },
         [](const QuessaMouseDeviceSettings &r) { return r.scrollDirection != 0 ? 1 : 0; }, 0},
        {"lift-off distance", &PV::lodGroup, 0x0108, 0x0188, [](const Profile &p) { return p.lod >= 2 ? 1 : 0; },
         [](const QuessaMouseDeviceSettings &r) { return r.lod >= 2 ? 1 : 0; }, 1},
    };
    enum class Way { late, lateReadUnanswered, neverTaken, openingReadRefused };
    const QList<std::pair<Way, const char *>> ways = {
        {Way::late, "answered after its time-out"},
        {Way::lateReadUnanswered, "answered after its time-out, its read-back unanswered"},
        {Way::neverTaken, "never carried out"},
        {Way::openingReadRefused, "the tab's opening read of it refused"},
    };
    for (const bool viaDongle : {true, false})
    for (const Setting &c : settings)
    for (const auto &[way, how] : ways) {
        SCOPED_TRACE(std::string(viaDongle ? "through the dongle: " : "on the cable: ") + c.name + ", " + how);
        EmulatedQuessaMouse *target = viaDongle ? static_cast<EmulatedQuessaMouse *>(dongle) : mouse;
        EmulatedQuessaMouse *beside = viaDongle ? mouse : static_cast<EmulatedQuessaMouse *>(dongle);
        QuessaMouseDeviceStore *s = viaDongle ? dongleStore : store;
        // The mouse holds what the store read, then the tab opens.
        s->refresh();
        settle(5000);
        const Profile start = target->profiles[target->activeProfile];
        const int held = c.held(start);
        ASSERT_NE(held, c.pick);
        if (way == Way::openingReadRefused)
            target->failRequests(c.read, 1, Fault::Refuse);
        QWidget host;
        QuessaMouseDeviceStore::bindPage(&host, s);
        host.resize(1100, 720);
        auto *page = new QuessaMouseMappingVC(&host);
        page->resize(1100, 720);
        host.show();
        page->setCurrentTab(QuessaMouseMappingVC::performanceTab);
        settle(5000);
        QuessaMouseRadioGroup *group = page->performanceView->*c.group;
        const auto agree = [&](int row, const char *step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(c.held(target->profiles[target->activeProfile]), row) << "the mouse";
            EXPECT_EQ(c.stored(s->settings), row) << "the store";
            EXPECT_EQ(group->selectedIndex, row) << "the tab";
            EXPECT_FALSE(page->unreadNotice()->isVisible()) << "the tab says it does not know";
        };
        const auto unknownShown = [&](const char *step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(group->selectedIndex, -1) << "the tab marks a value it does not know";
            EXPECT_TRUE(page->unreadNotice()->isVisible()) << "the tab does not say it does not know";
        };
        QStringList told;
        auto watch = QObject::connect(s, &QuessaMouseDeviceStore::errorReported, s,
                                      [&told](const QString &m) { told << m; });
        beside->clearRecorded();
        if (way == Way::openingReadRefused) {
            unknownShown("opened");
            told.clear();
        } else {
            agree(held, "opened");
        }
        if (way == Way::late || way == Way::lateReadUnanswered)
            target->failRequests(c.write, 3, Fault::Late, 1500);
        if (way == Way::lateReadUnanswered)
            target->thenFailRequests(c.read, 3, Fault::Silent);
        if (way == Way::neverTaken)
            target->failRequests(c.write, 3, Fault::Silent);
        group->selectRow(c.pick);
        settle(12000);
        switch (way) {
        case Way::late:
        case Way::openingReadRefused:
            agree(c.pick, "chosen");
            EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
            break;
        case Way::lateReadUnanswered:
            EXPECT_EQ(c.held(target->profiles[target->activeProfile]), c.pick) << "the mouse took it";
            unknownShown("chosen");
            EXPECT_EQ(told.size(), 1) << told.join(", ").toStdString();
            // Read again: known, and shown.
            target->clearFaults();
            QTest::mouseClick(page->readAgainButton(), Qt::LeftButton);
            settle(5000);
            agree(c.pick, "read again");
            break;
        case Way::neverTaken:
            agree(held, "chosen");
            EXPECT_EQ(told.size(), 1) << told.join(", ").toStdString();
            break;
        }
        QObject::disconnect(watch);
        target->clearFaults();
        EXPECT_TRUE(beside->featureReports().isEmpty()) << "the mouse beside was asked something";
        // Back as it was for the next row.
        target->profiles[target->activeProfile] = start;
    }
    backend.unplug(dongle);
    advance(0);
}

// The mouse behind its dongle, the mouse on its cable beside it, and each
// other setting the pages write: the idle sleep on the main page's
// settings tab, M1 bound to side key 2 too on its macro tab (with its
// steps as they were, or new steps), M1 deleted there or renamed, stage 1's DPI and the active stage on
// the mapping page's sensitivity tab, the middle button's key on its
// mapping tab. Each written
// and answered only after its time-out (the mouse took it), its read-back
// unanswered too, never carried out, or the page's opening read of it
// refused: after each step the page, the mouse and the store agree (the
// page marks nothing and says so while it does not know, and reading again
// shows what the mouse holds), nothing is written over a value the page
// did not read, and the mouse beside receives nothing.
TEST_F(QuessaPagesTest, TheMouseBehindItsDongleAndOnItsCableOnItsOtherPages)
{
    using Fault = EmulatedDevice::RequestFault;
    using Mouse = EmulatedQuessaMouse;
    auto owned = std::make_unique<EmulatedQuessaDongle>(false);
    EmulatedQuessaDongle *dongle = owned.get();
    const std::shared_ptr<PavlinKBDevice> dongleObject = plugDongle(dongle);
    ASSERT_TRUE(dongleObject);
    QuessaMouseDeviceStore *dongleStore = QuessaMouseDeviceStore::of(QuessaMouseDataManager::of(&hub, dongleObject));
    ASSERT_NE(dongleStore, nullptr);
    ASSERT_NE(dongleStore, store);

    // The page a setting is on, opened over a host bound to one mouse.
    struct Opened {
        QuessaMouseMainVC *main = nullptr;
        QuessaMouseMappingVC *mapping = nullptr;
        QuessaMouseMacroPage *macros() const { return main ? main->findChild<QuessaMouseMacroPage *>() : nullptr; }
        QWidget *notice() const { return main ? main->unreadNotice() : mapping->unreadNotice(); }
    };
    // Each value as text; the page's none while it says it does not know.
    struct Setting {
        const char *name;
        int mappingTab; // -1: the main page's settings tab
        quint32 write;
        quint32 read;
        std::function<QString(const Mouse &)> held;
        std::function<QString(QuessaMouseDeviceStore *, const Mouse &)> stored;
        std::function<std::optional<QString>(const Opened &)> shown;
        std::function<void(const Opened &)> change;
        QString picked;
        // Written with values read beside it: not written over a table the
        // page did not read (that table is read and shown instead).
        bool readsFirst;
        // Failures are the page's own alert, not the store's.
        bool alerts;
        // The opening read of it: the n-th of its kind.
        int readIndex = 0;
        int mainTab = QuessaMouseMainVC::settingsTab;
        // The read that tells whether a write took, when not the opening one,
        // and how many of its kind go before it in the change.
        quint32 readBack = 0;
        int readBackAfter = 0;
        // Each sent `sendings` times at most (1: no re-sends); the other
        // writes the change makes, late with the first, with theirs.
        int sendings = 3;
        QList<std::pair<quint32, int>> alsoLate = {};
        // What the mouse holds once the read-back went unanswered, when not
        // what was picked (the change stopped there).
        QString heldWhenUnknown = {};
        // What the mouse holds once read again, when not the above (the
        // read finished what the change left).
        QString heldOnceRead = {};
        // Run before the page opens.
        std::function<void(QuessaMouseDeviceStore *)> prepare = {};
        // What the mouse holds once the write was never carried out, when
        // not what it held (the change went on without it).
        QString heldWhenNotTaken = {};
    };
    const auto sleepIndex = [](int seconds) { return QString::number(QuessaMouseSettingsView::sleepOptionIndex(seconds)); };
    const auto stage1 = [](const QByteArray &t) { return QString::number(quint8(t.at(0)) << 8 | quint8(t.at(1))); };
    const auto middleOf = [](const Mouse &m) { return m.mappings.value(quint16(m.activeProfile << 8 | 3)).toHex(); };
    QByteArray keyA;
    const auto mappingText = [&keyA](const QByteArray &hex) {
        return hex.isEmpty() || hex == "010103" || hex == "0103" ? QStringLiteral("own")
               : hex == keyA.toHex()                           ? QStringLiteral("A")
                                                               : QString::fromLatin1(hex);
    };
    const auto runsM1 = [](quint8 function, const QByteArray &params) {
        return function >= 16 && function <= 18 && params.startsWith(QByteArray::fromHex("0001")) ? QStringLiteral("M1")
                                                                                                   : QStringLiteral("own");
    };
    const auto backOf = [](const Mouse &m) { return m.mappings.value(quint16(m.activeProfile << 8 | 4)); };
    const auto stepsOf = [](const Mouse &m) {
        QuessaMouseMacro read = QuessaMouseMacro::empty(1);
        decodeQuessaMouseMacroEvents(m.macros.value(1).data, read);
        return QString::number(read.actionCount);
    };
    // M1 deleted on its macro tab, and what side key 1, which ran it, runs.
    struct DeleteRow {
        std::function<QString(const Mouse &)> held;
        std::function<QString(QuessaMouseDeviceStore *, const Mouse &)> stored;
        std::function<std::optional<QString>(const Opened &)> shown;
        std::function<void(const Opened &)> change;
        std::function<void(QuessaMouseDeviceStore *)> prepare;
    };
    const DeleteRow m1Deleted{
        [runsM1](const Mouse &m) {
            const QByteArray v = m.mappings.value(quint16(m.activeProfile << 8 | 5));
            return (m.macros.contains(1) ? QStringLiteral("M1") : QStringLiteral("none")) + QStringLiteral(", side key 1 ")
                   + (v.isEmpty() ? QStringLiteral("own") : runsM1(quint8(v.at(0)), v.mid(1)));
        },
        [](QuessaMouseDeviceStore *s, const Mouse &) {
            const QuessaMouseMacroDataManager *manager = QuessaMouseMacroDataManager::of(s->engine());
            return (manager->knownActions(1) ? QStringLiteral("M1") : QStringLiteral("none"))
                   + QStringLiteral(", side key 1 ")
                   + (manager->buttonBindings.value(MouseButtonID::forward).macroID == 1 ? QStringLiteral("M1")
                                                                                          : QStringLiteral("own"));
        },
        [](const Opened &o) -> std::optional<QString> {
            QuessaMouseMacroPage *page = o.macros();
            if (page->isListUnread() || page->macros().isEmpty())
                return std::nullopt;
            const QuessaMouseMacro &m1 = page->macros()[0];
            return (m1.exists ? QStringLiteral("M1") : QStringLiteral("none")) + QStringLiteral(", side key 1 ")
                   + (m1.boundButtons.contains(MouseButtonID::forward) ? QStringLiteral("M1") : QStringLiteral("own"));
        },
        [](const Opened &o) {
            o.macros()->confirmDelete(1);
            if (auto *question = o.main->window()->findChild<QuessaMouseConfirmDialog *>())
                question->confirmTapped();
        },
        [this](QuessaMouseDeviceStore *s) {
            // The tab knows M1's steps once they were read.
            QuessaMouseMacroDataManager::of(s->engine())->readMacroEvents(1, {});
            settle(3000);
        },
    };
    const QList<Setting> settings = {
        {"M1 on side key 2", -1, 0x0300, 0x0484,
         [backOf, runsM1](const Mouse &m) {
             const QByteArray v = backOf(m);
             return v.isEmpty() ? QStringLiteral("own") : runsM1(quint8(v.at(0)), v.mid(1));
         },
         [](QuessaMouseDeviceStore *s, const Mouse &) {
             const QuessaMouseMacroDataManager *manager = QuessaMouseMacroDataManager::of(s->engine());
             return manager->buttonBindings.value(MouseButtonID::back).macroID == 1 ? QStringLiteral("M1")
                                                                                     : QStringLiteral("own");
         },
         [](const Opened &o) -> std::optional<QString> {
             QuessaMouseMacroPage *page = o.macros();
             if (page->isListUnread() || page->macros().isEmpty())
                 return std::nullopt;
             return page->macros()[0].boundButtons.contains(MouseButtonID::back) ? QStringLiteral("M1")
                                                                                 : QStringLiteral("own");
         },
         [this](const Opened &o) {
             QuessaMouseMacroPage *page = o.macros();
             page->openEditor(1);
             settle(3000);
             QuessaMouseMacro m = page->editorView->macro;
             m.boundButtons.insert(MouseButtonID::back);
             page->editorView->macro = m;
             page->editorView->doneTapped();
         },
         QStringLiteral("M1"), true, false, 0, QuessaMouseMainVC::macroTab, 0x0380},
        // M1 given new steps (A pressed and let go) and side key 2: the
        // steps' write (and the macro's create, and the binding) late, the
        // read of the steps unanswered after it.
        {"M1 with new steps on side key 2", -1, 0x0403, 0x0484,
         [backOf, runsM1, stepsOf](const Mouse &m) {
             const QByteArray v = backOf(m);
             return stepsOf(m) + QStringLiteral(" steps, ") + (v.isEmpty() ? QStringLiteral("own") : runsM1(quint8(v.at(0)), v.mid(1)));
         },
         [](QuessaMouseDeviceStore *s, const Mouse &) {
             const QuessaMouseMacroDataManager *manager = QuessaMouseMacroDataManager::of(s->engine());
             const std::optional<int> steps = manager->knownActions(1);
             return (steps ? QString::number(*steps) : QStringLiteral("?")) + QStringLiteral(" steps, ")
                    + (manager->buttonBindings.value(MouseButtonID::back).macroID == 1 ? QStringLiteral("M1")
                                                                                        : QStringLiteral("own"));
         },
         [](const Opened &o) -> std::optional<QString> {
             QuessaMouseMacroPage *page = o.macros();
             if (page->isListUnread() || page->macros().isEmpty())
                 return std::nullopt;
             const QuessaMouseMacro &m1 = page->macros()[0];
             return QString::number(m1.actionCount) + QStringLiteral(" steps, ")
                    + (m1.boundButtons.contains(MouseButtonID::back) ? QStringLiteral("M1") : QStringLiteral("own"));
         },
         [this](const Opened &o) {
             using VT = QuessaMouseMacroActionType;
             using VS = QuessaMouseMacroKeyState;
             QuessaMouseMacroPage *page = o.macros();
             page->openEditor(1);
             settle(3000);
             QuessaMouseMacro m = page->editorView->macro;
             m.actions = {{VT::keyboard, 4, 0, QStringLiteral("A"), VS::down},
                          {VT::keyboard, 4, 0, QStringLiteral("A"), VS::up}};
             m.boundButtons.insert(MouseButtonID::back);
             page->editorView->macro = m;
             page->editorView->doneTapped();
         },
         QStringLiteral("2 steps, M1"), true, false, 0, QuessaMouseMainVC::macroTab, 0x0483, 2, 1,
         {{0x0401, 1}, {0x0300, 3}}, QStringLiteral("2 steps, own"), {},
         [this](QuessaMouseDeviceStore *s) {
             // The tab counts M1's steps once they were read.
             QuessaMouseMacroDataManager::of(s->engine())->readMacroEvents(1, {});
             settle(3000);
         }},
        // M1 deleted after the question: the macro gone, and side key 1,
        // which ran it, given its own function back. With the delete's
        // read-back unanswered the keys are reset once a read shows M1 gone.
        {"M1 deleted", -1, 0x0402, 0x0484, m1Deleted.held, m1Deleted.stored, m1Deleted.shown, m1Deleted.change,
         QStringLiteral("none, side key 1 own"), true, false, 0, QuessaMouseMainVC::macroTab, 0x0481, 0, 1, {},
         QStringLiteral("none, side key 1 M1"), QStringLiteral("none, side key 1 own"), m1Deleted.prepare},
        // The same delete, side key 1's reset the write late: the key read
        // back running its own function; that read unanswered too, the list
        // unread until a read shows the key; never carried out, the key
        // read back still running M1 (the macro gone all the same).
        {"M1 deleted, side key 1's reset", -1, 0x0300, 0x0484, m1Deleted.held, m1Deleted.stored, m1Deleted.shown,
         m1Deleted.change, QStringLiteral("none, side key 1 own"), true, false, 0, QuessaMouseMainVC::macroTab, 0x0380,
         0, 3, {}, {}, {}, m1Deleted.prepare, QStringLiteral("none, side key 1 M1")},
        // M1 renamed in its editor; the name the rows show, the mouse's,
        // and this computer's copy of it.
        {"M1 renamed", -1, 0x0406, 0x0484, [](const Mouse &m) { return m.macroNames.value(1); },
         [](QuessaMouseDeviceStore *, const Mouse &) {
             return QuessaMouseMacroDataManager::localName(1).value_or(QString());
         },
         [](const Opened &o) -> std::optional<QString> {
             QuessaMouseMacroPage *page = o.macros();
             if (page->isListUnread() || page->macros().isEmpty())
                 return std::nullopt;
             return page->macros()[0].name;
         },
         [this](const Opened &o) {
             QuessaMouseMacroPage *page = o.macros();
             page->openEditor(1);
             settle(3000);
             page->editorView->beginRename();
             page->editorView->headerNameField->setText(QStringLiteral("Fire"));
             page->editorView->commitRename();
         },
         QStringLiteral("Fire"), true, false, 0, QuessaMouseMainVC::macroTab, 0x0486, 0, 1, {}, {}, {},
         [](QuessaMouseDeviceStore *) {
             QuessaMouseMacroDataManager::setLocalName(QStringLiteral("Copy & paste"), 1);
         }},
        {"idle sleep", -1, 0x0007, 0x0087,
         [sleepIndex](const Mouse &m) { return sleepIndex(m.profiles[m.activeProfile].sleep); },
         [sleepIndex](QuessaMouseDeviceStore *s, const Mouse &) { return sleepIndex(s->settings.sleepSeconds); },
         [](const Opened &o) -> std::optional<QString> {
             QuessaMouseDropdownButton *d = o.main->settingsView->sleepDropdown;
             if (d->titleLabel->text() == L(QStringLiteral("未知")))
                 return std::nullopt;
             return QString::number(d->selectedIndex);
         },
         [](const Opened &o) { o.main->settingsView->selectSleepOption(3); }, QStringLiteral("3"), false, false},
        {"stage 1 DPI", QuessaMouseMappingVC::sensitivityTab, 0x0101, 0x0181,
         [stage1](const Mouse &m) { return stage1(m.profiles[m.activeProfile].dpiTable); },
         [](QuessaMouseDeviceStore *s, const Mouse &) {
             return s->settings.dpiStages.isEmpty() ? QString() : QString::number(s->settings.dpiStages[0].x);
         },
         [](const Opened &o) -> std::optional<QString> {
             const QString typed = o.mapping->sensitivityView->stageCards[0]->xField->text();
             if (typed.isEmpty())
                 return std::nullopt;
             return typed;
         },
         [](const Opened &o) { o.mapping->sensitivityView->handleStageValueChanged(0, 1000, 1000); },
         QStringLiteral("1000"), true, false},
        {"active stage", QuessaMouseMappingVC::sensitivityTab, 0x0102, 0x0182,
         [](const Mouse &m) { return QString::number(m.profiles[m.activeProfile].activeStage - 1); },
         [](QuessaMouseDeviceStore *s, const Mouse &) { return QString::number(s->settings.dpiActiveStage); },
         [](const Opened &o) -> std::optional<QString> {
             const QList<QuessaMouseDPIStageCardView *> &cards = o.mapping->sensitivityView->stageCards;
             for (int i = 0; i < cards.size(); ++i)
                 if (cards[i]->isActive)
                     return QString::number(i);
             return std::nullopt;
         },
         [](const Opened &o) { o.mapping->sensitivityView->handleStageActivate(1); }, QStringLiteral("1"), false,
         false},
        {"hand", QuessaMouseMappingVC::mappingTab, 0x0023, 0x00A3,
         [](const Mouse &m) { return m.profiles[m.activeProfile].leftRight ? QStringLiteral("left") : QStringLiteral("right"); },
         [](QuessaMouseDeviceStore *s, const Mouse &) {
             return s->settings.leftRightSwitch ? QStringLiteral("left") : QStringLiteral("right");
         },
         [](const Opened &o) -> std::optional<QString> {
             // The hand shown is the one whose button is marked.
             const auto marked = [](QPushButton *b) { return b->styleSheet().contains(QStringLiteral("#247F98")); };
             if (marked(o.mapping->leftHandButton) == marked(o.mapping->rightHandButton))
                 return std::nullopt;
             return marked(o.mapping->leftHandButton) ? QStringLiteral("left") : QStringLiteral("right");
         },
         [](const Opened &o) { o.mapping->handSwitchChanged(true); }, QStringLiteral("left"), false, false},
        {"middle button", QuessaMouseMappingVC::mappingTab, 0x0300, 0x0380,
         [middleOf, mappingText](const Mouse &m) { return mappingText(middleOf(m)); },
         [mappingText](QuessaMouseDeviceStore *s, const Mouse &m) {
             const auto b = QuessaMouseMappingCache::baseline(m.activeProfile, 3, s->engine()->storageOwner());
             return b ? mappingText(QByteArray(1, char(b->first)).toHex() + b->second.toHex()) : QStringLiteral("own");
         },
         [](const Opened &o) -> std::optional<QString> {
             QuessaMouseMappingKeyView *t = o.mapping->keyLayoutManager.tileOf(3);
             if (t->mappedValue == L(QStringLiteral("未知")))
                 return std::nullopt;
             return t->isModified ? t->mappedValue : QStringLiteral("own");
         },
         [](const Opened &o) {
             o.mapping->selectKeyView(o.mapping->keyLayoutManager.tileOf(3));
             o.mapping->categoryTapped(0);
             o.mapping->tabKeyTapped(0);
             o.mapping->assignKey(o.mapping->gridKey(QStringLiteral("A")));
         },
         QStringLiteral("A"), true, true, 2},
    };
    enum class Way { late, lateReadUnanswered, neverTaken, openingReadRefused, mouseGone };
    const QList<std::pair<Way, const char *>> ways = {
        {Way::late, "answered after its time-out"},
        {Way::lateReadUnanswered, "answered after its time-out, its read-back unanswered"},
        {Way::neverTaken, "never carried out"},
        {Way::openingReadRefused, "the page's opening read of it refused"},
        {Way::mouseGone, "the mouse unplugged as it arrives"},
    };
    // The mouse unplugged (and plugged back) last, on its cable alone: the
    // dongle's mouse goes the same way.
    for (const bool unplugged : {false, true})
    for (const bool viaDongle : {true, false})
    for (const Setting &c : settings)
    for (const auto &[way, how] : ways) {
        if ((way == Way::mouseGone) != unplugged || (unplugged && viaDongle))
            continue;
        SCOPED_TRACE(std::string(viaDongle ? "through the dongle: " : "on the cable: ") + c.name + ", " + how);
        Mouse *target = viaDongle ? static_cast<Mouse *>(dongle) : mouse;
        Mouse *beside = viaDongle ? mouse : static_cast<Mouse *>(dongle);
        QuessaMouseDeviceStore *s = viaDongle ? dongleStore : store;
        s->refresh();
        settle(5000);
        target->putSampleMacros();
        if (c.prepare)
            c.prepare(s);
        const Mouse::Profile start = target->profiles[target->activeProfile];
        const QMap<quint16, QByteArray> startMappings = target->mappings;
        const QString held = c.held(*target);
        ASSERT_NE(held, c.picked);
        if (way == Way::openingReadRefused) {
            if (c.readIndex > 0)
                target->failRequests(c.read, c.readIndex, Fault::Late, 0);
            target->thenFailRequests(c.read, 1, Fault::Refuse);
        }
        QWidget host;
        QuessaMouseDeviceStore::bindPage(&host, s);
        host.resize(1100, 720);
        Opened o;
        if (c.mappingTab < 0) {
            o.main = new QuessaMouseMainVC(&host);
            o.main->resize(1100, 720);
            host.show();
            o.main->selectTab(c.mainTab);
        } else {
            o.mapping = new QuessaMouseMappingVC(&host);
            o.mapping->resize(1100, 720);
            host.show();
            o.mapping->setCurrentTab(c.mappingTab);
        }
        settle(5000);
        if (keyA.isEmpty() && o.mapping) {
            o.mapping->categoryTapped(0);
            o.mapping->tabKeyTapped(0);
            if (QuessaMouseKeyFlags *k = o.mapping->gridKey(QStringLiteral("A"))) {
                const auto [fn, params] = QuessaCodec::encodeAssignment(
                    QuessaMouseKeys::assignmentForKey(0, 0, {k->keyLabel, k->keyCode}, 0, std::nullopt));
                keyA = QByteArray(1, char(fn)) + params;
            }
        }
        QStringList told;
        auto watch = QObject::connect(s, &QuessaMouseDeviceStore::errorReported, s,
                                      [&told](const QString &m) { told << m; });
        int savesFailed = 0;
        QStringList toasted;
        if (QuessaMouseMacroPage *page = o.macros()) {
            const auto ended = [&savesFailed, &toasted, page](bool ok) {
                savesFailed += !ok;
                if (!ok) {
                    ASSERT_NE(page->toast(), nullptr) << "a failure not told";
                    toasted << page->toast()->label->text();
                    EXPECT_EQ(shownMessageNotDrawn(page->toast()->label), QString()) << "the failure's toast";
                }
            };
            QObject::connect(page, &QuessaMouseMacroPage::saveFinished, page, ended);
            QObject::connect(page, &QuessaMouseMacroPage::deleteFinished, page, ended);
            QObject::connect(page, &QuessaMouseMacroPage::renameFinished, page, ended);
        }
        const auto alerts = [&] {
            int n = 0;
            for (KCustomAlertView *a : host.findChildren<KCustomAlertView *>())
                n += a->isVisible();
            return n;
        };
        const auto toldCount = [&] {
            // The macro tab tells a save's, a delete's or a rename's failure
            // in its own toast.
            const int n = (c.alerts ? alerts() : int(told.size())) + std::exchange(savesFailed, 0);
            for (KCustomAlertView *a : host.findChildren<KCustomAlertView *>()) {
                if (a->isVisible())
                    EXPECT_EQ(shownMessageNotDrawn(a), QString()) << "the alert";
                a->hide();
            }
            told.clear();
            return n;
        };
        const auto agree = [&](const QString &value, const char *step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(c.held(*target), value) << "the mouse";
            EXPECT_EQ(c.stored(s, *target), value) << "the store";
            EXPECT_EQ(c.shown(o), std::optional(value)) << "the page";
            if (QWidget *n = o.notice())
                EXPECT_FALSE(n->isVisible()) << "the page says it does not know";
        };
        const auto unknownShown = [&](const char *step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(c.shown(o), std::nullopt) << "the page shows a value it does not know";
            QWidget *n = o.notice();
            ASSERT_TRUE(n && n->isVisible()) << "the page does not say it does not know";
            for (QLabel *text : n->findChildren<QLabel *>())
                EXPECT_EQ(shownMessageNotDrawn(text), QString()) << "the notice";
        };
        beside->clearRecorded();
        if (way == Way::openingReadRefused) {
            EXPECT_EQ(target->requestFaultsLeft(c.read), 0) << "the opening read went otherwise";
            // The notice is drawn once the alert telling the failure is closed.
            toldCount();
            unknownShown("opened");
        } else {
            agree(held, "opened");
        }
        if (way == Way::late || way == Way::lateReadUnanswered) {
            target->failRequests(c.write, c.sendings, Fault::Late, 1500);
            for (const auto &[kind, sendings] : c.alsoLate)
                target->failRequests(kind, sendings, Fault::Late, 1500);
        }
        if (way == Way::lateReadUnanswered) {
            const quint32 readBack = c.readBack ? c.readBack : c.read;
            if (c.readBackAfter > 0)
                target->failRequests(readBack, c.readBackAfter, Fault::Late, 0);
            target->thenFailRequests(readBack, 3, Fault::Silent);
        }
        if (way == Way::neverTaken)
            target->failRequests(c.write, c.sendings, Fault::Silent);
        // A toast the store tells is drawn over the page as it shows.
        QMetaObject::Connection toastWatch;
        if (way == Way::mouseGone) {
            target->failRequests(c.write, 1, Fault::Unplug);
            toastWatch = QObject::connect(Hud::shared(), &Hud::toastShown, &host,
                                          [](const QString &m) { expectToastDrawn(m); });
        }
        const int writesBefore = target->stateChangingRequests();
        c.change(o);
        settle(12000);
        switch (way) {
        case Way::late:
            agree(c.picked, "chosen");
            EXPECT_EQ(toldCount(), 0) << (told + toasted).join(", ").toStdString();
            break;
        case Way::openingReadRefused:
            if (c.readsFirst) {
                EXPECT_EQ(target->stateChangingRequests(), writesBefore) << "written over a table not read";
                agree(held, "chosen over what was not read: read and shown");
                EXPECT_EQ(toldCount(), 1);
                c.change(o);
                settle(12000);
            }
            agree(c.picked, "chosen");
            EXPECT_EQ(toldCount(), 0) << told.join(", ").toStdString();
            break;
        case Way::lateReadUnanswered: {
            const QString held = c.heldWhenUnknown.isEmpty() ? c.picked : c.heldWhenUnknown;
            EXPECT_EQ(c.held(*target), held) << "the mouse took it";
            EXPECT_EQ(toldCount(), 1);
            unknownShown("chosen");
            target->clearFaults();
            if (o.notice())
                QTest::mouseClick(o.main ? o.main->readAgainButton() : o.mapping->readAgainButton(), Qt::LeftButton);
            else {
                o.mapping->setCurrentTab(QuessaMouseMappingVC::sensitivityTab);
                settle(100);
                o.mapping->setCurrentTab(c.mappingTab);
            }
            settle(5000);
            agree(c.heldOnceRead.isEmpty() ? held : c.heldOnceRead, "read again");
            break;
        }
        case Way::neverTaken:
            agree(c.heldWhenNotTaken.isEmpty() ? held : c.heldWhenNotTaken, "chosen");
            EXPECT_EQ(toldCount(), 1);
            break;
        case Way::mouseGone: {
            // Told once, as the device disconnected (not as a refusal, nor
            // as the mouse's silence), and drawn; nothing is put back on
            // the mouse or kept to be settled: it is read again when back.
            // The page shows what the mouse was last read to hold.
            ASSERT_FALSE(target->isPlugged()) << "the mouse did not leave";
            const QString gone = L(QuessaMouseReply::mouseGoneText());
            QObject::disconnect(toastWatch);
            // (As toldCount() counts them: the page's alerts, or what the
            // store told, and the macro tab's toasts.)
            QStringList texts = c.alerts ? QStringList() : told;
            texts += toasted;
            for (KCustomAlertView *a : host.findChildren<KCustomAlertView *>())
                if (a->isVisible() && c.alerts)
                    texts << a->showlabel->text();
            EXPECT_EQ(toldCount(), 1) << texts.join(", ").toStdString();
            EXPECT_EQ(texts, QStringList{gone});
            EXPECT_EQ(c.shown(o), std::optional(held)) << "the page";
            if (!c.alerts && c.mainTab != QuessaMouseMainVC::macroTab)
                EXPECT_EQ(c.stored(s, *target), held) << "the store";
            backend.plug(target);
            settle(5000);
            break;
        }
        }
        QObject::disconnect(watch);
        target->clearFaults();
        EXPECT_TRUE(beside->featureReports().isEmpty()) << "the mouse beside was asked something";
        // Back as it was for the next row.
        target->profiles[target->activeProfile] = start;
        target->mappings = startMappings;
        QuessaMouseMappingCache::clearProfile(target->activeProfile, s->engine()->storageOwner());
    }
    backend.unplug(dongle);
    advance(0);
}

// A macro file imported into M3 on the macro tab while the tab's slot list
// is unread (its opening read refused, or M3 left unknown by an import
// written late whose read-back went unanswered too), the mouse behind its
// dongle and on its cable: the list is read first, and the macro is written
// only once that read succeeded. That read refused too: nothing reaches the
// mouse, the page tells so once and keeps its notice with Read again; once
// read again, the same import is written. The mouse beside receives
// nothing.
TEST_F(QuessaPagesTest, AnImportOverASlotListNotReadReadsItFirstAndWritesOnlyOverWhatItRead)
{
    using Fault = EmulatedDevice::RequestFault;
    using Mouse = EmulatedQuessaMouse;
    constexpr quint32 kCount = 0x0484, kWriteData = 0x0403, kReadData = 0x0483;
    auto owned = std::make_unique<EmulatedQuessaDongle>(false);
    EmulatedQuessaDongle *dongle = owned.get();
    const std::shared_ptr<PavlinKBDevice> dongleObject = plugDongle(dongle);
    ASSERT_TRUE(dongleObject);
    QuessaMouseDeviceStore *dongleStore = QuessaMouseDeviceStore::of(QuessaMouseDataManager::of(&hub, dongleObject));
    ASSERT_NE(dongleStore, nullptr);

    QTemporaryDir dir;
    // A file of one key pressed and let go; its steps as the mouse keeps them.
    const auto macroFile = [&dir](const char *name, int usage) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"type", "quessa_mouse_macro"},
                                          {"actions", QJsonArray{QJsonObject{{"type", 1}, {"value", usage}},
                                                                 QJsonObject{{"type", 1}, {"value", usage}, {"state", 2}}}}})
                    .toJson());
        return f.fileName();
    };
    const QString earlier = macroFile("a.json", 4), imported = macroFile("b.json", 5);
    const QByteArray earlierSteps = QByteArray::fromHex("02040304"), importedSteps = QByteArray::fromHex("02050305");

    enum class Unread { openingReadRefused, earlierImportUnknown };
    const QList<std::pair<Unread, const char *>> unreads = {
        {Unread::openingReadRefused, "the tab's opening read refused"},
        {Unread::earlierImportUnknown, "M3 imported late, its read-back unanswered"},
    };
    for (const bool viaDongle : {true, false})
    for (const auto &[unread, how] : unreads)
    for (const bool readRefused : {false, true}) {
        SCOPED_TRACE(std::string(viaDongle ? "through the dongle: " : "on the cable: ") + how
                     + (readRefused ? ", the read before the import refused" : ", the read before the import answered"));
        Mouse *target = viaDongle ? static_cast<Mouse *>(dongle) : mouse;
        Mouse *beside = viaDongle ? mouse : static_cast<Mouse *>(dongle);
        QuessaMouseDeviceStore *s = viaDongle ? dongleStore : store;
        s->refresh();
        settle(5000);
        target->putSampleMacros();
        target->macros.remove(3);
        if (unread == Unread::openingReadRefused)
            target->failRequests(kCount, 1, Fault::Refuse);
        QWidget host;
        QuessaMouseDeviceStore::bindPage(&host, s);
        host.resize(1100, 720);
        auto *main = new QuessaMouseMainVC(&host);
        main->resize(1100, 720);
        host.show();
        main->selectTab(QuessaMouseMainVC::macroTab);
        settle(5000);
        for (KCustomAlertView *a : host.findChildren<KCustomAlertView *>())
            a->hide();
        auto *page = main->findChild<QuessaMouseMacroPage *>();
        ASSERT_NE(page, nullptr);
        // Each import's end, and what the page told then.
        struct Told {
            bool ok;
            QString text;
            QString notDrawn;
        };
        QList<Told> imports;
        QObject::connect(page, &QuessaMouseMacroPage::importFinished, page, [&imports, page](bool ok) {
            QuessaMouseMacroToastView *t = page->toast();
            imports << Told{ok, t ? t->label->text() : QString(),
                            t ? shownMessageNotDrawn(t->label) : QStringLiteral("nothing told")};
        });
        const auto import = [&](const QString &file) {
            page->importTapped();
            ASSERT_NE(page->importDialog(), nullptr);
            page->importDialog()->loadFile(file);
            page->importDialog()->selectSlot(3);
            page->importDialog()->confirmTapped();
            settle(12000);
        };
        const auto toldOnce = [&](const QString &text, bool ok) {
            ASSERT_EQ(imports.size(), 1) << "the import's ends";
            EXPECT_EQ(imports[0].ok, ok);
            EXPECT_EQ(imports[0].text, text);
            EXPECT_EQ(imports[0].notDrawn, QString()) << "the toast";
            imports.clear();
        };
        const auto noticeShown = [&] {
            QWidget *n = main->unreadNotice();
            if (!n || !n->isVisible())
                return false;
            for (QLabel *text : n->findChildren<QLabel *>())
                EXPECT_EQ(shownMessageNotDrawn(text), QString()) << "the notice";
            return true;
        };
        if (unread == Unread::earlierImportUnknown) {
            ASSERT_FALSE(page->isListUnread());
            target->failRequests(kWriteData, 1, Fault::Late, 1500);
            target->failRequests(kReadData, 3, Fault::Silent);
            import(earlier);
            imports.clear();
            ASSERT_EQ(target->macros.value(3).data, earlierSteps) << "the earlier import reached the mouse";
            // The mouse answers again; nothing has read M3 since.
            target->clearFaults();
        }
        ASSERT_TRUE(page->isListUnread());
        ASSERT_TRUE(noticeShown());
        const QByteArray held = target->macros.value(3).data;
        beside->clearRecorded();
        const int writesBefore = target->stateChangingRequests();
        if (readRefused)
            target->failRequests(kCount, 1, Fault::Refuse);
        import(imported);
        if (readRefused) {
            EXPECT_EQ(target->stateChangingRequests(), writesBefore) << "written over a slot list not read";
            EXPECT_EQ(target->macros.value(3).data, held) << "M3 changed";
            toldOnce(L(QuessaMouseMacroDataManager::importNotReadText()), false);
            EXPECT_TRUE(page->isListUnread());
            EXPECT_TRUE(noticeShown()) << "the page does not say it has not read the list";
            QTest::mouseClick(main->readAgainButton(), Qt::LeftButton);
            settle(5000);
            EXPECT_FALSE(page->isListUnread());
            EXPECT_FALSE(noticeShown());
            import(imported);
        }
        toldOnce(L(QStringLiteral("已成功导入至 M%1")).arg(3), true);
        EXPECT_EQ(target->macros.value(3).data, importedSteps) << "the import not written";
        EXPECT_FALSE(page->isListUnread());
        EXPECT_FALSE(noticeShown());
        ASSERT_EQ(page->macros().size(), 3);
        EXPECT_TRUE(page->macros()[2].exists);
        EXPECT_TRUE(beside->featureReports().isEmpty()) << "the mouse beside was asked something";
        target->clearFaults();
    }
    backend.unplug(dongle);
    advance(0);
}

// The mouse behind its dongle and on its cable, its middle button running
// its back function; the mapping tab's reads of the buttons refused (every
// time, until the mouse answers again): the failure is told once, in one
// alert, every tile the mouse may change says it does not know, and one
// notice is drawn above the picture, in the window, with "重新读取". A key
// chosen for the middle button meanwhile writes nothing (the page says so).
// Read again used on the screen (a click where the window draws it, or
// Tab and Space): the mappings are read, the notice goes, the tile shows
// what the mouse holds, and the key chosen again is written. The mouse
// beside receives nothing.
TEST_F(QuessaPagesTest, AnUnreadMappingIsToldOnceAndReadAgainOnTheMappingTab)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 kReadMapping = 0x0380;
    auto owned = std::make_unique<EmulatedQuessaDongle>(false);
    EmulatedQuessaDongle *dongle = owned.get();
    const std::shared_ptr<PavlinKBDevice> dongleObject = plugDongle(dongle);
    ASSERT_TRUE(dongleObject);
    QuessaMouseDeviceStore *dongleStore = QuessaMouseDeviceStore::of(QuessaMouseDataManager::of(&hub, dongleObject));
    ASSERT_NE(dongleStore, nullptr);
    for (const bool viaDongle : {true, false})
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(std::string(viaDongle ? "through the dongle" : "on the cable") + (byKey ? ", by the keys" : ", by a click"));
        EmulatedQuessaMouse *target = viaDongle ? static_cast<EmulatedQuessaMouse *>(dongle) : mouse;
        EmulatedQuessaMouse *beside = viaDongle ? mouse : static_cast<EmulatedQuessaMouse *>(dongle);
        QuessaMouseDeviceStore *s = viaDongle ? dongleStore : store;
        s->refresh();
        settle(5000);
        const quint16 middleKey = quint16(target->activeProfile << 8 | 3);
        target->mappings.insert(middleKey, qhx("010104"));
        const QMap<quint16, QByteArray> held = target->mappings;
        target->failRequests(kReadMapping, 100, Fault::Refuse);
        beside->clearRecorded();
        target->clearRecorded();
        QWidget host;
        QuessaMouseDeviceStore::bindPage(&host, s);
        host.resize(1100, 720);
        auto *page = new QuessaMouseMappingVC(&host);
        page->resize(1100, 720);
        host.show();
        settle(5000);
        QList<KCustomAlertView *> alerts;
        const auto shownAlerts = [&] {
            alerts.clear();
            for (KCustomAlertView *a : host.findChildren<KCustomAlertView *>())
                if (a->isVisible())
                    alerts << a;
            return alerts.size();
        };
        ASSERT_EQ(shownAlerts(), 1) << "the failed reads are told once";
        EXPECT_EQ(alerts.first()->showlabel->text(), L(QStringLiteral("读取鼠标设置失败")));
        EXPECT_EQ(shownMessageNotDrawn(alerts.first()), QString()) << "the alert";
        alerts.first()->hide();
        QuessaMouseMappingKeyView *middle = page->keyLayoutManager.tileOf(3);
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(middle->mappedValue, L(QStringLiteral("未知"))) << "the tile shows a mapping it did not read";
        QList<QWidget *> notices;
        for (QWidget *w : host.findChildren<QWidget *>())
            if (qobject_cast<MouseUnreadNotice *>(w) && w->isVisible())
                notices << w;
        ASSERT_EQ(notices.size(), 1) << "one notice says the page does not know";
        QWidget *notice = notices.first();
        EXPECT_EQ(notice, page->unreadNotice());
        EXPECT_TRUE(host.rect().contains(QRect(notice->mapTo(&host, QPoint(0, 0)), notice->size())))
            << "the notice lies outside the window";
        for (QLabel *text : notice->findChildren<QLabel *>())
            EXPECT_EQ(shownMessageNotDrawn(text), QString()) << "the notice";

        // Meanwhile: a key chosen for the middle button writes nothing.
        const auto chooseA = [&] {
            page->selectKeyView(page->keyLayoutManager.tileOf(3));
            settle(3000);
            page->categoryTapped(0);
            page->tabKeyTapped(0);
            ASSERT_NE(page->gridKey(QStringLiteral("A")), nullptr);
            page->assignKey(page->gridKey(QStringLiteral("A")));
            settle(5000);
        };
        chooseA();
        EXPECT_EQ(target->stateChangingRequests(), 0) << "written over a mapping not read";
        EXPECT_EQ(target->mappings, held);
        ASSERT_EQ(shownAlerts(), 1) << "the page did not say it wrote nothing";
        EXPECT_EQ(alerts.first()->showlabel->text(), L(QuessaMouseMappingVC::notReadText()));
        EXPECT_EQ(shownMessageNotDrawn(alerts.first()), QString()) << "the alert";
        alerts.first()->hide();
        EXPECT_TRUE(notice->isVisible()) << "the notice went while the mapping is unread";

        // The mouse answers again; "重新读取" used as the user would.
        target->clearFaults();
        auto *again = page->readAgainButton();
        ASSERT_NE(again, nullptr);
        if (byKey) {
            again->setFocus(Qt::TabFocusReason);
            QTest::keyClick(again, Qt::Key_Space);
        } else {
            const QPoint at = again->mapTo(&host, again->rect().center());
            QWidget *hit = host.childAt(at);
            ASSERT_TRUE(hit == again || again->isAncestorOf(hit)) << "Read again is covered where it is drawn";
            QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(&host, at));
        }
        settle(5000);
        EXPECT_EQ(shownAlerts(), 0) << "a read that succeeded told something";
        EXPECT_FALSE(notice->isVisible()) << "the notice stays once the mappings were read";
        EXPECT_TRUE(middle->isModified) << "the tile does not show what the mouse holds";
        EXPECT_NE(middle->mappedValue, L(QStringLiteral("未知")));

        // The key chosen again is written.
        chooseA();
        EXPECT_GT(target->stateChangingRequests(), 0) << "the key was not written";
        EXPECT_NE(target->mappings.value(middleKey), held.value(middleKey)) << "the mouse kept its mapping";
        EXPECT_EQ(shownAlerts(), 0);
        EXPECT_TRUE(beside->featureReports().isEmpty()) << "the mouse beside was asked something";
        target->mappings.remove(middleKey);
        QuessaMouseMappingCache::clearProfile(target->activeProfile, s->engine()->storageOwner());
    }
    backend.unplug(dongle);
    advance(0);
}

// What the mouse holds, for the refusal tables: every button's mapping and
// the active profile's settings.
QByteArray quessaHeld(const EmulatedQuessaMouse *mouse)
{
    QByteArray s;
    for (auto it = mouse->mappings.cbegin(); it != mouse->mappings.cend(); ++it)
        s += QByteArray::number(it.key()) + ':' + it.value().toHex() + ' ';
    for (const EmulatedQuessaMouse::Profile &p : mouse->profiles)
        s += QByteArray::number(p.sleep) + ' ' + QByteArray::number(p.debounce) + ' '
             + QByteArray::number(p.scrollSpeed) + QByteArray::number(p.scrollDirection) + QByteArray::number(p.leftRight)
             + QByteArray::number(p.polling) + QByteArray::number(p.lod) + QByteArray::number(p.angleSnap)
             + QByteArray::number(p.motionSync) + QByteArray::number(p.ripple) + QByteArray::number(p.hpMode)
             + QByteArray::number(p.xyFlag) + ' ' + p.dpiTable.toHex() + ' ' + QByteArray::number(p.activeStage) + ' '
             + p.colors.toHex() + '|';
    return s + QByteArray::number(mouse->activeProfile);
}

// Each control of the mapping page and of its sensitivity tab, refused by
// the mouse: the page shows again what the mouse holds, the mouse keeps
// it, and the failure is told once, in the page's alert.
// Button 3 given A on the mapping tab, the mouse carrying it out but
// answering only after the engine gave up (every sending 1.5 s late): the
// mapping is read back, so the tile shows A and nothing is told. Its read
// unanswered too: told that the mouse did not answer. Never carried out:
// told, the tile shows what the mouse kept.
TEST_F(QuessaPagesTest, AMappingAnsweredAfterItsTimeOutShowsWhatTheMouseHolds)
{
    using Fault = EmulatedDevice::RequestFault;
    struct Case {
        const char *what;
        Fault fault;
        bool readUnanswered;
        bool holdsA;
        int alerts;
    };
    const Case cases[] = {
        {"answered late", Fault::Late, false, true, 0},
        {"answered late, its read unanswered", Fault::Late, true, true, 1},
        {"never carried out", Fault::Silent, false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mouse->mappings.remove(0x0003);
        auto page = openMapping();
        page->setCurrentTab(QuessaMouseMappingVC::mappingTab);
        settle(3000);
        page->selectKeyView(page->keyLayoutManager.tileOf(3));
        settle(3000);
        page->categoryTapped(0);
        page->tabKeyTapped(0);
        const QByteArray before = mouse->mappings.value(0x0003);
        mouse->failRequests(0x0300, 3, c.fault, 1500);
        if (c.readUnanswered)
            mouse->failRequests(0x0380, 1, Fault::Silent);
        int alerts = 0;
        page->assignKey(page->gridKey(QStringLiteral("A")));
        settle(12000);
        for (KCustomAlertView *a : page->findChildren<KCustomAlertView *>())
            alerts += a->isVisible();
        const QByteArray now = mouse->mappings.value(0x0003);
        EXPECT_EQ(now != before, c.holdsA) << "what the mouse holds";
        QuessaMouseMappingKeyView *tile = page->keyLayoutManager.tileOf(3);
        ASSERT_NE(tile, nullptr);
        if (c.readUnanswered)
            EXPECT_EQ(tile->mappedValue, L(QStringLiteral("未知"))) << "the tile says it does not know";
        else
            EXPECT_EQ(tile->isModified, c.holdsA) << "the tile shows what the mouse holds";
        EXPECT_EQ(alerts, c.alerts);
        mouse->clearFaults();
    }
}

TEST_F(QuessaPagesTest, MappingAndSensitivityControlsRefusedShowWhatTheMouseHolds)
{
    // Forward is Ctrl+C on the mouse.
    mouse->mappings.insert(0x0005, qhx("040106"));
    auto page = openMapping();
    QuessaMouseSensitivityView *dpi = page->sensitivityView;
    const auto pick = [&](quint8 button, int category, int tab) {
        page->setCurrentTab(QuessaMouseMappingVC::mappingTab);
        settle(3000);
        page->selectKeyView(page->keyLayoutManager.tileOf(button));
        settle(3000);
        page->categoryTapped(category);
        page->tabKeyTapped(tab);
    };
    const auto sensitivity = [&] {
        page->setCurrentTab(QuessaMouseMappingVC::sensitivityTab);
        settle(3000);
    };
    const auto mappingShown = [&] {
        QStringList parts;
        for (QuessaMouseMappingKeyView *t : std::as_const(page->keyLayoutManager.mouseKeyViews))
            parts << QStringLiteral("%1=%2%3").arg(int(t->buttonID)).arg(t->mappedValue, t->isModified ? "*" : "");
        parts << QStringLiteral("disabled %1").arg(page->disableSwitch->isChecked());
        parts << QStringLiteral("combination %1+%2")
                     .arg(page->comboKeyView->modifierMask)
                     .arg(page->comboKeyView->mainKeyLabel.value_or(QString()));
        parts << QStringLiteral("left hand %1").arg(page->isLeftHand());
        return parts.join(QLatin1Char(' '));
    };
    const auto dpiShown = [&] {
        QStringList parts;
        for (const QuessaMouseDPIStage &s : dpi->stages())
            parts << QStringLiteral("%1:%2x%3").arg(s.enabled).arg(s.x).arg(s.y);
        parts << QStringLiteral("active %1 slider %2").arg(dpi->activeStage()).arg(dpi->xSlider->value());
        return parts.join(QLatin1Char(' '));
    };
    // A stage that is on and not the active one.
    const auto otherStage = [&] {
        for (int i = 0; i < 6; ++i)
            if (dpi->stages().at(i).enabled && i != dpi->activeStage())
                return i;
        return -1;
    };
    struct Case {
        const char *control;
        QSet<quint16> refused;
        std::function<void()> prepare;
        std::function<void()> act;
        std::function<QString()> shown;
    };
    const QList<Case> cases{
        {"button assignment", {0x0300}, [&] { pick(3, 0, 0); }, [&] { page->assignKey(page->gridKey(QStringLiteral("A"))); },
         mappingShown},
        {"macro assigned", {0x0300}, [&] { pick(3, 2, 0); },
         [&] { page->assignKey(page->gridKey(QString::fromUtf8("宏 2"))); }, mappingShown},
        {"button switched off", {0x0300}, [&] { pick(3, 0, 0); }, [&] { page->disableSwitch->click(); }, mappingShown},
        {"button switched on again", {0x0300},
         [&] {
             mouse->mappings.insert(0x0004, qhx("00"));
             pick(4, 0, 0);
         },
         [&] { page->disableSwitch->click(); }, mappingShown},
        {"combination key", {0x0300},
         [&] {
             pick(5, 0, 0);
             page->setComboEnabled(true);
             page->comboKeyView->onModifiersChanged(0x02);
         },
         [&] { page->assignKey(page->gridKey(QStringLiteral("V"))); }, mappingShown},
        {"combination modifier", {0x0300},
         [&] {
             pick(5, 0, 0);
             page->setComboEnabled(true);
             page->comboKeyView->onModifiersChanged(0x01);
             page->assignKey(page->gridKey(QStringLiteral("C")));
             settle(3000);
         },
         [&] { page->comboKeyView->onModifiersChanged(0x03); }, mappingShown},
        {"hand", {0x0023}, [&] { pick(3, 0, 0); }, [&] { page->leftHandButton->click(); }, mappingShown},
        {"mapping reset", {0x000D}, [&] { pick(3, 0, 0); }, [&] { page->resetButton->click(); }, mappingShown},
        {"DPI stage switched off", {0x0101}, sensitivity,
         [&] { dpi->stageCards.at(otherStage())->onToggle(false); }, dpiShown},
        {"DPI stage value", {0x0101}, sensitivity, [&] { dpi->stageCards.at(1)->onValueChanged(2500, 2500); }, dpiShown},
        {"DPI stage made active", {0x0102}, sensitivity, [&] { dpi->stageCards.at(otherStage())->onActivate(); },
         dpiShown},
        {"DPI slider", {0x0101}, sensitivity, [&] { dpi->sliderMoved(false, 0.95); }, dpiShown},
        {"DPI reset", {0x0101, 0x0102}, sensitivity, [&] { dpi->resetButton->click(); }, dpiShown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        c.prepare();
        settle(3000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(page->presentedWriteAlert(), nullptr);
        const std::string before = c.shown().toStdString();
        const QByteArray held = quessaHeld(mouse);
        mouse->failCommands = c.refused;
        c.act();
        settle(10000);
        mouse->failCommands.clear();
        EXPECT_EQ(c.shown().toStdString(), before);
        EXPECT_EQ(quessaHeld(mouse), held);
        int told = 0;
        for (KCustomAlertView *a : page->findChildren<KCustomAlertView *>())
            if (a->isVisible()) {
                ++told;
                a->confirmAction();
            }
        EXPECT_EQ(told, 1);
        settle(3000);
    }
}

// The main page's controls that write to the mouse (the settings tab, the
// settings backup, the factory reset, the onboard profile's import),
// refused by the mouse: the page shows what the mouse holds and tells the
// failure once. A run the mouse leaves (unplugged at its first write) is
// told once as the device disconnected, drawn so; the rest of it is not
// sent, the mouse is not read back while away, and the page shows what
// the mouse last took.
TEST_F(QuessaPagesTest, MainPageControlsRefusedShowWhatTheMouseHolds)
{
    QuessaMouseMainVC page;
    page.resize(1100, 720);
    page.listRequest = [](auto) {};
    page.show();
    page.selectTab(QuessaMouseMainVC::settingsTab);
    settle(5000);
    QuessaMouseSettingsView *view = page.settingsView;
    QStringList told;
    QObject::connect(Hud::shared(), &Hud::toastShown, &page, [&](const QString &m) { told << m; });
    QObject::connect(&page, &QuessaMouseMainVC::messageShown, &page, [&](const QString &m) { told << m; });
    QObject::connect(view, &QuessaMouseSettingsView::messageShown, &page, [&](const QString &m) { told << m; });
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("settings.json"));
    const QString profileFile = dir.filePath(QStringLiteral("profile.json"));
    // The files hold what the mouse holds but for a sleep time of 20
    // minutes; the mouse sleeps after one.
    const auto filesThenOneMinute = [&] {
        mouse->profiles[0].sleep = 1200;
        store->refresh();
        settle(10000);
        view->exportSettingsTo(settingsFile);
        page.exportProfileTo(profileFile);
        settle(20000);
        // Imported once, so that every mapping of the file is the mouse's own.
        page.importProfileFrom(profileFile);
        settle(30000);
        mouse->profiles[0].sleep = 60;
        store->refresh();
        settle(10000);
    };
    const auto shown = [&] {
        return QStringLiteral("sleep %1, shown %2").arg(view->sleepOptionIndexShown()).arg(view->sleepDropdown->titleLabel->text());
    };
    const auto resetPrepare = [&] {
        mouse->profiles[0].sleep = 60;
        store->refresh();
    };
    struct Case {
        const char *control;
        QSet<quint16> refused;
        std::function<void()> prepare;
        std::function<void()> act;
        // The write of the run at which the mouse is unplugged instead.
        std::optional<quint16> unplugsAt = std::nullopt;
    };
    const QList<Case> cases{
        {"sleep time", {0x0007}, [] {}, [&] { view->selectSleepOption(view->sleepOptionIndexShown() == 1 ? 3 : 1); }},
        {"settings imported", {0x0007}, filesThenOneMinute, [&] { view->importSettingsFrom(settingsFile); }},
        {"onboard profile imported", {0x0007}, filesThenOneMinute, [&] { page.importProfileFrom(profileFile); }},
        {"factory reset", {0x000D}, resetPrepare, [&] { view->performFactoryReset(); }},
        {"settings imported, the mouse unplugged", {}, filesThenOneMinute,
         [&] { view->importSettingsFrom(settingsFile); }, 0x0007},
        {"onboard profile imported, the mouse unplugged", {}, filesThenOneMinute,
         [&] { page.importProfileFrom(profileFile); }, 0x0007},
        {"factory reset, the mouse unplugged", {}, resetPrepare, [&] { view->performFactoryReset(); }, 0x000D},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        c.prepare();
        settle(10000);
        for (KCustomAlertView *a : page.findChildren<KCustomAlertView *>())
            a->confirmAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const std::string before = shown().toStdString();
        const QByteArray held = quessaHeld(mouse);
        told.clear();
        mouse->failCommands = c.refused;
        if (c.unplugsAt)
            mouse->failRequests(*c.unplugsAt, 1, EmulatedDevice::RequestFault::Unplug);
        const int writesBefore = mouse->stateChangingRequests();
        c.act();
        settle(30000);
        mouse->failCommands.clear();
        EXPECT_EQ(shown().toStdString(), before);
        EXPECT_EQ(quessaHeld(mouse), held);
        EXPECT_EQ(told.size(), 1) << told.join(", ").toStdString();
        if (!c.unplugsAt)
            continue;
        ASSERT_FALSE(mouse->isPlugged()) << "the mouse did not leave";
        QStringList drawn;
        for (KCustomAlertView *a : page.findChildren<KCustomAlertView *>())
            if (a->isVisible())
                drawn << a->showlabel->text();
        EXPECT_EQ(drawn.join(QStringLiteral(" | ")).toStdString(), L(QuessaMouseReply::mouseGoneText()).toStdString());
        EXPECT_LE(mouse->stateChangingRequests(), writesBefore + 1) << "the run went on after its mouse left";
        // Back, the mouse is read again and holds what it held.
        backend.plug(mouse);
        settle(10000);
        EXPECT_EQ(shown().toStdString(), before);
        EXPECT_EQ(quessaHeld(mouse), held);
    }
}

// A reset or a backup's import the mouse refuses after the settings tab
// that started it went: the store tells the failure once, for the page
// then shown.
TEST_F(QuessaPagesTest, ARunRefusedAfterItsTabWentIsToldOnceByTheStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        QuessaMouseSettingsView view;
        view.exportSettingsTo(path);
    }
    struct Case {
        const char *run;
        quint16 refused;
        std::function<void(QuessaMouseSettingsView &)> start;
    };
    const Case cases[] = {
        {"factory reset", 0x000D, [](QuessaMouseSettingsView &v) { v.performFactoryReset(); }},
        {"settings imported", 0x0007, [&](QuessaMouseSettingsView &v) { v.importSettingsFrom(path); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.run);
        QStringList told;
        auto watch = QObject::connect(store, &QuessaMouseDeviceStore::errorReported, store,
                                      [&told](const QString &m) { told << m; });
        mouse->failCommands = {c.refused};
        {
            auto view = std::make_unique<QuessaMouseSettingsView>();
            c.start(*view);
        }
        settle(30000);
        mouse->failCommands.clear();
        QObject::disconnect(watch);
        EXPECT_EQ(told.size(), 1) << told.join(", ").toStdString();
    }
}

TEST_F(QuessaPagesTest, TheOpeningReadsTheFiveButtonsInOrder)
{
    auto page = openMapping();
    EXPECT_EQ(mappingReads(), (QList<quint8>{1, 2, 3, 4, 5}));
}

TEST_F(QuessaPagesTest, EachAssignmentIsWrittenThenReadBack)
{
    auto page = openMapping();
    struct Case {
        const char *name;
        int category, tab;
        const char *label;
        QByteArray payload;
        bool once = false;
        bool binding = false;
    };
    const Case cases[] = {
        {"A", 0, 0, "A", qhx("0003000402" "0004")},
        {"!", 0, 1, "!", qhx("0003000402" "021E")},
        {"play", 1, 0, "播放", qhx("0003000502" "00CD")},
        {"macro once", 2, 0, "宏 2", qhx("0003001003" "010201"), true, true},
        {"macro unbound", 2, 0, "宏 2", qhx("0003001202" "0102"), false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QuessaMouseMacroLinks::links().macroIDForSlot = [](const QObject *, int slot) { return quint16(slot == 2 ? 0x0102 : slot); };
        const bool once = k.once, bound = k.binding;
        QuessaMouseMacroLinks::links().binding = [once, bound](const QObject *, quint16 id) -> std::optional<QuessaMouseKeys::MacroBinding> {
            if (!bound)
                return std::nullopt;
            return QuessaMouseKeys::MacroBinding{id, once ? QuessaMouseKeys::MacroBinding::Execution::once
                                                          : QuessaMouseKeys::MacroBinding::Execution::toggle, 0};
        };
        page->selectKeyView(page->keyLayoutManager.tileOf(3));
        settle(3000);
        page->categoryTapped(k.category);
        page->tabKeyTapped(k.tab);
        clearSeen();
        QuessaMouseKeyFlags *key = page->gridKey(QString::fromUtf8(k.label));
        ASSERT_NE(key, nullptr);
        page->assignKey(key);
        settle(3000);
        ASSERT_EQ(mappingWrites(), (QList<QByteArray>{k.payload}));
        EXPECT_EQ(mappingReads(), (QList<quint8>{3}));
        EXPECT_TRUE(page->keyLayoutManager.tileOf(3)->isModified);
        // A single key written ends the selection.
        EXPECT_EQ(page->selectedKeyView(), nullptr);
        EXPECT_EQ(QuessaMouseMappingCache::baseline(0, 3)->first, quint8(k.payload.at(3)));
    }
}

// The macro side as the program serves it (the family attached to the hub):
// a macro bound on the macro side shows on the mapping page's tile, and a
// macro assigned from the mapping page takes the binding the macro side
// loaded; once the mouse goes the links fall back on the slot numbers.
TEST_F(QuessaPagesTest, TheMacroManagerServesTheMappingPage)
{
    const ModelDescriptor *family = ModelRegistry::find(DeviceType::S_QuessaMouse);
    ASSERT_TRUE(family && family->attachToHub);
    family->attachToHub(hub);
    QuessaMouseMacroDataManager *macros = QuessaMouseMacroDataManager::of(&hub);
    // M2 on the mouse, bound to the forward button: once, three times.
    mouse->putMacro(2, qhx("0204" "2032" "0304"));
    QuessaMouseMacro m2 = QuessaMouseMacro::empty(2);
    m2.execution = QuessaMouseMacroExecution::once;
    m2.loopCount = 3;
    std::optional<bool> bound;
    macros->bindMacro(m2, MouseButtonID::forward, [&](bool ok) { bound = ok; });
    settle(5000);
    ASSERT_EQ(bound, true);

    // The main page's macro tab loads the slots; its picture opens the
    // mapping page, whose forward tile names the macro.
    QuessaMouseMainVC main;
    main.resize(1100, 720);
    main.listRequest = [](auto) {};
    main.show();
    main.selectTab(QuessaMouseMainVC::macroTab);
    settle(10000);
    ASSERT_TRUE(macros->binding(2).has_value());
    main.openMappingPage();
    settle(5000);
    auto *page = qobject_cast<QuessaMouseMappingVC *>(main.currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->keyLayoutManager.tileOf(5)->isModified);
    EXPECT_EQ(page->keyLayoutManager.tileOf(5)->mappedValue, QStringLiteral("Macro 2"));

    // "宏 2" on the middle button, as the macro side knows M2.
    using E = QuessaMouseMacroExecution;
    struct Case {
        const char *name;
        quint16 id;
        std::optional<QuessaMouseMacroBinding> binding;
        QByteArray payload;
    };
    const Case cases[] = {
        {"as loaded", 0, std::nullopt, qhx("0003001003" "000203")},
        {"ID 0x0102, once, loop 0", 0x0102, QuessaMouseMacroBinding{0x0102, E::once, 0}, qhx("0003001003" "010201")},
        {"ID 0x0102, held", 0x0102, QuessaMouseMacroBinding{0x0102, E::hold, 1}, qhx("0003001102" "0102")},
        {"ID 0x0102, no binding", 0x0102, std::nullopt, qhx("0003001202" "0102")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        if (k.id) {
            macros->slotMacroIDs = {1, k.id, 3};
            macros->macroBindings.clear();
            if (k.binding)
                macros->macroBindings.insert(k.id, *k.binding);
        }
        assignMacro2OnMiddle(page);
        EXPECT_EQ(mappingWrites(), (QList<QByteArray>{k.payload}));
        // Read back, the tile names the slot whose ID the mapping holds.
        EXPECT_EQ(page->keyLayoutManager.tileOf(3)->mappedValue, QStringLiteral("Macro 2"));
    }

    // The mouse goes: what the manager learnt of it is forgotten.
    main.hide();
    unplug(mouse);
    settle(1000);
    EXPECT_TRUE(macros->slotMacroIDs.isEmpty());
    EXPECT_TRUE(macros->macroBindings.isEmpty());
    EXPECT_EQ(QuessaMouseMacroLinks::macroIDForSlot(nullptr, 2), 2);
    EXPECT_FALSE(QuessaMouseMacroLinks::binding(nullptr, 0x0102).has_value());
}

// The mapping page asks the macros of its own mouse, whichever is shown:
// with a second mouse shown, "宏 2" assigned on the first's page writes the
// ID the first mouse holds in its slot 2.
TEST_F(QuessaPagesTest, TheMappingPageAsksItsOwnMousesMacros)
{
    const ModelDescriptor *family = ModelRegistry::find(DeviceType::S_QuessaMouse);
    ASSERT_TRUE(family && family->attachToHub);
    family->attachToHub(hub);
    QuessaMouseMainVC main;
    main.resize(1100, 720);
    main.listRequest = [](auto) {};
    main.show();
    main.openMappingPage();
    settle(5000);
    auto *page = qobject_cast<QuessaMouseMappingVC *>(main.currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    QuessaMouseMacroDataManager::of(engine)->slotMacroIDs = {1, 0x0102, 3};

    const std::shared_ptr<PavlinKBDevice> second = plugSecondMouse();
    ASSERT_NE(second, nullptr);
    hub.connectedPavlinKBDevice = second; // the second is the mouse shown
    QuessaMouseDataManager *secondEngine = QuessaMouseDataManager::of(&hub);
    ASSERT_NE(secondEngine, engine);
    QuessaMouseMacroDataManager::of(secondEngine)->slotMacroIDs = {4, 5, 6};
    settle(3000);

    assignMacro2OnMiddle(page);
    EXPECT_EQ(mappingWrites(), (QList<QByteArray>{qhx("0003001202" "0102")}));
    EXPECT_EQ(page->keyLayoutManager.tileOf(3)->mappedValue, QStringLiteral("Macro 2"));
    main.hide();
}

// Served from a hub that is gone, the links answer as if nothing served
// them, and a read ends at once with no steps.
TEST_F(QuessaPagesTest, TheMacroLinksOutliveTheirHub)
{
    TestHub other(nullptr, &scheduler);
    QuessaMouseMacroLinks::serveFrom(other.get());
    QuessaMouseMacroDataManager::of(other.get())->slotMacroIDs = {7, 8, 9};
    EXPECT_EQ(QuessaMouseMacroLinks::macroIDForSlot(nullptr, 2), 8);
    other.reset();
    EXPECT_EQ(QuessaMouseMacroLinks::macroIDForSlot(nullptr, 2), 2);
    EXPECT_EQ(QuessaMouseMacroLinks::macroIDForSlot(nullptr, 5), 3);
    EXPECT_FALSE(QuessaMouseMacroLinks::binding(nullptr, 2).has_value());
    bool read = false;
    QuessaMouseMacroLinks::readSteps(nullptr, 2, [&](QList<QuessaMouseMacroLinks::Step> steps, QString) {
        read = true;
        EXPECT_TRUE(steps.isEmpty());
    });
    EXPECT_TRUE(read);
}

// The hint over a tile: "鼠标：" and the tile's name, with its value when it
// shows one, centred 6 above the tile and as wide as its text plus 24;
// gone when the pointer leaves.
TEST_F(QuessaPagesTest, HoveringATileShowsItsNameAndValueAboveIt)
{
    mouse->mappings.insert(0x0003, qhx("04" "0004"));
    auto page = openMapping();
    struct Case {
        quint8 button;
        const char *value;
    };
    const Case cases[] = {{3, " · A"}, {4, ""}, {1, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        QuessaMouseMappingKeyView *tile = page->keyLayoutManager.tileOf(c.button);
        ASSERT_NE(tile, nullptr);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(tile, &enter);
        QLabel *hint = page->mouseTopLabel;
        ASSERT_TRUE(hint->isVisible());
        const QString text = L(QStringLiteral("鼠标：")) + tile->displayName + QString::fromUtf8(c.value);
        EXPECT_EQ(hint->text(), text);
        EXPECT_EQ(hint->width(), hint->fontMetrics().horizontalAdvance(text) + 24);
        EXPECT_EQ(hint->height(), 28);
        EXPECT_EQ(hint->geometry().bottom() + 1, tile->geometry().top() - 6);
        EXPECT_LE(std::abs(hint->geometry().center().x() - tile->geometry().center().x()), 1);
        // Drawn over the tiles and lines.
        EXPECT_EQ(page->children().last(), hint);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tile, &leave);
        EXPECT_FALSE(hint->isVisible());
    }
}

TEST_F(QuessaPagesTest, TheMappingPageShowsItsTextsInTheLanguageChosenAndFollowsASwitch)
{
    mouse->mappings.insert(0x0004, qhx("05" "00E2"));
    auto page = openMapping();
    page->selectKeyView(page->keyLayoutManager.tileOf(3));
    ASSERT_TRUE(QuessaMouseKeys::showsChips(QuessaMouseKeys::basicCategory, QuessaMouseKeys::mouseTab));
    ASSERT_NE(page->gridKey(QStringLiteral("主键")), nullptr);
    const auto shown = [&] {
        // The keys are made again in the language chosen.
        auto *chip = static_cast<QuessaMouseKeyChipCell *>(page->gridKey(QStringLiteral("主键")));
        return QStringList{page->leftHandButton->text(), page->pageTabs.at(2)->text(), page->categoryButtons.at(0)->text(),
                           page->tabButtons.at(0)->text(), page->mappedKeyLabel->text(),
                           page->performanceView->pollingGroup->rows.at(2)->label->text(), chip->accessibleName(),
                           page->keyLayoutManager.tileOf(4)->mappedValue};
    };
    const auto expected = [] {
        return QStringList{L(QStringLiteral("左手")), L(QStringLiteral("性能")), L(QStringLiteral("基础")), L(QStringLiteral("字母")),
                           L(QStringLiteral("鼠标：")) + L(QStringLiteral("中键")), L(QStringLiteral("500 Hz（默认）")),
                           L(QStringLiteral("主键")), L(QStringLiteral("静音"))};
    };
    const QStringList english = shown();
    EXPECT_EQ(english, expected());
    for (const QString &text : english)
        EXPECT_FALSE(Localizer::hasHanText(text)) << text.toStdString();
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("左手"), QStringLiteral("性能"), QStringLiteral("基础"), QStringLiteral("字母"),
                                    QStringLiteral("鼠标：中键"), QStringLiteral("500 Hz（默认）"), QStringLiteral("主键"),
                                    QStringLiteral("静音")}));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(shown(), english);
}

// The picture keeps its place and size in a tall page; a shorter page moves
// it up under the tabs, then puts the reset button beside the last row and
// shrinks the picture (tiles following it); the lower panel never covers
// them.
TEST_F(QuessaPagesTest, AShortPageMovesAndShrinksThePictureAboveTheLowerPanel)
{
    auto page = openMapping();
    struct Case {
        int height;
        QRect picture;
        bool resetBelow;
    };
    const Case cases[] = {{800, {400, 168, 300, 260}, true},
                          {673, {400, 124, 300, 260}, false},
                          {593, {422, 124, 255, 221}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        page->resize(1100, c.height);
        QApplication::processEvents();
        EXPECT_EQ(page->mouseDiagram->geometry(), c.picture);
        const QRect reset = page->resetButton->geometry();
        if (c.resetBelow)
            EXPECT_EQ(reset.top(), c.picture.top() + 280);
        else
            EXPECT_EQ(reset.left(), c.picture.right() + 1 + 8);
        const QRect lower = page->guidePanel->geometry();
        EXPECT_LT(reset.bottom(), lower.top());
        EXPECT_LT(page->preferencePanel->geometry().bottom(), lower.top());
        for (const QuessaMouseMappingKeyView *t : std::as_const(page->keyLayoutManager.mouseKeyViews)) {
            EXPECT_LT(t->geometry().bottom(), lower.top());
            EXPECT_FALSE(t->geometry().intersects(reset));
            EXPECT_LE(std::abs(QRectF(t->geometry()).center().y() - c.picture.top()
                               - QuessaMouseKeyLayout::rowOffsets[QuessaMouseKeyLayout::rowOf(
                                     int(page->keyLayoutManager.mouseKeyViews.indexOf(t)))] * c.picture.height() / 260.0),
                      1.0);
        }
    }
}

TEST_F(QuessaPagesTest, CombinationsDisableAndReEnable)
{
    auto page = openMapping();
    page->selectKeyView(page->keyLayoutManager.tileOf(3));
    settle(3000);
    page->categoryTapped(0);
    page->setComboEnabled(true);
    clearSeen();
    // Ctrl, then C: one write with both; C again clears the main key only.
    page->comboKeyView->modifierTapped(2);
    settle(3000);
    EXPECT_TRUE(mappingWrites().isEmpty());
    page->assignKey(page->gridKey(QStringLiteral("C")));
    settle(3000);
    EXPECT_EQ(mappingWrites(), (QList<QByteArray>{qhx("00030004020106")}));
    EXPECT_NE(page->selectedKeyView(), nullptr);
    for (QuessaMouseKeyFlags *k : page->gridKeys())
        EXPECT_EQ(k->isComboDisabled, k->keyLabel != QStringLiteral("C")) << k->keyLabel.toStdString();
    page->assignKey(page->gridKey(QStringLiteral("C")));
    settle(3000);
    EXPECT_EQ(mappingWrites().size(), 1);
    // The mouse tab's main key ignores the modifiers.
    page->tabKeyTapped(5);
    page->comboKeyView->modifierTapped(2);
    page->assignKey(page->gridKey(QStringLiteral("中键")));
    settle(3000);
    EXPECT_EQ(mappingWrites().last(), qhx("000300010103"));

    // Disable remembers the mapping; re-enabling writes it back.
    mouse->mappings.insert(0x0003, qhx("040004"));
    page->selectKeyView(page->keyLayoutManager.tileOf(3));
    settle(3000);
    clearSeen();
    page->disableSwitch->click();
    settle(3000);
    page->setDisabled(true);
    settle(3000);
    EXPECT_TRUE(page->disableSwitch->isChecked());
    page->disableSwitch->click();
    settle(3000);
    EXPECT_EQ(mappingWrites(), (QList<QByteArray>{qhx("0003000000"), qhx("0003000000"), qhx("00030004020004")}));
    // Nothing remembered: the button's own function.
    page->selectKeyView(page->keyLayoutManager.tileOf(4));
    settle(3000);
    clearSeen();
    page->setDisabled(false);
    settle(3000);
    EXPECT_EQ(mappingWrites(), (QList<QByteArray>{qhx("000400010104")}));
}

TEST_F(QuessaPagesTest, LockedButtonsAreNeverWrittenAndFailuresShowOneAlert)
{
    auto page = openMapping();
    // The main buttons take no clicks; a write aimed at them is dropped.
    page->selectKeyView(page->keyLayoutManager.tileOf(1));
    settle(3000);
    clearSeen();
    page->categoryTapped(0);
    page->assignKey(page->gridKey(QStringLiteral("A")));
    settle(3000);
    EXPECT_TRUE(mappingWrites().isEmpty());
    EXPECT_EQ(page->presentedWriteAlert(), nullptr);

    // A write that times out: one alert, a second failure shows nothing more.
    mouse->setSilent(true);
    page->selectKeyView(page->keyLayoutManager.tileOf(3));
    settle(6000);
    page->categoryTapped(0);
    page->assignKey(page->gridKey(QStringLiteral("A")));
    settle(6000);
    ASSERT_NE(page->presentedWriteAlert(), nullptr);
    QPointer<KCustomAlertView> first = page->presentedWriteAlert();
    EXPECT_NE(page->selectedKeyView(), nullptr);
    page->assignKey(page->gridKey(QStringLiteral("B")));
    settle(6000);
    EXPECT_EQ(page->presentedWriteAlert(), first.data());
    EXPECT_EQ(page->findChildren<KCustomAlertView *>().size(), 1);
    // Confirmed, the next failure (the store's too) shows again.
    first->confirmAction();
    settle(100);
    emit store->errorReported(QStringLiteral("设置失败：DPI"));
    EXPECT_NE(page->presentedWriteAlert(), nullptr);
    EXPECT_NE(page->presentedWriteAlert(), first.data());
    mouse->setSilent(false);
}

TEST_F(QuessaPagesTest, TheHandSwitchMovesTheMainTilesAndWritesTheMouse)
{
    auto page = openMapping();
    const QRect picture = page->mouseDiagram->geometry();
    EXPECT_LT(page->keyLayoutManager.tileOf(1)->geometry().right(), picture.left());
    clearSeen();
    page->handSwitchChanged(true);
    settle(3000);
    EXPECT_GT(page->keyLayoutManager.tileOf(1)->x(), picture.right());
    EXPECT_LT(page->keyLayoutManager.tileOf(2)->geometry().right(), picture.left());
    EXPECT_GT(page->keyLayoutManager.tileOf(3)->x(), picture.right());
    EXPECT_EQ(mouse->profiles[0].leftRight, 1);
    EXPECT_EQ(page->mouseDiagram->imageName(), QStringLiteral("leftMode_home"));
    // A later load keeps the user's choice.
    mouse->profiles[0].leftRight = 0;
    page->setCurrentTab(QuessaMouseMappingVC::sensitivityTab);
    page->setCurrentTab(QuessaMouseMappingVC::mappingTab);
    settle(5000);
    EXPECT_TRUE(page->isLeftHand());
}

TEST_F(QuessaPagesTest, ResetRestoresTheProfileAndReadsAgain)
{
    mouse->mappings.insert(0x0003, qhx("040004"));
    auto page = openMapping();
    EXPECT_TRUE(page->keyLayoutManager.tileOf(3)->isModified);
    clearSeen();
    page->resetMappings();
    EXPECT_TRUE(page->keyLayoutManager.tileOf(3)->mappedValue.isEmpty());
    settle(8000);
    EXPECT_EQ(count(0x000D), 1);
    EXPECT_EQ(mappingReads(), (QList<quint8>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(page->keyLayoutManager.tileOf(3)->isModified);
}

TEST_F(QuessaPagesTest, ASliderDragWritesCoalescedThenOnceAfterHalfASecond)
{
    auto page = openMapping();
    page->setCurrentTab(QuessaMouseMappingVC::sensitivityTab);
    settle(5000);
    QuessaMouseSensitivityView *view = page->sensitivityView;
    clearSeen();
    for (double p : {0.30, 0.35, 0.40, 0.45, 0.5}) {
        view->sliderMoved(false, p);
        advance(100);
    }
    EXPECT_TRUE(view->isDraggingSlider());
    // Settings arriving during the drag are not taken.
    emit store->settingsChanged(store->settings);
    EXPECT_EQ(view->stages().at(view->activeStage()).x, 2500);
    advance(500);
    EXPECT_FALSE(view->isDraggingSlider());
    settle(3000);
    const int writes = count(0x0101);
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 3);
    const QByteArray table = mouse->profiles[0].dpiTable;
    EXPECT_EQ(quint8(table.at(0)) << 8 | quint8(table.at(1)), 2500);
    EXPECT_EQ(quint8(table.at(2)) << 8 | quint8(table.at(3)), 2500);
    // The active and the last enabled stage cannot be switched off.
    view->handleStageToggle(view->activeStage(), false);
    EXPECT_TRUE(view->stages().at(view->activeStage()).enabled);
    // Reset: the default stages, stage 3 active.
    view->resetTapped();
    settle(3000);
    EXPECT_EQ(view->stages(), quessaDefaultDPIStages());
    EXPECT_EQ(view->activeStage(), 2);
    EXPECT_EQ(mouse->profiles[0].activeStage, 3);
}

TEST_F(QuessaPagesTest, TheXYSwitchGoesThroughTheStoreThenTheStagesAreWritten)
{
    auto page = openMapping();
    QuessaMouseSensitivityView *view = page->sensitivityView;
    clearSeen();
    view->setXYEnabled(true);
    settle(3000);
    const QList<quint16> seen = seenCommands();
    ASSERT_TRUE(seen.contains(0x010D));
    ASSERT_TRUE(seen.contains(0x0101));
    EXPECT_LT(seen.indexOf(0x010D), seen.indexOf(0x0101));
    EXPECT_EQ(mouse->profiles[0].xyFlag, 1);
    view->sliderMoved(true, 0.2);
    advance(600);
    settle(3000);
    const QByteArray table = mouse->profiles[0].dpiTable;
    EXPECT_EQ(quint8(table.at(2)) << 8 | quint8(table.at(3)), 1000);
    EXPECT_EQ(quint8(table.at(0)) << 8 | quint8(table.at(1)), 800);
}

TEST_F(QuessaPagesTest, TheSearchKeepsTheKeysWhoseLabelHoldsIt)
{
    auto page = openMapping();
    page->selectKeyView(page->keyLayoutManager.tileOf(3));
    settle(3000);
    page->categoryTapped(0);
    page->tabKeyTapped(2);
    page->setSearchText(QStringLiteral("f1"));
    QStringList labels;
    for (QuessaMouseKeyFlags *k : page->gridKeys())
        labels << k->keyLabel;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("F1"), QStringLiteral("F10"), QStringLiteral("F11"), QStringLiteral("F12")}));
    page->setSearchText({});
    EXPECT_EQ(page->gridKeys().size(), 26);
}

TEST_F(QuessaPagesTest, AnEmptySingleAxisTableIsWrittenBackOnce)
{
    auto page = openMapping();
    QuessaMouseSensitivityView *view = page->sensitivityView;
    clearSeen();
    QuessaMouseDeviceSettings s = store->settings;
    for (QuessaMouseDPIStage &st : s.dpiStages)
        st = {};
    s.dpiXYSync = false;
    store->settings = s;
    emit store->settingsChanged(s);
    emit store->settingsChanged(s);
    settle(3000);
    EXPECT_EQ(count(0x0101), 1);
    EXPECT_TRUE(view->stages().at(0).enabled);
}

TEST_F(QuessaPagesTest, PerformanceChoicesGoThroughTheStore)
{
    auto page = openMapping();
    page->setCurrentTab(QuessaMouseMappingVC::performanceTab);
    QuessaMousePerformanceView *view = page->performanceView;
    const std::pair<int, int> shown[] = {{0x02, 2}, {0x40, 3}, {0x10, 2}, {0x08, 0}};
    for (const auto &[code, row] : shown) {
        QuessaMouseDeviceSettings s = store->settings;
        s.pollingRate = quint8(code);
        view->applySettings(s);
        EXPECT_EQ(view->pollingGroup->selectedIndex, row) << code;
    }
    clearSeen();
    view->pollingGroup->selectRow(1);
    view->scrollGroup->selectRow(0);
    view->lodGroup->selectRow(1);
    settle(3000);
    EXPECT_EQ(mouse->profiles[0].polling, 4);
    EXPECT_EQ(mouse->profiles[0].scrollDirection, 0);
    EXPECT_EQ(mouse->profiles[0].lod, 2);
    // Showing the store writes nothing back.
    clearSeen();
    view->applySettings(store->settings);
    settle(1000);
    EXPECT_TRUE(seenCommands().isEmpty());
}

TEST_F(QuessaPagesTest, SettingsSleepBackupAndFactoryReset)
{
    QuessaMouseSettingsView view;
    view.resize(390, 627);
    const std::pair<int, int> choices[] = {{0, 65535}, {1, 60}, {4, 1200}};
    for (const auto &[index, seconds] : choices) {
        view.selectSleepOption(index);
        settle(2000);
        EXPECT_EQ(mouse->profiles[0].sleep, seconds);
    }
    QStringList messages;
    QObject::connect(&view, &QuessaMouseSettingsView::messageShown, [&](const QString &k) { messages << k; });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quessa_Mouse_Settings.json"));
    view.exportSettingsTo(path);
    mouse->profiles[0].sleep = 300;
    clearSeen();
    view.importSettingsFrom(path);
    EXPECT_TRUE(messages.size() == 1);
    settle(20000);
    EXPECT_EQ(messages.last(), QStringLiteral("全局设置已导入"));
    EXPECT_EQ(mouse->profiles[0].sleep, 1200);
    // A file of another kind and one too large: refused, nothing written.
    QFile foreign(dir.filePath(QStringLiteral("other.json")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(R"({"type":"something_else"})");
    foreign.close();
    QFile big(dir.filePath(QStringLiteral("big.json")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(2 * 1024 * 1024, ' '));
    big.close();
    clearSeen();
    view.importSettingsFrom(foreign.fileName());
    view.importSettingsFrom(big.fileName());
    settle(3000);
    EXPECT_TRUE(seenCommands().isEmpty());
    EXPECT_EQ(messages.mid(messages.size() - 2),
              (QStringList{QStringLiteral("文件格式不正确，请选择本软件导出的全局设置文件"), QStringLiteral("导入失败，文件无法解析")}));
    // The factory reset: profiles 0 … max(active, maximum).
    store->activeProfileID = 2;
    store->profileMaximum = 1;
    clearSeen();
    bool ended = false;
    QObject::connect(&view, &QuessaMouseSettingsView::factoryResetEnded, [&](bool) { ended = true; });
    view.performFactoryReset();
    settle(20000);
    EXPECT_TRUE(ended);
    QList<quint8> reset;
    for (const QByteArray &p : seenPackets())
        if (p.at(4) == 0 && p.at(5) == 0x0D)
            reset << quint8(p.at(6));
    EXPECT_EQ(reset, (QList<quint8>{0, 1, 2}));
}

TEST_F(QuessaPagesTest, TheProfileExportedIsImportedIntoAnotherProfile)
{
    mouse->mappings.insert(0x0003, qhx("040004"));
    QuessaMouseMainVC page;
    page.resize(1100, 720);
    page.listRequest = [](auto) {};
    QStringList messages;
    QObject::connect(&page, &QuessaMouseMainVC::messageShown, [&](const QString &k) { messages << k; });
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(QuessaMouseMainVC::profileFileName));
    page.exportProfileTo(path);
    settle(20000);
    ASSERT_EQ(messages, (QStringList{QStringLiteral("板载配置已导出")}));
    mouse->activeProfile = 1;
    store->refresh();
    settle(10000);
    ASSERT_EQ(store->activeProfileID, 1);
    page.importProfileFrom(path);
    settle(30000);
    EXPECT_EQ(messages.last(), QStringLiteral("板载配置已导入"));
    EXPECT_EQ(mouse->mappings.value(0x0103), qhx("040004"));
    // Another program's file: refused before anything is written.
    QFile foreign(dir.filePath(QStringLiteral("other.json")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(R"({"name":"not a profile"})");
    foreign.close();
    clearSeen();
    page.importProfileFrom(foreign.fileName());
    page.importProfileFrom(dir.filePath(QStringLiteral("missing.json")));
    settle(3000);
    EXPECT_TRUE(seenCommands().isEmpty());
    EXPECT_EQ(messages.mid(messages.size() - 2),
              (QStringList{QStringLiteral("文件格式不正确，请选择本软件导出的板载配置文件"), QStringLiteral("导入失败，文件无法解析")}));
    // An export to a folder that does not exist says so.
    page.exportProfileTo(dir.filePath(QStringLiteral("no/such/folder/p.json")));
    settle(20000);
    EXPECT_EQ(messages.last(), QStringLiteral("导出失败，请检查文件权限"));
}

TEST_F(QuessaPagesTest, TheMainPageReadsTheVersionRetriesTheListOnceAndOpensOneDialog)
{
    Settings::open()->remove(QString::fromLatin1(QuessaMouseMainVC::acknowledgedVersionKey));
    mouse->version = qhx("010203040506");
    QuessaMouseMainVC page;
    page.resize(1100, 720);
    int requests = 0;
    page.listRequest = [&](std::function<void(ServerResult<UpdateModel>)> done) {
        ++requests;
        if (requests == 1)
            return done(std::unexpected(FirmwareServerError{}));
        UpdateModel m;
        FirmwareListModel newest;
        newest.fileVersion = QStringLiteral("1.25");
        newest.createdAt = QStringLiteral("2025-01-02");
        FirmwareListModel older;
        older.fileVersion = QStringLiteral("1.10");
        older.createdAt = QStringLiteral("2024-01-02");
        m.data = QList<FirmwareListModel>{older, newest};
        done(m);
    };
    int downloads = 0;
    page.fileDownload = [&](const FirmwareListModel &, std::function<void(ServerResult<QString>)>) { ++downloads; };
    page.show();
    settle(3000);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(page.deviceVersionText(), QStringLiteral("V1.2.3"));
    EXPECT_EQ(page.firmwareList().first().fileVersion, QStringLiteral("1.25"));
    EXPECT_TRUE(page.firmwareRedDot->isVisibleTo(&page));
    EXPECT_TRUE(page.versionLabel->text().startsWith(QStringLiteral("V1.2.3 · ")));
    // Opening the firmware tab acknowledges the release.
    page.selectTab(QuessaMouseMainVC::firmwareTab);
    EXPECT_FALSE(page.firmwareRedDot->isVisibleTo(&page));
    EXPECT_DOUBLE_EQ(Settings::open()->value(QString::fromLatin1(QuessaMouseMainVC::acknowledgedVersionKey)).toDouble(), 1.25);
    // One update dialog at a time.
    page.showUpdateDialog(page.firmwareList().first());
    page.showUpdateDialog(page.firmwareList().first());
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(page.findChildren<QuessaMouseFirmwareUpdateDialog *>().size(), 1);
    // Showing the page again asks nothing of the server.
    page.hide();
    page.show();
    settle(1000);
    EXPECT_EQ(requests, 2);
}

TEST_F(QuessaPagesTest, AnUpdateFromTheFirmwareTabEndsOnceAndReadsTheVersionAgain)
{
    dfu->transformRealImage = false;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quessa.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray image = pattern(100);
    f.write(image);
    f.close();
    QuessaMouseMainVC page;
    page.resize(1100, 720);
    page.listRequest = [](auto) {};
    page.fileDownload = [path](const FirmwareListModel &, std::function<void(ServerResult<QString>)> done) { done(path); };
    FirmwareListModel entry;
    entry.fileVersion = QStringLiteral("1.30");
    mouse->version = qhx("020304000000");
    page.showUpdateDialog(entry);
    ASSERT_NE(page.dialog(), nullptr);
    EXPECT_EQ(page.deviceVersionText(), QStringLiteral("V1.0.0"));
    // The file is read off the GUI thread; its bytes come back queued.
    QThreadPool::globalInstance()->waitForDone();
    advance(0);
    EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
    for (int i = 0; i < 300 && page.dialog(); ++i)
        advance(1000);
    EXPECT_EQ(page.dialog(), nullptr);
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_FALSE(store->isSuspended());
    EXPECT_EQ(mouse->flash().mid(0, 100), image);
    settle(3000);
    EXPECT_EQ(page.deviceVersionText(), QStringLiteral("V2.3.4"));
    // A download that fails says so in the dialog and starts nothing.
    page.fileDownload = [](const FirmwareListModel &, std::function<void(ServerResult<QString>)> done) {
        done(std::unexpected(FirmwareServerError{}));
    };
    page.showUpdateDialog(entry);
    ASSERT_NE(page.dialog(), nullptr);
    EXPECT_TRUE(page.dialog()->statusLabel->text().contains(QStringLiteral("The firmware download failed")));
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
}

// While the reads of the page's showing are out, the top bar says it is
// reading; it stops saying so when they end, and says once that they
// failed when the mouse left them unanswered (not when a connection
// change cut them short and they were asked again).
TEST_F(QuessaPagesTest, TheMainPageSaysItIsReadingUntilTheReadsOfItsShowingEnd)
{
    const struct {
        const char *name;
        bool silent;
        bool connectionChange;
        bool told;
    } cases[] = {
        {"answered", false, false, false},
        {"unanswered", true, false, true},
        {"cut short by a connection change", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuessaMouseMainVC page;
        page.listRequest = [](auto) {};
        page.resize(1100, 720);
        QStringList told;
        QObject::connect(&page, &QuessaMouseMainVC::messageShown, &page, [&](const QString &m) { told << m; });
        mouse->setSilent(c.silent);
        page.show();
        auto *note = page.findChild<ReadingNote *>();
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(shownMessageNotDrawn(note), QString());
        if (c.connectionChange) {
            advance(100);
            mouse->setSilent(false);
            emit hub.USBConnect();
        }
        // Every read unanswered ends within its time-outs, one after another.
        for (int waited = 0; waited < 120 && note->isVisible(); ++waited)
            advance(1000);
        EXPECT_FALSE(note->isVisible());
        EXPECT_EQ(told.count(QStringLiteral("读取鼠标设置失败")), c.told ? 1 : 0);
        mouse->setSilent(false);
        settle(1000);
    }
}

TEST_F(QuessaPagesTest, AConnectionChangeCancelsTheQueueAndRefreshes)
{
    QuessaMouseMainVC page;
    page.listRequest = [](auto) {};
    mouse->setSilent(true);
    bool ended = false, timedOut = false;
    engine->sendCommand(QByteArray::fromHex("000000020083"), {}, true, false, [&](const QuessaMouseReply &r) {
        ended = true;
        timedOut = r.timedOut;
    });
    advance(100);
    mouse->setSilent(false);
    clearSeen();
    emit hub.USBConnect();
    advance(0);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(timedOut);
    settle(3000);
    EXPECT_EQ(count(0x0085), 1);
}

TEST_F(QuessaPagesTest, ThePagePollsWhileShownAndLeavingTheTestTabStopsTheTest)
{
    QuessaMouseMainVC page;
    page.resize(1100, 720);
    page.listRequest = [](auto) {};
    page.show();
    settle(1000);
    clearSeen();
    settle(12000);
    EXPECT_EQ(count(0x0083), 2);
    page.hide();
    clearSeen();
    settle(12000);
    EXPECT_EQ(count(0x0083), 0);
    page.show();
    page.selectTab(QuessaMouseMainVC::testTab);
    page.testView->beginTesting();
    EXPECT_TRUE(page.testView->monitor->isRunning());
    page.selectTab(QuessaMouseMainVC::configTab);
    EXPECT_FALSE(page.testView->monitor->isRunning());
    EXPECT_FALSE(page.testView->exitButton->isVisibleTo(&page));
    EXPECT_TRUE(page.testView->recordPanel->emptyView->isVisibleTo(page.testView));
}

// A button's own record, then its macro (A down, 50 ms, A up) three times.
void expectThreeMacroPairs(const QList<QuessaMouseTestRecord> &records)
{
    ASSERT_EQ(records.size(), 7);
    for (int i = 1; i < 7; ++i) {
        EXPECT_EQ(records.at(i).title, QStringLiteral("A"));
        EXPECT_EQ(records.at(i).isPressed, i % 2 == 1);
        EXPECT_NEAR(records.at(i).seconds, i % 2 == 1 ? 0.0 : 0.05, 1e-9);
    }
}

TEST_F(QuessaPagesTest, TheButtonTestRecordsTheMousesReports)
{
    // The middle button runs a macro three times: A down, 50 ms, A up.
    mouse->mappings.insert(0x0003, qhx("10010203"));
    mouse->mappings.insert(0x0002, qhx("0101"));
    using Step = QuessaMouseMacroLinks::Step;
    QuessaMouseMacroLinks::links().readSteps = [](const QObject *, quint16 id, std::function<void(QList<Step>, QString)> done) {
        EXPECT_EQ(id, 0x0102);
        done({{Step::Kind::keyboard, 0x04, 0, {}, true}, {Step::Kind::delay, 0, 50, {}, true}, {Step::Kind::keyboard, 0x04, 0, {}, false}},
             QStringLiteral("A↓ 50ms A↑"));
    };
    QuessaMouseTestInputMonitor monitor(engine, store);
    QList<QuessaMouseTestRecord> records;
    QList<std::pair<QuessaMouseTestButton, bool>> lights;
    monitor.onRecord = [&](const QuessaMouseTestRecord &r) { records << r; };
    monitor.onButtonState = [&](QuessaMouseTestButton b, bool on) { lights << std::pair{b, on}; };
    monitor.start();
    settle(5000);
    ASSERT_TRUE(monitor.readingDone());
    EXPECT_TRUE(monitor.hasBinding(QuessaMouseTestButton::middle));
    EXPECT_TRUE(monitor.hasBinding(QuessaMouseTestButton::right));
    EXPECT_FALSE(monitor.hasBinding(QuessaMouseTestButton::left));

    // Left and right in one report, then right let go 0.25 s later.
    mouse->notify(0x04, qhx("06000000"));
    advance(250);
    mouse->notify(0x04, qhx("02000000"));
    advance(0);
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records.at(0).title, QStringLiteral("Primary button"));
    EXPECT_EQ(records.at(1).title, QStringLiteral("Secondary button"));
    EXPECT_EQ(records.at(2).title, QStringLiteral("Primary button")); // right's assignment: the left button
    EXPECT_EQ(records.at(2).icon, QuessaMouseTestIcon::asset(QStringLiteral("MouseButtonID_left")));
    EXPECT_FALSE(records.at(3).isPressed);
    EXPECT_NEAR(records.at(3).seconds, 0.25, 1e-9);
    // The middle button: its record, then the macro's three pairs.
    records.clear();
    mouse->notify(0x04, qhx("0A000000"));
    advance(0);
    expectThreeMacroPairs(records);
    // Wheel ticks: one within 0.08 s is dropped; the light goes 0.12 s after.
    records.clear();
    lights.clear();
    mouse->notify(0x04, qhx("0A000100"));
    advance(50);
    mouse->notify(0x04, qhx("0A000000"));
    mouse->notify(0x04, qhx("0A000100"));
    advance(0);
    EXPECT_EQ(records.size(), 1);
    advance(130);
    EXPECT_EQ(lights.last(), (std::pair{QuessaMouseTestButton::wheelUp, false}));
    // A DPI change and the DPI key.
    records.clear();
    mouse->notify(0x01, qhx("0203200320"));
    advance(0);
    mouse->notify(0x04, qhx("0A001000"));
    advance(0);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).title, QStringLiteral("DPI 800×800"));
    EXPECT_EQ(records.at(1).title, QStringLiteral("DPI key"));
    // Stopped: a pending wheel light is dropped, reports are ignored.
    mouse->notify(0x04, qhx("0A001100"));
    advance(0);
    lights.clear();
    records.clear();
    monitor.stop();
    advance(500);
    mouse->notify(0x04, qhx("00000000"));
    advance(0);
    EXPECT_TRUE(lights.isEmpty());
    EXPECT_TRUE(records.isEmpty());
}

// With the family attached, the main page's test tab shows a bound macro's
// steps as read from the mouse through the macro manager's chunked read.
TEST_F(QuessaPagesTest, TheButtonTestReadsABoundMacroFromTheMouse)
{
    ModelRegistry::find(DeviceType::S_QuessaMouse)->attachToHub(hub);
    mouse->putMacro(2, qhx("0204" "2032" "0304"));
    mouse->mappings.insert(0x0005, qhx("10" "000203"));
    QuessaMouseMainVC page;
    page.resize(1100, 720);
    page.listRequest = [](auto) {};
    page.show();
    settle(1000);
    page.selectTab(QuessaMouseMainVC::testTab);
    clearSeen();
    page.testView->beginTesting();
    settle(5000);
    QuessaMouseTestInputMonitor *monitor = page.testView->monitor;
    ASSERT_TRUE(monitor->readingDone());
    EXPECT_TRUE(monitor->hasBinding(QuessaMouseTestButton::sideUpper));
    EXPECT_GE(count(0x0483), 1);
    mouse->notify(0x04, qhx("20000000"));
    advance(0);
    expectThreeMacroPairs(page.testView->recordPanel->grid->records());
    page.selectTab(QuessaMouseMainVC::configTab);
    EXPECT_FALSE(monitor->isRunning());
}

TEST_F(QuessaPagesTest, TheTestPictureHasEveryHighlightNode)
{
    QuessaMouseMouseDiagramView diagram;
    ASSERT_TRUE(diagram.isLoaded());
    for (int b = 0; b < 7; ++b)
        EXPECT_TRUE(diagram.hasNode(QuessaMouseTestButton(b))) << b;
    EXPECT_FALSE(diagram.hasNode(QuessaMouseTestButton::dpiKey));
    diagram.setHighlighted(QuessaMouseTestButton::left, true);
    EXPECT_TRUE(diagram.isHighlighted(QuessaMouseTestButton::left));
    diagram.clearHighlights();
    EXPECT_FALSE(diagram.isHighlighted(QuessaMouseTestButton::left));
}

} // namespace
// Buttons draw their own titles, so a cut title is not seen by the label
// checks: each takes at least the room its English title asks for, in the
// smallest window too.
TEST_F(QuessaPagesTest, LongEnglishTitlesKeepTheirRoomOnTheMappingPage)
{
    auto page = openMapping();
    page->resize(1024, 640);
    page->selectKeyView(page->keyLayoutManager.tileOf(3));
    settle(100);
    const auto roomy = [](QAbstractButton *b) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_GE(b->width(), b->sizeHint().width());
    };
    for (QPushButton *b : std::as_const(page->pageTabs))
        roomy(b);
    for (QPushButton *b : std::as_const(page->tabButtons))
        roomy(b);
    EXPECT_GE(page->mappedKeyLabel->x(), page->tabStrip->x() + page->tabButtons.last()->geometry().right());
    // The key cells: their names fit and the rows stay in the panel.
    const auto cellsFit = [&] {
        const auto cells = page->keyGridContainer->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
        EXPECT_FALSE(cells.isEmpty());
        for (QAbstractButton *cell : cells) {
            auto *flags = dynamic_cast<QuessaMouseKeyFlags *>(cell);
            ASSERT_NE(flags, nullptr);
            const QString name = L(flags->keyLabel);
            SCOPED_TRACE(name.toStdString());
            auto *chip = qobject_cast<QuessaMouseKeyChipCell *>(cell);
            const QFont font = chip ? chip->nameLabel->font() : cell->font();
            EXPECT_GE(cell->width(), QFontMetrics(font).horizontalAdvance(name));
            EXPECT_LE(cell->geometry().bottom(), page->keyGridContainer->height());
        }
    };
    for (const int tab : {int(QuessaMouseKeys::mouseTab), 0}) {
        page->tabKeyTapped(tab);
        cellsFit();
    }
    page->categoryTapped(1);
    cellsFit();
}
