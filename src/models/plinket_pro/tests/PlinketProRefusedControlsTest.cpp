#include "PlinketProHubFixture.h"

#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/PlinketProLightDownView.h"
#include "models/plinket_pro/PlinketProLightView.h"
#include "models/plinket_pro/PlinketProMacroView.h"
#include "models/plinket_pro/PlinketProMappingView.h"
#include "models/plinket_pro/PlinketProRgbWriter.h"
#include "models/plinket_pro/PlinketProSocdView.h"

#include "gamepad/views/SOCDTabPage.h"
#include "kit/Hud.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/LightRows.h"
#include "macro/ControllerMacroCacheManager.h"
#include "support/RefusedControlChecks.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

// Every control of the PlinketPro's mapping, SOCD and lighting tabs,
// refused by the controller: it shows again what the controller holds, the
// controller keeps its block and the failure is told once.
namespace plinket_pro_refused {

using K = KeyMap;
using PK = PlinketProKeyType;

PlinketProSingleModel &slot() { return PlinketProConfigData::shared().currentPlinketProConfig; }

class PlinketProRefusedControlsTest : public PlinketProHubTest
{
protected:
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        // Every key sends itself; the light breathes.
        const auto &pos = PlinketProComboManager::positions(false);
        for (std::size_t p = 0; p < pos.size(); ++p)
            slot().mapKey.key[p] = quint32(pos[p]);
        slot().rgbConfig.lightmode = 2;
        // The stick's first slot lights as the page has it (showing the
        // lighting tab writes nothing that would make them agree).
        const auto at = PlinketProModel::offset(PlinketProModel::Field::rgbConfig, 0);
        ASSERT_TRUE(at);
        QByteArray block = pro->block();
        const QByteArray rgb = PlinketProRgbWriter::serialise(slot().rgbConfig);
        block.replace(*at, rgb.size(), rgb);
        pro->setBlock(block);
        QObject::connect(Hud::shared(), &Hud::toastShown, &listeners, [this](const QString &m) { toasts << m; });
    }
    void TearDown() override
    {
        tab.reset();
        host.reset();
        GamepadManager::shared().controlNeedStop = false;
        PlinketProHubTest::TearDown();
    }

