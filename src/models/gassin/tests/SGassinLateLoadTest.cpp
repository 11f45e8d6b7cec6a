// A stored profile loaded into an S_Gassin's first slot, the controller
// answering late; before the load ends the user opens another slot (of the
// same controller, or of a Corvat the carousel turned to: the home page
// lists one S_Gassin, and the Corvat's pages edit slots the same way). The
// load's end writes the loaded slot's macros into the slot loaded and
// leaves the slot shown alone: the next change on the page shown goes to
// the slot shown.

#include "support/ControllerFiledProfileJourneys.h"
#include "support/ControllerTabJourneys.h"
#include "models/corvat/tests/CorvatHurriedSteps.h"

#include "gamepad/SlotFieldWriter.h"
#include "models/corvat/CorvatModel.h"
#include "models/gassin/SGassinCacheManager.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/gassin/SGassinModel.h"
#include "models/gassin/emulator/EmulatedGassin.h"

namespace {

using Fault = EmulatedDevice::RequestFault;

// The same number goes to fail() before the load and to requestFaultsLeft() after it, so the later
// check counts the very fault that was set.
constexpr quint32 kConfigPiece = 1;
// Bounds both sides of the race: the user's steps must take less than these 3000 ms, and the
// settling afterwards lasts three times as long, 9000 ms, so that the late answer comes within it.
constexpr int kLateMs = 3000;

// The right motor of `slot` as controller `device` (plugging order) runs
// it.
template <typename Model> std::function<JourneyValue(Journey &)> rightMotorOf(int device, int slot)
{
    // Reads the staged block anew at each call. A device that is absent, of another kind or
    // unplugged gives no value; a block that does not decode gives a text that can equal no
    // expected level.
    return [device, slot](Journey &j) -> JourneyValue {
        auto *c = qobject_cast<EmulatedConfigController *>(j.device(device));
        if (!c || !c->isPlugged())
            return std::nullopt;
        const auto model = Model::fromBytes(c->staged());
        if (!model || model->rumble.size() <= slot)
            return QStringLiteral("(unreadable block)");
        // The level goes through the same scale as the slider on the page, so that both sides of a
        // view compare as plain numbers.
        return QString::number(ControllerFieldValues::rumbleLevel(model->rumble[slot].zoomOut.back()));
    };
}

// Where the slot the user opens lies.
struct Opened {
    QString what;
    // The controller whose Drive is opened (plugging order), and its kind.
    int device = 0;
    DeviceType kind = DeviceType::S_Gassin;
    // Takes the slot as an argument because the rows read two slots of this controller: 1, the one
    // opened, and 0.
    std::function<JourneyValue(Journey &, int slot)> rightMotor;
};

Opened gassinsDrive()
{
    return {QStringLiteral("Drive"), 0, DeviceType::S_Gassin,
            [](Journey &j, int slot) { return rightMotorOf<SGassinModel>(0, slot)(j); }};
}

// Device 1 exists only if withOfficeStored(true) plugged the Corvat after the S_Gassin; the two
// must be used together.
Opened corvatsDrive()
{
    return {QStringLiteral("the Corvat's Drive"), 1, DeviceType::Corvat,
            [](Journey &j, int slot) { return rightMotorOf<CorvatModel>(1, slot)(j); }};
}

// The S_Gassin is plugged first and so is device 0, the number the rows rely on. "Office" is a
// copy of its first slot under another name: loading it leaves the motor level at 5, so only the
// file name can show that the load ended.
JourneyStart withOfficeStored(bool corvatBeside)
{
    return [corvatBeside](Journey &j) {
        auto *gassin = qobject_cast<EmulatedGassin *>(j.plug(QStringLiteral("sgassin")));
        ASSERT_NE(gassin, nullptr);
        if (corvatBeside)
            ASSERT_NE(j.plug(QStringLiteral("corvat")), nullptr);
        ASSERT_TRUE(j.openCard(DeviceType::S_Gassin));
        j.idle();
        auto *profiles = j.pageAs<SGassinConfigVC>();
        ASSERT_NE(profiles, nullptr);
        const auto block = SGassinModel::fromBytes(gassin->block());
        ASSERT_TRUE(block);
        std::optional<SGassinSlotModel> office = block->slotModel(0);
        ASSERT_TRUE(office);
        office->fileName = ConfigFileName::fromText(QStringLiteral("Office"));
        SGassinCacheManager::shared().addOrUpdateConfig(*office);
        // The page was opened before the profile was added, so its list is refreshed for the
        // journey to find Office there.
        profiles->refreshStoredList();
    };
}

QList<JourneyRow> lateLoadRows(const Opened &o)
{
    // Values in holdsEach follow the order of the views: first the slot shown, then the first
    // slot. Drive is slot 1 on the device side.
    const JourneyView shown{
        .name = QStringLiteral("the right motor of the slot shown (Drive)"),
        .page = [](Journey &j) -> JourneyValue {
            if (auto *s = j.findAs<KAbstractSlider>(QStringLiteral("右马达")))
                return QString::number(s->integerValue());
            return std::nullopt;
        },
        .device = [o](Journey &j) { return o.rightMotor(j, 1); },
    };
    // This is the first slot of the controller opened. In the Corvat's rows it is the Corvat's own
    // slot 0, not the S_Gassin slot that Office goes into.
    const JourneyView firstSlot{
        .name = QStringLiteral("the right motor of that controller's first slot"),
        .device = [o](Journey &j) { return o.rightMotor(j, 0); },
    };
    return {
        {QStringLiteral("Office loaded late, ") + o.what + QStringLiteral(" opened before it ended"),
         {shown, firstSlot},
         {{.what = "Office loaded into the first slot, answered late; Drive's vibration tab shown before the end",
           .act = [o](Journey &j) {
               // Set before the load is asked for, so that the load's own request meets the late
               // answer.
               j.fail(kConfigPiece, 1, Fault::Late, kLateMs, 0);
               const qint64 asked = j.scheduler().now();
               {
                   // Lives only for this block; the long settling below runs without it.
                   HurriedSteps hurried(j);
                   loadStoredIntoFirstSlotAtOnce<SGassinConfigVC>(j, QStringLiteral("Office"));
                   j.idle();
                   // Device 0 is the S_Gassin whose page is already open; another controller is
                   // reached through the home page.
                   if (o.device != 0) {
                       ASSERT_TRUE(j.backHome());
                       ASSERT_TRUE(j.openCard(o.kind));
                       j.idle();
                   }
                   j.click(QStringLiteral("Drive"));
                   j.idle();
                   j.click(QStringLiteral("振动"));
                   j.idle();
               }
               // Had the steps taken 3000 ms or more, the load could have ended before Drive was
               // opened and the row would prove nothing.
               ASSERT_LT(j.scheduler().now() - asked, kLateMs) << "the load ended before Drive was shown";
               j.shell().settle(3 * kLateMs);
               // A fault still waiting would mean that the load was never answered late.
               ASSERT_EQ(j.deviceAs<EmulatedGassin>(0)->requestFaultsLeft(kConfigPiece), 0);
               const auto loaded = SGassinModel::fromBytes(j.deviceAs<EmulatedGassin>(0)->staged());
               ASSERT_TRUE(loaded && loaded->slotModel(0));
               ASSERT_EQ(loaded->slotModel(0)->fileName.text(), QStringLiteral("Office")) << "the load did not end";
           },
           .holdsEach = {QStringLiteral("5"), QStringLiteral("5")}},
          {.what = "Drive's right motor stepped",
           .act = [](Journey &j) {
               // One step to the left takes 5 to 4. Were the change sent to the first slot
               // instead, the second value would read 4 and the first would stay 5 on the device.
               j.pressOn(QStringLiteral("右马达"), Qt::Key_Left);
               j.idle();
           },
           .holdsEach = {QStringLiteral("4"), QStringLiteral("5")}},
          {.what = "back to the profiles, Drive's vibration tab again",
           .act = [](Journey &j) {
               // Leaving and opening the tab again shows that 4 was kept and is not just what the
               // slider was left at.
               j.back();
               j.idle();
               j.click(QStringLiteral("Drive"));
               j.idle();
               j.click(QStringLiteral("振动"));
               j.idle();
           },
           .holdsEach = {QStringLiteral("4"), QStringLiteral("5")}}}},
    };
}

} // namespace

TEST(SGassinLateLoad, AnotherSlotOpenedBeforeTheEndKeepsItsChanges)
{
    expectJourneys(withOfficeStored(false), lateLoadRows(gassinsDrive()));
}

TEST(SGassinLateLoad, ACorvatsSlotOpenedBeforeTheEndKeepsItsChanges)
{
    expectJourneys(withOfficeStored(true), lateLoadRows(corvatsDrive()));
}
