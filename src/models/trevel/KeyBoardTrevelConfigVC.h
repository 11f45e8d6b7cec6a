#pragma once

#include <QPointer>

#include "models/trevel/KeyboardTrevelRecords.h"
#include "keyboard/views/KeyboardProfilePage.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"

#include <QPointF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KeyBoardTrevelDataConfigManager;
class KeyboardTarget;

// The Trevel keyboard's profile page: the profile the keyboard holds (read
// from it each time the page appears) over the profiles kept on the
// computer (KeyBoardTrevelConfigManager). From here the user creates a
// profile (written to the keyboard), applies a stored one, renames, copies,
// removes and deletes profiles, and opens the key and lighting editor
// ("KeyBoardTrevelFunctionVC") for either list.
//
// What is the Trevel's own: a new profile and an applied one are written
// to the keyboard as soon as the row shows them; removing and deleting the
// keyboard's profile only change the row; the keyboard's custom colour
// table is kept beside a stored profile (and follows its copies and
// renames) and written back when the profile is applied; a list menu opened
// by a press at most 102 points below the page's top rises from the list's
// bottom.
//
// Every write and read shows the loading overlay until the transfer ends;
// a failed write or read says so, and a failed write puts the row back as
// it was before it and reads the keyboard again (quietly: its failure was
// told) so the page shows what it really holds. Names are unique across
// both lists: the naming dialogs refuse any name either list shows.
//
// The page writes only over what it read: a new profile, an applied one, a
// remove or a rename asked for while the page's read has failed, is out,
// or waits behind the keyboard's requests (a key save, a light write, a
// macro operation), goes once the keyboard has been read again after them
// and files what that read found; when that read fails nothing is
// written. The keyboard's own profile opens only once it was read.
// GUI thread only.
class KeyBoardTrevelConfigVC : public KeyboardProfilePageOf<KeyboardTrevelMappingInfo, KeyBoardTrevelConfigManager>
{
    Q_OBJECT
public:
    explicit KeyBoardTrevelConfigVC(QWidget *parent = nullptr);
    ~KeyBoardTrevelConfigVC() override;

    static constexpr quint32 validFlag = KeyboardTrevelMappingInfo::storedFlag;
    // The editor page this page opens.
    static QString functionPageClass() { return QStringLiteral("KeyBoardTrevelFunctionVC"); }

    void refreshUI() override;

    // Reads the keyboard's profile and shows both lists.
    void readConfigFromKeyboard();
    void showCurrentConfig();
    // Files the profile it replaces, then writes the new one.
    void createProfile(const QString &name) override;
    // Puts the current profile into the store unless it is a placeholder.
    void archiveCurrentProfile() override;
    // Tells the keyboard the current profile's new name.
    void renameCurrent(const QString &name) override;
    // The keyboard's profile is kept, the chosen one written.
    void applyListRow(int row) override;
    // Remove: kept on the computer, the row shows the placeholder.
    void removeCurrent() override;
    // Delete: the row shows the placeholder.
    void clearKeyboard() override;
    // The editor page closed: re-read the keyboard (its profile was edited)
    // or put the edited stored profile back in its place.
    void handleFunctionPageDismissed();

    // A new profile named `name`: volume 5, effect 2, the 68-key picture's
    // key codes by matrix index, and the flag of a held configuration.
    static KeyboardTrevelMappingInfo newProfile(const QString &name);
    // The row shown when the keyboard holds no profile: the default record
    // named with the localised "空".
    static KeyboardTrevelMappingInfo placeholderProfile() { return blankProfile(); }

    bool isTransferring() const { return m_transfers > 0; }
    // The keyboard's custom colour table as last read or written; stored
    // beside a profile taken from the keyboard.
    std::optional<QByteArray> keyboardColours() const { return m_keyboardColours; }

protected:
    void showEvent(QShowEvent *event) override;
    void readSlots() override { readConfigFromKeyboard(); }
    bool isReadingHeld() const override { return m_reading; }
    bool keyboardChanging() const override;
    void openCurrentProfile() override;
    // The editor works on the clicked profile; the keyboard's own profile
    // comes back when it closes.
    void openListProfile(int row) override;
    bool listMenuBesideRow(QPointF point) const override;
    void storedCopied(const KeyboardTrevelMappingInfo &from, const KeyboardTrevelMappingInfo &copy) override;
    void storedRenamed(const KeyboardTrevelMappingInfo &before, const KeyboardTrevelMappingInfo &after) override;
    void storedDeleted(const KeyboardTrevelMappingInfo &gone) override;

private:
    std::optional<KeyboardTrevelMappingInfo> currentRow() const;
    // `keyboard`: the keyboard the read was made on (its record takes what
    // was read).
    void handleConfigRead(const std::optional<QByteArray> &image, QObject *keyboard);
    // Writes `profile` to the keyboard (it is the current row already; the
    // rows were `before` it).
    void writeToKeyboard(const KeyboardTrevelMappingInfo &profile, const QList<KeyboardTrevelMappingInfo> &before);
    // The actions themselves, once the page knows what the keyboard holds.
    void writeNewProfile(const QString &name);
    void applyProfile(const KeyboardTrevelMappingInfo &chosen);
    // Sends the current row's new name; one the keyboard refuses or leaves
    // unanswered puts `before` (the row as the keyboard holds it) back.
    void sendProfileName(const QByteArray &nameBytes, const KeyboardTrevelMappingInfo &before);
    void openFunctionPage();
    void showMessage(const QString &key);
    KeyBoardTrevelDataConfigManager *transfer() const;
    // Reads the keyboard's colour table into m_keyboardColours.
    void readColoursFromKeyboard();
    // Writes `profile`'s stored colour table, if it has one.
    void writeStoredColours(const KeyboardTrevelMappingInfo &profile);
    // The keyboard the page was opened for (taken when it was made, else
    // by its first step): its reads and writes go to it, whichever
    // keyboard is shown when they go out, or fail once it has gone.
    QObject *ownKeyboard() const;
    KeyboardTrevelMappingInfo &ownEditedProfile() const;
    // Runs `work` with the reply hub speaking to that keyboard.
    void onOwnKeyboard(const std::function<void()> &work) const;
    std::shared_ptr<KeyboardTarget> m_keyboard;

    int m_transfers = 0;
    // A read waits for the keyboard's macro operations to end.
    bool m_readWaiting = false;
    // The keyboard's profile is being read (or waits to be).
    bool m_reading = false;
    // The read running is a write's read-back: its failure is not told.
    bool m_quietRead = false;
    std::optional<KeyboardTrevelMappingInfo> m_keyboardProfile;
    // The keyboard the function page was opened for: the profile it edits
    // is that keyboard's record, whichever keyboard is shown when it closes.
    QPointer<QObject> m_editedOn;
    std::optional<QByteArray> m_keyboardColours;
};
