#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;
class QLayout;

// A plain view that can carry a "layer": a background colour, a corner
// radius and a border, drawn by the view itself. While the view has no
// layer (wantsLayer false) colour, radius and border changes are ignored,
// so a caller that colours a view before it is set up changes nothing.
class KLayerView : public QWidget
{
    Q_OBJECT
public:
    explicit KLayerView(QWidget *parent = nullptr, bool wantsLayer = true);

    void setWantsLayer(bool on);
    bool wantsLayer() const { return m_wantsLayer; }

    // Each returns false (and does nothing) when the view has no layer.
    bool setBackgroundColor(const std::optional<QColor> &color);
    bool setCornerRadius(double radius);
    bool setBorder(double width, const QColor &color);

    std::optional<QColor> backgroundColor() const { return m_background; }
    double cornerRadius() const { return m_radius; }
    double borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_wantsLayer;
    std::optional<QColor> m_background;
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::transparent;
};

// Kit-wide construction helpers.
namespace Kit {

// The system font at `pixelSize` points (one point is one pixel here).
QFont systemFont(int pixelSize, int weight = -1);

// The standard title label of the kit's buttons: empty, white, 16 pt,
// centred, not selectable; it lets clicks through to the button.
QLabel *makeTitleLabel(QWidget *parent = nullptr, int pixelSize = 16);

// Sets a label's text colour.
void setTextColor(QLabel *label, const QColor &color);

// Puts `child` into `parent` filling it edge to edge.
void pinToEdges(QWidget *child, QWidget *parent);

// Puts `content` centred (at its size hint) in `parent`.
void centreIn(QWidget *content, QWidget *parent);

} // namespace Kit
