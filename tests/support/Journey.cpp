/*
 * Drives the program as a user would, with emulated devices and a virtual clock, and checks after
 * a step that the page, the device and the store hold the same value. `walkJourney()` builds a
 * `Journey` for one row, which launches the shell and starts collecting alert and toast texts; the
 * row's steps then click, type and plug through it. After a step `idle()` runs the clock until
 * nothing is pending, the collected texts are sorted into failures and other messages, and the
 * row's views are compared. The clock is installed as the program-wide scheduler, so it has to
 * outlive the `Journey` and be replaced by the former one afterwards. `expectJourneys()` walks a
 * list of rows and turns the findings into test failures.
 */
#include "support/Journey.h"
#include "support/DrawnMessage.h"

#include "kit/ProgressHudView.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/PavlinSettingVC.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "app/SettingTableView.h"
#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "kit/BaseVC.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KSelectButtons.h"
#include "kit/ProgressHudView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// What a string table's key says when its text tells of a failure.
const QStringList &failureMarks()
{
    // These are looked for inside the table's key, not its translation, so an English text counts
    // as a failure text when its key contains one of them. A new failure message whose key has
    // none of these words goes unnoticed by `isFailureText()`.
    static const QStringList marks = {QStringLiteral("失败"), QStringLiteral("无响应"), QStringLiteral("断开"),
                                      QStringLiteral("未连接"), QStringLiteral("超时"), QStringLiteral("错误"),
                                      QStringLiteral("无法"), QStringLiteral("未能"),
                                      QStringLiteral("未接受")};
    return marks;
}

// Every failure text of the string tables, in both languages; a text with
// arguments is kept up to its first one.
const QStringList &failureTexts()
{
    // Read from the program's resources at the first call and kept for the rest of the run. The
    // string tables have to be reachable by then: with none found the list stays empty and no
    // message is taken for a failure.
    static const QStringList texts = [] {
        QStringList out;
        QDirIterator it(QStringLiteral(":/strings"), {QStringLiteral("*.json")});
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
            for (auto e = table.begin(); e != table.end(); ++e) {
                const QString key = e.key();
                if (std::none_of(failureMarks().begin(), failureMarks().end(),
                                 [&key](const QString &m) { return key.contains(m); }))
                    continue;
                // The key is kept beside its translation because a message can be shown in either
                // form. "Write failed: %1" is cut at the percent sign and trimmed to "Write
                // failed:". A text that begins with its argument is cut to nothing and dropped,
                // since an empty text is contained in any message and would make all of them
                // failures.
                for (QString t : {key, e.value().toString()}) {
                    const qsizetype arg = t.indexOf(QLatin1Char('%'));
                    if (arg >= 0)
                        t.truncate(arg);
                    t = t.trimmed();
                    if (!t.isEmpty() && !out.contains(t))
                        out << t;
                }
            }
        }
        return out;
    }();
    return texts;
}

QString shownText(const QWidget *w)
{
    // Only buttons and labels give a text; another kind of widget answers with an empty string and
    // can then be found by its object name or accessible name alone.
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    return {};
}

bool named(const QWidget *w, const QString &name, const QString &shown)
{
    // The object name is compared with the name as given, the accessible name with its
    // translation, and the visible text with both. An empty accessible name or text does not count
    // as a match, or unlabelled widgets would be found when a translation is empty.
    if (w->objectName() == name || (!w->accessibleName().isEmpty() && w->accessibleName() == shown))
        return true;
    const QString text = shownText(w).trimmed();
    return !text.isEmpty() && (text == shown || text == name);
}

QWidget *findIn(QWidget *root, const QString &name, const std::function<bool(QWidget *)> &accept)
{
    // The root itself is tried before its descendants. A widget that `accept` turns down does not
    // end the search: the next visible one of the same name is tried, which is how `pressOn()`
    // gets past a label that shares its name with a field.
    if (!root || !root->isVisible())
        return nullptr;
    const QString shown = L(name);
    if (named(root, name, shown) && (!accept || accept(root)))
        return root;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisible() && named(w, name, shown) && (!accept || accept(w)))
            return w;
    return nullptr;
}

// Keeps a missing value apart from an empty one in the findings: no value prints as (none), an
// empty text as a pair of quotes.
QString quoted(const JourneyValue &v) { return v ? QLatin1Char('"') + *v + QLatin1Char('"') : QStringLiteral("(none)"); }

} // namespace

