// Mice on a real display: the mouse's card, its profile and function pages,
// the sensitivity tab's fields typed into, the editors and their dialogs.

#include "Walk.h"

#include "RealDisplay.h"

#include "platform/Localizer.h"

#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/CreateNewConfigView.h"
#include "kit/FunctionBtnView.h"
#include "kit/KImageButtons.h"
#include "kit/KTextButtons.h"
#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseFunctionVC.h"
#include "models/mouse/MouseKeyViews.h"
#include "models/mouse/MouseMacroCreateView.h"
#include "models/mouse/MousePanels.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/QuessaMouseUpdateVC.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"
#include "update/FirmwareListServing.h"
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseMacroEditorView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroPage.h"
#include "models/quessa_mouse/views/QuessaMouseMacroRows.h"
#include "models/quessa_mouse/views/QuessaMousePopupMenuView.h"

#include <QApplication>
#include <algorithm>
#include <optional>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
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
        if (QString::fromLatin1(answer) == QStringLiteral("OK")) {
            // OK on an empty name is refused, and the refusal is drawn.
            const QImage before = w.screen();
            if (!w.click(dialog->sureBtn))
                return nullptr;
            // The button acts on the press; on a busy machine the release
            // comes back late and the clock runs on meanwhile. The refusal
            // still lasts its time from when it was put up.
            w.journey().scheduler().advance(400);
            QApplication::processEvents();
            EXPECT_TRUE(w.expectToastDrawn(before, L(QStringLiteral("名称不能为空")),
                                           QStringLiteral("the refusal of an empty profile name")));
            w.idle();
            if (!dialog->isVisible()) {
                ADD_FAILURE() << "OK on an empty name closed the naming dialog";
                return nullptr;
            }
        }
        if (!w.click(dialog->inputTf) || !w.waitFor([dialog] { return dialog->inputTf->hasFocus(); })) {
            ADD_FAILURE() << "a click into the profile name's field gave it no focus";
            return nullptr;
        }
        if (!w.typeText(QStringLiteral("Walk")))
            return nullptr;
        EXPECT_EQ(dialog->inputTf->text(), QStringLiteral("Walk"));
        // Tab stays on the dialog, which hides the page: round its
        // controls and on.
        for (int i = 1; i <= 6; ++i) {
            if (!w.key(XK_Tab))
                return nullptr;
            QWidget *f = QApplication::focusWidget();
            EXPECT_TRUE(f && dialog->isAncestorOf(f))
                << "Tab " << i << " left the naming dialog for " << (f ? f->metaObject()->className() : "nothing") << " "
                << (f ? f->objectName().toStdString() : "");
        }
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
    w.waitFor([&] { return w.find(QStringLiteral("Walk")) != nullptr; });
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
    // A value the mouse refuses: the failure is drawn, the field shows
    // again what the mouse holds.
    {
        SCOPED_TRACE("refused by the mouse");
        ASSERT_TRUE(w.click(field));
        ASSERT_TRUE(w.waitFor([&] { return field->hasFocus(); }));
        ASSERT_TRUE(w.key(XK_End));
        for (int i = field->text().size(); i > 0; --i)
            ASSERT_TRUE(w.key(XK_BackSpace));
        ASSERT_TRUE(w.typeText(QStringLiteral("2000")));
        w.journey().fail(EmulatedDevice::anyKind, 2, EmulatedDevice::RequestFault::Refuse);
        const QImage before = w.screen();
        ASSERT_TRUE(w.key(XK_Return));
        EXPECT_TRUE(w.expectFailureDrawn(before, QStringLiteral("the refused DPI value")));
        w.idle();
        EXPECT_EQ(field->text(), QStringLiteral("850"));
    }
    // The next control still takes a click.
    EXPECT_TRUE(w.click(page->tabs[MouseFunctionVC::propertyTab]));
}

// Clicks the entry `row` of the combo box's open list, in the popup's own
// window.
bool clickListEntry(Walk &w, QComboBox *combo, int row)
{
    QAbstractItemView *view = combo->view();
    const QRect r = view->visualRect(combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex()));
    return w.click(view->viewport(), r.center());
}

