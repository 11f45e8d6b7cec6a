// The QuessaMouse's firmware page against the loopback firmware server and
// the emulated mouse through the real hub: the list for the mouse's type,
// the download, the write through its bootloader and every end leaving the
// page idle. Device work runs on virtual time, the network on the real
// event loop.

#include "device/DeviceHub.h"
#include "QuessaMouseFixture.h"

#include "models/quessa_mouse/QuessaMouseUpdateVC.h"

#include "device/KData.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"
#include "update/FirmwareListServing.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Response = FirmwareTestServer::Response;

const QString kQuessaSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");
// The last part matches the name quessa.bin that the tests put in the served list, so a response
// set on this path replaces the listed file and the request counts are those of the page's own
// download.
const QString kQuessaFile = QStringLiteral("/files/quessa.bin");

// Joins two clocks: waitFor() turns the real event loop for the network, while advance() moves
// only the device side. A test arranges server and mouse first and then calls open(), as the page
// asks for its list once it is shown. Every updateEnded lands in ends, so a run that ended twice
// would show as two entries and not pass as one.
class QuessaServerPageTest : public QuessaMouseTest
{
public:
    void SetUp() override
    {
        QuessaMouseTest::SetUp();
        // Taken before setShared() replaces it, so that TearDown() can put the same hub back for
        // the tests that follow.
        m_previousHub = DeviceHub::shared();
        testHub.setShared();
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
        setKind(DeviceType::S_QuessaMouse);
        // Without the transform the flash holds the served bytes as they are, and the tests can
        // compare the two directly.
        dfu->transformRealImage = false;
    }
    void TearDown() override
    {
        // The page goes first, while the server setting, the shared hub and the base fixture it
        // was built on are all still in place.
        page.reset();
        forgetServer();
        TestHub::setShared(m_previousHub);
        QuessaMouseTest::TearDown();
    }
    void open()
    {
        page = std::make_unique<QuessaMouseUpdateVC>();
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        page->resize(1000, 700);
        page->show();
    }
    // The network on the real loop, due device work on the virtual clock.
    bool waitFor(const std::function<bool()> &done, int ms = 10000) { return pumpNetworkUntil(scheduler, done, ms); }
    // Clicks "更新", waits for the download to end, then runs the write.
    void clickUpdateAndRun()
    {
        // Counted before the click: a failed download adds an end without the write ever starting,
        // so the wait below accepts either a new end or a running update.
        const qsizetype before = ends.size();
        page->updateBtn->clickHandle();
        ASSERT_TRUE(waitFor([&] { return ends.size() > before || dfu->isUpdating(); }));
        // At most 300 seconds of virtual time, in steps of one second that stop at the first end.
        for (int i = 0; i < 300 && ends.size() == before; ++i)
            advance(1000);
        // Five seconds beyond the end give a second end, or a version read that follows the
        // update, the time to appear before the test looks.
        advance(5000);
    }
    void expectIdle()
    {
        QCoreApplication::processEvents(); // titles are set on the event loop
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_EQ(page->updateBtn->textField->text(), L(QStringLiteral("更新")));
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(store->isSuspended());
    }
    QByteArray imageAtBase(qsizetype n) const
    {
        // flash() begins at flashBase, not at address 0, so the address becomes an offset by
        // subtracting it.
        return mouse->flash().mid(qsizetype(QuessaMouseDFUManager::defaultBaseAddress - EmulatedQuessaMouse::flashBase), n);
    }

    FirmwareTestServer server;
    std::unique_ptr<QuessaMouseUpdateVC> page;
    QList<std::pair<bool, QString>> ends;

private:
    DeviceHub *m_previousHub = nullptr;
};

