// Home from a device's page goes back to that device's card, whatever else
// is plugged and wherever its card sorts; and a language switch while a
// page is open leaves the card relabelled when Home shows it.
//
// One shell serves every case of a suite (on virtual time); each case
// unplugs what it plugged.

#include "ShellHarness.h"

#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/BaseButton.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QLabel>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class SharedShell : public ::testing::TestWithParam<QString>
{
protected:
    static void SetUpTestSuite()
    {
        s_scheduler = new VirtualScheduler;
        Scheduler::setInstance(s_scheduler);
        s_shell = new ShellHarness(*s_scheduler);
        s_shell->showHiddenDevices();
        ASSERT_EQ(s_shell->launch(), AppDelegate::LaunchResult::Launched);
        s_shell->window()->resize(1100, 720);
        s_shell->settle();
    }
    static void TearDownTestSuite()
    {
        delete s_shell;
        s_shell = nullptr;
        Scheduler::setInstance(nullptr);
        delete s_scheduler;
        s_scheduler = nullptr;
    }
    void SetUp() override { Scheduler::setInstance(s_scheduler); }
    void TearDown() override
    {
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        for (auto &d : s_shell->devices)
            if (d->isPlugged())
                s_shell->unplug(d.get());
        s_shell->settle();
        s_shell->devices.clear();
        s_shell->settle();
    }

    static RootVC *home() { return s_shell->home(); }
    static std::optional<DeviceType> shownKind()
    {
        RootVC *h = home();
        if (h->currentIndex < 0 || h->currentIndex >= h->devices.size())
            return std::nullopt;
        return h->devices[h->currentIndex].device;
    }
    // The card's buttons a click can open a page from.
    static QList<BaseButton *> cardButtons()
    {
        QList<BaseButton *> out;
        if (RootConfigView *card = home()->configView)
            for (BaseButton *b : {static_cast<BaseButton *>(card->configBtn), static_cast<BaseButton *>(card->configBtn1),
                                  static_cast<BaseButton *>(card->upgradeBtn), static_cast<BaseButton *>(card->setBtn)})
                if (!b->isHidden())
                    out << b;
        return out;
    }
    // Clicks a card button; the page it opened, if any.
    static QPointer<BaseVC> open(BaseButton *button)
    {
        if (button->clickHandle)
            button->clickHandle();
        s_shell->settle();
        return home()->currentChildViewController;
    }
    static void goHome(const QPointer<BaseVC> &page)
    {
        if (page)
            page->dismiss();
        s_shell->settle();
    }

    static VirtualScheduler *s_scheduler;
    static ShellHarness *s_shell;
};

VirtualScheduler *SharedShell::s_scheduler = nullptr;
ShellHarness *SharedShell::s_shell = nullptr;

QStringList allEmulators()
{
    DeviceEmulators::addBuiltIn();
    return DeviceEmulators::names();
}

std::string testName(const ::testing::TestParamInfo<QString> &info)
{
    std::string out;
    for (QChar c : info.param)
        out += c.isLetterOrNumber() ? char(c.toLatin1()) : '_';
    return out;
}

// --- Home goes back to the card of the page's device --------------------------

class HomeReturn : public SharedShell
{
};

// Another device, plugged first: the first of these whose card then comes
// before the cards of the device under test.
const char *const kNeighbours[] = {"corvat", "mouse", "sgassin", "lunden", "tamsk-keyboard"};