// Takes the text of every alert that comes on screen.
class JourneyAlertWatch : public QObject
{
public:
    // Keeps a plain pointer to the journey, which therefore has to outlive this filter; the
    // journey owns it and takes it off the application in its destructor.
    explicit JourneyAlertWatch(Journey *journey) : m_journey(journey) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the whole application, so events of all its widgets pass here and only the
        // showing of an alert is of interest. The answer is false on each path: the filter watches
        // and the alert still receives its event.
        if (event->type() == QEvent::Show)
            if (auto *alert = qobject_cast<KCustomAlertView *>(watched)) {
                // An alert can be shown more than once, for instance when its window is restored,
                // and must be told only once. The list holds guarded pointers, so the entry of a
                // deleted alert turns null and a later alert at the same address still counts as
                // new.
                for (const QPointer<QWidget> &seen : m_journey->m_seenAlerts)
                    if (seen == alert)
                        return false;
                m_journey->m_seenAlerts << alert;
                m_journey->m_messages << alert->showlabel->text();
            }
        return false;
    }

private:
    Journey *m_journey;
};

// A failed launch is reported and leaves the object without a message watch, which the destructor
// allows for. The window is given its size before the first settle, so the layout that the steps
// click on is already the requested one.
Journey::Journey(VirtualScheduler &scheduler, QSize windowSize) : m_shell(scheduler)
{
    ModelRegistry::registerPages();
    if (m_shell.launch() != AppDelegate::LaunchResult::Launched) {
        ADD_FAILURE() << "the shell did not launch";
        return;
    }
    m_shell.window()->resize(windowSize);
    // Installed before the settle, so alerts and toasts raised while the shell comes to rest are
    // recorded as well.
    watchMessages();
    m_shell.settle();
}

