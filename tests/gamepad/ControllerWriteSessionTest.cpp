#include "ControllerFixture.h"
#include "support/FieldWrites.h"

#include "gamepad/ControllerWriteSession.h"
#include "gamepad/KSaveGamepadData.h"

#include "device/ByteReader.h"
#include "device/KData.h"

#include <QCoreApplication>

// The writes of one controller's tabs (each tab with a writer of its own:
// the stick tab's feature switches, the vibration tab's levels) go out one
// after another through the controller's write session, in the order
// asked; each ends and is told on its own.
namespace {

using Fault = EmulatedDevice::RequestFault;

constexpr quint32 kFeatureBase = 200;
constexpr quint32 kRumbleBase = 116;

// A controller layout whose tabs have writers of their own (one per
// key-reporting source), each field write followed by the save.
ControllerFieldProfile tabFields(const char *source)
{
    ControllerFieldProfile p;
    p.blockLength = 2768;
    p.rumble = {kRumbleBase, 12};
    p.stickRanges = {152, 8};
    p.triggerRanges = {176, 8};
    p.specialFeatures = {kFeatureBase, 8};
    p.keyMap = {228, 92};
    p.featureCrc = false;
    p.saveAfterWrite = true;
    p.keyReportingSource = QString::fromUtf8(source);
    return p;
}

class ControllerWriteSessionTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        controller->setBlock(QByteArray(2768, '\0'));
        FieldWrites::prepare();
    }
    void TearDown() override
    {
        // The session's writers go with the hub; none is left busy.
        FieldWrites::end();
        ControllerFixture::TearDown();
    }

    SlotFieldWriter &stickTab() { return ControllerWriteSession::shared().writer(stick); }
    SlotFieldWriter &vibrationTab() { return ControllerWriteSession::shared().writer(vibration); }

    // The controller's requests so far, as "cmd@offset" (the save without
    // an offset).
    QStringList seen() const
    {
        QStringList out;
        for (const auto &r : controller->requests())
            out << (r.cmd == 6 ? QStringLiteral("save") : QStringLiteral("%1@%2").arg(r.cmd).arg(r.offset));
        return out;
    }
    quint32 featureWord() const
    {
        const QByteArray bytes = controller->block().mid(kFeatureBase + 4, 4);
        ByteReader r(bytes);
        return r.u32();
    }
    QByteArray rumbleBytes() const { return controller->block().mid(kRumbleBase, 12); }

    const ControllerFieldProfile stick = tabFields("摇杆");
    const ControllerFieldProfile vibration = tabFields("振动");
};

TEST_F(ControllerWriteSessionTest, TwoTabsWritesReachTheControllerInTheOrderAskedTheSecondAfterTheFirst)
{
    ASSERT_NE(&stickTab(), &vibrationTab()) << "the two tabs share no writer";
    const QByteArray rumbleBefore = rumbleBytes();
    controller->failRequests(1, 1, Fault::Late, 300);
    QStringList ended;
    stickTab().writeFeatureBits(SpecialFeatureBits::invertLeftY, SpecialFeatureBits::invertLeftY,
                                [&ended](const SlotFieldWriter::Result &r) { ended << (r ? "stick" : "stick failed"); });
    vibrationTab().writeRumbleLevels(3, 2, [&ended](const SlotFieldWriter::Result &r) {
        ended << (r ? "vibration" : "vibration failed");
    });

    scheduler.advance(100);
    EXPECT_EQ(seen(), QStringList{QStringLiteral("1@200")}) << "the vibration write waits for the stick write";
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(ControllerWriteSession::shared().isBusy());

    scheduler.runUntilIdle();
    EXPECT_EQ(seen(), (QStringList{QStringLiteral("1@200"), QStringLiteral("save"), QStringLiteral("1@116"),
                                   QStringLiteral("save")}));
    EXPECT_EQ(ended, (QStringList{QStringLiteral("stick"), QStringLiteral("vibration")}));
    EXPECT_EQ(featureWord() & SpecialFeatureBits::invertLeftY, SpecialFeatureBits::invertLeftY);
    EXPECT_NE(rumbleBytes(), rumbleBefore);
    EXPECT_FALSE(ControllerWriteSession::shared().isBusy());
}

