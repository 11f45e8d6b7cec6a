#pragma once

#include <QWidget>

// One white horizontal line, 1 wide, from the left to the right edge
// through the vertical middle.
class LineView : public QWidget
{
    Q_OBJECT
public:
    explicit LineView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
