// The QuessaMouse's macro tab with an emulated mouse holding macros: the
// slot list, the editor of M1 (its read from the mouse), the bind dialog,
// the import dialog and the delete question.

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

#include <QTest>

TEST_P(Screenshots, QuessaMouseMacroPage)
{
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    auto *mouse = static_cast<EmulatedQuessaMouse *>(h->makeDevice(QStringLiteral("quessa-mouse")));
    // M1: Shift+A, 50 ms, a click, a wheel step; bound to forward, run once 3 times.
    mouse->putMacro(1, QByteArray::fromHex("0902020420320304 0A02 0101201E0100 10FF"));
    mouse->macroNames.insert(1, QStringLiteral("Combo"));
    mouse->putMacro(2, QByteArray::fromHex("02062064 0306"));
    mouse->mappings.insert(0x0005, QByteArray::fromHex("10000103"));
    h->plug(mouse);
    h->settle();
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouse));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle();
    QPointer<QuessaMouseMainVC> main = qobject_cast<QuessaMouseMainVC *>(home()->currentChildViewController.data());
    ASSERT_NE(main, nullptr);
    main->selectTab(QuessaMouseMainVC::macroTab);
    h->settle();
    auto *page = qobject_cast<QuessaMouseMacroPage *>(main->macroView);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->macros().size(), 3);
    EXPECT_TRUE(page->macros()[0].exists);
    EXPECT_EQ(page->macros()[0].boundButtons, (QSet<MouseButtonID>{MouseButtonID::forward}));
    save(h->window(), QStringLiteral("quessa-mouse-macro-list"));

    page->openEditor(1);
    h->settle();
    ASSERT_FALSE(page->editorView->isHidden());
    EXPECT_GE(page->editorView->macro.actions.size(), 8);
    save(h->window(), QStringLiteral("quessa-mouse-macro-editor"));

    page->editorView->showBindDialog();
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-macro-bind"));
    page->editorView->dismissBindDialog();
    page->closeEditor();
    h->settle();

    page->importTapped();
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-macro-import"));
    page->importDialog()->cancelTapped();
    h->settle();

    page->confirmDelete(2);
    h->settle();
    auto *question = h->window()->findChild<QuessaMouseConfirmDialog *>();
    ASSERT_NE(question, nullptr);
    save(h->window(), QStringLiteral("quessa-mouse-macro-delete"));
    question->cancelTapped();
    h->settle();
    main->dismiss();
    h->settle();
}
