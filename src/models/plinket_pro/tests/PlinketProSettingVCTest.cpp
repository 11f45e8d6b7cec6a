#include "PlinketProHubFixture.h"

#include "models/plinket_pro/PlinketProPictureUpload.h"
#include "models/plinket_pro/PlinketProSettingVC.h"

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
