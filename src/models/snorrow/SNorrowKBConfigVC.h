#pragma once

#include "device/KeyboardMapping.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "models/snorrow/SNorrowKBDataManager.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ConfigTableView;

// The SNorrow keyboard's profile page, the first page of the keyboard. It
// shows the one profile the keyboard holds (read each time the page is
// shown; the "空" placeholder when the block carries no valid profile) over
// the profiles kept on the computer (SNorrowKBConfigManager).
//
// Profiles move between the two: creating one files the keyboard's profile
// into the list and writes the new one; enabling a stored one files the
// keyboard's profile and takes the enabled one out of the list once the
// keyboard holds it; removing or deleting the keyboard's profile writes the
// blank profile. A whole-profile write is followed by the custom-colour
// erase (0x0D). Renaming the keyboard's profile writes its name field
// (0xA4) only. A click on a profile's name reads the accessory block and
// opens the function page ("SNorrowKBFunctionVC") for that profile; when it
// closes, the keyboard is read again (its own profile was edited) or the
// stored profile that was opened is updated.
//
// Every request ends once, with its answer, an error reply or a time-out;
// the loading overlay never outlives it. A refused or failed write keeps
// the previous current row and says so. GUI thread only.
class SNorrowKBConfigVC : public ControllerProfilePage
{
    Q_OBJECT
public:
    explicit SNorrowKBConfigVC(QWidget *parent = nullptr);
    ~SNorrowKBConfigVC() override;

    static QString functionPageClass() { return QStringLiteral("SNorrowKBFunctionVC"); }

    // The two tables show names; the records behind their rows are kept
    // here, in row order.
    ConfigTableView *currentTbView;
    ConfigTableView *configTbView;
    QList<KeyboardMappingInfo> currentRows;
    QList<KeyboardMappingInfo> listRows;
    // Working copy of the current row's record.
    KeyboardMappingInfo currentConfig;

    // --- Records -------------------------------------------------------------
    static QString nameOf(const KeyboardMappingInfo &profile);
    static KeyboardMappingInfo withName(KeyboardMappingInfo profile, const QString &name);
    // The placeholder: the default record named with the localised "空".
    static KeyboardMappingInfo blankProfile();
    // A new profile: the default record, the default key map by position
    // (defaultKeyConfigByPosition), the valid flag and the name.
    static KeyboardMappingInfo newProfile(const QString &name);
    // 120 key entries: the default layout's key code at each of the 117
    // matrix positions (0 where no key sits), then three empty entries.
    static std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> defaultKeyConfigByPosition();
    // Stored profiles named exactly "Null" or "空" are dropped.
    static void cleanUpStore();

    void refreshUI() override;
    void installHandlers() override;

    // --- The keyboard's profile and the list -----------------------------------
    void readKeyboardConfig();
    void showCurrentConfig();
    void reloadList();
    // The names of the current row, then those of the list rows.
    QStringList allProfileNames() const;
    bool isBusy() const { return m_reading || m_writing; }

    // --- Actions -----------------------------------------------------------------
    void showCreateDialog();
    void createProfile(const QString &name);
    // Files the current row's profile into the store unless it is a placeholder.
    void saveCurrentProfile();
    // Current-profile menu: 0 rename, 1 copy, 2 remove, 3 delete.
    void handleCurrentProfileMenu(int item);
    // Stored-profile menu for `row`: 0 enable, 1 rename, 2 copy, 3 delete.
    void handleStoredProfileMenu(int row, int item);
    void renameCurrentProfile(const QString &name);
    void renameStoredProfile(int row, const QString &name);
    // Stores a copy named name + "副本"; refused when the name does not fit
    // the 32-byte field or is stored already.
    void copyProfile(const KeyboardMappingInfo &profile);
    void enableStoredProfile(int row);
    void deleteCurrentProfile();
    void deleteStoredProfile(int row);
    // Writes the blank profile to the keyboard (remove and delete).
    void writeBlankProfile();

    // --- Clicks, menus, the function page -----------------------------------------
    void currentProfileClicked(bool isName, int row);
    void storedProfileClicked(bool isName, int row, QPointF clickPoint, float scrollOffset);
    void showCurrentProfileMenu();
    void showStoredProfileMenu(int row, QPointF clickPoint, float scrollOffset);
    void openFunctionPage(const KeyboardMappingInfo &profile);
    void functionPageClosed();

    // Messages (string-table keys).
    static QString readFailedText() { return QStringLiteral("读取键盘配置失败，请检查连接后重试"); }
    static QString writeFailedText() { return QStringLiteral("写入键盘失败，请检查连接后重试"); }
    static QString nameWriteFailedText() { return QStringLiteral("配置名称未能写入键盘，请重试"); }
    static QString noKeyboardText() { return QStringLiteral("未连接键盘"); }
    static QString accessoryReadFailedText() { return QStringLiteral("读取配件信息失败，请重试"); }

signals:
    // A write of the page ended (profile block, blank profile or name).
    void writeEnded(bool ok);
    // The keyboard's profile was read and shown, or the read failed.
    void currentConfigShown();
    void readFailed(const QString &reason);

protected:
    void readSlots() override { readKeyboardConfig(); }
    void createRequested() override { showCreateDialog(); }
    void slotRowClicked(bool, int) override {}
    void listRowClicked(bool, int) override {}
    void resizeEvent(QResizeEvent *event) override;

private:
    SNorrowKBConfigVC(ConfigTableView *current, ConfigTableView *list, QWidget *parent);
    SNorrowKBDataManager *data() const;
    void setCurrentRow(const std::optional<KeyboardMappingInfo> &profile);
    void reloadCurrent();
    // Writes a whole profile under the overlay; `done` hears the result on
    // the page (the 0x0D erase follows a success).
    void writeProfile(const KeyboardMappingInfo &profile, std::function<void(bool ok)> done);
    void sendEraseCustomColour();
    void toast(const QString &key);
    static QString errorText(const SNorrowKBError &error);

    bool m_reading = false;
    bool m_writing = false;
    // The name bytes of the stored profile the function page was opened with.
    std::optional<QByteArray> m_editedStored;
};
