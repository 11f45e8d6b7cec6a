/*
 * Shows the mouse's macro slots as rows, opens an editor in place of the list, and passes saves,
 * renames, deletes and imports to the data manager. The manager answers through callbacks that may
 * outlive the page, so they hold it by QPointer and some report a failure by another way once it
 * is gone. m_macros is the list last applied, with slot n at index n - 1, and m_listUnread tells
 * whether the last load failed to read it. Rename, delete and import are held back while the list
 * is unread. m_token changes when the editor opens or closes, so that a late read of macro
 * contents is dropped.
 */
#include "models/quessa_mouse/views/QuessaMouseMacroPage.h"

#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"
#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMouseMacroDialogs.h"
#include "models/quessa_mouse/views/QuessaMouseMacroEditorView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroRows.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QLabel>
#include <QPushButton>

#define debugLog() qCDebug(lcTallowin).noquote()

namespace {

QString quessaPageText(const char *key, const QString &arg)
{
    // The template is translated before the argument goes in, because the lookup needs the text
    // with its "%1" still in place.
    return L(QString::fromUtf8(key)).arg(arg);
}

} // namespace

namespace {

// A hub passed in decides the manager; without one it comes from the device store found through
// the parent. The methods that use the manager check it for null first.
QuessaMouseMacroDataManager *quessaMacroManagerFor(DeviceHub *hub, QWidget *parent)
{
    if (hub)
        return QuessaMouseMacroDataManager::of(hub);
    QuessaMouseDeviceStore *store = QuessaMouseDeviceStore::forPage(parent);
    return QuessaMouseMacroDataManager::of(store ? store->engine() : nullptr);
}

} // namespace

QuessaMouseMacroPage::QuessaMouseMacroPage(DeviceHub *hub, QWidget *parent)
    : QWidget(parent), m_manager(quessaMacroManagerFor(hub, parent))
{
    setObjectName(QStringLiteral("QuessaMouseMacroPage"));
    listView = new QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262525"), 16, this);
    headerTitle = makeQuessaMouseLabel(QString(), 14, QStringLiteral("#D1D1D1"), QFont::Medium, listView);
    importButton = QuessaMousePageLook::button(listView, QString(), 13, QStringLiteral("#D2D2D2"), QStringLiteral("#282828"), 8);
    connect(importButton, &QPushButton::clicked, this, [this] { importTapped(); });
    subtitleLabel = makeQuessaMouseLabel(QString(), 12, QStringLiteral("#898989"), QFont::Normal, listView);
    QPointer<QuessaMouseMacroPage> self(this);
    for (int slot = 1; slot <= QuessaMouseMacroLimits::slotCount; ++slot) {
        auto *row = new QuessaMouseMacroSlotView(slot, listView);
        // slot is captured by value and starts at 1, while the row's place in slotViews is slot -
        // 1.
        row->onClick = [self, slot] {
            if (self)
                self->openEditor(slot);
        };
        row->onDelete = [self, slot] {
            if (self)
                self->confirmDelete(slot);
        };
        slotViews << row;
    }
    editorView = new QuessaMouseMacroEditorView(this);
    editorView->hide();
    editorView->onCancel = [self] {
        if (self)
            self->closeEditor();
    };
    editorView->onSave = [self](const QuessaMouseMacro &m) {
        if (self)
            self->saveFromEditor(m);
    };
    editorView->onRename = [self](const QString &name) {
        if (self)
            self->renameFromEditor(name);
    };
    m_toastTimer.setSingleShot(true);
    // Clears m_toast as well as deleting the view, so that resizeEvent() and openEditor() do not
    // touch a toast that has run out.
    m_toastTimer.setCallback([self] {
        if (self && self->m_toast) {
            self->m_toast->hide();
            self->m_toast->deleteLater();
            self->m_toast = nullptr;
        }
    });
    // Tab goes from the import button down the rows in order. This indexes the first three rows
    // directly, so slotCount must not fall below 3.
    setTabOrder(importButton, slotViews[0]);
    setTabOrder(slotViews[0], slotViews[1]);
    setTabOrder(slotViews[1], slotViews[2]);
    // Has to follow the creation of all child views: it sets their texts and, through
    // applyMacros(), gives the rows their first content.
    applyLanguage();
}

