#pragma once

// The four panels of the mouse's function page. Each is built once and
// loads when it is shown (never from painting). Every action reads
// KSaveKeyData's `isNeedSync` afresh: set, the panel talks to the mouse
// through the mouse core; clear, it edits the profile being edited
// (currentMouseSlotConfig()) and sends nothing.

#include "models/mouse/MouseKeyLayout.h"
#include "models/mouse/MouseManager.h"
#include "models/mouse/MouseRecords.h"

#include "macro/MacroDataModel.h"

#include "platform/Scheduler.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class KImageView;
class KMouseLineView;
class MacroTableView;
class MouseBtnView;
class MouseManager;
class MouseMacroReadManager;
class MouseMacroWriter;
class PopTableView;
class QButtonGroup;
class QScrollArea;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CustomSpeedSliderView;
class CustomTextField;
class KMouseLevelView;
class KMouseSlider;
class MouseNumView;

class MousePanel : public QWidget
{
    Q_OBJECT
public:
    explicit MousePanel(MouseManager *mouse, QWidget *parent = nullptr);
    // Whether actions reach the mouse now.
    static bool talksToMouse();
    // Loads the panel's values (from the mouse or the edited profile).
    virtual void load() = 0;
    virtual void refreshUI() = 0;
    // The last failure shown ("" when none).
    QString lastError() const { return m_error; }

signals:
    void failed(const QString &message);

protected:
    // A completion that shows a failure and hands a value to `ok`; nothing
    // once the panel is gone.
    template <typename T>
    std::function<void(const MouseManager::Result<T> &)> reportFailure(std::function<void(const T &)> ok = {})
    {
        QPointer<MousePanel> panel(this);
        return [panel, ok](const MouseManager::Result<T> &r) {
            if (!panel)
                return;
            if (!r) {
                emit panel->failed(r.error());
                return;
            }
            if (ok)
                ok(*r);
        };
    }
    void showEvent(QShowEvent *event) override;
    void fail(const QString &message);
    MouseManager *m_mouse;
    QLabel *m_errorLb;

private:
    QString m_error;
};

// Six DPI level cards (each with its number field) and the slider of the
// selected one.
class MouseSensitivityPanel : public MousePanel
{
    Q_OBJECT
public:
    static constexpr int cardCount = 6;
    static constexpr int cardWidth = 150;
    static constexpr int cardHeight = 170;
    static constexpr int cardSpacing = 16;
    static constexpr int axisWriteDelayMs = 1000;

    explicit MouseSensitivityPanel(MouseManager *mouse, QWidget *parent = nullptr);
    ~MouseSensitivityPanel() override;
    void load() override;
    void refreshUI() override;

    // Makes card `index` the current level.
    void selectCard(int index);
    // Switches card `index` on or off (the last level on stays on).
    void setCardEnabled(int index, bool on);
    // Sets the selected card's DPI (both axes).
    void setSelectedDpi(int dpi) { setCardDpi(m_selected, dpi); }
    // Sets card `index`'s DPI (both axes): Enter in its field.
    void setCardDpi(int index, int dpi);

    int selected() const { return m_selected; }
    const XYDPIData &levels() const { return m_data; }
    QList<KMouseLevelView *> cards;
    KMouseSlider *slider;
    // The selected card's number field.
    CustomTextField *entry = nullptr;

    static QString keepOneText() { return QStringLiteral("请至少保留一个灵敏度配置"); }

private:
    void show(const XYDPIData &data, int current);
    void storeOrSend();
    void writeAxes();

    XYDPIData m_data;
    int m_selected = 0;
    SchedulerTimer m_axisTimer;
    QLabel *m_titleLb;
};

// Report rate, lift-off distance, wheel direction and wheel speed.
class MousePropertyPanel : public MousePanel
{
    Q_OBJECT
public:
    // The wheel-speed track's width (15 ticks, 10 apart).
    static constexpr int speedWidth = 140;

    explicit MousePropertyPanel(MouseManager *mouse, QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    void pickRate(int index);
    void pickLiftOff(int distance);  // 1 or 2
    void pickDirection(int direction); // 0 standard, 1 natural
    void pickSpeed(int speed);
    void pickSpeedAt(double x) ;

    QList<MouseNumView *> rateCells;
    MouseNumView *lift1;
    MouseNumView *lift2;
    MouseNumView *standardBtn;
    MouseNumView *naturalBtn;
    CustomSpeedSliderView *speedRow;

private:
    void showRates(const QList<quint16> &rates, int current);
    void showValues(int lod, int direction, int speed);

    QLabel *m_rateLb;
    QLabel *m_liftLb;
    QLabel *m_directionLb;
    QLabel *m_speedLb;
    QWidget *m_rateRow;
};

// The mouse picture with a labelled key per button, the left-hand switch
// and a panel to the left; the button and macro tabs are built on it. The
// keys come from the shared key layout (MouseKeyLayout.h); a table of the
// mouse's functions labels them ("M1"... for macros) and marks every
// customised button. The content scrolls in a small window.
class MouseKeyPicturePanel : public MousePanel
{
    Q_OBJECT
public:
    MouseKeyPicturePanel(MouseManager *mouse, bool macroMode, QWidget *parent = nullptr);
    ~MouseKeyPicturePanel() override;

    // The picture of an edition (1 Saveth, 3 Umbrik, 7 Lumen, else Mirel).
    static QString pictureFor(int deviceType);

