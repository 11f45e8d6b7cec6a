#include "models/plinket/PlinketXboxMappingView.h"

#include "platform/Scheduler.h"

#include "gamepad/views/TabScroll.h"
#include "gamepad/views/UnknownValueNote.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketXboxChooseKeyView.h"
#include "models/plinket/PlinketXboxProfile.h"

#include "device/ChunkedTransfer.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/KeyCaption.h"
#include "models/plinket/PlinketKeyViews.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"

#include "device/GamepadManager.h"
#include "device/GamepadSlotConfig.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace {

using XK = PlinketXboxKeyType;

constexpr QRect kCalloutMarker{138, 23, 32, 32};
constexpr int kCalloutHeight = 20;
constexpr int kCalloutGap = 20;
constexpr int kLineGap = 5;
constexpr int kLineWidth = 3;
const char *const kCalloutColor = "#DB9B34";

GamepadSlotConfig &edited() { return KSaveGamepadData::shared().currentGamepadConfig; }

// The changes chosen while the macro read held the controller, one per key
// entry, each with what the controller held before it. The entry is put
// back to that before its write, so that the writer sets the latest value
// and, when the write fails, puts back what the controller holds, whoever
// still watches.
QList<std::pair<int, quint32>> takeWaiting(QList<std::pair<int, quint32>> &waiting)
{
    QList<std::pair<int, quint32>> out;
    for (const auto &[index, previous] : std::exchange(waiting, {}))
        if (std::ranges::none_of(out, [index](const auto &w) { return w.first == index; }))
            out.append({index, previous});
    return out;
}

bool isBackKey(int index)
{
    return index >= rawValue(GpMapKey::mapKeyP1) && index <= rawValue(GpMapKey::mapKeyP4);
}

QString titleOrNone(const QString &title) { return title.isEmpty() ? L(QStringLiteral("无")) : title; }

const bool registeredPlinketXboxMappingView = FunctionTabPages::registerTab(QStringLiteral("plinket"), FunctionType::lundenMapping,
                                                     [](QWidget *parent) -> FunctionTabPage * {
                                                         return new PlinketXboxMappingView(nullptr, parent);
                                                     });

} // namespace

// --- the key table's rules -------------------------------------------------------

PlinketXboxMappingView::DefaultKeys PlinketXboxMappingView::defaultKeys(GamepadMode platform)
{
    // The X-input table swaps the face keys; every other platform keeps the
    // plain table (the star key stays the star key on the Switch platform).
    DefaultKeys table = platform == GamepadMode::xinputMode ? GamepadSlotConfig::defaultKeyMap(GamepadMode::xinputMode)
                                                            : GamepadSlotConfig::standardKeyMap();
    // The star entry holds the star key.
    table[std::size_t(rawValue(GpMapKey::mapKeyStar))] = quint32(rawValue(KeyMap::K_Star));
    return table;
}

std::optional<int> PlinketXboxMappingView::mapKeyIndex(KeyMap key, GamepadMode platform)
{
    const DefaultKeys table = defaultKeys(platform);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == quint32(rawValue(key)))
            return int(i);
    return std::nullopt;
}

namespace {
struct StickRow {
    XK key;
    quint32 value;
};
constexpr StickRow kSticks[] = {
    {XK::Key_Joy_L_Up, 0x100000},     {XK::Key_Joy_L_Down, 0x20000000}, {XK::Key_Joy_L_Left, 0x80000},
    {XK::Key_Joy_L_Right, 0x10000000}, {XK::Key_Joy_R_Up, 0x8000001},   {XK::Key_Joy_R_Down, 0x8000002},
    {XK::Key_Joy_R_Left, 0x8000004},  {XK::Key_Joy_R_Right, 0x8000008},
};
} // namespace

std::optional<quint32> PlinketXboxMappingView::stickValue(PlinketXboxKeyType key)
{
    for (const StickRow &r : kSticks)
        if (r.key == key)
            return r.value;
    return std::nullopt;
}

