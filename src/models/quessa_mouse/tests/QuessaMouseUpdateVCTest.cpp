// The QuessaMouse's firmware page from its home card, against the emulated
// mouse through the real hub, on virtual time: every end leaves the page
// idle with its message, and a success reads the version again.

#include "device/DeviceHub.h"
#include "QuessaMouseFixture.h"

#include "models/quessa_mouse/QuessaMouseUpdateVC.h"

#include "device/KData.h"
#include "kit/PageFactory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QuessaUpdatePageTest : public QuessaMouseTest
{
public:
    void SetUp() override
    {
        QuessaMouseTest::SetUp();
        m_previousHub = DeviceHub::shared();
        testHub.setShared();
        setKind(DeviceType::S_QuessaMouse);
        dfu->transformRealImage = false;
        page = std::make_unique<QuessaMouseUpdateVC>();
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    void TearDown() override
    {
        page.reset();
        TestHub::setShared(m_previousHub);
        QuessaMouseTest::TearDown();
    }
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("quessa-fw.bin"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    void runToEnd()
    {
        for (int i = 0; i < 300 && ends.isEmpty(); ++i)
            advance(1000);
        advance(5000);
    }
    void expectIdle()
    {
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(store->isSuspended());
    }

    std::unique_ptr<QuessaMouseUpdateVC> page;
    QList<std::pair<bool, QString>> ends;

private:
    DeviceHub *m_previousHub = nullptr;
    QTemporaryDir m_dir;
};

TEST(QuessaUpdatePageTexts, VersionTypeAndNames)
{
    struct Case {
        QByteArray payload;
        std::optional<QString> text;
    } cases[] = {
        {QByteArray::fromHex("01020005"), QStringLiteral("V1.2.0.5")},
        {QByteArray::fromHex("01000703ff"), QStringLiteral("V1.0.7.3")},
        {QByteArray::fromHex("010203"), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuessaMouseUpdateVC::versionText(c.payload), c.text) << c.payload.toHex().toStdString();
    EXPECT_EQ(LegacyReceiverUpdatePage::firmwareType(DeviceType::S_QuessaMouse), 134);
    EXPECT_EQ(LegacyReceiverUpdatePage::firmwareType(DeviceType::S_QuessaMouseDongle), 135);
    EXPECT_EQ(QuessaMouseUpdateVC::versionHeader(), QByteArray::fromHex("000000060081"));
    EXPECT_TRUE(PageFactory::isRegistered(QStringLiteral("QuessaMouseUpdateVC")));
}

TEST_F(QuessaUpdatePageTest, AWrittenImageLeavesThePageIdleAndReadsTheVersionAgain)
{
    const QByteArray image = pattern(200);
    const int connectsBefore = connects;
    ASSERT_TRUE(page->startUpdateFromFile(write(image)));
    advance(LegacyReceiverUpdatePage::busyDelayMs);
    EXPECT_TRUE(page->isUpdating());
    EXPECT_NE(page->busyCover(), nullptr);
    // A second start while the first runs is refused and changes nothing.
    EXPECT_FALSE(page->startUpdateFromFile(write(pattern(10))));
    mouse->version = QByteArray::fromHex("01020005");
    mouse->clearRecorded();
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(mouse->flash().mid(qsizetype(0x02027000 - EmulatedQuessaMouse::flashBase), 200), image);
    expectIdle();
    // The mouse's return from its bootloader is not announced to the home
    // page while the update runs (it would close this page mid-update).
    EXPECT_EQ(connects, connectsBefore);
    EXPECT_TRUE(commands().contains(quint16(0x0081))) << "the version is read again";
    EXPECT_TRUE(page->detailLb->text().endsWith(QStringLiteral("V1.2.0.5"))) << page->detailLb->text().toStdString();
}

TEST_F(QuessaUpdatePageTest, EveryFailedEndLeavesThePageIdleWithItsMessage)
{
    struct Case {
        const char *name;
        QByteArray file;
        bool silent;
    } cases[] = {
        {"an empty file", QByteArray(), false},
        {"a file too large for the flash", QByteArray(300 * 1024, 'x'), false},
        {"a silent bootloader", pattern(100), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        if (c.silent)
            mouse->injectOutputFault(1, EmulatedDevice::OutputFault::Silent);
        page->startUpdateFromFile(write(c.file));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        EXPECT_FALSE(ends[0].second.isEmpty());
        expectIdle();
        mouse->clearFaults();
    }
}

// A file of the user's that cannot be read is told as such, not as a
// failed download.
TEST_F(QuessaUpdatePageTest, AnUnreadableFileEndsTheRunAtOnce)
{
    EXPECT_TRUE(page->startUpdateFromFile(QStringLiteral("/nonexistent/quessa.bin")));
    advance(LegacyReceiverUpdatePage::busyDelayMs);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_EQ(ends[0].second, QStringLiteral("无法读取固件文件"));
    expectIdle();
    EXPECT_TRUE(packets().isEmpty());
}

} // namespace