    // Clicks the key at `position` as the user would.
    void pickKey(int position);
    MouseBtnView *key(int position) const;
    KMouseLineView *line(int position) const;
    bool isMarked(int position) const;
    bool leftHanded() const { return m_left; }
    int currentKeyIndex() const { return m_current; }
    const QStringList &contents() const { return m_contents; }
    const QList<MouseFunctionKeyModel> &table() const { return m_table; }

    QWidget *content;
    KImageView *keyImg;
    QPushButton *handBtn;
    QWidget *leftView;
    QLabel *titleLb;
    MouseKeyLayoutManager layoutManager;

protected:
    // Labels and marks from `table` (the mouse's when `fromMouse`).
    virtual void showTable(const QList<MouseFunctionKeyModel> &table, bool fromMouse);
    void rebuildKeys();
    void refreshKeyStyles();
    // A key was picked (its look already shows it).
    virtual void keyPicked(MouseBtnView *key) = 0;
    virtual void layoutLeftPanel() {}
    void setLeftHandedShown(bool left);
    void resizeEvent(QResizeEvent *event) override;

    QStringList m_contents;
    QList<int> m_marked;
    QList<MouseFunctionKeyModel> m_table;
    QList<MouseFunctionKeyModel> m_macros;
    int m_current = 10;
    bool m_left = false;

private:
    void placeContent();
    QScrollArea *m_scroll;
    const bool m_macroMode;
};

// The button tab: pick a button, then a category and a function for it,
// and save; the hand switch. The primary button keeps its function here.
class MouseButtonPanel : public MouseKeyPicturePanel
{
    Q_OBJECT
public:
    explicit MouseButtonPanel(MouseManager *mouse, QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    // Gives the button at `position` (1-6) the function `raw` and saves it.
    void assign(int position, quint32 raw);
    void restoreDefault(int position);
    void setLeftHanded(bool left);
    // The pickers as the user works them.
    void pickCategory(quint64 category);
    void pickFunction(quint32 raw);
    void save();
    void cancelSelection();

    QComboBox *categoryPicker;
    QComboBox *functionPicker;
    QPushButton *sureBtn;
    QPushButton *cancleBtn;
    quint32 pendingFunction() const { return m_change; }

protected:
    void keyPicked(MouseBtnView *key) override;
    void layoutLeftPanel() override;

private:
    void updatePickerVisibility();
    void fillFunctions(quint64 category, const QString &shown);
    void updateSaveButton();
    int hardwareIndexOf(int position) const;
    quint32 m_change = 0;
    bool m_filling = false;
};

// The macro tab: the mouse macros of the store (bound to the picked button
// first), each read back from the buttons that run one; a row menu to
// enable or remove a macro on the picked side button, rename, copy and
// delete it; "新建宏" and a row's name open the owner's editor.
class MouseMacroPanel : public MouseKeyPicturePanel
{
    Q_OBJECT
public:
    static constexpr int readGapMs = 100;
    static constexpr int renameGapMs = 800;
    static constexpr int resyncAfterMs = 1300;
    static constexpr int repickAfterMs = 500;
    static constexpr int deleteResyncAfterMs = 1000;
    static constexpr int menuRowHeight = 51;

    explicit MouseMacroPanel(MouseManager *mouse, QWidget *parent = nullptr);
    ~MouseMacroPanel() override;
    void load() override;
    void refreshUI() override;

    // The labels of the macro keys ("M1"...), in table order.
    QStringList labels() const;
    // The list's macros in its order.
    QList<MacroDataModel> rows() const;
    // The row menu for `row`, as a press on its "..." at offset `offsetY`.
    void showRowMenu(int row, double offsetY = 0);
    void chooseMenuItem(int row, int item);
    // The four actions.
    void enableOrRemove(int row);
    void renameRow(int row, const QString &name);
    void copyRow(int row);
    void deleteRow(int row);
    // Writes the edited row's macro again to the buttons that run it.
    void rewriteEdited();
    // No button picked any more.
    void cancelPick();
    // A row's name was clicked: the owner opens the editor on it.
    void editRow(int row);
    bool isReading() const { return m_readIndex >= 0; }

    QPushButton *createBtn;
    MacroTableView *macroTb;
    PopTableView *popTb;
    int selectRow = 0;
    // (create, row): "新建宏" (true, 0) or a row opened for editing.
    std::function<void(bool create, int row)> handlerClickMacro;

signals:
    void macrosRead();

protected:
    void showTable(const QList<MouseFunctionKeyModel> &table, bool fromMouse) override;
    void keyPicked(MouseBtnView *key) override;
    void layoutLeftPanel() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readNext();
    void reloadList();
    void resync();
    void closeMenu();
    void writeFor(const MacroDataModel &m, int position, bool reName);
    void giveFunction(int position, quint32 raw);
    void toast(const QString &key);

    MouseMacroReadManager *m_reader;
    MouseMacroWriter *m_writer;
    int m_readIndex = -1;
    quint64 m_readGeneration = 0;
    SchedulerTimer m_readTimer;
};

// The names of the stored mouse macros, in stored order.
QStringList storedMouseMacroNames();
// A macro read back from the button at `position`, as the store keeps it.
struct MacroData;
MacroDataModel mouseMacroFromRead(const MacroData &read, int position);