QuessaMouseMacroPage::~QuessaMouseMacroPage() = default;

QuessaMouseMacroImportDialog *QuessaMouseMacroPage::importDialog() const { return m_importDialog; }
QuessaMouseMacroToastView *QuessaMouseMacroPage::toast() const { return m_toast; }
QuessaMouseMacroDataManager *QuessaMouseMacroPage::manager() const { return m_manager; }

void QuessaMouseMacroPage::resizeEvent(QResizeEvent *)
{
    // The panel keeps its 470 by 400 size and is centred across the page; the positions below are
    // relative to it.
    listView->setGeometry((width() - 470) / 2, 0, 470, 400);
    headerTitle->setGeometry(24, 16, 300, 28);
    importButton->setGeometry(470 - 22 - 58, 16, 58, 28);
    subtitleLabel->setGeometry(24, 16 + 28 + 8, 420, 18);
    // Adds up the margin, header, gap, subtitle and gap to 86. With rows 56 high and 10 apart, the
    // first three start at 86, 152 and 218.
    int y = 16 + 28 + 8 + 18 + 16;
    for (QuessaMouseMacroSlotView *row : slotViews) {
        row->setGeometry(16, y, 470 - 32, 56);
        y += 56 + 10;
    }
    editorView->setGeometry(rect());
    // Uses the same place as showToast(), so a toast on show stays centred when the page changes
    // width.
    if (m_toast)
        m_toast->move((width() - m_toast->width()) / 2, 12);
}

// A page that is hidden ends the editor's transient modes, but the editor stays open with its
// macro.
void QuessaMouseMacroPage::hideEvent(QHideEvent *event)
{
    editorView->endTransientModes();
    QWidget::hideEvent(event);
}

// Sets the page's texts again and configures the rows anew from m_macros. No read is started, yet
// macrosApplied is emitted, so a listener cannot take that signal as proof of fresh data.
void QuessaMouseMacroPage::applyLanguage()
{
    headerTitle->setText(L(QStringLiteral("宏")));
    importButton->setText(L(QStringLiteral("导入")));
    importButton->setAccessibleName(importButton->text());
    subtitleLabel->setText(L(QStringLiteral("一键执行多组按键组合指令")));
    editorView->reloadTexts();
    if (m_importDialog)
        m_importDialog->retranslate();
    applyMacros(m_macros);
}

void QuessaMouseMacroPage::reloadMacros() { reloadMacros({}); }

// Calls ended with whether the slot list was really read. Without a manager that is false and
// happens before this returns. The call is made even if the page has gone in the meantime, which
// importConfirmed() depends on to finish its work.
void QuessaMouseMacroPage::reloadMacros(std::function<void(bool read)> ended)
{
    if (!m_manager) {
        if (ended)
            ended(false);
        return;
    }
    QPointer<QuessaMouseMacroPage> self(this);
    QPointer<QuessaMouseMacroDataManager> manager(m_manager);
    m_manager->loadMacros([self, manager, ended](const QList<QuessaMouseMacro> &list) {
        const bool read = manager && manager->slotsRead();
        if (self) {
            // The rows show the list handed over even if the read failed; the flag is what then
            // holds back writes based on it.
            self->m_listUnread = !read;
            self->applyMacros(list);
        }
        if (ended)
            ended(read);
    });
    m_manager->readMacroSpace();
    m_manager->readMacroIDList();
}

void QuessaMouseMacroPage::applyMacros(const QList<QuessaMouseMacro> &list)
{
    m_macros = list;
    // A list shorter than the rows leaves the rest as empty slots, so old contents do not stay
    // visible there.
    for (int i = 0; i < slotViews.size(); ++i)
        slotViews[i]->configure(i < m_macros.size() ? m_macros.at(i) : QuessaMouseMacro::empty(i + 1));
    emit macrosApplied();
}

// Slots count from 1. One outside the list gives an empty macro with that number instead of
// reading past the end.
QuessaMouseMacro QuessaMouseMacroPage::macroOfSlot(int slot) const
{
    if (slot >= 1 && slot <= m_macros.size())
        return m_macros.at(slot - 1);
    return QuessaMouseMacro::empty(slot);
}

