/*
 * Runs the mouse settings tabs: sensitivity levels on one, report rate, lift-off, wheel direction
 * and wheel speed on the other, over a base that tells failures and offers another read. Showing a
 * tab refreshes its texts and loads its values, from the mouse when talksToMouse() is true and
 * otherwise from the current slot's profile; changes go back the same way. The sensitivity tab
 * gathers edits in dpiDataList, marks them in m_unsavedIn and writes them to the mouse after a
 * debounce, while the property tab sends a pick at once. Answers can arrive after a panel has
 * gone, so callbacks hold guarded pointers.
 */
#include "models/mouse/MousePanels.h"

#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseKeyCatalogue.h"
#include "models/mouse/MouseManager.h"
#include "models/mouse/MousePageRules.h"
#include "models/mouse/MouseSliders.h"

#include "device/KData.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/SwitchRows.h"
#include "platform/Logging.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString kPanelText = QStringLiteral("color: white; font-size: 14px; background: transparent;");

QLabel *panelLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(kPanelText);
    return l;
}

} // namespace

// For a write that ends after its panel has gone: no panel is left to emit failed(), so the
// message goes to the shared Hud over the top content view. An empty message shows nothing.
void tellMouseWriteFailedLate(const QString &message)
{
    if (!message.isEmpty())
        Hud::shared()->showToast(L(message), topContentView(), Hud::kToastSeconds);
}

// --- MousePanel ---------------------------------------------------------------

MousePanel::MousePanel(MouseManager *mouse, QWidget *parent)
    : QWidget(parent), m_mouse(mouse ? mouse : &MouseManager::shared())
{
    m_errorLb = new QLabel(this);
    m_errorLb->setStyleSheet(QStringLiteral("color: #FF8A80; font-size: 13px; background: transparent;"));
    m_errorLb->hide();
    m_readingLb = new QLabel(this);
    m_readingLb->setStyleSheet(QStringLiteral("color: #B0B0B0; font-size: 13px; background: transparent;"));
    m_readingLb->hide();
    m_readAgainBtn = new KTitleButton(this);
    m_readAgainBtn->setObjectName(QStringLiteral("mousePanelReadAgain"));
    m_readAgainBtn->setFixedSize(110, 28);
    // The button repeats the load that showEvent() runs, so another read takes the same path as
    // opening the tab.
    m_readAgainBtn->clickHandle = [this] { load(); };
    m_readAgainBtn->hide();
    // Callbacks emit failed() instead of calling fail(); this connection turns the signal into the
    // text at the foot and the toast.
    connect(this, &MousePanel::failed, this, &MousePanel::fail);
}

QWidget *MousePanel::readAgainButton() const { return m_readAgainBtn; }

// Marks the panel's values as not read from the mouse and offers the button to read them again.
// While the mark stands, readFirst() turns edits away; recordArrived() clears it once both axes
// are in.
void MousePanel::setUnread(bool unread)
{
    m_unread = unread;
    // Must come before placeReadAgain(): that may go on to placeReading(), which steps past the
    // button only if it already counts as visible.
    m_readAgainBtn->setVisible(unread);
    if (unread) {
        m_readAgainBtn->setTitle(L(QStringLiteral("重新读取")), 13, 8);
        m_readAgainBtn->setAccessibleName(L(QStringLiteral("重新读取")));
        placeReadAgain();
    }
}

// isVisibleTo(this) does not depend on the panel being on screen, so the place is also right while
// the panel is hidden. With the failure's right edge at 200 the button starts at 212; with no
// failure shown it starts at 0.
void MousePanel::placeReadAgain()
{
    // Beside the failure told, at the panel's foot.
    const int x = m_errorLb->isVisibleTo(this) ? m_errorLb->geometry().right() + 12 : 0;
    m_readAgainBtn->move(x, height() - m_readAgainBtn->height());
    m_readAgainBtn->raise();
    if (m_readingLb->isVisibleTo(this))
        placeReading();
}

// Tells whether an edit may go ahead. It refuses only when the mouse is the target and its values
// are unread, since a write would then send levels the mouse never gave. The widget has already
// taken the press or the typing by then, so a caller that gets false must redraw it from the
// stored values.
bool MousePanel::readFirst()
{
    if (!m_unread || !talksToMouse())
        return true;
    fail(unreadText());
    // The focus goes to the button that leads out of this state, within reach of the keyboard.
    m_readAgainBtn->setFocus(Qt::OtherFocusReason);
    return false;
}

// Asked anew at each step and never cached here. The answer can differ between an edit and its
// save, which is why m_unsavedIn records the target an edit was made for.
bool MousePanel::talksToMouse() { return KSaveKeyData::shared().isNeedSync; }

// Takes "Reading…" down when the last read holding it ends.
struct MousePanel::Reading
{
    // Guarded, because a read that is still out can hold this object for longer than the panel
    // lives.
    QPointer<MousePanel> panel;
    ~Reading()
    {
        if (panel)
            panel->m_readingLb->hide();
    }
};

// Gives overlapping reads one shared token. The panel keeps only a weak reference, so the reads
// alone decide how long it lives: with three reads out, the label hides when the third lets go,
// and the next read makes a new token. A caller has to hold on to the result until its read ends,
// or the label goes at once.
std::shared_ptr<MousePanel::Reading> MousePanel::readingShown()
{
    std::shared_ptr<Reading> reading = m_reading.lock();
    if (!reading) {
        reading = std::shared_ptr<Reading>(new Reading{QPointer<MousePanel>(this)});
        m_reading = reading;
    }
    m_readingLb->setText(L(QStringLiteral("读取中…")));
    m_readingLb->show();
    placeReading();
    return reading;
}

void MousePanel::placeReading()
{
    m_readingLb->adjustSize();
    // Where a failure is told, beside it (and beside "Read again") when
    // they are shown.
    int x = m_errorLb->isVisibleTo(this) ? m_errorLb->geometry().right() + 12 : 0;
    if (m_readAgainBtn && m_readAgainBtn->isVisibleTo(this))
        x = m_readAgainBtn->geometry().right() + 12;
    m_readingLb->move(x, height() - m_readingLb->height());
    m_readingLb->raise();
}

void MousePanel::showEvent(QShowEvent *event)
{
    // The load runs at each showing, not once in the constructor, so a tab that was left and
    // opened again shows fresh values.
    QWidget::showEvent(event);
    refreshUI();
    load();
}

// Unlike fail(), this leaves the label at the panel's foot alone: it is for a refused action, not
// for a failed read or write.
void MousePanel::toast(const QString &key)
{
    m_error = key;
    Hud::shared()->showToast(L(key), topContentView(), Hud::kToastSeconds);
}

