#pragma once

#include <QWidget>

class KImageView;

// A stick's rest mark: a 38 x 1.5 and a 1.5 x 38 bar in "#696B71" crossing
// in the middle, and the 6 x 6 picture "dot" on the crossing.
class JoyCrossLineShowView : public QWidget
{
    Q_OBJECT
public:
    explicit JoyCrossLineShowView(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {38, 38}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KImageView *m_dot;
};