TEST_P(MiceWalk, TheButtonTabsChoosersAndDialogsLeaveEveryControlTakingClicks)
{
    Walk w(scheduler, GetParam());
    MouseFunctionVC *page = openMouseFunctionPage(w);
    ASSERT_NE(page, nullptr) << "the mouse's function page did not open";
    auto *buttons = qobject_cast<MouseButtonPanel *>(page->panel(MouseFunctionVC::buttonsTab));
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(w.click(page->tabs[MouseFunctionVC::buttonsTab]));
    w.idle();
    // A mapping label picked with the mouse shows the pickers.
    ASSERT_TRUE(w.click(buttons->key(2)));
    w.idle();
    ASSERT_EQ(buttons->currentKeyIndex(), 2);
    ASSERT_TRUE(w.waitFor([&] { return buttons->categoryPicker->isVisible(); })) << "no category picker";
    // The combo box's popup: opened with a click, an entry clicked in it.
    QComboBox *category = buttons->categoryPicker;
    const int other = category->currentIndex() == 1 ? 2 : 1;
    ASSERT_GT(category->count(), 2);
    ASSERT_TRUE(w.click(category));
    ASSERT_TRUE(w.waitFor([&] { return category->view()->isVisible(); })) << "the click opened no list";
    ASSERT_TRUE(clickListEntry(w, category, other));
    ASSERT_TRUE(w.waitFor([&] { return !category->view()->isVisible(); })) << "the list stayed open";
    w.idle();
    EXPECT_EQ(category->currentIndex(), other);
    // The second one with the keyboard: its list opened with a click,
    // Down and Enter pick the next entry.
    QComboBox *function = buttons->functionPicker;
    ASSERT_TRUE(function->isVisible());
    const int before = function->currentIndex();
    ASSERT_TRUE(w.click(function));
    ASSERT_TRUE(w.waitFor([&] { return function->view()->isVisible(); })) << "the click opened no list";
    ASSERT_TRUE(w.key(XK_Down));
    ASSERT_TRUE(w.key(XK_Return));
    ASSERT_TRUE(w.waitFor([&] { return !function->view()->isVisible(); })) << "Enter left the list open";
    w.idle();
    EXPECT_NE(function->currentIndex(), before);
    EXPECT_NE(buttons->pendingFunction(), 0u);
    // After the popups, the page's buttons and labels still take clicks.
    ASSERT_TRUE(w.click(buttons->sureBtn));
    w.idle();
    EXPECT_TRUE(buttons->isMarked(2)) << "the button's new function was not kept";
    ASSERT_TRUE(w.click(buttons->key(3)));
    w.idle();
    EXPECT_EQ(buttons->currentKeyIndex(), 3);
    ASSERT_TRUE(w.click(buttons->cancleBtn));
    w.idle();
    // "New macro": its naming dialog answers Cancel, then the tabs still
    // take clicks; named, the editor opens.
    ASSERT_TRUE(w.click(page->tabs[MouseFunctionVC::macroTab]));
    w.idle();
    MouseMacroPanel *macros = page->macroPanel();
    ASSERT_NE(macros, nullptr);
    ASSERT_TRUE(w.click(macros->createBtn));
    w.idle();
    auto *naming = page->findChild<CreateNewConfigView *>(QStringLiteral("mouseMacroNaming"));
    ASSERT_TRUE(naming && naming->isVisible()) << "New macro opened no naming dialog";
    ASSERT_TRUE(w.click(naming->inputTf));
    ASSERT_TRUE(w.click(naming->cancleBtn));
    w.idle();
    ASSERT_TRUE(w.click(page->tabs[MouseFunctionVC::buttonsTab]));
    w.idle();
    EXPECT_EQ(page->shownTab(), int(MouseFunctionVC::buttonsTab));
    ASSERT_TRUE(w.click(page->tabs[MouseFunctionVC::macroTab]));
    w.idle();
    ASSERT_TRUE(w.click(macros->createBtn));
    w.idle();
    naming = page->findChild<CreateNewConfigView *>(QStringLiteral("mouseMacroNaming"));
    ASSERT_TRUE(naming && naming->isVisible());
    ASSERT_TRUE(w.typeText(QStringLiteral("Walk")));
    ASSERT_TRUE(w.click(naming->sureBtn));
    ASSERT_TRUE(w.waitFor([&] { return page->macroEditor() && page->macroEditor()->isVisible(); }))
        << "the named macro opened no editor";
    EXPECT_TRUE(w.click(page->macroEditor()->recordButton));
}

