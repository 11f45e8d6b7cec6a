/*
 * Runs a keyboard's function page: a tab bar above a key panel and a key picture, with a light
 * container, a macro editor and a naming dialog that join the page while used. buildFrame() must
 * run before setupUI(), which fills the widgets it creates. Choosing a tab swaps the content and
 * sets the key reports to suit; naming a new macro leads to the editor, and closing the editor
 * restores the content, the macro list and the reports. Panel and picture are driven through the
 * closures in m_views, and a hosted view's parent tells whether it is on the page.
 */
#include "keyboard/views/KeyboardFunctionPage.h"

#include "device/KData.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardKeyPanel.h"
#include "keyboard/views/KeyboardKeyPicture.h"
#include "keyboard/views/KeyboardMacroNaming.h"
#include "keyboard/views/KeyboardPageHosting.h"
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "macro/MacroDataManager.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

constexpr int kTabWidth = 100;

} // namespace

// The tab bar is made by a function passed in: a virtual call from this constructor would not
// reach a subclass's override.
KeyboardFunctionPage::KeyboardFunctionPage(FunctionTopView *(*makeTabs)(QWidget *parent), MacroDeviceType kind,
                                           QWidget *parent)
    : BaseVC(parent)
    , topView(makeTabs(this))
    , macroKind(kind)
{
}

KeyboardFunctionViews KeyboardFunctionPage::viewsOf(KeyboardKeyPanel *leftPanel, KeyboardKeyPicture *picture,
                                                    QWidget *macroEditor, QWidget *lightView)
{
    KeyboardFunctionViews views;
    views.panel = leftPanel;
    views.picture = picture;
    views.macroEditor = macroEditor;
    views.lightView = lightView;
    // Both are the page's children: they live as long as the page.
    views.showPanel = [leftPanel](FunctionType type) {
        leftPanel->functionType = type;
        leftPanel->reloadForFunctionType();
    };
    views.showPicture = [picture](FunctionType type) {
        picture->functionType = type;
        picture->updateForFunctionType();
    };
    views.macroRows = [leftPanel] { return leftPanel->sortedRows(); };
    views.reloadMacroList = [leftPanel] { leftPanel->reloadMacroList(); };
    return views;
}

void KeyboardFunctionPage::buildFrame(KeyboardKeyPanel *leftPanel, KeyboardKeyPicture *picture,
                                      QWidget *macroEditor, QWidget *lightView)
{
    buildFrame(viewsOf(leftPanel, picture, macroEditor, lightView));
}

void KeyboardFunctionPage::buildFrame(const KeyboardFunctionViews &views)
{
    m_views = views;
    m_editor = views.macroEditor;
    m_light = views.lightView;
    QWidget *leftPanel = views.panel;
    QWidget *picture = views.picture;
    QWidget *macroEditor = views.macroEditor;
    QWidget *lightView = views.lightView;
    backBtn = new KBackTextImgButton(this);
    titleLb = KeyboardPageHosting::makeTitleLabel(QStringLiteral("当前配置"), this);
    titleDetailLb = KeyboardPageHosting::makeTitleLabel(QString(), this);
    m_reading = new ReadingNote(this);
    m_reading->place = [this](const QSize &) {
        return QPoint(m_views.picture ? m_views.picture->x() : 0, versionLabelTop());
    };
    m_reading->onFailed = [this] { tellReadFailed(); };
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    topView->setObjectName(QStringLiteral("topView"));
    leftPanel->setObjectName(QStringLiteral("leftView"));
    picture->setObjectName(QStringLiteral("dwonView"));
    lightView->setObjectName(QStringLiteral("lightView"));
    macroEditor->setObjectName(QStringLiteral("macroCreateView"));
    backBtn->setObjectName(QStringLiteral("backBtn"));
    picture->stackUnder(leftPanel);
    QPointer<KeyboardFunctionPage> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->back();
    };
    // The editor and the light container are on the page only while used.
    macroEditor->hide();
    lightView->hide();
    setTabOrder(backBtn, topView);
}

// Qt deletes the page's remaining children itself. A view taken off the page no longer has it as
// parent and would leak, so just those are deleted here.
KeyboardFunctionPage::~KeyboardFunctionPage()
{
    // Views kept off the page while unused are this page's to delete.
    for (QWidget *w : {m_editor, m_light, static_cast<QWidget *>(m_dialog)})
        if (w && w->parent() != this)
            delete w;
}

void KeyboardFunctionPage::back() { dismiss(); }

void KeyboardFunctionPage::tellReadFailed()
{
    if (isVisible())
        Hud::shared()->showToast(L(readFailedText()), this);
}

