/*
 * Checks the shared ObrinUpdateManager from two sides: raw reports handed straight to its input
 * handler, and a firmware update and a version query run against an emulated device under virtual
 * time. Version answers come back through receiverVersionCallback, a field of that one shared
 * instance. Both tests point it at their own locals, so each resets it before returning.
 */
#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/legacy_receivers/ObrinUpdateManager.h"
#include "models/legacy_receivers/ReceiverUpdateOldFuncVC.h"

#include "device/GamepadDevice.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "platform/Localizer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The kit's version answer in the receivers' two forms; every other report
// is ignored.
TEST(ObrinKitReplies, VersionAnswersInEitherFormReachThePage)
{
    struct Case {
        const char *name;
        QByteArray report;
        // Empty means the callback must not run at all for this report.
        std::optional<std::pair<QString, QString>> version;
    };
    // In the first form byte 8 is the version in hundredths and byte 9 the second value: 0x66 is
    // 102, giving V1.02, and 03 gives 3. In the second, bytes 2 and 3 are the version, low byte
    // first: 2C 01 is 0x012C, 300, giving V3.00.
    const Case cases[] = {
        {"0C 00 form", hexBytes("0C 00 00 00 00 00 00 00 66 03"), std::pair{QStringLiteral("V1.02"), QStringLiteral("3")}},
        {"02 22 form", hexBytes("02 22 2C 01 00 00"), std::pair{QStringLiteral("V3.00"), QStringLiteral("0")}},
        {"0C 00 too short", hexBytes("0C 00 00 00 00 00 00 00 66"), std::nullopt},
        {"another report", hexBytes("81 05 00 00 00 00 00 00 66 03"), std::nullopt},
        {"short", hexBytes("02 22 2C"), std::nullopt},
    };
    ObrinUpdateManager &obrin = ObrinUpdateManager::shared();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so an ignored report cannot pass on the version of the case before.
        std::optional<std::pair<QString, QString>> got;
        obrin.receiverVersionCallback = [&got](const QString &v, const QString &b) { got = std::pair{v, b}; };
        obrin.handleInputReport(c.report);
        EXPECT_EQ(got, c.version);
    }
    obrin.receiverVersionCallback = nullptr;
}

class ObrinKitHubTest : public VirtualTimeTest
{
};

// No write protocol is known: the update is refused with its message before
// anything is downloaded or written, and the page stays usable.
TEST_F(ObrinKitHubTest, AnUpdateIsRefusedAndWritesNothing)
{
    EmulatedControllerHub<EmulatedDevice> rig(scheduler, QStringLiteral("obrin-kit"), DeviceType::ObrinExtense);
    ASSERT_TRUE(rig.device);
    ASSERT_FALSE(ObrinUpdateManager::shared().protocol);
    ReceiverUpdateOldFuncVC page;
    page.currentGDevice.device = DeviceType::ObrinExtense;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300, '\x02'));
    f.close();
    // Drops what connecting sent, so the later check on output reports sees only what the update
    // attempt wrote.
    rig.device->clearRecorded();
    int ended = 0;
    QObject::connect(&page, &LegacyReceiverUpdatePage::updateEnded, [&ended] { ++ended; });
    EXPECT_FALSE(page.startUpdateFromFile(path));
    // Lets any work the refused call had queued run before the checks below.
    scheduler.runUntilIdle();
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(page.isUpdating());
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_EQ(page.outcomeLb->text(), L(ObrinUpdateManager::unavailableText()));
    EXPECT_TRUE(rig.device->outputReports().isEmpty());

    // The kit answers its version query through the hub.
    std::optional<QString> version;
    ObrinUpdateManager::shared().receiverVersionCallback = [&version](const QString &v, const QString &) { version = v; };
    // Routes the hub's input reports to the manager; it has to be in place before the query's
    // answer arrives.
    rig.hub->registerDataManager(DataManagerFamily::ObrinUpdate,
                                 [](const QByteArray &r) { ObrinUpdateManager::shared().handleInputReport(r); });
    ASSERT_TRUE(rig.hub->connectedGamepadDevice);
    rig.hub->connectedGamepadDevice->send(ObrinUpdateManager::versionQuery(), false, true);
    scheduler.runUntilIdle();
    EXPECT_EQ(version, QStringLiteral("V1.02"));
    ObrinUpdateManager::shared().receiverVersionCallback = nullptr;
    rig.hub->unregisterDataManager(DataManagerFamily::ObrinUpdate);
}
