/*
 * Shows a mouse profile on three panels (buttons, DPI levels, report rate with wheel) and sends
 * edits to the mouse as writes of single fields. A setter takes the current mouse's writer and
 * passes it bytes, an offset and a callback; without syncing it changes the record and stops
 * there. The writer sends one write at a time and keeps in m_held what the mouse is taken to hold,
 * from which refused edits are restored. A callback can run before write() returns, so panel state
 * must be set first. Panels and writers may be gone when an answer arrives, hence the QPointer
 * captures.
 */
#include "models/tamsk_mouse/STamskMousePanels.h"

#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/LineViews.h"
#include "kit/OverlayHost.h"
#include "kit/SelectTableView.h"
#include "kit/SwitchRows.h"
#include "models/mouse/MouseKeyCatalogue.h"
#include "models/tamsk_mouse/STamskMouseConfigVC.h"
#include "models/tamsk_mouse/STamskMousePageRules.h"
#include "models/tamsk_mouse/TamskMouseData.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <memory>

namespace R = STamskMouseRules;
using Field = STamskMouseStruct::Field;

namespace {

using Writer = QPointer<STamskMouseFieldWriter>;

// The writer of the mouse the user's step spoke to, taken as it asks.
Writer writerNow() { return Writer(&STamskMouseFieldWriter::ofMouse()); }

// The profile the pages of the writer's mouse edit (the writer gone: the
// pages' of the mouse spoken to).
STamskMouseStruct &recordOf(const Writer &w) { return w ? w->record() : currentTamskMouseStruct(); }

// What a failed write of `w` tells: refused (the value is back), or not
// answered and not known.
QString failureOf(const Writer &w)
{
    // A writer that is gone counts as a plain failure, because nothing is left to say whether the
    // mouse's value is known.
    return w && !w->heldKnown() ? STamskMousePanel::noAnswerText() : STamskMousePanel::writeFailedText();
}

// A write refused after its panel went: told over the page on screen (once
// for the writes that share `told`).
void tellFailedLate(const Writer &w, const std::shared_ptr<bool> &told = {})
{
    // std::exchange marks the flag as used and returns its old value, so the second failure of the
    // same step leaves here without a toast. With no flag given, the message is shown.
    if (told && std::exchange(*told, true))
        return;
    Hud::shared()->showToast(L(failureOf(w)), topContentView(), Hud::kToastSeconds);
}

constexpr int kImageWidth = 188;
constexpr int kImageHeight = 296;
constexpr int kImageTop = 64;
constexpr int kListHeight = 294;


} // namespace

// --- Field writer -------------------------------------------------------------------------

STamskMouseFieldWriter &STamskMouseFieldWriter::ofMouse()
{
    // This fallback has no mouse, so a write given to it fails at once through startNext() and its
    // callback still runs with false.
    static STamskMouseFieldWriter none;
    // The last mouse's while none is there: the page it leaves shows its
    // profile until it goes.
    static QPointer<STamskMouseFieldWriter> last;
    // The mouse is looked up anew at each call, so the result depends on which one is current now.
    // Code that waits for an answer must keep the writer it started with and not ask again.
    SNorrowKBDataManager *data = STamskMouseDataManager::of();
    PavlinKBDevice *mouse = data ? data->device() : nullptr;
    if (!mouse)
        return last ? *last : none;
    QObject *owner = data->keyboardOwner();
    // The writer lives as a direct child of the keyboard's owner. That gives one writer and one
    // queue per owner, and Qt deletes it together with the owner. The search stays on direct
    // children so that a writer deeper in the tree is not taken for this one.
    auto *writer = owner->findChild<STamskMouseFieldWriter *>(QString(), Qt::FindDirectChildrenOnly);
    if (!writer) {
        writer = new STamskMouseFieldWriter(owner);
        writer->m_mouse = mouse;
    }
    last = writer;
    return *writer;
}

STamskMouseFieldWriter &STamskMouseFieldWriter::of(PavlinKBDevice *mouse)
{
    // Asks ofMouse() while `mouse` is made the current one. `found` is a local captured by
    // reference, so this relies on onKeyboard() running the lambda before it returns; if the
    // lambda is not run, the writer of the current mouse is given.
    SNorrowKBDataManager *data = STamskMouseDataManager::of();
    STamskMouseFieldWriter *found = nullptr;
    if (data && mouse)
        data->onKeyboard(mouse, [&found] { found = &ofMouse(); });
    return found ? *found : ofMouse();
}

void STamskMouseFieldWriter::write(const QByteArray &bytes, int offset, Done done)
{
    // A waiting write to the same place and of the same length is overwritten with the newer
    // bytes, and its callbacks are kept. With wheel speed 3 on its way and 4 then 5 asked for, 4
    // is never sent: the callbacks of 4 and 5 both get the answer to 5, in that order, so 5 is
    // what the record ends with.
    for (Pending &p : m_waiting) {
        if (p.offset == offset && p.bytes.size() == bytes.size()) {
            p.bytes = bytes;
            p.done.append(std::move(done));
            return;
        }
    }
    // Different fields go out in the order they were asked for. levelClicked() relies on this when
    // it queues the level list ahead of the selected index.
    m_waiting.append({bytes, offset, {std::move(done)}});
    if (!m_running)
        startNext();
}

STamskMouseFieldWriter::~STamskMouseFieldWriter()
{
    // Whoever waits for the writes' end is not left waiting.
    const QList<std::function<void()>> idle = std::exchange(m_whenIdle, {});
    // The list was moved out of the member first, so a callback that calls whenIdle() does not
    // alter the list being walked.
    for (const auto &then : idle)
        then();
}

// Runs `then` once the queue has drained, or right away when nothing is out, so the caller must be
// ready for it to run inside this call. An empty function is ignored.
void STamskMouseFieldWriter::whenIdle(std::function<void()> then)
{
    if (!then)
        return;
    if (isIdle())
        return then();
    m_whenIdle.append(std::move(then));
}

void STamskMouseFieldWriter::startNext()
{
    if (m_waiting.isEmpty()) {
        // Nothing more asked: whoever waits for the writes' end goes on.
        const QList<std::function<void()>> idle = std::exchange(m_whenIdle, {});
        // Taken from a local list for the same reason as in the destructor: a callback may add a
        // new waiter or start a new write.
        for (const auto &then : idle)
            then();
        return;
    }
    // The entry leaves the queue before it is sent. A newer value for the same field is therefore
    // queued behind it and cannot change bytes that are already on their way.
    const Pending next = m_waiting.takeFirst();
    // Ends once: with the transfer's answer, or when the transfer itself
    // goes (the mouse's hub went with its device).
    auto ended = std::make_shared<bool>(false);
    // The watch on the transfer's owner goes with the write, so that a
    // session's writes leave no connections behind.
    auto ownerGone = std::make_shared<QMetaObject::Connection>();
    // A callback may lead to this writer being deleted, so `self` is tested again after the
    // callbacks have run.
    QPointer<STamskMouseFieldWriter> self(this);
    // The one way a write ends. The running mark is cleared and the taken bytes go into m_held
    // before the callbacks run, because they read held() and isIdle() to decide what to show. The
    // next write is started after them.
    auto finish = [self, next, ended, ownerGone](bool ok) {
        // Both the answer and the destroyed signal of the transfer lead here; whichever comes
        // second finds `ended` set and does nothing.
        if (*ended)
            return;
        *ended = true;
        QObject::disconnect(*ownerGone);
        if (self) {
            self->m_running = false;
            if (ok)
                self->taken(next.bytes, next.offset);
        }
        // `next` is a copy held by the lambda, so the loop can go on even when one of the
        // callbacks has deleted the writer.
        for (const Done &d : next.done)
            if (d)
                d(ok);
        if (self)
            self->startNext();
    };
    STamskMouseInOutManager *io = STamskMouseInOutManager::of();
    // With no transfer manager or no mouse the write fails inside this call. finish() then moves
    // to the next entry, so the whole queue is emptied with each callback told false.
    if (!io || !m_mouse)
        return finish(false);
    m_running = true;
    *ownerGone = connect(io, &QObject::destroyed, this, [finish] { finish(false); });
    // To this writer's mouse, whichever is shown when a queued write goes.
    io->writeConfig(next.bytes, next.offset, [self, next, finish](const STamskMouseInOutManager::WriteResult &r) {
        // Three endings are told apart: taken, refused, and unanswered. A refusal leaves the
        // mouse's old value in place, while an unanswered write may still have arrived, so that
        // case is settled by reading the profile back.
        if (r)
            return finish(true);
        debugLog() << "Tamsk mouse field write failed:" << r.error().domain << r.error().detail;
        if (self && STamskMouseInOutManager::unanswered(r.error()))
            return self->readBack(next, finish);
        finish(false);
    }, m_mouse);
}