Journey::~Journey()
{
    // The watch is missing when the launch failed.
    if (m_alertWatch)
        qApp->removeEventFilter(m_alertWatch.get());
    // The localizer is shared by the whole test program; a journey that switched the language
    // would otherwise leave it switched for the next one.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

QStringList Journey::toastsOnScreen() const
{
    // Searches all top-level windows, not just the main one, because a toast can be hosted outside
    // it when the program has no window on screen.
    QStringList shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (ProgressHudView *toast : top->findChildren<ProgressHudView *>())
            if (toast->isVisible() && !toast->labelText().isEmpty())
                shown << toast->labelText();
    return shown;
}

void Journey::watchMessages()
{
    m_alertWatch = std::make_unique<JourneyAlertWatch>(this);
    qApp->installEventFilter(m_alertWatch.get());
    // The watch serves as the context of the connection, so the connection ends with it and the
    // captured `this` is not used after the journey is gone.
    QObject::connect(Hud::shared(), &Hud::toastShown, m_alertWatch.get(),
                     [this](const QString &message) {
                         // Recorded before the look at how it is drawn: the early return below
                         // waives only the drawing check, and the message still counts as told.
                         m_messages << message;
                         // Told means drawn: looked at as it comes on screen,
                         // before the clock takes it down again.
                         ProgressHudView *toast = shownToast(message);
                         // Told while the program has no window on screen
                         // (over the overlay host kept for that case): nobody
                         // could see it, by design.
                         if (toast && toast->window()->objectName() == QLatin1String("detachedOverlayHost")
                             && !(m_shell.window() && m_shell.window()->isVisible()))
                             return;
                         const QString why = shownMessageNotDrawn(toast);
                         // An empty answer means the toast is properly on screen; anything else is
                         // the reason, kept for `takeUndrawnMessages()`.
                         if (!why.isEmpty())
                             m_undrawn << QStringLiteral("the toast \"%1\": %2").arg(message, why);
                     });
}

// The order of these calls gives the devices their index: the first one plugged is 0, the next 1.
// Unplugging leaves the entry in the list, so indexes stay valid and `replug()` brings back the
// same object with its state. Returns null, with a test failure, when no emulator has that name.
EmulatedDevice *Journey::plug(const QString &emulator)
{
    EmulatedDevice *d = m_shell.makeDevice(emulator);
    if (!d) {
        ADD_FAILURE() << "no emulator named " << emulator.toStdString();
        return nullptr;
    }
    m_devices << d;
    m_shell.plug(d);
    idle();
    return d;
}

// An index outside the list gives null rather than an assertion, and the callers here test for it.
EmulatedDevice *Journey::device(int index) const { return m_devices.value(index); }

// Unlike `plug()`, this does not run `idle()` itself, and neither does `replug()`; a step can thus
// act while the program is still dealing with the change. Unplugging a device that is already out
// is a test failure.
void Journey::unplug(int index)
{
    EmulatedDevice *d = device(index);
    if (!d || !d->isPlugged()) {
        ADD_FAILURE() << "no device " << index << " plugged to unplug";
        return;
    }
    m_shell.unplug(d);
}

void Journey::replug(int index)
{
    EmulatedDevice *d = device(index);
    if (!d || d->isPlugged()) {
        ADD_FAILURE() << "no device " << index << " unplugged to plug back";
        return;
    }
    m_shell.plug(d);
}

// Passes the fault on to the emulated device and has to come before the action that sends the
// request. An index without a device is passed over silently, here and in the two methods below;
// naming the request kind in a step's `faultsMet` shows whether the fault really took place.
void Journey::fail(quint32 kind, int count, EmulatedDevice::RequestFault fault, int lateMs, int index)
{
    if (EmulatedDevice *d = device(index))
        d->failRequests(kind, count, fault, lateMs);
}

void Journey::thenFail(quint32 kind, int count, EmulatedDevice::RequestFault fault, int lateMs, int index)
{
    if (EmulatedDevice *d = device(index))
        d->thenFailRequests(kind, count, fault, lateMs);
}

void Journey::failSendings(quint32 kind, int count, EmulatedDevice::RequestFault fault, int lateMs, int laterMs,
                           int index)
{
    if (EmulatedDevice *d = device(index))
        d->failSendings(kind, count, fault, lateMs, laterMs);
}

// Turns the carousel to the device's card and clicks one of its buttons. A missing page or a wrong
// card is a test failure, while a button that the card does not show merely gives false, so the
// caller decides whether that matters.
bool Journey::openCard(DeviceType kind, CardButton button, int nth)
{
    if (!m_shell.home()) {
        ADD_FAILURE() << "no home page to open a card from";
        return false;
    }
    if (!m_shell.showOnCarousel(kind, nth, turnSettleMs))
        return false;
    // The turn runs the clock: the device may have left meanwhile, and its
    // card with it.
    RootVC *home = m_shell.home();
    // Home page and card are fetched anew after the turn; pointers taken before it could belong to
    // a page that has been replaced.
    RootConfigView *card = home ? home->configView.data() : nullptr;
    if (!card || !card->isVisible()) {
        ADD_FAILURE() << "the carousel shows no card for the device of kind " << int(kind)
                      << " after the turn (did it leave?)";
        return false;
    }
    // When the wanted device leaves during the turn, the carousel can come to rest on another one.
    // Without this check the click would open that other device's page and later steps would work
    // on it.
    if (card->model.device != kind) {
        ADD_FAILURE() << "the carousel shows the card of kind " << int(card->model.device) << ", not " << int(kind)
                      << " (did the device leave?)";
        return false;
    }
    QWidget *target = nullptr;
    switch (button) {
    case CardButton::Configure:
        target = card->configBtn;
        break;
    case CardButton::Firmware:
        target = card->upgradeBtn;
        break;
    case CardButton::Settings:
        target = card->setBtn;
        break;
    case CardButton::Extra:
        target = card->configBtn1;
        break;
    }
    // Not reported as a failure, only answered with false.
    if (!target || !target->isVisible())
        return false;
    click(target);
    return true;
}

// Pages are nested through their current child, so the one the user sees is the end of that chain.
// With no child open this is the home page, and with no home page it is null.
BaseVC *Journey::page() const
{
    BaseVC *p = m_shell.home();
    while (p && p->currentChildViewController)
        p = p->currentChildViewController.data();
    return p;
}

// Falls back to the window so that searches and key presses have a starting point even without a
// page.
QWidget *Journey::pageRoot() const
{
    if (BaseVC *p = page())
        return p;
    return m_shell.window();
}

// The result can be ignored here because `backBy()` reports its own failures.
void Journey::back() { backBy({L(QStringLiteral("返回"))}); }

// The titles are compared with the text on screen and so have to be translated already. Going back
// from the home page is a test failure, which is why `backHome()` looks where it is before each
// call.
bool Journey::backBy(const QStringList &titles)
{
    BaseVC *p = page();
    if (!p || p == m_shell.home()) {
        ADD_FAILURE() << "no page to go back from";
        return false;
    }
    const auto titled = [&titles](const QString &text) { return titles.contains(text.trimmed()); };
    // A back button first (the one shown last lies on top: a chooser's
    // over its page's), then any button titled so.
    const QList<KBackTextImgButton *> backs = p->findChildren<KBackTextImgButton *>();
    for (auto it = backs.rbegin(); it != backs.rend(); ++it)
        if ((*it)->isVisible() && titled((*it)->textField->text())) {
            click(*it);
            return true;
        }
    for (QWidget *w : p->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        // The two button families keep their text in different places: `BaseButton` in its own
        // text field, an ordinary Qt button in `text()`.
        const bool isBack = [&] {
            if (auto *b = qobject_cast<BaseButton *>(w))
                return titled(b->textField->text());
            auto *b = qobject_cast<QAbstractButton *>(w);
            return b && titled(b->text());
        }();
        if (!isBack)
            continue;
        // What lies on top of the button takes a user's click: a notice
        // over the page is the user's to answer first.
        QWidget *top = w->window();
        // `childAt()` gives the innermost widget at the button's centre. That may be the button's
        // own label, hence the ancestor test; only a widget from outside the button counts as
        // covering it.
        QWidget *under = top->childAt(w->mapTo(top, w->rect().center()));
        if (under && under != w && !w->isAncestorOf(under)) {
            ADD_FAILURE() << "the back button is covered by " << under->metaObject()->className() << " (in "
                          << (under->parentWidget() ? under->parentWidget()->metaObject()->className() : "the window")
                          << ")";
            return false;
        }
        click(w);
        return true;
    }
    ADD_FAILURE() << "the page shows no back button";
    return false;
}

bool Journey::backHome()
{
    // One page is left per round and the home page is looked for at the start of each: from three
    // pages deep, three rounds click and the fourth returns true. The bound keeps a page that does
    // not close from looping forever.
    for (int depth = 0; depth < 6; ++depth) {
        BaseVC *p = page();
        if (!p || p == m_shell.home())
            return true;
        // A page opened from the home page's card leads back "home".
        if (!backBy({L(QStringLiteral("返回")), L(QStringLiteral("主页"))}))
            return false;
        m_shell.settle(50);
    }
    ADD_FAILURE() << "still not on the home page after six pages back (on " << (page() ? page()->metaObject()->className() : "none") << ")";
    return false;
}

// Compares pictures of the window taken before and after. Each is taken only after `idle()`, as
// work still pending would otherwise show up as a difference that minimising did not cause.
void Journey::minimiseAndRestore()
{
    MainWindow *w = m_shell.window();
    ASSERT_NE(w, nullptr);
    idle();
    const QImage before = w->grab().toImage();
    w->showMinimized();
    idle();
    ASSERT_TRUE(w->isMinimized());
    w->showNormal();
    idle();
    ASSERT_FALSE(w->isMinimized());
    const QImage after = w->grab().toImage();
    // Checked before the pixels are compared, because the loop below uses the coordinates of one
    // picture to read both.
    ASSERT_EQ(after.size(), before.size());
    if (after == before)
        return;
    // Grows to the smallest rectangle around all differing pixels: differences at (10,5) and
    // (30,8) are reported as 10,5 21x4.
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ADD_FAILURE() << "the window restored does not look as it did before it was minimised: it differs in "
                  << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
}

// Puts a minimise and restore after each step, so two steps become four. The added step repeats
// the expected values of the one before it, since restoring the window must not change them; the
// outcome and the faults are not carried over, as they belong to the original action.
JourneyRow acrossMinimiseRow(const QString &name, const QList<JourneyView> &views, const QList<JourneyStep> &steps)
{
    JourneyRow row{.name = name, .views = views, .steps = {}};
    for (const JourneyStep &step : steps) {
        row.steps << step;
        row.steps << JourneyStep{.what = QStringLiteral("the window minimised and restored"),
                                 .act = [](Journey &j) { j.minimiseAndRestore(); },
                                 .holds = step.holds,
                                 .holdsEach = step.holdsEach};
    }
    return row;
}

// Goes through the settings window as a user does rather than setting the localizer, so the pages
// are rebuilt by the program's own path.
void Journey::switchLanguage(const QString &language)
{
    MainWindow *w = m_shell.window();
    if (!w || !w->setting) {
        ADD_FAILURE() << "no settings menu";
        return;
    }
    w->setting->trigger();
    m_shell.settle(100);
    QWidget *window = m_shell.delegate->settingWindowController();
    // Guarded pointers, because each click below runs the clock and the window can be closed and
    // deleted meanwhile.
    QPointer<QWidget> settingsWindow = window;
    QPointer<PavlinSettingVC> settings = window ? window->findChild<PavlinSettingVC *>() : nullptr;
    if (!settings) {
        ADD_FAILURE() << "the settings window did not open";
        return;
    }
    click(static_cast<QWidget *>(settings->selectBtn));
    if (!settings) {
        ADD_FAILURE() << "the settings window closed before its language list opened";
        return;
    }
    // The list names each language in that language, so the entry does not depend on the current
    // one. Only zh-Hans selects Chinese; any other value selects English.
    const QString entry = language == QStringLiteral("zh-Hans") ? QStringLiteral("简体中文") : QStringLiteral("English");
    SettingTableViewCell *cell = nullptr;
    for (SettingTableViewCell *c : settings->selectTb->cells())
        if (c->isVisible() && c->configBtn->textField->text().trimmed() == entry)
            cell = c;
    if (!cell) {
        ADD_FAILURE() << "the language list shows no " << entry.toStdString();
        return;
    }
    click(cell);
    // Choosing the language may already have taken the window down; the guarded pointer is then
    // null and there is nothing to close.
    if (settingsWindow)
        settingsWindow->close();
    m_shell.settle(100);
}

QWidget *Journey::find(const QString &name) const { return find(name, {}); }

// The current page is searched first, then the main window, then the other top-level windows. A
// name that appears in several of them therefore means the one on the page, and dialogs are
// reached last.
QWidget *Journey::find(const QString &name, const std::function<bool(QWidget *)> &accept) const
{
    if (QWidget *w = findIn(pageRoot(), name, accept))
        return w;
    if (QWidget *w = findIn(m_shell.window(), name, accept))
        return w;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != m_shell.window())
            if (QWidget *w = findIn(top, name, accept))
                return w;
    return nullptr;
}

