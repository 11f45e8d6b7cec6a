// The QuessaMouse's firmware page from its home card, against the emulated
// mouse through the real hub, on virtual time: every end leaves the page
// idle with its message, and a success reads the version again.

#include "device/DeviceHub.h"
#include "QuessaMouseFixture.h"

#include "models/quessa_mouse/QuessaMouseUpdateVC.h"

#include "device/KData.h"
#include "kit/PageFactory.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "platform/Localizer.h"

#include "support/DrawnMessage.h"
#include "support/UpdatePercentWatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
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


// A failure's message is its reason and what became of the mouse, each
// translated: in English nothing of it shows in Chinese, a language switch
// tells it again in the other language, and a mouse unplugged on the way
// is not said to wait in its bootloader.
TEST_F(QuessaUpdatePageTest, AFailureIsToldWholeInTheLanguageShown)
{
    struct Case {
        const char *name;
        EmulatedDevice::OutputFault fault;
        QString suffix;
    } cases[] = {
        {"silent while programming", EmulatedDevice::OutputFault::Silent, QuessaMouseDFUManager::abortSuffix()},
        {"unplugged while programming", EmulatedDevice::OutputFault::Unplug, QuessaMouseDFUManager::unpluggedSuffix()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        ends.clear();
        mouse->restartInto(true);
        advance(1000);
        // In its bootloader the mouse gets the probe, the erase, then the
        // program packets.
        mouse->injectOutputFault(4, c.fault);
        Localizer::instance()->takeUntranslatedKeys();
        ASSERT_TRUE(page->startUpdateFromFile(write(pattern(150))));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        EXPECT_TRUE(ends[0].second.endsWith(c.suffix)) << ends[0].second.toStdString();
        expectIdle();
        const QString english = page->outcomeLb->text();
        EXPECT_FALSE(page->outcomeLb->isHidden());
        EXPECT_FALSE(Localizer::hasHanText(english)) << english.toStdString();
        const QStringList untranslated = Localizer::instance()->takeUntranslatedKeys();
        EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(english.endsWith(Localizer::instance()->englishText(c.suffix))) << english.toStdString();
        EXPECT_EQ(english.contains(QStringLiteral("bootloader"), Qt::CaseInsensitive),
                  c.fault == EmulatedDevice::OutputFault::Silent)
            << english.toStdString();

        Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
        page->refreshUI();
        EXPECT_TRUE(page->outcomeLb->text().endsWith(c.suffix)) << page->outcomeLb->text().toStdString();
        Localizer::instance()->setLanguage(QStringLiteral("en"));

        mouse->clearFaults();
        if (!mouse->isPlugged()) {
            backend.plug(mouse);
            advance(0);
        }
    }
}


// The page's labels come from the update pages' label maker (white, left
// to right, borderless, clear, letting clicks through) and its list is
// rounded and clipped to its corners, whatever size the page takes.
TEST_F(QuessaUpdatePageTest, ItsLabelsAreTheUpdatePagesAndItsListIsClippedRound)
{
    const struct {
        QLabel *label;
        int size;
    } labels[] = {{page->titleLb, 24}, {page->detailLb, 16}, {page->tipLb, 12}};
    for (const auto &l : labels) {
        SCOPED_TRACE(l.size);
        EXPECT_EQ(l.label->font().pixelSize(), l.size);
        EXPECT_EQ(l.label->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(l.label->frameShape(), QFrame::NoFrame);
        EXPECT_TRUE(l.label->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(l.label->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(l.label->textInteractionFlags(), Qt::NoTextInteraction);
    }
    EXPECT_TRUE(page->titleLb->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(page->detailLb->alignment() & Qt::AlignLeft);
    FirmwareListModel entry;
    entry.fileName = QStringLiteral("QuessaMouse");
    entry.fileVersion = QStringLiteral("1.5");
    page->setDatas({entry});
    for (const QSize size : {QSize(1100, 720), QSize(1920, 1080)}) {
        page->resize(size);
        page->show();
        QCoreApplication::processEvents();
        for (QWidget *view : {static_cast<QWidget *>(page->scrollView), page->tableView}) {
            SCOPED_TRACE(view->metaObject()->className());
            const QRegion mask = view->mask();
            ASSERT_FALSE(mask.isEmpty());
            EXPECT_FALSE(mask.contains(QPoint(0, 0)));
            EXPECT_TRUE(mask.contains(view->rect().center()));
            EXPECT_TRUE(mask.contains(QPoint(4, 0)));
        }
    }
}

} // namespace

// What the page shows of a write, on the page as drawn: the percent follows
// each block written, the success stays said once the toast is gone, and
// "Choose a local file" looks as it did before its file dialog took the
// pointer.
TEST_F(QuessaUpdatePageTest, ThePageShowsTheWriteAsItGoesAndItsSuccessOnceItEnded)
{
    page->resize(1100, 700);
    page->show();
    QApplication::processEvents();
    const QImage before = windowShot(page.get());

    // The file dialog opens on the press and takes the pointer; it comes
    // back when the dialog closes.
    QWidget *chooser = page->localFileBtn;
    ASSERT_TRUE(chooser->isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(chooser, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chooser, &leave);
    const QRect chooserBox(chooser->mapTo(page.get(), QPoint(0, 0)), chooser->size());
    EXPECT_EQ(lookChanged(before, windowShot(page.get()), chooserBox).toStdString(), "")
        << "\"Choose a local file\" after its dialog";

    UpdatePercentWatch watch(page.get());
    ASSERT_TRUE(page->startUpdateFromFile(write(pattern(6000))));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    ASSERT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_TRUE(watch.mismatches.isEmpty()) << watch.mismatches.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(watch.shown.size(), 10) << "percents shown: " << watch.shown.size();

    // Long after the toast has gone.
    advance(10000);
    EXPECT_EQ(page->outcomeLb->text(), L(QStringLiteral("固件升级成功")));
    EXPECT_EQ(messageNotDrawn(page->outcomeLb, before).toStdString(), "");
}
