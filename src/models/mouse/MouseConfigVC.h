#pragma once

#include "models/mouse/MousePanels.h"
#include "models/mouse/MouseProfileWriter.h"
#include "models/mouse/MouseRecords.h"
#include "models/mouse/MouseUnreadNotice.h"

#include "keyboard/views/KeyboardProfilePage.h"
#include "platform/Scheduler.h"

#include <optional>

class KTitleButton;
class MouseManager;
class QLabel;

// A mouse profile as a row of the shared profile page: its name as the page
// handles names (UTF-16 big-endian; the mouse holds 16 units, 32 bytes)
// over the record itself. `flag` tells a profile from the placeholder.
struct MouseProfileRow {
    static constexpr int nameSize = 32;
    static constexpr quint8 storedFlag = 1;
    QByteArray profileName;
    quint8 flag = 0;
    MouseSlotConfig config = MouseSlotConfig::makeDefault();

    static MouseProfileRow of(const MouseSlotConfig &c);
    // The record under the row's name.
    MouseSlotConfig toConfig() const;
};

// "MouseDataManager" as the shared profile page reads and writes its rows.
class MouseProfileRows
{
public:
    static MouseProfileRows &shared();
    QList<MouseProfileRow> loadConfigs() const;
    void addOrUpdateConfig(const MouseProfileRow &row);
    bool containsConfig(const MouseProfileRow &row) const;
    void updateConfig(const MouseProfileRow &row);
    void removeConfig(const MouseProfileRow &row);
};

// The mouse's profile list, on the shared profile page: the profile on the
// mouse (named by the mouse, the placeholder "空" while it has no name) over
// the stored profiles ("MouseDataManager"), both row menus with their
// placement, the naming dialog and the store's copy ("副本"), rename and
// delete. The mouse's row opens the function page on the mouse; a stored
// row opens it on that profile, whose edited copy is stored on return.
// Create resets the mouse and names it a second later; apply writes the
// chosen stored profile to the mouse and takes it off the list once every
// write was answered; renaming the current profile writes the new name to
// the mouse.
class MouseConfigVC : public KeyboardProfilePageOf<MouseProfileRow, MouseProfileRows>
{
    Q_OBJECT
public:
    static constexpr int nameDelayMs = MouseProfileWriter::nameDelayMs;
    static constexpr int axisDelayMs = MouseProfileWriter::axisDelayMs;
    static constexpr int nameUnits = 16;

    explicit MouseConfigVC(MouseManager *mouse = nullptr, QWidget *parent = nullptr);
    static void registerPage();

    void refreshUI() override;

    // Re-reads the stored list and the mouse's profile: its name, then
    // every setting the list files for it (`MouseManager::readProfile`). A
    // read that follows a failure told (`tellFailure` false) leaves that
    // failure the one told: not getting the profile, the page only shows
    // that it does not know it.
    void reload(bool tellFailure = true);
    // Starts a new profile on the mouse named `name`; false (with the
    // message shown) when the name is refused.
    bool startProfile(const QString &name);
    // Writes stored row `row` to the mouse, once the mouse's writes still
    // out have ended (the list files what it holds then).
    void applyStored(int row);
    // Opens the function page on the mouse (-1) or on stored row `row`.
    void openFunctionPage(int row);

    // Why a stored profile cannot be written to a mouse (nothing: it can).
    static std::optional<QString> profileProblem(const MouseSlotConfig &c);

    // The mouse's profile name ("" while it has none).
    QString currentName() const { return m_currentName; }
    // The current row as shown ("空" for the placeholder).
    QString shownCurrentName() const { return currentRowName(); }
    QString message() const { return m_message; }
    QList<MouseSlotConfig> stored() const;

    static QString nameTooLongText() { return QStringLiteral("文件名过长"); }
    static QString nameTakenText() { return QStringLiteral("已经存在"); }
    static QString invalidProfileText() { return QStringLiteral("配置数据无效"); }
    static QString macroMissingText() { return QStringLiteral("配置中按键绑定的宏已不在宏列表中，请重新为该按键设置宏后再应用"); }

