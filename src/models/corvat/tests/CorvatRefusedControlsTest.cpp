#include "models/corvat/tests/CorvatTabFixture.h"
#include "models/corvat/tests/CorvatRefusedLightControls.h"
#include "models/corvat/tests/CorvatRefusedMotionControls.h"

#include "kit/Hud.h"
#include "macro/ControllerMacroCacheManager.h"

// Every control of the Corvat's function page, refused by the controller:
// it shows again what the controller holds and the failure is told once.
namespace corvat_refused {

class CorvatRefusedControlsTest : public CorvatTabTest
{
protected:
    void SetUp() override
    {
        CorvatTabTest::SetUp();
        CorvatConfigData::shared().currentCorvatConfig.sixaxis = SixAxisParamsRecord{};
        QObject::connect(Hud::shared(), &Hud::toastShown, &listeners, [this](const QString &m) { toasts << m; });
    }
    // The macro tests fill the shared macro cache and move the selected
    // key; both go back here, so that a failed assertion leaks neither.
    void TearDown() override
    {
        ControllerMacroCacheManager::shared().saveMacros({}, GamepadMode::switchMode);
        GamepadManager::shared().currentKey = KeyMap::K_N;
        CorvatTabTest::TearDown();
    }
    // "Held" and "Dash" cached, Held bound to B through the macro tab.
    bool bindHeldOnB()
    {
        return RefusedControls::macroTabWithHeldBound(
                   ControllerMacroCacheManager::shared(), GamepadMode::switchMode, 0x8080,
                   [this] { return open<ControllerMacroTabPage>(FunctionType::lundenMacro); },
                   int(CorvatKeyType::Key_B), [this] { wait(3000); })
            != nullptr;
    }
    RefusedControls::Rig lightRig()
    {
        return RefusedControls::lightRig(
            corvat, rig(), [this](FunctionType type) { return open<FunctionTabPage>(type); },
            [this](qint64 ms) { wait(ms); });
    }
    RefusedControls::Rig rig()
    {
        RefusedControls::Rig r;
        r.open = [this](FunctionType type) -> FunctionTabPage * {
            FunctionTabPage *t = open<FunctionTabPage>(type);
            wait(100); // the user looks at the tab first
            return t;
        };
        r.refuseNextWrite = [this](int lateMs) {
            corvat->clearFaults();
            corvat->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
        };
        r.settle = [this] { wait(3000); };
        r.deviceState = [this] { return corvat->block(); };
        r.toasts = &toasts;
        return r;
    }
    QObject listeners;
    QStringList toasts;
};

TEST_F(CorvatRefusedControlsTest, EveryRefusedControlShowsWhatTheControllerHoldsAndTellsIt)
{
    using F = FunctionType;
    QList<RefusedControls::Control> controls =
        RefusedControls::sharedTabControls(F::lundenJoy, F::lundenTrigger, F::lundenVibration);
    controls.append(RefusedControls::mappingControl("mapping: A does X", F::lundenMapping,
                                                    quint8(CorvatKeyType::Key_A), quint8(CorvatKeyType::Key_X)));
    controls.append(RefusedControls::motionControls());
    RefusedControls::check(controls, rig());
}

// The Corvat saves each field piece on its own (command 6): every control
// with its piece taken and only the save refused, the controller first
// holding what the page shows (as once read).
TEST_F(CorvatRefusedControlsTest, EveryControlWhoseSaveIsRefusedShowsWhatTheControllerHoldsAndTellsIt)
{
    using F = FunctionType;
    QList<RefusedControls::Control> controls =
        RefusedControls::sharedTabControls(F::lundenJoy, F::lundenTrigger, F::lundenVibration);
    controls.append(RefusedControls::mappingControl("mapping: A does X", F::lundenMapping,
                                                    quint8(CorvatKeyType::Key_A), quint8(CorvatKeyType::Key_X)));
    controls.append(RefusedControls::motionControls());
    RefusedControls::Rig r = rig();
    r.open = [this, open = r.open](FunctionType type) -> FunctionTabPage * {
        FunctionTabPage *t = open(type);
        auto held = CorvatModel::fromBytes(corvat->block());
        EXPECT_TRUE(held.has_value());
        if (!held)
            return t;
        const CorvatSlotModel &shown = CorvatConfigData::shared().currentCorvatConfig;
        held->rumble[kSlot] = shown.rumble;
        held->joystick[kSlot] = shown.joystick;
        held->trigger[kSlot] = shown.trigger;
        held->specialFeature[kSlot] = shown.specialFeature;
        held->mapKey[kSlot] = shown.mapKey;
        held->sixaxis[kSlot] = shown.sixaxis;
        const auto bytes = held->toBytes();
        EXPECT_TRUE(bytes.has_value());
        if (bytes)
            corvat->setBlock(*bytes);
        return t;
    };
    r.refuseNextSave = [this](int lateMs) {
        corvat->clearFaults();
        corvat->failRequests(6, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.saveRefusalMet = [this] { return corvat->requestFaultsLeft(6) == 0; };
    r.unsavedState = [this] { return corvat->staged(); };
    RefusedControls::check(controls, r);
}

TEST_F(CorvatRefusedControlsTest, EveryRefusedLightControlShowsWhatTheControllerHoldsAndTellsIt)
{
    RefusedControls::Rig r = lightRig();
    // The tab's first request is the theme or, for off, the mode.
    r.refuseNextWrite = [this](int lateMs) {
        corvat->clearFaults();
        corvat->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.deviceState = [this] { return corvat->block() + QByteArray::number(corvat->lightMode()); };
    RefusedControls::check(RefusedControls::lightControls(), r);
    // The theme taken, the mode command after it refused.
    r.refuseNextWrite = [this](int lateMs) {
        corvat->clearFaults();
        corvat->failRequests(0x40, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.refusalMet = [this] { return corvat->requestFaultsLeft(0x40) == 0; };
    RefusedControls::check(RefusedControls::lightControls(), r);
}

TEST_F(CorvatRefusedControlsTest, EveryRefusedMacroControlShowsWhatTheControllerHoldsAndTellsIt)
{
    // Held goes onto B through the tab, as a user puts it there.
    ASSERT_TRUE(bindHeldOnB());
    RefusedControls::Rig r = rig();
    // Every macro change begins with the bind table (the editor's own
    // requests as it opens are not the change).
    r.refuseNextWrite = [this](int lateMs) {
        corvat->clearFaults();
        corvat->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.refusalMet = [this] { return corvat->requestFaultsLeft(1) == 0; };
    r.deviceState = [this] { return RefusedControls::macroState(*corvat, kSlot, false); };
    RefusedControls::check(RefusedControls::macroControls(FunctionType::lundenMacro, QStringLiteral("Held"), QStringLiteral("Dash"),
                                                          int(CorvatKeyType::Key_B), int(CorvatKeyType::Key_X)),
                           r);
}

// A macro tab whose read of the controller's macros failed changes nothing
// on the controller until it has read them again.
TEST_F(CorvatRefusedControlsTest, EveryMacroControlWaitsForAReadThatSucceeds)
{
    // Held goes onto B through the tab, as a user puts it there.
    ASSERT_TRUE(bindHeldOnB());
    RefusedControls::Rig r = rig();
    r.deviceState = [this] { return RefusedControls::macroState(*corvat, kSlot, true); };
    const auto unread = RefusedControls::macroUnreadRig(
        [this] { corvat->failRequests(0x0102, 100, EmulatedDevice::RequestFault::Refuse); },
        [this] { corvat->clearFaults(); }, r.settle);
    RefusedControls::checkUnread(RefusedControls::macroControls(FunctionType::lundenMacro, QStringLiteral("Held"),
                                                                QStringLiteral("Dash"), int(CorvatKeyType::Key_B),
                                                                int(CorvatKeyType::Key_X)),
                                 r, unread);
}

// A lighting tab whose read of the controller's light mode failed writes
// no light change until it has read it again.
TEST_F(CorvatRefusedControlsTest, EveryLightControlWaitsForAReadThatSucceeds)
{
    RefusedControls::Rig r = lightRig();
    r.deviceState = [this] { return corvat->block() + corvat->staged() + QByteArray::number(corvat->lightMode()); };
    RefusedControls::checkUnread(RefusedControls::lightControls(), r,
                                 RefusedControls::lightUnreadRig(corvat, [this] { wait(3000); }));
}

} // namespace corvat_refused
