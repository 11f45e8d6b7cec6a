#pragma once

#include "kit/BaseButton.h"

#include <QColor>

// Icon button on a rounded grey background. With a highlighted variant
// (`needHighlightImg`) the icon swaps to "<imgName>_Enter" under the pointer
// and the background stays clear; otherwise the background darkens.
// `mousePositionHandle` hears true on enter and false on leave.
class KImgButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KImgButton(QWidget *parent = nullptr);

    QString imgName;
    bool needHighlightImg = false;
    KLayerView *btn;
    std::function<void(bool)> mousePositionHandle;

    void setImage(const QString &imageName, bool hasHighlightImage);

protected:
    KImgButton(const std::optional<QColor> &background, double radius, QWidget *parent);
    virtual QColor normalBackground() const;
    virtual QColor hoverBackground() const;
    void hoverEnter() override;
    void hoverLeave() override;
};

// KImgButton with the page's own background and text colours.
class KCustomImgButton : public KImgButton
{
    Q_OBJECT
public:
    KCustomImgButton(const QColor &normalBackgroundColor, const QColor &hoverBackgroundColor,
                     const QColor &textColor, QWidget *parent = nullptr);

    const QColor normalBackgroundColor;
    const QColor hoverBackgroundColor;
    const QColor textColor;

protected:
    QColor normalBackground() const override { return normalBackgroundColor; }
    QColor hoverBackground() const override { return hoverBackgroundColor; }
};

// An icon that only reports the pointer entering and leaving.
class KNewVersionImgButton : public KImgButton
{
    Q_OBJECT
public:
    explicit KNewVersionImgButton(QWidget *parent = nullptr);

protected:
    void hoverEnter() override;
    void hoverLeave() override;
};

// An icon with one image while the pointer is inside and one outside.
class KRecordImgButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KRecordImgButton(QWidget *parent = nullptr);

    QString imgSelect;
    QString imgNormal;
    KLayerView *deleteButton;

    void setImages(const QString &selectedImageName, const QString &normalImageName);

protected:
    void hoverEnter() override;
    void hoverLeave() override;
};

// A colour swatch: pages paint `btn` with the colour; the chosen swatch
// (`isSelect`) gets a white border.
class KColorButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KColorButton(QWidget *parent = nullptr);

    KLayerView *btn;
    int ttag = 0;

    bool isSelect() const { return m_select; }
    void setIsSelect(bool on);
    void applySelection();

protected:
    void hoverEnter() override {}
    void hoverLeave() override {}
    // "Colour #RRGGBB" after the colour it shows.
    QString autoAccessibleName() const override;

private:
    bool m_select = false;
};
