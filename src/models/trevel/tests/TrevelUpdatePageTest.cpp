// The Trevel firmware page opened from the home page's carousel for the
// emulated keyboard, against the loopback firmware server: version, list,
// an update through the page and the files it refuses, each with its result
// shown and the page idle again.

#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "models/trevel/KeyBoardTrevelUpdateVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "device/KData.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"
#include "update/ErrorLogManager.h"
#include "update/views/UpdateTableViewCell.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr quint32 trevelBase = 0x8000;

QByteArray fileOf(const QByteArray &data, quint32 address, quint32 pid = 0xA002, qint64 declared = -1)
{
    FIRMWARE_HEADER_T h;
    h.desAddress = address;
    h.desLen = quint32(declared < 0 ? data.size() : declared);
    h.pid = pid;
    return h.toBytes() + data;
}

class TrevelUpdatePageTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        ASSERT_TRUE(logDir.isValid());
        ErrorLogManager::shared().setLogFilePathForTesting(logDir.filePath(QStringLiteral("update.log")));
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
        // The keyboard's catalogue group is hidden in release builds.
        h->showHiddenDevices();
        keyboard = qobject_cast<EmulatedTrevelKeyboard *>(h->makeDevice(QStringLiteral("trevel-keyboard")));
        ASSERT_NE(keyboard, nullptr);
        h->plug(keyboard);
        h->settle(2000);
    }
    void TearDown() override
    {
        h.reset();
        forgetServer();
        VirtualTimeTest::TearDown();
    }

    KeyBoardTrevelUpdateVC *open()
    {
        return qobject_cast<KeyBoardTrevelUpdateVC *>(h->openFirmwarePage(DeviceType::S_TrevelKeyboard));
    }
    bool waitFor(const std::function<bool()> &done) { return h->settleUntil(done); }
    QString logText()
    {
        ErrorLogManager::shared().flush();
        QFile f(ErrorLogManager::shared().logFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir logDir;
    FirmwareTestServer server;
    std::unique_ptr<ShellHarness> h;
    EmulatedTrevelKeyboard *keyboard = nullptr;
};

} // namespace

TEST_F(TrevelUpdatePageTest, ShowsTheVersionAndTheNewestFirmwareFirst)
{
    keyboard->setInfoVersion(0x00030066);
    serveFirmwareList(server, {{QStringLiteral("old.dat"), fileOf("ab", trevelBase), QStringLiteral("2023-01-01")},
                               {QStringLiteral("new.dat"), fileOf("cd", trevelBase), QStringLiteral("2024-01-01")}});
    keyboard->clearRecorded();
    KeyBoardTrevelUpdateVC *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return !page->detailLb->text().isEmpty(); }));

    // Key reports off, then the information block.
    QList<QByteArray> queries;
    const QList<QByteArray> expected{QByteArray::fromHex("81040800"), QByteArray::fromHex("8105C0")};
    for (const QByteArray &r : keyboard->outputReports())
        for (const QByteArray &q : expected)
            if (r.startsWith(q) && r.mid(q.size()).count('\0') == r.size() - q.size())
                queries.append(q);
    EXPECT_EQ(queries.mid(0, 2), expected);
    EXPECT_EQ(requestedFirmwareType(server), QStringLiteral("136"));
    EXPECT_EQ(page->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.02 beta3"));
    EXPECT_EQ(page->datas[0].firmwareKey, QStringLiteral("new.dat"));
    EXPECT_TRUE(page->datas[0].isSelect);
    EXPECT_FALSE(page->datas[1].isSelect);
    EXPECT_EQ(page->rows()[0]->leftLabel2->text(), QStringLiteral("NEW"));
    EXPECT_TRUE(page->rows()[1]->leftLabel2->text().isEmpty());
}

