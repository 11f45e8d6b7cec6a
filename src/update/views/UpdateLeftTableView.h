#pragma once

#include "device/KDeviceManager.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class KImageView;
class KLayerView;
class QVBoxLayout;

// The three pictures of one device row (normal, under the pointer,
// selected) are the carousel's ImgStatusName.

// One device picture of the update device list, with the write-progress
// cover that grows from the left on the selected row.
class UpdateLeftTableViewCell : public QWidget
{
    Q_OBJECT
public:
    // `centredPicture`: a 96 x 72 picture in the middle instead of one
    // filling the row.
    explicit UpdateLeftTableViewCell(bool centredPicture = false, QWidget *parent = nullptr);

    KImageView *picImageView;
    KLayerView *coverView;
    std::function<void()> clickHandle;

    void configure(const ImgStatusName &name, bool isSelect);
    bool isSelect() const { return m_isSelect; }
    ImgStatusName name() const { return m_name; }
    // Clamped to 0...1 (negative and not-a-number give 0). An unselected row
    // takes only 0.
    void setProgress(float value);
    double progress() const { return m_progress; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutCover();

    ImgStatusName m_name;
    bool m_isSelect = false;
    bool m_pointerEntered = false;
    bool m_centred;
    double m_progress = 0;
};

// The column of device pictures on the left of an update page. Rows are
// rebuilt from `datas` on every reload; a click reports the row and the
// page reloads to show the new selection. The selected row shows the
// program-wide write progress (UpdateProgressCenter).
class UpdateLeftTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 120;

    explicit UpdateLeftTableView(QWidget *parent = nullptr);

    std::function<void(int)> clickHandle;
    int selectNum = 0;
    QList<ImgStatusName> datas;
    // Set by pages whose device pictures are small (centred 96 x 72).
    bool centredPictures = false;

    // Rebuilds the rows on the GUI thread; callable from any thread.
    void reloadOnMain();
    void didClickRow(int row);
    QList<UpdateLeftTableViewCell *> rows() const { return m_rows; }

private:
    void reload();

    QVBoxLayout *m_layout;
    QList<UpdateLeftTableViewCell *> m_rows;
};
