#include "models/lunden/tests/LundenTabFixture.h"
#include "models/lunden/LundenKeyCatalogue.h"

#include "kit/Hud.h"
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
    RefusedControls::Rig rig()
    {
        RefusedControls::Rig r;
        r.open = [this](FunctionType type) -> FunctionTabPage * {
            FunctionTabPage *t = open<FunctionTabPage>(type);
            wait(100); // the user looks at the tab first
            return t;
        };
        r.refuseNextWrite = [this] {
            lunden->clearFaults();
            lunden->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse);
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
        RefusedControls::check(controls, rig());
    }
}

} // namespace lunden_refused