// Opens in two steps: the macro known from the list is shown at once in a loading state, and its
// actions follow when the mouse has been read.
void QuessaMouseMacroPage::openEditor(int slot)
{
    const QuessaMouseMacro macro = macroOfSlot(slot);
    // Marks this opening. If M1 opens with token 5 and is closed, m_token becomes 6, and the
    // answer still carrying 5 is thrown away.
    const int token = ++m_token;
    debugLog() << QStringLiteral("Quessa 打开宏编辑页 M%1（id=%2）token=%3").arg(slot).arg(macro.deviceID()).arg(token);
    editorView->load(macro);
    editorView->isLoadingContent = true;
    editorView->emptyHint->setText(L(QStringLiteral("读取中…")));
    editorView->refreshTotals();
    editorView->show();
    editorView->raise();
    listView->hide();
    // The editor was just raised over everything, so a toast still on show has to be lifted above
    // it again.
    if (m_toast)
        m_toast->raise();
    if (!m_manager)
        return;
    QPointer<QuessaMouseMacroPage> self(this);
    m_manager->readMacroEvents(macro.deviceID(), [self, macro, token](const QByteArray &events) {
        // Works on a copy that keeps the slot, name and id from the list and takes the actions
        // from the events.
        QuessaMouseMacro decoded = macro;
        decodeQuessaMouseMacroEvents(events, decoded);
        // With no events the count from the list is dropped too, so the editor does not show a
        // number of actions it has none of.
        if (events.isEmpty()) {
            decoded.actions.clear();
            decoded.actionCount = 0;
        } else if (self) {
            // Done before the token is checked: the count is right for the row even if the editor
            // has moved on to another macro.
            self->noteActionCount(macro, decoded.actionCount);
        }
        Scheduler::instance()->schedule(0, [self, decoded, token] {
            if (!self)
                return;
            // isHidden() is true only for a view hidden itself, so an editor left open on a page
            // that is out of sight still gets its contents.
            if (self->m_token == token && !self->editorView->isHidden()) {
                self->editorView->isLoadingContent = false;
                self->editorView->emptyHint->setText(L(QStringLiteral("点击 开始录制 / 手动添加 宏")));
                self->editorView->refreshTotals();
                self->editorView->load(decoded);
            } else {
                debugLog() << QStringLiteral("Quessa 丢弃过期的宏读取结果（token=%1，当前=%2）").arg(token).arg(self->m_token);
            }
        }, self);
    });
}

void QuessaMouseMacroPage::noteActionCount(const QuessaMouseMacro &read, int count)
{
    // The row of the macro just read shows its count from now on.
    const int i = read.slot - 1;
    // The list may have been loaded again while the events were read. Comparing the device id
    // keeps the count off a different macro that now holds the slot.
    if (i < 0 || i >= m_macros.size() || i >= slotViews.size() || m_macros.at(i).deviceID() != read.deviceID())
        return;
    m_macros[i].actionCount = count;
    slotViews[i]->configure(m_macros.at(i));
}

void QuessaMouseMacroPage::closeEditor()
{
    // Makes a read still under way stale, so its answer cannot fill the editor after it was
    // closed.
    ++m_token;
    editorView->endTransientModes();
    editorView->dismissBindDialog();
    editorView->isLoadingContent = false;
    // Slot 0 belongs to no row, as slots start at 1, so the closed editor no longer stands for a
    // real macro.
    editorView->load(QuessaMouseMacro::empty(0));
    editorView->hide();
    listView->show();
}

