#include "ShellHarness.h"

#include "app/MainWindow.h"
#include "app/PavlinSettingVC.h"
#include "app/RootVC.h"
#include "device/KDeviceManager.h"
#include "kit/KImageView.h"
#include "update/views/LegacyReceiverPages.h"

#include <QApplication>
#include <QDir>
#include <QImage>

// Renders the running shell's main pages with emulated devices into the test
// output folder, for a person to look at. Each render also checks that the
// home page's device picture was found.
class Screenshots : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        registerLegacyReceiverPages();
        h = std::make_unique<ShellHarness>(scheduler);
        h->kinds.insert(kReceiverPid, HomeEntry{DeviceType::CorvatReceiver});
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        h.reset();
        VirtualTimeTest::TearDown();
    }

    void plug(quint16 pid)
    {
        h->plug(h->makeDevice(pid, QStringLiteral("emulated-%1").arg(pid, 4, 16)));
        h->settle();
    }

    static void save(QWidget *w, const QString &name)
    {
        const QImage image = w->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString path = QDir(testOutputDir()).filePath(QStringLiteral("screenshot-") + name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }

    RootVC *home() const { return h->home(); }

    static constexpr quint16 kReceiverPid = 0x6100;
    std::unique_ptr<ShellHarness> h;
};

TEST_F(Screenshots, HomeWithOneController)
{
    plug(TestPid::gassin);
    ASSERT_TRUE(home()->keyImg->isVisible());
    EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
    save(h->window(), QStringLiteral("home-controller"));
}

TEST_F(Screenshots, HomeWithKeyboard)
{
    plug(TestPid::norrow);
    EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
    save(h->window(), QStringLiteral("home-keyboard"));
}

TEST_F(Screenshots, HomeWithTwoDevices)
{
    plug(TestPid::gassin);
    plug(TestPid::lunden);
    EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
    save(h->window(), QStringLiteral("home-two-devices"));
    home()->stepRight();
    h->settle();
    EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
    save(h->window(), QStringLiteral("home-two-devices-second"));
}

// The other families' pictures, shown on the card of a plugged controller.
TEST_F(Screenshots, HomeWithOtherFamilies)
{
    plug(TestPid::gassin);
    const struct { DeviceType kind; const char *name; } cases[] = {
        {DeviceType::S_TamskMouse, "home-mouse"},
        {DeviceType::S_PlinketPro, "home-arcade"},
        {DeviceType::S_WendleBleAdapter, "home-bt-adapter"},
        {DeviceType::S_Tobren2Receiver, "home-receiver"},
        {DeviceType::CorvatReceiver, "home-legacy-receiver"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        home()->showDeviceTitleAndImage(c.kind, 0);
        EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
        save(h->window(), QString::fromLatin1(c.name));
    }
}

TEST_F(Screenshots, SettingsPage)
{
    emit h->window()->settingsRequested();
    h->settle();
    QWidget *settings = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("settingsWindow"))
            settings = w;
    ASSERT_NE(settings, nullptr);
    save(settings, QStringLiteral("settings"));
    auto *page = settings->findChild<PavlinSettingVC *>();
    ASSERT_NE(page, nullptr);
    page->chooseTab(1);
    h->settle();
    EXPECT_TRUE(page->logo->hasImage());
    save(settings, QStringLiteral("settings-about"));
    settings->close();
    h->settle();
}

TEST_F(Screenshots, PlaceholderPage)
{
    plug(TestPid::corvat);
    home()->presentChildPage(QStringLiteral("CorvatConfigVC"));
    h->settle();
    ASSERT_NE(home()->currentChildViewController, nullptr);
    save(h->window(), QStringLiteral("placeholder"));
}

TEST_F(Screenshots, LegacyReceiverUpdatePage)
{
    plug(kReceiverPid);
    // The page's device row shows the kind the device manager has selected.
    const DeviceType before = KDeviceManager::shared().connectedDevice;
    KDeviceManager::shared().connectedDevice = DeviceType::CorvatReceiver;
    home()->presentChildPage(QStringLiteral("RRRRRRVC"));
    h->settle();
    KDeviceManager::shared().connectedDevice = before;
    ASSERT_NE(home()->currentChildViewController, nullptr);
    save(h->window(), QStringLiteral("legacy-receiver-update"));
}
