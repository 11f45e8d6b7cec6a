#include "PlinketHubFixture.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketKeyViews.h"
#include "models/plinket/PlinketXboxChooseKeyView.h"
#include "models/plinket/PlinketXboxMappingView.h"
#include "models/plinket/PlinketXboxProfile.h"
#include "models/plinket/PlinketXboxSocdView.h"

#include "device/ByteReader.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "macro/ControllerMacroCacheManager.h"
#include "support/RefusedControlChecks.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

// The PlinketXbox tabs do not hold the writes they start: a tab that goes
// while the controller's answer is late (Back at once, the function page
// destroyed) leaves the write and its save to run to their end, and the
// tab made again shows the change.
namespace {

using XK = PlinketXboxKeyType;
using Kind = EmulatedDevice::RequestFault;

quint32 u32At(const QByteArray &bytes, qsizetype at)
{
    const QByteArray word = bytes.mid(at, 4);
    ByteReader r(word);
    return r.u32();
}

class PlinketWriteOwnerTest : public PlinketHubTest
{
protected:
    void SetUp() override
    {
        PlinketHubTest::SetUp();
        KSaveKeyData::shared().isNeedSync = true;
        QObject::connect(Hud::shared(), &Hud::toastShown, &listeners, [this](const QString &m) { toasts << m; });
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

    FunctionTabPage *open(FunctionType type)
    {
        host = std::make_unique<QWidget>();
        host->resize(1100, 640);
        FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("plinket"), type, host.get());
        EXPECT_NE(tab, nullptr);
        if (!tab)
            return nullptr;
        tab->setGeometry(0, 0, 1100, 560);
        host->show();
        tab->show();
        tab->tabShown();
        deliver();
        plinket->clearRecorded();
        plinket->clearRequests();
        return tab;
    }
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

    std::unique_ptr<QWidget> host;
    QObject listeners;
    QStringList toasts;
};

struct LeftWrite {
    const char *name;
    FunctionType tab;
    int slot;
    // The user's click(s), no time passing.
    std::function<void(FunctionTabPage *)> change;
    quint32 offset;
    quint32 value;          // the word written at offset (+4 for the feature word)
    std::function<quint32()> stored;
    std::function<bool(FunctionTabPage *)> showsChange;
};

TEST_F(PlinketWriteOwnerTest, ATabLeftWhileTheAnswerIsLateLeavesTheWriteAndItsSaveToEnd)
{
    const LeftWrite cases[] = {
        {"key map: B does Y", FunctionType::lundenMapping, 0,
         [](FunctionTabPage *t) {
             auto *v = qobject_cast<PlinketXboxMappingView *>(t);
             QTest::mouseClick(v->button(XK::Key_B), Qt::LeftButton);
             ASSERT_NE(v->chooser(), nullptr);
             QTest::mouseClick(v->chooser()->tile(XK::Key_X), Qt::LeftButton);
         },
         228, 0x10, [] { return profile().mapKey.key[0]; },
         [](FunctionTabPage *t) {
             const auto *b = qobject_cast<PlinketXboxMappingView *>(t)->button(XK::Key_B);
             return b && b->isChangeKey;
         }},
        {"SOCD: the last row", FunctionType::SOCD, 1,
         [](FunctionTabPage *t) {
             QTest::mouseClick(qobject_cast<PlinketXboxSOCDView *>(t)->cells[3], Qt::LeftButton);
         },
         208 + 4, 0x20000, [] { return profile().specialFeature.feature; },
         [](FunctionTabPage *t) { return qobject_cast<PlinketXboxSOCDView *>(t)->selectRow == 3; }},
    };
    // Answered late, the change holds everywhere; refused late, the store
    // and the tab made again show what the controller kept, and the failure
    // is told once although its tab has gone.
    for (const LeftWrite &c : cases)
        for (const Kind fault : {Kind::Late, Kind::Refuse}) {
            const bool taken = fault == Kind::Late;
            SCOPED_TRACE(std::string(c.name) + (taken ? ", answered late" : ", refused late"));
            useProfile(GamepadMode::xinputMode, c.slot);
            plinket->setBlock(EmulatedPlinket::defaultBlock());
            FunctionTabPage *tab = open(c.tab);
            ASSERT_NE(tab, nullptr);
            const quint32 held = u32At(plinket->block(), c.offset);
            ASSERT_EQ(c.stored(), held);
            ASSERT_NE(held, c.value);
            toasts.clear();
            plinket->failRequests(1, 1, fault, 300);
            c.change(tab);
            QCoreApplication::processEvents();
            // Back at once: the function page and its tabs go.
            host.reset();
            deliver();

            EXPECT_EQ(plinket->requestFaultsLeft(1), 0) << "the fault was never met";
            const quint32 kept = taken ? c.value : held;
            if (taken)
                EXPECT_EQ(commands(), (QList<quint16>{1, 6})) << "the field, then its save";
            EXPECT_EQ(u32At(plinket->block(), c.offset), kept) << "what the controller holds";
            EXPECT_EQ(c.stored(), kept) << "the store holds what the controller holds";
            EXPECT_EQ(toasts.size(), taken ? 0 : 1) << toasts.join(QStringLiteral(", ")).toStdString();
            EXPECT_FALSE(ControllerWriteSession::shared().isBusy());
            FunctionTabPage *again = open(c.tab);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(c.showsChange(again), taken);
            plinket->clearFaults();
        }
}

// Another controller's card brought on show while a write's answer is late
// (the hub's connected controller is the other one then): the save that
// follows the field, and the rest of the transfer, go to the controller the
// write began on, none to the other; the next write goes to the controller
// on show.
TEST_F(PlinketWriteOwnerTest, AWriteAndItsSaveStayWithTheirControllerWhenAnotherComesOnShow)
{
    useProfile(GamepadMode::xinputMode, 0);
    plinket->setBlock(EmulatedPlinket::defaultBlock());
    EmulatedPlinket other(plinket->info(), EmulatedPlinket::Kind::Controller);
    other.setBlock(EmulatedPlinket::defaultBlock());
    backend->plug(&other);
    settle();
    other.clearRequests();
    plinket->clearRequests();

    plinket->failRequests(1, 1, Kind::Late, 300);
    std::optional<SlotFieldWriter::Result> ended;
    PlinketXboxProfile::writer(PlinketXboxProfile::keyMapFields(), hub)
        .writeKeyMapEntry(0, 0x10, [&ended](const SlotFieldWriter::Result &r) { ended = r; });
    scheduler.advance(100);
    ASSERT_FALSE(ended) << "the write ended before the other card came on show";
    // (The hub's list keeps the controller's object while it is plugged.)
    const std::shared_ptr<GamepadDevice> first = hub->connectedGamepadDevice;
    hub->connectedGamepadDevice = rig->hub.makeGamepadDevice(other.info());
    settle();

    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->has_value()) << ended->error().toStdString();
    EXPECT_EQ(commands(), (QList<quint16>{1, 6})) << "the field, then its save, to the controller it began on";
    EXPECT_EQ(u32At(plinket->block(), 228), 0x10u);
    QList<quint16> toOther;
    for (const auto &r : other.requests())
        toOther.append(r.cmd);
    EXPECT_TRUE(toOther.isEmpty()) << "the other controller was sent " << toOther.size() << " requests";

