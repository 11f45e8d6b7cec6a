#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <utility>

class KImageView;
class QLabel;

// One row of an arcade controller's SOCD list (what the controller reports
// when two opposite directions are held): the mode's title and four
// pictures, up-and-down and what it becomes, left-and-right and what it
// becomes. The panel is inset 106 points left and right and 6 top and
// bottom; it is "#296785" for the row of the mode in force, "#232323"
// otherwise, with a white border under the pointer.
//
// A click (pointer, Space or Enter) reports the row through `clicked`; the
// list decides what it means. The row takes its title as accessible name.
class SOCDCell : public QWidget
{
    Q_OBJECT
public:
    // A picture pair: the name shown normally, the name shown when marked.
    using ImagePair = std::pair<QString, QString>;

    static constexpr int rowHeight = 70;
    static constexpr int sideInset = 106;
    static constexpr int verticalInset = 6;

    explicit SOCDCell(QWidget *parent = nullptr);

    // Shows a row: the title as given (already localised), each picture of
    // its pair by `selected`, the panel's colour by `selected`.
    void configure(const QString &title, const std::array<ImagePair, 4> &images, bool selected);

    bool isSelected() const { return m_selected; }
    QString title() const;
    // The picture names shown now, left to right.
    std::array<QString, 4> shownImages() const;
    QColor panelColor() const;
    bool isHovered() const { return m_hovered; }

    QLabel *titleLb;
    std::array<KImageView *, 4> images{};
    QWidget *bgView;

signals:
    void clicked(SOCDCell *cell);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyLook();

    bool m_selected = false;
    bool m_hovered = false;
};
