#pragma once

// The four panels of the mouse's function page. Each is built once and
// loads when it is shown (never from painting). Every action reads
// KSaveKeyData's `isNeedSync` afresh: set, the panel talks to the mouse
// through the mouse core; clear, it edits the profile being edited
// (currentMouseSlotConfig()) and sends nothing.

#include "models/mouse/MouseRecords.h"

#include "platform/Scheduler.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class MouseManager;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CustomSpeedSliderView;
class KMouseSlider;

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
    void showEvent(QShowEvent *event) override;
    void fail(const QString &message);
    MouseManager *m_mouse;
    QLabel *m_errorLb;

private:
    QString m_error;
};

// Six DPI cards, the slider and the entry of the selected card.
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
    void load() override;
    void refreshUI() override;

    // Makes card `index` the current level.
    void selectCard(int index);
    // Switches card `index` on or off (the last level on stays on).
    void setCardEnabled(int index, bool on);
    // Sets the selected card's DPI (both axes).
    void setSelectedDpi(int dpi);

    int selected() const { return m_selected; }
    const XYDPIData &levels() const { return m_data; }
    QList<QPushButton *> cards;
    QList<QCheckBox *> enables;
    KMouseSlider *slider;
    QLineEdit *entry;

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

    QList<QPushButton *> rateCells;
    QPushButton *lift1;
    QPushButton *lift2;
    QPushButton *standardBtn;
    QPushButton *naturalBtn;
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

// The seven buttons, each with the function it is given.
class MouseButtonPanel : public MousePanel
{
    Q_OBJECT
public:
    explicit MouseButtonPanel(MouseManager *mouse, QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    // Gives the button at `position` (1-6; 0 stays the primary button) the
    // function `raw`.
    void assign(int position, quint32 raw);
    void restoreDefault(int position);
    void setLeftHanded(bool left);

    const QList<MouseFunctionKeyModel> &table() const { return m_table; }
    bool leftHanded() const { return m_left; }
    QList<QComboBox *> pickers;
    QPushButton *handBtn;

private:
    void showTable(const QList<MouseFunctionKeyModel> &table);
    int hardwareIndexOf(int position) const;

    QList<MouseFunctionKeyModel> m_table;
    QList<QLabel *> m_titles;
    bool m_left = false;
    bool m_filling = false;
};

// The macros bound to the mouse's buttons ("M1"...), in table order.
class MouseMacroPanel : public MousePanel
{
    Q_OBJECT
public:
    explicit MouseMacroPanel(MouseManager *mouse, QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    QStringList labels() const;

private:
    QLabel *m_titleLb;
    QLabel *m_listLb;
    QList<MouseFunctionKeyModel> m_table;
};
