#pragma once

#include "kit/BaseVC.h"
#include "kit/KCustomAlertView.h"
#include "models/quessa_mouse/QuessaMouseKeyCatalogue.h"
#include "models/quessa_mouse/views/QuessaMouseKeyViews.h"
#include "models/quessa_mouse/views/QuessaMouseMappingTiles.h"

#include <QHash>
#include <QSet>
#include <QPointer>
#include <optional>

class KCustomAlertView;
class KImageView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QuessaMouseDataManager;
class QuessaMouseDeviceStore;
class QuessaMousePanelView;
class QuessaMousePerformanceView;
class QuessaMouseSensitivityView;
struct QuessaMouseReply;

// The QuessaMouse's mapping page, opened from the main page's picture: the
// mouse with a tile per button (the main buttons locked, on the sides the
// hand puts them), the hand preference, and, once a tile is picked, the key
// catalogue (categories, tabs, an 11-column grid, a search by label, the
// disable and combination switches). Two more tabs hold the sensitivity and
// performance views.
//
// At opening (and on coming back to the mapping tab, and after a reset) the
// five buttons' mappings are read one after another, left to forward.
// Every assignment is written into the active profile through the mouse's
// command queue with re-sends, judged by its own reply, recorded in the
// mapping cache and read back; a refused one shows one alert at a time (so
// does a failure the store reports). A button whose read was refused or
// unanswered (or whose write and its read-back both went unanswered) is
// unread: its tile says it does not know, the opening reads' failure is
// told once, the mapping tab shows the unread notice with "重新读取", and
// no write of that button goes out until a read of it is answered (the
// page says so and reads it again).
class MouseUnreadNotice;

class QuessaMouseMappingVC : public BaseVC
{
    Q_OBJECT
public:
    enum PageTab { mappingTab = 0, sensitivityTab = 1, performanceTab = 2 };

    explicit QuessaMouseMappingVC(QWidget *parent = nullptr);
    ~QuessaMouseMappingVC() override;

    void refreshUI() override;

    void setCurrentTab(int tab);
    int currentTab() const { return m_currentTab; }
    void selectKeyView(QuessaMouseMappingKeyView *tile);
    void keyViewHoverChanged(QuessaMouseMappingKeyView *tile, bool hovering);
    void rebuildKeyViews();
    void loadMappingsFromDevice();
    void categoryTapped(int category);
    void tabKeyTapped(int tab);
    void assignKey(QuessaMouseKeyFlags *key);
    void setComboEnabled(bool on);
    void setDisabled(bool disable);
    void handSwitchChanged(bool leftHand);
    void resetMappings();
    void showWriteFailedAlert(const QString &message = {});
    void setSearchText(const QString &text);

    QuessaMouseKeyLayoutManager keyLayoutManager;
    QuessaMouseMappingKeyView *selectedKeyView() const { return m_selectedKeyView; }
    QList<QuessaMouseKeyFlags *> gridKeys() const;
    // The notice the tabs show while the page does not know what the mouse
    // holds (the settings, or on the mapping tab a button's mapping too),
    // and its "重新读取", which reads the mouse's settings again (and the
    // mappings on the mapping tab).
    QWidget *unreadNotice() const;
    QWidget *readAgainButton() const;
    QuessaMouseKeyFlags *gridKey(const QString &label) const;
    int currentCategoryIndex() const { return m_category; }
    int currentTabIndex() const { return m_tab; }
    bool isLeftHand() const { return m_isLeftHand; }
    bool isComboEnabled() const { return m_comboEnabled; }
    std::optional<quint8> assignedKeyCode() const;
    KCustomAlertView *presentedWriteAlert() const { return m_writeAlert; }
    // Whether the page does not know what `button` runs (see above).
    bool isMappingUnread(quint8 button) const { return m_unreadButtons.contains(button) || m_unconfirmed.contains(button); }
    static QString notReadText() { return QStringLiteral("未能读取鼠标的按键映射，未写入；已重新读取，请确认后再设置"); }