std::optional<PlinketXboxKeyType> PlinketXboxMappingView::stickDirection(quint32 value)
{
    // 0x100000 and 0x10000000 are also the codes of the fifth back key and
    // the star key, neither of which a Plinket has: they read as the left
    // stick's up and right.
    for (const StickRow &r : kSticks)
        if (r.value == value)
            return r.key;
    return std::nullopt;
}

PlinketXboxMappingView::Changes PlinketXboxMappingView::changedKeys(const QList<quint32> &values,
                                                                    GamepadMode platform)
{
    const DefaultKeys defaults = defaultKeys(platform);
    Changes out;
    const int n = std::min(int(values.size()), int(defaults.size()));
    for (int i = 0; i < n; ++i) {
        const quint32 v = values[i];
        if (v == defaults[std::size_t(i)])
            continue;
        if (const auto stick = stickDirection(v)) {
            out.sticks.append({i, *stick});
        } else if (const auto key = keyMapFromRaw(v)) {
            // A back key holding 0 is a back key left unassigned.
            if (*key == KeyMap::K_N && isBackKey(i))
                continue;
            out.keys.append({i, *key});
        } else {
            out.sticks.append({i, XK::Key_N});
        }
    }
    return out;
}

// --- the view --------------------------------------------------------------------------

PlinketXboxMappingView::PlinketXboxMappingView(DeviceHub *hub, QWidget *parent)
    : FunctionTabPage(parent), controllerImg(new KImageView(this)), configShowLb(new QLabel(this)),
      configLine(new QWidget(this)), configCricle(new KImageView(controllerImg)), ss(new KShowView(this)),
      m_hub(hub),
      m_macros(makePlinketMacroTransfer(hub, this)), m_scroll(new TabScroll(this)),
      m_readingNote(new ReadingNote(this))
{
    // The note stays at the tab's foot, out of the scrolling.
    m_readingNote->setProperty(TabScroll::followsAnotherWidget(), true);
    m_readingNote->place = [this](const QSize &note) { return QPoint(controllerImg->x(), height() - note.height()); };
    m_readingNote->onFailed = [this] { tellReadFailed(); };
    // The tooltip places itself beside its key.
    ss->setProperty(TabScroll::followsAnotherWidget(), true);
    setObjectName(QStringLiteral("PlinketXboxMappingView"));
    m_unknownNote = UnknownValueNote::ofWriter([this]() -> SlotFieldWriter & { return writer(); },
                                               [] { return QList<ControllerField>{ControllerField::keyMap}; },
                                               [this] { refreshChangedKeys(); }, this);
    controllerImg->setObjectName(QStringLiteral("plinketControllerImg"));
    configShowLb->setObjectName(QStringLiteral("configShowLb"));
    configShowLb->setAlignment(Qt::AlignCenter);
    configShowLb->setTextFormat(Qt::PlainText);
    configShowLb->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: 12px;")
                                    .arg(QLatin1String(kCalloutColor)));
    configLine->setObjectName(QStringLiteral("configLine"));
    configLine->setAttribute(Qt::WA_StyledBackground);
    configLine->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(kCalloutColor)));
    configCricle->setObjectName(QStringLiteral("configCricle"));
    configCricle->setImageName(QStringLiteral("Tisp_Plinket"));
    configCricle->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture holds the keys: a picture passes the pointer through, and
    // its children with it, so the keys would hear no hover and no click.
    controllerImg->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    ss->setObjectName(QStringLiteral("plinketKeyTip"));
    ss->resize(tooltipSize);
    ss->setAttribute(Qt::WA_TransparentForMouseEvents);
    ss->hide();
    // The function page's live-input poll stays silent while the mapping is
    // edited (the macro recorder turns it on for itself).
    GamepadManager::shared().controlNeedStop = true;
    setupUI();
    refreshTexts();
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { refreshTexts(); });
    refreshChangedKeys();
}

