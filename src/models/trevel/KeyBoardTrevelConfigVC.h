#pragma once

#include "kit/BaseVC.h"
#include "device/KeyboardTrevelRecords.h"
#include "kit/CreateNewConfigView.h"

#include <QPointF>
#include <QStringList>

#include <functional>
#include <optional>

class KBackTextImgButton;
class KBTrevelConfigTableView;
class KTitleButton;
class KeyBoardTrevelDataConfigManager;
class PopTableView;
class QLabel;

// The Trevel keyboard's profile page: the profile the keyboard holds (read
// from it each time the page appears) over the profiles kept on the
// computer (KeyBoardTrevelConfigManager). From here the user creates a
// profile (written to the keyboard), applies a stored one, renames, copies,
// removes and deletes profiles, and opens the key and lighting editor
// ("KeyBoardTrevelFunctionVC") for either list.
//
// Every write and read shows the loading overlay until the transfer ends;
// a failed write or read says so, and a failed write reads the keyboard
// again so the page shows what it really holds. Names are unique across
// both lists: the naming dialogs refuse any name either list shows.
// GUI thread only.
class KeyBoardTrevelConfigVC : public BaseVC
{
    Q_OBJECT
public:
    explicit KeyBoardTrevelConfigVC(QWidget *parent = nullptr);
    ~KeyBoardTrevelConfigVC() override;

    static constexpr quint32 validFlag = KeyboardTrevelMappingInfo::storedFlag;
    // The editor page this page opens.
    static QString functionPageClass() { return QStringLiteral("KeyBoardTrevelFunctionVC"); }

    PopTableView *popTb = nullptr;
    QLabel *titleLb = nullptr;
    KBackTextImgButton *backBtn = nullptr;
    KTitleButton *createBtn = nullptr;
    KBTrevelConfigTableView *currentTbView = nullptr;
    KBTrevelConfigTableView *configTbView = nullptr;
    KeyboardTrevelMappingInfo currentConfig;
    QLabel *currentLb = nullptr;
    QLabel *configListLb = nullptr;
    CreateNewConfigView *newConfigView = nullptr;

    void refreshUI() override;
    // Wires the create and back buttons (each time the page appears).
    void installHandlers() override;

    // Reads the keyboard's profile and shows both lists.
    void readConfigFromKeyboard();
    void showCurrentConfig();
    void showCreateConfigView();
    // Puts the current profile into the store unless it is a placeholder.
    void saveCurrentConfigToList();
    void showCurrentConfigMenu();
    void showConfigListMenu(int row, QPointF point, float offsetY);
    // The names of the current list, then those of the stored list.
    QStringList allConfigNames() const;
    // 0 rename, 1 copy, 2 remove, 3 delete.
    void handleCurrentConfigMenu(int item);
    void showDeleteAlert(std::function<void(bool)> handler);
    // 0 apply, 1 rename, 2 copy, 3 delete.
    void handleConfigListMenu(int row, int item);
    // The editor page closed: re-read the keyboard (its profile was edited)
    // or put the edited stored profile back in its place.
    void handleFunctionPageDismissed();

    // A new profile named `name`: volume 5, effect 2, the 68-key picture's
    // key codes by matrix index, and the flag of a held configuration.
    static KeyboardTrevelMappingInfo newProfile(const QString &name);
    // The row shown when the keyboard holds no profile: the default record
    // named with the localised "空".
    static KeyboardTrevelMappingInfo placeholderProfile();
    static QString nameOf(const KeyboardTrevelMappingInfo &profile);
    // A name as the 32-byte field; nothing when it does not fit.
    static std::optional<QByteArray> nameField(const QString &name);

    bool isTransferring() const { return m_transfers > 0; }
    // The keyboard's custom colour table as last read or written; stored
    // beside a profile taken from the keyboard.
    std::optional<QByteArray> keyboardColours() const { return m_keyboardColours; }
    // The stored profile the editor page was opened with (by name).
    std::optional<QByteArray> editedStoredName() const { return m_editedStored; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUI();
    void setupTables();
    void layoutViews();
    void cleanStore();
    void reloadStoredList();
    void setCurrentRow(const std::optional<KeyboardTrevelMappingInfo> &profile);
    std::optional<KeyboardTrevelMappingInfo> currentRow() const;
    void handleConfigRead(const std::optional<QByteArray> &image);
    // Writes `profile` to the keyboard (it is the current row already).
    void writeToKeyboard(const KeyboardTrevelMappingInfo &profile);
    void sendProfileName(const QByteArray &nameBytes);
    void openFunctionPage();
    void openDialog(CreateConfigType type, const QString &name, std::function<void(const QString &)> result);
    void closeDialog();
    void storeCopyOf(KeyboardTrevelMappingInfo profile);
    void showMessage(const QString &key);
    KeyBoardTrevelDataConfigManager *transfer() const;
    // Reads the keyboard's colour table into m_keyboardColours.
    void readColoursFromKeyboard();
    // Writes `profile`'s stored colour table, if it has one.
    void writeStoredColours(const KeyboardTrevelMappingInfo &profile);

    int m_transfers = 0;
    std::optional<QByteArray> m_editedStored;
    std::optional<KeyboardTrevelMappingInfo> m_keyboardProfile;
    std::optional<QByteArray> m_keyboardColours;
};
