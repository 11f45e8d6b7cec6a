#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

// Keeps a child covering its parent's whole area, following every resize,
// without touching the parent's layout. Used by the covers, the alert and
// the naming dialog.
class ParentRectFollower : public QObject
{
    Q_OBJECT
public:
    // Parents `child` to `parent` (when given), sizes it to the parent's
    // rectangle, raises it and keeps it so.
    static void pin(QWidget *child, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ParentRectFollower(QWidget *child);
    QWidget *m_child;
};

// A full-size cover that takes every click in its area; optionally filled.
class OverlayView : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayView(QWidget *parent = nullptr);

    std::optional<QColor> backgroundColor;

    // Marks `w` as a cover too: what lies under it is out of reach.
    static void markAsCover(QWidget *w);
    // Whether a cover shown (an overlay, the cover under a child page)
    // lies over `w`: a sibling of `w` or of one of its ancestors, stacked
    // above it where it stands. A covered widget is out of the user's
    // reach, the keyboard's (Tab) as the pointer's.
    static bool covers(const QWidget *w);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

// A cover that takes clicks on its own area, while a click on one of its
// subviews goes to whatever lies behind the cover (not to the subview).
class LightCoverView : public QWidget
{
    Q_OBJECT
public:
    explicit LightCoverView(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    // Sends a mouse event at `pos` (cover coordinates) to the widget behind
    // the cover; true when one took it.
    bool forwardBehind(QMouseEvent *event);
};
