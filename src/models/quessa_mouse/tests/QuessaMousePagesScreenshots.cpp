// The QuessaMouse's own pages, opened from the card's configuration button:
// each tab of the main page, a running button test, and the mapping page's
// three tabs (with a button picked on the first).

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "kit/KTextButtons.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"
#include "models/quessa_mouse/QuessaMouseMappingVC.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"
#include "models/quessa_mouse/views/QuessaMouseTestView.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

namespace {

// Plugs the mouse and opens its main page from the card's configuration
// button; none when the card or the page did not come.
QuessaMouseMainVC *openQuessaMainPage(ShellHarness &h, RootVC *home, EmulatedDevice *mouse)
{
    h.plug(mouse);
    h.settle();
    if (!h.showOnCarousel(DeviceType::S_QuessaMouse))
        return nullptr;
    QTest::mouseClick(home->configView->configBtn, Qt::LeftButton);
    h.settle();
    return qobject_cast<QuessaMouseMainVC *>(home->currentChildViewController.data());
}

} // namespace

TEST_P(Screenshots, QuessaMousePages)
{
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    auto *mouse = static_cast<EmulatedQuessaMouse *>(h->makeDevice(QStringLiteral("quessa-mouse")));
    // A remapped middle button and a disabled back button show on the tiles.
    mouse->mappings.insert(0x0003, QByteArray::fromHex("04" "0004"));
    mouse->mappings.insert(0x0004, QByteArray::fromHex("00"));
    mouse->profiles[0].colors = QByteArray::fromHex("E4C52E159447C85A28C62A70217EC09C259C");
    QPointer<QuessaMouseMainVC> page = openQuessaMainPage(*h, home(), mouse);
    ASSERT_NE(page, nullptr);
    const char *tabs[] = {"config", "firmware", "macro", "test", "settings"};
    for (int t = 0; t < 5; ++t) {
        page->selectTab(t);
        h->settle();
        saveInEveryWindowSize(QStringLiteral("quessa-mouse-main-") + QString::fromLatin1(tabs[t]));
    }

    // A running test: left pressed, a wheel tick, a DPI change, left let go.
    page->selectTab(QuessaMouseMainVC::testTab);
    page->testView->beginTesting();
    h->settle();
    mouse->notify(0x04, QByteArray::fromHex("02000000"));
    h->settle(50);
    mouse->notify(0x04, QByteArray::fromHex("02000100"));
    h->settle(30);
    mouse->notify(0x01, QByteArray::fromHex("020640064000"));
    h->settle(200);
    mouse->notify(0x04, QByteArray::fromHex("00000000"));
    h->settle(10);
    mouse->notify(0x04, QByteArray::fromHex("08000000"));
    h->settle(10);
    save(h->window(), QStringLiteral("quessa-mouse-main-test-running"));
    EXPECT_GE(page->testView->recordPanel->grid->records().size(), 4);
    page->selectTab(QuessaMouseMainVC::configTab);
    EXPECT_FALSE(page->testView->monitor->isRunning());
    h->settle();

    // The mapping page from the picture.
    page->openMappingPage();
    h->settle();
    QPointer<QuessaMouseMappingVC> mapping = qobject_cast<QuessaMouseMappingVC *>(page->currentChildViewController.data());
    ASSERT_NE(mapping, nullptr);
    h->settle();
    saveInEveryWindowSize(QStringLiteral("quessa-mouse-mapping"));
    mapping->selectKeyView(mapping->keyLayoutManager.tileOf(3));
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping-keys"));
    mapping->categoryTapped(0);
    mapping->setComboEnabled(true);
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping-letters-combo"));
    mapping->setCurrentTab(QuessaMouseMappingVC::sensitivityTab);
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping-sensitivity"));
    mapping->setCurrentTab(QuessaMouseMappingVC::performanceTab);
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping-performance"));
    mapping->dismiss();
    h->settle();
    EXPECT_EQ(page->currentChildViewController.data(), nullptr);
    page->dismiss();
    h->settle();
    h->unplug(mouse);
    h->settle();
}

// The mapping page in the smallest window (1024 x 640), each of its tabs:
// nothing reaches outside the page, and on the mapping tab the lower panel
// (the guide, or the key catalogue once a button is picked) covers none of
// the tiles, the picture, the reset button or the preference panel. Saved
// as drawn and as drawn at 150 %.
TEST_P(Screenshots, QuessaMouseMappingInTheSmallestWindow)
{
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    h->window()->resize(1024, 640);
    auto *mouse = static_cast<EmulatedQuessaMouse *>(h->makeDevice(QStringLiteral("quessa-mouse")));
    mouse->mappings.insert(0x0003, QByteArray::fromHex("04" "0004"));
    QPointer<QuessaMouseMainVC> page = openQuessaMainPage(*h, home(), mouse);
    ASSERT_NE(page, nullptr);
    page->openMappingPage();
    h->settle();
    QPointer<QuessaMouseMappingVC> mapping = qobject_cast<QuessaMouseMappingVC *>(page->currentChildViewController.data());
    ASSERT_NE(mapping, nullptr);
    h->settle();

    const auto check = [&](const QString &name) {
        SCOPED_TRACE(name.toStdString());
        const QStringList cut = cutOffWidgets(mapping);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        const QWidget *lower = mapping->keyboardPanel->isVisible() ? mapping->keyboardPanel : mapping->guidePanel;
        QList<const QWidget *> above{mapping->mouseDiagram, mapping->resetButton, mapping->preferencePanel};
        for (const QuessaMouseMappingKeyView *t : std::as_const(mapping->keyLayoutManager.mouseKeyViews))
            above << t;
        for (const QWidget *w : above)
            if (w->isVisible())
                EXPECT_FALSE(w->geometry().intersects(lower->geometry()))
                    << w->metaObject()->className() << " " << w->objectName().toStdString();
        save(h->window(), name);
        QPixmap scaled(h->window()->size() * 1.5);
        scaled.setDevicePixelRatio(1.5);
        scaled.fill(Qt::black);
        h->window()->render(&scaled);
        const QString language = QString::fromLatin1(GetParam()) == QLatin1String("en") ? QString() : QStringLiteral("-zh");
        EXPECT_TRUE(scaled.save(QDir(testOutputDir()).filePath(QStringLiteral("screenshot-") + name + QStringLiteral("-150") + language + QStringLiteral(".png"))));
    };
    check(QStringLiteral("quessa-mouse-mapping-1024x640"));
    mapping->selectKeyView(mapping->keyLayoutManager.tileOf(3));
    h->settle();
    check(QStringLiteral("quessa-mouse-mapping-keys-1024x640"));
    mapping->categoryTapped(0);
    mapping->setComboEnabled(true);
    h->settle();
    check(QStringLiteral("quessa-mouse-mapping-combo-1024x640"));
    mapping->setCurrentTab(QuessaMouseMappingVC::sensitivityTab);
    h->settle();
    check(QStringLiteral("quessa-mouse-mapping-sensitivity-1024x640"));
    mapping->setCurrentTab(QuessaMouseMappingVC::performanceTab);
    h->settle();
    check(QStringLiteral("quessa-mouse-mapping-performance-1024x640"));
    mapping->dismiss();
    h->settle();
    page->dismiss();
    h->settle();
    h->unplug(mouse);
    h->settle();
}
