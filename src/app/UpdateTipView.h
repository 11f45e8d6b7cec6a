#pragma once

#include <QWidget>

// The speech bubble over the card's new-version badge: a white rounded box
// with a small arrow pointing down from the middle of its lower edge.
class UpdateTipView : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateTipView(const QString &text, QWidget *parent = nullptr);
    QString text;

protected:
    void paintEvent(QPaintEvent *event) override;
};