    // The next write is the shown controller's.
    ended.reset();
    PlinketXboxProfile::writer(PlinketXboxProfile::keyMapFields(), hub)
        .writeKeyMapEntry(1, 0x20, [&ended](const SlotFieldWriter::Result &r) { ended = r; });
    settle();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->has_value());
    EXPECT_EQ(u32At(other.block(), 232), 0x20u);
    EXPECT_EQ(u32At(plinket->block(), 232), u32At(EmulatedPlinket::defaultBlock(), 232));
    backend->unplug(&other);
    settle();
}

// Every control of the PlinketXbox function page, refused by the
// controller: it shows again what the controller holds and the failure is
// told once.
TEST_F(PlinketWriteOwnerTest, EveryRefusedControlShowsWhatTheControllerHoldsAndTellsIt)
{
    useProfile(GamepadMode::xinputMode, 0);
    plinket->setBlock(EmulatedPlinket::defaultBlock());
    RefusedControls::Rig rig;
    rig.open = [this](FunctionType type) {
        FunctionTabPage *t = open(type);
        // The controller holds what the page shows, as once read: the
        // fields the rows change, of slot 0.
        QByteArray block = plinket->block();
        for (const auto &[at, bytes] :
             {std::pair{200, profile().specialFeature.toBytes()}, {224, profile().mapKey.toBytes()}})
            block.replace(at, bytes.size(), bytes);
        plinket->setBlock(block);
        return t;
    };
    rig.refuseNextWrite = [this](int lateMs) {
        plinket->clearFaults();
        plinket->failRequests(1, 1, Kind::Refuse, lateMs);
    };
    rig.settle = [this] { deliver(); };
    rig.deviceState = [this] { return plinket->block(); };
    rig.toasts = &toasts;
    // Each of these writes is saved on its own (command 6).
    rig.refuseNextSave = [this](int lateMs) {
        plinket->clearFaults();
        plinket->failRequests(6, 1, Kind::Refuse, lateMs);
    };
    rig.saveRefusalMet = [this] { return plinket->requestFaultsLeft(6) == 0; };
    rig.unsavedState = [this] { return plinket->staged(); };

    const auto mappingShown = [](FunctionTabPage *t) {
        QStringList out;
        for (const PlinketButtonView *b : qobject_cast<PlinketXboxMappingView *>(t)->btnArrs)
            out << QString::number(int(b->type())) + (b->isChangeKey ? QStringLiteral("*") : QString());
        return out.join(QLatin1Char(' '));
    };
    const auto key = [&](const char *name, XK clicked, XK chosen) -> RefusedControls::Control {
        return {name, FunctionType::lundenMapping,
                [clicked, chosen](FunctionTabPage *t) {
                    auto *v = qobject_cast<PlinketXboxMappingView *>(t);
                    QTest::mouseClick(v->button(clicked), Qt::LeftButton);
                    ASSERT_NE(v->chooser(), nullptr);
                    QTest::mouseClick(v->chooser()->tile(chosen), Qt::LeftButton);
                },
                mappingShown};
    };
    const auto socdRow = [](const char *name, int row) -> RefusedControls::Control {
        return {name, FunctionType::SOCD,
                [row](FunctionTabPage *t) {
                    auto *s = qobject_cast<PlinketXboxSOCDView *>(t);
                    const int to = s->selectRow == row ? (row + 1) % 4 : row;
                    QTest::mouseClick(s->cells[to], Qt::LeftButton);
                },
                [](FunctionTabPage *t) {
                    auto *s = qobject_cast<PlinketXboxSOCDView *>(t);
                    QString cells;
                    for (const auto *c : s->cells)
                        cells += c->isSelected() ? QLatin1Char('x') : QLatin1Char('.');
                    return QString::number(s->selectRow) + QLatin1Char(' ') + cells;
                }};
    };
    RefusedControls::check({key("mapping: B does Y", XK::Key_B, XK::Key_X), key("mapping: A gives nothing", XK::Key_A, XK::Key_N),
                            key("mapping: up is the left stick's up", XK::Key_Up, XK::Key_Joy_L_Up),
                            socdRow("SOCD: row 0", 0), socdRow("SOCD: row 1", 1), socdRow("SOCD: row 2", 2),
                            socdRow("SOCD: row 3", 3)},
                           rig);
}

