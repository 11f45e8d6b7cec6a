#pragma once

// The QuessaMouse page header, dropdown and settings row.
//
// QuessaMousePageHeaderView: the heading line of a page panel: a 16-pt
// icon, a title and, optionally, an accessory view at its right end.
//
// QuessaMouseDropdownButton: a compact selector showing the current entry
// of `titles`. A click (or Space/Enter) calls onTapped, whose owner usually
// opens a QuessaMousePopupMenuView under it; in the stepper style two
// arrows (and the Up/Down keys) step through the list and call onStep.
//
// QuessaMouseSettingRowView: a clickable settings row with its title; a
// press anywhere on it (or Space/Enter) calls onClick.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class KSymbolView;
class QuessaMousePanelView;

class QuessaMousePageHeaderView : public QWidget
{
    Q_OBJECT
public:
    QuessaMousePageHeaderView(const QString &title, const QString &iconName, const QString &subtitle = {},
                              qreal titleSize = 14, QWidget *parent = nullptr);

    // Replaces (or with nullptr removes) the view at the right end; the
    // previous one leaves the header, hidden, and is the caller's again.
    QWidget *setAccessory(QWidget *accessory);
    QWidget *accessory() const { return m_accessory; }

    KSymbolView *iconView;
    QLabel *titleLabel;
    // Kept, never shown.
    QLabel *subtitleLabel;
    static constexpr int inset = 24;

    QSize sizeHint() const override { return {300, 24}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAccessory();
    QWidget *m_accessory = nullptr;
};

class QuessaMouseDropdownButton : public QWidget
{
    Q_OBJECT
public:
    enum class Style { withStepper, withValuePill, withChevron };

    explicit QuessaMouseDropdownButton(Style style, QWidget *parent = nullptr);

    // Shows entry `index` clamped into the list (nothing with no titles);
    // with notify, onTapped then runs.
    void select(int index, bool notify = false);
    // One entry on; nothing at the ends of the list (no onStep either).
    void stepUp();
    void stepDown();

    Style style() const { return m_style; }
    QSize preferredSize() const;
    QSize sizeHint() const override { return preferredSize(); }

    QLabel *titleLabel;
    QuessaMousePanelView *valuePill;
    QWidget *stepperDivider;
    QuessaMousePanelView *stepperBlock;
    QPushButton *upButton;
    QPushButton *downButton;
    QuessaMousePanelView *chevronBox;
    KSymbolView *chevronView;

    QStringList titles;
    int selectedIndex = 0;
    std::function<void(QuessaMouseDropdownButton *)> onTapped;
    std::function<void(int)> onStep;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(int delta);
    void setupConstraints(bool showsValue, int height);
    Style m_style;
    QString m_background;
    QString m_border;
    qreal m_radius;
};

class QuessaMouseSettingRowView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseSettingRowView(QWidget *parent = nullptr);

    QLabel *titleLabel;
    std::function<void()> onClick;

    QSize sizeHint() const override { return {400, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