    // The slot's table empty, "Held" and "Dash" cached, Held bound to B
    // through the macro tab of `r`.
    bool bindHeldOnB(const RefusedControls::Rig &r)
    {
        slot().recordMacroFun = RecordMacroFunRecord{};
        slot().recordMacroFun.flag = PlinketProWire::validFlag;
        return RefusedControls::macroTabWithHeldBound(
                   ControllerMacroCacheManager::plinketPro(), GamepadMode::switchMode, 0x8080,
                   [&r] { return qobject_cast<ControllerMacroTabPage *>(r.open(FunctionType::lundenMacro)); },
                   int(PK::Key_B), r.settle)
            != nullptr;
    }
    QByteArray macroState() const { return pro->block() + pro->savedBlock() + pro->macroFlash(); }
    RefusedControls::Rig rig()
    {
        RefusedControls::Rig r;
        r.open = [this](FunctionType type) -> FunctionTabPage * {
            tab.reset();
            scheduler.runUntilIdle();
            if (!host) {
                host = std::make_unique<QWidget>();
                host->resize(1100, 700);
                host->show();
            }
            switch (type) {
            case FunctionType::lundenMapping: tab.reset(new PlinketProMappingView(config.get(), host.get())); break;
            case FunctionType::SOCD: tab.reset(new PlinketProSOCDView(config.get(), host.get())); break;
            case FunctionType::light: tab.reset(new PlinketProLightView(config.get(), host.get())); break;
            case FunctionType::lundenMacro: tab.reset(new PlinketProMacroView(config.get(), host.get())); break;
            default: return nullptr;
            }
            tab->setGeometry(0, 0, 1100, 600);
            tab->show();
            tab->tabShown();
            scheduler.runUntilIdle();
            QApplication::processEvents();
            return tab.get();
        };
        r.refuseNextWrite = [this](int lateMs) {
            pro->clearFaults();
            pro->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
        };
        r.refusalMet = [this] { return pro->requestFaultsLeft(EmulatedDevice::anyKind) == 0; };
        r.settle = [this] {
            // The sliders' and the wheel's pause, then the write.
            for (int i = 0; i < 10; ++i) {
                scheduler.advance(100);
                QApplication::processEvents();
            }
            scheduler.runUntilIdle();
            QApplication::processEvents();
        };
        r.deviceState = [this] { return pro->block() + pro->savedBlock(); };
        r.toasts = &toasts;
        return r;
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<FunctionTabPage> tab;
    QObject listeners;
    QStringList toasts;
};

// What the mapping tab shows: the lit keys, with the slot's key map and
// combos the tab draws them from.
QString mappingText(FunctionTabPage *p)
{
    auto *m = qobject_cast<PlinketProMappingView *>(p);
    QStringList lit;
    for (PK k : m->changedKeys())
        lit << QString::number(int(k));
    return lit.join(QLatin1Char(',')) + QLatin1Char(' ') + QString::fromLatin1(slot().mapKey.toBytes().toHex())
        + QLatin1Char(' ') + QString::fromLatin1(slot().comboConfig.toBytes().toHex());
}

QString socdText(FunctionTabPage *p)
{
    auto *s = qobject_cast<PlinketProSOCDView *>(p);
    QString cells;
    for (const SOCDCell *c : s->cells)
        cells += c->isSelected() ? QLatin1Char('x') : QLatin1Char('.');
    return QString::number(s->selectRow) + QLatin1Char(' ') + cells + QLatin1Char(' ')
        + QString::number(slot().specialFeature.feature, 16);
}

// What the lighting tab shows: its rows and the lit keys' colours, with
// the slot's record (its mode among them).
QString lightText(FunctionTabPage *p)
{
    auto *l = qobject_cast<PlinketProLightView *>(p);
    QString colours;
    // The keys without an LED have no place on the picture.
    for (const PlinketProLedButton *b : l->downView()->buttons())
        if (PlinketProLightDownView::ledIndex(b->key()))
            colours += QLatin1Char(' ') + b->ringColor.name();
    return l->speedRow()->rightLb->text() + QLatin1Char(' ')
        + l->brightnessRow()->rightLb->text() + QLatin1Char(' ') + l->colorPicker()->color.name() + colours
        + QLatin1Char(' ') + QString::fromLatin1(PlinketProRgbWriter::serialise(slot().rgbConfig).toHex());
}

TEST_F(PlinketProRefusedControlsTest, EveryRefusedControlShowsWhatTheControllerHoldsAndTellsIt)
{
    using Control = RefusedControls::Control;
    const auto mv = [](FunctionTabPage *p) { return qobject_cast<PlinketProMappingView *>(p); };
    const auto lv = [](FunctionTabPage *p) { return qobject_cast<PlinketProLightView *>(p); };
    const auto mapping = [&](const char *name, std::function<void(PlinketProMappingView *)> change) -> Control {
        return {name, FunctionType::lundenMapping, [mv, change](FunctionTabPage *p) { change(mv(p)); },
                mappingText};
    };
    const auto socdRow = [](const char *name, int row) -> Control {
        return {name, FunctionType::SOCD,
                [row](FunctionTabPage *p) {
                    auto *s = qobject_cast<PlinketProSOCDView *>(p);
                    QTest::mouseClick(s->cells[s->selectRow == row ? (row + 1) % 4 : row], Qt::LeftButton);
                },
                socdText};
    };
    // The brightness and colour edits go to the keys picked: every lit key.
    const auto light = [&](const char *name, std::function<void(PlinketProLightView *)> change) -> Control {
        return {name, FunctionType::light,
                [lv, change](FunctionTabPage *p) {
                    PlinketProLightView *v = lv(p);
                    v->downView()->chooseKey.clear();
                    for (PK key : PlinketProLightDownView::shownKeys())
                        if (PlinketProLightDownView::ledIndex(key))
                            v->downView()->chooseKey << key;
                    change(v);
                },
                lightText};
    };
    const QList<Control> controls = {
        mapping("mapping: A sends B", [](PlinketProMappingView *v) { v->applyMapping(K::K_A, K::K_B, PK::Key_B); }),
        mapping("mapping: X sends the left stick's up",
                [](PlinketProMappingView *v) { v->applyMapping(K::K_X, K::K_N, PK::Key_Joy_L_Up); }),
        mapping("mapping: a combo on L1",
                [](PlinketProMappingView *v) { v->saveCombo(4, K::K_L1, {K::K_R1}); }),
        socdRow("SOCD: row 0", 0),
        socdRow("SOCD: row 1", 1),
        socdRow("SOCD: row 2", 2),
        socdRow("SOCD: row 3", 3),
        light("light: the mode", [](PlinketProLightView *v) { v->lightModeSelected(2); }),
        light("light: off", [](PlinketProLightView *v) { v->lightModeSelected(5); }),
        light("light: the speed", [](PlinketProLightView *v) { v->speedDidChange(0.95); }),
        light("light: the brightness", [](PlinketProLightView *v) { v->brightnessDidChange(0.2); }),
        light("light: the colour wheel", [](PlinketProLightView *v) { v->colorDidChange(QColor(Qt::green), 1.0); }),
        light("light: a preset colour", [](PlinketProLightView *v) { v->presetColorClicked(2); }),
        light("light: one key's colour",
              [](PlinketProLightView *v) {
                  v->downView()->chooseKey = {PK::Key_A};
                  v->downView()->refreshSelection();
                  v->colorDidChange(QColor(Qt::magenta), 1.0);
              }),
    };
    RefusedControls::Rig r = rig();
    // Each of these writes is saved on its own (command 6); the controller
    // reads what its working copy holds.
    r.refuseNextSave = [this](int lateMs) {
        pro->clearFaults();
        pro->failRequests(6, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.saveRefusalMet = [this] { return pro->requestFaultsLeft(6) == 0; };
    r.unsavedState = [this] { return pro->block(); };
    RefusedControls::check(controls, r);
}

// Every macro action of the macro tab, refused by the controller.
TEST_F(PlinketProRefusedControlsTest, EveryRefusedMacroControlShowsWhatTheControllerHoldsAndTellsIt)
{
    ControllerMacroCacheManager &cache = ControllerMacroCacheManager::plinketPro();
    RefusedControls::Rig r = rig();
    // Held goes onto B through the tab, as a user puts it there.
    ASSERT_TRUE(bindHeldOnB(r));

    // Every macro change begins with a write (the editor's own requests as
    // it opens are not the change).
    r.refuseNextWrite = [this](int lateMs) {
        pro->clearFaults();
        pro->failRequests(PlinketProWire::writeDataCmd, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.refusalMet = [this] { return pro->requestFaultsLeft(PlinketProWire::writeDataCmd) == 0; };
    r.deviceState = [this] { return macroState(); };
    RefusedControls::check(RefusedControls::macroControls(FunctionType::lundenMacro, QStringLiteral("Held"),
                                                          QStringLiteral("Dash"), int(PK::Key_B), int(PK::Key_X)),
                           r);
    for (GamepadMode m : {GamepadMode::switchMode, GamepadMode::xinputMode})
        cache.saveMacros({}, m);
    GamepadManager::shared().currentKey = KeyMap::K_N;
}

// A macro tab whose read of the controller's macros failed changes nothing
// on the controller until it has read them again.
TEST_F(PlinketProRefusedControlsTest, EveryMacroControlWaitsForAReadThatSucceeds)
{
    ControllerMacroCacheManager &cache = ControllerMacroCacheManager::plinketPro();
    RefusedControls::Rig r = rig();
    // Held goes onto B through the tab, as a user puts it there.
    ASSERT_TRUE(bindHeldOnB(r));
    r.deviceState = [this] { return macroState(); };
    RefusedControls::checkUnread(
        RefusedControls::macroControls(FunctionType::lundenMacro, QStringLiteral("Held"), QStringLiteral("Dash"),
                                       int(PK::Key_B), int(PK::Key_X)),
        r,
        RefusedControls::macroUnreadRig(
            [this] { pro->failRequests(EmulatedDevice::anyKind, 100, EmulatedDevice::RequestFault::Refuse); },
            [this] { pro->clearFaults(); }, r.settle));
    for (GamepadMode m : {GamepadMode::switchMode, GamepadMode::xinputMode})
        cache.saveMacros({}, m);
    GamepadManager::shared().currentKey = KeyMap::K_N;
}

} // namespace plinket_pro_refused