// The QuessaMouse's macro editor: its menu picked from with the mouse, then
// Cancel and the page's tabs still take clicks.
TEST_P(MiceWalk, TheQuessaMouseEditorsMenuLeavesItsTabsTakingClicks)
{
    Walk w(scheduler, GetParam());
    Journey &j = w.journey();
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QStringLiteral("quessa-mouse")), nullptr);
    ASSERT_TRUE(j.shell().showOnCarousel(j.shell().carousel().value(0)));
    w.idle();
    ASSERT_TRUE(w.click(j.shell().home()->configView->configBtn));
    w.idle();
    auto *main = j.pageAs<QuessaMouseMainVC>();
    ASSERT_NE(main, nullptr) << "the card opened no QuessaMouse page";
    ASSERT_TRUE(w.click(main->tabButtons[QuessaMouseMainVC::macroTab]));
    w.idle();
    auto *macros = main->findChild<QuessaMouseMacroPage *>();
    ASSERT_TRUE(macros && !macros->slotViews.isEmpty());
    ASSERT_TRUE(w.click(macros->slotViews[0]));
    w.idle();
    QuessaMouseMacroEditorView *editor = macros->editorView;
    ASSERT_TRUE(w.waitFor([&] { return editor->isVisible(); })) << "the macro opened no editor";
    // The menu: opened with a click, a row clicked in it.
    QuessaMouseDropdownButton *execution = editor->executionDropdown;
    const int before = execution->selectedIndex;
    ASSERT_TRUE(w.click(execution));
    QuessaMousePopupMenuView *menu = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        for (auto *m : main->window()->findChildren<QuessaMousePopupMenuView *>())
            if (m->isVisible())
                menu = m;
        return menu != nullptr;
    })) << "the click opened no menu";
    ASSERT_GT(menu->rows().size(), 1);
    const int other = before == 0 ? 1 : 0;
    ASSERT_TRUE(w.click(menu->rows()[other]));
    w.idle();
    EXPECT_EQ(execution->selectedIndex, other);
    // The menu closed, the editor's and the page's controls take clicks.
    ASSERT_TRUE(w.click(editor->cancelButton));
    w.idle();
    EXPECT_TRUE(w.waitFor([&] { return !editor->isVisible(); })) << "Cancel left the editor open";
    ASSERT_TRUE(w.click(main->tabButtons[QuessaMouseMainVC::configTab]));
    w.idle();
    EXPECT_EQ(main->selectedTab(), int(QuessaMouseMainVC::configTab));
    ASSERT_TRUE(w.click(main->tabButtons[QuessaMouseMainVC::macroTab]));
    w.idle();
    EXPECT_EQ(main->selectedTab(), int(QuessaMouseMainVC::macroTab));
}

