#pragma once

#include <QLabel>
#include <QWidget>

class KImageView;

// The placeholder shown in place of an empty list: the "noData" picture
// (when the resources hold it) above the localised "暂无数据".
class NoDataView : public QWidget
{
    Q_OBJECT
public:
    explicit NoDataView(QWidget *parent = nullptr);

    QLabel *titleLabel();
    KImageView *imageView;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_titleLabel = nullptr;
};