PlinketXboxMappingView::~PlinketXboxMappingView()
{
    if (m_chooser)
        m_chooser->dismiss();
    if (m_waiting.isEmpty())
        return;
    // Changes chosen during the macro read are the controller's, not the
    // tab's: they go out once the read this tab ran has ended with it. The
    // entry holds the latest value.
    // The writer is the controller's this tab was for (taken now, not when
    // they go: the card shown then may be another's).
    const auto waiting = takeWaiting(m_waiting);
    const QPointer<SlotFieldWriter> writer(&this->writer());
    Scheduler::instance()->schedule(0, [waiting, writer] {
        for (const auto &[index, previous] : waiting) {
            quint32 &entry = edited().mapKey.key[std::size_t(index)];
            const quint32 value = std::exchange(entry, previous);
            if (writer)
                writer->writeKeyMapEntry(index, value);
        }
    }, &ControllerWriteSession::shared());
}

GamepadMode PlinketXboxMappingView::platform() const { return GamepadManager::shared().currentPlatform; }

void PlinketXboxMappingView::setupUI()
{
    controllerImg->setImageName(platform() == GamepadMode::switchMode ? QStringLiteral("Home_Plinket")
                                                                      : QStringLiteral("Home_Plinket_X"));
    configCricle->setGeometry(kCalloutMarker);
    if (ss->isVisible())
        ss->hide();
    currentShownButton = nullptr;
    qDeleteAll(btnArrs);
    btnArrs.clear();
    QPointer<PlinketXboxMappingView> self(this);
    for (XK type : PlinketXboxKeys::allCases()) {
        const PlinketXboxKeyLayout info = PlinketXboxKeys::layoutInfo(type);
        if (info.markerImage.isEmpty())
            continue;
        auto *b = new PlinketButtonView(info.markerImage, type, controllerImg);
        b->setObjectName(QStringLiteral("plinketKey_") + PlinketChooseKeyView::keyName(type));
        const QRectF f = info.markerFrame;
        b->setGeometry(QRectF(f.x() * markerScale, f.y() * markerScale, f.width() * markerScale,
                              f.height() * markerScale)
                           .toRect());
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        b->showHandle = [self, b](XK t, bool entered) {
            if (self)
                self->showKeyTip(t, entered, b);
        };
        b->clickHandle = [self](XK t) {
            if (self)
                self->openKeyChooser(t);
        };
        b->show();
        btnArrs.append(b);
    }
    resizeEvent(nullptr);
}

void PlinketXboxMappingView::refreshTexts()
{
    configShowLb->setText(L(QStringLiteral("按下配置键启用配置")));
    configShowLb->setAccessibleName(configShowLb->text());
    for (PlinketButtonView *b : std::as_const(btnArrs))
        b->setAccessibleName(titleOrNone(PlinketXboxKeys::layoutInfo(b->type()).title));
    if (currentShownButton)
        showKeyTip(currentShownButton->type(), true, currentShownButton);
    layoutCallout();
}

void PlinketXboxMappingView::resizeEvent(QResizeEvent *event)
{
    if (event)
        FunctionTabPage::resizeEvent(event);
    controllerImg->setGeometry((width() - pictureSize.width()) / 2, pictureTop, pictureSize.width(),
                               pictureSize.height());
    layoutCallout();
    m_scroll->laidOut();
    if (m_unknownNote)
        m_unknownNote->refresh();
}

void PlinketXboxMappingView::layoutCallout()
{
    // The callout stands above the configuration key's marker, joined to it
    // by a short line.
    const QRect marker = kCalloutMarker.translated(controllerImg->pos());
    const int width = std::max(200, configShowLb->sizeHint().width() + 8);
    const int bottom = marker.top() - kCalloutGap;
    configShowLb->setGeometry(marker.center().x() - width / 2, bottom - kCalloutHeight, width, kCalloutHeight);
    configLine->setGeometry(marker.center().x() - kLineWidth / 2, bottom + kLineGap, kLineWidth,
                            marker.top() - bottom - kLineGap);
}