void Journey::click(const QString &name)
{
    QWidget *w = find(name);
    if (!w) {
        ADD_FAILURE() << "nothing named \"" << name.toStdString() << "\" is shown";
        return;
    }
    click(w);
}

// Runs the clock after the click, so the widget passed in may be deleted on return; a caller that
// needs it again has to hold it in a `QPointer`.
void Journey::click(QWidget *widget)
{
    if (!widget || !widget->isVisible()) {
        ADD_FAILURE() << "a click on a widget not shown";
        return;
    }
    // Through the window, at the point: what lies on top there takes it.
    QWidget *top = widget->window();
    const QPoint at = widget->mapTo(top, widget->rect().center());
    // An overlay at that point receives the click in place of the widget, as it would from a user,
    // and no failure is added for it. Where no child lies at the point, the window itself takes
    // the click.
    QWidget *target = top->childAt(at);
    if (!target)
        target = top;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(top, at));
    m_shell.settle(50);
}

void Journey::type(const QString &field, const QString &text)
{
    auto *edit = findAs<QLineEdit>(field);
    if (!edit) {
        ADD_FAILURE() << "no text field \"" << field.toStdString() << "\" is shown";
        return;
    }
    // Typing can trigger handlers that remove the field, so its survival is checked before Return
    // is sent to it.
    QPointer<QLineEdit> field_ = edit;
    edit->setFocus(Qt::MouseFocusReason);
    // With the old text selected, the first key typed replaces it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (!field_) {
        ADD_FAILURE() << "the text field \"" << field.toStdString() << "\" went away while typing";
        return;
    }
    QTest::keyClick(edit, Qt::Key_Return);
    m_shell.settle(50);
}