// An empty message clears the failure: the label hides and no toast appears. The label is sized
// and placed before its neighbours because placeReading() and placeReadAgain() take their x from
// its right edge.
void MousePanel::fail(const QString &message)
{
    m_error = message;
    m_errorLb->setText(L(message));
    m_errorLb->adjustSize();
    m_errorLb->move(0, height() - m_errorLb->height());
    m_errorLb->setVisible(!message.isEmpty());
    m_errorLb->raise();
    if (m_readingLb->isVisible())
        placeReading();
    // Placing the button last also puts "Reading…" right, since placeReadAgain() calls
    // placeReading() again once the button has moved.
    if (m_unread)
        placeReadAgain();
    // Said where the user looks as well, as the other pages do.
    if (!message.isEmpty() && window())
        KeyPanelRules::toast(window(), message);
}

// --- Sensitivity ----------------------------------------------------------------

namespace {

// One slider's height, which also enters the sum below: 32 + 250 + 20 + 100 + 56 = 458. A tab
// lower than that is laid out compactly.
constexpr int kSliderHeight = 56;
// The height the tab takes at its full spacing.
constexpr int kFullHeight = 32 + 250 + 20 + 100 + kSliderHeight;

} // namespace

MouseSensitiveView::MouseSensitiveView(MouseManager *mouse, QWidget *parent) : MousePanel(mouse, parent)
{
    setObjectName(QStringLiteral("MouseSensitiveView"));
    titleLb = panelLabel(this);
    titleLb->setStyleSheet(QStringLiteral("color: white; font-size: 20px; background: transparent;"));
    titleDetailLb = panelLabel(this);
    for (int i = 0; i < cardCount; ++i) {
        auto *card = new KMouseLevelView(this, true);
        // The level's index, counted from 0. It picks the colour here and later the entry in dpis
        // and enables, so it must stay equal to the card's place in levelViews.
        card->ttag = i;
        card->triangle->color = KMouseLevelView::levelColor(i);
        // The cards go with the tab: their closures may hold it plainly.
        card->clickView = [this, card](bool enabled, bool separate, bool select) {
            levelActionRequested(card, enabled, separate, select);
        };
        card->clickEnterKey = [this, card] { commitXYValue(card); };
        // The flag handed over by the X and Y fields is ignored: Enter commits the field's text
        // whatever it says.
        card->xBtn->clickEnterKey = [this, card](bool) { commitXValue(card); };
        card->yBtn->clickEnterKey = [this, card](bool) { commitYValue(card); };
        // Leaving a field without Enter drops what was typed there.
        for (KInputButton *f : {card->xyBtn, card->xBtn, card->yBtn})
            connect(f->inputField, &QLineEdit::editingFinished, this, [this] { showStoredValues(); });
        levelViews << card;
    }
    // The sliders start hidden; showSliders() later brings up either the combined one or the X and
    // Y pair.
    auto makeSlider = [this](const QString &axis) {
        auto *s = new KMouseSlider(this);
        s->applyMouseLook();
        s->axisLabel = axis;
        s->hide();
        return s;
    };
    kDPISlider = makeSlider(QString());
    kSlider1 = makeSlider(QStringLiteral("X"));
    kSlider2 = makeSlider(QStringLiteral("Y"));
    kDPISlider->onValueChanged = [this](double dpi) { dpiSliderChanged(dpi); };
    kSlider1->onValueChanged = [this](double dpi) { xSliderChanged(dpi); };
    kSlider2->onValueChanged = [this](double dpi) { ySliderChanged(dpi); };
    // Presses and wheel turns anywhere, while the tab is shown; the filter
    // goes with the tab.
    qApp->installEventFilter(this);
    reloadLevelViews();
    refreshUI();
}

// The order counts: the fields are cut off first, then the waiting change goes out, while
// dpiDataList and the manager pointer can still be used.
MouseSensitiveView::~MouseSensitiveView()
{
    // The fields lose their focus as the tab goes: nothing comes back here.
    for (KMouseLevelView *card : levelViews)
        for (KInputButton *f : {card->xyBtn, card->xBtn, card->yBtn})
            f->inputField->disconnect(this);
    // A change still waiting for its debounce goes out now, as the page is
    // left: to the mouse (whose manager outlives the page and holds the
    // writes to their end), or into the edited profile.
    flushUnsaved();
}

// Sends out a waiting change without the debounce. m_unsavedIn is empty when nothing waits, true
// when the change was made for the mouse and false when it was made for the profile.
void MouseSensitiveView::flushUnsaved()
{
    if (!m_unsavedIn || dpiDataList.size() < 2)
        return;
    // The target has changed since the edit: the change is dropped, so that values meant for a
    // profile do not reach the mouse, nor the other way round.
    if (*m_unsavedIn != talksToMouse()) {
        m_unsavedIn.reset();
        return;
    }
    // The mouse write is called directly because saveDPIData() would only start another debounce.
    // For the profile saveDPIData() stores at once, so it serves as it is.
    if (*m_unsavedIn)
        writeXYAxisDPI();
    else
        saveDPIData();
}

void MouseSensitiveView::hideEvent(QHideEvent *event)
{
    MousePanel::hideEvent(event);
    // A debounced step that is still due afterwards finds m_unsavedIn empty and writes nothing, so
    // the change does not go out twice.
    flushUnsaved();
}

void MouseSensitiveView::refreshUI()
{
    titleLb->setText(L(QStringLiteral("灵敏度")));
    for (KMouseLevelView *card : levelViews) {
        const QString level = L(QStringLiteral("等级")) + QStringLiteral(" %1").arg(card->ttag + 1);
        card->titleLb->setText(level);
        card->setAccessibleName(level);
        card->xlb->setText(L(QStringLiteral("X")));
        card->ylb->setText(L(QStringLiteral("Y")));
        card->useXYView->lb->setText(L(QStringLiteral("X-Y")));
        // The visible caption is the same on all cards; putting the level in front lets a screen
        // reader tell the switches apart.
        card->useXYView->rightSwitch->setAccessibleName(level + QLatin1Char(' ') + L(QStringLiteral("X-Y")));
        card->enableBtn->setAccessibleName(L(QStringLiteral("启用")) + QStringLiteral(" %1").arg(card->ttag + 1));
        card->xyBtn->setFieldName(L(QStringLiteral("灵敏度")) + QStringLiteral(" %1").arg(card->ttag + 1));
        card->xBtn->setFieldName(level + QLatin1Char(' ') + L(QStringLiteral("X")));
        card->yBtn->setFieldName(level + QLatin1Char(' ') + L(QStringLiteral("Y")));
    }
    // The index counts from 0 and the caption from 1, so index 2 reads as level 3. Without a
    // current card the caption keeps its text and gets the bare word only when it is empty.
    if (currentLevelNum >= 0 && currentLevelNum < cardCount)
        titleDetailLb->setText(L(QStringLiteral("等级%1")).arg(currentLevelNum + 1));
    else if (titleDetailLb->text().isEmpty())
        titleDetailLb->setText(L(QStringLiteral("等级")));
    kDPISlider->setAccessibleName(L(QStringLiteral("灵敏度")));
    kSlider1->setAccessibleName(L(QStringLiteral("灵敏度")) + QStringLiteral(" X"));
    kSlider2->setAccessibleName(L(QStringLiteral("灵敏度")) + QStringLiteral(" Y"));
}