PlinketButtonView *PlinketXboxMappingView::button(PlinketXboxKeyType type) const
{
    for (PlinketButtonView *b : btnArrs)
        if (b->type() == type)
            return b;
    return nullptr;
}

void PlinketXboxMappingView::refreshFromModel()
{
    setupUI();
    refreshTexts();
    refreshChangedKeys();
    if (m_shown) {
        m_readWanted = true;
        startRead();
    }
}

void PlinketXboxMappingView::tabShown()
{
    m_shown = true;
    GamepadManager::shared().controlNeedStop = true;
    refreshFromModel();
}

void PlinketXboxMappingView::tabHidden()
{
    m_shown = false;
    ss->hide();
    currentShownButton = nullptr;
    if (m_chooser)
        m_chooser->dismiss();
}

void PlinketXboxMappingView::refreshChangedKeys()
{
    const auto &keys = edited().mapKey.key;
    changeKey = changedKeys(QList<quint32>(keys.begin(), keys.end()), platform());
    QStringList list;
    for (const auto &[index, key] : std::as_const(changeKey.keys))
        list << QStringLiteral("%1:%2").arg(index).arg(rawValue(key), 0, 16);
    for (const auto &[index, stick] : std::as_const(changeKey.sticks))
        list << QStringLiteral("%1:%2").arg(index).arg(PlinketChooseKeyView::keyName(stick));
    debugLog() << "Plinket mapping: changed keys" << list.join(u' ');
    refreshButtonStates();
    if (m_unknownNote)
        m_unknownNote->refresh();
}

void PlinketXboxMappingView::refreshButtonStates()
{
    allHighBtn.clear();
    const GamepadMode mode = platform();
    const DefaultKeys defaults = defaultKeys(mode);
    QList<int> entries;
    for (const auto &change : std::as_const(changeKey.keys))
        entries << change.first;
    for (const auto &change : std::as_const(changeKey.sticks))
        entries << change.first;
    for (int index : std::as_const(entries)) {
        const auto source = keyMapFromRaw(defaults[std::size_t(index)]);
        const auto type = source ? PlinketXboxKeys::fromKeyMap(*source, mode) : std::nullopt;
        if (type && button(*type) && !allHighBtn.contains(*type))
            allHighBtn << *type;
    }
    applyHighlights();
}

void PlinketXboxMappingView::applyHighlights()
{
    const GamepadMode mode = platform();
    QList<XK> lit = allHighBtn;
    for (const RecordMacroContent &macro : std::as_const(macroArrs)) {
        const QList<KeyMap> bound = ControllerMappingView::keysInMask(macro.keyMap);
        for (PlinketButtonView *b : std::as_const(btnArrs))
            if (bound.contains(PlinketXboxKeys::layoutInfo(b->type(), mode).keyMap) && !lit.contains(b->type()))
                lit << b->type();
    }
    for (PlinketButtonView *b : std::as_const(btnArrs)) {
        b->isChangeKey = lit.contains(b->type());
        const bool pointed = b == currentShownButton;
        b->status = b->isChangeKey ? (pointed ? PlinketXboxKeyStatus::SelectHigh : PlinketXboxKeyStatus::Select)
                                   : (pointed ? PlinketXboxKeyStatus::Enter : PlinketXboxKeyStatus::Normal);
        b->scheduleImageUpdate();
    }
    if (currentShownButton)
        showKeyTip(currentShownButton->type(), true, currentShownButton);
}