// Handles three kinds of list: a combo box, a list widget, and a page's own chooser that is simply
// clicked open. The first two look for the entry before acting, the last leaves that to `click()`.
void Journey::choose(const QString &list, const QString &entry)
{
    QWidget *w = find(list);
    const QString shown = L(entry);
    if (QPointer<QComboBox> combo = qobject_cast<QComboBox *>(w)) {
        // `findText()` gives -1 when nothing matches, so the larger of the two results is the one
        // that was found: the translation at 2 and the raw name at -1 give 2. Only when both are
        // missing is the result negative.
        const int at = std::max(combo->findText(shown), combo->findText(entry));
        if (at < 0) {
            ADD_FAILURE() << "the list \"" << list.toStdString() << "\" has no \"" << entry.toStdString() << '"';
            return;
        }
        // Opens its list, moves the highlight to the entry and takes it
        // with Enter.
        click(combo);
        // The click runs the clock: the page (a device that left) may be
        // gone with the list.
        if (!combo) {
            ADD_FAILURE() << "the list \"" << list.toStdString() << "\" went away when it was opened";
            return;
        }
        // The click may not have opened the list, for example when something else took it; the
        // highlight and Enter below need the view to be open.
        if (!combo->view()->isVisible())
            combo->showPopup();
        QAbstractItemView *view = combo->view();
        view->setCurrentIndex(combo->model()->index(at, combo->modelColumn(), combo->rootModelIndex()));
        QTest::keyClick(view, Qt::Key_Return);
        m_shell.settle(50);
        return;
    }
    if (auto *view = qobject_cast<QListWidget *>(w)) {
        const auto items = view->findItems(shown, Qt::MatchExactly);
        if (items.isEmpty()) {
            ADD_FAILURE() << "the list \"" << list.toStdString() << "\" has no \"" << entry.toStdString() << '"';
            return;
        }
        // An item outside the visible part has a rectangle outside the viewport, and a click at
        // its centre would miss it.
        view->scrollToItem(items.first());
        const QRect r = view->visualItemRect(items.first());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        m_shell.settle(50);
        return;
    }
    // A page's own chooser: open it, then click the entry it shows (click
    // looks it up again: the chooser may be gone).
    if (w) {
        click(w);
        click(entry);
        return;
    }
    ADD_FAILURE() << "no list \"" << list.toStdString() << "\" is shown";
}