void MouseSensitiveView::resizeEvent(QResizeEvent *event)
{
    MousePanel::resizeEvent(event);
    const int w = std::min(980, width());
    // Centres a column of at most 980: a width of 1200 leaves 110 on the left, and a narrower tab
    // starts at 0.
    const int left = std::max(0, (width() - w) / 2);
    // A short tab takes the gaps in.
    const bool compact = height() < kFullHeight;
    // At full spacing the cards start at 82, the caption at 282, the X slider at 332 and the Y
    // slider at 402, which ends at 458, just kFullHeight. Changing one of these offsets means
    // changing that sum as well.
    const int top = compact ? 0 : 32;
    const int cardsTop = top + (compact ? 30 : 50);
    const int captionTop = compact ? cardsTop + cardHeight + 8 : top + 250;
    const int xTop = captionTop + 20 + (compact ? 4 : 30);
    const int yTop = compact ? xTop + kSliderHeight + 6 : captionTop + 20 + 100;
    // The width left over by the cards is shared among the gaps, from 4 up to cardSpacing. On a
    // very narrow tab the row runs past w, as the cards neither shrink nor overlap.
    const int spacing = std::clamp((w - cardCount * cardWidth) / (cardCount - 1), 4, cardSpacing);
    titleLb->setGeometry(left, top, w, 25);
    for (int i = 0; i < levelViews.size(); ++i)
        levelViews[i]->setGeometry(left + i * (cardWidth + spacing), cardsTop, cardWidth, cardHeight);
    titleDetailLb->setGeometry(left, captionTop, std::min(672, w), 20);
    // The combined slider and the X slider share one place, which works because showSliders()
    // hides all three before it shows either kind.
    kDPISlider->setGeometry(left, xTop, w, kSliderHeight);
    kSlider1->setGeometry(left, xTop, w, kSliderHeight);
    kSlider2->setGeometry(left, yTop, w, kSliderHeight);
}

// Callbacks carry the number of their load. If a second load raises m_load from 1 to 2, answers
// that carry 1 no longer match and leave the levels alone.
void MouseSensitiveView::loadDPIData()
{
    // Each load replaces both records; a load still answering is dropped.
    const quint64 load = ++m_load;
    // Half a pair left by an earlier load must not be joined with an axis from this one.
    m_arriving = {};
    // A change still on its way is newer than what the mouse or the profile
    // holds: it is kept (and stored or written as planned).
    if (m_unsavedIn == talksToMouse() && dpiDataList.size() >= 2) {
        reloadLevelViews();
        return;
    }
    // What is still marked here was made for the other target or without both records, and the
    // values now loaded take its place.
    m_unsavedIn.reset();
    if (!talksToMouse()) {
        const MouseSlotConfig &c = currentMouseSlotConfig();
        currentLevelNum = int(c.mouseReportRateLevel);
        // A profile with fewer than two axis entries shows the default's.
        QList<XYAxisDPIConfig> axes = c.xyAxisDPIConfig;
        const MouseSlotConfig def = MouseSlotConfig::makeDefault();
        while (axes.size() < 2)
            axes.append(def.xyAxisDPIConfig[axes.size()]);
        dpiDataList = {XYDPIData::fromAxisConfig(axes[0]), XYDPIData::fromAxisConfig(axes[1])};
        reloadLevelViews();
        return;
    }
    QPointer<MouseSensitiveView> self(this);
    // Asked for ahead of the axes: recordArrived() draws the cards with whatever currentLevelNum
    // holds when the second axis comes in, and this answer redraws nothing by itself.
    m_mouse->readDPI(reportFailure<DPIConfig>([self, load](const DPIConfig &d) {
        if (self && self->m_load == load)
            self->currentLevelNum = d.currentIndex;
    }));
    for (quint8 axis : {quint8(0), quint8(1)}) {
        const auto arrived = reportFailure<XYAxisDPIConfig>([self, load](const XYAxisDPIConfig &a) {
            if (self)
                self->recordArrived(load, a);
        });
        m_mouse->readXYAxisDPI(axis, [self, load, arrived](const MouseManager::Result<XYAxisDPIConfig> &r) {
            // An axis not read: the levels shown are not known to be the
            // mouse's, and none is written until they are read.
            if (!r && self && self->m_load == load)
                self->setUnread(true);
            // Passed on after setUnread(), so that when the failure is told, fail() finds m_unread
            // set and puts the button beside the text.
            arrived(r);
        });
    }
}

// Gathers the two axis answers in whichever order they come and publishes them as a pair. With
// only one in, dpiDataList keeps the old pair, so no card shows a new X beside an old Y. The axis
// number comes from the answer and indexes m_arriving, hence the check that it is at most 1.
void MouseSensitiveView::recordArrived(quint64 load, const XYAxisDPIConfig &axis)
{
    if (load != m_load || axis.axis > 1)
        return;
    m_arriving[axis.axis] = XYDPIData::fromAxisConfig(axis);
    if (!m_arriving[0] || !m_arriving[1])
        return;
    dpiDataList = {*m_arriving[0], *m_arriving[1]};
    m_arriving = {};
    setUnread(false);
    reloadLevelViews();
}

