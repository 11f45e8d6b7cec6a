#pragma once

#include "device/GlobalTool.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "keyboard/KeyboardStores.h"
#include "kit/ConfigTableView.h"
#include "platform/Localizer.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How a keyboard's profile page differs in its frame.
struct KeyboardProfilePageOptions {
    // The list ends this far above the page's bottom on a short window.
    int listBottomGap = 10;
    // The controllers' key reports are switched off as the page appears.
    bool keyReportsOffOnShow = true;
};

// What the profile pages of the keyboards that hold one profile share: the
// keyboard's profile as the one current row over the profiles kept on the
// computer, the two row menus and their placement, the naming dialogs, and
// the store-only actions of the list (rename, copy, delete). What touches
// the keyboard (reading, writing, renaming its profile, clearing it) and
// what the function page is are the model page's.
//
// This part knows rows by position and name only; the records behind them
// live in KeyboardProfilePageOf<Record, Store> below, which a model's page
// derives from.
class KeyboardProfilePage : public ControllerProfilePage
{
    Q_OBJECT
public:
    // The two tables show names; the records behind their rows are the
    // record part's.
    ConfigTableView *currentTbView;
    ConfigTableView *configTbView;
    // "Read again", beside the keyboard's profile while its last read
    // failed (see writeOverHeld()).
    KTitleButton *readAgainBtn;

    // The names of the current row, then those of the list rows.
    virtual QStringList allProfileNames() const = 0;
    virtual void reloadList() = 0;

    // --- Menus -----------------------------------------------------------------
    // Current-profile menu: 0 rename, 1 copy, 2 remove, 3 delete.
    void showCurrentMenu();
    void handleCurrentMenu(int index);
    // List menu for `row`: 0 apply, 1 rename, 2 copy, 3 delete. It sits next
    // to its row (moved up by the list's scroll offset), or ends with the
    // list where listMenuBesideRow() says no.
    void showListMenu(int row, QPointF point, float offset);
    void handleListMenu(int index, int row);

    // --- Store-only actions (the record part) ------------------------------------
    // Stores a copy named with the localised "副本" after the name; refused
    // when the name does not fit the 32-byte field ("文件名过长") or is
    // stored already ("已经存在").
    virtual void copyCurrentRow() = 0;
    virtual void copyListRow(int row) = 0;
    virtual void renameListRow(int row, const QString &name) = 0;
    virtual void deleteListRow(int row) = 0;

    // --- The model's part -------------------------------------------------------
    virtual void renameCurrent(const QString &name) = 0;
    virtual void applyListRow(int row) = 0;
    // Files the current row's profile into the store (not a placeholder).
    virtual void archiveCurrentProfile() = 0;
    // The current row becomes the placeholder and the keyboard is cleared.
    virtual void clearKeyboard() = 0;
    // The current menu's "remove": files the current row's profile, then
    // clears the keyboard. A model whose clearing can fail overrides it to
    // file the profile only once the keyboard took the blank one.
    virtual void removeCurrent()
    {
        archiveCurrentProfile();
        clearKeyboard();
    }
    // A new profile named `name` (given in the naming dialog).
    virtual void createProfile(const QString &name) = 0;

    // --- Clicks ------------------------------------------------------------------
    // A row's name opens the function page on its profile (KSaveKeyData's
    // isNeedSync: whether that is the keyboard's own); its other cell opens
    // the row's menu. Rows beyond the table do nothing.
    void handleCurrentTableClick(bool nameCell, int row, QPointF point, float offset);
    void handleListTableClick(bool nameCell, int row, QPointF point, float offset);
    // The naming dialog for a new profile, refusing every name either list
    // shows; a name given reaches createProfile().
    void showCreateDialog();

protected:
    using Options = KeyboardProfilePageOptions;
    KeyboardProfilePage(ConfigTableView *current, ConfigTableView *list, QWidget *parent,
                        const Options &options = Options());

    // The model's function page, on the current row's profile or on the
    // stored one at `row`.
    virtual void openCurrentProfile() = 0;
    virtual void openListProfile(int row) = 0;
    void createRequested() override { showCreateDialog(); }

    virtual bool hasCurrentRow() const = 0;
    virtual QString currentRowName() const = 0;
    virtual std::optional<QString> listRowName(int row) const = 0;

    // Whether a list menu opened by a click at `point` (page coordinates;
    // null when there was none) sits next to its row rather than ending with
    // the list. By default it ends with the list when the click was at most
    // 102 points above the page's bottom.
    virtual bool listMenuBesideRow(QPointF point) const;