// Parentage is the record of an open editor: openEditor() makes it the page's child and
// closeEditor() takes it off.
bool KeyboardFunctionPage::isEditingMacro() const { return m_editor && m_editor->parent() == this; }

CreateNewConfigView *KeyboardFunctionPage::namingDialog() const
{
    return KeyboardMacroNaming::isOpen(this, m_dialog) ? m_dialog : nullptr;
}

// --- Building ----------------------------------------------------------------------

void KeyboardFunctionPage::setupUI()
{
    titleLb->setText(L(QStringLiteral("当前配置")) + QStringLiteral(": "));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->applyEnabled();
    topView->retranslate();
    layoutViews();
    resetLeftPanel(FunctionType::key);
    showPicture(FunctionType::key);
}

void KeyboardFunctionPage::resetLeftPanel(FunctionType type) { m_views.showPanel(type); }

void KeyboardFunctionPage::showPicture(FunctionType type) { m_views.showPicture(type); }

// Centres the tab bar and returns the first free y below it. With five tabs, a content width of
// 420 and a page 1200 wide, the bar is max(420, 500) = 500 wide at x = 350; with tabTop 20 it ends
// at 106. The + 1 is needed because QRect::bottom() is the last row inside the rectangle.
int KeyboardFunctionPage::layoutFrame(int tabTop)
{
    backBtn->setGeometry(0, 0, 80, 80);
    const int tabs = qMax(topView->contentWidth(), kTabWidth * int(topView->tabs().size()));
    topView->setGeometry((width() - tabs) / 2, tabTop, tabs, 86);
    return topView->geometry().bottom() + 1;
}

void KeyboardFunctionPage::layoutHostedViews(int lightTop, int lightBottomMargin)
{
    // Off the page the container has no place here, so it gets its geometry once it is a child
    // again. The height stops at 0 on a page too short for it.
    if (m_light->parent() == this)
        m_light->setGeometry(0, lightTop, width(), qMax(0, height() - lightTop - lightBottomMargin));
    KeyboardPageHosting::fitOnPage(this, {m_editor, m_dialog});
}

void KeyboardFunctionPage::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
    showVersionWhereNoneShows();
}

void KeyboardFunctionPage::showVersionWhereNoneShows()
{
    // Opened over a larger page (a large window, the page centred in it),
    // the page under it shows the version in the window's corner: this
    // page shows none of its own beside it.
    const BaseVC *under = nullptr; // the outermost page, in the window's corner
    // The loop does not stop at the first page found, so the outermost one wins. Being larger in
    // one dimension is enough: a 1000 x 700 page over a 1000 x 900 one hides its version, while
    // over a page of its own size, or with none under it, it shows it.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *page = qobject_cast<BaseVC *>(p))
            under = page;
    verison->setVisible(!under || (under->width() <= width() && under->height() <= height()));
}

void KeyboardFunctionPage::setContentHidden(bool hidden)
{
    KeyboardPageHosting::setContentHidden(this, hidden, topView, backBtn);
    // The version is no content: it shows whichever tab is shown.
    showVersionWhereNoneShows();
}

void KeyboardFunctionPage::detachLightView() { KeyboardPageHosting::takeOff(this, m_light); }

// --- Showing ---------------------------------------------------------------------------

void KeyboardFunctionPage::installHandlers()
{
    KeyboardPageHosting::installPageHandlers(this, &KeyboardFunctionPage::handleTabSelection);
}

void KeyboardFunctionPage::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    showVersionWhereNoneShows();
    // Spontaneous events come from the window system, such as a minimised window being restored.
    // Going on would put the panel back to the key tab and read the keyboard again.
    if (event->spontaneous())
        return;
    pageAppearing();
    resetLeftPanel(FunctionType::key);
    KSaveKeyData::shared().datas.clear();
    readFromKeyboard();
}

void KeyboardFunctionPage::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (frameOptions.reportsOffWhenHidden && !event->spontaneous())
        sendKeyReports(false);
}

// --- Tabs ----------------------------------------------------------------------------------

