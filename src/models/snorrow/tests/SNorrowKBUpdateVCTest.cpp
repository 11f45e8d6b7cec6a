// The SNorrow firmware page opened from the home page's carousel for the
// emulated keyboard and its bootloader: version, firmware list, an update
// through the page and a refused file.

#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "models/snorrow/SNorrowKBFirmwareUpdate.h"
#include "models/snorrow/SNorrowKBUpdateVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/KData.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"
#include "update/views/UpdateTableViewCell.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

namespace {

const QString kSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");

bool pumpUntil(const std::function<bool()> &done, const std::function<void()> &step, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        step();
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return done();
}

QByteArray fileOf(const QByteArray &data, quint32 address)
{
    FIRMWARE_HEADER_T h;
    h.version = 0x0102;
    h.desAddress = address;
    h.desLen = quint32(data.size());
    return h.toBytes() + data;
}

EmulatedSNorrowFlash &flashOf(EmulatedDevice *d)
{
    if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(d))
        return k->firmware();
    return qobject_cast<EmulatedSNorrowBootloader *>(d)->firmware();
}

class SNorrowUpdateFromHome : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        h.reset();
        forgetServer();
        VirtualTimeTest::TearDown();
    }

    EmulatedDevice *plug(const char *emulator)
    {
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(emulator));
        h->plug(d);
        h->settle(2000);
        return d;
    }
    // Shows the card of `kind` (the home page's own queries run then) and
    // clicks its firmware button; `d`'s record then starts with the page's
    // requests.
    SNorrowKBUpdateVC *openFromCard(DeviceType kind, EmulatedDevice *d = nullptr)
    {
        if (!h->showOnCarousel(kind))
            return nullptr;
        h->settle(1000);
        if (d)
            d->clearRecorded();
        QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        return qobject_cast<SNorrowKBUpdateVC *>(h->home()->currentChildViewController.data());
    }
    bool waitFor(const std::function<bool()> &done) { return pumpUntil(done, [this] { h->settle(10); }); }
    QString firmwareType() const
    {
        const auto requests = server.requestsTo(kSelect);
        if (requests.isEmpty())
            return {};
        return QJsonDocument::fromJson(requests.last().body).object().value(QStringLiteral("firmware_type")).toString();
    }

    FirmwareTestServer server;
    std::unique_ptr<ShellHarness> h;
};

} // namespace

TEST_F(SNorrowUpdateFromHome, EachKindShowsItsVersionAndItsKindsFirmwareList)
{
    struct Case {
        const char *emulator;
        DeviceType kind;
        QList<QByteArray> queries; // whole reports: these bytes, then zeros
    };
    const Case cases[] = {
        // The running keyboard switches its key reports off first.
        {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, {QByteArray::fromHex("81040800"), QByteArray::fromHex("810521")}},
        {"norrow-keyboard-boot", DeviceType::S_NorrowKeyBoardBoot, {QByteArray::fromHex("0521")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        serveFirmwareList(server, {{QStringLiteral("old.dat"), fileOf("ab", 0x8000), QStringLiteral("2023-01-01")},
                                   {QStringLiteral("new.dat"), fileOf("cd", 0x8000), QStringLiteral("2024-01-01")}});
        EmulatedDevice *d = plug(c.emulator);
        if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(d))
            k->setVersion(102, 3);
        else
            flashOf(d).setVersion(102, 3);
        SNorrowKBUpdateVC *page = openFromCard(c.kind, d);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2; }));
        h->settle(500);
        QList<QByteArray> queries;
        for (const QByteArray &r : d->outputReports())
            for (const QByteArray &q : c.queries)
                if (r.startsWith(q) && r.mid(q.size()).count('\0') == r.size() - q.size())
                    queries.append(q);
        EXPECT_EQ(queries.mid(0, c.queries.size()), c.queries);
        EXPECT_EQ(firmwareType(), QStringLiteral("110"));
        EXPECT_EQ(page->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.02 beta3"));
        EXPECT_EQ(page->datas[0].firmwareKey, QStringLiteral("new.dat"));
        EXPECT_TRUE(page->datas[0].isSelect);
        EXPECT_EQ(page->rows()[0]->leftLabel2->text(), QStringLiteral("NEW"));
        EXPECT_FALSE(page->datas[0].fileName.value_or(QString()).contains(QStringLiteral("Boot")));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The bootloader takes the chosen file through the page; the page shows the
// update's result and is idle again. A file cut short is refused with a
// message and nothing is written.
TEST_F(SNorrowUpdateFromHome, AnUpdateThroughThePageAndARefusedFile)
{
    const QByteArray data = patternBytes(2 * 4096 + 100, 5);
    const QByteArray good = fileOf(data, 0x8000);
    struct Case {
        const char *name;
        QByteArray file;
        bool success;
        QString message;
    };
    const Case cases[] = {
        {"whole file", good, true, BlockFirmwareEngine::successText()},
        {"truncated file", good.left(good.size() - 500), false, BlockFirmwareEngine::invalidFileText()},
        {"no header", good.left(20), false, BlockFirmwareEngine::invalidFileText()},
    };
    EmulatedDevice *d = plug("norrow-keyboard-boot");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveFirmwareList(server, {{QStringLiteral("fw.dat"), c.file, QStringLiteral("2024-01-01")}});
        QPointer<SNorrowKBUpdateVC> page = openFromCard(DeviceType::S_NorrowKeyBoardBoot);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
        QObject listener;
        QList<std::pair<bool, QString>> ends;
        QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                         [&](bool ok, const QString &m) { ends.append({ok, m}); });
        flashOf(d).setFlash(0x8000, QByteArray(data.size(), char(0xFF)));
        const int writesBefore = flashOf(d).count(3) + flashOf(d).count(4);
        page->updateBtn->clickHandle();
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        h->settle(5000);
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.success);
        EXPECT_EQ(ends[0].second, c.message);
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        if (c.success) {
            EXPECT_EQ(flashOf(d).flash().mid(0x8000, data.size()), data);
            EXPECT_GT(flashOf(d).restarts(), 0);
        } else {
            EXPECT_EQ(flashOf(d).count(3) + flashOf(d).count(4), writesBefore);
        }
        page->dismiss();
        h->settle();
    }
}