    QuessaMousePanelView *topBar;
    QPushButton *allDevicesButton;
    QPushButton *homeButton;
    QLabel *productTitle;
    QLabel *versionLabel;
    QPushButton *onboardButton;
    QList<QPushButton *> pageTabs;
    KImageView *mouseDiagram;
    QLabel *mouseTopLabel;
    QPushButton *resetButton;
    QuessaMousePanelView *preferencePanel;
    QPushButton *leftHandButton;
    QPushButton *rightHandButton;
    KImageView *handImageView;
    QuessaMousePanelView *guidePanel;
    QuessaMousePanelView *keyboardPanel;
    QLineEdit *searchField;
    QList<QPushButton *> categoryButtons;
    QList<QPushButton *> tabButtons;
    QWidget *tabStrip;
    QWidget *keyGridContainer;
    QLabel *mappedKeyLabel;
    QuessaMousePanelView *otherPanel;
    QuessaMousePanelView *disableRow;
    QCheckBox *disableSwitch;
    QCheckBox *comboSwitch;
    QuessaMousePanelView *comboBox;
    QuessaMouseComboKeyView *comboKeyView;
    QuessaMouseSensitivityView *sensitivityView;
    QuessaMousePerformanceView *performanceView;

signals:
    // The opening reads (or those after a reset) are done.
    void mappingsLoaded();
    // A key-mapping write ended (accepted or not).
    void mappingWritten(quint8 button, bool accepted);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct WriteContext {
        quint8 button = 0;
        quint8 functionID = 0;
        QByteArray params;
        QString label;
        std::function<void(bool)> after;
    };
    void setupViews();
    void setupKeyboardPanel();
    void layoutPage();
    void applyCurrentTab();
    void rebuildTabButtons();
    void rebuildKeyGrid();
    void updateComboPanel();
    void resetKeySelection();
    void applyDeviceState();
    void applyRemoteHandMode(bool leftHand);
    void showHandPictures();
    void readButtonMappings(int index);
    void handleLoadedMapping(const QuessaMouseReply &reply, int index);
    void handleReadBack(const QByteArray &reply, quint8 button);
    void readBack(quint8 button);
    void applyMapping(quint8 button, quint8 functionID, const QByteArray &params, bool trusted);
    void pickComboMainKey(const QuessaMouseCatalogueKey &key);
    void writeComboMapping();
    void writeMapping(const QuessaMouseAssignment &value, const QString &label, std::function<void(bool)> after);
    void sendMappingWrite(WriteContext context);
    void handleMappingWriteResult(const WriteContext &context, const QuessaMouseReply &reply);
    void rememberPreDisableMapping(quint8 button);
    void clearCombination();
    QString preDisableKey(quint8 button) const;
    quint8 profile() const;
    QuessaMouseDataManager *engine() const;
    QuessaMouseDeviceStore *store() const;
    // The name its mouse's stored mapping cache is kept under.
    QString owner() const;

    int m_currentTab = 0;
    MouseUnreadNotice *m_unread = nullptr;
    void updateUnreadNotice();
    void readAgain();
    QPointer<QuessaMouseMappingKeyView> m_selectedKeyView;
    QPointer<QuessaMouseLineView> m_selectedLineView;
    bool m_isLeftHand = false;
    int m_category = 0;
    int m_tab = 0;
    bool m_comboEnabled = false;
    quint8 m_comboModifiers = 0;
    std::optional<QuessaMouseCatalogueKey> m_comboMainKey;
    // The combination the mouse last took for the selected button.
    struct ComboState {
        quint8 modifiers = 0;
        std::optional<QuessaMouseCatalogueKey> mainKey;
    };
    ComboState m_comboTaken;
    quint64 m_comboSerial = 0;
    QHash<QString, std::pair<quint8, QByteArray>> m_preDisableMapping;
    QHash<quint8, std::pair<quint8, QByteArray>> m_mappingCodes;
    // Per button, a write neither answered nor read back: the mouse may
    // hold it. Until a read of the button is answered its tile says it
    // does not know; a read that finds it taken records it as written.
    QHash<quint8, std::pair<quint8, QByteArray>> m_unconfirmed;
    // A read of `button` answered with `functionID` and `params`: what an
    // unconfirmed write of it became.
    void settleUnconfirmed(quint8 button, quint8 functionID, const QByteArray &params);
    // The tile of `button` says the page does not know what it runs.
    void showMappingUnknown(quint8 button);
    // The buttons (not locked) whose last read was refused or unanswered.
    QSet<quint8> m_unreadButtons;
    // Whether a read of the load run out failed (since the last connection
    // change).
    bool m_loadFailed = false;
    bool m_isApplyingRemote = false;
    QPointer<KCustomAlertView> m_writeAlert;
    bool m_pendingHandModeChange = false;
    QString m_search;
    QList<QAbstractButton *> m_gridKeys;
    quint64 m_loadRun = 0;
    bool m_built = false;
};