// Each file through the page: the result is shown, the cover goes, the page
// is idle and the update flag cleared; a refused file writes nothing and
// the update log says why.
TEST_F(TrevelUpdatePageTest, AnUpdateAndTheRefusedFilesEndWithTheirResultShown)
{
    const QByteArray data = patternBytes(4096 + 100, 3);
    const QByteArray good = fileOf(data, trevelBase);
    const QByteArray pastEnd = fileOf(data, trevelBase, 0xA002, data.size() + 10);
    struct Case {
        const char *name;
        QByteArray file;
        bool success;
        QString message;
        QString logLine; // a line the update log holds afterwards
    };
    const Case cases[] = {
        {"whole file", good, true, BlockFirmwareEngine::successText(), QStringLiteral("Firmware update start")},
        {"27 bytes", good.left(27), false, BlockFirmwareEngine::invalidFileText(),
         QStringLiteral("固件解析失败: 文件太小，无法读取 header（需要 28 字节，实际 27 字节）")},
        {"a segment past the end", pastEnd, false, BlockFirmwareEngine::invalidFileText(),
         QStringLiteral("固件解析失败: 段数据越界（offset: 0，预期结束: %1，文件大小: %2）")
             .arg(28 + data.size() + 10)
             .arg(pastEnd.size())},
        {"no segment for the Trevel keyboard", fileOf(data, trevelBase, 0x2222), false,
         BlockFirmwareEngine::otherModelText(), QStringLiteral("Firmware update refused")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveFirmwareList(server, {{QStringLiteral("fw.dat"), c.file, QStringLiteral("2024-01-01")}});
        QPointer<KeyBoardTrevelUpdateVC> page = open();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
        QObject listener;
        QList<std::pair<bool, QString>> ends;
        QStringList toasts;
        QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                         [&](bool ok, const QString &m) { ends.append({ok, m}); });
        QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [&](const QString &m) { toasts.append(m); });
        keyboard->firmware().setFlash(trevelBase, QByteArray(data.size(), char(0xFF)));
        const int writesBefore = keyboard->firmware().count(3) + keyboard->firmware().count(4);
        page->updateBtn->clickHandle();
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        h->settle(5000);
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.success);
        EXPECT_EQ(ends[0].second, c.message);
        EXPECT_TRUE(toasts.contains(L(c.message)));
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_EQ(page->updateBtn->textField->text(), L(QStringLiteral("更新")));
        const QString log = logText();
        EXPECT_TRUE(log.contains(QStringLiteral("Firmware download start")));
        EXPECT_TRUE(log.contains(QStringLiteral("Firmware download Address: file://")));
        EXPECT_TRUE(log.contains(c.logLine)) << log.toStdString();
        if (c.success) {
            EXPECT_EQ(keyboard->firmware().flash().mid(trevelBase, data.size()), data);
            EXPECT_GT(keyboard->firmware().restarts(), 0);
        } else {
            EXPECT_EQ(keyboard->firmware().count(3) + keyboard->firmware().count(4), writesBefore);
        }
        page->dismiss();
        h->settle();
    }
}

TEST(KeyBoardTrevelUpdateVC, VersionTextsAndRegistration)
{
    const QString prefix = L(QStringLiteral("当前固件版本"));
    const auto info = [](quint32 version, int size = 44) {
        QByteArray r(size, '\0');
        for (int i = 0; i < 4; ++i)
            r[4 + i] = char((version >> (8 * i)) & 0xFF);
        return r;
    };
    EXPECT_EQ(KeyBoardTrevelUpdateVC::versionText(info(0x00030066)), prefix + QStringLiteral("V1.02 beta3"));
    EXPECT_EQ(KeyBoardTrevelUpdateVC::versionText(info(100)), prefix + QStringLiteral("V1.00"));
    EXPECT_EQ(KeyBoardTrevelUpdateVC::versionText(info(100, 43)), std::nullopt);

    ModelRegistry::registerPages();
    std::unique_ptr<BaseVC> page(PageFactory::create(QStringLiteral("KeyBoardTrevelUpdateVC")));
    EXPECT_NE(dynamic_cast<KeyBoardTrevelUpdateVC *>(page.get()), nullptr);
}