// Settles an unanswered write by asking the mouse what it holds. m_running stays set until
// finish() is called, so no queued write slips in between the doubtful write and the read.
void STamskMouseFieldWriter::readBack(const Pending &next, const std::function<void(bool ok)> &finish)
{
    STamskMouseInOutManager *io = STamskMouseInOutManager::of();
    if (!io)
        return finish(false);
    QPointer<STamskMouseFieldWriter> self(this);
    io->readConfig([self, next, finish](const STamskMouseInOutManager::ReadResult &r) {
        std::optional<STamskMouseStruct> read;
        // A block that cannot be parsed counts the same as no answer.
        if (r)
            if (const auto parsed = STamskMouseStruct::fromBytes(*r))
                read = *parsed;
        if (!self)
            return finish(false);
        if (!read) {
            // Neither the write nor the read was answered: what the mouse
            // holds is not known.
            self->m_heldKnown = false;
            return finish(false);
        }
        // The whole profile is taken over, not just the field in doubt, so held() is complete
        // again for whoever restores from it.
        self->m_held = *read;
        self->m_heldKnown = true;
        const QByteArray block = read->toBytes();
        // The write counts as done when the block holds the bytes that were sent. For a rate of
        // 500 those are F4 01; if E8 03 is found there, the mouse still has 1000 and the callbacks
        // get false. The length test keeps mid() from comparing a cut-off piece.
        finish(next.offset + next.bytes.size() <= block.size() && block.mid(next.offset, next.bytes.size()) == next.bytes);
    }, {}, m_mouse);
}

// Brings m_held up to date after a write was taken. It patches the serialised profile and parses
// it again, so one routine serves every field. A range outside the block, or a result that does
// not parse, leaves m_held as it was.
void STamskMouseFieldWriter::taken(const QByteArray &bytes, int offset)
{
    QByteArray block = m_held.toBytes();
    if (offset < 0 || offset + bytes.size() > block.size())
        return;
    block.replace(offset, bytes.size(), bytes);
    if (auto parsed = STamskMouseStruct::fromBytes(block))
        m_held = *parsed;
}

// --- Panel base ---------------------------------------------------------------------------

STamskMousePanel::STamskMousePanel(QWidget *parent) : QWidget(parent)
{
    // Black behind the panel only: its children keep their own looks.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // The notice of a value not known: over the panel's top, hidden.
    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("unknownValueNotice"));
    m_notice->setAutoFillBackground(true);
    QPalette np = m_notice->palette();
    np.setColor(QPalette::Window, QColor(0x3A, 0x3A, 0x3A));
    m_notice->setPalette(np);
    m_noticeLb = new QLabel(m_notice);
    m_noticeLb->setFont(Kit::systemFont(14));
    Kit::setTextColor(m_noticeLb, Qt::white);
    m_readAgain = new KTitleButton(m_notice);
    m_readAgain->setObjectName(QStringLiteral("readAgainButton"));
    m_readAgain->setFocusPolicy(Qt::StrongFocus);
    QPointer<STamskMousePanel> self(this);
    m_readAgain->clickHandle = [self] {
        if (self)
            self->readAgain();
    };
    m_notice->hide();
}

QWidget *STamskMousePanel::readAgainButton() const { return m_readAgain; }

// Shows or hides the bar for a value that is not known. Its geometry is worked out from the
// panel's width at this moment. With a width of 900 and a 60-pixel button text, the button is
// max(90, 84) = 90 wide at x 798 and the label gets 774 from x 12, which leaves 12 pixels between
// them and 12 at the right edge.
void STamskMousePanel::showNotice(bool unknown)
{
    if (!unknown) {
        m_notice->hide();
        return;
    }
    m_noticeLb->setText(L(unknownText()));
    m_readAgain->setTitle(L(readAgainText()), 14, 10);
    const int buttonWidth = std::max(90, QFontMetrics(Kit::systemFont(14)).horizontalAdvance(L(readAgainText())) + 24);
    m_notice->setGeometry(0, 0, width(), 36);
    m_noticeLb->setGeometry(12, 0, std::max(0, width() - buttonWidth - 36), 36);
    m_readAgain->setGeometry(std::max(0, width() - buttonWidth - 12), 5, buttonWidth, 26);
    m_notice->raise();
    m_notice->show();
}

// To be called after the record and the panel have been put back. It tells the failure, then shows
// the bar if the writer lost track of the mouse's value and hides it otherwise.
void STamskMousePanel::writeFailed(const QPointer<STamskMouseFieldWriter> &writer)
{
    fail(failureOf(writer));
    showNotice(writer && !writer->heldKnown());
}

// Reads the whole profile from the mouse again after an unanswered write. The writer is fixed
// before the read starts, so the answer goes to the mouse that was asked even if another one is
// current by then.
void STamskMousePanel::readAgain()
{
    STamskMouseInOutManager *io = STamskMouseInOutManager::of();
    const Writer writer = writerNow();
    if (!io || !writer)
        return;
    QPointer<STamskMousePanel> self(this);
    io->readConfig([self, writer](const STamskMouseInOutManager::ReadResult &r) {
        if (!r) {
            // The bar stays up after a failed read, so the user can try again.
            if (self)
                self->toast(STamskMouseConfigVC::readFailedText());
            return;
        }
        const STamskMouseStruct held = STamskMouseConfigVC::parseMouseConfig(*r);
        if (writer) {
            // The writer's held value and the record are set together. If they differed, a later
            // refusal would restore something other than what was just read. This happens even
            // when the panel has gone, since the record outlives it.
            writer->noteHeld(held);
            writer->record() = held;
        }
        if (!self)
            return;
        self->showNotice(false);
        // load() takes the new values into the panel, and refreshUI() then renews the texts that
        // depend on them.
        self->load();
        self->refreshUI();
    }, {}, writer->mouse());
}

// The switch between two ways of editing: when false, setters change the record and send nothing.
bool STamskMousePanel::talksToMouse() { return KSaveKeyData::shared().isNeedSync; }

void STamskMousePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A panel kept while the language changed is relabelled as it comes back.
    const QString language = Localizer::instance()->language();
    // On the first appearance m_language is empty and the constructor has just set the texts, so
    // relabelling is skipped.
    if (!m_language.isEmpty() && m_language != language)
        refreshUI();
    m_language = language;
    // Decided anew at each appearance, because a write or a read made from another panel may have
    // changed what is known since.
    showNotice(talksToMouse() && !STamskMouseFieldWriter::ofMouse().heldKnown());
}

// Keeps the message, shows it and reports it. The field and the signal carry the untranslated
// text, and toast() translates it for display, so a listener can compare it with the message
// constants.
void STamskMousePanel::fail(const QString &message)
{
    m_error = message;
    toast(message);
    emit failed(message);
}

void STamskMousePanel::toast(const QString &message)
{
    Hud::shared()->showToast(L(message), topContentView(), Hud::kToastSeconds);
}

// --- Button layout -----------------------------------------------------------------------