void Journey::press(Qt::Key key)
{
    // The key goes to whichever widget has the focus, as from a real keyboard; the page gets it
    // only when nothing is focused.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : pageRoot(), key);
    m_shell.settle(50);
}

void Journey::pressOn(const QString &name, Qt::Key key)
{
    // Limited to widgets that can take the focus, so a caption with the same text as the control
    // beside it is not chosen.
    QWidget *w = find(name, [](QWidget *c) { return c->focusPolicy() != Qt::NoFocus; });
    if (!w) {
        ADD_FAILURE() << "nothing named \"" << name.toStdString() << "\" is shown";
        return;
    }
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, key);
    m_shell.settle(50);
}

namespace {

// A request the program sent and still waits for the answer to.
bool requestInFlight(DeviceHub *hub)
{
    // Without a hub there is nobody to wait for an answer. Otherwise the connected controller, the
    // connected keyboard and the receivers are asked in turn, and one waiting request is enough.
    if (!hub)
        return false;
    for (const HidDeviceObject *o : {static_cast<const HidDeviceObject *>(hub->connectedGamepadDevice.get()),
                                     static_cast<const HidDeviceObject *>(hub->connectedPavlinKBDevice.get())})
        if (o && o->awaitsAnswer())
            return true;
    for (const auto &receiver : hub->pavlinReceivers())
        if (receiver->awaitsAnswer())
            return true;
    return false;
}

} // namespace

