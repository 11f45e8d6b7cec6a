#pragma once

#include "kit/BaseButton.h"

#include <QColor>

// The kit's title buttons. Each owns a background view (`btn` or
// `deleteButton`) pinned to its edges with the content centred in it, a
// white title label, and reports a press through `clickHandle`.
//
// setTitle(title, font size, corner radius) sets the label's text and font
// and the background's corner radius. KKCustomButton and KTitleButton queue
// that work on the event loop (it takes effect after the caller returns, in
// call order); the others apply it at once.

// Title button with page-chosen colours; presses and hover only while
// enabled.
class KKCustomButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KKCustomButton(QWidget *parent = nullptr);

    KLayerView *btn;
    QColor normalColor;
    QColor hoverColor;

    bool enabledFlag() const { return m_enabled; }
    // Stores the flag only (no look of its own).
    void setIsEnabled(bool on) { m_enabled = on; }

    void setTitle(const QString &title, int fontSize, float cornerRadius);
    // Stores both colours; paints the normal one at once while enabled.
    void setColors(const QColor &normal, const QColor &hover);

protected:
    bool clickGate() const override { return m_enabled; }
    void hoverEnter() override;
    void hoverLeave() override;

private:
    bool m_enabled = true;
};

// Image and title side by side on grey 200, radius 10; every press counts.
class KButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KButton(QWidget *parent = nullptr);
    KLayerView *deleteButton;

protected:
    void hoverEnter() override;
    void hoverLeave() override;
};

// Title on grey 200; presses and hover only while enabled. Setting the
// flag applies the enabled or disabled look at once.
class KTitleButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KTitleButton(QWidget *parent = nullptr);
    KLayerView *deleteButton;

    bool enabledFlag() const { return m_enabled; }
    void setIsEnabled(bool on);
    void applyEnabled();

    void setTitle(const QString &title, int fontSize, float cornerRadius);

protected:
    bool clickGate() const override { return m_enabled; }
    void hoverEnter() override;
    void hoverLeave() override;

private:
    bool m_enabled = true;
};

// Tab-like title button: "#80D5FF" while selected (`isSelec`), grey 200
// otherwise; the colour follows the flag at the next paint. Hover only
// while not selected.
class KTitleBackGroundButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KTitleBackGroundButton(QWidget *parent = nullptr);
    KLayerView *deleteButton;
    bool isSelec = false;

    void setTitle(const QString &title, int fontSize, float cornerRadius);

protected:
    virtual QColor selectedColor() const;
    void hoverEnter() override;
    void hoverLeave() override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_paintedSelec = -1;
};

// As KTitleBackGroundButton with "#296785" for the selected state.
class KMappingButton : public KTitleBackGroundButton
{
    Q_OBJECT
public:
    explicit KMappingButton(QWidget *parent = nullptr);

protected:
    QColor selectedColor() const override;
};

// Title on grey 160, "#296785" under the pointer.
class KSettingTitleButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KSettingTitleButton(QWidget *parent = nullptr);
    KLayerView *deleteButton;

    void setTitle(const QString &title, int fontSize, float cornerRadius);

protected:
    void hoverEnter() override;
    void hoverLeave() override;
};

// Image above title on a clear background, radius 4. Disabled: half
// transparent title on white at 10 %, no hover; presses are still reported.
// Pages set the flag and then call applyEnabled().
class KBackTextImgButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KBackTextImgButton(QWidget *parent = nullptr);
    KLayerView *deleteButton;

    bool enabledFlag() const { return m_enabled; }
    void setIsEnabled(bool on) { m_enabled = on; }
    void applyEnabled();

protected:
    void hoverEnter() override;
    void hoverLeave() override;

private:
    bool m_enabled = true;
};

// Image above title on grey 220, radius 10.
class KTextImgButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KTextImgButton(QWidget *parent = nullptr);
    KLayerView *deleteButton;

protected:
    void hoverEnter() override;
    void hoverLeave() override;
};

// A 24 x 24 image above a 14 pt title on "#171717", radius 10.
class KWendleTextImgButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KWendleTextImgButton(QWidget *parent = nullptr);
    KLayerView *deleteButton;

protected:
    void hoverEnter() override;
    void hoverLeave() override;
};

// A 13 pt title with a thin white underline 3 pt above the bottom; hover
// colours the title's background.
class KTextLineButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KTextLineButton(QWidget *parent = nullptr);
    KLayerView *btn;
    KLayerView *lineView;

protected:
    void hoverEnter() override;
    void hoverLeave() override;
    void resizeEvent(QResizeEvent *event) override;
};