MouseKeyLayoutDeclaration STamskMouseKeyLayoutManager::declaration()
{
    MouseKeyLayoutDeclaration d;
    d.buttonCount = R::keyTypeCount;
    // Says where a button's label stands and where its line ends on the picture. Positions 0 and 1
    // share the row at 18 and change columns with the hand: right-handed, 0 is on the left and 1
    // on the right; left-handed, the other way round. Position 2 sits in the left column at 57 for
    // both hands.
    d.spot = [](HandMode hand, int position) {
        const bool left = hand == HandMode::leftHand;
        MouseKeySpot spot;
        spot.labelRow = position == 2 ? 57 : 18;
        // The line runs level from the key's middle onto the picture.
        spot.lineEnd = position == 2 ? QPointF(194, 57) : QPointF(148, 18);
        spot.rightColumn = position == 0 ? left : position == 1 ? !left : false;
        // The type follows the position and not the hand, so position 0 keeps the same record
        // entry when the labels change sides.
        spot.type = position == 0 ? MouseAllKeyType::leftButton
                                  : position == 1 ? MouseAllKeyType::rightButton : MouseAllKeyType::middleButton;
        return spot;
    };
    d.makeKey = [](QWidget *container) -> MouseBtnView * { return new STamskMouseBtnView(container); };
    return d;
}

// --- Button panel -------------------------------------------------------------------------

STamskKeyView::STamskKeyView(QWidget *parent)
    : STamskMousePanel(parent),
      titleLb(new QLabel),
      firstBtn(new KSelectButton),
      secondBtn(new KSelectButton),
      sureBtn(new KTitleButton),
      cancleBtn(new KTitleButton),
      selectTb(new SelectTableView(this)),
      leftModeView(new CustomSwitchView(L(QStringLiteral("左手模式")), this)),
      keyImg(new KImageView(QStringLiteral("STamskMouse_Main"), this)),
      leftView(new QWidget(this))
{
    setObjectName(QStringLiteral("STamskKeyView"));
    // The widgets made without a parent are moved into leftView here; their geometry in
    // layoutPanel() is therefore relative to it, and they are deleted with it.
    titleLb->setParent(leftView);
    titleLb->setFont(Kit::systemFont(20));
    Kit::setTextColor(titleLb, Qt::white);
    for (QWidget *w : std::initializer_list<QWidget *>{firstBtn, secondBtn, sureBtn, cancleBtn})
        w->setParent(leftView);
    firstBtn->setObjectName(QStringLiteral("categoryButton"));
    secondBtn->setObjectName(QStringLiteral("functionButton"));
    sureBtn->setObjectName(QStringLiteral("saveButton"));
    cancleBtn->setObjectName(QStringLiteral("cancelButton"));
    selectTb->hide();
    setFirstText(L(QStringLiteral("请选择")));
    setSecondText(L(QStringLiteral("请选择")));

    QPointer<STamskKeyView> self(this);
    firstBtn->clickHandle = [self] {
        if (self)
            self->showCategoryList();
    };
    secondBtn->clickHandle = [self] {
        if (self)
            self->showFunctionList();
    };
    selectTb->clickHandle = [self](int row) {
        if (self)
            self->chooseListRow(row);
    };
    sureBtn->clickHandle = [self] {
        if (self)
            self->saveAssignment();
    };
    cancleBtn->clickHandle = [self] {
        if (self)
            self->cancelEditing();
    };
    // The switch takes the record's state without a report.
    leftModeView->rightSwitch->setUserInitiated(false);
    leftModeView->rightSwitch->setOn(currentTamskMouseStruct().left_right_swap == 1);
    // handMode runs opposite to the stored flag: left_right_swap 1 gives handMode 0, the left
    // hand, and anything else gives 1.
    handMode = currentTamskMouseStruct().left_right_swap == 1 ? 0 : 1;
    leftModeView->btnHandler = [self](bool on) {
        if (self)
            self->setHandMode(on);
    };
    // The drop-down has to notice presses anywhere in the window, which the panel's own events
    // would not show. Qt removes the filter when the panel is destroyed.
    qApp->installEventFilter(this);
    refreshUI();
    updateLeftPanel();
}

void STamskKeyView::refreshUI()
{
    if (currentKeyIndex >= R::noKey)
        titleLb->setText(L(QStringLiteral("请选择按键")));
    else
        titleLb->setText(R::keyTypeTitle(currentKeyIndex));
    sureBtn->setTitle(L(QStringLiteral("保存")), 16, 12);
    cancleBtn->setTitle(L(QStringLiteral("取消")), 16, 12);
    sureBtn->textField->setFont(Kit::systemFont(15));
    cancleBtn->textField->setFont(Kit::systemFont(15));
    leftModeView->lb->setText(L(QStringLiteral("左手模式")));
    leftModeView->setAccessibleName(leftModeView->lb->text());
    // Before the first layout there is no geometry to place keys in; layoutPanel() builds them
    // then.
    if (m_laidOut)
        reloadKeys();
}

// Takes hand mode and button titles from the record. The switch is touched just when it differs,
// and is marked as not moved by the user first, so that loading a profile does not start a write.
void STamskKeyView::load()
{
    const STamskMouseStruct &record = currentTamskMouseStruct();
    handMode = record.left_right_swap == 1 ? 0 : 1;
    if (leftModeView->rightSwitch->isOn() != (handMode == 0)) {
        leftModeView->rightSwitch->setUserInitiated(false);
        leftModeView->rightSwitch->setOn(handMode == 0);
    }
    reloadKeys();
}

QString STamskKeyView::firstText() const { return m_firstText; }
QString STamskKeyView::secondText() const { return m_secondText; }

void STamskKeyView::setFirstText(const QString &text)
{
    m_firstText = text;
    firstBtn->setTitleAndImage(QStringLiteral("PullDown"), text, false);
    firstBtn->setAccessibleName(text);
}

void STamskKeyView::setSecondText(const QString &text)
{
    m_secondText = text;
    // The arrow depends on isCanClick, so that flag has to be set before this is called or the
    // button shows the wrong look.
    secondBtn->setTitleAndImage(secondBtn->isCanClick ? QStringLiteral("PullDown") : QString(), text, false);
    secondBtn->setAccessibleName(text);
}

void STamskKeyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void STamskKeyView::layoutPanel()
{
    const int midX = width() / 2;
    // The picture at its size; on a short window it shrinks (keeping its
    // proportions) so the switch under it stays on the panel.
    const int room = height() - kImageTop - 42 - 28 - 4;
    const int imageHeight = std::clamp(room, 150, kImageHeight);
    const int imageWidth = kImageWidth * imageHeight / kImageHeight;
    keyImg->setGeometry(midX + 116 - imageWidth / 2, kImageTop, imageWidth, imageHeight);
    const int switchWidth = std::max(100, leftModeView->sizeHint().width() + 180);
    leftModeView->setGeometry(keyImg->geometry().center().x() - switchWidth / 2, keyImg->geometry().bottom() + 1 + 42,
                              switchWidth, 28);
    // The editor is hung off the picture's left edge. In a panel 1000 wide with the picture at
    // full size, the picture starts at 522, the editor ends at 230 and begins at 8.
    const int editorRight = keyImg->x() - 292;
    leftView->setGeometry(editorRight - 222, kImageTop - 16, 222, std::max(0, height() - (kImageTop - 16)));
    titleLb->setGeometry(0, 0, 222, 25);
    firstBtn->setGeometry(0, 35, 222, 40);
    secondBtn->setGeometry(0, 85, 222, 40);
    sureBtn->setGeometry(0, 145, 111 - 10, 25);
    cancleBtn->setGeometry(111 + 10, 145, 111 - 10, 25);
    // Set before reloadKeys(), which would otherwise return before making the keys.
    m_laidOut = true;
    reloadKeys();
    // An open list was placed under its button's old position, so it is closed instead of being
    // left behind.
    if (selectTb->isVisible())
        closeList();
}

