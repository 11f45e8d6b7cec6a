#pragma once

#include "models/plinket_pro/PlinketProKeyType.h"

#include <QWidget>

#include <functional>

class KImageView;
class QLabel;

// A key's marker over the controller picture: hidden until the pointer is
// over it; a changed key (remapped, macro-bound or a combo trigger) shows
// its selected picture, and its highlight picture under the pointer.
class PlinketProButtonView : public QWidget
{
    Q_OBJECT
public:
    enum class Status { Normal, Enter, Select, SelectHigh };

    PlinketProButtonView(const QString &imageName, PlinketProKeyType type, QWidget *parent = nullptr);

    PlinketProKeyType type() const { return m_type; }
    Status status() const { return m_status; }
    void setStatus(Status status);
    bool isChangeKey = false;
    // The picture shown now; empty while hidden.
    QString shownImage() const;

    std::function<void(PlinketProKeyType, bool entered)> showHandle;
    std::function<void(PlinketProKeyType)> clickHandle;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateImage();
    PlinketProKeyType m_type;
    Status m_status = Status::Normal;
    QString m_normal, m_selected, m_highlight;
    KImageView *m_image;
};

// A key tile: its mapping picture in the normal, hover and selected states
// (a macro-bound key keeps its macro picture), or, for the function keys
// (screenshot, turbo, auto turbo, key swap), their title as text.
class PlinketProCustomImageView : public QWidget
{
    Q_OBJECT
public:
    PlinketProCustomImageView(PlinketProKeyType keyType, bool showsFunctionTitle, QWidget *parent = nullptr);

    enum State { Normal = 0, Hover = 1, Selected = 2, Macro = 3 };
    PlinketProKeyType keyType() const { return m_keyType; }
    int currentState = Normal;
    bool isForbid = false;
    bool isHighlighted = false;
    QString baseImageName;
    QString baseMacroImageName;
    void updateImage();
    QString shownImage() const;
    bool showsTitle() const;

    std::function<void(PlinketProKeyType)> clickHandle;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PlinketProKeyType m_keyType;
    KImageView *m_image;
    QLabel *m_label;
    bool m_bordered = false;
};