std::pair<QString, QString> PlinketXboxMappingView::tipTexts(PlinketXboxKeyType type) const
{
    const GamepadMode mode = platform();
    const KeyMap own = PlinketXboxKeys::layoutInfo(type, mode).keyMap;
    for (const RecordMacroContent &macro : macroArrs)
        if (ControllerMappingView::keysInMask(macro.keyMap).contains(own))
            return {L(QStringLiteral("宏功能")), macro.nameText()};

    const DefaultKeys defaults = defaultKeys(mode);
    const auto isThisKey = [&](int index) {
        const auto source = keyMapFromRaw(defaults[std::size_t(index)]);
        return source && PlinketXboxKeys::fromKeyMap(*source, mode) == type;
    };
    QString name = PlinketXboxKeys::layoutInfo(type, mode).title;
    for (const auto &[index, target] : changeKey.keys)
        if (isThisKey(index))
            if (const auto t = PlinketXboxKeys::fromKeyMap(target, mode))
                name = PlinketXboxKeys::layoutInfo(*t, mode).title;
    for (const auto &[index, direction] : changeKey.sticks)
        if (isThisKey(index))
            name = PlinketXboxKeys::layoutInfo(direction, mode).title;
    return {L(QStringLiteral("按键")), titleOrNone(name)};
}

void PlinketXboxMappingView::showKeyTip(PlinketXboxKeyType type, bool entered, PlinketButtonView *b)
{
    if (!entered) {
        if (currentShownButton == b) {
            ss->hide();
            currentShownButton = nullptr;
        }
        return;
    }
    if (!b)
        return;
    currentShownButton = b;
    const auto [up, down] = tipTexts(type);
    KeyCaption::showAbove(ss, b, up, down);
}

bool PlinketXboxMappingView::eventFilter(QObject *watched, QEvent *event)
{
    // The keyboard reaches a key as the pointer does: focus lights it and
    // shows its tooltip, Space or Enter opens the chooser.
    auto *b = qobject_cast<PlinketButtonView *>(watched);
    if (!b || !btnArrs.contains(b))
        return FunctionTabPage::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        m_scroll->ensureVisible(b);
        b->hoverEnter();
        break;
    case QEvent::FocusOut:
        b->hoverLeave();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            openKeyChooser(b->type());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return FunctionTabPage::eventFilter(watched, event);
}

PlinketChooseKeyView *PlinketXboxMappingView::openKeyChooser(PlinketXboxKeyType type)
{
    debugLog() << "Plinket mapping: key" << PlinketChooseKeyView::keyName(type);
    QWidget *host = parentWidget();
    if (!host)
        return nullptr;
    if (m_chooser)
        m_chooser->dismiss();
    ss->hide();
    currentShownButton = nullptr;
    auto *chooser = new PlinketChooseKeyView(type, host);
    QPointer<PlinketXboxMappingView> self(this);
    chooser->picked = [self, type](XK chosen) {
        if (self)
            self->applyChosenKey(chosen, type);
    };
    chooser->show();
    chooser->raise();
    chooser->setFocus(Qt::OtherFocusReason);
    m_chooser = chooser;
    return chooser;
}

void PlinketXboxMappingView::applyChosenKey(PlinketXboxKeyType chosen, PlinketXboxKeyType clicked)
{
    debugLog() << "选择 = " << PlinketChooseKeyView::keyName(chosen);
    const GamepadMode mode = platform();
    const auto index = mapKeyIndex(PlinketXboxKeys::layoutInfo(clicked, mode).keyMap, mode);
    if (!index) {
        debugLog() << "Plinket mapping: no key-map entry for" << PlinketChooseKeyView::keyName(clicked);
        return;
    }
    const auto stick = stickValue(chosen);
    const quint32 value = stick ? *stick : quint32(rawValue(PlinketXboxKeys::layoutInfo(chosen, mode).keyMap));
    debugLog() << "Plinket mapping: entry" << *index << "=" << QString::number(value, 16);
    writeValue(*index, value);
}