// Rebuilds titles, keys and lines from the current record. The titles are filled even before the
// first layout; the widgets have to wait for it. The two widget lists are filled side by side, so
// the same index gives a key and its own line.
void STamskKeyView::reloadKeys()
{
    const STamskMouseStruct &record = currentTamskMouseStruct();
    contents.clear();
    for (int type = 0; type < R::keyTypeCount; ++type) {
        const KeyboardMapping &m = record.keyboardMappings.at(std::size_t(type));
        contents.append(R::titleForMapping(m.mapping, m.mappingType, type));
    }
    if (!m_laidOut)
        return;
    mouseKeyArrs.clear();
    mouseLineArrs.clear();
    QPointer<STamskKeyView> self(this);
    layoutManager.layoutKeys(this, QRectF(rect()), keyImg, handMode == 0 ? HandMode::leftHand : HandMode::rightHand,
                             contents, false, [self](MouseBtnView *key, KMouseLineView *line) {
                                 if (!self)
                                     return;
                                 // Lines lie under the keys and take none of their clicks.
                                 line->setAttribute(Qt::WA_TransparentForMouseEvents);
                                 self->mouseKeyArrs.append(key);
                                 self->mouseLineArrs.append(line);
                                 QPointer<MouseBtnView> k(key);
                                 QPointer<KMouseLineView> l(line);
                                 // The key and its line are held weakly because a rebuild can
                                 // replace them while this handler still exists.
                                 key->clickHandle = [self, k, l] {
                                     if (self && k && l)
                                         self->selectKey(k, l);
                                 };
                             });
    deselectAllKeys();
    // The key being edited keeps its mark across a rebuild.
    for (int i = 0; i < mouseKeyArrs.size(); ++i) {
        // currentKeyIndex is compared with the key's position, which survives a rebuild, whereas
        // the widget pointers do not. With noKey no position matches and nothing is marked.
        if (mouseKeyArrs.at(i)->position == currentKeyIndex) {
            mouseKeyArrs.at(i)->isCurrentSelec = true;
            mouseKeyArrs.at(i)->refreshAppearance();
            mouseLineArrs.at(i)->isHighlighted = true;
            mouseLineArrs.at(i)->update();
        }
    }
    // Newly made keys would otherwise lie above the drop-down.
    selectTb->raise();
}

void STamskKeyView::deselectAllKeys()
{
    for (MouseBtnView *k : mouseKeyArrs) {
        k->isCurrentSelec = false;
        k->refreshAppearance();
        k->setSelected(false);
    }
    for (KMouseLineView *l : mouseLineArrs) {
        l->isHighlighted = false;
        l->update();
    }
}

// Shows the editor's controls when a button is chosen. The save button is hidden here in every
// case and comes back through updateSaveVisibility(), once the choice differs from what is
// assigned.
void STamskKeyView::updateLeftPanel()
{
    const bool editing = currentKeyIndex < R::noKey;
    firstBtn->setVisible(editing);
    secondBtn->setVisible(editing);
    cancleBtn->setVisible(editing);
    sureBtn->hide();
    if (!editing)
        titleLb->setText(L(QStringLiteral("请选择按键")));
}

// Makes a key the one being edited and fills both drop-downs with its present assignment. The
// record holds a raw mapping and the editor works with titles, so the key's title is looked up in
// the catalogue first; failing that, the category is worked out from the mapping's type.
void STamskKeyView::selectKey(MouseBtnView *key, KMouseLineView *line)
{
    deselectAllKeys();
    line->isHighlighted = true;
    line->update();
    key->setSelected(true);
    currentKeyIndex = key->position;
    key->isCurrentSelec = true;
    key->refreshAppearance();
    titleLb->setText(R::keyTypeTitle(key->position));
    updateLeftPanel();
    secondBtn->isCanClick = true;
    secondBtn->show();
    auto &shared = KSaveKeyData::shared();
    for (const MouseKeyConfig &c : MouseKeyConfig::allCases()) {
        const auto [flag, title] = c.displayInfo();
        if (title != key->title())
            continue;
        setFirstText(KeyType::title(qint64(flag)).value_or(QString()));
        setSecondText(key->title());
        // Start value and chosen value are made equal, so the save button stays hidden until the
        // user picks something else. The pair lives in KSaveKeyData::shared(), from which
        // saveAssignment() reads it.
        shared.keyCurrentValue = {firstText(), secondText()};
        shared.keyEndValue = {firstText(), secondText()};
        return;
    }
    // A function the catalogue does not name: shown by its category.
    const KeyboardMapping &m = currentTamskMouseStruct().keyboardMappings.at(std::size_t(key->position));
    const auto type = keyboardMappingTypeFromRaw(m.mappingType).value_or(KeyboardMappingType::mappingNone);
    QString category;
    switch (type) {
    case KeyboardMappingType::mappingKeyCode:
        if (const auto k = keyConfigFromRaw(quint8(m.mapping & 0xFF))) {
            // The first category in list order whose bit is set wins. The default category is
            // passed over, since a key that carries a mapping is not on its own function.
            for (qint64 bit : R::categories()) {
                if (bit != KeyType::defaultKeys && (keyInfoForIndex(*k).keyType & bit)) {
                    category = KeyType::title(bit).value_or(QString());
                    break;
                }
            }
        }
        break;
    case KeyboardMappingType::mappingMouse:
        category = KeyType::title(KeyType::mouseFunctions).value_or(QString());
        break;
    case KeyboardMappingType::mappingMKey:
    case KeyboardMappingType::mappingCombine:
        category = KeyType::title(KeyType::shortcuts).value_or(QString());
        break;
    default:
        break;
    }
    if (!category.isEmpty() && R::categoryOfTitle(category)) {
        setFirstText(category);
        setSecondText(key->title());
        shared.keyCurrentValue = {firstText(), secondText()};
        shared.keyEndValue = {firstText(), secondText()};
    }
}

void STamskKeyView::showCategoryList()
{
    if (currentKeyIndex >= R::noKey)
        return toast(QStringLiteral("请先选择按键"));
    // Both drop-downs share one list widget; this flag tells chooseListRow() which of them the row
    // belongs to.
    isSelectOne = true;
    showDropDown(firstBtn, R::categoryTitles());
}

void STamskKeyView::showFunctionList()
{
    if (currentKeyIndex >= R::noKey)
        return toast(QStringLiteral("请先选择按键"));
    const QString cat = firstText();
    const QString fn = secondText();
    // These categories offer no function to choose from, so the second list does not open.
    if (cat == L(QStringLiteral("默认")) || cat == L(QStringLiteral("禁用")) || fn == L(QStringLiteral("禁用")))
        return;
    const auto bit = R::categoryOfTitle(cat);
    if (!bit)
        return;
    isSelectOne = false;
    showDropDown(secondBtn, R::functionsOf(*bit));
}

void STamskKeyView::showDropDown(KSelectButton *anchor, const QStringList &items)
{
    // The button lies in leftView but the list is a child of the panel, so the position is
    // converted. With leftView at (8, 48), the first button's corner is at (8, 83), its last pixel
    // row is 122, and the list opens at 128, five pixels below it.
    const QRect a(leftView->mapTo(this, anchor->geometry().topLeft()), anchor->size());
    selectTb->setGeometry(a.left(), a.bottom() + 1 + 5, a.width(), kListHeight);
    selectTb->currentValue = anchor == firstBtn ? firstText() : secondText();
    selectTb->datas = items;
    selectTb->show();
    selectTb->raise();
    selectTb->reloadData();
}

void STamskKeyView::closeList() { selectTb->hide(); }

