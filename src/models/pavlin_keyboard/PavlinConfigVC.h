#pragma once

#include "device/KeyboardMapping.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ConfigTableView;
struct LEDCustomTheme;
class HIDManager;

// The Pavlin keyboard's profile page, the entry page of its page set. It
// shows the one profile the keyboard holds (read each time the page is
// shown; the "空" placeholder when the block carries no valid profile) over
// the profiles kept on the computer (KeyboardProfileStore::pavlin()).
//
// Profiles move between the keyboard and the list: creating one or removing
// the keyboard's files the keyboard's profile into the list first; applying
// a stored one files the keyboard's profile and takes the applied one out
// of the list once the keyboard has acknowledged the whole block; deleting
// the keyboard's profile leaves a blank profile in it. A new profile also
// clears the keyboard's custom light area (erase 0x0D, then a zero theme).
// Renaming the keyboard's profile writes its name field (0xA4) only.
//
// Every write ends once: acknowledged, or failed with the reason told to
// the user and the keyboard's profile read again, so the rows show what
// the keyboard really holds; a failed apply keeps the profile listed. The
// loading overlay never outlives its request.
class PavlinConfigVC : public ControllerProfilePage
{
    Q_OBJECT
public:
    explicit PavlinConfigVC(QWidget *parent = nullptr);
    ~PavlinConfigVC() override;

    // The two lists (by their names; ConfigTableView shows names only) and
    // the profiles behind their rows. They stand in for the slot lists of
    // the controller pages, which this page does not have.
    ConfigTableView *currentTbView;
    ConfigTableView *configTbView;
    QList<KeyboardMappingInfo> currentRows;
    QList<KeyboardMappingInfo> listRows;
    // The keyboard profile about to be filed, or the profile just created.
    KeyboardMappingInfo currentConfig;
    // The light theme written after a new profile: every colour zero.
    const LEDCustomTheme &lightStats() const { return *m_lightStats; }

    // The placeholder: the default profile named with the localised "空".
    static KeyboardMappingInfo blankProfile();
    static QString nameOf(const KeyboardMappingInfo &profile);
    static KeyboardMappingInfo withName(KeyboardMappingInfo profile, const QString &name);
    // The copy of a profile: its name followed by the localised "副本".
    static QString copyName(const KeyboardMappingInfo &profile);

    void refreshUI() override;
    void installHandlers() override;

    // --- The keyboard's profile and the list ---------------------------------
    void readCurrentConfig();
    bool isReading() const { return m_reading; }
    void showCurrentConfig();
    void reloadList();
    // The names of the current row and of the list's rows, in table order.
    QStringList allProfileNames() const;

    // --- Actions -------------------------------------------------------------
    void showCreateDialog();
    void createProfile(const QString &name);
    void resetCustomLight();
    void archiveCurrentProfile();
    // Current-profile menu: 0 rename, 1 copy, 2 remove, 3 delete.
    void handleCurrentMenu(int index);
    // List menu for `row`: 0 apply, 1 rename, 2 copy, 3 delete.
    void handleListMenu(int index, int row);
    void renameCurrent(const QString &name);
    void renameListRow(int row, const QString &name);
    void copyProfile(const KeyboardMappingInfo &profile);
    void applyListRow(int row);
    void deleteListRow(int row);
    // Writes the blank profile to the keyboard (remove and delete).
    void clearKeyboard();
    bool isWriting() const { return m_writer != nullptr; }

    // --- Clicks, menus, the function page ----------------------------------------
    void handleCurrentTableClick(bool nameCell, int row, QPointF point, float offset);
    void handleListTableClick(bool nameCell, int row, QPointF point, float offset);
    void showCurrentMenu();
    void showListMenu(int row, QPointF point, float offset);
    void openFunctionPage(const KeyboardMappingInfo &profile);
    void openUKFunctionPage(const KeyboardMappingInfo &profile);
    void functionPageClosed();

    // Stored profiles named exactly "Null" or "空" are dropped.
    static void cleanUpStore();

    // Messages (string-table keys).
    static QString readFailedText() { return QStringLiteral("读取配置失败"); }
    static QString writeFailedText() { return QStringLiteral("配置写入失败"); }
    static QString noKeyboardText() { return QStringLiteral("未连接键盘"); }

signals:
    // A write of the page ended (block, name or light data), with its result.
    void writeEnded(bool ok);
    // The keyboard's profile was read and shown, or the read failed.
    void currentConfigShown();
    void readFailed(const QString &reason);

protected:
    void readSlots() override { readCurrentConfig(); }
    void createRequested() override { showCreateDialog(); }
    void slotRowClicked(bool, int) override {}
    void listRowClicked(bool, int) override {}
    void resizeEvent(QResizeEvent *event) override;

private:
    PavlinConfigVC(ConfigTableView *current, ConfigTableView *list, QWidget *parent);
    HIDManager *hub() const;
    // Writes `profile` (with the keyboard's volume level) as the whole block;
    // `done` hears the result once. Without a keyboard it fails at once.
    void writeBlock(const KeyboardMappingInfo &profile, std::function<void(bool ok, const QString &error)> done);
    void writeFailed(const QString &error);
    void setCurrentRow(const KeyboardMappingInfo &profile);
    void reloadCurrent();
    void toast(const QString &text);
    void openFunctionPageOf(const KeyboardMappingInfo &profile, bool uk);

    std::unique_ptr<PavlinConfigManager> m_reader;
    std::unique_ptr<PavlinKeyboardChannel> m_commands;
    QPointer<PavlinWriteConfigManager> m_writer;
    QPointer<PavlinLightDataUpdater> m_lightWriter;
    std::unique_ptr<LEDCustomTheme> m_lightStats;
    bool m_reading = false;
};
