// The mouse's firmware page, opened from the card's firmware button, for
// the wired mouse and for its receiver.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "app/RootConfigView.h"
#include "models/mouse/MouseConfigVC.h"
#include "models/mouse/MouseFunctionVC.h"
#include "models/mouse/MouseMacroTransfer.h"
#include "models/mouse/MouseManager.h"
#include "models/mouse/MouseMacroCreateView.h"
#include "models/mouse/MousePanels.h"
#include "macro/MacroDataManager.h"
#include "models/mouse/MouseUpdateVC.h"
#include "models/mouse/emulator/EmulatedMouse.h"

#include <QTest>

TEST_P(Screenshots, MouseUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {{"mouse", DeviceType::Mouse, "mouse-update"},
                          {"mouse-receiver", DeviceType::MouseAdapter, "mouse-receiver-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle();
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<MouseUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The profile list, opened from the card of the wired mouse and of the mouse
// behind its receiver, and each tab of the function page on either.
TEST_P(Screenshots, MouseConfigPages)
{
    ModelRegistry::registerPages();
    const char *tabNames[] = {"buttons", "sensitivity", "property", "macro"};
    for (bool receiver : {false, true}) {
        const QString prefix = QString::fromLatin1(receiver ? "mouse-receiver" : "mouse");
        SCOPED_TRACE(prefix.toStdString());
        EmulatedDevice *d = h->makeDevice(prefix);
        h->plug(d);
        h->settle();
        if (receiver) {
            auto *mouse = qobject_cast<EmulatedMouse *>(d);
            ASSERT_NE(mouse, nullptr);
            mouse->setMouseOnline(true);
            h->settle();
        }
        ASSERT_TRUE(h->showOnCarousel(DeviceType::Mouse));
        QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<MouseConfigVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        save(h->window(), prefix + QStringLiteral("-config"));
        page->openFunctionPage(-1);
        h->settle();
        auto *function = qobject_cast<MouseFunctionVC *>(page->currentChildViewController.data());
        ASSERT_NE(function, nullptr);
        // A macro on the left front button, read back by the macro tab.
        MacroDataModel macro;
        macro.name = QStringLiteral("Combo");
        macro.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, {}}, PavlinMacroKeyModel::delay("20"),
                             {PavlinKeyStatusEnum::KeyUp, 0x04, 0, {}}};
        MouseMacroWriter writer(&MouseManager::shared());
        writer.writeMacro(macro, 3);
        h->settle();
        for (int tab = 0; tab < MouseFunctionVC::tabCount; ++tab) {
            function->selectTab(tab);
            h->settle();
            const QString shot = prefix + QStringLiteral("-function-") + QString::fromLatin1(tabNames[tab]);
            if (receiver)
                save(h->window(), shot);
            else
                saveInEveryWindowSize(shot);
        }
        // The current level with separate X and Y values: its X and Y
        // fields, the caption and the two sliders.
        if (auto *mouse = qobject_cast<EmulatedMouse *>(d)) {
            mouse->axisDpis[1][0] = 1200;
            function->selectTab(MouseFunctionVC::propertyTab);
            h->settle();
            function->selectTab(MouseFunctionVC::sensitivityTab);
            h->settle();
            auto *dpi = qobject_cast<MouseSensitiveView *>(function->panel(MouseFunctionVC::sensitivityTab));
            ASSERT_NE(dpi, nullptr);
            EXPECT_TRUE(dpi->slidersSeparate());
            save(h->window(), prefix + QStringLiteral("-function-sensitivity-xy"));
            mouse->axisDpis[1][0] = mouse->axisDpis[0][0];
        }
        // A picked button shows its category and function.
        function->selectTab(MouseFunctionVC::buttonsTab);
        h->settle();
        auto *buttons = qobject_cast<MouseButtonPanel *>(function->panel(MouseFunctionVC::buttonsTab));
        ASSERT_NE(buttons, nullptr);
        buttons->pickKey(4);
        h->settle();
        save(h->window(), prefix + QStringLiteral("-function-buttons-picked"));
        // The macro tab with its side button picked and a row's menu open.
        function->selectTab(MouseFunctionVC::macroTab);
        h->settle();
        MouseMacroPanel *macros = function->macroPanel();
        EXPECT_EQ(macros->labels(), QStringList{"M1"}) << "the macro read back";
        macros->pickKey(3);
        h->settle();
        macros->showRowMenu(0);
        h->settle();
        save(h->window(), prefix + QStringLiteral("-function-macro-menu"));
        // The macro's editor: its steps' delays, the repeat fields and the
        // same-delay field read on the dark page.
        QTest::keyClick(macros->popTb, Qt::Key_Escape);
        macros->editRow(0);
        h->settle();
        ASSERT_NE(function->macroEditor(), nullptr);
        ASSERT_TRUE(function->macroEditor()->isVisible());
        save(h->window(), prefix + QStringLiteral("-function-macro-editor"));
        function->macroEditor()->close();
        h->settle();
        MacroDataManager::shared().clearAll(MacroDeviceType::Mouse);
        function->dismiss();
        h->settle();
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The property tab while the mouse's answers are late, in the smallest
// window: no pill stands there empty, nothing reaches past the page.
TEST_P(Screenshots, MousePropertyTabWhileAnswersAreLate)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("mouse"));
    h->plug(d);
    h->settle();
    ASSERT_TRUE(h->showOnCarousel(DeviceType::Mouse));
    h->window()->resize(1024, 640);
    h->settle();
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle();
    auto *page = qobject_cast<MouseConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    page->openFunctionPage(-1);
    h->settle();
    auto *function = qobject_cast<MouseFunctionVC *>(page->currentChildViewController.data());
    ASSERT_NE(function, nullptr);
    d->setSilent(true);
    function->selectTab(MouseFunctionVC::propertyTab);
    h->settle(10); // the reads are still out
    QWidget *panel = function->panel(MouseFunctionVC::propertyTab);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    const QStringList wrong = emptyControls(h->window()) + cutOffWidgets(function) + overlappingTexts(h->window());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    save(h->window(), QStringLiteral("mouse-function-property-late-1024x640"));
    d->setSilent(false);
    h->settle(5000); // the reads end (time-out) before the page goes
    function->dismiss();
    h->settle();
    page->dismiss();
    h->settle();
}
