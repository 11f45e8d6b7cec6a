#pragma once

#include "gamepad/EditedSlotOwner.h"

#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/ControllerMacroWriter.h"
#include "gamepad/views/FunctionTabPage.h"
#include "kit/CreateNewConfigView.h"
#include "macro/ControllerMacroDataModel.h"

#include "device/RecordMacroFunRecord.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ControllerMacroList;
class GamepadDevice;
class ConfigTransferLink;
class ControllerMacroWriter;
class GamePadMacroRecordView;
class KImageView;
class KLineView;
class KTitleBackGroundButton;
class UnknownValueNote;
class KTitleButton;
class KeyImageView;
class ControllerMacroCacheManager;
class PopTableView;
class TabScroll;
class QLabel;

// What the macro tab needs of one controller family: its keys, the key
// pictures, the controller pictures, its macro cache and where the slot
// being edited keeps its macro bind table.
struct ControllerMacroProfile {
    const ControllerKeyCatalogue *keys = nullptr;
    std::function<KeyImageView *(int key, QWidget *parent)> makeKeyView;
    QString frontPicture;
    QString backPicture;
    ControllerMacroCacheManager *cache = nullptr;
    std::function<RecordMacroFunRecord &()> slotTable;
    // Whose slot that table's record holds (none: the page's own).
    std::function<EditedSlotOwner &()> slotOwner;
    // The family's macro editor (the shared recorder when not set); the
    // page hands it the family's cache.
    std::function<GamePadMacroRecordView *(QWidget *parent)> makeEditor;
    // Two macros read from the controller under one name: the later one
    // stands for the name (joinKeys: one row bound to both macros' keys).
    bool laterMacroOfANameWins = false;
    // The macros are read back after an edited macro has been saved.
    bool rereadAfterEdit = false;
    // The macros are read back after a rename has been saved.
    bool rereadAfterRename = false;
    // When set: while changes do not reach the controller (a stored
    // profile) the list shows only the cached macros, and what would
    // change the controller's table is refused with this text (a
    // string-table key) instead of being kept in memory.
    QString notSyncingText;
    // The key map of the slot being edited (one KeyMap code per mapping
    // position, GpMapKey order), for families whose macro page marks the
    // remapped keys: such a key is highlighted and shows the picture of the
    // key it now sends. Not set, or a slot without a key map: no key is
    // marked.
    std::function<std::optional<std::array<quint32, MapKeyRecord::keyCount>>()> slotMapping;
    // What each position of that key map sends by default on a platform, as
    // the family's mapping tab takes it (when not set: the position's own
    // function, A, B, X, Y ... P4), so that both tabs show the same keys
    // remapped.
    std::function<ControllerKeyCatalogue::DefaultKeys(GamepadMode platform)> slotDefaults;
    // A family with its own transport to the controller (the shared
    // controller link when not set); the controller's macro writer owns
    // what it makes. `linkTag` names the kind of link it makes (one macro
    // writer per kind).
    std::function<ConfigTransferLink *(QObject *owner)> makeLink;
    QString linkTag;
    // The owner of the controller's macro reads and writes, for a family
    // that keeps its own (when not set: the connected controller's, from
    // its write session, in the line of its field writes).
    std::function<ControllerMacroWriter &()> writer;
    // Whether changes reach the controller (when not set: while
    // KSaveKeyData::isNeedSync is set and the slot is one of the
    // controller's).
    std::function<bool()> syncing;
    // The bind-table bit of a key function (when not set: its KeyMap value).
    std::function<quint32(KeyMap)> keyBit;
    // Runs after a macro has been bound to `key` on the controller, before
    // the macros are read back (a family that frees the key of other uses).
    // `device` and `platform`: the controller and platform the user bound
    // it on, whatever the carousel shows when the bind's answer comes.
    std::function<void(KeyMap key, const std::shared_ptr<GamepadDevice> &device, GamepadMode platform,
                       std::function<void()> then)>
        afterBind;
    // The controller picture's size and top when the keys stand in columns
    // beside it: the family's mapping tab's (MappingViewProfile), so that
    // both tabs draw the picture at one size under the same keys and lines.
    QSize columnsPictureSize{480, 315};
    int columnsPictureTop = 84;
    // The family places its own buttons over the picture: no side buttons,
    // a picture of this size `pictureTop` below the page's top, centred
    // `pictureShift` right of the page's centre, the panel `panelGap` left
    // of it.
    // A delete is confirmed first ("确定删除？").
    bool confirmDelete = false;
    bool ownButtons = false;
    QSize pictureSize;
    int pictureTop = 24;
    int pictureShift = 100;
    int panelGap = 47;
};

