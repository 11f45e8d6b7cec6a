#include "PlinketHubFixture.h"

#include "models/plinket/PlinketXboxChooseKeyView.h"
#include "models/plinket/PlinketXboxMappingView.h"
#include "models/plinket/PlinketXboxProfile.h"
#include "models/plinket/PlinketXboxSocdView.h"

#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/CustomImageView.h"
#include "models/plinket/PlinketKeyViews.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SOCDCell.h"

#include "device/ByteReader.h"
#include "device/KData.h"
#include "device/RecordMacroFunRecord.h"
#include "platform/Localizer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using XK = PlinketXboxKeyType;

quint32 wordAt(const QByteArray &bytes, qsizetype at)
{
    const QByteArray word = bytes.mid(at, 4);
    ByteReader r(word);
    return r.u32();
}

} // namespace

// The PlinketXbox mapping and SOCD tabs as the function page makes them
// (the family's registrations), hosted in a page-sized widget, against the
// emulated Plinket through the real hub. The edited profile is the
// controller's own (isNeedSync) default slot for the platform.
class PlinketXboxTabsTest : public PlinketHubTest
{
protected:
    void SetUp() override
    {
        PlinketHubTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(1100, 640);
        useProfile(GamepadMode::xinputMode, 0);
        KSaveKeyData::shared().isNeedSync = true;
    }
    void TearDown() override
    {
        host.reset();
        KSaveKeyData::shared().isNeedSync = true;
        GamepadManager::shared().controlNeedStop = false;
        PlinketHubTest::TearDown();
    }

    static void useProfile(GamepadMode platform, int slot)
    {
        GamepadManager::shared().currentPlatform = platform;
        GamepadManager::shared().currentSlot = ConfigSlotState(slot);
        KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(platform);
    }
    static GamepadSlotConfig &profile() { return KSaveGamepadData::shared().currentGamepadConfig; }

    template<typename Page> Page *open(FunctionType type)
    {
        FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("plinket"), type, host.get());
        auto *page = qobject_cast<Page *>(tab);
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->setGeometry(0, 0, 1100, 560);
        host->show();
        page->show();
        page->tabShown();
        deliver();
        plinket->clearRecorded();
        plinket->clearRequests();
        return page;
    }
    PlinketXboxMappingView *mapping() { return open<PlinketXboxMappingView>(FunctionType::lundenMapping); }
    PlinketXboxSOCDView *socd() { return open<PlinketXboxSOCDView>(FunctionType::SOCD); }

    // Queued GUI work and the device traffic due now, then everything due
    // until the controller is quiet.
    void deliver()
    {
        QCoreApplication::processEvents();
        settle();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QList<quint16> commands() const
    {
        QList<quint16> out;
        for (const auto &r : plinket->requests())
            out.append(r.cmd);
        return out;
    }
    // The last field write as it went out (81 04, header, payload).
    QByteArray rawWrite() const
    {
        QByteArray out;
        for (const QByteArray &r : plinket->outputReports())
            if (r.startsWith(hexBytes("81 04 01 00")))
                out = r;
        return out;
    }
    // The key marks lit now.
    static QList<XK> lit(const PlinketXboxMappingView *v)
    {
        QList<XK> out;
        for (const PlinketButtonView *b : v->btnArrs)
            if (b->isChangeKey)
                out.append(b->type());
        return out;
    }
    // Picks `chosen` in the chooser opened from `clicked`'s marker.
    void choose(PlinketXboxMappingView *v, XK clicked, XK chosen)
    {
        PlinketButtonView *b = v->button(clicked);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        PlinketChooseKeyView *chooser = v->chooser();
        ASSERT_NE(chooser, nullptr);
        KeyImageView *tile = chooser->tile(chosen);
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton);
        deliver();
    }

    std::unique_ptr<QWidget> host;
};