// Every macro action of the PlinketXbox macro tab, refused by the
// controller: the list shows what the controller holds and the failure is
// told once.
TEST_F(PlinketWriteOwnerTest, EveryRefusedMacroControlShowsWhatTheControllerHoldsAndTellsIt)
{
    useProfile(GamepadMode::xinputMode, 0);
    profile().recordMacroFun.flag = recordTag;
    plinket->setBlock(EmulatedPlinket::defaultBlock());
    ControllerMacroCacheManager &cache = plinketMacroCache();
    cache.saveMacros({RefusedControls::cachedMacro(QStringLiteral("Held"), 2, 0x8080),
                      RefusedControls::cachedMacro(QStringLiteral("Dash"), 3, 0x8080)},
                     GamepadMode::xinputMode);
    // Held goes onto B through the tab, as a user puts it there.
    auto *macros = qobject_cast<ControllerMacroTabPage *>(open(FunctionType::lundenMacro));
    ASSERT_NE(macros, nullptr);
    macros->selectKey(int(XK::Key_B));
    macros->handleMenuChoice(RefusedControls::macroRow(macros, QStringLiteral("Held")),
                             ControllerMacroTabPage::Choice::enableOrRemove);
    deliver();
    ASSERT_TRUE(macros->list()->rows().at(RefusedControls::macroRow(macros, QStringLiteral("Held"))).isActive);

    RefusedControls::Rig rig;
    rig.open = [this](FunctionType type) { return open(type); };
    // Every macro change begins with the bind table (the editor's own
    // requests as it opens are not the change).
    rig.refuseNextWrite = [this](int lateMs) {
        plinket->clearFaults();
        plinket->failRequests(1, 1, Kind::Refuse, lateMs);
    };
    rig.refusalMet = [this] { return plinket->requestFaultsLeft(1) == 0; };
    rig.settle = [this] { deliver(); };
    rig.deviceState = [this] {
        QByteArray s = plinket->block();
        for (int region = 0; region < 4; ++region)
            s += plinket->macroRegion(0, region);
        return s;
    };
    rig.toasts = &toasts;
    RefusedControls::check(RefusedControls::macroControls(FunctionType::lundenMacro, QStringLiteral("Held"),
                                                          QStringLiteral("Dash"), int(XK::Key_B), int(XK::Key_X)),
                           rig);
    cache.saveMacros({}, GamepadMode::xinputMode);
    GamepadManager::shared().currentKey = KeyMap::K_N;
}

} // namespace