    // The shared page's hooks. While the mouse's profile is not read
    // (its name or a setting's read refused or unanswered), nothing that
    // replaces it or files it is done: the page says so and offers
    // "重新读取".
    void createProfile(const QString &name) override { startProfile(name); }
    void archiveCurrentProfile() override;
    void renameCurrent(const QString &name) override;
    void applyListRow(int row) override { applyStored(row); }
    void removeCurrent() override;
    void clearKeyboard() override;
    void copyCurrentRow() override;

    // Whether the mouse's profile was read (its last read answered).
    bool profileRead() const { return m_nameRead; }
    // The notice shown while it is not, and its "重新读取" button.
    QWidget *unreadNotice() const { return m_unreadRow; }
    QWidget *readAgainButton() const;
    static QString unreadText() { return MouseUnreadNotice::unreadText(); }
    static QString readAgainText() { return MouseUnreadNotice::readAgainText(); }

signals:
    // A stored profile was written to the mouse (or failed to be).
    void applyEnded(bool ok);

protected:
    void readSlots() override { reload(); }
    void openCurrentProfile() override { openFunctionPage(-1); }
    void openListProfile(int row) override { openFunctionPage(row); }
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void createRequested() override;

private:
    // The names of the mouse's profile: the mouse's own, the one the store
    // keeps (KData's) and the edited record's.
    struct Names {
        QString mouse;
        QString stored;
        QString record;
    };
    // What an action that writes the mouse's profile name changes, kept to
    // put back what the mouse did not take: the copy of the profile it filed
    // (taken out of the list again), the record it replaced, and its place
    // among the name writes still out (a refusal puts the name back only
    // when no later write changed it; then to the name the mouse holds).
    struct Held {
        MouseSlotConfig config;
        bool files = false;
        bool replacesRecord = false;
        QString filedName;
        std::optional<MouseSlotConfig> filedOver;
        quint64 nameWrite = 0;
        QPointer<QObject> writes;
        // The names once the mouse took it.
        Names wrote;
    };
    enum class Files { no, yes };
    enum class Record { kept, replaced };
    // Starts a name write (before the page changes anything).
    Held startNameWrite(Files files, Record record) const;
    // The names as the write leaves them, the mouse's being `mouseName`.
    static Names namesNow(const QString &mouseName);
    // The mouse took the write; the names it leaves, when they are its.
    static std::optional<Names> nameTaken(const Held &h);
    void putBack(const Held &h);
    // The part of putBack that needs no page: the list, the edited record and
    // the stored name. The names put back, when this write's were.
    static std::optional<Names> putBackStored(const Held &h);
    // Writes the placeholder name to the mouse; a refusal puts `before` back.
    void clearMouseName(const Held &before);
    void showMessage(const QString &key);
    void showProfiles(const QString &rawName);
    // The stored profile named `name` written to the mouse; `waited` once
    // the requests that were out when it was asked for have ended.
    void applyNamed(const QString &name, bool waited);
    // The new profile's reset and name, the mouse's writes out ended.
    void startNamed(const QString &name);
    static QString notAppliedText() { return QStringLiteral("未能应用配置：配置页面已关闭"); }
    void functionPageClosed(int row);
    bool isPlaceholder(const MouseProfileRow &row) const;

    // False while the mouse's profile is not read: refuses the action,
    // saying why (true when it may go on).
    bool readFirst();
    void showUnread(bool unread);
    void placeUnreadNotice();

    MouseManager *m_mouse;
    bool m_nameRead = false;
    QWidget *m_unreadRow = nullptr;
    KTitleButton *m_readAgainBtn = nullptr;
    QString m_currentName;
    QString m_message;
    MouseLateReadTeller m_lateRead;
};
