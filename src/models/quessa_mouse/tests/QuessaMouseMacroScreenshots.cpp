// The QuessaMouse's macro tab with the launcher's emulated mouse and the
// macros it holds: the slot list, the editor of M1 (its read from the
// mouse), the list again with M1 counted, the bind dialog, the import
// dialog and the delete question.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "kit/KTextButtons.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"
#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMouseMacroDialogs.h"
#include "models/quessa_mouse/views/QuessaMouseMacroEditorView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroPage.h"
#include "models/quessa_mouse/views/QuessaMouseMacroRows.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QTest>

TEST_P(Screenshots, QuessaMouseMacroPage)
{
    // The pages have to be registered before the device's configuration is opened below, since the
    // view behind it is then looked up by its class.
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    // The static_cast is not checked at run time, so it holds only while this name makes an
    // EmulatedQuessaMouse.
    auto *mouse = static_cast<EmulatedQuessaMouse *>(h->makeDevice(QStringLiteral("quessa-mouse")));
    h->plug(mouse);
    h->settle();
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouse));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle();
    // The QPointer turns null if the controller is destroyed, where a plain pointer would dangle
    // across the many settle() calls.
    QPointer<QuessaMouseMainVC> main = qobject_cast<QuessaMouseMainVC *>(home()->currentChildViewController.data());
    ASSERT_NE(main, nullptr);
    main->selectTab(QuessaMouseMainVC::macroTab);
    h->settle();
    auto *page = qobject_cast<QuessaMouseMacroPage *>(main->macroView);
    ASSERT_NE(page, nullptr);
    // An assertion, not an expectation, because the lines below index all three entries.
    ASSERT_EQ(page->macros().size(), 3);
    EXPECT_TRUE(page->macros()[0].exists);
    EXPECT_EQ(page->macros()[0].name, QStringLiteral("Copy & paste"));
    EXPECT_EQ(page->macros()[0].boundButtons, (QSet<MouseButtonID>{MouseButtonID::forward}));
    EXPECT_EQ(page->macros()[0].execution, QuessaMouseMacroExecution::once);
    EXPECT_EQ(page->macros()[0].loopCount, 2);
    EXPECT_EQ(page->macros()[1].name, QStringLiteral("Burst fire"));
    EXPECT_TRUE(page->macros()[1].boundButtons.isEmpty());
    EXPECT_FALSE(page->macros()[2].exists);
    save(h->window(), QStringLiteral("quessa-mouse-macro-list"));

    // The page's calls take slot numbers from 1, while macros() and slotViews are indexed from 0:
    // slot 1 is macros()[0], and confirmDelete(2) below asks about macros()[1].
    page->openEditor(1);
    h->settle();
    ASSERT_FALSE(page->editorView->isHidden());
    // Ctrl, C, 50 ms, C, Ctrl, 100 ms, Ctrl, V, 50 ms, V, Ctrl.
    EXPECT_EQ(page->editorView->macro.actions.size(), 11);
    save(h->window(), QStringLiteral("quessa-mouse-macro-editor"));

    page->editorView->showBindDialog();
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-macro-bind"));
    // The dialog is dismissed before the editor, and each close is settled before the next
    // picture, so that no overlay from one step is left in the following image.
    page->editorView->dismissBindDialog();
    page->closeEditor();
    h->settle();
    // Read once, M1's row counts its actions.
    EXPECT_EQ(page->macros()[0].actionCount, 11);
    // The label is built from the localized word plus the count, so the check holds in whatever
    // language the picture is taken.
    EXPECT_EQ(page->slotViews[0]->tagLabel->text(), L(QStringLiteral("已设置")) + QStringLiteral(" · 11"));
    save(h->window(), QStringLiteral("quessa-mouse-macro-list-read"));

    page->importTapped();
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-macro-import"));
    page->importDialog()->cancelTapped();
    h->settle();

    page->confirmDelete(2);
    h->settle();
    // confirmDelete only opens the question. It is found by its type in the window, and cancelling
    // it leaves the macro on the mouse.
    auto *question = h->window()->findChild<QuessaMouseConfirmDialog *>();
    ASSERT_NE(question, nullptr);
    save(h->window(), QStringLiteral("quessa-mouse-macro-delete"));
    question->cancelTapped();
    h->settle();
    main->dismiss();
    h->settle();
}
