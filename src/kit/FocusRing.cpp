/*
 * Draws a focus outline as a child widget laid over its target, and counts the key presses being
 * handled. The ring follows its target through an event filter, so the target needs no code of its
 * own.
 */
#include "kit/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {

class FocusRing : public QWidget
{
public:
    FocusRing(QWidget *target, double radius) : QWidget(target), m_radius(radius)
    {
        setObjectName(QStringLiteral("focusMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // Hidden explicitly, so showing the target does not show the ring before a FocusIn.
        hide();
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            setGeometry(target->rect());
            // Raised on every FocusIn, to lie above children added since.
            raise();
            show();
            break;
        case QEvent::FocusOut: hide(); break;
        case QEvent::Resize: setGeometry(target->rect()); break;
        default: break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x40, 0xA0, 0xFF), 2));
        // The 2 wide pen is centred on its path; moving the path in by 1 keeps the whole stroke
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
    }

private:
    double m_radius;
};

} // namespace

namespace Kit {

void addFocusRing(QWidget *target, double radius)
{
    new FocusRing(target, radius);
}

namespace {
// A count, not a flag, so nested holders work: the inner one's end leaves the outer in force.
int g_keyboardPresses = 0;
} // namespace

KeyboardPress::KeyboardPress() { ++g_keyboardPresses; }
KeyboardPress::~KeyboardPress() { --g_keyboardPresses; }

bool pressedFromKeyboard()
{
    return g_keyboardPresses > 0;
}

} // namespace Kit
