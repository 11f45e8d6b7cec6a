#pragma once

#include "kit/SwitchView.h"

#include <QLabel>
#include <QWidget>
#include <functional>

// Rows that pair a title with switches. The rows only show and report: the
// page sets `isOn` from its configuration and installs `btnHandler`, which
// hears every user toggle.

namespace SwitchRows {
// A row switch: off tint "#2B2B2B", white knob, the given on tint, off.
SwitchView *makeSwitch(const QString &onTintHex, QWidget *parent);
// A row label: white, no background, not selectable.
QLabel *makeLabel(const QString &text, int pixelSize, Qt::Alignment alignment, QWidget *parent);
} // namespace SwitchRows

// A titled row with two switches marked "L" and "R".
class CustomSelectView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomSelectView(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLb;
    QLabel *lLb;
    QLabel *rLb;
    SwitchView *leftSwitch;
    SwitchView *rightSwitch;
    // (isLeft, leftOn, rightOn) after a user toggle of either switch.
    std::function<void(bool isLeft, bool leftOn, bool rightOn)> btnHandler;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void switchToggled(SwitchView *sender);
};

// Base of the rows with one title and one switch.
class SingleSwitchRow : public QWidget
{
    Q_OBJECT
public:
    QLabel *lb;
    SwitchView *rightSwitch;
    std::function<void(bool isOn)> btnHandler;

protected:
    SingleSwitchRow(const QString &title, int fontSize, Qt::Alignment alignment, const QString &onTint,
                    QWidget *parent);
    virtual void switchToggled(SwitchView *sender);
};

// Title on the left (at most 150 wide), switch at the right.
class CustomLundenSwitchView : public SingleSwitchRow
{
    Q_OBJECT
public:
    explicit CustomLundenSwitchView(const QString &title, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// Right-aligned title just left of the switch. Its first assignment of
// `isOn` after creation reports like a click (pages rely on this to apply
// the stored state once); later ones from code do not.
class CustomSwitchView : public SingleSwitchRow
{
    Q_OBJECT
public:
    explicit CustomSwitchView(const QString &title, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// Left-aligned title over the row, switch at the right.
class Custom2SwitchView : public SingleSwitchRow
{
    Q_OBJECT
public:
    explicit Custom2SwitchView(const QString &title, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// Title in the left half, a small switch in the right half. The handler
// stays silent for the first second after creation (`isGO` false).
class XYSwitchView : public SingleSwitchRow
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 1000;
    explicit XYSwitchView(const QString &title, QWidget *parent = nullptr);
    bool isGO = false;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void switchToggled(SwitchView *sender) override;
};