// Sends the edited macro together with the one the list holds for that slot. The editor stays open
// for every outcome but a full save, so the user can try again with the change intact. Each path
// that still has a page emits saveFinished once.
void QuessaMouseMacroPage::saveFromEditor(const QuessaMouseMacro &macro)
{
    if (!m_manager) {
        showToast(L(QuessaMouseMacroDataManager::saveFailedText()), false);
        emit saveFinished(false);
        return;
    }
    // The save and the bindings after it belong to the manager: leaving the
    // page while they are out neither stops them nor loses their failure.
    using Outcome = QuessaMouseMacroDataManager::SaveOutcome;
    QPointer<QuessaMouseMacroPage> self(this);
    m_manager->saveWithBindings(macro, macroOfSlot(macro.slot), [self, macro](Outcome outcome) {
        if (!self)
            return;
        if (outcome == Outcome::notRead) {
            // The list is read again; the editor keeps the change.
            self->showToast(L(QuessaMouseMacroDataManager::notReadText()), false);
            self->reloadMacros();
            emit self->saveFinished(false);
            return;
        }
        if (outcome == Outcome::unanswered) {
            // Whether the mouse holds it is not known: the list is read
            // again and stays unread until the macro is read.
            self->showToast(L(QuessaMouseMacroDataManager::unansweredText()), false);
            self->reloadMacros();
            emit self->saveFinished(false);
            return;
        }
        if (outcome == Outcome::gone) {
            // The mouse went: the editor keeps the change, and the list what
            // the mouse was last read to hold (it is read again when back).
            self->showToast(L(QuessaMouseReply::mouseGoneText()), false);
            emit self->saveFinished(false);
            return;
        }
        if (outcome == Outcome::saveFailed) {
            self->showToast(L(QuessaMouseMacroDataManager::saveFailedText()), false);
            // The editor keeps the change; the list shows what the mouse
            // holds (its old macro put back).
            self->reloadMacros();
            emit self->saveFinished(false);
            return;
        }
        // The failures that end the save were handled above. Of what remains only saved counts as
        // success; anything else is reported as a problem with the bindings.
        self->finishSave(outcome == Outcome::saved, macro);
    }, this);
}

// Closes the editor only when the bindings took as well. Otherwise it stays open under a failure
// toast.
void QuessaMouseMacroPage::finishSave(bool bindingsOK, const QuessaMouseMacro &macro)
{
    if (bindingsOK) {
        showToast(quessaPageText("已成功保存至 M%1", QString::number(macro.slot)), true);
        ++m_token;
        editorView->endTransientModes();
        editorView->dismissBindDialog();
        editorView->load(QuessaMouseMacro::empty(0));
        editorView->hide();
        listView->show();
    } else {
        showToast(L(QuessaMouseMacroDataManager::bindingsFailedText()), false);
    }
    // The list is read again in both cases, and saveFinished is emitted without waiting for that
    // read to end.
    reloadMacros();
    emit saveFinished(bindingsOK);
}

void QuessaMouseMacroPage::renameFromEditor(const QString &name)
{
    if (!m_manager)
        return;
    // A copy, because the editor may hold another macro when the answer comes. The callbacks
    // compare its device id with the editor's before they touch the editor.
    const QuessaMouseMacro current = editorView->macro;
    QPointer<QuessaMouseMacroPage> self(this);
    // The editor and the rows show the name the slot list read once a
    // rename did not take.
    const auto showHeld = [self, current] {
        if (!self)
            return;
        self->reloadMacros([self, current](bool) {
            if (!self || self->editorView->isHidden() || self->editorView->macro.deviceID() != current.deviceID())
                return;
            // Only the name is put back. Loading the whole macro here would replace actions the
            // user has changed but not saved.
            self->editorView->macro.name = self->macroOfSlot(current.slot).name;
            self->editorView->reloadTexts();
        });
    };
    // Named over a slot list not read, nothing is written; it is read again.
    if (m_listUnread || !m_manager->slotsRead()) {
        showToast(L(QuessaMouseMacroDataManager::renameNotReadText()), false);
        showHeld();
        emit renameFinished(false);
        return;
    }
    using Outcome = QuessaMouseMacroDataManager::WriteOutcome;
    m_manager->renameMacro(current.deviceID(), name, [self, current, name, showHeld](Outcome outcome) {
        // Chosen before the page is checked, since the text is needed either way: as a toast here,
        // or through tellFailedLate() when the page is gone. A rename that worked after the page
        // went is not reported.
        const QString failed = outcome == Outcome::unanswered ? QuessaMouseMacroDataManager::renameUnansweredText()
                               : outcome == Outcome::notRead  ? QuessaMouseMacroDataManager::renameNotReadText()
                               : outcome == Outcome::gone     ? QuessaMouseReply::mouseGoneText()
                                                              : QuessaMouseMacroDataManager::renameFailedText();
        if (!self) {
            if (outcome != Outcome::done)
                QuessaMouseMacroDataManager::tellFailedLate(failed);
            return;
        }
        if (outcome == Outcome::gone) {
            // The editor and the rows show the name the mouse was last read
            // to hold; nothing is read from a mouse that went.
            self->showToast(L(failed), false);
            // Skipped if the editor was closed or shows another macro by now, so that macro keeps
            // its own name.
            if (!self->editorView->isHidden() && self->editorView->macro.deviceID() == current.deviceID()) {
                self->editorView->macro.name = self->macroOfSlot(current.slot).name;
                self->editorView->reloadTexts();
            }
            emit self->renameFinished(false);
            return;
        }
        if (outcome != Outcome::done) {
            self->showToast(L(failed), false);
            showHeld();
            emit self->renameFinished(false);
            return;
        }
        self->showToast(quessaPageText("已重命名为 %1", name), true);
        // After a success the name is changed in m_macros and the rows are set from there, without
        // reading the mouse again.
        if (current.slot >= 1 && current.slot <= self->m_macros.size())
            self->m_macros[current.slot - 1].name = name;
        self->applyMacros(self->m_macros);
        emit self->renameFinished(true);
    });
}