// Runs the virtual clock until the program has nothing left to do or the limit is reached; a
// negative limit selects the default. Reaching the limit is not reported, so the caller simply
// goes on with the state the program is in then.
void Journey::idle(qint64 limitMs)
{
    VirtualScheduler &clock = scheduler();
    const qint64 until = clock.now() + (limitMs < 0 ? idleLimitMs : limitMs);
    while (clock.now() < until) {
        // (A settle runs its step three times: the last one stops at the
        // limit, not past it.)
        m_shell.settle(std::min<qint64>(50, (until - clock.now() + 2) / 3));
        // A page that polls its device is never without work: the answers
        // to its last tick land before the next tick is due, so the clock is
        // run up to just before that tick, and what is left then counts.
        const qint64 poll = clock.nextPeriodicDue();
        const qint64 other = clock.nextDueExceptPeriodic();
        // (Never past the limit: a walk that must not wait for an answer
        // bounds its idles, and a poll far off is no leave to run past it.)
        const qint64 room = until - clock.now();
        // With a poll due in 500 ms and an answer in 40 ms, the clock moves 499 ms: the answer
        // lands and the next poll is not yet sent. Once the poll is the nearest work, or is due
        // within a millisecond, there is nothing to gain and the step is skipped.
        if (poll > 1 && other >= 0 && other < poll && room > 0) {
            clock.advance(std::min(poll - 1, room));
            QApplication::processEvents();
            // Objects released with `deleteLater()` are deleted here explicitly, because
            // `processEvents()` alone can leave such deletions queued.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const qint64 next = clock.nextDueExceptPeriodic();
        // Idle means three things at once: no loading display, no single timer due within 8000 ms,
        // and no request waiting for its answer. A timer due in 3000 ms keeps the loop going, one
        // due in 10000 ms does not, so a distant timeout need not be waited out.
        if (!Hud::shared()->isLoadingVisible() && (next < 0 || next > 8000) && !requestInFlight(m_shell.hub.deviceHub()))
            break;
    }
}

// Hands the messages over and empties the list, so that a message is counted for one step only.
QStringList Journey::takeMessages() { return std::exchange(m_messages, {}); }

QStringList Journey::takeUndrawnMessages() { return std::exchange(m_undrawn, {}); }

bool Journey::isFailureText(const QString &message)
{
    const QString m = message.trimmed();
    if (m.isEmpty())
        return false;
    // A known text may stand anywhere in the message, because the texts were cut at their first
    // argument and a message can carry more around them.
    return std::any_of(failureTexts().begin(), failureTexts().end(),
                       [&m](const QString &t) { return m.startsWith(t) || m.contains(t); });
}

namespace {

// Confirms the alerts still open (notices the user reads and closes), once
// it is seen that each is drawn; those that are not, one line each.
QStringList closeAlerts(Journey &j)
{
    QStringList undrawn;
    // Closes one alert a round, since confirming it may bring up another. Four rounds bound the
    // loop in case an alert stays open or keeps returning.
    for (int round = 0; round < 4; ++round) {
        KCustomAlertView *open = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            for (KCustomAlertView *a : top->findChildren<KCustomAlertView *>())
                if (a->isVisible())
                    open = a;
        if (!open)
            break;
        // Has to be looked at before the click, which takes the alert away.
        if (const QString why = shownMessageNotDrawn(open); !why.isEmpty())
            undrawn << QStringLiteral("the alert ") + why;
        // Some alerts show only their cancel button, which is then the way to close them.
        j.click(open->sureBtn->isVisible() ? static_cast<QWidget *>(open->sureBtn) : open->cancleBtn);
    }
    return undrawn;
}

// The results of the running test recorded so far; a fatal failure among
// those after `mark` belongs to the row walked since.
int journeyResultMark() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }

// Only assertions that end their function count as fatal. `ADD_FAILURE()`, which most helpers here
// use, fails the test but is not seen by this function, so it does not by itself stop a row.
bool journeyFatalSince(int mark)
{
    const ::testing::TestResult *r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = mark; i < r->total_part_count(); ++i)
        if (r->GetTestPartResult(i).fatally_failed())
            return true;
    return false;
}

} // namespace