// Redraws the cards from dpiDataList and currentLevelNum. Besides showing a load, this undoes on
// screen what a refused press or entry has changed there.
void MouseSensitiveView::reloadLevelViews()
{
    const bool loaded = dpiDataList.size() >= 2;
    for (KMouseLevelView *card : levelViews) {
        const int i = card->ttag;
        // All four lists must reach the level, or the indexing below would run out of range. A
        // level that is not known shows 50 and counts as on.
        const bool known = loaded && i < dpiDataList[0].dpis.size() && i < dpiDataList[1].dpis.size()
                           && i < dpiDataList[0].enables.size() && i < dpiDataList[1].enables.size();
        const int x = known ? dpiDataList[0].dpis[i] : MousePageRules::dpiMin;
        const int y = known ? dpiDataList[1].dpis[i] : MousePageRules::dpiMin;
        // The X record alone is asked for the on state; setLevelEnabled() writes both records,
        // which keeps them alike.
        const bool on = !known || dpiDataList[0].enables[i];
        card->xBtn->setText(QString::number(x));
        card->yBtn->setText(QString::number(y));
        // X can stand for both axes here, as setXYMode() below shows this field only when x equals
        // y.
        card->xyBtn->setText(QString::number(x));
        card->enableBtn->setIsSelect(on);
        card->enableBtn->applySelection();
        card->enableBtn->isEnable = true;
        setXYMode(card, on, x != y);
        card->isSelect = false;
    }
    if (currentLevelNum >= 0 && currentLevelNum < levelViews.size()) {
        KMouseLevelView *card = levelViews[currentLevelNum];
        card->isSelect = true;
        // The current level cannot be switched off.
        card->enableBtn->isEnable = false;
        // Compares the texts set in the loop above: 800 and 800 bring up the combined slider, 800
        // and 1600 the X and Y pair.
        showSliders(card->xBtn->text() != card->yBtn->text(), currentLevelNum + 1);
    }
    // The colours come last, once isSelect is settled on all cards.
    for (KMouseLevelView *card : levelViews)
        card->applySelectionColor();
}

// Changes only what the card shows and accepts; no value is stored. The combined field and the X
// and Y fields exclude each other, and a level that is off keeps its values in view but takes no
// input.
void MouseSensitiveView::setXYMode(KMouseLevelView *card, bool enabled, bool separate)
{
    for (QWidget *w : std::initializer_list<QWidget *>{card->xBtn, card->yBtn, card->xlb, card->ylb})
        w->setVisible(separate);
    card->xyBtn->setVisible(!separate);
    card->useXYView->rightSwitch->setOn(separate);
    for (KInputButton *f : {card->xyBtn, card->xBtn, card->yBtn})
        f->setEnabled(enabled);
    card->useXYView->rightSwitch->setEnabled(enabled);
    // A level switched off takes no selection.
    card->isEnable = enabled;
}

// Common entry for presses on a card and for selectCard(), setCardEnabled() and setCardSeparate().
// The refusals come first and at once; an accepted action is carried out a moment later by
// applyLevelAction().
void MouseSensitiveView::levelActionRequested(KMouseLevelView *card, bool enabled, bool separate, bool select)
{
    // The levels were not read: the card shows again what the tab showed.
    if (!readFirst()) {
        reloadLevelViews();
        return;
    }
    // At least one level has to stay on. With enables of true, false, false the count is 1 and
    // switching off stops here; with two on it goes through. Without records the request is
    // refused as well.
    if (!enabled && (dpiDataList.isEmpty() || dpiDataList[0].enables.count(true) <= 1)) {
        toast(keepOneText());
        card->enableBtn->setIsSelect(true);
        card->enableBtn->applySelection();
        return;
    }
    QPointer<KMouseLevelView> c(card);
    delayed([this, c, enabled, separate, select] {
        if (c)
            applyLevelAction(c, enabled, separate, select);
    });
}

// Carries out an accepted action: the card's look first, then the current level if it is
// concerned, and last the on state and the save. Typed but uncommitted text is put back before any
// field is read, so that it cannot slip in as a value.
void MouseSensitiveView::applyLevelAction(KMouseLevelView *card, bool enabled, bool separate, bool select)
{
    setXYMode(card, enabled, separate);
    showStoredValues();
    // Switching another level on or off, or changing its X-Y mode, skips this block and leaves the
    // current level where it is.
    if (card->ttag == currentLevelNum || select) {
        for (KMouseLevelView *c : levelViews) {
            c->isSelect = false;
            c->applySelectionColor();
            c->enableBtn->isEnable = true;
        }
        card->isSelect = enabled;
        card->applySelectionColor();
        // Locks the on/off box of the level that is now current; the loop above has unlocked the
        // one before it.
        card->enableBtn->isEnable = !enabled;
        currentLevelNum = card->ttag;
        showSliders(separate, card->ttag + 1);
        if (card->isSelect) {
            if (talksToMouse()) {
                // The choice of level goes out at once, while the DPI values take the debounced
                // way through store() and saveDPIData().
                const RequestType r = RequestType::dpiConfig(quint8(cardCount), quint8(card->ttag), 0);
                QPointer<MouseSensitiveView> self(this);
                const int level = card->ttag;
                // Not answered: the level the mouse keeps is read and shown
                // again; it failed only when that is not the level asked
                // for (or the read went unanswered too).
                m_mouse->request(r, MouseManager::answerFor(*buildMouseRequest(r)),
                                 [self, level](const MouseManager::Result<QByteArray> &done) {
                                     if (done)
                                         return;
                                     // The tab may have closed while the request was out; the
                                     // failure is then told without it, and nothing is read again.
                                     if (!self)
                                         return tellMouseWriteFailedLate(done.error());
                                     self->m_mouse->readDPI([self, level](const MouseManager::Result<DPIConfig> &d) {
                                         if (!self)
                                             return;
                                         if (!d)
                                             return emit self->failed(MouseManager::unknownText());
                                         self->currentLevelNum = d->currentIndex;
                                         self->reloadLevelViews();
                                         if (d->currentIndex != level)
                                             emit self->failed(MouseManager::notTakenText());
                                     });
                                 });
                // The level's values as shown become its stored ones.
                if (separate) {
                    commitXValue(card);
                    commitYValue(card);
                } else {
                    // Joining the axes evens them out: with X 800 and Y 1600 stored, the combined
                    // field shows 800 and both axes get it.
                    commitXYValue(card);
                }
            } else {
                currentMouseSlotConfig().mouseReportRateLevel = card->ttag;
            }
        }
    }
    // Done for other levels too, not just the current one. It also sets m_unsavedIn, without which
    // the debounced save would find nothing to do.
    setLevelEnabled(card->ttag, enabled);
    debounceSave();
}

// Writes the on state into both axis records so that they agree. A record that does not reach the
// level is logged and passed over, and if neither does, nothing is marked as unsaved.
void MouseSensitiveView::setLevelEnabled(int level, bool enabled)
{
    for (int r = 0; r < dpiDataList.size(); ++r) {
        if (level < 0 || level >= dpiDataList[r].enables.size()) {
            debugLog() << "Invalid index for enables array in object at index " + QString::number(r);
            continue;
        }
        dpiDataList[r].enables[level] = enabled;
        m_unsavedIn = talksToMouse();
    }
}