// Applies a row picked in either list. A new function just replaces the second text, while a new
// category also has to bring a fitting function with it. Both texts then become keyEndValue, which
// decides whether saving is offered.
void STamskKeyView::chooseListRow(int row)
{
    closeList();
    // Guards against a row that is not in the list now held, including the empty list.
    if (row < 0 || row >= selectTb->datas.size())
        return;
    secondBtn->isCanClick = true;
    secondBtn->show();
    auto &shared = KSaveKeyData::shared();
    if (!isSelectOne) {
        setSecondText(selectTb->datas.at(row));
    } else {
        const QString chosen = selectTb->datas.at(row);
        setFirstText(chosen);
        if (chosen == L(QStringLiteral("默认"))) {
            // Cleared ahead of setSecondText(), so that the arrow disappears: the default category
            // has the button's own function as its single choice.
            secondBtn->isCanClick = false;
            setSecondText(R::keyTypeTitle(currentKeyIndex));
        } else if (chosen == L(QStringLiteral("快捷键"))) {
            setSecondText(L(QStringLiteral("播放/暂停")));
        } else if (chosen == L(QStringLiteral("禁用"))) {
            setSecondText(QString());
            secondBtn->hide();
        } else if (shared.keyCurrentValue.first.value_or(QString()) != chosen) {
            const auto bit = R::categoryOfTitle(chosen);
            if (!bit)
                return;
            // functionsOf() puts this flag back as it finds it, so the value set here is still in
            // force when the choice is saved.
            KeyClass::shared().isSymbol = *bit == KeyType::symbolKeys;
            const QStringList offered = R::functionsOf(*bit);
            // value(0) gives an empty text when the category offers nothing, where at(0) would
            // fail.
            setSecondText(offered.value(0));
        } else {
            // Going back to the category the button already has brings back its assigned function,
            // so the choice counts as unchanged again.
            setSecondText(shared.keyCurrentValue.second.value_or(QString()));
        }
    }
    shared.keyEndValue = {firstText(), secondText()};
    updateSaveVisibility();
}

void STamskKeyView::updateSaveVisibility()
{
    const auto &shared = KSaveKeyData::shared();
    // A start value that was not set counts as different, so saving is then offered.
    const bool same = shared.keyCurrentValue.first && shared.keyCurrentValue.second &&
                      *shared.keyCurrentValue.first == shared.keyEndValue.first &&
                      *shared.keyCurrentValue.second == shared.keyEndValue.second;
    sureBtn->setVisible(!same && currentKeyIndex < R::noKey);
}

void STamskKeyView::cancelEditing()
{
    // Must come before updateLeftPanel(), which reads it to decide that the controls are hidden.
    // The record is untouched, because choices stay in the shared pair until they are saved.
    currentKeyIndex = R::noKey;
    closeList();
    updateLeftPanel();
    deselectAllKeys();
}

// Writes the chosen function to the selected button. The order matters: the choice is turned into
// a mapping before anything changes, the record and the keys show it, and then the write goes out,
// since its failure can be reported before write() returns.
void STamskKeyView::saveAssignment()
{
    sureBtn->hide();
    // noKey is 10 and the buttons are 0 to 2; this keeps the index within the mapping list.
    if (currentKeyIndex >= R::keyTypeCount)
        return;
    const auto &shared = KSaveKeyData::shared();
    // A choice that cannot be expressed as a mapping ends here with a message, and both record and
    // mouse keep the old assignment.
    const std::optional<KeyboardMapping> chosen = R::mappingOf(shared.keyEndValue.first, shared.keyEndValue.second);
    if (!chosen)
        return fail(QStringLiteral("该功能无法设置到鼠标"));
    const int index = currentKeyIndex;
    const Writer writer = writerNow();
    STamskMouseStruct &record = recordOf(writer);
    // Kept for the case that the write fails and the writer no longer knows what the mouse holds.
    const KeyboardMapping before = record.keyboardMappings.at(std::size_t(index));
    if (!talksToMouse()) {
        record.keyboardMappings[std::size_t(index)] = *chosen;
        reloadKeys();
        KSaveKeyData::shared().keyCurrentValue = {shared.keyEndValue.first, shared.keyEndValue.second};
        return;
    }
    STamskMouseStruct written = record;
    written.keyboardMappings[std::size_t(index)] = *chosen;
    // Shown at once; put back when the mouse did not take it.
    record = written;
    reloadKeys();
    KSaveKeyData::shared().keyCurrentValue = {shared.keyEndValue.first, shared.keyEndValue.second};
    QPointer<STamskKeyView> self(this);
    // The whole mapping list is sent, not just the changed entry. A second button saved while this
    // write waits replaces its bytes, and because the record already carries the first change,
    // neither is lost. On failure just the one entry is put back.
    writer->write(
        written.fieldBytes(Field::keyboardMappings), STamskMouseStruct::offsetOf(Field::keyboardMappings),
        [self, writer, index, before](bool ok) {
            if (!ok) {
                // What the mouse holds (read back when it did not answer),
                // else what it held before.
                recordOf(writer).keyboardMappings[std::size_t(index)] =
                    writer && writer->heldKnown() ? writer->held().keyboardMappings.at(std::size_t(index)) : before;
                if (self) {
                    self->reloadKeys();
                    self->writeFailed(writer);
                } else {
                    tellFailedLate(writer);
                }
                return;
            }
            // The keys are drawn again from the record, which may have changed while the write was
            // out.
            if (self)
                self->reloadKeys();
        });
}

// Changes the hand and with it the sides of the labels. Unlike saveAssignment(), it shows the new
// side at once but leaves the record alone until the mouse has taken the value, so a failure has
// to put back the panel and not the record.
void STamskKeyView::setHandMode(bool isLeft)
{
    // When called from code and not by the switch, the switch is brought in line first, without
    // reporting a move that would call this again.
    if (leftModeView->rightSwitch->isOn() != isLeft) {
        leftModeView->rightSwitch->setUserInitiated(false);
        leftModeView->rightSwitch->setOn(isLeft);
    }
    const int previous = handMode;
    // Set before write() is called; the callback may already set it back before that call returns.
    handMode = isLeft ? 0 : 1;
    const Writer writer = writerNow();
    STamskMouseStruct &record = recordOf(writer);
    if (!talksToMouse()) {
        record.left_right_swap = isLeft ? 1 : 0;
        reloadKeys();
        return;
    }
    reloadKeys();
    QPointer<STamskKeyView> self(this);
    writer->write(
        QByteArray(1, char(isLeft ? 1 : 0)), STamskMouseStruct::offsetOf(Field::leftRightSwap),
        [self, writer, isLeft, previous](bool ok) {
            if (ok) {
                recordOf(writer).left_right_swap = isLeft ? 1 : 0;
                return;
            }
            if (!self)
                return tellFailedLate(writer);
            // The switch goes back to what the mouse holds (read back when
            // it did not answer), else to what it held before.
            const int held = writer && writer->heldKnown() ? (writer->held().left_right_swap ? 0 : 1) : previous;
            // `held` is in handMode terms, so a stored swap flag of 1 has become 0 and the switch
            // goes on.
            self->handMode = held;
            self->leftModeView->rightSwitch->setUserInitiated(false);
            self->leftModeView->rightSwitch->setOn(held == 0);
            self->reloadKeys();
            self->writeFailed(writer);
        });
}