// The macro tab of a controller's function page: the controller's buttons
// (front or back) beside a panel with the picked button's title, a "new
// macro" button and the macro list. The list shows the macros bound on the
// controller (read from it on show and after every change of the bindings)
// and the macros cached on this computer for the current mode; each row's
// menu enables the macro for the picked button or removes it from it,
// renames, copies or deletes it; a row's name opens the macro editor.
//
// At most four macros are active on the controller. Every change updates
// the slot record in memory (KSaveGamepadData); it reaches the controller
// only while KSaveKeyData::isNeedSync is set and the slot is 0-2, and is
// then saved once the controller has taken it. The controller's macro
// writer (ControllerMacroWriter), not the page, runs each change to its
// end: leaving the page while it is out neither cancels it nor skips its
// save, and a failure that ends after the page went is told over the page
// shown. One macro transfer of a controller runs at a time; actions asked
// for meanwhile are refused with a message. GUI thread only.
class ControllerMacroTabPage : public FunctionTabPage
{
    Q_OBJECT
public:
    explicit ControllerMacroTabPage(ControllerMacroProfile profile, QWidget *parent = nullptr);
    ~ControllerMacroTabPage() override;

    void tabShown() override;
    void tabHidden() override;
    void refreshFromModel() override;
    bool wantsInputPoll() const override { return false; }

    // The menu's choices of a row.
    enum class Choice { enableOrRemove = 0, rename = 1, copy = 2, remove = 3 };

    // Picks the button `key` (catalogue index); none with nothing.
    void selectKey(std::optional<int> key);
    void showSide(int side);
    // Opens the menu of list row `row`; a choice runs handleMenuChoice().
    void showMacroMenu(int row, float offsetY);
    void handleMenuChoice(int row, Choice choice);
    void closeMenu();
    // The naming dialog of a new macro, then the editor.
    void createMacro();
    // The editor on list row `row`.
    void editMacro(int row);
    // The results of the naming dialogs (as if the user confirmed `name`).
    void newMacroNamed(const QString &name);
    void renameEntered(int row, const QString &name);

    // Reads the active macros from the controller (when syncing) and shows
    // them; a walk asked for while one runs follows it.
    void readMacros();