void MouseSensitiveView::commitXYValue(KMouseLevelView *card) { commitValue(card, Field::combined); }
void MouseSensitiveView::commitXValue(KMouseLevelView *card) { commitValue(card, Field::x); }
void MouseSensitiveView::commitYValue(KMouseLevelView *card) { commitValue(card, Field::y); }

// A combined value needs the level in both records, while X needs only the first and Y only the
// second. store() relies on this check before it indexes them.
bool MouseSensitiveView::holdsLevel(int level, Field field) const
{
    auto holds = [&](int r) { return r < dpiDataList.size() && level >= 0 && level < dpiDataList[r].dpis.size(); };
    switch (field) {
    case Field::combined: return holds(0) && holds(1);
    case Field::x: return holds(0);
    case Field::y: return holds(1);
    }
    return false;
}

KInputButton *MouseSensitiveView::fieldOf(KMouseLevelView *card, Field field)
{
    return field == Field::combined ? card->xyBtn : field == Field::x ? card->xBtn : card->yBtn;
}

// Puts a DPI into the records and marks the change as unsaved; starting the save is up to the
// caller. When false comes back nothing was touched and there is nothing to save. A typed DPI is
// at most 26000, well within quint16.
bool MouseSensitiveView::store(int level, Field field, int dpi)
{
    if (!holdsLevel(level, field))
        return false;
    // The two tests exclude the opposite axis instead of naming their own, so a combined value
    // passes both and is written to X and Y.
    if (field != Field::y)
        dpiDataList[0].dpis[level] = quint16(dpi);
    if (field != Field::x)
        dpiDataList[1].dpis[level] = quint16(dpi);
    m_unsavedIn = talksToMouse();
    return true;
}

// For the mouse there are two waits, since saveDPIData() goes through the same debouncer again
// before it writes. Edits made in the meantime go out as well, because dpiDataList is read only
// when the write starts.
void MouseSensitiveView::debounceSave()
{
    QPointer<MouseSensitiveView> self(this);
    debouncer.debounce([self] {
        if (self && self->m_unsavedIn)
            self->saveDPIData();
    });
}

void MouseSensitiveView::commitValue(KMouseLevelView *card, Field field)
{
    KInputButton *f = fieldOf(card, field);
    // The field then shows what is really taken: typing 1499 leaves 1450, and text that is no
    // number leaves 50.
    const int d = MousePageRules::enteredDpi(f->text());
    f->setText(QString::number(d));
    // The value goes to the level of the card whose field it was.
    const int level = card->ttag;
    if (!readFirst()) {
        reloadLevelViews();
        return;
    }
    // The sliders belong to the current level, so a value entered on another card must not move
    // them.
    if (level == currentLevelNum)
        (field == Field::combined ? kDPISlider : field == Field::x ? kSlider1 : kSlider2)->showDpi(d);
    if (store(level, field, d))
        debounceSave();
}

void MouseSensitiveView::dpiSliderChanged(double dpi) { sliderChanged(Field::combined, dpi); }
void MouseSensitiveView::xSliderChanged(double dpi) { sliderChanged(Field::x, dpi); }
void MouseSensitiveView::ySliderChanged(double dpi) { sliderChanged(Field::y, dpi); }

// A slider has no card of its own: it edits whichever level is current, and without one the
// movement is ignored. The profile takes the value at once and the mouse after a single debounce,
// without the extra wait of a typed value.
void MouseSensitiveView::sliderChanged(Field field, double dpi)
{
    if (currentLevelNum < 0 || currentLevelNum >= levelViews.size())
        return;
    const int d = int(dpi);
    if (!readFirst()) {
        reloadLevelViews();
        return;
    }
    fieldOf(levelViews[currentLevelNum], field)->setText(QString::number(d));
    if (store(currentLevelNum, field, d))
        saveDPIData();
}

// Brings up the sliders that fit the mode. The level passed in counts from 1 and serves only the
// caption; the values come from the card at currentLevelNum.
void MouseSensitiveView::showSliders(bool separate, int level)
{
    for (KMouseSlider *s : {kDPISlider, kSlider1, kSlider2})
        s->hide();
    titleDetailLb->setText(L(QStringLiteral("等级%1")).arg(level));
    m_separateShown = separate;
    const bool current = currentLevelNum >= 0 && currentLevelNum < levelViews.size();
    // The card is looked up when this is called, not when it is made, so a delayed step shows the
    // level current at that time. For the same reason those steps check the index again.
    auto field = [this](KInputButton *KMouseLevelView::*f) {
        return MousePageRules::enteredDpi((levelViews[currentLevelNum]->*f)->text());
    };
    if (separate) {
        if (!current)
            return;
        for (KMouseSlider *s : {kSlider1, kSlider2}) {
            // The pair appears at 0 and gets its values in the delayed step below.
            s->showDpi(0);
            s->show();
        }
        delayed([this, field] {
            if (currentLevelNum < 0 || currentLevelNum >= levelViews.size())
                return;
            kSlider1->showDpi(field(&KMouseLevelView::xBtn));
            kSlider2->showDpi(field(&KMouseLevelView::yBtn));
        });
        return;
    }
    kDPISlider->show();
    delayed([this, field] {
        if (currentLevelNum >= 0 && currentLevelNum < levelViews.size())
            kDPISlider->showDpi(field(&KMouseLevelView::xyBtn));
    });
}

// showSliders() sets the flag even when there is no current level and it leaves the pair hidden,
// hence the second test.
bool MouseSensitiveView::slidersSeparate() const { return m_separateShown && kSlider1->isVisibleTo(this); }

// Stores the records with the target of the moment. The profile is set at once and the mark
// cleared; for the mouse the mark stands until writeXYAxisDPI() takes the change up, so leaving
// the tab before then can still flush it.
void MouseSensitiveView::saveDPIData()
{
    if (dpiDataList.size() < 2)
        return;
    if (!talksToMouse()) {
        MouseSlotConfig &c = currentMouseSlotConfig();
        // The two axis entries are replaced, never appended to.
        c.xyAxisDPIConfig = {dpiDataList[0].toAxisConfig(0), dpiDataList[1].toAxisConfig(1)};
        c.xyDPIData = dpiDataList[0];
        m_unsavedIn.reset();
        return;
    }
    QPointer<MouseSensitiveView> self(this);
    // Nothing when the change went out already (the tab was left).
    debouncer.debounce([self] {
        if (self && self->m_unsavedIn)
            self->writeXYAxisDPI();
    });
}

