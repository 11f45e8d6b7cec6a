#pragma once

#include <QByteArray>
#include <QHash>
#include <QRectF>
#include <QStringList>
#include <QSvgWidget>
#include <optional>

class KShowView;

// The three colours of a key picture state, as "#RRGGBB" text.
struct KeyStatusColor
{
    QString fontColor;
    QString bgColor;
    QString bgBorderColor;

    // 0 at rest, 1 under the pointer, 2 pressed, 3 clicked while hovered.
    static KeyStatusColor forState(int state);
};

// An SVG drawing whose chosen nodes (found by element id) react to the
// pointer: the node under the pointer takes the hover colours and gets a
// caption with its tags (its "class" list), a pressed node the press
// colours, a clicked one the click colours; other chosen nodes are hidden.
//
// Within a styled node every shape (path, rect, circle, ellipse, line,
// polyline, polygon; groups are searched depth first) is recoloured: a
// shape that carries tags (a "class") is a key background and takes the
// fill and border colours; an untagged shape is a glyph and takes the glyph
// colour. The drawing keeps its aspect ratio, centred in the view.
class SVGHoverView : public QSvgWidget
{
    Q_OBJECT
public:
    SVGHoverView(const QByteArray &svg, const QStringList &hoverNodes, const QStringList &hiddenNodes,
                 QWidget *parent = nullptr);
    ~SVGHoverView() override;
    // Reads the drawing from a file or resource path (":/svg/...").
    static SVGHoverView *fromFile(const QString &path, const QStringList &hoverNodes,
                                  const QStringList &hiddenNodes, QWidget *parent = nullptr);

    QStringList hoverNodes;
    QStringList hiddenNodes;
    std::optional<QString> activeNode;
    KShowView *ss;

    // The node's rectangle in view coordinates (its bounds under its
    // placement transform); empty when the node has no bounds.
    QRectF nodeRect(const QString &id) const;
    // The node's tags: the words of its "class" attribute.
    QStringList nodeTags(const QString &id) const;
    // The state last applied to a node (none: never styled).
    std::optional<int> nodeState(const QString &id) const;
    // The colours a shape inside `id` is drawn with now, for tests and the
    // test page: its effective fill and stroke after styling.
    QByteArray styledDocument() const { return m_styled; }

    void applyStyle(const QString &id, int state);
    void handleTap(const QString &id);
    // The hover search at a point in view coordinates.
    void hoverAt(QPointF p);
    void clearHover();

signals:
    void nodeTapped(const QString &id, const QStringList &tags);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Style
    {
        bool hidden = false;
        int state = 0;
    };
    void rebuild();
    QRectF targetRect() const;
    QPointF toView(QPointF doc) const;

    QByteArray m_source;
    QByteArray m_styled;
    QHash<QString, Style> m_styles;
    QHash<QString, QStringList> m_tags;
    std::optional<QString> m_pressedNode;
};

// A short frame animation from named pictures: a frame every 0.3 s for
// 5 s after each start, then it hides its picture again.
class KAnimalView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrameMs = 300;
    static constexpr int kDurationMs = 5000;

    // Needs at least two names; with fewer the view stays empty and
    // startAnimation() does nothing.
    explicit KAnimalView(const QStringList &imageNames, QWidget *parent = nullptr);
    ~KAnimalView() override;

    QStringList imageNames;
    int currentIndex = 0;
    class KImageView *imageView;
    int animationDuration = kDurationMs;
    std::optional<qint64> startTime;

    bool isRunning() const;
    void startAnimation();
    void stopAnimation();
    void showNextImage();
    QString shownImage() const { return m_shown; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct TimerHolder;
    TimerHolder *m_timer;
    QString m_shown;
};