// A choice writes the single entry (cmd 1, len 4, CRC 0, totalLen 2348) at
// 228 + 92 x slot + 4 x entry, the save follows its acknowledgement, the
// controller keeps the value, the slot in memory holds it and the key's
// mark and tooltip say what it does now.
// The pointer reaches the keys on the controller picture: the widget under
// a key's middle is the key (a hover and a click go to it).
TEST_F(PlinketXboxTabsTest, ThePointerReachesTheKeysOnThePicture)
{
    useProfile(GamepadMode::xinputMode, 1);
    PlinketXboxMappingView *view = mapping();
    ASSERT_NE(view, nullptr);
    PlinketButtonView *key = view->button(PlinketXboxKeyType::Key_B);
    ASSERT_NE(key, nullptr);
    const QPoint middle = key->mapTo(host.get(), key->rect().center());
    QWidget *under = host->childAt(middle);
    EXPECT_TRUE(under == key || key->isAncestorOf(under)) << (under ? under->metaObject()->className() : "nothing");
}

TEST_F(PlinketXboxTabsTest, AChoiceIsWrittenAtItsEntryThenSavedAndShown)
{
    const struct {
        const char *name;
        GamepadMode platform;
        int slot;
        XK clicked;
        XK chosen;
        quint32 offset;
        quint32 value;
        const char *tip;
    } cases[] = {
        {"N key gives no function", GamepadMode::xinputMode, 0, XK::Key_A, XK::Key_N, 232, 0, "无"},
        {"right stick up", GamepadMode::switchMode, 1, XK::Key_R2, XK::Key_Joy_R_Up, 228 + 92 + 28, 0x8000001, "RS Up"},
        {"left stick up reads as a direction", GamepadMode::dinputMode, 2, XK::Key_Up, XK::Key_Joy_L_Up, 228 + 184 + 56,
         0x100000, "LS Up"},
        {"left stick right reads as a direction", GamepadMode::dinputMode, 0, XK::Key_Left, XK::Key_Joy_L_Right,
         228 + 64, 0x10000000, "LS Right"},
        {"another key", GamepadMode::xinputMode, 0, XK::Key_B, XK::Key_X, 228, 0x10, "Y"},
        {"left stick down", GamepadMode::switchMode, 0, XK::Key_PL, XK::Key_Joy_L_Down, 228 + 72, 0x20000000, "LS Down"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useProfile(c.platform, c.slot);
        host = std::make_unique<QWidget>();
        host->resize(1100, 640);
        plinket->setBlock(EmulatedPlinket::defaultBlock());
        PlinketXboxMappingView *v = mapping();
        ASSERT_NE(v, nullptr);
        QSignalSpy ended(v, &PlinketXboxMappingView::writeEnded);
        choose(v, c.clicked, c.chosen);
        EXPECT_EQ(v->chooser(), nullptr);

        ASSERT_EQ(commands(), (QList<quint16>{1, 6}));
        const auto write = plinket->requests().at(0);
        EXPECT_EQ(write.offset, c.offset);
        EXPECT_EQ(write.len, 4);
        EXPECT_EQ(write.crc, 0);
        EXPECT_EQ(wordAt(rawWrite(), 10), 2348u);
        EXPECT_EQ(wordAt(write.payload, 0), c.value);
        EXPECT_EQ(wordAt(plinket->block(), c.offset), c.value);
        EXPECT_EQ(plinket->block().size(), EmulatedPlinket::blockSize);
        ASSERT_EQ(ended.size(), 1);
        const auto result = ended.at(0).at(0).value<SlotFieldWriter::Result>();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, SlotFieldWriter::Outcome::Saved);

        const int entry = int(c.offset - 228 - 92 * quint32(c.slot)) / 4;
        EXPECT_EQ(profile().mapKey.key[std::size_t(entry)], c.value);
        EXPECT_EQ(lit(v), QList<XK>{c.clicked});
        EXPECT_EQ(v->tipTexts(c.clicked), std::pair(L(QStringLiteral("按键")), L(QString::fromUtf8(c.tip))));
    }
}