void PlinketXboxMappingView::writeValue(int index, quint32 value)
{
    const auto sends = PlinketXboxProfile::sendsToController();
    if (!sends) {
        // The controller's own profile with a slot it has no room for: the
        // edit is refused rather than kept apart from the controller.
        const QString error = PlinketXboxProfile::badSlotText();
        Hud::shared()->showToast(L(error), window());
        emit writeEnded(std::unexpected(error));
        return;
    }
    auto &entries = edited().mapKey.key;
    const quint32 previous = entries[std::size_t(index)];
    if (*sends && m_reading) {
        // The macro read holds the controller: the write follows it.
        entries[std::size_t(index)] = value;
        refreshChangedKeys();
        m_waiting.append({index, previous});
        return;
    }
    // The writer sets the entry, and puts back what the controller holds
    // when the write fails, also once this tab has gone.
    QPointer<PlinketXboxMappingView> self(this);
    writer().writeKeyMapEntry(index, value, [self, index, previous, value](const SlotFieldWriter::Result &r) {
        if (self)
            self->writeDone(index, previous, value, r);
    });
    if (self)
        refreshChangedKeys();
}

void PlinketXboxMappingView::writeDone(int index, quint32 previous, quint32 value, const SlotFieldWriter::Result &r)
{
    if (!r) {
        auto &entries = edited().mapKey.key;
        if (entries[std::size_t(index)] == value)
            entries[std::size_t(index)] = previous;
        // The write's session tells the failure.
        refreshChangedKeys();
    }
    emit writeEnded(r);
    if (!writer().isBusy())
        startRead();
}

void PlinketXboxMappingView::reloadModel()
{
    m_readWanted = true;
    startRead();
}

void PlinketXboxMappingView::startRead()
{
    if (!m_shown || !m_readWanted || m_reading || writer().isBusy())
        return; // the running read or write starts it when it ends
    m_readWanted = false;
    const RecordMacroFunRecord &model = edited().recordMacroFun;
    QList<RecordMacroContent> records;
    if (model.flag == recordTag)
        for (const RecordMacroContent &r : model.record)
            if (r.maxSteps != 0)
                records.append(r);
    const auto sends = PlinketXboxProfile::sendsToController();
    if (records.isEmpty() || !sends || !*sends) {
        // Nothing to read, or a profile kept on the computer: its own table
        // says which keys its macros are bound to.
        macroArrs = sends && !*sends ? records : QList<RecordMacroContent>{};
        applyHighlights();
        emit macrosShown();
        return;
    }
    m_reading = true;
    m_readingHold = m_readingNote->hold();
    // Every record's read goes to the controller this tab writes to as the
    // read is asked for, whatever card is shown while it goes on.
    m_macros->address(writer().device());
    QPointer<PlinketXboxMappingView> self(this);
    m_macros->readAll(records, [self, records](const ControllerMacroTransfer::WalkOutcome &outcome) {
        if (!self)
            return;
        self->m_reading = false;
        if (!outcome)
            ReadingNote::markFailed(self->m_readingHold);
        self->m_readingHold.reset();
        self->macroArrs.clear();
        if (outcome) {
            for (const ControllerMacro &m : outcome->macros)
                if (!m.steps.isEmpty())
                    self->macroArrs.append(m.record);
        } else {
            // The keys keep the macros the slot's bind table names.
            debugLog() << "Plinket mapping: macros not read:" << outcome.error();
            self->macroArrs = records;
        }
        // The changes chosen meanwhile go out now, in order; the entry holds
        // the latest value.
        const auto waiting = takeWaiting(self->m_waiting);
        for (const auto &[index, previous] : waiting) {
            const quint32 value = std::exchange(edited().mapKey.key[std::size_t(index)], previous);
            QPointer<PlinketXboxMappingView> view = self;
            const int i = index;
            const quint32 before = previous;
            self->writer().writeKeyMapEntry(i, value, [view, i, before, value](const SlotFieldWriter::Result &r) {
                if (view)
                    view->writeDone(i, before, value, r);
            });
        }
        self->applyHighlights();
        emit self->macrosShown();
        self->startRead();
    });
}

void PlinketXboxMappingView::tellReadFailed()
{
    // The read was the tab's own: once the user left the tab there is
    // nothing to tell.
    if (m_shown && isVisible())
        Hud::shared()->showToast(L(macrosNotReadText()), window());
}