TEST_F(QuessaServerPageTest, TheServersImageIsWrittenAndThePageEndsIdle)
{
    const QByteArray image = pattern(300, 5);
    serveFirmwareList(server, {{QStringLiteral("quessa.bin"), image, QStringLiteral("2024-05-20")}});
    // The four bytes are shown as decimal numbers with dots: 01 02 00 05 gives V1.2.0.5.
    mouse->version = QByteArray::fromHex("01020005");
    open();
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
    EXPECT_EQ(requestedFirmwareType(server), QStringLiteral("134"));
    advance(100);
    EXPECT_EQ(page->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.2.0.5"));

    mouse->version = QByteArray::fromHex("01030000");
    clickUpdateAndRun();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(imageAtBase(image.size()), image);
    EXPECT_EQ(server.requestsTo(kQuessaFile).size(), 1);
    expectIdle();
    // Read again after the update: the new version shows.
    EXPECT_EQ(page->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.3.0.0"));
}

TEST_F(QuessaServerPageTest, ASecondStartIsRefused)
{
    // Long enough to keep the write going past the cover's delay: in packets of 32 bytes, 2000
    // bytes make 63.
    const QByteArray image = pattern(2000, 9);
    serveFirmwareList(server, {{QStringLiteral("quessa.bin"), image, QStringLiteral("2024-05-20")}});
    open();
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
    page->updateBtn->clickHandle();
    ASSERT_TRUE(waitFor([&] { return dfu->isUpdating(); }));
    // The cover comes up only after busyDelayMs, so the clock has to pass that delay before it can
    // be looked for.
    advance(LegacyReceiverUpdatePage::busyDelayMs + 10);
    EXPECT_NE(page->busyCover(), nullptr);
    EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
    // Neither the button nor a file starts a second run or download.
    page->updateBtn->clickHandle();
    // The refusal here comes from the running update, not from the missing file: an idle page
    // returns true for such a path and reports the failure through updateEnded.
    EXPECT_FALSE(page->startUpdateFromFile(QStringLiteral("/nonexistent")));
    for (int i = 0; i < 300 && ends.isEmpty(); ++i)
        advance(1000);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    // Still one request, which shows that the second click didn't fetch the file again behind the
    // running update.
    EXPECT_EQ(server.requestsTo(kQuessaFile).size(), 1);
    EXPECT_EQ(imageAtBase(image.size()), image);
    expectIdle();
}

// Runs each failure on a page of its own but on the same mouse and server, so every turn has to
// clear what the one before left: ends, requests, faults and pending device work.
TEST_F(QuessaServerPageTest, EveryFailureEndsOnceIdleAndNothingIsWritten)
{
    struct Case {
        const char *name;
        QByteArray listed;
        std::function<void(QuessaServerPageTest &)> arrange;
        // Empty where the wording isn't fixed by this test; then it only has to be some text.
        QString message;
    };
    const QByteArray sound = pattern(400, 11);
    const Case cases[] = {
        {"the download fails", sound,
         [](QuessaServerPageTest &t) { t.server.setResponse(kQuessaFile, Response::error(404)); },
         QStringLiteral("固件下载失败，请稍后重试")},
        {"the download is cut short", sound,
         [sound](QuessaServerPageTest &t) { t.server.setResponse(kQuessaFile, Response::truncated(sound, 100)); },
         QStringLiteral("固件下载失败，请稍后重试")},
        {"the file is HEX text that does not parse", QByteArray(":10000000ZZ\n"), [](QuessaServerPageTest &) {},
         QuessaMouseImage::unreadableText()},
        {"the bootloader stays silent", sound,
         [](QuessaServerPageTest &t) { t.mouse->injectOutputFault(1, EmulatedDevice::OutputFault::Silent); },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        server.clearRequests();
        serveFirmwareList(server, {{QStringLiteral("quessa.bin"), c.listed, QStringLiteral("2024-05-20")}});
        // Read afresh for each case, since the claim is that this case left the flash alone,
        // whatever it held before.
        const QByteArray before = imageAtBase(sound.size());
        // Comes after the list is served, because some cases replace the response of the very file
        // that list names.
        c.arrange(*this);
        open();
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
        clickUpdateAndRun();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        if (!c.message.isEmpty())
            EXPECT_EQ(ends[0].second, c.message);
        else
            EXPECT_FALSE(ends[0].second.isEmpty());
        expectIdle();
        // Keeps the next check meaningful: if the flash already held this image, an unwanted write
        // would leave it unchanged and go unnoticed.
        EXPECT_NE(imageAtBase(sound.size()), sound);
        EXPECT_EQ(imageAtBase(sound.size()), before);
        mouse->clearFaults();
        page.reset();
        // A minute of virtual time lets timers of the ended run expire before the next case counts
        // its ends.
        advance(60000);
    }
}

// A file of the user's that cannot be opened is told as a file that could
// not be read (not as a failed download).
TEST_F(QuessaServerPageTest, AChosenFileThatCannotBeOpenedIsToldAsUnreadable)
{
    serveFirmwareList(server, {});
    open();
    // With an empty list no row will ever appear, so the request reaching the server is what can
    // be waited for.
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo(kQuessaSelect).isEmpty(); }));
    // The condition is never true on purpose: it keeps the network turning for 50 ms so that the
    // answer gets from the server to the page.
    waitFor([] { return false; }, 50);
    // An empty list offers "刷新".
    EXPECT_EQ(page->updateBtn->textField->text(), L(QStringLiteral("刷新")));
    // Lets the device traffic of opening the page finish before the record is cleared, so the
    // packets checked at the end belong to the file attempt.
    advance(2000);
    mouse->clearRecorded();
    // True means only that the attempt was taken up; the failure to open the file arrives later as
    // an end.
    EXPECT_TRUE(page->startUpdateFromFile(QStringLiteral("/nonexistent/quessa.bin")));
    advance(LegacyReceiverUpdatePage::busyDelayMs);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_EQ(ends[0].second, QStringLiteral("无法读取固件文件"));
    EXPECT_FALSE(page->isUpdating());
    EXPECT_EQ(page->busyCover(), nullptr);
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    // Nothing but the version is asked: no bootloader, no write.
    for (const QByteArray &p : packets())
        EXPECT_TRUE(p.startsWith(QuessaMouseUpdateVC::versionHeader())) << p.left(8).toHex().toStdString();
}

} // namespace