// Walks one row from a fresh start and returns what it found wrong; an empty list means the row
// held.
QStringList walkJourney(const JourneyStart &start, const JourneyRow &row)
{
    QStringList found;
    Scheduler *before = Scheduler::instance();
    VirtualScheduler clock;
    // Installed before the journey is built, so that whatever asks for the program-wide scheduler
    // during the launch gets the virtual clock.
    Scheduler::setInstance(&clock);
    {
        Journey j(clock);
        // A row that failed before this one leaves this one to be walked.
        const int mark = journeyResultMark();
        const auto where = [&row](int n, const JourneyStep &s) {
            return QStringLiteral("row \"%1\", step %2 \"%3\"").arg(row.name).arg(n).arg(s.what);
        };
        start(j);
        j.idle();
        // What the start said is dropped, so the first step is judged by its own messages. A start
        // message that was not drawn still counts against the row.
        j.takeMessages();
        for (const QString &u : j.takeUndrawnMessages())
            found << QStringLiteral("row \"%1\", start: told but not drawn: %2").arg(row.name, u);
        if (journeyFatalSince(mark))
            found << QStringLiteral("row \"%1\": the journey did not start").arg(row.name);
        // Stops after the first step with a finding, because later steps would build on a state
        // already known to be wrong. All findings of that step are kept.
        for (int n = 1; n <= row.steps.size() && found.isEmpty(); ++n) {
            const JourneyStep &step = row.steps[n - 1];
            step.act(j);
            j.idle();
            // Taken before the alerts are closed: closing them can raise further messages, which
            // are thrown away below and do not count towards the step's outcome.
            const QStringList told = j.takeMessages();
            const QStringList undrawn = closeAlerts(j) + j.takeUndrawnMessages();
            j.idle();
            j.takeMessages();
            for (const QString &u : undrawn + j.takeUndrawnMessages())
                found << where(n, step) + QStringLiteral(": told but not drawn: ") + u;
            // The outcome is judged from the failure texts alone: a step meant to agree must show
            // none, a step meant to fail must show at least one, and with `toldOnce` exactly one.
            const auto failures = std::count_if(told.begin(), told.end(), &Journey::isFailureText);
            const bool failureTold = failures > 0;
            if (step.outcome == JourneyOutcome::Agree && failureTold)
                found << where(n, step) + QStringLiteral(": the page said it failed (%1)").arg(told.join(" | "));
            if (step.outcome == JourneyOutcome::ToldFailure && !failureTold)
                found << where(n, step) + QStringLiteral(": the page did not say it failed (shown: %1)")
                                              .arg(told.isEmpty() ? QStringLiteral("nothing") : told.join(" | "));
            if (step.outcome == JourneyOutcome::ToldFailure && step.toldOnce && failures > 1)
                found << where(n, step) + QStringLiteral(": the failure was told %1 times (%2)")
                                              .arg(failures)
                                              .arg(told.join(" | "));
            for (int v = 0; v < row.views.size(); ++v) {
                const JourneyView &view = row.views[v];
                const JourneyValue page = view.page ? view.page(j) : std::nullopt;
                const JourneyValue device = view.device ? view.device(j) : std::nullopt;
                const JourneyValue stored = view.stored ? view.stored(j) : std::nullopt;
                // An entry of `holdsEach` wins, even an empty one; `holds` applies only to the
                // first view. With two views, no `holdsEach` and `holds` at "6", the first view
                // must hold "6" and the second is only checked for agreement among its sides.
                const JourneyValue wanted = v < step.holdsEach.size() ? step.holdsEach[v]
                                            : v == 0                  ? step.holds
                                                                      : std::nullopt;
                const QString values = QStringLiteral("page %1, device %2, stored %3")
                                           .arg(quoted(page), quoted(device), quoted(stored));
                QStringList wrong;
                // The page shows what the device holds, and the store keeps
                // it, whatever the page said.
                if (page && device && *page != *device)
                    wrong << QStringLiteral("the page and the device disagree");
                if (stored && device && *stored != *device)
                    wrong << QStringLiteral("the store and the device disagree");
                // Needed only when there is no device value; with one, the two comparisons above
                // already tie page and store to it.
                if (page && stored && !device && *page != *stored)
                    wrong << QStringLiteral("the page and the store disagree");
                if (wanted)
                    for (const auto &[what, value] : {std::pair{"page", page}, {"device", device}, {"store", stored}})
                        if (value && *value != *wanted)
                            wrong << QStringLiteral("the %1 does not hold %2").arg(QString::fromLatin1(what), quoted(wanted));
                if (!wrong.isEmpty())
                    found << where(n, step) + QStringLiteral(", view \"%1\": %2 (%3)")
                                                  .arg(view.name, wrong.join(QStringLiteral("; ")), values);
            }
            // A fault that is still waiting means the request was not sent as expected, and the
            // step then passed without meeting the condition it was written for.
            for (const quint32 kind : step.faultsMet)
                if (const EmulatedDevice *d = j.device(); d && d->requestFaultsLeft(kind) > 0)
                    found << where(n, step)
                                 + QStringLiteral(": %1 request(s) of kind 0x%2 never met the fault set for them")
                                       .arg(d->requestFaultsLeft(kind))
                                       .arg(kind, 0, 16);
            if (journeyFatalSince(mark))
                found << where(n, step) + QStringLiteral(": the step could not be done");
        }
    }
    // Runs after the inner block has destroyed the journey, which still needs the clock while
    // closing. Left out, the program-wide pointer would refer to a clock that ends with this
    // function.
    Scheduler::setInstance(before);
    return found;
}

// Each row gets a journey and a clock of its own, so a failing row does not keep the next from
// being walked. The findings become non-fatal failures for the same reason.
void expectJourneys(const JourneyStart &start, const QList<JourneyRow> &rows)
{
    QStringList skipped;
    int walked = 0;
    for (const JourneyRow &row : rows) {
        if (!row.disabled.isEmpty()) {
            skipped << QStringLiteral("row \"%1\": %2").arg(row.name, row.disabled);
            continue;
        }
        ++walked;
        SCOPED_TRACE(row.name.toStdString());
        for (const QString &f : walkJourney(start, row))
            ADD_FAILURE() << f.toStdString();
    }
    for (const QString &s : skipped)
        std::cout << "[ SKIPPED ROW ] " << s.toStdString() << '\n';
    // The test is marked as skipped only if no row was walked. With three rows and one disabled,
    // two are walked and decide the result, and the third is just printed with its reason.
    if (walked == 0 && !skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}
