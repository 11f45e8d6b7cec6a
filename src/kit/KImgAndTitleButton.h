#pragma once

#include "kit/BaseButton.h"

#include <QColor>
#include <QHBoxLayout>
#include <optional>

// Bordered buttons that show an optional image beside an optional title.
// Unlike the base button they report a click on the release, and only when
// the release is inside the button.

// Shared drawing and stack handling of the two buttons.
class KImageTitleButtonBase : public BaseButton
{
    Q_OBJECT
public:
    QWidget *stackView = nullptr;
    bool showImage = true;
    bool showText = true;
    bool canChangeBg = true;

    QColor backgroundNow() const { return m_background; }
    QColor textColorNow() const { return m_textColor; }
    QColor borderColorNow() const { return m_borderColor; }
    // The image's size as laid out.
    QSize imageSize() const { return leftImgView->size(); }

protected:
    KImageTitleButtonBase(QWidget *parent, double radius, double borderWidth, int spacing, int fontSize,
                          QMargins insets);
    // Puts image and title into the stack in the given order and sizes the
    // image: `imageOnly` when there is an image and no title.
    void arrangeStackViews(bool imageFirst, QSize imageOnly, QSize withText);
    // Shows the content: an empty name or title hides that part.
    void setContent(const std::optional<QString> &image, const std::optional<QString> &title);
    void setLook(const QColor &background, const QColor &text, const QColor &border);
    void setBackgroundNow(const QColor &background);
    void setTextColorNow(const QColor &text);
    void setBorderColorNow(const QColor &border) { m_borderColor = border; update(); }
    bool releaseInside(QMouseEvent *event) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void placeStack();
    double m_radius;
    double m_borderWidth;
    QMargins m_insets;
    QHBoxLayout *m_layout;
    QSize m_imageSize;
    bool m_imageFillsStack = false;
    QColor m_background = Qt::transparent;
    QColor m_textColor;
    QColor m_borderColor;
};

// An action button with normal, hover and disabled looks.
class KImgAndTitleButton : public KImageTitleButtonBase
{
    Q_OBJECT
public:
    explicit KImgAndTitleButton(QWidget *parent = nullptr);

    bool enabled = true;
    QColor normalTextColor;
    QColor highlightTextColor;
    QColor disabledTextColor;
    QColor normalBackgroundColor;
    QColor highlightBackgroundColor;
    QColor disabledBackgroundColor;
    QColor normalBorderColor;
    QColor highlightBorderColor;
    QColor disabledBorderColor;

    void configure(const QString &imageName, const QString &title, bool imageOnLeft);
    void updateAppearance();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A two-state button that alternates between a normal and a selected
// content on every click inside it; the selection changes before the
// page's closure runs.
class KRecordButton : public KImageTitleButtonBase
{
    Q_OBJECT
public:
    struct Content
    {
        std::optional<QString> imageName;
        std::optional<QString> title;
    };

    explicit KRecordButton(QWidget *parent = nullptr);

    std::optional<Content> normalConfig;
    std::optional<Content> selectedConfig;
    bool imageOnLeft = true;
    QColor normalTextColor;
    QColor normalBackgroundColor;
    QColor normalBorderColor;
    QColor highlightTextColor;
    QColor highlightBackgroundColor;
    QColor highlightBorderColor;
    QColor selectedTextColor;
    QColor selectedBackgroundColor;
    QColor selectedBorderColor;
    bool isSelected = false;

    void applyConfig();
    void updateColors();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
