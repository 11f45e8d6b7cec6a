/*
 * Builds the controls the light panels have in common and times the actions their edits trigger.
 * Texts set through keepRelabelled are applied at once and again on each language switch. The
 * delays run on the shared Scheduler: the debounce restarts its wait with each change of a
 * control, while the throttle runs a first request at once and holds back the latest one made too
 * soon after it. The list closer filters the application's events from listOpened() until
 * closeAll().
 */
#include "keyboard/views/KeyboardLightViewParts.h"

#include "keyboard/views/SegmentedSlider.h"
#include "kit/KImageButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "kit/KLayerView.h"
#include "kit/KOpenConfigView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace KeyboardLightParts {

const QStringList &swatchColours()
{
    static const QStringList colours = {QStringLiteral("#FF0000"), QStringLiteral("#8B00FF"),
                                        QStringLiteral("#0000FF"), QStringLiteral("#007FFF"),
                                        QStringLiteral("#00FF00"), QStringLiteral("#FFFF00"),
                                        QStringLiteral("#FFA500")};
    return colours;
}

QList<KColorButton *> makeSwatches(QWidget *parent, std::function<void(int)> pressed)
{
    QList<KColorButton *> out;
    for (int i = 0; i < swatchColours().size(); ++i) {
        auto *b = new KColorButton(parent);
        b->ttag = i;
        b->resize(24, 24);
        b->btn->setBackgroundColor(QColor(swatchColours().at(i)));
        b->btn->setCornerRadius(12);
        keepRelabelled(b, [b, i] { b->setAccessibleName(L(QStringLiteral("预设")) + u' ' + QString::number(i + 1)); });
        b->clickHandle = [pressed, i] { pressed(i); };
        out.append(b);
    }
    return out;
}

KTitleBackGroundButton *makeTab(const QString &key, QWidget *parent)
{
    auto *tab = new KTitleBackGroundButton(parent);
    keepRelabelled(tab, [tab, key] {
        tab->setTitle(L(key), 14, 8);
        tab->setAccessibleName(L(key));
    });
    return tab;
}

// The widget is the connection's context, so Qt drops the connection when it is destroyed; `apply`
// may therefore hold raw pointers to the widget and to whatever lives as long.
void keepRelabelled(QWidget *widget, std::function<void()> apply)
{
    apply();
    QObject::connect(Localizer::instance(), &Localizer::languageChanged, widget, [apply] { apply(); });
}

namespace {
// Keeps the ten-step slider where the row lays out its plain one.
class SliderFollower : public QObject
{
public:
    // Owned by the slider it places, so it goes when the slider does. The filter hears only later
    // resizes, hence the first place() here.
    SliderFollower(QWidget *row, QWidget *to) : QObject(to), m_row(row), m_to(to) { place(); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The slider's geometry is relative to the row, so moving the row needs no work. A row 66
        // high leaves the slider 44; below 22 the height stops at 0.
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }
    // Under the row's title, across the row, its numbers inside the row:
    // it follows the row itself (the plain slider it replaces is hidden,
    // and a hidden widget hears of its moves only once shown).
    void place() { m_to->setGeometry(0, speedSliderTop, m_row->width(), std::max(0, m_row->height() - speedSliderTop)); }

private:
    QWidget *m_row;
    QWidget *m_to;
};
} // namespace

LightTextAndSliderView *makeValueRow(QWidget *parent, const QString &titleKey, const QString &value)
{
    auto *row = new LightTextAndSliderView(parent);
    keepRelabelled(row, [row, titleKey] {
        row->leftLb->setText(L(titleKey));
        row->kSlider->setAccessibleName(L(titleKey));
        // The speed row's ten-step slider, where it has one.
        for (auto *s : row->findChildren<SegmentedSlider *>(Qt::FindDirectChildrenOnly))
            s->setAccessibleName(L(titleKey));
    });
    row->rightLb->setText(value);
    row->hide();
    return row;
}

SegmentedSlider *attachSpeedSlider(LightTextAndSliderView *row, std::function<void(double)> changed)
{
    auto *slider = new SegmentedSlider(SegmentedSliderCell::tenStep(), row);
    slider->setRange(1, 10);
    // The row's relabelling first ran before this slider existed, so the name is taken from the
    // title here; later language switches find the slider as a direct child.
    slider->setAccessibleName(row->leftLb->text());
    row->kSlider->hide();
    row->installEventFilter(new SliderFollower(row, slider));
    slider->onValueChanged = [slider, changed = std::move(changed)](double v) {
        // A knob at 4.4 snaps to 4 and reports (4 - 1) / 9, about 0.33; positions 1 and 10 report
        // 0 and 1.
        const double snapped = std::clamp(std::round(v), 1.0, 10.0);
        slider->setDoubleValue(snapped);
        changed((snapped - 1.0) / 9.0);
    };
    return slider;
}

