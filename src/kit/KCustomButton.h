#pragma once

#include <QColor>
#include <QPushButton>

// A push button whose background and title colours follow its pressed
// (highlighted) state. Owners assign the colours and call updateColors().
class KCustomButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KCustomButton(QWidget *parent = nullptr);
    explicit KCustomButton(const QString &title, QWidget *parent = nullptr);

    QColor normalBackgroundColor = Qt::transparent;
    QColor highlightedBackgroundColor = Qt::transparent;
    QColor normalTextColor = Qt::black;
    QColor highlightedTextColor = Qt::white;

    // Without a layer only the title colour follows the state.
    bool wantsLayer() const { return m_wantsLayer; }
    void setWantsLayer(bool on) { m_wantsLayer = on; update(); }

    // Highlighted = held down; setting it applies the colours.
    bool isHighlighted() const { return isDown(); }
    void setHighlighted(bool on);

    virtual void updateColors();
    QColor appliedBackground() const { return m_background; }
    QColor appliedTextColor() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_wantsLayer = true;
    QColor m_background = Qt::transparent;
    QColor m_text = Qt::black;
};
