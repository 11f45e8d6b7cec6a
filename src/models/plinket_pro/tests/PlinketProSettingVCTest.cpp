#include "PlinketProHubFixture.h"

#include "models/plinket_pro/PlinketProPictureUpload.h"
#include "models/plinket_pro/PlinketProSettingVC.h"

#include "emulator/DeviceEmulators.h"
#include "kit/KCustomAlertView.h"
#include "platform/Localizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

class PlinketProSettingVCTest : public PlinketProHubTest
{
public:
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        page = std::make_unique<PlinketProSettingVC>(config.get());
        page->resize(1000, 640);
    }
    void TearDown() override
    {
        page.reset();
        PlinketProHubTest::TearDown();
    }
    QString picture(const QString &name)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        image.save(path);
        return path;
    }
    // Answers the confirmation the page shows.
    void answer(bool confirm)
    {
        auto *alert = page->findChild<KCustomAlertView *>();
        ASSERT_TRUE(alert);
        confirm ? alert->confirmAction() : alert->cancelAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.runUntilIdle();
    }

    QTemporaryDir dir;
    std::unique_ptr<PlinketProSettingVC> page;
};

TEST_F(PlinketProSettingVCTest, AFailedUploadIsShownAndSyncWaitsWhileAPictureUploads)
{
    EXPECT_FALSE(page->syncBtn->isEnabledButton());
    // A file that does not load as a picture changes nothing.
    EXPECT_FALSE(page->loadSelectedImage(dir.filePath(QStringLiteral("none.png"))));
    EXPECT_FALSE(page->syncBtn->isEnabledButton());
    ASSERT_TRUE(page->loadSelectedImage(picture(QStringLiteral("a.bmp"))));
    EXPECT_TRUE(page->syncBtn->isEnabledButton());

    pro->setSilent(true);
    page->syncClicked();
    EXPECT_TRUE(page->isUploading());
    EXPECT_TRUE(page->isWaiting());
    EXPECT_FALSE(page->syncBtn->isEnabledButton());
    page->syncBtn->click(); // disabled: nothing happens
    scheduler.runUntilIdle();
    EXPECT_FALSE(page->isUploading());
    EXPECT_FALSE(page->isWaiting());
    EXPECT_TRUE(page->lastAlert().startsWith(L(QStringLiteral("上传失败: "))));
    EXPECT_TRUE(page->syncBtn->isEnabledButton());

    // The same picture goes again once the controller answers.
    pro->setSilent(false);
    const QString failure = page->lastAlert();
    bool ok = false;
    QObject::connect(page.get(), &PlinketProSettingVC::uploadEnded, [&](bool r) { ok = r; });
    page->syncClicked();
    scheduler.runUntilIdle();
    EXPECT_TRUE(ok);
    EXPECT_EQ(page->lastAlert(), failure);
    EXPECT_FALSE(page->isWaiting());
    EXPECT_EQ(pro->pictureClosed(), 1);
}

// A picture far larger than the screen needs is refused with a message
// and leaves the chosen picture as it was.
TEST_F(PlinketProSettingVCTest, AFarTooLargePictureIsRefusedWithAMessage)
{
    ASSERT_TRUE(page->loadSelectedImage(picture(QStringLiteral("a.png"))));
    // A 54-byte bitmap whose header declares 1040 x 63232 pixels.
    const QString bomb = dir.filePath(QStringLiteral("bomb.bmp"));
    QFile f(bomb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("424d" "36000000" "00000000" "36000000"       // file header
                                "28000000" "10040000" "00f70000" "0100" "1800" // 1040 x 63232, 24 bits
                                "00000000" "00000000" "130b0000" "130b0000" "00000000" "00000000"));
    f.close();
    EXPECT_FALSE(page->loadSelectedImage(bomb));
    EXPECT_EQ(page->lastAlert(), L(QStringLiteral("图片尺寸过大，请选择较小的图片")));
    EXPECT_EQ(page->selectedImagePath, picture(QStringLiteral("a.png")));
    EXPECT_TRUE(page->syncBtn->isEnabledButton());
}

TEST_F(PlinketProSettingVCTest, SyncWithoutAPictureAsksForOne)
{
    page->syncClicked();
    EXPECT_EQ(page->lastAlert(), L(QStringLiteral("请先选择一张图片")));
    EXPECT_TRUE(proReports().isEmpty());
}

