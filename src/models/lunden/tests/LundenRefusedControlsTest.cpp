#include "models/lunden/tests/LundenTabFixture.h"
#include "models/lunden/LundenKeyCatalogue.h"

#include "kit/Hud.h"
#include "macro/ControllerMacroCacheManager.h"
#include "support/RefusedControlChecks.h"

// Every control of the Lunden's function page, refused by the controller:
// it shows again what the controller holds and the failure is told once.
namespace lunden_refused {

class LundenRefusedControlsTest : public LundenTabTest
{
protected:
    void SetUp() override
    {
        LundenTabTest::SetUp();
        QObject::connect(Hud::shared(), &Hud::toastShown, &listeners, [this](const QString &m) { toasts << m; });
    }
    // The macro tests fill the shared macro cache and move the selected
    // key; both go back here, so that a failed assertion leaks neither.
    void TearDown() override
    {
        ControllerMacroCacheManager::shared().saveMacros({}, GamepadMode::switchMode);
        GamepadManager::shared().currentKey = KeyMap::K_N;
        LundenTabTest::TearDown();
    }
    // "Held" and "Dash" cached, Held bound to B through the macro tab.
    bool bindHeldOnB()
    {
        return RefusedControls::macroTabWithHeldBound(
                   ControllerMacroCacheManager::shared(), GamepadMode::switchMode, 0x8080,
                   [this] { return open<ControllerMacroTabPage>(FunctionType::lundenMacro); },
                   int(LundenKeyType::Key_B), [this] { wait(3000); })
            != nullptr;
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
            lunden->clearFaults();
            lunden->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
        };
        r.settle = [this] { wait(3000); };
        r.deviceState = [this] { return lunden->block(); };
        r.toasts = &toasts;
        return r;
    }
    QObject listeners;
    QStringList toasts;
};

TEST_F(LundenRefusedControlsTest, EveryRefusedControlShowsWhatTheControllerHoldsAndTellsIt)
{
    using F = FunctionType;
    for (const GamepadMode platform : {GamepadMode::switchMode, GamepadMode::dinputMode}) {
        SCOPED_TRACE(int(platform));
        setPlatformAndSlot(platform, 0);
        QList<RefusedControls::Control> controls =
            RefusedControls::sharedTabControls(F::lundenJoy, F::lundenTrigger, F::lundenVibration);
        controls.append(RefusedControls::mappingControl("mapping: A does X", F::lundenMapping,
                                                        quint8(LundenKeyType::Key_A), quint8(LundenKeyType::Key_X)));
        controls.append(RefusedControls::mappingControl("mapping: the star key", F::lundenMapping,
                                                        quint8(LundenKeyType::Key_Star), quint8(LundenKeyType::Key_B)));
        RefusedControls::Rig r = rig();
        // The controller holds what the page shows, as once read: the
        // fields the rows change, of slot 0.
        r.open = [this, open = r.open](FunctionType type) -> FunctionTabPage * {
            FunctionTabPage *t = open(type);
            const GamepadSlotConfig &slot = KSaveGamepadData::shared().currentGamepadConfig;
            QByteArray block = lunden->block();
            for (const auto &[at, bytes] : {std::pair{116, slot.rumble.toBytes()}, {152, slot.joystick.toBytes()},
                                            {176, slot.trigger.toBytes()}, {200, slot.specialFeature.toBytes()},
                                            {224, slot.mapKey.toBytes()}})
                block.replace(at, bytes.size(), bytes);
            lunden->setBlock(block);
            return t;
        };
        // Each of these writes is saved on its own (command 6).
        r.refuseNextSave = [this](int lateMs) {
            lunden->clearFaults();
            lunden->failRequests(6, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
        };
        r.saveRefusalMet = [this] { return lunden->requestFaultsLeft(6) == 0; };
        r.unsavedState = [this] { return lunden->staged(); };
        RefusedControls::check(controls, r);
    }
}

TEST_F(LundenRefusedControlsTest, EveryRefusedMacroControlShowsWhatTheControllerHoldsAndTellsIt)
{
    using K = LundenKeyType;
    // Held goes onto B through the tab, as a user puts it there.
    ASSERT_TRUE(bindHeldOnB());
    RefusedControls::Rig r = rig();
    // Every macro change begins with the bind table (the editor's own
    // requests as it opens are not the change).
    r.refuseNextWrite = [this](int lateMs) {
        lunden->clearFaults();
        lunden->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    r.refusalMet = [this] { return lunden->requestFaultsLeft(1) == 0; };
    r.deviceState = [this] { return RefusedControls::macroState(*lunden, 0, false); };
    RefusedControls::check(RefusedControls::macroControls(FunctionType::lundenMacro, QStringLiteral("Held"), QStringLiteral("Dash"),
                                                          int(K::Key_B), int(K::Key_X)),
                           r);
}

// A macro tab whose read of the controller's macros failed changes nothing
// on the controller until it has read them again.
TEST_F(LundenRefusedControlsTest, EveryMacroControlWaitsForAReadThatSucceeds)
{
    using K = LundenKeyType;
    // Held goes onto B through the tab, as a user puts it there.
    ASSERT_TRUE(bindHeldOnB());
    RefusedControls::Rig r = rig();
    r.deviceState = [this] { return RefusedControls::macroState(*lunden, 0, true); };
    RefusedControls::checkUnread(
        RefusedControls::macroControls(FunctionType::lundenMacro, QStringLiteral("Held"), QStringLiteral("Dash"),
                                       int(K::Key_B), int(K::Key_X)),
        r,
        RefusedControls::macroUnreadRig(
            [this] { lunden->failRequests(0x0102, 100, EmulatedDevice::RequestFault::Refuse); },
            [this] { lunden->clearFaults(); }, r.settle));
}

} // namespace lunden_refused