TEST_P(HomeReturn, HomeFromEveryPageShowsThePagesDevice)
{
    const QString emulator = GetParam();
    EmulatedDevice *device = nullptr;
    const auto ownCards = [&device] {
        QList<HomeEntry> out;
        for (const HomeEntry &e : home()->devices)
            if (e.deviceId == device->info().id)
                out << e;
        return out;
    };
    for (const char *n : kNeighbours) {
        if (emulator == QLatin1String(n))
            continue;
        EmulatedDevice *other = s_shell->makeDevice(QString::fromLatin1(n));
        s_shell->plug(other);
        s_shell->settle();
        device = s_shell->makeDevice(emulator);
        s_shell->plug(device);
        s_shell->settle(3000);
        const QList<HomeEntry> &cards = home()->devices;
        if (!ownCards().isEmpty() && cards.first().deviceId != device->info().id)
            break;
        s_shell->unplug(other);
        s_shell->unplug(device);
        s_shell->settle();
        device = nullptr;
    }
    if (!device)
        GTEST_SKIP() << "no card of its own after another device's";

    for (const HomeEntry &card : ownCards()) {
        const auto isCard = [&card](const HomeEntry &e) { return e.deviceId == card.deviceId && e.device == card.device; };
        // Shows the card (again, when a device its card found, such as the
        // mouse behind a receiver, arrived and the carousel went to its
        // first card).
        const auto show = [&] {
            for (int tries = 0; tries < 2 && !isCard(home()->devices.value(home()->currentIndex)); ++tries) {
                const QList<HomeEntry> &list = home()->devices;
                const auto at = std::find_if(list.cbegin(), list.cend(), isCard);
                ASSERT_NE(at, list.cend());
                home()->currentIndex = int(at - list.cbegin());
                home()->syncConnectedDeviceKind();
                home()->reloadDevices();
                s_shell->settle();
            }
            ASSERT_TRUE(isCard(home()->devices.value(home()->currentIndex)));
        };
        for (int button = 0;; ++button) {
            show();
            if (HasFatalFailure())
                return;
            const QList<BaseButton *> buttons = cardButtons();
            if (button >= buttons.size())
                break;
            const QString title = buttons[button]->textField->text();
            SCOPED_TRACE((deviceTypeName(card.device) + QStringLiteral(" card, button ") + title).toStdString());
            const QPointer<BaseVC> page = open(buttons[button]);
            if (!page)
                continue; // a message, no page
            const std::string pageClass = page->metaObject()->className();
            goHome(page);
            EXPECT_TRUE(page.isNull()) << pageClass;
            const HomeEntry shown = home()->devices.value(home()->currentIndex);
            EXPECT_EQ(shown.deviceId, card.deviceId) << "Home from " << pageClass << " shows "
                                                     << deviceTypeName(shown.device).toStdString();
            EXPECT_EQ(shown.device, card.device) << "Home from " << pageClass;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEmulator, HomeReturn, ::testing::ValuesIn(allEmulators()), testName);

// --- The card relabels at once on a language switch ----------------------------

class HomeRelabel : public SharedShell
{
};

// What the title and the card's buttons say.
QStringList cardTexts(RootVC *home)
{
    QStringList out{home->titleLb->text()};
    if (RootConfigView *card = home->configView)
        for (BaseButton *b : {static_cast<BaseButton *>(card->configBtn), static_cast<BaseButton *>(card->configBtn1),
                              static_cast<BaseButton *>(card->upgradeBtn), static_cast<BaseButton *>(card->setBtn)})
            if (!b->isHidden())
                out << b->textField->text();
    return out;
}

TEST_P(HomeRelabel, ASwitchWhileAPageIsOpenRelabelsTheCardHomeShows)
{
    s_shell->plug(s_shell->makeDevice(GetParam()));
    s_shell->settle();
    const QList<DeviceType> cards = s_shell->carousel();
    if (cards.isEmpty())
        GTEST_SKIP() << "no card";
    for (DeviceType kind : cards) {
        for (const char *language : {"zh-Hans", "en"}) {
            SCOPED_TRACE((deviceTypeName(kind) + QStringLiteral(" card, to ") + QLatin1String(language)).toStdString());
            // The first page the card opens (a click that opens none may
            // have the card rebuilt).
            QPointer<BaseVC> page;
            for (int button = 0; !page; ++button) {
                ASSERT_TRUE(s_shell->showOnCarousel(kind));
                const QList<BaseButton *> buttons = cardButtons();
                if (button >= buttons.size())
                    break;
                page = open(buttons[button]);
            }
            if (!page)
                break;
            Localizer::instance()->setLanguage(QString::fromLatin1(language));
            s_shell->settle();
            goHome(page);
            const QStringList shown = cardTexts(home());
            // The same card built afresh in the new language: the title is
            // its title, and every button title one of its (a device's
            // answers may show it in another state, with fewer buttons).
            home()->reloadDevices();
            s_shell->settle();
            const QStringList fresh = cardTexts(home());
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.first().toStdString(), fresh.first().toStdString());
            for (const QString &t : shown.mid(1))
                EXPECT_TRUE(fresh.contains(t)) << t.toStdString() << " not among "
                                               << fresh.join(QStringLiteral(" | ")).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEmulator, HomeRelabel, ::testing::ValuesIn(allEmulators()), testName);

} // namespace