// One tab's write refused: the other tab's write, asked for while it was
// out, still goes and ends on its own; only the refused one is told.
TEST_F(ControllerWriteSessionTest, ARefusedWriteOfOneTabCancelsNotTheOtherTabsWrite)
{
    const struct {
        const char *name;
        bool refuseStick; // else the vibration write is refused
        QStringList taken; // the requests the controller carried out
        QStringList ended;
    } cases[] = {
        {"the first refused", true, {"1@116", "save"}, {"stick failed", "vibration"}},
        {"the second refused", false, {"1@200", "save"}, {"stick", "vibration failed"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        controller->setBlock(QByteArray(2768, '\0'));
        KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
        controller->clearRequests();
        controller->clearFaults();
        const QByteArray rumbleBefore = rumbleBytes();
        const QByteArray storedRumbleBefore = KSaveGamepadData::shared().currentGamepadConfig.rumble.toBytes();
        if (c.refuseStick) {
            controller->failRequests(1, 1, Fault::Refuse, 300);
        } else {
            controller->failRequests(1, 1, Fault::Late, 300);
            controller->thenFailRequests(1, 1, Fault::Refuse);
        }
        QStringList ended;
        stickTab().writeFeatureBits(SpecialFeatureBits::invertLeftY, SpecialFeatureBits::invertLeftY,
                                    [&ended](const SlotFieldWriter::Result &r) {
                                        ended << (r ? "stick" : "stick failed");
                                    });
        vibrationTab().writeRumbleLevels(3, 2, [&ended](const SlotFieldWriter::Result &r) {
            ended << (r ? "vibration" : "vibration failed");
        });
        scheduler.runUntilIdle();

        EXPECT_EQ(seen(), c.taken);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ((featureWord() & SpecialFeatureBits::invertLeftY) != 0, !c.refuseStick);
        EXPECT_EQ(rumbleBytes() != rumbleBefore, c.refuseStick);
        // The store holds what the controller holds of each field.
        const ControllerSlotBase &stored = KSaveGamepadData::shared().currentGamepadConfig;
        EXPECT_EQ((stored.specialFeature.feature & SpecialFeatureBits::invertLeftY) != 0, !c.refuseStick);
        EXPECT_EQ(stored.rumble.toBytes(), c.refuseStick ? rumbleBytes() : storedRumbleBefore);
        EXPECT_FALSE(ControllerWriteSession::shared().isBusy());
    }
}

// Two writes of one tab asked for before another tab's write: the other
// tab's write goes after both, not between them, whichever write is out
// when it is asked.
TEST_F(ControllerWriteSessionTest, WritesOfTwoTabsGoOutInTheOrderAskedAcrossTabs)
{
    controller->failRequests(1, 1, Fault::Late, 300);
    QStringList ended;
    const auto told = [&ended](const char *what) {
        return [&ended, what](const SlotFieldWriter::Result &r) { ended << (r ? what : "failed"); };
    };
    stickTab().writeFeatureBits(SpecialFeatureBits::invertLeftY, SpecialFeatureBits::invertLeftY, told("switch"));
    stickTab().writeStickRanges(0.1, 0.9, 0.2, 0.8, told("ranges"));
    vibrationTab().writeRumbleLevels(3, 2, told("vibration"));
    scheduler.runUntilIdle();

    EXPECT_EQ(seen(), (QStringList{QStringLiteral("1@200"), QStringLiteral("save"), QStringLiteral("1@152"),
                                   QStringLiteral("save"), QStringLiteral("1@116"), QStringLiteral("save")}));
    EXPECT_EQ(ended, (QStringList{QStringLiteral("switch"), QStringLiteral("ranges"), QStringLiteral("vibration")}));
    EXPECT_FALSE(ControllerWriteSession::shared().isBusy());
}

// A write whose owner goes while it waits in line takes no turn and is
// told so; the owner's writes keep their places while the one out ends.
TEST_F(ControllerWriteSessionTest, AWriteInLineWhoseOwnerGoesIsToldItEnded)
{
    ControllerWriteLine line;
    QStringList seenInLine;
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    const auto step = [&seenInLine](const char *what) { return [&seenInLine, what] { seenInLine << what; }; };
    line.hold(first.get(), step("first 1"), step("first 1 dropped"));
    line.hold(first.get(), step("first 2"), step("first 2 dropped"));
    line.hold(second.get(), step("second"), step("second dropped"));
    line.letGo(first.get());
    EXPECT_EQ(seenInLine, (QStringList{"first 1", "first 2"})) << "the owner's second write keeps its place";
    second.reset();
    line.letGo(first.get());
    EXPECT_EQ(seenInLine, (QStringList{"first 1", "first 2", "second dropped"}));
    EXPECT_EQ(line.holder(), nullptr);

    line.hold(first.get(), step("first 3"));
    line.hold(first.get(), step("first 4"), step("first 4 dropped"));
    line.leave(first.get());
    EXPECT_EQ(seenInLine.mid(3), (QStringList{"first 3", "first 4 dropped"}));
    EXPECT_EQ(line.holder(), nullptr);
}

} // namespace
