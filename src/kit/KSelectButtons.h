#pragma once

#include "kit/BaseButton.h"

// Selector buttons: a rounded white-bordered box with a text and a
// "PullDown" arrow at the right; the page opens its own list on a click.
// Presses are reported only while `isCanClick`. No hover look.
class KSelectButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KSelectButton(QWidget *parent = nullptr);
    bool isCanClick = true;

    // Title, the left image (a mode picture) and the right image; a name
    // without a picture clears that image.
    void setTitleWithImages(const QString &leftImageName, const QString &title,
                            const QString &rightImageName);
    // Title and right image. Without the left image the left picture is
    // hidden and the text moves to 10 pt from the left edge for good; with
    // it, the left picture shows and the text gets a "#171717" background.
    void setTitleAndImage(const QString &imageName, const QString &title, bool showLeftImage);

protected:
    bool clickGate() const override { return isCanClick; }
    void hoverEnter() override {}
    void hoverLeave() override {}
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    virtual bool hasLeftImage() const { return true; }
    void layoutParts();

private:
    bool m_textAtLeftEdge = false;
};

// The selector without the left image.
class KSelectNoImgButton : public KSelectButton
{
    Q_OBJECT
public:
    explicit KSelectNoImgButton(QWidget *parent = nullptr);

protected:
    bool hasLeftImage() const override { return false; }
};

// Option buttons: a small indicator ("Hint_Click" when chosen,
// "Hint_Normal" otherwise) that follows `isSelect` each time it is set.
// A click never changes `isSelect`; pages do. No hover look.
class KOptionButtonBase : public BaseButton
{
    Q_OBJECT
public:
    explicit KOptionButtonBase(QWidget *parent = nullptr);

    bool isSelect() const { return m_select; }
    void setIsSelect(bool on);
    void applySelection();

protected:
    void hoverEnter() override {}
    void hoverLeave() override {}

private:
    bool m_select = false;
};

// Indicator with a text at its right; every press counts.
class KSettingButton : public KOptionButtonBase
{
    Q_OBJECT
public:
    explicit KSettingButton(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// Indicator filling the button; presses only while `isEnable`.
class KEnableButton : public KOptionButtonBase
{
    Q_OBJECT
public:
    explicit KEnableButton(QWidget *parent = nullptr);
    bool isEnable = true;

protected:
    bool clickGate() const override { return isEnable; }
    void resizeEvent(QResizeEvent *event) override;
};

// Indicator 20 pt wide at the left edge; every press counts.
class KTimeButton : public KOptionButtonBase
{
    Q_OBJECT
public:
    explicit KTimeButton(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
