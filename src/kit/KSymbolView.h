#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QSvgRenderer;

// A template icon: a named picture from the resources (see kitImagePath)
// drawn in one tint colour, scaled proportionally up or down to fit the
// view and centred. Only the picture's shape is used; its own colours are
// replaced by the tint. A name without a picture shows nothing. It lets
// clicks through to the view below.
class KSymbolView : public QWidget
{
    Q_OBJECT
public:
    explicit KSymbolView(const QString &name = QString(), const QColor &tint = Qt::white, QWidget *parent = nullptr);
    ~KSymbolView() override;

    void setSymbolName(const QString &name);
    QString symbolName() const { return m_name; }
    void setTintColor(const QColor &color);
    QColor tintColor() const { return m_tint; }
    // True when the name has a picture.
    bool hasImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_tint;
    QSvgRenderer *m_svg = nullptr;
    QPixmap *m_pixmap = nullptr;
};
