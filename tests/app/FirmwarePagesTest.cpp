// Every family's firmware page, opened from its card as a user would, with
// the firmware server out of reach: the page says so where the list goes,
// offers another try, covers nothing and keeps the device's own version.

#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootVC.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "models/legacy_receivers/LegacyReceiverPages.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "platform/Localizer.h"

#include <QImage>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Run in both languages (and so after the shell's plain tests: the pages it
// registers stay registered for the rest of the run).
class FirmwarePages : public VirtualTimeTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        registerLegacyReceiverPages();
        // A loopback server that has stopped: its port refuses connections.
        {
            FirmwareTestServer stopped;
            ASSERT_TRUE(stopped.listen());
            useFirmwareServer(stopped);
        }
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        Localizer::instance()->setLanguage(QString::fromLatin1(GetParam()));
        h->showHiddenDevices();
        ModelRegistry::registerPages();
    }
    void TearDown() override
    {
        h.reset();
        forgetServer();
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        VirtualTimeTest::TearDown();
    }

    std::unique_ptr<ShellHarness> h;
};

TEST_P(FirmwarePages, AnUnreachableServerIsSaidAndTheVersionStays)
{
    // One device of each family whose card opens a firmware page.
    const char *const devices[] = {
        "lunden", "lunden-receiver", "corvat", "corvat-receiver", "sgassin", "plinket", "plinketpro",
        "mouse", "orlet", "orlet-joystick", "tamsk-keyboard", "tamsk-mouse",
        "trevel-keyboard", "norrow-keyboard", "pavlin-keyboard", "quessa-mouse-dongle", "quessapro",
        "brindle", "ilvaneplus", "ilvane", "harnel-blue", "yorren",
    };
    const QString unreachable = L(LegacyReceiverUpdatePage::listStateKey(
        LegacyReceiverUpdatePage::ListState::Unreachable));
    for (const char *name : devices) {
        SCOPED_TRACE(name);
        EmulatedDevice *device = h->makeDevice(QString::fromLatin1(name));
        h->plug(device);
        h->settle();
        ASSERT_FALSE(h->carousel().isEmpty());
        QWidget *shown = h->openFirmwarePage(h->carousel().first());
        auto *page = qobject_cast<LegacyReceiverUpdatePage *>(shown);
        ASSERT_TRUE(page) << (shown ? shown->metaObject()->className() : "no page");
        const auto failed = [&] { return page->listState() == LegacyReceiverUpdatePage::ListState::Unreachable; };
        ASSERT_TRUE(h->settleUntil(failed)) << page->metaObject()->className();
        h->settle(3000);
        EXPECT_EQ(page->noDataView->text(), unreachable);
        EXPECT_TRUE(page->noDataView->isVisibleTo(page));
        // It reads on the page's black: some of its pixels are light.
        const QImage said = page->noDataView->grab().toImage();
        bool light = false;
        for (int y = 0; y < said.height() && !light; ++y)
            for (int x = 0; x < said.width() && !light; ++x)
                light = said.pixelColor(x, y).lightness() > 160;
        EXPECT_TRUE(light) << "the message is drawn dark on the black page";
        EXPECT_EQ(page->updateBtn->textField->text(), L(QStringLiteral("重试")));
        EXPECT_TRUE(page->tipLb->isHidden()) << "the update's warning shows without an update";
        EXPECT_FALSE(Hud::shared()->isLoadingVisible()) << "a spinner covers the page";
        EXPECT_EQ(page->busyCover(), nullptr);
        // The device's own version is still said, with one "V", in the one
        // form every page writes it in: "Current firmware version: V1.05".
        const QString version = page->detailLb->text();
        EXPECT_FALSE(version.isEmpty()) << page->metaObject()->className();
        EXPECT_FALSE(version.contains(QStringLiteral("VV")) || version.contains(QStringLiteral("V V")))
            << version.toStdString();
        EXPECT_TRUE(version.startsWith(L(QStringLiteral("当前固件版本")) + QLatin1Char('V'))) << version.toStdString();
        EXPECT_FALSE(version.contains(QStringLiteral("  "))) << version.toStdString();

        // Another try asks again and, the server still away, says so again.
        page->updateBtn->clickHandle();
        EXPECT_EQ(page->listState(), LegacyReceiverUpdatePage::ListState::Checking);
        ASSERT_TRUE(h->settleUntil(failed));
        EXPECT_EQ(page->detailLb->text(), version);

        h->home()->closeChildPage();
        h->settle();
        h->unplug(device);
        h->settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, FirmwarePages, ::testing::Values("en", "zh-Hans"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param) == "en" ? std::string("English") : std::string("Chinese");
                         });

} // namespace