TEST_F(PlinketProSettingVCTest, EraseAndFactoryResetRunOnlyAfterConfirmation)
{
    ASSERT_TRUE(page->loadSelectedImage(picture(QStringLiteral("a.png"))));

    page->restoreClicked();
    answer(false);
    page->resetClicked();
    answer(false);
    EXPECT_TRUE(proReports().isEmpty());
    EXPECT_TRUE(page->selectedImagePath.has_value());

    page->restoreClicked();
    answer(true);
    ASSERT_FALSE(proReports().isEmpty());
    const QByteArray reset = proReports().first();
    EXPECT_EQ(reset.left(4), QByteArray::fromHex("81042501"));
    EXPECT_EQ(reset.mid(4).count('\0'), reset.size() - 4);

    page->resetClicked();
    answer(true);
    EXPECT_EQ(pro->pictureErases(), 1);
    EXPECT_EQ(pro->pictureClosed(), 1);
    EXPECT_FALSE(page->selectedImagePath.has_value());
    EXPECT_FALSE(page->syncBtn->isEnabledButton());
}

// "重置": the erase is answered, then the controller restarts on the close
// and answers nothing more; the page shows no failure and the close is not
// resent.
TEST_F(PlinketProSettingVCTest, ResetSendsTheCloseOnceAndASilentControllerIsNoFailure)
{
    pro->injectOutputFault(2, EmulatedDevice::OutputFault::Silent);
    page->resetClicked();
    answer(true);
    scheduler.advance(600000);
    EXPECT_EQ(pro->pictureErases(), 1);
    EXPECT_TRUE(page->lastAlert().isEmpty()) << page->lastAlert().toStdString();
    int closes = 0;
    for (const QByteArray &r : proReports())
        closes += quint8(r.at(1)) == 0x5E && headerOf(r).cmd == 4 ? 1 : 0;
    EXPECT_EQ(closes, 1);
}

// A second PlinketPro plugged after the page opened becomes the controller
// the hub addresses: the page's picture, its erase and its factory reset
// still go to the controller the page was opened for, and the one beside
// receives nothing.
TEST_F(PlinketProSettingVCTest, ItsStepsGoToItsOwnControllerNotOneThatComesBeside)
{
    struct Case {
        const char *name;
        std::function<void(PlinketProSettingVCTest &)> act;
        // What the page's own controller holds once the step ended.
        std::function<bool(const EmulatedPlinketPro &)> done;
    };
    const Case cases[] = {
        {"factory reset",
         [](PlinketProSettingVCTest &t) {
             t.page->restoreClicked();
             t.answer(true);
         },
         [](const EmulatedPlinketPro &own) {
             for (const QByteArray &r : own.outputReports())
                 if (r.size() > 17 && headerOf(r).cmd == 0x125)
                     return true;
             return false;
         }},
        {"picture upload",
         [](PlinketProSettingVCTest &t) {
             ASSERT_TRUE(t.page->loadSelectedImage(t.picture(QStringLiteral("a.png"))));
             t.page->syncClicked();
         },
         [](const EmulatedPlinketPro &own) { return own.pictureClosed() == 1; }},
        {"picture erased",
         [](PlinketProSettingVCTest &t) {
             t.page->resetClicked();
             t.answer(true);
         },
         [](const EmulatedPlinketPro &own) { return own.pictureErases() == 1 && own.pictureClosed() == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh(); // the page opened for the PlinketPro plugged
        std::unique_ptr<EmulatedPlinketPro> beside(
            qobject_cast<EmulatedPlinketPro *>(DeviceEmulators::make(QStringLiteral("plinketpro")).release()));
        ASSERT_TRUE(beside);
        rig->backend->plug(beside.get());
        scheduler.runUntilIdle();
        // The page's controller stays listed (the hub keeps its object).
        const std::shared_ptr<GamepadDevice> own = controller();
        hub->connectedGamepadDevice = TestHub::makeGamepadDevice(*hub, beside->info());
        beside->clearRecorded();
        pro->clearRecorded();

        c.act(*this);
        scheduler.advance(600000);
        EXPECT_TRUE(c.done(*pro)) << "the page's own controller did not get it";
        EXPECT_TRUE(beside->outputReports().isEmpty()) << "the controller beside was written";
        EXPECT_TRUE(page->lastAlert().isEmpty()) << page->lastAlert().toStdString();
        rig->backend->unplug(beside.get());
        scheduler.runUntilIdle();
    }
}