// The QuessaMouse's firmware page: the server's firmware written to its
// end, the busy button's percent drawn as it rises with the packets
// written, and success said on the page and drawn once it ends.
TEST_P(MiceWalk, TheQuessaMouseUpdateShowsItsProgressAndItsEnd)
{
    FirmwareTestServer server;
    ASSERT_TRUE(server.listen());
    // Enough packets for the percent to rise in many steps.
    QByteArray image(8 * 1024, '\0');
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    serveFirmwareList(server, {{QStringLiteral("quessa.bin"), image, QStringLiteral("2024-05-20")}});
    useFirmwareServer(server);
    Walk w(scheduler, GetParam());
    Journey &j = w.journey();
    j.shell().showHiddenDevices();
    auto *mouse = qobject_cast<EmulatedQuessaMouse *>(j.plug(QStringLiteral("quessa-mouse")));
    ASSERT_NE(mouse, nullptr);
    mouse->version = QByteArray::fromHex("01020005");
    if (GetParam().width() > 1024)
        ASSERT_TRUE(w.switchLanguage(QStringLiteral("zh-Hans")));
    ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_QuessaMouse));
    w.idle();
    QWidget *firmware = j.shell().home()->configView->upgradeBtn;
    ASSERT_TRUE(firmware && firmware->isVisible()) << "the card shows no firmware button";
    ASSERT_TRUE(w.click(firmware));
    auto *page = qobject_cast<QuessaMouseUpdateVC *>(j.page());
    ASSERT_TRUE(w.waitFor([&] { return (page = qobject_cast<QuessaMouseUpdateVC *>(j.page())) && page->rows().size() == 1; }, 10000))
        << "the firmware page lists no firmware";
    w.idle();
    // "Choose a local file": its file dialog closed again with Escape, the
    // link looks as it did before, the pointer away both times (inside its
    // edge: the focus mark it may show again lies on its edge).
    {
        SCOPED_TRACE("the local file's dialog");
        QWidget *local = page->localFileBtn;
        ASSERT_TRUE(w.hover(page->titleLb));
        w.idle();
        const QImage looked = w.screen();
        ASSERT_TRUE(w.click(local));
        QPointer<QFileDialog> dialog;
        ASSERT_TRUE(w.waitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(top); d && d->isVisible())
                    dialog = d;
            return dialog && dialog->isActiveWindow();
        })) << "the link opened no file dialog that takes the keyboard";
        // The press closes it: its release may reach another window.
        XInput::key(XK_Escape);
        ASSERT_TRUE(w.waitFor([&] { return !dialog || !dialog->isVisible(); })) << "Escape left the file dialog open";
        // Without a window manager nothing gives the main window the
        // keyboard back: the user clicks into it (the menu bar's empty end).
        QMainWindow *window = j.shell().window();
        if (!w.windowManager() && !window->isActiveWindow())
            ASSERT_TRUE(w.click(window->menuBar(), QPoint(window->menuBar()->width() - 4, window->menuBar()->height() / 2)));
        ASSERT_TRUE(w.waitFor([&] { return window->isActiveWindow(); }))
            << "the main window did not take the keyboard again";
        ASSERT_TRUE(w.hover(page->titleLb));
        w.idle();
        const QRect inner = QRect(local->mapToGlobal(QPoint(0, 0)), local->size()).adjusted(3, 3, -3, -3);
        if (walkStepRuns(WalkMends::linkLookAfterDialog, "the link's look after its dialog"))
            EXPECT_TRUE(w.looksAsBefore(looked, inner, QStringLiteral("the link after its dialog")));
    }
    mouse->version = QByteArray::fromHex("01030000");
    // A mouse on its cable answers a packet a millisecond or more after it
    // went out (its report interval). An emulator that answers at the same
    // instant runs the whole write inside one turn of the event loop: the
    // button's words change with each block, but the window system is
    // never given a turn to draw them between the first and the last.
    mouse->setLatency(1);
    std::optional<std::pair<bool, QString>> ended;
    QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, page,
                     [&ended](bool ok, const QString &m) { ended = std::pair{ok, m}; });
    ASSERT_TRUE(w.click(page->updateBtn));
    // The write: each new percent the button shows is drawn there, and
    // the percents rise.
    const auto percent = [&]() -> int {
        const QString t = page->updateBtn->textField->text();
        const qsizetype sign = t.lastIndexOf(u'%');
        if (sign < 0)
            return -1;
        qsizetype from = sign;
        while (from > 0 && t.at(from - 1).isDigit())
            --from;
        return t.mid(from, sign - from).toInt();
    };
    QList<int> drawnPercents;
    QImage before = w.screen();
    // The download, until the write shows its first percent.
    ASSERT_TRUE(w.waitFor([&] { return !page->isUpdating() || percent() >= 0; }, 10000))
        << "the update showed no percent";
    // Then the write, in small steps of the clock: each new percent the
    // button shows is looked for on the screen.
    int shown = -1;
    for (int step = 0; step < 40000 && page->isUpdating(); ++step) {
        const int now = percent();
        if (now >= 0 && now != shown) {
            // Looked for where the words lie: one digit more or less is
            // too little of the whole button to count as drawn there.
            if (w.expectWidgetDrawn(before, page->updateBtn->textField, QColor(), QStringLiteral("the percent %1").arg(now)))
                drawnPercents << now;
            shown = now;
            before = w.screen();
        }
        j.scheduler().advance(5);
        QApplication::processEvents();
    }
    ASSERT_TRUE(w.waitFor([&] { return !page->isUpdating() && ended; }, 20000)) << "the update never ended";
    ASSERT_TRUE(ended->first) << "the update failed: " << ended->second.toStdString();
    const QByteArray written = mouse->flash().mid(
        qsizetype(QuessaMouseDFUManager::defaultBaseAddress - EmulatedQuessaMouse::flashBase), image.size());
    EXPECT_NE(written, QByteArray(image.size(), char(0xFF))) << "nothing was written";
    const std::string seen = [&] {
        QStringList l;
        for (int p : drawnPercents)
            l << QString::number(p);
        return l.join(u' ').toStdString();
    }();
    EXPECT_TRUE(std::is_sorted(drawnPercents.begin(), drawnPercents.end())) << "the percent went back: " << seen;
    if (walkStepRuns(WalkMends::updateProgressShown, "the update's percent drawn rising")) {
        EXPECT_GE(drawnPercents.size(), 3) << "the percent shown did not follow the write: " << seen;
        EXPECT_TRUE(std::any_of(drawnPercents.begin(), drawnPercents.end(), [](int p) { return p > 0 && p < 100; }))
            << "no percent between 0 and 100 was drawn while the write ran: " << seen;
    }
    // Success said on the page, and drawn in its green.
    before = w.screen();
    w.idle();
    ASSERT_TRUE(page->outcomeLb->isVisible()) << "the page says nothing of how the update ended";
    EXPECT_FALSE(Journey::isFailureText(page->outcomeLb->text())) << page->outcomeLb->text().toStdString();
    EXPECT_TRUE(w.expectWidgetDrawn(before, page->outcomeLb, QColor(0x4C, 0xD9, 0x64), QStringLiteral("the success")))
        << page->outcomeLb->text().toStdString();
    forgetServer();
}

INSTANTIATE_TEST_SUITE_P(Sizes, MiceWalk, ::testing::Values(QSize(1024, 640), QSize(1920, 1080)),
                         [](const auto &info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

} // namespace