void setSpeedFraction(SegmentedSlider *slider, double fraction)
{
    // The reverse mapping does not round: 0.5 puts the slider at 5.5, and a fraction above 1 ends
    // at 10.
    slider->setDoubleValue(1.0 + 9.0 * std::clamp(fraction, 0.0, 1.0));
}

void showOpenConfigOverlay(QWidget *view)
{
    QWidget *window = view ? view->window() : nullptr;
    if (!window || window == view)
        return;
    for (auto *old : window->findChildren<KKBOpenConfigView *>())
        old->deleteLater();
    auto *overlay = new KKBOpenConfigView(window);
    overlay->updateKeyboardImage();
    overlay->showOver(window);
}

} // namespace KeyboardLightParts

void LightDebounce::kick(int control, int ms, std::function<void()> fn)
{
    Scheduler *s = Scheduler::instance();
    if (auto it = m_tasks.find(control); it != m_tasks.end())
        s->cancel(*it);
    m_tasks.insert(control, s->schedule(ms, [this, control, fn = std::move(fn)] {
        // The entry goes before fn() runs, so isPending() is already false inside it and fn() may
        // kick the same control again.
        m_tasks.remove(control);
        fn();
    }, m_context.data()));
}

void LightDebounce::kickOrRun(int control, int ms, std::function<void()> fn)
{
    if (ms > 0)
        return kick(control, ms, std::move(fn));
    // A delayed action still pending would otherwise run after this one and bring back an older
    // value.
    cancel(control);
    fn();
}

void LightDebounce::cancel(int control)
{
    if (auto it = m_tasks.find(control); it != m_tasks.end()) {
        Scheduler::instance()->cancel(*it);
        m_tasks.erase(it);
    }
}

void LightDebounce::cancelAll()
{
    if (Scheduler *s = Scheduler::instance())
        for (Scheduler::TaskId id : std::as_const(m_tasks))
            s->cancel(id);
    m_tasks.clear();
}

LightThrottle::~LightThrottle()
{
    // The scheduled run captures `this`, so it must not outlive the throttle.
    if (m_trailing)
        if (Scheduler *s = Scheduler::instance())
            s->cancel(*m_trailing);
}

bool LightThrottle::cancel()
{
    if (!m_trailing)
        return false;
    if (Scheduler *s = Scheduler::instance())
        s->cancel(*m_trailing);
    // m_last stays as it is, so the next request still keeps its distance from the last run.
    m_trailing.reset();
    return true;
}

void LightThrottle::request(std::function<void()> fn)
{
    Scheduler *s = Scheduler::instance();
    const qint64 now = s->now();
    if (!m_last || now - *m_last > intervalMs) {
        // Set before fn(), so a request made from within it waits for the interval instead of
        // recursing.
        m_last = now;
        fn();
        return;
    }
    if (m_trailing)
        s->cancel(*m_trailing);
    // The extra 1 matches the strict comparison above. With the last run at 1000, a request at
    // 1100 waits 201 and one at 1200 replaces it and waits 101: both aim at 1301, so steady
    // requests do not push the run back.
    const int wait = int(*m_last + intervalMs + 1 - now);
    m_trailing = s->schedule(wait, [this, fn = std::move(fn)] {
        m_trailing.reset();
        m_last = Scheduler::instance()->now();
        fn();
    }, m_context.data());
}

void LightListCloser::watch(QList<QWidget *> lists, QList<QWidget *> inside)
{
    for (QWidget *w : lists)
        m_lists.append(w);
    for (QWidget *w : inside)
        m_inside.append(w);
}

void LightListCloser::listOpened()
{
    if (!m_listening && qApp) {
        qApp->installEventFilter(this);
        m_listening = true;
    }
}

void LightListCloser::closeAll()
{
    for (const auto &l : std::as_const(m_lists))
        if (l)
            l->hide();
    if (m_listening && qApp) {
        qApp->removeEventFilter(this);
        m_listening = false;
    }
}

bool LightListCloser::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::Wheel)
        return false;
    const QPointF global = event->type() == QEvent::Wheel ? static_cast<QWheelEvent *>(event)->globalPosition()
                                                          : static_cast<QMouseEvent *>(event)->globalPosition();
    // The filter sees events meant for any widget, so the global position is mapped into each
    // watched one. Hidden or deleted widgets do not count as inside.
    const auto contains = [&](const QPointer<QWidget> &w) {
        return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(global.toPoint()));
    };
    for (const auto &w : std::as_const(m_lists))
        if (contains(w))
            return false;
    for (const auto &w : std::as_const(m_inside))
        if (contains(w))
            return false;
    // Returning false lets the press through, so one click closes the list and still acts on what
    // lies under it.
    closeAll();
    return false;
}
