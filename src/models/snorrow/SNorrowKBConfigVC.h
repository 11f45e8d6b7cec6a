#pragma once

#include "device/KeyboardMapping.h"
#include "device/KeyboardTarget.h"
#include "keyboard/views/KeyboardProfilePage.h"
#include "models/snorrow/SNorrowKBDataManager.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

class KeyboardProfileStore;
class PavlinKBDevice;
class SPavlinConfigManager;


// The SNorrow keyboard's profile page, the first page of the keyboard. It
// shows the one profile the keyboard holds (read each time the page is
// shown; the "空" placeholder when the block carries no valid profile) over
// the profiles kept on the computer (SNorrowKBConfigManager).
//
// Profiles move between the two, and only once the keyboard acknowledged
// the write: creating one writes the new profile, then files the profile
// the keyboard held into the list; enabling a stored one writes it, then
// files the keyboard's profile and takes the enabled one out of the list;
// removing (filing) or deleting the keyboard's profile writes the blank
// profile, then shows the placeholder. A whole-profile write is followed by
// the custom-colour erase (0x0D). Renaming the keyboard's profile writes
// its name field (0xA4) only, and the row takes the name once written. A click on a profile's name reads the accessory block and
// opens the function page ("SNorrowKBFunctionVC") for that profile; when it
// closes, the keyboard is read again (its own profile was edited) or the
// stored profile that was opened is updated.
//
// The page writes only over what it read from its keyboard: until a read
// of the keyboard's profile succeeded (the opening read refused,
// unanswered, short, or no keyboard), nothing that replaces or files the
// keyboard's profile goes out or into the store -- create, use, remove,
// delete, rename, a copy of the current row, the current row's function
// page -- and the page says so once, offering "Read again" (unreadNotice).
// The profile read is kept for that keyboard (KeyboardHeld), and every
// write of the page goes to the keyboard it read.
//
// Every request ends once, with its answer, an error reply or a time-out;
// the loading overlay never outlives it. A refused, unanswered or
// impossible write (no keyboard) keeps the previous current row and the
// store as they were and says so. GUI thread only.
class SNorrowKBConfigVC : public KeyboardMappingProfilePage
{
    Q_OBJECT
public:
    explicit SNorrowKBConfigVC(QWidget *parent = nullptr);
    ~SNorrowKBConfigVC() override;

    static QString functionPageClass() { return QStringLiteral("SNorrowKBFunctionVC"); }

    // A new profile: the default record, the default key map by position
    // (defaultKeyConfigByPosition), the valid flag and the name.
    static KeyboardMappingInfo newProfile(const QString &name);
    // 120 key entries: the default layout's key code at each of the 117
    // matrix positions (0 where no key sits), then three empty entries.
    static std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> defaultKeyConfigByPosition();

    void refreshUI() override;
    void installHandlers() override;

    // --- The keyboard's profile ----------------------------------------------------
    void readKeyboardConfig();
    void showCurrentConfig();
    bool isBusy() const { return m_reading || m_writing; }
    // Whether the page read its keyboard's profile (and that keyboard is
    // still there): only then does it write.
    bool knowsKeyboard() const;
    // The keyboard whose profile the page read (null before a read
    // succeeded, or once it has gone).
    PavlinKBDevice *readKeyboard() const;

    // --- Actions -----------------------------------------------------------------
    void createProfile(const QString &name) override;
    // Files the current row's profile into the store unless it is a
    // placeholder ("空", "Null" or no name).
    void archiveCurrentProfile() override;
    // Writes the name field of the keyboard's profile (0xA4).
    void renameCurrent(const QString &name) override;
    // Writes the stored profile at `row` to the keyboard; the keyboard's
    // profile goes into the list, the applied one out of it once written.
    // Asked while the page's read is out (it waits behind a write of the
    // keyboard's), it goes once that read succeeded, so the profile filed
    // is the keyboard's with that write's change; the same for a new
    // profile.
    void applyListRow(int row) override;
    // The keyboard gets the blank profile; once it took it, the current
    // row shows the placeholder (delete).
    void clearKeyboard() override;
    // As clearKeyboard(), and the keyboard's profile is filed into the store
    // once the keyboard took the blank one (remove).
    void removeCurrent() override;
    // A copy of the keyboard's profile, once it was read.
    void copyCurrentRow() override;

    // --- The function page -------------------------------------------------------------
    void openFunctionPage(const KeyboardMappingInfo &profile);
    void functionPageClosed();

