#pragma once

#include <QLabel>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

class CircleRingView;

// Where a lighting tab's picture and rings lie, by controller family. The
// rings are centred on the sticks as the picture draws them: the centres
// are in the picture's own coordinates (its drawing's size), and the view
// places them through the rectangle it draws the picture in, so that a
// picture drawn smaller or off the frame's corner keeps its rings.
struct LightRingLayout {
    QString picture;     // the controller picture's image name
    QPointF leftStick;   // the sticks' centres on the picture
    QPointF rightStick;
    int place = 90;      // the side of a ring's square at the picture's own size
    int innerRadius = 37;
    int outerRadius = 50;

    // The Corvat's, by its variant.
    static LightRingLayout corvat(int variant);
};

// The lower part of the Corvat lighting tab: the controller picture with a
// light ring over each stick, on which the user picks the lights the tab
// edits. A click on a ring goes to that ring; a drag over the picture draws
// a selection rectangle that is handed to the rings (Ctrl held: the rings
// add to their selections).
//
// Light numbers of the combined selection: the left ring's segments as it
// reports them, the right ring's plus 12; a continuous ring reports 100,
// so the left ring gives 100 and the right one 112. Each ring keeps its
// last report until it reports again. While `isNeedSync` is set a
// rectangle reaches only the left ring (the right one follows it).
class CorvatFunctionLightDownView : public QWidget
{
    Q_OBJECT
public:
    explicit CorvatFunctionLightDownView(QWidget *parent = nullptr);
    CorvatFunctionLightDownView(const LightRingLayout &layout, QWidget *parent);

    CircleRingView *leftRingView;
    CircleRingView *rightRingView;
    QLabel *showTiplb;
    bool isNeedSync = false;
    std::function<void(const QList<int> &)> onSegmentSelected;

    // The picture's frame in this view, and where the picture is drawn in
    // it (its own proportions, centred, never scaled up; the frame itself
    // when the artwork is missing).
    static QRect pictureRect() { return {100, 0, 480, 370}; }
    QRectF pictureDrawnRect() const { return m_drawn; }
    QString pictureImageName() const { return m_pictureName; }
    // Where a point of the picture's own coordinates lies in this view.
    QPointF onPicture(const QPointF &point) const;
    // The name of the picture for a controller variant.
    static QString pictureName(int variant);

    QList<int> leftSelectedSegments() const { return m_left; }
    QList<int> rightSelectedSegments() const { return m_right; }
    QRectF selectionRect() const { return m_selectionRect; }
    bool isSelecting() const { return m_selecting; }

    // Sets the view's texts in the language shown.
    void relabel();

    // Hands the current rectangle to the rings.
    void updateSelection(bool additive);
    // Puts the ring callbacks that combine the two selections back.
    void installRingCallbacks();

    // The height with the hint at its usual distance below the picture
    // (the least height has it right below the picture).
    int tallestHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void notifySelection();

    QString m_pictureName;
    QString m_picture;
    QSizeF m_pictureSize;
    QRectF m_drawn;
    QList<int> m_left;
    QList<int> m_right;
    QRectF m_selectionRect;
    QPointF m_dragStart;
    bool m_selecting = false;
};