// Closes the open list on Escape, or on a press or wheel turn outside it. Escape is consumed so
// that nothing else in the window reacts to it; a press is passed on, so the click that closes the
// list still reaches its target.
bool STamskKeyView::eventFilter(QObject *watched, QEvent *event)
{
    if (selectTb->isVisible() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == window()) {
            closeList();
            return true;
        }
    }
    if (selectTb->isVisible() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)) {
        // Installed on the application, the filter also sees objects that are not widgets and
        // other windows; both are left alone.
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == window()) {
            const QPointF global = event->type() == QEvent::Wheel ? static_cast<QWheelEvent *>(event)->globalPosition()
                                                                  : static_cast<QMouseEvent *>(event)->globalPosition();
            // Coordinates are taken from the screen because `watched` can be a widget at any
            // depth. leftView is left out, since its buttons open and refill the list themselves.
            const QPoint here = mapFromGlobal(global.toPoint());
            if (!selectTb->geometry().contains(here) && !leftView->geometry().contains(here))
                closeList();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- DPI slider -----------------------------------------------------------------------------

const MousePageRules::DpiScale &KTamskMouseSlider::tamskScale()
{
    // A static, so the reference handed out stays valid. The slider and the typed values in
    // enterPressed() use this same scale.
    static const MousePageRules::DpiScale scale{{50, 1000, 2000, 3000, 4000, 8000, 12000}};
    return scale;
}

KTamskMouseSlider::KTamskMouseSlider(QWidget *parent) : KMouseSlider(parent, tamskScale())
{
    applyMouseLook();
    setAccessibleName(QStringLiteral("DPI"));
}

// Moves the slider from code as if it had been dragged: setting the value is followed by the
// change handler, so the new DPI takes the same path.
void KTamskMouseSlider::moveTo(double position)
{
    setDoubleValue(position);
    sliderValueChanged();
}

// --- Sensitivity panel ------------------------------------------------------------------------

STamskSensetiveView::STamskSensetiveView(QWidget *parent)
    : STamskMousePanel(parent),
      kDPISlider(nullptr),
      titleLb(new QLabel(QStringLiteral("DPI"))),
      titleDetailLb(new QLabel),
      rightView(new QWidget(this))
{
    setObjectName(QStringLiteral("STamskSensetiveView"));
    titleLb->setParent(rightView);
    titleDetailLb->setParent(rightView);
    titleLb->setFont(Kit::systemFont(20));
    Kit::setTextColor(titleLb, Qt::white);
    titleDetailLb->setFont(Kit::systemFont(14));
    Kit::setTextColor(titleDetailLb, Qt::white);
    kDPISlider = new KTamskMouseSlider(rightView);
    QPointer<STamskSensetiveView> self(this);
    kDPISlider->onValueChanged = [self](double dpi) {
        if (self)
            self->sliderChanged(dpi);
    };
    load();
}

void STamskSensetiveView::load()
{
    STamskMouseFieldWriter &writer = STamskMouseFieldWriter::ofMouse();
    // With no write out, the record shows what the mouse holds; with one
    // out, the writer knows better than a record that may carry it.
    if (talksToMouse() && writer.isIdle() && writer.heldKnown())
        writer.noteHeld(currentTamskMouseStruct());
    // Taken over first, because reloadLevels() ends in refreshSelection(), which marks the row
    // with this number.
    currentLevelNum = currentTamskMouseStruct().dpiIndex;
    reloadLevels();
}

void STamskSensetiveView::restoreHeldLevels(const Writer &writer, Field field)
{
    if (!writer)
        return;
    const STamskMouseStruct &held = writer->held();
    STamskMouseStruct &record = writer->record();
    // Only the refused field: a change of the other one still out keeps
    // its value.
    if (field == Field::dpiConfig)
        record.dpiConfig = held.dpiConfig;
    else
        record.dpiIndex = held.dpiIndex;
}

// Repairs a record that fell behind the mouse. Say a level holds 800, a write of 1000 is out and
// 1200 waits. When 1000 is refused, the record goes back to 800; when 1200 is then taken, the
// writer holds 1200 while the record still says 800. Once the queue is empty this copies the held
// values over.
void STamskSensetiveView::settleOnHeld(const Writer &writer, const QPointer<STamskSensetiveView> &panel)
{
    // Taken after a refusal had put the record back (or one write's
    // refusal ended while another was out): with nothing more to write,
    // the record and the panel show what the mouse now holds.
    if (!writer || !writer->isIdle())
        return;
    // When record, writer and panel already agree, nothing is redrawn, which is the usual end of a
    // write.
    const STamskMouseStruct &held = writer->held();
    const STamskMouseStruct &record = writer->record();
    if (record.fieldBytes(Field::dpiConfig) == held.fieldBytes(Field::dpiConfig) && record.dpiIndex == held.dpiIndex
        && (!panel || panel->currentLevelNum == held.dpiIndex))
        return;
    restoreHeldLevels(writer, Field::dpiConfig);
    restoreHeldLevels(writer, Field::dpiIndex);
    if (panel)
        panel->showHeld();
}

// Reads the record and not the writer, so restoreHeldLevels() has to run before it.
void STamskSensetiveView::showHeld()
{
    currentLevelNum = currentTamskMouseStruct().dpiIndex;
    reloadLevels();
}

void STamskSensetiveView::refreshUI()
{
    for (KTamskMouseLevelView *row : levelViews)
        row->titleLb->setText(L(QStringLiteral("等级")) + QLatin1Char(' ') + QString::number(row->ttag + 1));
    refreshSelection();
}

// Brings the rows in line with the record's levels. The missing rows are made first, then values
// and enabled states are set in all of them.
void STamskSensetiveView::reloadLevels()
{
    const STamskMouseStruct &record = currentTamskMouseStruct();
    QPointer<STamskSensetiveView> self(this);
    // The rows are made once and refreshed in place: a refusal may put the
    // panel back while a row's own handler still runs.
    while (levelViews.size() < int(record.dpiConfig.size())) {
        const int i = int(levelViews.size());
        auto *row = new KTamskMouseLevelView(rightView);
        // The row's index in both levelViews and dpiConfig; handlers use it to find the level they
        // belong to.
        row->ttag = i;
        if (const QColor c = KMouseLevelView::levelColor(i); c.isValid())
            row->triangle->color = c;
        QPointer<KTamskMouseLevelView> r(row);
        row->clickView = [self, r](bool isOn, bool, bool isSelection) {
            if (self && r)
                self->levelClicked(isOn, isSelection, r->ttag);
        };
        row->clickEnterKey = [self, r] {
            if (self && r)
                self->enterPressed(r);
        };
        row->show();
        levelViews.append(row);
    }
    for (KTamskMouseLevelView *row : levelViews) {
        const int i = row->ttag;
        const SDPIConfig &level = record.dpiConfig.at(std::size_t(i));
        row->titleLb->setText(L(QStringLiteral("等级")) + QLatin1Char(' ') + QString::number(i + 1));
        row->xyBtn->setText(QString::number(level.xValue));
        row->setAccessibleName(row->titleLb->text());
        row->xyBtn->setFieldName(row->titleLb->text());
        row->enableBtn->setIsSelect(level.enable == 1);
        row->enableBtn->applySelection();
        row->enableBtn->setAccessibleName(row->titleLb->text());
        row->isEnable = level.enable == 1;
        row->xyBtn->setEnabled(level.enable == 1);
    }
    layoutRows();
    // Last, because refreshSelection() takes the slider's position from the row's text set above.
    refreshSelection();
}

void STamskSensetiveView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(980, width());
    // A short window takes the gaps in.
    const bool compact = height() < 32 + 250 + 20 + 30 + kSliderHeight;
    const int top = compact ? 8 : 32;
    m_rowsTop = compact ? 36 : 50;
    const int detailTop = compact ? m_rowsTop + rowHeight + 10 : 250;
    // The content is at most 980 wide and centred: a panel of 1100 puts it at x 60.
    rightView->setGeometry((width() - w) / 2, top, w, std::max(0, height() - top));
    titleLb->setGeometry(0, 0, w, 25);
    titleDetailLb->setGeometry(0, detailTop, std::min(672, w), 20);
    kDPISlider->setGeometry(0, detailTop + 20 + (compact ? 8 : 30), w, kSliderHeight);
    layoutRows();
}

void STamskSensetiveView::layoutRows()
{
    for (int i = 0; i < levelViews.size(); ++i)
        levelViews[i]->setGeometry(i * (rowWidth + rowSpacing), m_rowsTop, rowWidth, rowHeight);
}

// Marks the current row, locks its switch and moves the slider to its DPI. With an index that has
// no row it changes nothing.
void STamskSensetiveView::refreshSelection()
{
    if (currentLevelNum < 0 || currentLevelNum >= levelViews.size())
        return;
    for (KTamskMouseLevelView *row : levelViews) {
        row->isSelect = row->ttag == currentLevelNum;
        row->applySelectionColor();
        // The current level cannot be switched off.
        row->enableBtn->isEnable = !row->isSelect;
    }
    titleDetailLb->setText(L(QStringLiteral("等级%1")).arg(currentLevelNum + 1));
    bool ok = false;
    const int shown = levelViews.at(currentLevelNum)->xyBtn->text().toInt(&ok);
    if (!ok)
        return;
    // Integer division rounds down to a step of 50: 825 puts the slider at 800. The field and the
    // record keep 825, since this just moves the slider.
    kDPISlider->showDpi(shown / R::dpiStep * R::dpiStep);
}

