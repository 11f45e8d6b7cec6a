// Every page and tab that reads the device when it is shown, shown while
// the device's answers are held back, in the smallest window: no control
// stands there empty or unlabelled, nothing is cut or reaches past the
// page, nothing is drawn over another, and the page draws that it is
// loading.

#include "ShellPages.h"

#include "device/GamepadCustomCommand.h"
#include "device/GamepadHeader.h"
#include "kit/FunctionBtnView.h"
#include "kit/Hud.h"
#include "kit/ProgressHudView.h"
#include "support/DrawnMessage.h"

#include <QLabel>

#include <QApplication>
#include <cstdlib>
#include <iostream>

namespace {

// Requests that read nothing a page shows, so that no loading state is
// owed while they are out, told by their command:
// - the controllers' live-input poll (header command 3, parameter 1): a
//   controller's function page asks for the live state of its keys and
//   sticks every few milliseconds while it is shown, to draw them moving;
//   it never ends, and a page that said "Reading…" for it would say so
//   for good;
// - the keyboards' key-report switch (command 8): a keyboard's function
//   tab tells the keyboard whether to report its keys to the page (on for
//   the key and macro tabs, off for the others); it reads nothing back.
// Both go out as commands (0x81 0x04), not as queries (0x81 0x05).
bool readsNothingShown(const QByteArray &report)
{
    if (report.size() < 6 || quint8(report.at(0)) != 0x81 || quint8(report.at(1)) != 0x04)
        return false;
    static const QByteArray livePoll =
        GamepadHeader::commandBytes(quint16(GamepadCustomCommand::customReadKeysAndJoyCmd), 1).left(4);
    constexpr quint8 keyReportSwitch = 0x08;
    return report.mid(2, 4) == livePoll || quint8(report.at(2)) == keyReportSwitch;
}

// Requests the device has been sent so far that read what a page shows.
// As a keyboard's function page opens, its accessory and macro reads go
// out only once the keyboard has answered the key-report switch sent
// first: there the switch counts (`switchOpensReads`).
qsizetype requestsTo(const EmulatedDevice *d, bool switchOpensReads = false)
{
    qsizetype n = d->featureReports().size();
    for (const QByteArray &report : d->outputReports())
        if (!readsNothingShown(report) || (switchOpensReads && quint8(report.at(2)) == 0x08))
            ++n;
    return n;
}

// The number of pixels inside `box` (logical pixels of the window) that
// differ between two grabs of the window.
int changedPixels(const QImage &a, const QImage &b, const QRect &box)
{
    const double scale = a.devicePixelRatio();
    const QRect px = QRect(QPoint(int(box.left() * scale), int(box.top() * scale)), box.size() * scale)
                         .intersected(a.rect())
                         .intersected(b.rect());
    int changed = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 30)
                ++changed;
        }
    return changed;
}

// The texts a page shows in a place it is filling while it waits.
bool isLoadingText(const QString &text)
{
    for (const char *key : {"正在检查固件…", "读取中…", "加载中..."})
        if (text == L(QString::fromUtf8(key)))
            return true;
    return false;
}

// Why the window draws no loading state over `page` (empty when it does):
// a loading overlay (spinner or bar) over the page whose spinner changes
// what the window draws there, or a label of the page saying it is
// reading, drawn.
QString loadingNotDrawn(QWidget *window, QWidget *page)
{
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->isVisible() && isLoadingText(label->text()) && shownMessageNotDrawn(label).isEmpty())
            return {};
    ProgressHudView *overlay = nullptr;
    for (ProgressHudView *v : window->findChildren<ProgressHudView *>())
        if (v->isVisible() && v->mode() != ProgressHudView::Mode::Text)
            overlay = v;
    if (!overlay)
        return QStringLiteral("no loading overlay is shown, no label says it is reading");
    const QRect box(overlay->mapTo(window, QPoint(0, 0)), overlay->size());
    const QRect shownPage(page->mapTo(window, QPoint(0, 0)), page->size());
    if (!box.intersects(shownPage))
        return QStringLiteral("the loading overlay lies off the page");
    const QImage with = window->grab().toImage();
    overlay->hide();
    const QImage without = window->grab().toImage();
    overlay->show();
    // The spinner: at least a small ring's worth of pixels.
    if (changedPixels(with, without, box.intersected(shownPage)) < 200)
        return QStringLiteral("the loading overlay draws nothing over the page");
    return {};
}