    // Messages (string-table keys).
    static QString readFailedText() { return QStringLiteral("读取键盘配置失败，请检查连接后重试"); }
    static QString writeFailedText() { return QStringLiteral("写入键盘失败，请检查连接后重试"); }
    static QString nameWriteFailedText() { return QStringLiteral("配置名称未能写入键盘，请重试"); }
    static QString noKeyboardText() { return QStringLiteral("未连接键盘"); }
    // A write asked for while no keyboard is connected.
    static QString keyboardGoneText() { return QStringLiteral("键盘未连接，配置未改变。请连接键盘后重试"); }
    static QString accessoryReadFailedText() { return QStringLiteral("读取配件信息失败，请重试"); }

signals:
    // A write of the page ended (profile block, blank profile or name).
    void writeEnded(bool ok);
    // The keyboard's profile was read and shown, or the read failed.
    void currentConfigShown();
    void readFailed(const QString &reason);

protected:
    // What another keyboard family's profile page declares on this page: its
    // store and page name here, its hub, block transfer, new profile and
    // function page below.
    SNorrowKBConfigVC(KeyboardProfileStore &store, const QString &pageName, QWidget *parent);
    virtual SNorrowKBDataManager *data() const;
    virtual SPavlinConfigManager *configTransfer() const;
    virtual KeyboardMappingInfo makeProfile(const QString &name) const { return newProfile(name); }
    virtual QString functionPageName() const { return functionPageClass(); }
    // A profile (a stored one, a new one or the blank one) as it is written
    // to the keyboard: unchanged here.
    // `held`: what the keyboard was read to hold.
    virtual KeyboardMappingInfo forKeyboard(const KeyboardMappingInfo &profile, const KeyboardMappingInfo &held) const
    {
        Q_UNUSED(held);
        return profile;
    }
    // What follows the keyboard taking another profile (create, use,
    // remove, delete): made as the write goes out and run once the keyboard
    // took the profile, with or without the page, so it belongs to the
    // keyboard (none here). After a refused or failed one, whose pieces the
    // keyboard may have taken in part (and a name write refused or
    // unanswered): its profile is read again while the page and the
    // keyboard are there, so the row shows what it holds; when that read
    // fails too the rows stay as they were before the change, and the
    // refusal stays what was told.
    virtual std::function<void()> afterProfileSwitch() { return {}; }
    // The keyboard the page was opened for.
    const KeyboardTarget &target();
    void profileSwitchFailed();

    void readSlots() override { readKeyboardConfig(); }
    // A profile created or applied while the read is out goes once it
    // succeeded (writeOverHeld(); dropped when it failed: the notice says
    // why).
    bool isReadingHeld() const override { return m_reading; }
    void openCurrentProfile() override;
    void openListProfile(int row) override;

private:
    // Whether the page may write now; when not, the notice says why (once:
    // it stays until a read succeeded).
    bool mayWrite();
    void readSucceeded(PavlinKBDevice *keyboard, const KeyboardMappingInfo &held);
    void readFailedUnknown();
    // Runs `work` on the line of the keyboard the page was opened for.
    void onReadKeyboard(const std::function<void()> &work);
    // Writes a whole profile under the overlay; `done` hears the result on
    // the page (the 0x0D erase follows a success).
    void writeProfile(const KeyboardMappingInfo &profile, std::function<void(bool ok)> done);
    // Writes the blank profile under the overlay; `done` hears the result.
    void writeBlankProfile(std::function<void(bool ok)> done);
    void clearKeyboardProfile(bool fileIt);
    void tellWriteFailed(bool keyboardGone);
    // The same for a write that ended after its page went: on the page shown.
    static void tellWriteFailedLate(bool keyboardGone);
    void sendEraseCustomColour();
    static void sNorrowEraseCustomColour(SNorrowKBDataManager *d);
    // The keyboard's profile as the list files it (none for the placeholder).
    std::optional<KeyboardMappingInfo> leavingProfile() const;

    bool m_reading = false;
    // The loading cover of the read is up (from when the read went out).
    bool m_readCovered = false;
    bool m_writing = false;
    // The keyboard whose profile the page read, and whether the page knows
    // what it holds now (a later read failed: no).
    QPointer<PavlinKBDevice> m_keyboard;
    bool m_known = false;
    // The keyboard the page was opened for: its reads and writes, and the
    // function page it opens, go to it whichever card is shown by then.
    // Taken as the page is made (or by its first read when no keyboard
    // was there then).
    KeyboardTarget m_target;
    // The next read's failure is not told (it reads what a refused write
    // left).
    bool m_quietRead = false;
};