    // The names of every row of the list.
    QStringList macroNames() const;
    // What the page shows and keeps.
    ControllerMacroList *list() const { return m_list; }
    GamePadMacroRecordView *editor();
    PopTableView *menu() const { return m_menu; }
    CreateNewConfigView *dialog() const { return m_dialog; }
    const QList<ControllerMacroDataModel> &activeMacros() const { return m_macroArrs; }
    const RecordMacroFunRecord &table() const { return m_model; }
    // The slot's table for a request asked for now: the record's while it
    // still holds this controller's slot when the request's end reaches it,
    // else a copy of it as it is now, which nothing else sees.
    std::function<RecordMacroFunRecord &()> ownSlotTable() const;
    QLabel *titleLabel() const { return m_titleLb; }
    QList<KeyImageView *> keyViews() const { return m_keyViews; }
    bool isTransferring() const;
    // Whether the last read of the controller's macros failed (none has
    // succeeded since): the page then changes nothing on the controller,
    // says so (unreadText()) and offers readAgainButton().
    bool macrosUnread() const { return m_unread; }
    KTitleButton *readAgainButton() const { return m_readAgainBtn; }
    static QString unreadText() { return QStringLiteral("未能读取手柄中的宏，请点击“重新读取”"); }
    // The macro mark a key shows (1-5, the list position of the first
    // active macro bound to it), none when no macro is bound.
    std::optional<int> macroMark(int key) const;
    // The keys (catalogue numbers) the slot's key map sends as another key,
    // each with the key it now sends; a back key that sends nothing is left
    // out. Empty without the family's slotMapping.
    QList<std::pair<int, int>> remappedKeys() const;
    // The picked key (catalogue number), the picture and the bind bit of
    // the picked key.
    std::optional<int> pickedKey() const { return m_key; }
    KImageView *controllerImage() const { return m_controllerImg; }
    quint32 pickedKeyBit() const { return keyMask(); }

signals:
    // The list or the key states were refreshed.
    void keyStatesRefreshed();
    // Shown to the user (a string-table text, already localised).
    void messageShown(const QString &text);
    // A change ended: saved on the controller, kept in memory only, or failed.
    void changeEnded(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Change;

    void buildUI();
    // Sets every text again in the language shown (the picked key, the
    // macros and the open editor stay as they are).
    void relabel();
    void layoutPanel();
    void rebuildKeys();
    void refreshKeyStates();
    void reloadList();
    void toast(const QString &key);
    bool syncing() const;
    quint32 keyMask() const;
    GamepadMode mode() const;
    QList<RecordMacroContent> activeRecords(const QList<ControllerMacroDataModel> &rows) const;

    void enableOrRemove(int row);
    void copyRow(int row);
    void deleteRow(int row);
    void macroEdited(const ControllerMacroDataModel &edited, const ControllerMacroDataModel &before);
    // The slot's new bind table shown (with `rows` giving the macros'
    // steps) and kept in the page.
    void showTable(const QList<RecordMacroContent> &records, const QList<ControllerMacroDataModel> &rows);
    // The slot's new bind table kept in memory only (not syncing): shown,
    // stored, the change ended.
    void tableKept(const QList<RecordMacroContent> &records, const QList<ControllerMacroDataModel> &rows);
    // How the page follows a change the controller's macro writer runs:
    // the table shown once taken, the change ended once saved (and, when
    // `reread`, the macros read back); a failure after the page went is
    // told over the page shown.
    ControllerMacroWriter::Observer observeChange(const QList<RecordMacroContent> &records,
                                                  const QList<ControllerMacroDataModel> &rows, bool reread);
    // Binds (or unbinds) `key` for `macro` in `records` and, when syncing,
    // has the controller's macro writer write the table, the macro's region
    // and its steps, keep the new table and save it; `saved` follows a
    // save taken. `keep` changes the macro cache's macros named `cached`
    // as writeTableThen()'s does.
    void writeMacroThen(const RecordMacroContent &macro, const QList<RecordContent> &steps, bool isNew,
                        const QList<RecordMacroContent> &records, quint32 key, bool unbind, bool keepOffset,
                        const QList<ControllerMacroDataModel> &rows, bool reread, std::function<void()> saved = {},
                        std::optional<QList<RecordContent>> previousSteps = {}, std::function<void()> keep = {},
                        const QList<QByteArray> &cached = {});
    // Has the slot's bind table written whole and saved when syncing, else
    // keeps it in memory; `keep` (what this computer keeps with it: the
    // macro cache's macros named `cached`) runs once the controller took
    // it, or at once when not syncing, and those macros are put back as
    // they were when the controller does not keep the table. A failed
    // write ends the change.
    void writeTableThen(const QList<RecordMacroContent> &records, const QList<ControllerMacroDataModel> &rows,
                        bool reread, std::function<void()> keep, const QList<QByteArray> &cached);
    // A change's `keep` of the macro cache's macros named `cached`, as run
    // once the controller took the change, and what puts them back as they
    // were when the controller does not keep it (none without `keep`).
    std::pair<std::function<void()>, std::function<void()>> cacheFollows(std::function<void()> keep,
                                                                        const QList<QByteArray> &cached) const;
    // The controller's macro writer (asked for again at each use), the
    // page listening to its end.
    ControllerMacroWriter &writer();
    // The controller's writes the page waited for have ended.
    void writesEnded();
    // Whether a change of the controller's table is refused now (a stored
    // profile of a family that keeps such changes off); the refusal ends
    // the change with the family's text.
    bool refusedOffController();
    // True (told) when a change of the controller's macros must wait for a
    // read that succeeds.
    bool refuseUnread();
    void setUnread(bool unread);
    void finishChange(bool ok, const QString &error = {});

    ControllerMacroProfile m_profile;
    RecordMacroFunRecord m_model;
    QList<ControllerMacroDataModel> m_macroArrs;
    std::optional<int> m_key;
    int m_side = 0;
    bool m_walkAgain = false;
    bool m_walking = false;
    // The next walk reads back after a failed change: its own failure is
    // not told.
    bool m_walkQuietly = false;
    bool m_unread = false;
    KTitleButton *m_readAgainBtn = nullptr;
    // Shown while a change and the read after it went unanswered: the
    // macros the controller holds are not known.
    UnknownValueNote *m_unknownNote = nullptr;
    // The note's read again, told once the table's read has ended.
    std::function<void()> m_unknownReadEnded;

    KImageView *m_controllerImg;
    KTitleBackGroundButton *m_frontBtn;
    KTitleBackGroundButton *m_backBtn;
    QWidget *m_panel;
    QLabel *m_titleLb;
    KTitleButton *m_createBtn;
    ControllerMacroList *m_list;
    PopTableView *m_menu;
    QPointer<CreateNewConfigView> m_dialog;
    GamePadMacroRecordView *m_editor = nullptr;
    QList<KeyImageView *> m_keyViews;
    QList<int> m_keyViewKeys;
    QList<QLabel *> m_keyBadges;
    // Per key view: the line from its column to the key on the picture.
    QList<KLineView *> m_keyLines;
    // Scrolls the tab when it is shorter than its layout.
    TabScroll *m_scroll = nullptr;
};