void MouseSensitiveView::writeXYAxisDPI()
{
    // Cleared when the write starts, not when it ends: an edit made in between sets the mark
    // again, and the reload after a failure then keeps that edit.
    m_unsavedIn.reset();
    QPointer<MouseSensitiveView> self(this);
    // The two axes are one change: once both have ended, a refusal of
    // either reads the mouse again (the cards show what it holds; a change
    // made since is kept and written in its turn) and is told once.
    struct Ends {
        int left = 0;
        QString failure;
    };
    auto ends = std::make_shared<Ends>();
    // Both writes are counted before the first is sent. If a write ended at once, a count kept
    // along the way would reach 0 too early and the failure could be told twice.
    for (quint8 axis : {quint8(0), quint8(1)})
        if (axis < dpiDataList.size())
            ++ends->left;
    for (quint8 axis : {quint8(0), quint8(1)})
        if (axis < dpiDataList.size())
            m_mouse->writeXYAxisDPI(dpiDataList[axis].toAxisConfig(axis), [self, ends](const MouseManager::Result<bool> &r) {
                // The first failure is the one told; a second is not allowed to replace it.
                if (!r && ends->failure.isEmpty())
                    ends->failure = r.error();
                // With two writes out, the first end takes left from 2 to 1 and returns. The
                // second takes it to 0 and goes on only if either of them failed.
                if (--ends->left > 0 || ends->failure.isEmpty())
                    return;
                if (!self)
                    return tellMouseWriteFailedLate(ends->failure);
                self->loadDPIData();
                emit self->failed(ends->failure);
            });
}

// Puts the fields back to the stored DPI values, which drops text typed without Enter. The
// combined field takes the X value, as in reloadLevelViews().
void MouseSensitiveView::showStoredValues()
{
    if (dpiDataList.size() < 2)
        return;
    // The field being typed in keeps its text: it ends with Enter, or is
    // put back once it loses its focus.
    const auto show = [](KInputButton *field, int value) {
        // A line edit signals the end of editing on Enter as well. The field still has its focus
        // then, so this test also keeps the typed text for the commit.
        if (!field->inputField->hasFocus())
            field->setText(QString::number(value));
    };
    for (KMouseLevelView *card : levelViews) {
        const int i = card->ttag;
        if (i < dpiDataList[0].dpis.size()) {
            show(card->xBtn, dpiDataList[0].dpis[i]);
            show(card->xyBtn, dpiDataList[0].dpis[i]);
        }
        if (i < dpiDataList[1].dpis.size())
            show(card->yBtn, dpiDataList[1].dpis[i]);
    }
}

// Compares in global coordinates, since the press can land on a widget anywhere in the
// application.
bool MouseSensitiveView::isValueField(const QPoint &globalPos) const
{
    for (const KMouseLevelView *card : levelViews)
        for (const KInputButton *f : {card->xyBtn, card->xBtn, card->yBtn})
            if (QRect(f->mapToGlobal(QPoint(0, 0)), f->size()).contains(globalPos))
                return true;
    return false;
}

// Ends typing when the user presses or scrolls outside the value fields. The event is only
// watched, not used up here, so the widget under the pointer still gets it.
bool MouseSensitiveView::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    // An application-wide filter also sees events on their way to window objects; the widget test
    // leaves those out. The type test must come first, as the casts below rely on it.
    if ((press || event->type() == QEvent::Wheel) && watched->isWidgetType() && isVisible()
        && dpiDataList.size() >= 2) {
        const QPoint at = press ? static_cast<QMouseEvent *>(event)->globalPosition().toPoint()
                                : static_cast<QWheelEvent *>(event)->globalPosition().toPoint();
        if (!isValueField(at)) {
            showStoredValues();
            // Editing ends: the field that had the typing gives up its focus.
            if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)
                && qobject_cast<QLineEdit *>(focused))
                focused->clearFocus();
        }
    }
    return MousePanel::eventFilter(watched, event);
}

// The step runs later, against the state of that moment. That is why the steps passed in check
// their card or currentLevelNum once more before they act.
void MouseSensitiveView::delayed(std::function<void()> step)
{
    Scheduler::instance()->schedule(stepDelayMs, std::move(step), this);
}

// Acts like a press that selects the card, keeping its on state and X-Y mode. An index outside the
// list gives a null card and does nothing.
void MouseSensitiveView::selectCard(int index)
{
    if (KMouseLevelView *card = levelViews.value(index))
        levelActionRequested(card, card->enableBtn->isSelect(), card->separateShown(), true);
}

void MouseSensitiveView::setCardEnabled(int index, bool on)
{
    KMouseLevelView *card = levelViews.value(index);
    // As a press on its on/off box: the current level's does not react.
    if (!card || !card->enableBtn->isEnable || card->enableBtn->isSelect() == on)
        return;
    // The box is set before the request, as after a real press; if the request is refused,
    // levelActionRequested() puts it back.
    card->enableBtn->setIsSelect(on);
    card->enableBtn->applySelection();
    levelActionRequested(card, on, card->separateShown(), false);
}

// Changes the X-Y mode without selecting the card. If the card is the current one,
// applyLevelAction() still updates its sliders.
void MouseSensitiveView::setCardSeparate(int index, bool separate)
{
    if (KMouseLevelView *card = levelViews.value(index))
        levelActionRequested(card, card->enableBtn->isSelect(), separate, false);
}

// --- Property -------------------------------------------------------------------