TEST_F(PlinketXboxTabsTest, ChoosingTheKeysOwnDefaultTakesItsMarkAway)
{
    profile().mapKey.key[1] = 0; // the A key (entry 1 under X-input) sends nothing
    PlinketXboxMappingView *v = mapping();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(lit(v), QList<XK>{XK::Key_A});
    choose(v, XK::Key_A, XK::Key_A);
    ASSERT_EQ(commands(), (QList<quint16>{1, 6}));
    EXPECT_EQ(wordAt(plinket->requests().at(0).payload, 0), 0x2000u);
    EXPECT_TRUE(lit(v).isEmpty());
    EXPECT_EQ(v->tipTexts(XK::Key_A).second, QStringLiteral("B")); // X-input titles A as "B"
}

// Without the acknowledgement no save is sent: the failure is shown and the
// entry gets its value back.
TEST_F(PlinketXboxTabsTest, AFailedWriteIsShownAndNeitherSavedNorKept)
{
    const struct {
        const char *name;
        std::function<void(EmulatedPlinket *)> fault;
    } cases[] = {
        {"error answer", [](EmulatedPlinket *p) { p->setErrorAnswer(1); }},
        {"silence", [](EmulatedPlinket *p) { p->setAnswerLimit(0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useProfile(GamepadMode::xinputMode, 1);
        host = std::make_unique<QWidget>();
        host->resize(1100, 640);
        PlinketXboxMappingView *v = mapping();
        ASSERT_NE(v, nullptr);
        plinket->resetAnswerCount();
        c.fault(plinket);
        QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
        QSignalSpy ended(v, &PlinketXboxMappingView::writeEnded);
        const QByteArray before = plinket->block();
        choose(v, XK::Key_X, XK::Key_Joy_R_Left);
        EXPECT_FALSE(commands().contains(6));
        ASSERT_EQ(ended.size(), 1);
        EXPECT_FALSE(ended.at(0).at(0).value<SlotFieldWriter::Result>().has_value());
        EXPECT_EQ(toasts.size(), 1);
        EXPECT_EQ(plinket->block(), before);
        EXPECT_EQ(profile().mapKey.key[3], quint32(KeyMap::K_X)); // X-input: the X key is entry 3
        EXPECT_TRUE(lit(v).isEmpty());
        plinket->setErrorAnswer(-1);
        plinket->setAnswerLimit(-1);
    }
}

// A profile kept on the computer, or the controller's own profile with a
// slot the block has no room for, sends nothing from either tab: the first
// keeps the edit in memory, the second refuses it and says so.
TEST_F(PlinketXboxTabsTest, NothingIsSentForAStoredProfileOrASlotOutsideTheBlock)
{
    const struct {
        const char *name;
        bool sync;
        int slot;
        bool kept;
    } cases[] = {
        {"stored profile", false, 0, true},
        {"slot 3", true, 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useProfile(GamepadMode::xinputMode, c.slot);
        KSaveKeyData::shared().isNeedSync = c.sync;
        host = std::make_unique<QWidget>();
        host->resize(1100, 640);
        QSignalSpy toasts(Hud::shared(), &Hud::toastShown);

        PlinketXboxMappingView *v = mapping();
        ASSERT_NE(v, nullptr);
        choose(v, XK::Key_Y, XK::Key_N);
        EXPECT_EQ(profile().mapKey.key[2], c.kept ? 0u : quint32(KeyMap::K_Y));

        PlinketXboxSOCDView *s = socd();
        ASSERT_NE(s, nullptr);
        QTest::mouseClick(s->cells[1], Qt::LeftButton);
        deliver();
        EXPECT_EQ(profile().specialFeature.feature, c.kept ? 0x10000u : 0u);
        EXPECT_EQ(s->selectRow, c.kept ? 1 : 0);

        EXPECT_TRUE(plinket->requests().isEmpty());
        EXPECT_EQ(toasts.size(), c.kept ? 0 : 2);
        if (!c.kept) {
            ASSERT_FALSE(toasts.isEmpty());
            EXPECT_EQ(toasts.at(0).at(0).toString(), L(PlinketXboxProfile::badSlotText()));
        }
    }
}

// The classification of stored values: a back key holding 0 is skipped and
// the scan goes on; the two values shared with key codes read as stick
// directions; any other unknown value reads as the N key.
TEST_F(PlinketXboxTabsTest, StoredValuesAreClassifiedAgainstThePlatformsDefaults)
{
    using Changes = PlinketXboxMappingView::Changes;
    const auto values = [](GamepadMode platform, std::initializer_list<std::pair<int, quint32>> set) {
        const auto table = PlinketXboxMappingView::defaultKeys(platform);
        QList<quint32> v(table.begin(), table.end());
        for (const auto &[i, value] : set)
            v[i] = value;
        return v;
    };
    const struct {
        const char *name;
        GamepadMode platform;
        QList<quint32> stored;
        QList<std::pair<int, KeyMap>> keys;
        QList<std::pair<int, XK>> sticks;
    } cases[] = {
        {"defaults", GamepadMode::switchMode, values(GamepadMode::switchMode, {}), {}, {}},
        {"A holding B under X-input", GamepadMode::xinputMode, values(GamepadMode::xinputMode, {}), {}, {}},
        {"A holding B elsewhere", GamepadMode::dinputMode, values(GamepadMode::dinputMode, {{0, 0x1000}}),
         {{0, KeyMap::K_B}}, {}},
        {"back key at 0 skipped, later one kept", GamepadMode::dinputMode,
         values(GamepadMode::dinputMode, {{18, 0}, {20, 0x2000}}), {{20, KeyMap::K_A}}, {}},
        {"a front key at 0 is changed", GamepadMode::dinputMode, values(GamepadMode::dinputMode, {{4, 0}}),
         {{4, KeyMap::K_N}}, {}},
        {"shared codes read as directions", GamepadMode::dinputMode,
         values(GamepadMode::dinputMode, {{0, 0x100000}, {1, 0x10000000}}), {},
         {{0, XK::Key_Joy_L_Up}, {1, XK::Key_Joy_L_Right}}},
        {"the star entry keeps its own code", GamepadMode::switchMode,
         values(GamepadMode::switchMode, {{12, 0x10000000}}), {}, {}},
        {"unknown value", GamepadMode::dinputMode, values(GamepadMode::dinputMode, {{5, 0x123}}), {},
         {{5, XK::Key_N}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Changes got = PlinketXboxMappingView::changedKeys(c.stored, c.platform);
        EXPECT_EQ(got.keys, c.keys);
        EXPECT_EQ(got.sticks, c.sticks);
    }
}

// A macro read from the controller lights the keys bound to it and its
// tooltip names it, before a remapping of the same key; a stored profile's
// bindings come from its own table without a read.
TEST_F(PlinketXboxTabsTest, MacroBoundKeysAreLitWithTheMacrosName)
{
    for (const bool sync : {true, false}) {
        SCOPED_TRACE(sync);
        useProfile(GamepadMode::switchMode, 0);
        KSaveKeyData::shared().isNeedSync = sync;
        host = std::make_unique<QWidget>();
        host->resize(1100, 640);
        RecordMacroContent m;
        m.setNameText(QStringLiteral("Hadouken"));
        m.offset = 0x1000;
        m.maxSteps = 2;
        m.keyMap = quint32(KeyMap::K_X);
        auto &table = profile().recordMacroFun;
        table.flag = recordTag;
        table.record[0] = m;
        profile().mapKey.key[2] = quint32(KeyMap::K_B); // X also remapped
        QByteArray region = RecordContent{10, 1, 0, 0x7F7F, 0x7F7F}.toBytes() + RecordContent{10, 0, 0, 0x7F7F, 0x7F7F}.toBytes();
        region.resize(0x1000, '\xFF');
        plinket->setMacroRegion(0, 1, region);
        plinket->clearRequests();

        FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("plinket"), FunctionType::lundenMapping, host.get());
        auto *v = qobject_cast<PlinketXboxMappingView *>(tab);
        ASSERT_NE(v, nullptr);
        QSignalSpy shown(v, &PlinketXboxMappingView::macrosShown);
        v->show();
        v->tabShown();
        deliver();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(ofCommand(0x102).isEmpty(), !sync);
        ASSERT_EQ(v->macroArrs.size(), 1);
        EXPECT_TRUE(lit(v).contains(XK::Key_X));
        EXPECT_EQ(v->tipTexts(XK::Key_X), std::pair(L(QStringLiteral("宏功能")), QStringLiteral("Hadouken")));
    }
}

// The carousel turned to another Plinket beside while the macros are read:
// every record's read, the later ones too, goes to the controller the read
// was asked of; the one shown is sent nothing.
TEST_F(PlinketXboxTabsTest, TheMacroReadStaysWithItsControllerWhenTheCarouselTurns)
{
    auto &table = profile().recordMacroFun;
    table.flag = recordTag;
    for (int i = 0; i < 2; ++i) {
        RecordMacroContent m;
        m.setNameText(QStringLiteral("M%1").arg(i));
        m.offset = quint16(0x1000 * i);
        m.maxSteps = 1;
        m.keyMap = quint32(i == 0 ? KeyMap::K_Up : KeyMap::K_X);
        table.record[std::size_t(i)] = m;
        QByteArray region = RecordContent{10, 1, 0, 0x7F7F, 0x7F7F}.toBytes();
        region.resize(0x1000, '\xFF');
        plinket->setMacroRegion(0, i, region);
    }
    EmulatedPlinket other(plinket->info(), EmulatedPlinket::Kind::Controller);
    other.setBlock(EmulatedPlinket::defaultBlock());
    backend->plug(&other);
    settle();
    other.clearRequests();
    plinket->setLatency(5);

    FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("plinket"), FunctionType::lundenMapping, host.get());
    auto *v = qobject_cast<PlinketXboxMappingView *>(tab);
    ASSERT_NE(v, nullptr);
    v->show();
    v->tabShown();
    ASSERT_TRUE(v->isReadingMacros());
    // (The hub's list keeps the controller's object while it is plugged.)
    const std::shared_ptr<GamepadDevice> own = hub->connectedGamepadDevice;
    hub->connectedGamepadDevice = rig->hub.makeGamepadDevice(other.info());
    deliver();

    EXPECT_FALSE(v->isReadingMacros());
    EXPECT_EQ(v->macroArrs.size(), 2) << "both macros read from the controller asked";
    EXPECT_TRUE(other.requests().isEmpty()) << "the controller shown was sent " << other.requests().size()
                                            << " requests";
    hub->connectedGamepadDevice = own;
    delete tab;
    backend->unplug(&other);
    settle();
}

// A choice made while the macros are read waits for the read and is then
// written and saved.
TEST_F(PlinketXboxTabsTest, AChoiceDuringTheMacroReadFollowsIt)
{
    RecordMacroContent m;
    m.setNameText(QStringLiteral("M"));
    m.offset = 0;
    m.maxSteps = 1;
    m.keyMap = quint32(KeyMap::K_Up);
    profile().recordMacroFun.flag = recordTag;
    profile().recordMacroFun.record[0] = m;
    QByteArray region = RecordContent{10, 1, 0, 0x7F7F, 0x7F7F}.toBytes();
    region.resize(0x1000, '\xFF');
    plinket->setMacroRegion(0, 0, region);

    FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("plinket"), FunctionType::lundenMapping, host.get());
    auto *v = qobject_cast<PlinketXboxMappingView *>(tab);
    ASSERT_NE(v, nullptr);
    v->show();
    v->tabShown();
    ASSERT_TRUE(v->isReadingMacros());
    v->applyChosenKey(XK::Key_Y, XK::Key_A);
    EXPECT_EQ(profile().mapKey.key[1], quint32(KeyMap::K_Y));
    deliver();
    EXPECT_EQ(commands(), (QList<quint16>{0x102, 1, 6}));
    EXPECT_EQ(wordAt(plinket->block(), 232), quint32(KeyMap::K_Y));
}

// The same choice taken or refused, with its tab kept or gone before the
// read ends: the store ends with what the controller holds.
TEST_F(PlinketXboxTabsTest, AChoiceDuringTheMacroReadEndsWithTheStoreAsTheController)
{
    using Fault = EmulatedDevice::RequestFault;
    const struct {
        const char *name;
        bool refused;
        bool tabLeft;
    } cases[] = {
        {"refused, the tab kept", true, false},
        {"refused, the tab left at once", true, true},
        {"taken, the tab left at once", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useProfile(GamepadMode::xinputMode, 0);
        plinket->setBlock(EmulatedPlinket::defaultBlock());
        RecordMacroContent m;
        m.setNameText(QStringLiteral("M"));
        m.offset = 0;
        m.maxSteps = 1;
        m.keyMap = quint32(KeyMap::K_Up);
        profile().recordMacroFun.flag = recordTag;
        profile().recordMacroFun.record[0] = m;
        QByteArray region = RecordContent{10, 1, 0, 0x7F7F, 0x7F7F}.toBytes();
        region.resize(0x1000, '\xFF');
        plinket->setMacroRegion(0, 0, region);
        const quint32 held = wordAt(plinket->block(), 232);
        profile().mapKey.key[1] = held;
        ASSERT_NE(held, quint32(KeyMap::K_Y));
        plinket->clearRequests();
        if (c.refused)
            plinket->failRequests(1, 1, Fault::Refuse);

        host = std::make_unique<QWidget>();
        FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("plinket"), FunctionType::lundenMapping, host.get());
        auto *v = qobject_cast<PlinketXboxMappingView *>(tab);
        ASSERT_NE(v, nullptr);
        v->show();
        v->tabShown();
        ASSERT_TRUE(v->isReadingMacros());
        v->applyChosenKey(XK::Key_Y, XK::Key_A);
        if (c.tabLeft)
            host.reset();
        deliver();
        EXPECT_EQ(plinket->requestFaultsLeft(1), 0) << "the write went out";
        const quint32 kept = c.refused ? held : quint32(KeyMap::K_Y);
        EXPECT_EQ(wordAt(plinket->block(), 232), kept);
        EXPECT_EQ(profile().mapKey.key[1], kept) << "the store holds what the controller holds";
        plinket->clearFaults();
    }
}

TEST_F(PlinketXboxTabsTest, TheMappingTabShowsItsPictureCalloutAndKeepsThePollOff)
{
    GamepadManager::shared().controlNeedStop = false;
    for (const auto &[platform, picture] : {std::pair(GamepadMode::switchMode, "Home_Plinket"),
                                            std::pair(GamepadMode::xinputMode, "Home_Plinket_X")}) {
        useProfile(platform, 0);
        host = std::make_unique<QWidget>();
        PlinketXboxMappingView *v = mapping();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(GamepadManager::shared().controlNeedStop);
        EXPECT_EQ(v->controllerImg->imageName(), QString::fromLatin1(picture));
        EXPECT_TRUE(v->controllerImg->hasImage());
        EXPECT_TRUE(v->configCricle->hasImage());
        EXPECT_EQ(v->configShowLb->text(), L(QStringLiteral("按下配置键启用配置")));
        EXPECT_EQ(v->btnArrs.size(), 20); // every key with a marker
        PlinketButtonView *b = v->button(XK::Key_Up);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->geometry(), QRectF(259.2, 250.56, 57.6, 57.6).toRect()); // 90, 87, 20, 20 x 2.88
        // Hovering shows the tooltip above the key: "按键" over its own name.
        b->hoverEnter();
        EXPECT_TRUE(v->ss->isVisible());
        EXPECT_EQ(v->ss->upString(), L(QStringLiteral("按键")));
        EXPECT_EQ(v->ss->downString(), QStringLiteral("Up"));
        EXPECT_LT(v->ss->geometry().bottom(), b->mapTo(v, QPoint(0, 0)).y());
        b->hoverLeave();
        EXPECT_FALSE(v->ss->isVisible());
    }
}

// The chooser offers 26 keys, the face keys in the platform's order, marks
// the edited key with the dot, and closes on a pick (reporting it) or on
// the back button (reporting nothing).
TEST_F(PlinketXboxTabsTest, TheChooserOffersThePlatformsKeysAndMarksTheEditedOne)
{
    const struct {
        GamepadMode platform;
        QList<XK> firstRow;
    } orders[] = {
        {GamepadMode::switchMode, {XK::Key_A, XK::Key_B, XK::Key_X, XK::Key_Y, XK::Key_L, XK::Key_R}},
        {GamepadMode::xinputMode, {XK::Key_B, XK::Key_A, XK::Key_Y, XK::Key_X, XK::Key_L, XK::Key_R}},
        {GamepadMode::dinputMode, {XK::Key_B, XK::Key_A, XK::Key_Y, XK::Key_X, XK::Key_L, XK::Key_R}},
    };
    for (const auto &o : orders) {
        SCOPED_TRACE(int(o.platform));
        GamepadManager::shared().currentPlatform = o.platform;
        const QList<XK> keys = PlinketChooseKeyView::offeredKeys(o.platform);
        EXPECT_EQ(keys.size(), 26);
        EXPECT_EQ(keys.mid(0, 6), o.firstRow);
        EXPECT_EQ(keys.at(17), XK::Key_N);
        EXPECT_EQ(keys.last(), XK::Key_Joy_R_Right);

        auto *chooser = new PlinketChooseKeyView(XK::Key_A, host.get());
        EXPECT_EQ(chooser->tiles().size(), 26);
        ASSERT_NE(chooser->dotView, nullptr);
        EXPECT_EQ(chooser->dotView->parentWidget(), chooser->tile(XK::Key_A));
        // Row two starts with the seventh key, 70 below the first row.
        EXPECT_EQ(chooser->tiles().at(6)->y() - chooser->tiles().at(0)->y(), 70);
        std::optional<XK> picked;
        chooser->picked = [&picked](XK k) { picked = k; };
        QPointer<PlinketChooseKeyView> alive(chooser);
        QTest::mouseClick(chooser->tile(XK::Key_N), Qt::LeftButton);
        deliver();
        EXPECT_EQ(picked, XK::Key_N);
        EXPECT_TRUE(alive.isNull());
    }

    auto *chooser = new PlinketChooseKeyView(XK::Key_PL, host.get()); // a back key is not offered
    EXPECT_EQ(chooser->dotView, nullptr);
    bool called = false;
    chooser->picked = [&called](XK) { called = true; };
    QPointer<PlinketChooseKeyView> alive(chooser);
    QTest::mouseClick(chooser, Qt::LeftButton, {}, QPoint(5, chooser->height() - 5)); // the background
    EXPECT_FALSE(alive.isNull());
    QTest::mouseClick(chooser->backBtn, Qt::LeftButton);
    deliver();
    EXPECT_FALSE(called);
    EXPECT_TRUE(alive.isNull());
}

// The row in force is the highest SOCD bit; other bits do not count.
TEST_F(PlinketXboxTabsTest, TheSocdRowInForceIsTheHighestSocdBit)
{
    const struct {
        quint32 feature;
        int row;
    } cases[] = {{0, 0},         {0x100, 0}, {0x10000 | 0x1, 1}, {0x40000 | 0x10, 2},
                 {0x40000 | 0x20000, 2}, {0x20000, 3}, {0x10000 | 0x20000, 3}};
    PlinketXboxSOCDView *s = socd();
    ASSERT_NE(s, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.feature);
        profile().specialFeature.feature = c.feature;
        s->tabShown();
        EXPECT_EQ(s->selectRow, c.row);
        for (int i = 0; i < PlinketXboxSOCDView::rowCount; ++i)
            EXPECT_EQ(s->cells[i]->isSelected(), i == c.row);
    }
    const char *titles[] = {"默认", "向上优先", "后覆盖", "前覆盖"};
    for (int i = 0; i < PlinketXboxSOCDView::rowCount; ++i)
        EXPECT_EQ(s->cells[i]->title(), L(QString::fromUtf8(titles[i])));
}

// A click writes the slot's feature record (flag, word with the row's SOCD
// bit and the other bits kept; cmd 1, len 8, CRC 0, totalLen 2768) at
// 200 + 8 x slot, then the save once it is acknowledged; the rest of the
// controller's block stays as it was.
TEST_F(PlinketXboxTabsTest, ASocdClickIsWrittenAtTheSlotsOffsetThenSaved)
{
    const struct {
        int slot;
        quint32 before;
        int row;
        quint32 offset;
        quint32 after;
    } cases[] = {
        {1, 0, 3, 208, 0x20000},
        {1, 0x40101, 3, 208, 0x20101},
        {0, 0x10000, 2, 200, 0x40000},
        {2, 0x20081, 0, 216, 0x81},
        {0, 0x10000, 1, 200, 0x10000}, // the row in force again
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        useProfile(GamepadMode::xinputMode, c.slot);
        profile().specialFeature = {recordTag, c.before};
        host = std::make_unique<QWidget>();
        plinket->setBlock(EmulatedPlinket::defaultBlock());
        PlinketXboxSOCDView *s = socd();
        ASSERT_NE(s, nullptr);
        QSignalSpy ended(s, &PlinketXboxSOCDView::writeEnded);
        QTest::mouseClick(s->cells[c.row], Qt::LeftButton);
        deliver();
        ASSERT_EQ(commands(), (QList<quint16>{1, 6}));
        const auto write = plinket->requests().at(0);
        EXPECT_EQ(write.offset, c.offset);
        EXPECT_EQ(write.len, 8);
        EXPECT_EQ(write.crc, 0);
        EXPECT_EQ(wordAt(rawWrite(), 10), 2768u); // the controller's block keeps its size all the same
        EXPECT_EQ(wordAt(write.payload, 0), recordTag);
        EXPECT_EQ(wordAt(write.payload, 4), c.after);
        QByteArray expected = EmulatedPlinket::defaultBlock();
        expected.replace(c.offset, 8, write.payload);
        EXPECT_EQ(plinket->block(), expected);
        EXPECT_EQ(profile().specialFeature.feature, c.after);
        EXPECT_EQ(s->selectRow, c.row);
        EXPECT_TRUE(s->cells[c.row]->isSelected());
        ASSERT_EQ(ended.size(), 1);
        EXPECT_TRUE(ended.at(0).at(0).value<SlotFieldWriter::Result>().has_value());
    }
}

TEST_F(PlinketXboxTabsTest, AFailedSocdWriteIsShownAndTheRowGoesBack)
{
    profile().specialFeature = {recordTag, 0x10000};
    PlinketXboxSOCDView *s = socd();
    ASSERT_NE(s, nullptr);
    plinket->resetAnswerCount();
    plinket->setErrorAnswer(1);
    QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
    QTest::mouseClick(s->cells[2], Qt::LeftButton);
    deliver();
    EXPECT_EQ(commands(), QList<quint16>{1});
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(profile().specialFeature.feature, 0x10000u);
    EXPECT_EQ(s->selectRow, 1);
    EXPECT_TRUE(s->cells[1]->isSelected());
}