    void toast(const QString &text);

    // --- Writing over what the keyboard holds -------------------------------------
    // A write that replaces or files the keyboard's profile (apply, create,
    // remove, delete, rename) runs through writeOverHeld(): at once while
    // the page knows what the keyboard holds and nothing asked of the
    // keyboard is still out; otherwise once the page has read the keyboard
    // again (readSlots(), which waits for the writes out), and only when
    // that read succeeded, so that what it files is what the keyboard held
    // with every change before it. A read that fails writes nothing (the
    // read's failure is told). Writes asked for meanwhile go in the order
    // asked, each over what the keyboard holds after the one before.
    void writeOverHeld(std::function<void()> write);
    // The model's read of the keyboard's profile ended (readSlots()).
    void heldReadEnded(bool ok);
    // Whether the last read of the keyboard's profile succeeded. While the
    // last one failed, "Read again" stands beside the keyboard's profile.
    bool knowsHeld() const { return m_heldKnown; }
    // The button's title in the language shown (a model's refreshUI()).
    void relabelReadAgain();
    static QString readAgainText() { return QStringLiteral("重新读取"); }
    // Whether the model's read of the keyboard's profile is out or waiting,
    // and whether something asked of the keyboard (by any of its pages) may
    // still change what it holds.
    virtual bool isReadingHeld() const { return false; }
    virtual bool keyboardChanging() const { return false; }

    // The function page closed: the page's handlers come back, the menu goes.
    void closeFunctionPage();
    // Whether the function page edits the keyboard's own profile
    // (KSaveKeyData's isNeedSync) rather than a stored one.
    static bool editsKeyboardProfile();
    // Shows names in a table, after the current event.
    static void showNames(ConfigTableView *table, bool current, const QList<QByteArray> &names);
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    void slotRowClicked(bool, int) override {}
    void listRowClicked(bool, int) override {}

private:
    Options m_options;
    bool m_heldKnown = false;
    QList<std::function<void()>> m_overHeld;
};

// The records behind the rows: the keyboard's profile (currentRows, one row
// at most) and the profiles of the model's store (listRows, in store order).
// A Record has `profileName` (UTF-16 big-endian, nameSize bytes), `flag`
// and `storedFlag` (the flag of a profile that holds a configuration); a
// Store has loadConfigs(), addOrUpdateConfig(), containsConfig(),
// updateConfig() and removeConfig(). A model that keeps data of its own
// beside each stored profile hears of copies, renames and deletions.
template <typename Record, typename Store>
class KeyboardProfilePageOf : public KeyboardProfilePage
{
public:
    QList<Record> currentRows;
    QList<Record> listRows;
    // Working copy of the current row's record.
    Record currentConfig;

    // --- Records ---------------------------------------------------------------
    static QString nameOf(const Record &profile) { return GlobalTool::utf16BigEndianString(profile.profileName); }
    static Record withName(Record profile, const QString &name)
    {
        profile.profileName = GlobalTool::utf16BigEndianBytes(name, Record::nameSize);
        return profile;
    }
    // The placeholder: the default record named with the localised "空".
    static Record blankProfile() { return withName(Record{}, emptyProfileWord()); }
    // The copy of a profile: its name followed by the localised "副本".
    static QString copyName(const Record &profile) { return nameOf(profile) + L(QStringLiteral("副本")); }
    // Drops the stored profiles named exactly "Null" or "空".
    static void cleanUpStore(Store &store)
    {
        for (const Record &p : store.loadConfigs()) {
            const QString name = nameOf(p);
            if (name == QLatin1String("Null") || name == QStringLiteral("空"))
                store.removeConfig(p);
        }
    }

    QStringList allProfileNames() const override
    {
        QStringList names;
        for (const Record &p : currentRows + listRows)
            names.append(nameOf(p));
        return names;
    }
    void reloadList() override
    {
        listRows = m_store.loadConfigs();
        showNames(configTbView, false, namesOf(listRows));
    }

