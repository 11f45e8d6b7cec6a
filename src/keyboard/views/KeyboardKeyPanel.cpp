/*
 * Runs the key-assignment and macro panels on one set of child controls that are hidden and shown
 * again on each tab change instead of being rebuilt. Both selectors share one list, selectTb, and
 * isSelectOne records which of them it serves, so showCategoryList() or showEntryList() has to run
 * before selectListRow() reads the flag. Macro rows travel as plain indexes and are looked up in
 * sortedRows() at the moment of use. Saving, binding and deleting are left to the model's
 * subclass.
 */
#include "keyboard/views/KeyboardKeyPanel.h"

#include "device/DeviceHub.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyPanelWiring.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "macro/MacroTableView.h"

#include <QApplication>
#include <QLabel>

using namespace KeyPanelRules;

KeyboardKeyPanel::KeyboardKeyPanel(DeviceHub *hub, const KeyboardKeyPanelKind &panelKind, QWidget *parent)
    : QWidget(parent)
    , titleLb(LightRows::makeTitleLabel(this))
    , createBtn(new KTitleButton(this))
    , firstBtn(new KSelectButton(this))
    , secondBtn(new KSelectButton(this))
    , sureBtn(new KTitleButton(this))
    , cancleBtn(new KTitleButton(this))
    , selectTb(new SelectTableView(this))
    , popTb(new PopTableView(this))
    , m_kind(panelKind)
    , m_hub(hub ? hub : DeviceHub::shared())
{
}

void KeyboardKeyPanel::finishBuilding(MacroTableView *macroList)
{
    m_macroList = macroList;
    wireControls(this, macroList, &KeyboardKeyPanel::showCategoryList, &KeyboardKeyPanel::showEntryList,
                 &KeyboardKeyPanel::selectListRow, &KeyboardKeyPanel::macroRowClicked);
    macroList->setAccessibleName(QStringLiteral("macroList"));
    m_pop = popTb;
    // One outside-click filter for the two pop-up lists, removed with the
    // panel.
    qApp->installEventFilter(this);
    // functionType is still key unless the model's constructor changed it, so this first pass
    // normally shows the key controls and does not reach the virtual reloadMacroList().
    reloadForFunctionType();
}

KeyboardKeyPanel::~KeyboardKeyPanel()
{
    qApp->removeEventFilter(this);
    // While the menu is still a child, QWidget's destructor deletes it. Once it has moved to
    // another parent it has to be deleted here, and if that parent went first, m_pop already reads
    // null.
    if (m_pop && m_pop->parent() != this)
        delete m_pop.data();
}

// --- Building -------------------------------------------------------------------------------

void KeyboardKeyPanel::hideAll()
{
    hideControls(titleLb, createBtn, firstBtn, secondBtn, sureBtn, cancleBtn, selectTb, m_macroList, m_pop);
}

void KeyboardKeyPanel::reloadForFunctionType()
{
    // Everything is hidden first, so each case only shows its own controls and a tab without a
    // case ends up blank.
    hideAll();
    switch (functionType) {
    case FunctionType::key:
    case FunctionType::application:
        resetKeyControls(titleLb, firstBtn, secondBtn, sureBtn, cancleBtn);
        break;
    case FunctionType::macro:
        buildMacroPanel();
        break;
    default:
        break;
    }
    layoutPanel();
    installHandlers();
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
}

void KeyboardKeyPanel::installHandlers() { KeyPanelRules::installHandlers(this); }

void KeyboardKeyPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The callback slots are shared, so another panel may have filled them while this one was
    // hidden.
    installHandlers();
}

void KeyboardKeyPanel::resizeEvent(QResizeEvent *) { layoutPanel(); }

void KeyboardKeyPanel::layoutPanel()
{
    layoutControls(size(), titleLb, firstBtn, secondBtn, createBtn, m_macroList);
    layoutSaveCancel();
}

void KeyboardKeyPanel::layoutSaveCancel()
{
    // isHidden() reads the selector's own flag, not whether it is on screen, so the choice also
    // holds before the panel is first shown. isVisible() would be false then and point to firstBtn
    // every time.
    placeSaveAndCancel(secondBtn->isHidden() ? firstBtn : secondBtn, sureBtn, cancleBtn);
}

bool KeyboardKeyPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on qApp, this filter sees events meant for other widgets too. When closeListsOn()
    // returns true the event ends here and its target never gets it.
    if (closeListsOn(watched, event, selectTb, m_pop))
        return true;
    return QWidget::eventFilter(watched, event);
}

