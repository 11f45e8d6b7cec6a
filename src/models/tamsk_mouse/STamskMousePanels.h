#pragma once

// The three panels of the Tamsk mouse's function page. Each is built once
// and shows the profile being edited (currentTamskMouseStruct()) as it
// appears, never from painting. Every action reads KSaveKeyData's
// `isNeedSync` afresh: set (the mouse's own profile), the field is written
// into the mouse's block and, once written, into the record; clear (a
// stored profile), only the record changes and the profile page stores it
// when the function page closes. A write that is refused or fails shows a
// message and leaves the record and the panel as they were before it.

#include "device/KeyboardMapping.h"
#include "kit/BaseButton.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class CustomSwitchView;
class KEnableButton;
class KImageView;
class KMouseLineView;
class KSelectButton;
class KTitleButton;
class QLabel;
class QLineEdit;
class QSlider;
class SelectTableView;

// Writes fields of the mouse's block one at a time, in the order asked. A
// write asked for while one runs waits; a later write of the same field
// replaces a waiting one (the last value wins) and both callers hear how
// the write of the last value ended. GUI thread.
class STamskMouseFieldWriter : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;
    static STamskMouseFieldWriter &shared();
    void write(const QByteArray &bytes, int offset, Done done);
    bool isIdle() const { return !m_running && m_waiting.isEmpty(); }

private:
    struct Pending {
        QByteArray bytes;
        int offset = 0;
        QList<Done> done;
    };
    void startNext();
    bool m_running = false;
    QList<Pending> m_waiting;
};

// Base of the panels: the failure message and relabelling.
class STamskMousePanel : public QWidget
{
    Q_OBJECT
public:
    explicit STamskMousePanel(QWidget *parent = nullptr);
    static bool talksToMouse();
    virtual void load() = 0;
    virtual void refreshUI() = 0;
    // The last failure shown ("" when none).
    QString lastError() const { return m_error; }
    static QString writeFailedText() { return QStringLiteral("设置未能写入鼠标，已恢复原值"); }

signals:
    void failed(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    void fail(const QString &message);
    void toast(const QString &message);

private:
    QString m_error;
    QString m_language;
};

// --- Buttons ---------------------------------------------------------------------------

// One labelled mouse button beside the picture: the name of its function,
// selected "#296785", a white frame while it is the one edited, grey and
// inert when it may not be reassigned.
class STamskMouseBtnView : public BaseButton
{
    Q_OBJECT
public:
    explicit STamskMouseBtnView(QWidget *parent = nullptr);

    bool isSelec = false;
    bool isCurrentSelec = false;
    bool isInteractionEnabled = true;
    quint8 type = 0;
    // Called after an accepted click.
    std::function<void()> keyClicked;

    void setSelected(bool on);
    void updateTitle(const QString &title);
    void refreshAppearance();
    void applyInteractionStyle();
    QString title() const;
    QColor backgroundNow() const { return m_background; }
    QColor borderNow() const { return m_border; }

protected:
    bool clickGate() const override { return isInteractionEnabled; }
    void hoverEnter() override;
    void hoverLeave() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    QColor m_border = Qt::transparent;
};

// Places the three button labels around the mouse picture and their leader
// lines (lines take no clicks and lie under the labels).
class STamskMouseKeyLayoutManager
{
public:
    QList<STamskMouseBtnView *> mouseKeyViews;
    QList<KMouseLineView *> mouseLineViews;
    void layoutKeys(QWidget *panel, QWidget *keyImg, int handMode, const QStringList &titles);
};

// The button tab: the picture with its three labelled buttons, the
// left-hand switch, and the editor (category, function, Save, Cancel).
class STamskKeyView : public STamskMousePanel
{
    Q_OBJECT
public:
    explicit STamskKeyView(QWidget *parent = nullptr);

    void load() override;
    void refreshUI() override;

    // Recomputes the titles from the record and lays the buttons out again.
    void reloadKeys();
    void selectKey(STamskMouseBtnView *key, KMouseLineView *line);
    void deselectAllKeys();
    void showCategoryList();
    void showFunctionList();
    void chooseListRow(int row);
    void setHandMode(bool isLeft);
    void saveAssignment();
    void cancelEditing();

    QStringList contents;
    int handMode = 1;
    int currentKeyIndex = 10;
    bool isSelectOne = true;
    QList<STamskMouseBtnView *> mouseKeyArrs;
    QList<KMouseLineView *> mouseLineArrs;
    STamskMouseKeyLayoutManager layoutManager;

