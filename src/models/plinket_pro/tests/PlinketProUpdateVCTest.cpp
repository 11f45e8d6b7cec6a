/*
 * Runs the firmware update page against an emulated controller and checks which files reach its
 * flash and how the page reports the outcome. A case writes its file to a temporary folder, starts
 * the update from there and drives the scheduler until nothing is pending, gathering end signals
 * on the way. The update-in-progress flag is shared by the whole process, so teardown clears it.
 * Version and firmware type lookups are checked without a device.
 */
#include "PlinketProHubFixture.h"
#include "support/UpdateLogCapture.h"

#include "models/plinket_pro/PlinketProUpdateVC.h"

#include "update/UpdateTestHelpers.h"

#include "device/KData.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr quint32 kImageBase = 0x08004000; // where segmentBytes() places its data

} // namespace

class PlinketProUpdateVCTest : public PlinketProHubTest
{
public:
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The page was built on the fixture's raw transport pointer, so it goes before the base
        // teardown.
        page.reset();
        KSaveKeyData::shared().isUpdateStatus = false;
        PlinketProHubTest::TearDown();
    }
    struct End {
        bool ok;
        QString message;
    };
    // Returns the list of ends, so that a caller can tell a missing or doubled end from a single
    // one. The handler writes into the local list by reference, so the scheduler must be idle
    // before the list is returned.
    QList<End> run(const QByteArray &file)
    {
        page = std::make_unique<PlinketProUpdateVC>(transport.get());
        QList<End> ends;
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [&ends](bool ok, const QString &m) { ends.append({ok, m}); });
        const QString path = dir.filePath(QStringLiteral("fw.bin"));
        // Cases in one test reuse this path: truncating drops an earlier file's tail, and closing
        // flushes the bytes before the page reads them.
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(file);
        f.close();
        // The start is accepted even for a malformed file; its refusal arrives through the end
        // signal.
        EXPECT_TRUE(page->startUpdateFromFile(path));
        scheduler.runUntilIdle();
        return ends;
    }

    QTemporaryDir dir;
    std::unique_ptr<PlinketProUpdateVC> page;
};

TEST_F(PlinketProUpdateVCTest, AFileIsWrittenOnlyWhenItFitsTheDeviceAndEveryRunEndsOnce)
{
    const QByteArray image = patternBytes(4096 + 300, 5);
    struct Case {
        const char *name;
        QByteArray file;
        std::optional<quint32> deviceId; // the USB id (0x2062) when none
        bool silent;
        bool ok;
        QString message;
    };
    const QList<Case> cases{
        {"a 27-byte file", QByteArray(27, '\x01'), {}, false, false, QStringLiteral("固件文件无效")},
        {"a segment running past the file", segmentBytes(image, 0x0102, 0x2062, 5000), {}, false, false,
         QStringLiteral("固件文件无效")},
        {"a device of another id and no segment for it", segmentBytes(image, 0x0102, 0x2063), 0x2070, false, false,
         PlinketProUpdateVC::mismatchText()},
        {"a silent device", segmentBytes(image), {}, true, false, PlinketProDataManager::noAnswerText()},
        {"0x2062 takes any file", segmentBytes(image, 0x0102, 0x1234), {}, false, true, QStringLiteral("更新成功")},
        {"another id takes its own segment", segmentBytes(image, 0x0102, 0x2070), 0x2070, false, true,
         QStringLiteral("更新成功")},
    };
    const UpdateLogCapture log;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        pro->answeredProductId = c.deviceId;
        pro->setSilent(c.silent);
        const QList<End> ends = run(c.file);
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends.first().ok, c.ok);
        EXPECT_EQ(ends.first().message, c.message);
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        if (c.ok)
            EXPECT_EQ(pro->firmwareFlash(kImageBase, int(image.size())), image);
        else
            EXPECT_EQ(pro->firmwareTouches(), 0);
    }
    // Every file that split into segments started an update in the log.
    EXPECT_EQ(log.text().count(QStringLiteral("Firmware update start")), 4) << log.text().toStdString();
}

TEST(PlinketProUpdateVC, VersionComesFromTheDevicesOwnPlaceInTheRecord)
{
    QByteArray record(26, '\0');
    record[0] = char(0x66); // 1.02 at bytes 0-1
    record[2] = 3;
    // As a char this may be negative; the expected 250 needs it read back as an unsigned byte.
    record[12] = char(0xFA); // 2.50 at bytes 12-13
    const auto controller = PlinketProUpdateVC::versionFrom(record, DeviceType::S_PlinketPro);
    const auto receiver = PlinketProUpdateVC::versionFrom(record, DeviceType::S_PlinketProReceiverBoot);
    ASSERT_TRUE(controller && receiver);
    EXPECT_EQ(controller->mainVersion, 102);
    EXPECT_EQ(controller->betaVersion, 3);
    EXPECT_EQ(receiver->mainVersion, 250);
    // One byte short is refused outright, though the controller's own fields at bytes 0 to 2 are
    // still there.
    EXPECT_FALSE(PlinketProUpdateVC::versionFrom(record.left(25), DeviceType::S_PlinketPro));
    EXPECT_EQ(PlinketProUpdateVC::firmwareTypeFor(DeviceType::S_PlinketProBoot), 129);
    EXPECT_EQ(PlinketProUpdateVC::firmwareTypeFor(DeviceType::S_PlinketProReceiver), 130);
}
