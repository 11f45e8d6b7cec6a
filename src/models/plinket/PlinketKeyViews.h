#pragma once

#include "models/plinket/PlinketXboxKeyType.h"

#include <QWidget>

#include <functional>

class KImageView;
class QLabel;

// The display state of a PlinketButtonView.
enum class PlinketXboxKeyStatus { Normal = 0, Enter = 1, Select = 2, SelectHigh = 3 };

// The picture laid over one button of the arcade controller's picture on
// the mapping and macro pages. Invisible until the pointer is over it
// ("<name>") or its button is the one being changed ("<name>_Select", and
// "<name>_Select_High" while hovered; a missing picture falls back to the
// plainer one). Hovering reports the key type and whether the pointer came
// in; a click reports the key type.
class PlinketButtonView : public QWidget
{
    Q_OBJECT
public:
    PlinketButtonView(const QString &imageName, PlinketXboxKeyType type, QWidget *parent = nullptr);

    std::function<void(PlinketXboxKeyType, bool entered)> showHandle;
    std::function<void(PlinketXboxKeyType)> clickHandle;

    PlinketXboxKeyType type() const { return m_type; }
    PlinketXboxKeyStatus status = PlinketXboxKeyStatus::Normal;
    bool isChangeKey = false;
    QString normalImageName;
    QString selectedImageName;
    QString highlightImageName;

    // Applies `status` once control returns to the event loop.
    void scheduleImageUpdate();
    // Applies `status` now.
    void updateImage();
    // The picture shown; empty while hidden.
    QString shownImageName() const;

    void hoverEnter();
    void hoverLeave();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PlinketXboxKeyType m_type;
    KImageView *m_image;
};

// A key picture in the key chooser: "<base>Normal", "<base>Enter" while
// hovered, "<base>Selection" while it is the chosen key, or its macro
// picture; a white 1-point border while the pointer is over it. A click
// reports the key type.
class PlinketCustomImageView : public QWidget
{
    Q_OBJECT
public:
    explicit PlinketCustomImageView(PlinketXboxKeyType keyType, QWidget *parent = nullptr);

    std::function<void(PlinketXboxKeyType)> clickHandle;
    PlinketXboxKeyType keyType() const { return m_keyType; }
    QString baseImageName;
    QString baseMacroImageName;
    // 0 normal, 1 hovered, 2 selected, 3 macro.
    quint8 currentState = 0;
    bool isHighlighted = false;
    QLabel *showLb;

    void updateImage();
    QString shownImageName() const;
    bool hasBorder() const { return m_border; }

    void hoverEnter();
    void hoverLeave();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PlinketXboxKeyType m_keyType;
    KImageView *m_image;
    bool m_border = false;
};