void KeyboardFunctionPage::handleTabSelection(FunctionType type)
{
    if (type == FunctionType::light) {
        // Choosing the light tab again changes nothing, except for pages that keep their titles on
        // it, which go through the whole switch each time.
        if (m_selected == FunctionType::light && !frameOptions.titlesOnLightTab)
            return;
        m_selected = FunctionType::light;
        // Only the tab bar, the back button and the container stay.
        setContentHidden(true);
        // setParent() comes before layoutViews() because layoutHostedViews() places the container
        // only when it is the page's child. It also hides the widget, so show() has to follow.
        m_light->setParent(this);
        layoutViews();
        reloadLightView();
        m_light->show();
        m_light->raise();
        if (frameOptions.titlesOnLightTab) {
            titleLb->show();
            titleDetailLb->show();
        }
        if (!m_reshowing)
            sendKeyReports(false);
        return;
    }
    m_selected = type;
    if (frameOptions.resumeKeyHandlingOnTab)
        KSaveKeyData::shared().isStopDealKey = false;
    // The container was raised over the page, so it leaves before the content returns. The
    // application tab has no panel of its own: it uses the key panel, while the picture still gets
    // the application type.
    detachLightView();
    resetLeftPanel(type == FunctionType::application ? FunctionType::key : type);
    setContentHidden(false);
    titleLb->setVisible(type != FunctionType::volume);
    titleDetailLb->setVisible(type != FunctionType::volume);
    showPicture(type);
    if (!m_reshowing)
        keyReportsForTab(type);
}

void KeyboardFunctionPage::showTabAgain(FunctionType tab)
{
    // Pretending the key tab was selected gets a repeated light tab past the early return in
    // handleTabSelection(). For the key tab itself no switch is made here.
    m_selected = FunctionType::key;
    topView->select(tab);
    // The key reports stay as the tab left them.
    m_reshowing = true;
    if (tab != FunctionType::key)
        handleTabSelection(tab);
    m_reshowing = false;
}

void KeyboardFunctionPage::keyReportsForTab(FunctionType type)
{
    sendKeyReports(type == FunctionType::key || type == FunctionType::macro);
}

// --- Macros ----------------------------------------------------------------------------------

void KeyboardFunctionPage::handleMacroAction(bool create, int index, bool rename)
{
    KeyboardMacroNaming::routeAction(m_views.macroRows(), create, index, rename,
                                     KeyboardMacroNaming::pageRoutes(this, &KeyboardFunctionPage::openNamingDialog,
                                                                     &KeyboardFunctionPage::openEditor,
                                                                     [this] { sendKeyReports(false); }));
}

void KeyboardFunctionPage::openNamingDialog(bool rename, const QString &name)
{
    // The record is copied now and captured by value, so the rename still has the old one when the
    // dialog ends, even if the list has changed. Without a match `old` keeps an empty name and the
    // rename is dropped; among duplicate names the last match is used.
    MacroDataModel old;
    if (rename)
        for (const MacroDataModel &m : MacroDataManager::shared().macros(macroKind))
            if (m.name == name)
                old = m;
    KeyboardMacroNaming::openOnPage(this, m_dialog, rename, name, macroKind, [this, old](const QString &given, bool renamed) {
        if (!renamed)
            return handleNewMacroName(given);
        if (!given.isEmpty() && !old.name.isEmpty())
            renameMacro(old, given);
    });
    m_dialog->inputTf->setFocus();
}

void KeyboardFunctionPage::handleNewMacroName(const QString &name)
{
    // An empty name opens no editor, so handleMacroEditorClosed() will not come to turn the
    // reports back on; it has to happen here.
    if (name.isEmpty()) {
        sendKeyReports(true);
        return;
    }
    // A new macro starts from the model's defaults: 30 ms gaps, one run,
    // on the computer only.
    MacroDataModel created;
    created.name = name;
    setContentHidden(true);
    // Key reports stay off until the editor closes.
    openEditor(created);
}

void KeyboardFunctionPage::openEditor(const MacroDataModel &macro)
{
    // Changing the parent hides the widget, so the order matters: parent, then geometry in the
    // page's coordinates, then the macro, and show() last so that the editor appears already
    // filled.
    m_editor->setParent(this);
    m_editor->setGeometry(rect());
    loadIntoEditor(macro);
    m_editor->show();
    m_editor->raise();
    if (frameOptions.focusEditor)
        m_editor->setFocus(Qt::OtherFocusReason);
}

void KeyboardFunctionPage::closeEditor()
{
    // Off the page: a closed editor takes no clicks meant for the views
    // below it.
    KeyboardPageHosting::takeOff(this, m_editor);
}

void KeyboardFunctionPage::restoreContent() { setContentHidden(false); }

void KeyboardFunctionPage::handleMacroEditorClosed()
{
    // The editor goes first so that it no longer covers the content being restored. The list is
    // reloaded to pick up what was edited, and the reports kept off during editing are switched on
    // last.
    closeEditor();
    restoreContent();
    m_views.reloadMacroList();
    sendKeyReports(true);
}

void KeyboardFunctionPage::keyPressEvent(QKeyEvent *event)
{
    // Escape is used up only while the dialog is open; namingDialog() is null otherwise, even if
    // m_dialog is set, and the key goes on to BaseVC.
    if (event->key() == Qt::Key_Escape && namingDialog()) {
        m_dialog->cancel();
        return;
    }
    BaseVC::keyPressEvent(event);
}
