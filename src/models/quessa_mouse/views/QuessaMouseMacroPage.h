#pragma once

// The QuessaMouse's macro tab: the three macros kept on the mouse (M1-M3)
// as rows of a card, the editor opened for one of them, and the flows
// around it: the slot list loaded from the mouse, one macro read into the
// editor (a read token drops late results), a save followed by the side
// buttons' bindings moved one at a time (both run by the macro manager to
// their end), rename, delete after a question, import of a macro file.
// Every outcome is told in a toast of 2.5 s.
// All device traffic goes through QuessaMouseMacroDataManager, the one of
// the mouse the page it is on was opened for.
// A load that did not read the slot list whole leaves the list unread:
// the page that holds the tab says so and offers to read it again, and
// until a load reads it a save (its buttons' bindings) or a delete (the
// buttons it resets) or a rename writes nothing; the list is read again
// instead. An import made while it is unread reads it first and writes
// only once that read succeeded (told, nothing written, when it did not). A delete or a rename not taken is told and the rows (and the
// editor's name) show what the mouse holds; one whose outcome is not known
// leaves the list unread.

#include "models/quessa_mouse/QuessaMouseMacroModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/Scheduler.h"

class DeviceHub;
class QLabel;
class QPushButton;
class QuessaMouseMacroDataManager;
class QuessaMouseMacroEditorView;
class QuessaMouseMacroImportDialog;
class QuessaMouseMacroSlotView;
class QuessaMouseMacroToastView;
class QuessaMousePanelView;

class QuessaMouseMacroPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int toastMs = 2500;

    // `hub` null: the mouse of the page `parent` is on (none: the one shown).
    explicit QuessaMouseMacroPage(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    ~QuessaMouseMacroPage() override;

    // Each time the tab is selected, and after a delete, save or import.
    Q_INVOKABLE void reloadMacros();
    // The same; `ended` hears, once the slot list has arrived, whether it
    // was read whole.
    void reloadMacros(std::function<void(bool read)> ended);
    // Whether the last load did not read the slot list whole.
    bool isListUnread() const { return m_listUnread; }
    static QString deleteNotReadText()
    {
        return QStringLiteral("未能读取鼠标的宏列表，未删除；已重新读取，请确认后再删除");
    }
    Q_INVOKABLE void applyLanguage();

    QuessaMousePanelView *listView;
    QLabel *headerTitle;
    QPushButton *importButton;
    QLabel *subtitleLabel;
    QList<QuessaMouseMacroSlotView *> slotViews;
    QuessaMouseMacroEditorView *editorView;
    QuessaMouseMacroImportDialog *importDialog() const;
    QuessaMouseMacroToastView *toast() const;
    QList<QuessaMouseMacro> macros() const { return m_macros; }
    int editorLoadToken() const { return m_token; }
    QuessaMouseMacroDataManager *manager() const;

    void openEditor(int slot);
    void closeEditor();
    void confirmDelete(int slot);
    void importTapped();
    void showToast(const QString &message, bool success);

signals:
    // After each slot list arrives (for tests and the main page).
    void macrosApplied();
    // After a save and its bindings ended: whether all of it took.
    void saveFinished(bool ok);
    // After a delete confirmed (or refused over a slot list not read) or a
    // rename ended: whether the mouse holds the change.
    void deleteFinished(bool ok);
    void renameFinished(bool ok);
    // After an import ended (or was held back over a slot list that could
    // not be read): whether the mouse holds the macro.
    void importFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyMacros(const QList<QuessaMouseMacro> &list);
    void noteActionCount(const QuessaMouseMacro &read, int count);
    QuessaMouseMacro macroOfSlot(int slot) const;
    void saveFromEditor(const QuessaMouseMacro &macro);
    void finishSave(bool bindingsOK, const QuessaMouseMacro &macro);
    void renameFromEditor(const QString &name);
    void deleteConfirmed(const QuessaMouseMacro &macro, int slot);
    void dismissImportDialog();
    void importConfirmed(int slot, const QuessaMouseMacro &macro);
    static void writeImport(QPointer<QuessaMouseMacroPage> self, QuessaMouseMacroDataManager *manager, int slot,
                            const QuessaMouseMacro &macro);

    QPointer<QuessaMouseMacroDataManager> m_manager;
    QPointer<QuessaMouseMacroImportDialog> m_importDialog;
    QPointer<QuessaMouseMacroToastView> m_toast;
    SchedulerTimer m_toastTimer;
    QList<QuessaMouseMacro> m_macros;
    int m_token = 0;
    bool m_listUnread = false;
};