MousePropertyPanel::MousePropertyPanel(MouseManager *mouse, QWidget *parent) : MousePanel(mouse, parent)
{
    setObjectName(QStringLiteral("MousePropertyPanel"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 30);
    grid->setHorizontalSpacing(16);
    m_rateLb = panelLabel(this);
    m_liftLb = panelLabel(this);
    m_directionLb = panelLabel(this);
    m_speedLb = panelLabel(this);
    m_rateRow = new QWidget(this);
    auto *rateLayout = new QHBoxLayout(m_rateRow);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    // The choices are the mouse pages' pills; the row selects the one picked.
    auto cell = [](QWidget *row, int value, std::function<void(int)> pick) {
        auto *c = new MouseNumView(row);
        c->ttag = value;
        c->setFixedSize(130, 36);
        // Each pill passes its own number to the pick it was made for: an index for the rates, 1
        // or 2 for lift-off, 0 or 1 for the direction.
        c->clickHandler = [pick, value] { pick(value); };
        return c;
    };
    rateLayout->setSpacing(24);
    // The pills show once the mouse has told its rates: until then none
    // stands there empty.
    for (int i = 0; i < 6; ++i) {
        // Six pills are made in advance. showRates() fills as many as there are rates and hides
        // the rest, so a seventh rate would have no pill.
        rateCells << cell(m_rateRow, i, [this](int v) { pickRate(v); });
        rateCells.last()->hide();
        rateLayout->addWidget(rateCells.last());
    }
    rateLayout->addStretch();
    auto pair = [this, cell](MouseNumView *&a, MouseNumView *&b, std::function<void(int)> pick, int va, int vb) {
        // Makes a row of two pills and hands them back through a and b, the members that later
        // show the choice.
        auto *row = new QWidget(this);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(24);
        a = cell(row, va, pick);
        b = cell(row, vb, pick);
        l->addWidget(a);
        l->addWidget(b);
        l->addStretch();
        return row;
    };
    QWidget *liftRow = pair(lift1, lift2, [this](int v) { pickLiftOff(v); }, 1, 2);
    QWidget *dirRow = pair(standardBtn, naturalBtn, [this](int v) { pickDirection(v); }, 0, 1);
    // The speeds 0 to 14 make 15 positions, hence the 1 added to the maximum.
    speedRow = new CustomSpeedSliderView(this, MousePageRules::wheelSpeedMax + 1);
    // A knob margin is added on both sides, while pickSpeedAt() counts along speedWidth alone.
    speedRow->setFixedSize(speedWidth + 2 * KCustomSlider::knobMargin, 76);
    speedRow->onValueChanged = [this](double step) { pickSpeed(int(step)); };
    // The rows stand in the middle of the panel: the room is shared out on
    // both sides.
    grid->addWidget(m_rateLb, 0, 1);
    grid->addWidget(m_rateRow, 0, 2);
    grid->addWidget(m_liftLb, 1, 1);
    grid->addWidget(liftRow, 1, 2);
    grid->addWidget(m_directionLb, 2, 1);
    grid->addWidget(dirRow, 2, 2);
    grid->addWidget(m_speedLb, 3, 1, Qt::AlignTop);
    grid->addWidget(speedRow, 3, 2);
    // Row 4 is empty and takes the spare height, which keeps the four rows together at the top.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    refreshUI();
}

void MousePropertyPanel::refreshUI()
{
    // The rows name their units, the buttons show plain numbers.
    const QString rate = L(QStringLiteral("回报率"));
    const QString lift = L(QStringLiteral("静默高度"));
    m_rateLb->setText(rate + QStringLiteral(" (Hz)"));
    m_liftLb->setText(lift + QStringLiteral(" (mm)"));
    m_directionLb->setText(L(QStringLiteral("滚轮方向")));
    m_speedLb->setText(L(QStringLiteral("滚轮速度")));
    // A row whose value the mouse was not read to hold says so.
    const QList<std::pair<int Held::*, QLabel *>> rows = {
        {&Held::rate, m_rateLb}, {&Held::lod, m_liftLb}, {&Held::direction, m_directionLb}, {&Held::speed, m_speedLb}};
    // The labels were set afresh above, so the note is added once and does not pile up when the
    // panel is refreshed repeatedly.
    for (const auto &[field, label] : rows)
        if (m_unknown.contains(field))
            label->setText(label->text() + L(unknownText()));
    lift1->setText(QStringLiteral("1.0"));
    lift2->setText(QStringLiteral("2.0"));
    standardBtn->setText(L(QStringLiteral("标准")));
    naturalBtn->setText(L(QStringLiteral("自然")));
    lift1->setAccessibleName(lift + QStringLiteral(" 1.0 mm"));
    lift2->setAccessibleName(lift + QStringLiteral(" 2.0 mm"));
    speedRow->refreshUI();
    // Taken from the label after the note was added, so the slider's accessible name also says
    // when its value is unknown.
    speedRow->slider->setAccessibleName(m_speedLb->text());
    for (MouseNumView *c : rateCells)
        c->setAccessibleName(rate + QLatin1Char(' ') + c->text() + QStringLiteral(" Hz"));
}

// A profile fills all rows at once. The mouse is asked with four separate reads, and each answer
// settles its own row, so one that fails leaves the other three usable.
void MousePropertyPanel::load()
{
    if (!talksToMouse()) {
        const MouseSlotConfig &c = currentMouseSlotConfig();
        // In a profile the report rates and the chosen index are kept in dpiConfig; pickRate()
        // writes the same currentIndex.
        showRates(c.dpiConfig.dpiValues, c.dpiConfig.currentIndex);
        showValues(int(c.mouseLODDistance), int(c.mouseWheelDirection), int(c.mouseSpeed));
        return;
    }
    QPointer<MousePropertyPanel> self(this);
    // reportFailure's completions run only while the panel lives. Each
    // answer is what the mouse held when it was read (a pick's write goes
    // out after it); a row the user changed since the read went out keeps
    // the pick.
    const auto shown = [self](Row row, ChangedSinceRead::Mark mark) {
        return self->m_changed.unchangedSince(row, mark);
    };
    // The mark is taken in the capture, as the read is sent. A pick made after that changes the
    // row's state, and unchangedSince() then tells the answer to leave the choice alone.
    m_mouse->readReportRate(reportFailure<MouseManager::ReportRates>(
        [self, shown, mark = m_changed.mark(RateRow)](const MouseManager::ReportRates &r) {
            // Kept even if the user has picked something since: m_held is what the mouse reported,
            // not what the row shows.
            self->m_held.rate = r.current;
            self->setKnown(&Held::rate, true);
            // After a pick the pill already marked stays marked, but the rates themselves are
            // still filled in. If the mouse answers 1 and the user has picked 3, all texts are set
            // and pill 3 keeps the mark.
            int selected = r.current;
            if (!shown(RateRow, mark))
                for (int i = 0; i < self->rateCells.size(); ++i)
                    if (self->rateCells[i]->isSelec)
                        selected = i;
            self->showRates(r.rates, selected);
        }));
    m_mouse->readLODDistance(reportFailure<quint8>([self, shown, mark = m_changed.mark(LiftRow)](const quint8 &v) {
        self->m_held.lod = v;
        self->setKnown(&Held::lod, true);
        if (shown(LiftRow, mark))
            self->showValues(v, -1, -1);
    }));
    m_mouse->readWheelDirection(
        reportFailure<quint8>([self, shown, mark = m_changed.mark(DirectionRow)](const quint8 &v) {
            self->m_held.direction = v;
            self->setKnown(&Held::direction, true);
            if (shown(DirectionRow, mark))
                self->showValues(-1, v, -1);
        }));
    m_mouse->readWheelSpeed(reportFailure<quint8>([self, shown, mark = m_changed.mark(SpeedRow)](const quint8 &v) {
        self->m_held.speed = v;
        self->setKnown(&Held::speed, true);
        if (shown(SpeedRow, mark))
            self->showValues(-1, -1, v);
    }));
}

// Shows one row's value from m_held. A value below 0 means none is known and leaves the row as it
// stands. For the rate only the mark moves; the pills keep their texts.
void MousePropertyPanel::showHeld(int Held::*field)
{
    const int held = m_held.*field;
    if (held < 0)
        return;
    if (field == &Held::rate) {
        for (int i = 0; i < rateCells.size(); ++i)
            rateCells[i]->setSelected(i == held);
        return;
    }
    showValues(field == &Held::lod ? held : -1, field == &Held::direction ? held : -1,
               field == &Held::speed ? held : -1);
}

// Makes the handler that goes along with a write and receives what the mouse holds, or nothing if
// that is not known. Nothing is stored as -1 and the row is marked unknown; a value ends that
// state and is shown. The member pointer lets one handler serve all four rows.
MouseManager::ReadBack<int> MousePropertyPanel::readBack(int Held::*field)
{
    QPointer<MousePropertyPanel> panel(this);
    return [panel, field](const std::optional<int> &held) {
        if (!panel)
            return;
        panel->m_held.*field = held.value_or(-1);
        panel->setKnown(field, held.has_value());
        if (held)
            panel->showHeld(field);
    };
}

// Moves a row in or out of the unknown state. The early return keeps a field from entering
// m_unknown twice and spares a refresh. The speed row has no pills to clear, so only its label and
// accessible name tell.
void MousePropertyPanel::setKnown(int Held::*field, bool known)
{
    if (known == !m_unknown.contains(field))
        return;
    if (known) {
        m_unknown.removeAll(field);
    } else {
        m_unknown.append(field);
        // No choice is marked: none is known to be the mouse's.
        if (field == &Held::rate)
            for (MouseNumView *c : rateCells)
                c->setSelected(false);
        else if (field == &Held::lod)
            for (MouseNumView *c : {lift1, lift2})
                c->setSelected(false);
        else if (field == &Held::direction)
            for (MouseNumView *c : {standardBtn, naturalBtn})
                c->setSelected(false);
    }
    refreshUI();
}

// Rows are counted from the top as the grid lays them out: 0 rate, 1 lift-off, 2 direction, 3
// speed. Any other number gives false.
bool MousePropertyPanel::showsUnknown(int row) const
{
    const QList<int Held::*> fields = {&Held::rate, &Held::lod, &Held::direction, &Held::speed};
    return row >= 0 && row < fields.size() && m_unknown.contains(fields[row]);
}

void MousePropertyPanel::showRates(const QList<quint16> &rates, int current)
{
    // Six pills of the usual width would reach past the smallest window.
    const int pillWidth = rates.size() > 5 ? 100 : 130;
    // With four rates, pills 0 to 3 show at a width of 130 and pills 4 and 5 are hidden and
    // emptied. A current index that fits no pill leaves all of them unmarked.
    for (int i = 0; i < rateCells.size(); ++i) {
        rateCells[i]->setFixedWidth(pillWidth);
        rateCells[i]->setVisible(i < rates.size());
        rateCells[i]->setText(i < rates.size() ? QString::number(rates[i]) : QString());
        rateCells[i]->setSelected(i == current);
    }
    // Has to follow the loop, because refreshUI() builds the accessible names from the pills'
    // texts.
    refreshUI();
}

// A negative argument leaves its row alone: showValues(-1, 1, -1) changes only the direction. A
// value that matches neither pill of a row clears both.
void MousePropertyPanel::showValues(int lod, int direction, int speed)
{
    if (lod >= 0) {
        lift1->setSelected(lod == 1);
        lift2->setSelected(lod == 2);
    }
    if (direction >= 0) {
        standardBtn->setSelected(direction == 0);
        naturalBtn->setSelected(direction == 1);
    }
    if (speed >= 0)
        speedRow->setStep(speed);
}

void MousePropertyPanel::pickRate(int index)
{
    // Noted before anything else, so that the answer to a read sent earlier cannot put the old
    // rate back over the pick.
    m_changed.changed(RateRow);
    for (int i = 0; i < rateCells.size(); ++i)
        rateCells[i]->setSelected(i == index);
    if (talksToMouse()) {
        // What is sent is the position in the list of rates, not a rate in Hz.
        m_mouse->setReportRate(index, heldOr<bool>(&Held::rate, index), readBack(&Held::rate));
        return;
    }
    currentMouseSlotConfig().dpiConfig.currentIndex = quint8(index);
}

void MousePropertyPanel::pickLiftOff(int distance)
{
    m_changed.changed(LiftRow);
    // Shown before the mouse has answered; readBack() puts the row right if the mouse turns out to
    // hold another value.
    showValues(distance, -1, -1);
    if (talksToMouse()) {
        m_mouse->setLODDistance(quint8(distance), heldOr<quint8>(&Held::lod, distance), readBack(&Held::lod));
        return;
    }
    currentMouseSlotConfig().mouseLODDistance = distance;
}

// Takes 0 for standard and 1 for natural, the numbers given to the two pills in the constructor
// and tested by showValues().
void MousePropertyPanel::pickDirection(int direction)
{
    m_changed.changed(DirectionRow);
    showValues(-1, direction, -1);
    if (talksToMouse()) {
        m_mouse->setWheelDirection(quint8(direction), heldOr<quint8>(&Held::direction, direction),
                                  readBack(&Held::direction));
        return;
    }
    currentMouseSlotConfig().mouseWheelDirection = direction;
}

void MousePropertyPanel::pickSpeed(int speed)
{
    m_changed.changed(SpeedRow);
    // Brought into 0 to 14 before any use: showValues() would take a negative speed as "leave
    // alone", and the cast to quint8 would turn -1 into 255.
    speed = std::clamp(speed, 0, MousePageRules::wheelSpeedMax);
    showValues(-1, -1, speed);
    if (talksToMouse()) {
        m_mouse->setWheelSpeed(quint8(speed), heldOr<bool>(&Held::speed, speed), readBack(&Held::speed));
        return;
    }
    currentMouseSlotConfig().mouseSpeed = speed;
}

// x counts from the start of the track, without the knob margin. Halfway along speedWidth gives
// speed 7 of 14.
void MousePropertyPanel::pickSpeedAt(double x) { pickSpeed(MousePageRules::wheelSpeedAt(x, speedWidth)); }