void QuessaMouseMacroPage::confirmDelete(int slot)
{
    // The buttons a delete gives their own function back are those the
    // slot list read shows: unread, nothing is deleted and it is read again.
    if (m_listUnread || (m_manager && !m_manager->slotsRead())) {
        showToast(L(deleteNotReadText()), false);
        reloadMacros();
        emit deleteFinished(false);
        return;
    }
    const QuessaMouseMacro macro = macroOfSlot(slot);
    // A slot counts as empty only if all three signs agree. A macro whose actions are not loaded
    // has an empty action list but may still exist or have a count, and so can be deleted.
    if (!macro.exists && macro.actions.isEmpty() && macro.actionCount < 1) {
        showToast(L(QStringLiteral("该位置还没有宏")), false);
        return;
    }
    auto *dialog = new QuessaMouseConfirmDialog(L(QStringLiteral("删除宏")), L(QStringLiteral("请谨慎进行操作")),
                                                quessaPageText("确定要删除 M%1 的宏吗？删除后无法恢复", QString::number(slot)));
    QPointer<QuessaMouseMacroPage> self(this);
    // The macro is copied when the dialog opens, so what is deleted is the one the user was asked
    // about, even if the list is loaded again in between.
    dialog->onConfirm = [self, macro, slot] {
        if (self)
            self->deleteConfirmed(macro, slot);
    };
    dialog->present(this);
}

// Runs after the user has agreed. The result goes to a toast, or through tellFailedLate() if the
// page has gone and the delete failed.
void QuessaMouseMacroPage::deleteConfirmed(const QuessaMouseMacro &macro, int slot)
{
    if (!m_manager)
        return;
    using Outcome = QuessaMouseMacroDataManager::WriteOutcome;
    QPointer<QuessaMouseMacroPage> self(this);
    m_manager->deleteMacro(macro, [self, slot](Outcome outcome) {
        const QString failed = outcome == Outcome::unanswered    ? QuessaMouseMacroDataManager::deleteUnansweredText()
                               : outcome == Outcome::notRead     ? deleteNotReadText()
                               : outcome == Outcome::keysRefused ? QuessaMouseMacroDataManager::deleteKeysRefusedText()
                               : outcome == Outcome::keysUnknown ? QuessaMouseMacroDataManager::deleteKeysUnknownText()
                               : outcome == Outcome::gone        ? QuessaMouseReply::mouseGoneText()
                                                                 : QStringLiteral("删除失败，请重试");
        if (!self) {
            if (outcome != Outcome::done)
                QuessaMouseMacroDataManager::tellFailedLate(failed);
            return;
        }
        if (outcome == Outcome::done)
            self->showToast(quessaPageText("已删除 M%1 的宏", QString::number(slot)), true);
        else
            self->showToast(L(failed), false);
        // What the mouse holds is shown (and the list read whole; while
        // whether the delete took is not known, it stays unread). A mouse
        // that went is read again when it is back.
        if (outcome != Outcome::gone)
            self->reloadMacros();
        // True only for done. An unanswered delete counts as failed here even though the mouse may
        // have carried it out.
        emit self->deleteFinished(outcome == Outcome::done);
    });
}

