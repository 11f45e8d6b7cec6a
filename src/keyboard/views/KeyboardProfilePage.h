#pragma once

#include "device/KeyboardMapping.h"
#include "gamepad/views/ControllerProfilePage.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

class ConfigTableView;
class KeyboardProfileStore;

// What the profile pages of the keyboards that hold one 1532-byte profile
// (KeyboardMappingInfo) share: the keyboard's profile as the current row
// over the profiles of the model's store, the records behind both tables,
// the names (UTF-16 big-endian, 32 bytes), the two row menus and their
// placement, and the store-only actions of the list (rename, copy, delete).
// What touches the keyboard (reading, writing, renaming its profile,
// clearing it) is the model page's.
class KeyboardProfilePage : public ControllerProfilePage
{
    Q_OBJECT
public:
    // The two tables show names; the records behind their rows are kept
    // here, in row order.
    ConfigTableView *currentTbView;
    ConfigTableView *configTbView;
    QList<KeyboardMappingInfo> currentRows;
    QList<KeyboardMappingInfo> listRows;
    // Working copy of the current row's record.
    KeyboardMappingInfo currentConfig;

    // --- Records ---------------------------------------------------------------
    static QString nameOf(const KeyboardMappingInfo &profile);
    static KeyboardMappingInfo withName(KeyboardMappingInfo profile, const QString &name);
    // The placeholder: the default record named with the localised "空".
    static KeyboardMappingInfo blankProfile();
    // The copy of a profile: its name followed by the localised "副本".
    static QString copyName(const KeyboardMappingInfo &profile);
    // Drops the stored profiles named exactly "Null" or "空".
    static void cleanUpStore(KeyboardProfileStore &store);

    // The names of the current row, then those of the list rows.
    QStringList allProfileNames() const;
    void reloadList();

    // --- Menus -----------------------------------------------------------------
    // Current-profile menu: 0 rename, 1 copy, 2 remove, 3 delete.
    void showCurrentMenu();
    void handleCurrentMenu(int index);
    // List menu for `row`: 0 apply, 1 rename, 2 copy, 3 delete. It sits next
    // to its row (moved up by the list's scroll offset) unless the click was
    // at most 102 points above the page's bottom: then it ends with the list.
    void showListMenu(int row, QPointF point, float offset);
    void handleListMenu(int index, int row);

    // --- Store-only actions ----------------------------------------------------
    // Stores a copy named copyName(); refused when the name does not fit the
    // 32-byte field ("文件名过长") or is stored already ("已经存在").
    void copyProfile(const KeyboardMappingInfo &profile);
    void renameListRow(int row, const QString &name);
    void deleteListRow(int row);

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
    virtual void handleCurrentTableClick(bool nameCell, int row, QPointF point, float offset) = 0;
    virtual void handleListTableClick(bool nameCell, int row, QPointF point, float offset) = 0;

protected:
    KeyboardProfilePage(ConfigTableView *current, ConfigTableView *list, KeyboardProfileStore &store,
                        QWidget *parent);

    void setCurrentRow(const KeyboardMappingInfo &profile);
    void reloadCurrent();
    // Placeholder rows take the placeholder word of the current language.
    void relabelPlaceholderRows();
    void toast(const QString &text);
    void resizeEvent(QResizeEvent *event) override;

    void slotRowClicked(bool, int) override {}
    void listRowClicked(bool, int) override {}

    KeyboardProfileStore &m_store;
};
