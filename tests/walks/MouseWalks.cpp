// Mice on a real display: the mouse's card, its profile and function pages,
// the sensitivity tab's fields typed into, the editors and their dialogs.

#include "Walk.h"

#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/CreateNewConfigView.h"
#include "kit/FunctionBtnView.h"
#include "kit/KTextButtons.h"
#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseFunctionVC.h"
#include "models/mouse/MousePanels.h"

#include <QApplication>
#include <QLineEdit>
#include <X11/keysym.h>

namespace {

class MiceWalk : public VirtualTimeTest, public ::testing::WithParamInterface<QSize>
{
};

// The mouse's card, its profile page, its own profile's function page.
MouseFunctionVC *openMouseFunctionPage(Walk &w)
{
    Journey &j = w.journey();
    j.plug(QStringLiteral("mouse"));
    if (!j.shell().showOnCarousel(DeviceType::Mouse))
        return nullptr;
    w.idle();
    if (!w.click(j.shell().home()->configView->configBtn))
        return nullptr;
    w.idle();
    // A new profile: its name typed after a click into the field; the
    // dialog's buttons still take clicks.
    for (const char *answer : {"Cancel", "OK"}) {
        if (!w.click(QStringLiteral("Create New Profile")))
            return nullptr;
        w.idle();
        auto *dialog = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                for (auto *d : top->findChildren<CreateNewConfigView *>())
                    if (d->isVisible())
                        return d;
            return static_cast<CreateNewConfigView *>(nullptr);
        }();
        if (!dialog) {
            ADD_FAILURE() << "Create New Profile opened no naming dialog";
            return nullptr;
        }
        if (!w.click(dialog->inputTf) || !w.waitFor([dialog] { return dialog->inputTf->hasFocus(); })) {
            ADD_FAILURE() << "a click into the profile name's field gave it no focus";
            return nullptr;
        }
        if (!w.typeText(QStringLiteral("Walk")))
            return nullptr;
        EXPECT_EQ(dialog->inputTf->text(), QStringLiteral("Walk"));
        const QPointer<CreateNewConfigView> shown(dialog);
        if (!w.click(QString::fromLatin1(answer)))
            return nullptr;
        w.idle();
        if (shown && shown->isVisible()) {
            ADD_FAILURE() << answer << " left the naming dialog open";
            return nullptr;
        }
    }
    // The profile made is the mouse's now: its row opens the function page.
    if (!w.click(QStringLiteral("Walk")))
        return nullptr;
    w.idle();
    return j.pageAs<MouseFunctionVC>();
}

// The DPI field of the sensitivity tab's second card.
QLineEdit *dpiField(MouseFunctionVC *page)
{
    auto *panel = qobject_cast<MouseSensitiveView *>(page->panel(MouseFunctionVC::sensitivityTab));
    return panel && panel->levelViews.size() > 1 ? panel->levelViews[1]->xyBtn->inputField : nullptr;
}

TEST_P(MiceWalk, ADpiValueIsTypedAfterAClickADoubleClickOrASecondClick)
{
    Walk w(scheduler, GetParam());
    MouseFunctionVC *page = openMouseFunctionPage(w);
    ASSERT_NE(page, nullptr) << "the mouse's function page did not open";
    ASSERT_TRUE(w.click(page->tabs[MouseFunctionVC::sensitivityTab]));
    w.idle();
    QLineEdit *field = dpiField(page);
    ASSERT_NE(field, nullptr);
    const struct {
        const char *how;
        int clicks;
        const char *typed;
        const char *held;
    } cases[] = {{"a click", 1, "1234", "1200"}, {"a second click", 1, "3000", "3000"}, {"a double click", 2, "850", "850"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(c.clicks == 2 ? w.doubleClick(field) : w.click(field));
        ASSERT_TRUE(w.waitFor([&] { return field->hasFocus(); })) << "the field took no keyboard focus";
        // What the field holds is replaced: all of it selected, then typed over.
        ASSERT_TRUE(w.key(XK_End));
        for (int i = field->text().size(); i > 0; --i)
            ASSERT_TRUE(w.key(XK_BackSpace));
        ASSERT_TRUE(w.typeText(QString::fromLatin1(c.typed)));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        ASSERT_TRUE(w.key(XK_Return));
        w.idle();
        EXPECT_EQ(field->text(), QString::fromLatin1(c.held));
    }
    // The next control still takes a click.
    EXPECT_TRUE(w.click(page->tabs[MouseFunctionVC::propertyTab]));
}

INSTANTIATE_TEST_SUITE_P(Sizes, MiceWalk, ::testing::Values(QSize(1024, 640), QSize(1920, 1080)),
                         [](const auto &info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

} // namespace