// Handles a click that switches a level on or off, selects it, or both. The record takes the new
// enabled state first, because writeLevels() builds its bytes from the record.
void STamskSensetiveView::levelClicked(bool isOn, bool isSelection, int index)
{
    const Writer writer = writerNow();
    STamskMouseStruct &record = recordOf(writer);
    if (index < 0 || index >= int(record.dpiConfig.size()) || index >= levelViews.size())
        return;
    KTamskMouseLevelView *row = levelViews.at(index);
    int on = 0;
    for (const SDPIConfig &l : record.dpiConfig)
        on += l.enable == 1 ? 1 : 0;
    const bool wasOn = record.dpiConfig.at(std::size_t(index)).enable == 1;
    // At least one level has to stay on. With a single level enabled, `on` is 1 and switching it
    // off is refused: the user is told and the check mark is put back, with the record unchanged.
    if (!isOn && wasOn && on < 2) {
        toast(keepOneText());
        emit failed(keepOneText());
        row->enableBtn->setIsSelect(true);
        row->enableBtn->applySelection();
        return;
    }
    record.dpiConfig[std::size_t(index)].enable = isOn ? 1 : 0;
    if (!talksToMouse()) {
        if (isSelection)
            record.dpiIndex = quint8(index);
        applyLevelChange(row, isOn, isSelection);
        return;
    }
    // The row shows the change first; then the list, and (queued behind
    // it) the index of a selection, are written. A refusal, even one at
    // once, refreshes the rows in place and shows what the mouse holds.
    const bool selects = isSelection || row->ttag == currentLevelNum;
    applyLevelChange(row, isOn, isSelection);
    // One step, one failure told, however many of its writes fail.
    const auto told = std::make_shared<bool>(false);
    writeLevels(writer, told);
    if (selects)
        writeIndex(writer, quint8(index), told);
}

// Shows the change in the row and makes it the current level when it was selected. It does not
// touch the record, so it serves both with and without a mouse to write to.
void STamskSensetiveView::applyLevelChange(KTamskMouseLevelView *row, bool isOn, bool isSelection)
{
    row->isEnable = isOn;
    row->xyBtn->setEnabled(isOn);
    if (isSelection || row->ttag == currentLevelNum)
        currentLevelNum = row->ttag;
    refreshSelection();
}

// Writes the selected level. The record's dpiIndex follows once the mouse has taken it; until then
// currentLevelNum is ahead of it.
void STamskSensetiveView::writeIndex(const Writer &writer, quint8 index, std::shared_ptr<bool> told)
{
    if (!writer)
        return;
    QPointer<STamskSensetiveView> self(this);
    writer->write(
        QByteArray(1, char(index)), STamskMouseStruct::offsetOf(Field::dpiIndex), [self, writer, index, told](bool ok) {
            if (ok) {
                recordOf(writer).dpiIndex = index;
                settleOnHeld(writer, self);
                return;
            }
            // Put back whether or not the panel is still there.
            restoreHeldLevels(writer, Field::dpiIndex);
            if (!self)
                return tellFailedLate(writer, told);
            self->showHeld();
            // The flag is shared with writeLevels(): if both writes of one click fail, the second
            // still puts its value back but says nothing.
            if (!told || !std::exchange(*told, true))
                self->writeFailed(writer);
        });
}

// Takes a typed DPI. The text is turned into a value on the slider's scale and written back into
// the field, so the user sees what was really set. The slider moves just when the edited row is
// the current one.
void STamskSensetiveView::enterPressed(KTamskMouseLevelView *row)
{
    const int d = MousePageRules::enteredDpi(row->xyBtn->text(), KTamskMouseSlider::tamskScale());
    row->xyBtn->setText(QString::number(d));
    // The value goes into the row whose field was edited.
    if (row->ttag == currentLevelNum)
        kDPISlider->showDpi(d);
    setLevelDPI(row->ttag, d);
}

void STamskSensetiveView::sliderChanged(double dpi)
{
    // The slider edits the current level, so without a row for it there is nothing to change.
    if (currentLevelNum < 0 || currentLevelNum >= levelViews.size())
        return;
    levelViews.at(currentLevelNum)->xyBtn->setText(QString::number(int(dpi)));
    setLevelDPI(currentLevelNum, int(dpi));
}

// Stores one value for both axes and sends the list. The top of the scale, 12000, is well within
// quint16.
void STamskSensetiveView::setLevelDPI(int index, int dpi)
{
    const Writer writer = writerNow();
    STamskMouseStruct &record = recordOf(writer);
    if (index < 0 || index >= int(record.dpiConfig.size()))
        return;
    record.dpiConfig[std::size_t(index)].xValue = quint16(dpi);
    record.dpiConfig[std::size_t(index)].yValue = quint16(dpi);
    if (!talksToMouse())
        return;
    writeLevels(writer);
}

void STamskSensetiveView::writeLevels(const Writer &writer, std::shared_ptr<bool> told)
{
    if (!writer)
        return;
    // The bytes are copied now and cover the entire level list. While the slider is dragged, lists
    // that are still waiting are replaced by the newest one, so a drag does not pile up writes.
    const QByteArray bytes = writer->record().fieldBytes(Field::dpiConfig);
    QPointer<STamskSensetiveView> self(this);
    writer->write(bytes, STamskMouseStruct::offsetOf(Field::dpiConfig), [self, writer, told](bool ok) {
        if (!ok) {
            // Put back whether or not the panel is still there.
            restoreHeldLevels(writer, Field::dpiConfig);
            if (self) {
                self->showHeld();
                if (!told || !std::exchange(*told, true))
                    self->writeFailed(writer);
            } else {
                tellFailedLate(writer, told);
            }
            return;
        }
        // A success can follow an earlier refusal that had already put the record back, so the two
        // are compared once more.
        settleOnHeld(writer, self);
    });
}

// --- Property panel ---------------------------------------------------------------------------

STamskPropertyView::STamskPropertyView(QWidget *parent)
    : STamskMousePanel(parent),
      speedView(nullptr),
      hzBgView(new QWidget(this)),
      rollBgView(new QWidget(this)),
      m_reportBackLb(new QLabel(hzBgView)),
      m_warnImg(new KImageView(QStringLiteral("messageWarn"), hzBgView)),
      m_reportDetailLb(new QLabel(hzBgView)),
      m_rollDirectionLb(new QLabel(rollBgView))
{
    setObjectName(QStringLiteral("STamskPropertyView"));
    for (QWidget *panel : {hzBgView, rollBgView}) {
        panel->setAttribute(Qt::WA_StyledBackground, true);
        // The style is bound to this object name so that the labels and cells inside do not take
        // on the background and the round corners.
        panel->setObjectName(QStringLiteral("tamskMouseSection"));
        panel->setStyleSheet(QStringLiteral("#tamskMouseSection { background: #232323; border-radius: 8px; }"));
    }
    for (QLabel *l : {m_reportBackLb, m_rollDirectionLb}) {
        l->setFont(Kit::systemFont(20));
        Kit::setTextColor(l, Qt::white);
    }
    m_reportDetailLb->setFont(Kit::systemFont(16));
    Kit::setTextColor(m_reportDetailLb, QColor(0x99, 0x99, 0x99));
    QPointer<STamskPropertyView> self(this);
    for (int i = 0; i < int(R::reportRates().size()); ++i) {
        auto *cell = new MouseNumView(hzBgView);
        // The tag equals the index in reportRates(), which is also what rateAt() expects and what
        // select() compares with.
        cell->ttag = i;
        cell->setText(QString::number(R::reportRates().at(i)));
        cell->clickHandler = [self, i] {
            if (!self)
                return;
            // The cell is marked before the mouse has answered; showValues() in the write's
            // callback corrects it if needed.
            self->select(self->selectMouseView, i);
            self->setReportRate(i);
        };
        selectMouseView.append(cell);
    }
    for (int i = 0; i < 2; ++i) {
        auto *cell = new MouseNumView(rollBgView);
        cell->ttag = i;
        cell->clickHandler = [self, i] {
            if (!self)
                return;
            debugLog() << " 滚动 = " << self->selectRollView.at(i)->text();
            self->select(self->selectRollView, i);
            self->setWheelDirection(i);
        };
        selectRollView.append(cell);
    }
    speedView = new CustomSpeedSliderView(rollBgView);
    speedView->onValueChanged = [self](double v) {
        if (!self)
            return;
        debugLog() << "滚动速度" << v;
        self->setWheelSpeed(R::wheelSpeedOf(v));
    };
    // The texts come first, as they fix the title's width for the layout; the values are then
    // shown in the finished cells.
    refreshUI();
    load();
}