TEST(SNorrowKBUpdateVC, VersionTexts)
{
    const QString prefix = L(QStringLiteral("当前固件版本"));
    const auto reply = [](quint16 version, quint16 beta, int size = 46) {
        QByteArray r(size, '\0');
        r[0] = char(version & 0xFF);
        r[1] = char(version >> 8);
        r[2] = char(beta & 0xFF);
        r[3] = char(beta >> 8);
        return r;
    };
    EXPECT_EQ(SNorrowKBUpdateVC::versionText(reply(102, 3)), prefix + QStringLiteral("V1.02 beta3"));
    EXPECT_EQ(SNorrowKBUpdateVC::versionText(reply(100, 0)), prefix + QStringLiteral("V1.00"));
    EXPECT_EQ(SNorrowKBUpdateVC::versionText(reply(100, 0, 11)), std::nullopt);
}

TEST(SNorrowKBUpdateVC, KindsFirmwareTypesAndQueries)
{
    struct Case {
        DeviceType kind;
        DeviceType firmwareKind;
        const char *query;
        const char *picture;
    };
    const Case cases[] = {
        {DeviceType::S_NorrowKeyBoard, DeviceType::S_NorrowKeyBoard, "810521", "JP_OutLineNormal"},
        {DeviceType::S_NorrowKeyBoardBoot, DeviceType::S_NorrowKeyBoard, "0521", "JP_OutLineNormal"},
        {DeviceType::S_NorrowKeyBoardReceiver, DeviceType::S_NorrowKeyBoardReceiver, "810521", "JP_USBOutLineNormal"},
        {DeviceType::S_NorrowKeyBoardReceiverBoot, DeviceType::S_NorrowKeyBoardReceiver, "0521", "JP_USBOutLineNormal"},
        {DeviceType::S_WirelessDualQuorl, DeviceType::S_WirelessDualQuorl, "810521", "doubleKey"},
        {DeviceType::S_WirelessSingleQuorl, DeviceType::S_WirelessSingleQuorl, "810521", "singleKey"},
        {DeviceType::S_WirelessStickQuorl, DeviceType::S_WirelessStickQuorl, "810521", "stickkey"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.kind));
        EXPECT_TRUE(SNorrowKBUpdateVC::servesDeviceKind(c.kind));
        EXPECT_EQ(SNorrowKBUpdateVC::firmwareKindFor(c.kind), c.firmwareKind);
        EXPECT_EQ(SNorrowKBUpdateVC::versionQueryFor(c.kind), QByteArray::fromHex(c.query));
        EXPECT_EQ(SNorrowKBUpdateVC::rowPicturesFor(c.kind).normal, QString::fromLatin1(c.picture));
        // The row's pictures are in the resources.
        const ImgStatusName pictures = SNorrowKBUpdateVC::rowPicturesFor(c.kind);
        for (const QString &name : {pictures.normal, pictures.hight, pictures.select})
            EXPECT_FALSE(kitImagePath(name).isEmpty()) << name.toStdString() << " is no picture of the resources";
    }
    EXPECT_FALSE(SNorrowKBUpdateVC::servesDeviceKind(DeviceType::S_Gassin));

    ModelRegistry::registerPages();
    std::unique_ptr<BaseVC> page(PageFactory::create(QStringLiteral("SNorrowKBUpdateVC")));
    EXPECT_NE(dynamic_cast<SNorrowKBUpdateVC *>(page.get()), nullptr);
}
