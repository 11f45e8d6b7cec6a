#pragma once

#include <QLabel>
#include <QWidget>

#include <functional>

class KImageView;
class QGraphicsOpacityEffect;

// The choice of direction of the light colour sync between the two stick
// rings: a title over two pictures, left to right (0) and right to left
// (1). A click on a picture chooses it and reports; a click on the title
// row chooses nothing but redraws. The chosen picture shows its chosen
// image (also under the pointer), the picture under the pointer its
// entering image, the other its normal one; a picture changes with a short
// fade. Keyboard: Tab gives focus, Left and Right move a focus mark between
// the pictures, Space or Enter chooses the marked one.
class LightColorSyncView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int fadeMs = 200;

    explicit LightColorSyncView(QWidget *parent = nullptr);

    bool isLeftSelected = false;
    bool isRightSelected = false;
    bool isMouseInLeft = false;
    bool isMouseInRight = false;
    KImageView *leftImgView;
    KImageView *rightImgView;
    QLabel *leftLb;
    std::function<void(int)> selectionChangedCallback;

    // The image name of a side in a state (0 normal, 1 chosen, 2 pointer over it).
    static QString imageName(bool isLeft, int state);
    // The state a side's picture shows now.
    int stateOf(bool isLeft) const;

    void refreshImages();
    void setImage(bool isLeft, int state, bool animated);
    void updateHover(double x);
    int focusSide() const { return m_focusSide; }

    QSize sizeHint() const override { return {200, 60}; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(bool left);

    QGraphicsOpacityEffect *m_leftFade;
    QGraphicsOpacityEffect *m_rightFade;
    int m_focusSide = 0;
    quint64 m_leftTask = 0;
    quint64 m_rightTask = 0;
};