void STamskPropertyView::refreshUI()
{
    m_reportBackLb->setText(L(QStringLiteral("回报率")) + QStringLiteral(" (Hz)"));
    m_reportDetailLb->setText(L(QStringLiteral("仅在有线连接和2.4G连接时生效")));
    m_rollDirectionLb->setText(L(QStringLiteral("滚动方向")));
    selectRollView.at(0)->setText(L(QStringLiteral("标准")));
    selectRollView.at(1)->setText(L(QStringLiteral("自然")));
    speedView->titleLb->setText(L(QStringLiteral("滚动速度")));
    speedView->refreshUI();
    // The warning sign and the note stand right of the title, whose width changes with the
    // language, so the layout is run again. The handler does not use its event, which is why null
    // can be passed.
    resizeEvent(nullptr);
}

void STamskPropertyView::load() { showValues(); }

// Shows the record without writing. A stored rate that has no cell is displayed as 250, and a
// wheel direction other than 1 as standard; the record itself keeps its value.
void STamskPropertyView::showValues()
{
    const STamskMouseStruct &record = currentTamskMouseStruct();
    select(selectMouseView, R::rateIndexOf(record.pollrate));
    select(selectRollView, record.wheelDirection == 1 ? 1 : 0);
    speedView->setStep(record.wheelSpeed);
}

void STamskPropertyView::select(const QList<MouseNumView *> &cells, int index)
{
    for (MouseNumView *c : cells)
        c->setSelected(c->ttag == index);
}

void STamskPropertyView::resizeEvent(QResizeEvent *)
{
    // At full size the sections are laid out as drawn (152 and 260 high);
    // a short window takes their gaps in.
    const bool compact = height() < 30 + 152 + 24 + 260;
    const int hzTop = compact ? 12 : 30;
    const int hzHeight = compact ? 116 : 152;
    const int inset = compact ? 16 : 24;
    const int cellTop = compact ? 52 : 68;
    hzBgView->setGeometry(50, hzTop, std::max(0, width() - 100), hzHeight);
    const int titleWidth = std::max(100, m_reportBackLb->sizeHint().width());
    m_reportBackLb->setGeometry(24, inset, titleWidth, 22);
    m_warnImg->setGeometry(24 + titleWidth + 20, inset + 3, 16, 16);
    const int noteLeft = m_warnImg->geometry().right() + 1 + 5;
    m_reportDetailLb->setGeometry(noteLeft, inset, std::max(0, hzBgView->width() - noteLeft), 22);
    // Cells are 130 wide with gaps of 24, which puts them at 24, 178 and 332.
    for (int i = 0; i < selectMouseView.size(); ++i)
        selectMouseView[i]->setGeometry(24 + i * (130 + 24), cellTop, 130, 36);
    const int rollTop = hzTop + hzHeight + (compact ? 12 : 24);
    const int rollHeight = compact ? std::clamp(height() - rollTop - 4, 180, 260) : 260;
    rollBgView->setGeometry(50, rollTop, std::max(0, width() / 2 - 20 - 50), rollHeight);
    m_rollDirectionLb->setGeometry(24, inset, std::max(0, rollBgView->width() - 24), 22);
    for (int i = 0; i < selectRollView.size(); ++i)
        selectRollView[i]->setGeometry(24 + i * (130 + 24), cellTop, 130, 36);
    speedView->setGeometry(24, compact ? cellTop + 36 + 14 : 145, std::max(0, rollBgView->width() - 48), 80);
}

// Sends the rate of the chosen cell. While a mouse is being written to, the record changes after
// the answer, so a failure with no known held value needs no undoing.
void STamskPropertyView::setReportRate(int index)
{
    const quint16 rate = R::rateAt(index);
    const Writer writer = writerNow();
    STamskMouseStruct &record = recordOf(writer);
    if (!talksToMouse()) {
        record.pollrate = rate;
        return;
    }
    QByteArray bytes(2, '\0');
    // The low byte goes first: 1000 is 0x03E8 and is sent as E8 03.
    bytes[0] = char(rate & 0xFF);
    bytes[1] = char(rate >> 8);
    QPointer<STamskPropertyView> self(this);
    writer->write(bytes, STamskMouseStruct::offsetOf(Field::pollrate), [self, writer, rate](bool ok) {
        debugLog() << "设置完成";
        if (ok)
            recordOf(writer).pollrate = rate;
        else if (writer && writer->heldKnown())
            recordOf(writer).pollrate = writer->held().pollrate;
        // With the panel gone the record is still right; a success then passes silently and a
        // failure is told over the page on screen.
        if (!self)
            return ok ? void() : tellFailedLate(writer);
        // Run after success and failure alike, so the marked cell follows the record and an
        // unconfirmed mark is taken back.
        self->showValues();
        if (!ok)
            self->writeFailed(writer);
    });
}

// Works like setReportRate() with one byte: cell 1 is stored as 1, anything else as 0.
void STamskPropertyView::setWheelDirection(int index)
{
    const quint8 direction = quint8(index == 1 ? 1 : 0);
    const Writer writer = writerNow();
    if (!talksToMouse()) {
        recordOf(writer).wheelDirection = direction;
        return;
    }
    QPointer<STamskPropertyView> self(this);
    // The captured writer keeps the answer with the mouse it was sent to, so the record of a mouse
    // chosen in the meantime is not changed.
    writer->write(QByteArray(1, char(direction)), STamskMouseStruct::offsetOf(Field::wheelDirection),
                  [self, writer, direction](bool ok) {
                      debugLog() << "设置完成";
                      if (ok)
                          recordOf(writer).wheelDirection = direction;
                      else if (writer && writer->heldKnown())
                          recordOf(writer).wheelDirection = writer->held().wheelDirection;
                      if (!self)
                          return ok ? void() : tellFailedLate(writer);
                      self->showValues();
                      if (!ok)
                          self->writeFailed(writer);
                  });
}

// Sends the wheel speed while the slider may still be moving. The value is clamped here too, so a
// direct call cannot store more than 14.
void STamskPropertyView::setWheelSpeed(int speed)
{
    const quint8 value = quint8(R::wheelSpeedOf(speed));
    const Writer writer = writerNow();
    if (!talksToMouse()) {
        recordOf(writer).wheelSpeed = value;
        return;
    }
    QPointer<STamskPropertyView> self(this);
    writer->write(QByteArray(1, char(value)), STamskMouseStruct::offsetOf(Field::wheelSpeed),
                  [self, writer, value](bool ok) {
                      debugLog() << "设置完成";
                      // The slider is left alone on success: setting it to a value already
                      // answered would pull it back from where the user has dragged it since.
                      if (ok) {
                          recordOf(writer).wheelSpeed = value;
                          return;
                      }
                      // The record goes back to the held speed even when the panel is gone, and
                      // stays as it is when that speed is not known.
                      if (writer && writer->heldKnown())
                          recordOf(writer).wheelSpeed = writer->held().wheelSpeed;
                      if (!self)
                          return tellFailedLate(writer);
                      // Only the last value asked for shows.
                      if (!writer || writer->isIdle())
                          self->showValues();
                      self->writeFailed(writer);
                  });
}