    QLabel *titleLb;
    KSelectButton *firstBtn;
    KSelectButton *secondBtn;
    KTitleButton *sureBtn;
    KTitleButton *cancleBtn;
    SelectTableView *selectTb;
    CustomSwitchView *leftModeView;
    KImageView *keyImg;
    QWidget *leftView;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPanel();
    void updateLeftPanel();
    void showDropDown(KSelectButton *anchor, const QStringList &items);
    void closeList();
    void updateSaveVisibility();
    QString firstText() const;
    QString secondText() const;
    void setFirstText(const QString &text);
    void setSecondText(const QString &text);

    QString m_firstText;
    QString m_secondText;
    bool m_laidOut = false;
};

// --- Sensitivity -------------------------------------------------------------------------

// The DPI slider: a two-coloured bar split at the knob, the scale 50 ...
// 12000 at each sixth, a round knob. Its value runs 0-1; the user's moves
// report the DPI of the position (a step of 50) through `onValueChanged`.
class KTamskMouseSlider : public QWidget
{
    Q_OBJECT
public:
    explicit KTamskMouseSlider(QWidget *parent = nullptr);

    QColor activeBarColor;
    QColor inactiveBarColor;
    QColor knobColor = Qt::white;
    QColor barColor;
    bool knobColorFromLocation = true;
    QString showLabel;
    std::function<void(double dpi)> onValueChanged;

    double value() const { return m_value; }
    // Moves the knob (reports nothing).
    void setValue(double v);
    // As the user moves it: the knob goes there and the DPI is reported.
    void moveTo(double v);
    // The knob's centre for the current value.
    double knobCentreX() const;
    // The x of each scale mark.
    QList<double> scaleMarks() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double m_value = 0;
};

// A small filled triangle.
class STamskTriangleView : public QWidget
{
    Q_OBJECT
public:
    explicit STamskTriangleView(QWidget *parent = nullptr);
    QColor color = QColor(0x80, 0x80, 0x80);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One DPI level: its coloured marker, the box with the on/off box, its
// title and the DPI field.
class KTamskMouseLevelView : public QWidget
{
    Q_OBJECT
public:
    explicit KTamskMouseLevelView(QWidget *parent = nullptr);

    STamskTriangleView *triangle;
    QWidget *bgView;
    QLabel *titleLb;
    QLineEdit *xyBtn;
    KEnableButton *enableBtn;
    int tagIndex = 0;
    bool isSelect = false;
    bool isEnable = true;
    // (isOn, isSelection, index).
    std::function<void(bool, bool, int)> clickView;
    std::function<void()> clickEnterKey;

    void applySelectionColor();
    void enableToggled();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_hovered = false;
};

// The sensitivity tab: a row per DPI level, the current one marked; the
// slider and each row's field set the current level's DPI.
class STamskSensetiveView : public STamskMousePanel
{
    Q_OBJECT
public:
    static constexpr int rowWidth = 150;
    static constexpr int rowHeight = 170;
    static constexpr int rowSpacing = 16;

    explicit STamskSensetiveView(QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    void levelClicked(bool isOn, bool isSelection, int index);
    void enterPressed(KTamskMouseLevelView *row);
    void sliderChanged(double dpi);
    void setLevelDPI(int index, int dpi);

    static QColor levelColor(int index);
    static QString keepOneText() { return QStringLiteral("请至少保留一个灵敏度配置"); }

    int currentLevelNum = 0;
    QList<KTamskMouseLevelView *> levelViews;
    KTamskMouseSlider *kDPISlider;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    QWidget *rightView;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadLevels();
    void refreshSelection();
    void applyLevelChange(KTamskMouseLevelView *row, bool isOn, bool isSelection);
    void writeLevels(std::function<void(bool)> done = {});
    void layoutRows();
};

// --- Properties --------------------------------------------------------------------------

// A selectable cell of a choice row.
class STamskNumCell : public BaseButton
{
    Q_OBJECT
public:
    explicit STamskNumCell(QWidget *parent = nullptr);
    int ttag = 0;
    bool isSelec() const { return m_selected; }
    void setSelec(bool on);
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_selected = false;
};

// The properties tab: report rate (250 / 500 / 1000 Hz), wheel direction
// ("标准" / "自然") and wheel speed (0-14).
class STamskPropertyView : public STamskMousePanel
{
    Q_OBJECT
public:
    explicit STamskPropertyView(QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    void setReportRate(int index);
    void setWheelDirection(int index);
    void setWheelSpeed(int speed);

    QList<STamskNumCell *> selectMouseView;
    QList<STamskNumCell *> selectRollView;
    QSlider *speedSlider;
    QWidget *hzBgView;
    QWidget *rollBgView;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showValues();
    void select(const QList<STamskNumCell *> &cells, int index);

    QLabel *m_reportBackLb;
    KImageView *m_warnImg;
    QLabel *m_reportDetailLb;
    QLabel *m_rollDirectionLb;
    QLabel *m_speedTitleLb;
    QLabel *m_slowLb;
    QLabel *m_fastLb;
    bool m_filling = false;
};