// Pages whose reads when shown (of the page, or of the tab chosen) draw no
// loading state yet: the place the answer fills stays as it was until it
// comes. Their layout is checked while the answers are late; the loading
// state is left out, and said so on the output, until each shows one.
// (None now: the keyboards' function tabs send only their key-report
// switch, which reads nothing, above.)
const QStringList kNoLoadingStateYet = {};

} // namespace

class LateAnswers : public ShellPages
{
protected:
    // The key-report switch counts as a request (see requestsTo()).
    bool switchOpensReads = false;

    // The page shown now, the device's answers held back since before it
    // was shown: what the window draws is checked (when the page or tab
    // sent the device a request since `sentBefore`). Whether it was checked.
    bool checkWhileLate(EmulatedDevice *d, qsizetype sentBefore, const QString &name)
    {
        BaseVC *page = shownPage();
        if (!page || page == home())
            return false;
        // A page may start its read a moment after it is shown: the clock
        // runs on, a little at a time, until it shows it is loading (well
        // within the reads' time-outs).
        for (int waited = 0; waited < 1000 && loadingNotDrawn(h->window(), page) != QString(); waited += 50)
            h->settle(50);
        if (requestsTo(d, switchOpensReads) == sentBefore)
            return false;
        SCOPED_TRACE(name.toStdString() + " (" + page->metaObject()->className() + ")");
        QWidget *window = h->window();
        const QStringList wrong = emptyControls(window) + cutOffWidgets(page) + overlappingTexts(window)
                                  + overflowingLabels(window);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
        if (const QString page_ = QString::fromLatin1(page->metaObject()->className()); kNoLoadingStateYet.contains(page_)) {
            std::cout << name.toStdString() << ": the loading state of " << page_.toStdString()
                      << " is left out (it draws none yet)\n";
        } else {
            const QString loading = loadingNotDrawn(window, page);
            EXPECT_TRUE(loading.isEmpty()) << loading.toStdString();
        }
        const QString language = QString::fromLatin1(GetParam());
        keepShot(window, QStringLiteral("late-") + name + (language == QLatin1String("en") ? QString() : QStringLiteral("-zh"))
                             + QStringLiteral("-1024x640.png"));
        return true;
    }

    // Once the reads have ended, nothing says any longer that they are out.
    void expectNoLongerReading(const std::string &what)
    {
        if (BaseVC *shown = shownPage())
            for (QLabel *label : shown->findChildren<QLabel *>())
                EXPECT_FALSE(label->isVisible() && isLoadingText(label->text()))
                    << what << ": still says it is reading after the reads ended";
    }

    // Answers again, the reads that were out end (answered again or timed
    // out), and back to the home page.
    void release(EmulatedDevice *d)
    {
        d->setSilent(false);
        h->settle(30000);
        closeAll();
    }
};

// Every page a card's button opens, for every emulated device, opened with
// the device silent.
TEST_P(LateAnswers, EveryCardPageShowsItIsLoading)
{
    int checked = 0;
    forEveryCardButton([&](EmulatedDevice *d, const QString &name, DeviceType kind, auto button) {
        // Counted from the click: what the card asked while it came onto
        // the carousel (its version, its battery) was answered before.
        qsizetype sent = 0;
        if (!fromCard(kind, button, [d, &sent] {
                sent = requestsTo(d);
                d->setSilent(true);
            }, 10))
            return;
        if (checkWhileLate(d, sent, name))
            ++checked;
        release(d);
    });
    EXPECT_GT(checked, 0);
}

