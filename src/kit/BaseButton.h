#pragma once

#include "kit/KImageView.h"
#include "kit/KLayerView.h"

#include <QLabel>
#include <QWidget>
#include <functional>

// Root of the kit's own buttons: a plain view (no pressed state) that
// reports a click on the mouse press alone, through `clickHandle` and the
// `clicked` signal. The release is swallowed, the press is not passed on.
// Subclasses may gate the click with a flag (clickGate) and choose which
// of the four carried views they show and where.
//
// Keyboard: Tab and Shift+Tab reach it, with a visible focus mark; Space
// and Enter press it. Unless given another, its accessible name is the text
// of the label that has it as buddy (a row's title), else its own name
// (autoAccessibleName: its title).
//
// Hover: enter and leave events apply the class's hover and normal looks;
// no hover state is stored, so a look a page painted is replaced on the
// next enter or leave.
class BaseButton : public QWidget
{
    Q_OBJECT
public:
    explicit BaseButton(QWidget *parent = nullptr);

    // Called on every accepted press; only when set.
    std::function<void()> clickHandle;

    // The view the base hover colours go to. The base never shows it and it
    // starts without a layer, so a plain BaseButton shows no hover change.
    KLayerView *button;
    // Main image, title and left image; hidden until a subclass places them.
    KImageView *imageView;
    QLabel *textField;
    KImageView *leftImgView;

    // The press, as the pointer or the keyboard makes it.
    void click();

signals:
    void clicked();

protected:
    // False stops the press from being reported.
    virtual bool clickGate() const { return true; }
    // The name it gives itself when no label names it; empty for none.
    virtual QString autoAccessibleName() const;
    // Looks applied when the pointer enters and leaves.
    virtual void hoverEnter();
    virtual void hoverLeave();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_autoName;
};
