#include "SGassinStickTabFixture.h"
#include "models/corvat/tests/CorvatRefusedLightControls.h"
#include "models/corvat/tests/CorvatRefusedMotionControls.h"

#include "kit/Hud.h"
#include "macro/ControllerMacroCacheManager.h"
#include "models/gassin/SGassinMacroKeys.h"

// Every control of the S_Gassin's function page, refused by the
// controller: it shows again what the controller holds and the failure is
// told once.
namespace sgassin_refused {

class SGassinRefusedControlsTest : public SGassinTabTest
{
protected:
    void SetUp() override
    {
        SGassinTabTest::SetUp();
        QObject::connect(Hud::shared(), &Hud::toastShown, &listeners, [this](const QString &m) { toasts << m; });
    }
    // "Held" and "Dash" cached, Held bound to B through the macro tab.
    bool bindHeldOnB()
    {
        return RefusedControls::macroTabWithHeldBound(
                   ControllerMacroCacheManager::sgassin(), GamepadMode::xinputMode, 0x7F7F,
                   [this] { return open<ControllerMacroTabPage>(FunctionType::macro); },
                   int(SGassinMacroKeys::Key_B), [this] { wait(3000); })
            != nullptr;
    }
    RefusedControls::Rig lightRig()
    {
        return RefusedControls::lightRig(
            gassin, rig(), [this](FunctionType type) { return open<FunctionTabPage>(type); },
            [this](qint64 ms) { wait(ms); });
    }
    RefusedControls::Rig rig()
    {
        RefusedControls::Rig r;
        r.open = [this](FunctionType type) -> FunctionTabPage * { return open<FunctionTabPage>(type); };
        r.refuseNextWrite = [this](int lateMs) {
            gassin->clearFaults();
            gassin->failRequests(kWrite, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
        };
        r.settle = [this] { wait(3000); };
        r.deviceState = [this] { return gassin->block(); };
        r.toasts = &toasts;
        return r;
    }
    QObject listeners;
    QStringList toasts;
};

TEST_F(SGassinRefusedControlsTest, EveryRefusedControlShowsWhatTheControllerHoldsAndTellsIt)
{
    using F = FunctionType;
    QList<RefusedControls::Control> controls =
        RefusedControls::sharedTabControls(F::lundenJoy, F::lundenTrigger, F::lundenVibration);
    controls.append(RefusedControls::mappingControl("mapping: A does X", F::lundenMapping,
                                                    quint8(ControllerKey::Key_A), quint8(ControllerKey::Key_X)));
    controls.append(RefusedControls::motionControls());
    RefusedControls::check(controls, rig());
}

// The S_Gassin saves the stick and trigger switches (its feature word) at
// once, the rest as the function page is left: the switches with only
// their save refused.
TEST_F(SGassinRefusedControlsTest, EverySwitchWhoseSaveIsRefusedShowsWhatTheControllerHoldsAndTellsIt)
{
    using F = FunctionType;
    QList<RefusedControls::Control> switches;
    for (const RefusedControls::Control &c :
         RefusedControls::sharedTabControls(F::lundenJoy, F::lundenTrigger, std::nullopt))
        if (c.name.find("invert") != std::string::npos || c.name.find("swap") != std::string::npos)
            switches.append(c);
    ASSERT_FALSE(switches.isEmpty());
    RefusedControls::Rig r = rig();
    // The controller holds the feature word the page shows, as once read.
    r.open = [this, open = r.open](FunctionType type) -> FunctionTabPage * {
        FunctionTabPage *t = open(type);
        QByteArray block = gassin->block();
        const QByteArray feature = SGassinConfigData::shared().currentSGassinConfig.specialFeature.toBytes();
        block.replace(200, feature.size(), feature);
        gassin->setBlock(block);
        return t;
    };
    r.refuseNextSave = [this](int lateMs) {
        gassin->clearFaults();
        gassin->failRequests(kSave, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.saveRefusalMet = [this] { return gassin->requestFaultsLeft(kSave) == 0; };
    r.unsavedState = [this] { return gassin->staged(); };
    RefusedControls::check(switches, r);
}

TEST_F(SGassinRefusedControlsTest, EveryRefusedLightControlShowsWhatTheControllerHoldsAndTellsIt)
{
    RefusedControls::Rig r = lightRig();
    // The tab's first request is the theme or, for off, the mode.
    r.refuseNextWrite = [this](int lateMs) {
        gassin->clearFaults();
        gassin->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.deviceState = [this] { return gassin->block() + QByteArray::number(gassin->lightMode()); };
    RefusedControls::check(RefusedControls::lightControls(), r);
    // The theme taken, the mode command after it refused.
    r.refuseNextWrite = [this](int lateMs) {
        gassin->clearFaults();
        gassin->failRequests(0x40, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.refusalMet = [this] { return gassin->requestFaultsLeft(0x40) == 0; };
    RefusedControls::check(RefusedControls::lightControls(), r);
}

TEST_F(SGassinRefusedControlsTest, EveryRefusedMacroControlShowsWhatTheControllerHoldsAndTellsIt)
{
    // Held goes onto B through the tab, as a user puts it there.
    ASSERT_TRUE(bindHeldOnB());
    RefusedControls::Rig r = rig();
    // Every macro change begins with the bind table (the editor's own
    // requests as it opens are not the change).
    r.refuseNextWrite = [this](int lateMs) {
        gassin->clearFaults();
        gassin->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.refusalMet = [this] { return gassin->requestFaultsLeft(1) == 0; };
    r.deviceState = [this] { return RefusedControls::macroState(*gassin, 0, false); };
    RefusedControls::check(RefusedControls::macroControls(FunctionType::macro, QStringLiteral("Held"), QStringLiteral("Dash"),
                                                          int(SGassinMacroKeys::Key_B), int(SGassinMacroKeys::Key_X)),
                           r);
    ControllerMacroCacheManager::sgassin().saveMacros({}, GamepadMode::xinputMode);
    GamepadManager::shared().currentKey = KeyMap::K_N;
}

// A macro tab whose read of the controller's macros failed changes nothing
// on the controller until it has read them again.
TEST_F(SGassinRefusedControlsTest, EveryMacroControlWaitsForAReadThatSucceeds)
{
    // Held goes onto B through the tab, as a user puts it there.
    ASSERT_TRUE(bindHeldOnB());
    RefusedControls::Rig r = rig();
    r.deviceState = [this] { return RefusedControls::macroState(*gassin, 0, true); };
    RefusedControls::checkUnread(
        RefusedControls::macroControls(FunctionType::macro, QStringLiteral("Held"), QStringLiteral("Dash"),
                                       int(SGassinMacroKeys::Key_B), int(SGassinMacroKeys::Key_X)),
        r,
        RefusedControls::macroUnreadRig(
            [this] { gassin->failRequests(0x0102, 100, EmulatedDevice::RequestFault::Refuse); },
            [this] { gassin->clearFaults(); }, r.settle));
    ControllerMacroCacheManager::sgassin().saveMacros({}, GamepadMode::xinputMode);
    GamepadManager::shared().currentKey = KeyMap::K_N;
}

// A lighting tab whose read of the controller's light mode failed writes
// no light change until it has read it again.
TEST_F(SGassinRefusedControlsTest, EveryLightControlWaitsForAReadThatSucceeds)
{
    RefusedControls::Rig r = lightRig();
    r.deviceState = [this] { return gassin->block() + gassin->staged() + QByteArray::number(gassin->lightMode()); };
    RefusedControls::checkUnread(RefusedControls::lightControls(), r,
                                 RefusedControls::lightUnreadRig(gassin, [this] { wait(3000); }));
}

} // namespace sgassin_refused