namespace {

// Silences a device as soon as a page other than `opener` is about to be
// shown (before the page's own show handling sends anything), noting in
// `sent` what the device had been sent by then.
class SilentWhenShown : public QObject
{
public:
    SilentWhenShown(EmulatedDevice *d, QWidget *opener) : m_device(d), m_opener(opener)
    {
        qApp->installEventFilter(this);
    }
    ~SilentWhenShown() override { qApp->removeEventFilter(this); }
    qsizetype *sent = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (sent && event->type() == QEvent::Show && watched != m_opener && qobject_cast<BaseVC *>(watched)) {
            *sent = requestsTo(m_device, true);
            m_device->setSilent(true);
            sent = nullptr;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EmulatedDevice *m_device;
    QWidget *m_opener;
};

} // namespace

// Every function page, opened from its profile row with the device silent:
// the reads it makes when it opens (a controller's slot select and the
// slot's settings, a keyboard's accessories and macros) draw that they
// are out, and nothing says so any longer once they have ended.
TEST_P(LateAnswers, EveryFunctionPageShowsItIsLoading)
{
    switchOpensReads = true;
    int checked = 0;
    for (const FunctionPageCase &c : functionPageCases()) {
        SCOPED_TRACE(c.emulator);
        EmulatedDevice *d = plugFor(c);
        ASSERT_NE(d, nullptr);
        BaseVC *profiles = fromCard(c.kind, c.button);
        ASSERT_NE(profiles, nullptr);
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        qsizetype sent = requestsTo(d, true);
        // The SNorrow's profile page reads the accessories itself before it
        // opens the function page: the device goes silent as the function
        // page comes on screen, before it starts its own reads.
        SilentWhenShown silence(d, profiles);
        if (c.kind != DeviceType::S_NorrowKeyBoard)
            d->setSilent(true);
        else
            silence.sent = &sent;
        openProfileRow(profiles);
        // The clock runs on a little at a time until the function page is
        // shown (well within its reads' time-outs).
        h->settle(10);
        for (int waited = 10; waited < 3000 && shownPage() == profiles; waited += 10)
            h->settle(10);
        EXPECT_NE(shownPage(), profiles) << "the first profile row opened no function page";
        if (checkWhileLate(d, sent, QString::fromLatin1(c.emulator) + QStringLiteral("-function")))
            ++checked;
        d->setSilent(false);
        h->settle(30000);
        expectNoLongerReading(c.emulator);
        closeAndUnplug(d);
    }
    EXPECT_GT(checked, 0);
}

// Every tab of every function page, chosen with the device silent.
TEST_P(LateAnswers, EveryFunctionTabShowsItIsLoading)
{
    for (const FunctionPageCase &c : functionPageCases()) {
        SCOPED_TRACE(c.emulator);
        EmulatedDevice *d = plugFor(c);
        ASSERT_NE(d, nullptr);
        BaseVC *page = openFunctionPage(c);
        ASSERT_NE(page, nullptr);
        QList<FunctionBtnView *> tabs;
        for (FunctionBtnView *tab : page->findChildren<FunctionBtnView *>())
            if (tab->isVisible())
                tabs << tab;
        ASSERT_FALSE(tabs.isEmpty()) << "the function page shows no tabs";
        // From the last tab to the first: the first is shown already.
        for (int i = int(tabs.size()) - 1; i >= 0; --i) {
            if (!shownPage() || shownPage() != page) {
                page = openFunctionPage(c);
                ASSERT_NE(page, nullptr);
                tabs = page->findChildren<FunctionBtnView *>();
            }
            FunctionBtnView *tab = tabs.value(i);
            if (!tab || !tab->isVisible())
                continue;
            const qsizetype sent = requestsTo(d);
            d->setSilent(true);
            QTest::mouseClick(tab, Qt::LeftButton);
            h->settle(10);
            checkWhileLate(d, sent, QString::fromLatin1(c.emulator) + QStringLiteral("-tab") + QString::number(i));
            d->setSilent(false);
            h->settle(30000);
            expectNoLongerReading(std::string(c.emulator) + " tab " + std::to_string(i));
        }
        closeAndUnplug(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LateAnswers, ::testing::Values("en", "zh-Hans"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] == 'e' ? "English" : "Chinese");
                         });
