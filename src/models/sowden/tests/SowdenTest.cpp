/*
 * Checks the path of a Sowden frame from the emulated device to the list of kept frames, and that
 * the firmware page refuses a file. The first two tests use local managers and need no hub. The
 * hub test goes through the shared manager, which outlives a single test, and needs the scheduler
 * run until idle before it looks at what arrived.
 */
#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/sowden/SowdenDataManager.h"
#include "models/sowden/SowdenUpdateVC.h"
#include "models/sowden/emulator/EmulatedSowden.h"

#include "device/KData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SowdenFrames, OnlyWholeFramesOfTheRightHeadAreKept)
{
    struct Case {
        const char *name;
        QByteArray report;
        bool kept;
    };
    // The required size is the length byte plus 6: with length 02, 8 bytes pass and 7 do not.
    // Bytes beyond that are allowed, which is why the padded report counts as a frame.
    const Case cases[] = {
        {"a frame", EmulatedSowden::frame("abc"), true},
        {"an empty frame", EmulatedSowden::frame({}), true},
        {"exactly length + 6", hexBytes("E1 00 02 3C 01 02 0D 0A"), true},
        {"one byte short", hexBytes("E1 00 02 3C 01 02 0D"), false},
        {"padded report", EmulatedSowden::frame("abc").leftJustified(64, '\0'), true},
        {"wrong first byte", hexBytes("E2 00 00 3C 0D 0A"), false},
        {"wrong second byte", hexBytes("E1 01 00 3C 0D 0A"), false},
        {"wrong fourth byte", hexBytes("E1 00 00 3D 0D 0A"), false},
        {"too short for a head", hexBytes("E1 00 00"), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SowdenDataManager::isFrame(c.report), c.kept);
        // A new manager for each case, so the count afterwards is 1 or 0 for this report alone.
        SowdenDataManager manager;
        manager.handleInputReport(c.report);
        EXPECT_EQ(manager.frames().size(), c.kept ? 1 : 0);
    }
}

TEST(SowdenFrames, AreKeptInOrderAndOnlyTheLastOnes)
{
    SowdenDataManager manager;
    // With 64 kept, 67 frames go in with payloads 0 to 66; the first three drop out, leaving 3 as
    // the oldest and 66 as the newest.
    for (int i = 0; i < SowdenDataManager::keptFrames + 3; ++i)
        manager.handleInputReport(EmulatedSowden::frame(QByteArray(1, char(i))));
    const QList<QByteArray> frames = manager.frames();
    ASSERT_EQ(frames.size(), SowdenDataManager::keptFrames);
    EXPECT_EQ(frames.first(), EmulatedSowden::frame(QByteArray(1, char(3))));
    EXPECT_EQ(frames.last(), EmulatedSowden::frame(QByteArray(1, char(SowdenDataManager::keptFrames + 2))));
}

class SowdenHubTest : public VirtualTimeTest
{
};

// Frames reach the data manager through the hub in the order sent; an
// update is refused with its message and writes nothing to the device.
TEST_F(SowdenHubTest, FramesArriveInOrderAndAnUpdateIsRefusedWithoutWriting)
{
    EmulatedControllerHub<EmulatedSowden> rig(scheduler, QStringLiteral("sowden"), DeviceType::S_Sowden);
    ASSERT_TRUE(rig.device);
    // Frames left in the shared manager would otherwise be counted below.
    SowdenDataManager::shared().clear();
    rig.hub->registerDataManager(DataManagerFamily::Sowden,
                                 [](const QByteArray &r) { SowdenDataManager::shared().handleInputReport(r); });
    rig.device->sendFrame("one");
    // Announces 9 payload bytes, so it would need 15 bytes in all, more than are given here; it
    // must vanish without disturbing its neighbours.
    rig.device->reply(hexBytes("E1 00 09 3C 01"));
    rig.device->sendFrame("two");
    scheduler.runUntilIdle();
    const QList<QByteArray> frames = SowdenDataManager::shared().frames();
    ASSERT_EQ(frames.size(), 2);
    // Compared by prefix, since a kept report may carry more bytes after the frame.
    EXPECT_TRUE(frames.at(0).startsWith(EmulatedSowden::frame("one")));
    EXPECT_TRUE(frames.at(1).startsWith(EmulatedSowden::frame("two")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200, '\x01'));
    f.close();
    // From here on the recorded reports belong to the update attempt alone.
    rig.device->clearRecorded();
    SowdenUpdateVC page;
    int ended = 0;
    QObject::connect(&page, &LegacyReceiverUpdatePage::updateEnded, [&ended] { ++ended; });
    EXPECT_FALSE(page.startUpdateFromFile(path));
    scheduler.runUntilIdle();
    // The refusal comes before an update begins, so no end is signalled and no updating state is
    // left set; the page only shows its outcome label.
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(page.isUpdating());
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_FALSE(page.outcomeLb->isHidden());
    EXPECT_TRUE(rig.device->outputReports().isEmpty());
    EXPECT_TRUE(rig.device->featureReports().isEmpty());
    rig.hub->unregisterDataManager(DataManagerFamily::Sowden);
}
