#pragma once

#include <QObject>
#include <QPointer>

class QScrollBar;
class QWidget;

// Scrolls a tab page whose content is taller than the room its function
// page gives it (the smallest window leaves a tab little more than 300
// points). The page lays its children out as if it were tall enough and
// then calls laidOut(); when the content reaches below the page, a
// vertical scroll bar appears on the page's right edge and the bar, the
// wheel and keyboard focus move the page's children up and down.
//
// Children that place themselves from another widget (a slider's value
// labels, a focus frame) carry the property "followsAnotherWidget" and are
// left where they put themselves. GUI thread only.
class TabScroll : public QObject
{
    Q_OBJECT
public:
    explicit TabScroll(QWidget *page);

    // The page's children stand where they belong when not scrolled:
    // measures the content, shows or hides the bar and scrolls the
    // children to the bar's value.
    void laidOut();
    // The room kept below the lowest child (8 unless set); a page whose
    // children reach its bottom edge on purpose keeps none.
    void setContentMargin(int margin) { m_contentMargin = margin; }
    // Scrolls so that `w` (a widget on the page) is in view.
    void ensureVisible(QWidget *w);

    int offset() const { return m_offset; }
    // The height the content needs (not scrolled), as last measured.
    int contentHeight() const { return m_contentHeight; }
    QScrollBar *bar() const { return m_bar; }

    // The property that keeps a child out of the scrolling.
    static const char *followsAnotherWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollTo(int value);
    void shiftChildren(int dy);

    QWidget *m_page;
    QScrollBar *m_bar;
    int m_offset = 0;
    int m_contentHeight = 0;
    int m_contentMargin = 8;
    bool m_shifting = false;
};