void QuessaMouseMacroPage::importTapped()
{
    // One import dialog at a time: further clicks do nothing until dismissImportDialog() has
    // cleared the pointer.
    if (m_importDialog)
        return;
    auto *dialog = new QuessaMouseMacroImportDialog(this);
    dialog->show();
    dialog->raise();
    m_importDialog = dialog;
    QPointer<QuessaMouseMacroPage> self(this);
    dialog->onCancel = [self] {
        if (self)
            self->dismissImportDialog();
    };
    dialog->onConfirm = [self](int slot, const QuessaMouseMacro &macro) {
        if (self)
            self->importConfirmed(slot, macro);
    };
    dialog->setFocus();
}

void QuessaMouseMacroPage::dismissImportDialog()
{
    if (m_importDialog) {
        m_importDialog->hide();
        // Deletion waits for the event loop because this is called from the dialog's own onCancel
        // and onConfirm, which must return first. Hiding it makes it vanish at once, and the
        // cleared pointer lets a new dialog open right away.
        m_importDialog->deleteLater();
    }
    m_importDialog = nullptr;
}

// Closes the dialog first, then writes at once if the slot list is read, or after a successful
// read if it is not. A failed read ends the import with nothing written.
void QuessaMouseMacroPage::importConfirmed(int slot, const QuessaMouseMacro &macro)
{
    dismissImportDialog();
    if (!m_manager)
        return;
    // Written only over a slot list read from the mouse: while it is unread
    // it is read first, and the macro goes only once that read succeeded.
    if (m_listUnread || !m_manager->slotsRead()) {
        QPointer<QuessaMouseMacroPage> self(this);
        QPointer<QuessaMouseMacroDataManager> manager(m_manager);
        reloadMacros([self, manager, slot, macro](bool read) {
            // Asks for the manager and not the page: an import the user has confirmed goes on
            // after the page is closed.
            if (read && manager)
                return writeImport(self, manager, slot, macro);
            if (!self)
                return QuessaMouseMacroDataManager::tellFailedLate(QuessaMouseMacroDataManager::importNotReadText());
            self->showToast(L(QuessaMouseMacroDataManager::importNotReadText()), false);
            emit self->importFinished(false);
        });
        return;
    }
    writeImport(this, m_manager, slot, macro);
}

// Gets the page and the manager separately, since the page may already be gone while the manager
// still has to do the work. Only self may therefore be used for the page, and only after a check.
void QuessaMouseMacroPage::writeImport(QPointer<QuessaMouseMacroPage> self, QuessaMouseMacroDataManager *manager,
                                       int slot, const QuessaMouseMacro &macro)
{
    using Outcome = QuessaMouseMacroDataManager::SaveOutcome;
    // The import belongs to the manager: it runs to its end whatever
    // becomes of the page, which tells how it ended while it is there.
    manager->importMacro(macro, [self, slot](Outcome outcome) {
        const QString failed = outcome == Outcome::notRead ? QuessaMouseMacroDataManager::importNotReadText()
                               : outcome == Outcome::gone  ? QuessaMouseReply::mouseGoneText()
                                                           : QStringLiteral("导入失败，请检查文件是否正确");
        if (!self) {
            if (outcome != Outcome::saved)
                QuessaMouseMacroDataManager::tellFailedLate(failed);
            return;
        }
        if (outcome == Outcome::saved)
            self->showToast(quessaPageText("已成功导入至 M%1", QString::number(slot)), true);
        else
            self->showToast(L(failed), false);
        // What the mouse holds is shown (the list stays unread while
        // whether it took the macro is not known).
        self->reloadMacros();
        emit self->importFinished(outcome == Outcome::saved);
    });
}

// Shows one toast at a time, a new message replacing the old one at once. The text must already be
// translated, as it is passed on unchanged.
void QuessaMouseMacroPage::showToast(const QString &message, bool success)
{
    if (m_toast) {
        m_toast->hide();
        m_toast->deleteLater();
    }
    // Without this the old toast's time could run out and take the new one down early, because
    // both share the timer and m_toast.
    m_toastTimer.stop();
    auto *toast = new QuessaMouseMacroToastView(message, success, this);
    toast->move((width() - toast->width()) / 2, 12);
    toast->show();
    toast->raise();
    // Stored before the timer starts, as its callback removes whatever m_toast points to.
    m_toast = toast;
    m_toastTimer.start(toastMs);
}