void KeyboardKeyPanel::tell(const QString &key)
{
    emit userTold(toast(window(), key));
}

void KeyboardKeyPanel::showDeleteAlert(std::function<void(bool)> confirm)
{
    askDelete(window(), std::move(confirm));
}

// --- Key assignment ----------------------------------------------------------------------------

QString KeyboardKeyPanel::firstText() const { return firstBtn->textField->text(); }

QString KeyboardKeyPanel::secondText() const { return secondBtn->textField->text(); }

void KeyboardKeyPanel::setFirstText(const QString &text) { setSelector(firstBtn, text, true); }

void KeyboardKeyPanel::setSecondText(const QString &text, bool clickable) { setSelector(secondBtn, text, clickable); }

void KeyboardKeyPanel::showCategoryList()
{
    // An open list is left alone together with isSelectOne, so the flag keeps matching the rows on
    // show.
    if (selectTb->isVisible())
        return;
    isSelectOne = true;
    openList(selectTb, firstBtn, width());
    fillCategoryList(selectTb, firstText());
}

void KeyboardKeyPanel::showEntryList()
{
    isSelectOne = false;
    openList(selectTb, secondBtn, width());
    const std::optional<qint64> category = categoryOfTitle(firstText(), m_kind.categories());
    if (!category)
        return; // the list keeps its previous rows
    // The flag lives in the shared KeyClass, where the key picture's tooltips write it too, so it
    // is set again for this category before the rows are made.
    KeyClass::shared().isSymbol = *category == KeyType::symbolKeys;
    selectTb->datas = entryRows(*category, m_kind.layout);
    selectTb->currentValue = secondText();
    selectTb->reloadData();
    scrollToCurrent(selectTb);
}

void KeyboardKeyPanel::selectListRow(int row)
{
    if (row < 0 || row >= selectTb->datas.size())
        return;
    const QString chosen = selectTb->datas.at(row);
    selectTb->hide();
    const PickShown shown = applyPick(firstBtn, secondBtn, chosen, isSelectOne, m_kind.categories());
    // layoutSaveCancel() reads whether secondBtn is hidden, so this has to come before it.
    secondBtn->setVisible(!shown.entryHidden);
    layoutSaveCancel();
    sureBtn->setVisible(shown.saveShown);
}

void KeyboardKeyPanel::cancelKeyAssignment()
{
    cancelKeyControls(titleLb, firstBtn, secondBtn, sureBtn, cancleBtn, selectTb);
}

// --- Macros ------------------------------------------------------------------------------------

void KeyboardKeyPanel::buildMacroPanel()
{
    showMacroControls(titleLb, createBtn);
    m_macroList->show();
    reloadMacroList();
}

void KeyboardKeyPanel::macroRowClicked(bool nameArea, int row, double scrollOffset)
{
    KeyPanelRules::macroRowClicked(nameArea, row, [&] { showMacroMenu(row, scrollOffset); });
}

void KeyboardKeyPanel::showMacroMenu(int row, double scrollOffset)
{
    const QList<MacroDataModel> macros = sortedRows();
    if (!m_pop || row < 0 || row >= macros.size())
        return;
    QWidget *host = window();
    const QPoint listTopRight = m_macroList->mapTo(host, QPoint(m_macroList->width(), 0));
    // The menu is placed in window coordinates, 5 to the right of the list. Row 3 in a list
    // scrolled by 40 gives 3 * 51 - 40 = 113 below the list's top.
    KeyPanelRules::showMacroMenu(m_pop, host,
                                 {listTopRight.x() + 5, listTopRight.y() + int(row * macroMenuRowPitch - scrollOffset)},
                                 m_kind.isBoundToSelectedKey(macros.at(row)), row);
}

void KeyboardKeyPanel::handleMacroAction(int row, int action)
{
    const QList<MacroDataModel> macros = sortedRows();
    if (row < 0 || row >= macros.size())
        return;
    const MacroDataModel macro = macros.at(row);
    switch (action) {
    case 0:
        toggleMacroBinding(macro);
        return;
    case 1:
        KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, false, row, true);
        return;
    case 2:
        // A copy is bound to nothing: no slot either.
        if (const auto error = storeMacroCopy(macro, m_kind.macroKind, true)) {
            tell(*error);
            return;
        }
        reloadMacroList();
        return;
    case 3:
        deleteMacroAt(row);
        return;
    default:
        return;
    }
}