    // --- Store-only actions ----------------------------------------------------
    void copyProfile(const Record &profile)
    {
        const Record copy = withName(profile, copyName(profile));
        // The keyboard's name field holds 32 bytes; a longer name could never
        // be written to it.
        if (copy.profileName.size() > Record::nameSize)
            return toast(L(QStringLiteral("文件名过长")));
        if (m_store.containsConfig(copy))
            return toast(L(QStringLiteral("已经存在")));
        m_store.addOrUpdateConfig(copy);
        storedCopied(profile, copy);
        reloadList();
    }
    void copyCurrentRow() override
    {
        if (!currentRows.isEmpty())
            copyProfile(currentRows.first());
    }
    void copyListRow(int row) override
    {
        const QList<Record> stored = m_store.loadConfigs();
        if (row >= 0 && row < stored.size())
            copyProfile(stored.at(row));
    }
    void renameListRow(int row, const QString &name) override
    {
        if (row < 0 || row >= listRows.size())
            return;
        const Record before = listRows.at(row);
        if (name.isEmpty() || name == nameOf(before))
            return;
        const Record renamed = withName(before, name);
        if (renamed.profileName.size() > Record::nameSize)
            return toast(L(QStringLiteral("文件名过长")));
        m_store.removeConfig(before);
        m_store.addOrUpdateConfig(renamed);
        storedRenamed(before, renamed);
        reloadList();
    }
    void deleteListRow(int row) override
    {
        if (row < 0 || row >= listRows.size())
            return;
        const Record gone = listRows.at(row);
        m_store.removeConfig(gone);
        storedDeleted(gone);
        reloadList();
    }

protected:
    KeyboardProfilePageOf(ConfigTableView *current, ConfigTableView *list, Store &store, QWidget *parent,
                          const Options &options = Options())
        : KeyboardProfilePage(current, list, parent, options), m_store(store)
    {
    }

    void setCurrentRow(const Record &profile)
    {
        currentRows = {profile};
        reloadCurrent();
    }
    void reloadCurrent() { showNames(currentTbView, true, namesOf(currentRows)); }
    // The keyboard's profile as read: the current row (the placeholder when
    // it holds no configuration) over the stored list.
    void showHeldProfile(const Record &held)
    {
        setCurrentRow(held.flag == Record::storedFlag ? held : blankProfile());
        reloadList();
    }
    // Placeholder rows take the placeholder word of the current language.
    void relabelPlaceholderRows()
    {
        for (Record &row : currentRows)
            if (row.flag != Record::storedFlag)
                row = blankProfile();
        reloadCurrent();
    }

    // --- The function page -------------------------------------------------------
    // The profile the function page was opened on: the keyboard's own, or
    // the stored one at `row`, remembered by name (the list may change
    // while the page is open).
    void openedOnCurrentRow() { m_openedStored.reset(); }
    void openedOnListRow(int row) { m_openedStored = listRows.at(row).profileName; }
    void forgetOpenedProfile() { m_openedStored.reset(); }
    // The function page closed. On the keyboard's own profile
    // `readKeyboard` reads it again; on a stored one, that profile alone is
    // replaced by `edited()` under its own name, `afterStoring` runs and the
    // list reloads. Then the page's handlers come back.
    void finishFunctionPage(const std::function<void()> &readKeyboard, const std::function<Record()> &edited,
                            const std::function<void()> &afterStoring = {})
    {
        if (editsKeyboardProfile()) {
            readKeyboard();
        } else if (m_openedStored) {
            Record profile = edited();
            profile.profileName = *m_openedStored;
            m_store.updateConfig(profile);
            if (afterStoring)
                afterStoring();
            reloadList();
        }
        m_openedStored.reset();
        closeFunctionPage();
    }

    // What a model keeps beside a stored profile follows it.
    virtual void storedCopied(const Record &, const Record &) {}
    virtual void storedRenamed(const Record &, const Record &) {}
    virtual void storedDeleted(const Record &) {}

    bool hasCurrentRow() const override { return !currentRows.isEmpty(); }
    QString currentRowName() const override { return currentRows.isEmpty() ? QString() : nameOf(currentRows.first()); }
    std::optional<QString> listRowName(int row) const override
    {
        if (row < 0 || row >= listRows.size())
            return std::nullopt;
        return nameOf(listRows.at(row));
    }

    Store &m_store;

private:
    std::optional<QByteArray> m_openedStored;

    static QList<QByteArray> namesOf(const QList<Record> &profiles)
    {
        QList<QByteArray> names;
        for (const Record &p : profiles)
            names.append(p.profileName);
        return names;
    }
};

// The page of the keyboards whose profile is the 1532-byte KeyboardMappingInfo
// kept in a KeyboardProfileStore.
using KeyboardMappingProfilePage = KeyboardProfilePageOf<KeyboardMappingInfo, KeyboardProfileStore>;
