/*
 * Turns the stored key map and the macros read from the controller into highlighted key pictures,
 * and turns clicks on those pictures into remap writes. refreshFromModel() derives changeKey from
 * the record, and applyKeyStates() repaints from changeKey, macroArrs and side, so these three
 * must be current before it runs. A choice goes from showKeyChooser() through handleKeyChosen() to
 * remap(), whose result comes back in writeEnded(). Macro reads and remap writes take turns:
 * m_walking makes remaps queue in m_waitingRemaps, while a busy writer makes startWalk() leave
 * m_walkWanted set for whichever operation ends next.
 */
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/KeyColumnsLayout.h"

#include "kit/FocusRing.h"
#include "platform/Scheduler.h"

#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerChooseKeyView.h"
#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/TabScroll.h"
#include "gamepad/views/UnknownValueNote.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "kit/LineViews.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QKeyEvent>

#include <algorithm>
#include <QPointer>

namespace {

// A hidden placement answers false here and in isBack(), so callers have to rule it out
// themselves.
bool isLeft(KeyPlacement p) { return p == KeyPlacement::frontLeft || p == KeyPlacement::backLeft; }
bool isBack(KeyPlacement p) { return p == KeyPlacement::backLeft || p == KeyPlacement::backRight; }

// Takes the name by value, so the caller's string is left alone: "mapping_Share_Normal" gives
// "mapping_Share_".
QString stem(QString imageName) { return imageName.remove(QStringLiteral("Normal")); }

// The functions whose values are codes rather than button bits.
bool isCodeFunction(KeyMap k)
{
    using K = KeyMap;
    // Tested as a mask, such a code could share bits with real buttons and be taken for them,
    // which is why keysInMask() leaves these out. A new function whose value is a code has to be
    // added here.
    switch (k) {
    case K::K_N:
    case K::K_Share:
    case K::K_Logo:
    case K::K_KeyNull:
    case K::K_tempLeft:
    case K::K_tempRight:
    case K::K_Joy_Left_x:
    case K::K_Joy_Right_x:
    case K::K_Joy_Up_y:
    case K::K_Joy_Down_y:
        return true;
    default:
        return false;
    }
}

// Compares the low 32 bits, the width of a key-map entry, and returns the first match in
// allKeyMaps() order. A value that no function has gives nullopt, which changedKeys() skips.
std::optional<KeyMap> keyMapOf(quint32 value)
{
    for (KeyMap k : allKeyMaps())
        if (quint32(qint64(k)) == value)
            return k;
    return std::nullopt;
}

// Opens the chooser on Space or Enter over a focused key picture.
class KeyPress : public QObject
{
public:
    KeyPress(std::function<void()> press, QObject *parent) : QObject(parent), m_press(std::move(press)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_press();
                // Consumes the key, so that the picture and its parents do not act on it as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_press;
};

} // namespace

// The order matters: buildKeys() and both buttons must be done before refreshFromModel(), which
// uses them without null checks. Creation order also sets the stacking, since later siblings lie
// above earlier ones: controller picture, lines, key pictures, buttons.
ControllerMappingView::ControllerMappingView(MappingViewProfile profile, QWidget *parent)
    : FunctionTabPage(parent), frontBtn(nullptr), backBtn(nullptr), controllerImg(nullptr),
      m_profile(std::move(profile)), m_scroll(new TabScroll(this))
{
    setObjectName(QStringLiteral("mappingView"));
    m_unknownNote = UnknownValueNote::ofWriter([this]() -> SlotFieldWriter & { return writer(); },
                                               [] { return QList<ControllerField>{ControllerField::keyMap}; },
                                               [this] { refreshFromModel(); }, this);
    controllerImg = new KImageView(this);
    controllerImg->setObjectName(QStringLiteral("controllerImg"));
    // The large picture and the lines let mouse events through, so they never take a click meant
    // for the tab.
    controllerImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    buildKeys();

    frontBtn = new KTitleBackGroundButton(this);
    backBtn = new KTitleBackGroundButton(this);
    frontBtn->setObjectName(QStringLiteral("mappingFront"));
    backBtn->setObjectName(QStringLiteral("mappingBack"));
    QPointer<ControllerMappingView> self(this);
    frontBtn->clickHandle = [self] {
        if (self)
            self->switchSide(false);
    };
    backBtn->clickHandle = [self] {
        if (self)
            self->switchSide(true);
    };
    refreshFromModel();
    // The side buttons' titles follow the language (also where the page
    // keeps this tab over a language change).
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { applySide(); });
}

ControllerMappingView::~ControllerMappingView()
{
    if (m_waitingRemaps.isEmpty())
        return;
    // Remaps chosen during the macro walk are the controller's, not the
    // tab's: they go out once the walk this tab ran has ended with it.
    // The writer is the controller's this tab was for (taken now, not when
    // they go: the card shown then may be another's).
    const auto waiting = std::exchange(m_waitingRemaps, {});
    // Held weakly because the task runs later: if the writer has gone by then, the remaps are
    // dropped.
    const QPointer<SlotFieldWriter> writer(&ControllerWrites::writer(m_profile.fields));
    ControllerWriteSession *session = &ControllerWriteSession::shared();
    // Captures the writer and the list but not the tab, and is scheduled on the session, so it
    // outlives this destructor. The remaps go out in the order they were chosen.
    Scheduler::instance()->schedule(0, [writer, waiting] {
        for (const auto &[source, target] : waiting)
            if (writer)
                writer->remapKey(source, target);
    }, session);
}

// Read afresh on each call, so a platform change shows at the next refresh. Which keys have views,
// and on which side, was settled when buildKeys() ran.
GamepadMode ControllerMappingView::platform() const { return GamepadManager::shared().currentPlatform; }

bool ControllerMappingView::isSwitch() const { return platform() == GamepadMode::switchMode; }

// The hidden test is needed because isBack() is false for a hidden key: with side false (front
// shown), false == false would count it as a front key.
bool ControllerMappingView::onShownSide(KeyPlacement placement) const
{
    return placement != KeyPlacement::hidden && isBack(placement) == side;
}

// Works in two passes over the catalogue: the first makes an entry with a line for each key that
// is not hidden, the second adds the pictures to those entries. From then on a key without an
// entry in m_views is one that is not drawn.
void ControllerMappingView::buildKeys()
{
    const ControllerKeyCatalogue &keys = m_profile.keys();
    // Lines first, so that the pictures lie above them.
    for (int key = 0; key < keys.keyCount; ++key) {
        const KeyConfigInfo config = keys.keyConfig(key, platform());
        if (config.placement == KeyPlacement::hidden)
            continue;
        KeyViews views;
        views.placement = config.placement;
        views.line = new KLineView(this);
        views.line->setObjectName(QStringLiteral("KLineView_") + keys.keyName(key));
        views.line->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_views.insert(quint8(key), views);
    }
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        const quint8 key = it.key();
        KeyImageView *image = m_profile.makeKeyImage(key, false, this);
        image->setObjectName(QStringLiteral("mouseKeyView_") + keys.keyName(key));
        image->setAccessibleName(L(keys.keyConfig(key, platform()).title));
        image->setFocusPolicy(Qt::StrongFocus);
        Kit::addFocusRing(image);
        QPointer<ControllerMappingView> self(this);
        image->clickHandle = [self](quint8 k) {
            if (self)
                self->showKeyChooser(k);
        };
        // The filter is a child of the picture and goes with it. It gives keyboard users the same
        // chooser as a click.
        image->installEventFilter(new KeyPress(
            [self, key] {
                if (self)
                    self->showKeyChooser(key);
            },
            image));
        it->image = image;
    }
}

// value() returns a default KeyViews for an absent key, hence nullptr, and adds no entry to the
// map.
KeyImageView *ControllerMappingView::keyImage(quint8 key) const { return m_views.value(key).image; }

KLineView *ControllerMappingView::lineView(quint8 key) const { return m_views.value(key).line; }

void ControllerMappingView::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    layoutViews();
    if (m_unknownNote)
        m_unknownNote->refresh();
}

// Places the views of both sides, including those not visible at the moment, so switchSide() needs
// no new layout.
void ControllerMappingView::layoutViews()
{
    const KeyColumnsLayout layout(size(), width() / 2, m_profile.pictureSize, m_profile.pictureTop);
    controllerImg->setGeometry(layout.picture());
    frontBtn->setGeometry(layout.frontButton());
    backBtn->setGeometry(layout.backButton());
    const ControllerKeyCatalogue &keys = m_profile.keys();
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        const KeyConfigInfo config = keys.keyConfig(it.key(), platform());
        const bool left = isLeft(it->placement);
        it->image->setGeometry(layout.keyRect(config, left));
        layout.placeLine(it->line, config, left);
    }
    // Comes last, once the geometries above are set.
    m_scroll->laidOut();
}

// Sets pictures, visibility and button titles from side, but not the highlights. It also runs on a
// language change, which is why the titles are looked up again each time.
void ControllerMappingView::applySide()
{
    controllerImg->setImageName(m_profile.picture(side));
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        const bool shown = onShownSide(it->placement);
        it->image->setVisible(shown);
        it->line->setVisible(shown);
    }
    frontBtn->isSelec = !side;
    backBtn->isSelec = side;
    frontBtn->setTitle(L(QStringLiteral("正面")), 18, 5);
    backBtn->setTitle(L(QStringLiteral("背面")), 18, 5);
    frontBtn->setAccessibleName(L(QStringLiteral("正面")));
    backBtn->setAccessibleName(L(QStringLiteral("背面")));
    frontBtn->update();
    backBtn->update();
}

// The key states are worked out again because applyKeyStates() skips remapped keys on the side not
// shown: a remapped back key gets its highlight when the back comes up.
void ControllerMappingView::switchSide(bool back)
{
    side = back;
    applySide();
    applyKeyStates();
}

void ControllerMappingView::refreshFromModel()
{
    if (m_unknownNote)
        m_unknownNote->refresh();
    applySide();
    layoutViews();
    const auto &keyMap = m_profile.fields.keyMapEntries().key;
    // Must precede applyKeyStates(), which reads changeKey rather than the record.
    changeKey = changedKeys(QList<quint32>(keyMap.begin(), keyMap.end()), platform());
    applyKeyStates();
}

void ControllerMappingView::tabShown()
{
    // Set before reloadMacros(), because startWalk() does nothing while the tab is not shown.
    m_shown = true;
    refreshFromModel();
    reloadMacros();
}

// A running macro walk is not stopped. A walk still wanted stays noted in m_walkWanted and waits
// for the tab to be shown again.
void ControllerMappingView::tabHidden()
{
    m_shown = false;
    if (m_chooser)
        m_chooser->dismiss();
}

QList<std::pair<int, KeyMap>> ControllerMappingView::changedKeys(const QList<quint32> &keyMap,
                                                                 GamepadMode platform) const
{
    const auto defaults = m_profile.keys().defaultKeys(platform);
    QList<std::pair<int, KeyMap>> out;
    for (int i = 0; i < keyMap.size(); ++i) {
        const quint32 v = keyMap[i];
        // Entries beyond the default table have 0 as their default. With a table of 16 entries,
        // position 3 is compared with defaults[3], while position 20 counts as changed when it is
        // not 0.
        if (i < int(defaults.size()) ? v == defaults[std::size_t(i)] : v == 0)
            continue;
        const auto k = keyMapOf(v);
        if (k && !(m_profile.unchangedEntry && m_profile.unchangedEntry(i, *k)))
            out.append({i, *k});
    }
    return out;
}

// A function is listed when it shares at least one bit with the mask: 0x6 lists functions valued
// 0x2 and 0x4. A mask of 0 gives an empty list.
QList<KeyMap> ControllerMappingView::keysInMask(quint32 mask)
{
    QList<KeyMap> out;
    for (KeyMap k : allKeyMaps())
        if (!isCodeFunction(k) && (quint32(qint64(k)) & mask) != 0)
            out.append(k);
    return out;
}

// Rebuilds the states from scratch in three layers: normal, then remapped, then macro marks. The
// order decides who wins: a key both remapped and bound to a macro ends in the Macro state, though
// its line stays highlighted.
void ControllerMappingView::applyKeyStates()
{
    const ControllerKeyCatalogue &keys = m_profile.keys();
    const GamepadMode mode = platform();
    const bool s = isSwitch();
    // Normal first.
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        KeyImageView *image = it->image;
        image->isHighlighted = false;
        image->currentState = KeyImageView::Normal;
        image->baseImageName = stem(keys.keyConfig(it.key(), mode).imageName);
        image->updateImage();
        it->line->isHighlighted = false;
        it->line->update();
    }
    // Remapped keys show their new function.
    const auto defaults = keys.defaultKeys(mode);
    // Finds the key that stands for a function. On the Switch the screenshot function is answered
    // with the turbo key, where the profile has one; the loop below turns that into the star key
    // when it is the source.
    const auto keyFor = [&](KeyMap function) -> std::optional<int> {
        if (s && function == KeyMap::K_ScreenShot && m_profile.turboKey)
            return int(*m_profile.turboKey);
        return keys.keyProducing(function, mode);
    };
    for (const auto &[slot, target] : std::as_const(changeKey)) {
        if (slot < 0 || slot >= int(defaults.size()))
            continue;
        // A slot is a position in the key map, not a key number, so it is first turned into its
        // default function and then into the key producing that.
        const auto source = keyFor(KeyMap(qint64(defaults[std::size_t(slot)])));
        const auto targetKey = keyFor(target);
        if (!source || !targetKey)
            continue;
        int shown = *source;
        // Example with turboKey 20 and starKey 21 on the Switch: the slot whose default is
        // K_ScreenShot gives source 20, so the highlight goes to key 21, the star key.
        if (s && m_profile.turboKey && m_profile.starKey && shown == int(*m_profile.turboKey))
            shown = int(*m_profile.starKey);
        const auto views = m_views.constFind(quint8(shown));
        if (views == m_views.cend() || !onShownSide(views->placement))
            continue;
        views->image->isHighlighted = true;
        views->image->currentState = KeyImageView::Selected;
        views->line->isHighlighted = true;
        views->line->update();
        const bool star = s && m_profile.starKey && *targetKey == int(*m_profile.starKey);
        const QString name = star ? QStringLiteral("mapping_Share_Normal") : keys.keyConfig(*targetKey, mode).imageName;
        views->image->baseImageName = stem(name);
        views->image->updateImage();
    }
    // Macro marks: the n-th bound macro marks its keys with "mapping_m<n>".
    QList<quint32> masks;
    // Macros without a key are left out before numbering: with key masks 0, A and B, A gets mark 1
    // and B gets mark 2.
    for (const ControllerMacro &m : std::as_const(macroArrs))
        if (m.record.keyMap != 0)
            masks.append(m.record.keyMap);
    for (int i = 0; i < masks.size(); ++i) {
        for (KeyMap k : keysInMask(masks[i])) {
            for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
                // Compares the key's own function, not the one it is remapped to. There is no
                // early exit, so several keys with the same function are all marked.
                if (keys.keyConfig(it.key(), mode).keyMap != k)
                    continue;
                // The index is capped at 4: i = 0 gives mapping_m1, i = 4 gives mapping_m5, and i
                // = 7 gives mapping_m5 too.
                it->image->baseMacroImageName = QStringLiteral("mapping_m%1_Selection").arg(std::min(i, 4) + 1);
                it->image->currentState = KeyImageView::Macro;
                it->image->updateImage();
            }
        }
    }
}

void ControllerMappingView::reloadMacros()
{
    m_walkWanted = true;
    startWalk();
}

// May be called at any time: it starts a walk when one is wanted, the tab is shown, and neither a
// walk nor a write is running. Otherwise the wish stays in m_walkWanted for a later call.
void ControllerMappingView::startWalk()
{
    if (!m_shown || !m_walkWanted)
        return;
    if (m_walking || writer().isBusy())
        return; // the running walk or write starts it when it ends
    m_walkWanted = false;
    const RecordMacroFunRecord &model = m_profile.fields.record().recordMacroFun;
    QList<RecordMacroContent> records;
    // Without the expected flag the records are ignored and the profile counts as having no
    // macros. Records with maxSteps 0 are not read either.
    if (model.flag == macroRecordFlag)
        for (const RecordMacroContent &r : model.record)
            if (r.maxSteps != 0)
                records.append(r);
    // Nothing to read: old marks are cleared and macrosShown is still emitted, so listeners hear
    // of an end here as well.
    if (records.isEmpty()) {
        macroArrs.clear();
        applyKeyStates();
        emit macrosShown();
        return;
    }
    // Set before readAll() so that a remap chosen from here on is queued, and so that walkEnded()
    // is what clears it.
    m_walking = true;
    // Every record's read goes to the controller this tab writes to as the
    // walk is asked for, whatever card is shown while the walk goes on.
    m_macros.address(writer().device());
    QPointer<ControllerMappingView> self(this);
    m_macros.readAll(records, [self](const ControllerMacroTransfer::WalkOutcome &outcome) {
        if (self)
            self->walkEnded(outcome);
    });
}

void ControllerMappingView::walkEnded(const ControllerMacroTransfer::WalkOutcome &outcome)
{
    // Cleared first, otherwise remap() below would put the waiting remaps back into the queue.
    m_walking = false;
    // Also emptied when the walk failed, so the marks then disappear rather than show an earlier
    // read.
    macroArrs.clear();
    if (outcome) {
        for (const ControllerMacro &m : outcome->macros)
            if (!m.steps.isEmpty())
                macroArrs.append(m);
    } else {
        debugLog() << "mapping: macros not read:" << outcome.error();
    }
    const auto waiting = std::exchange(m_waitingRemaps, {});
    for (const auto &[source, target] : waiting)
        remap(source, target);
    // Follows the queued remaps, since each remap() updates changeKey without repainting.
    applyKeyStates();
    emit macrosShown();
    // Serves a reload asked for during the walk. If the remaps above keep the writer busy,
    // writeEnded() makes the next attempt.
    startWalk();
}

void ControllerMappingView::showKeyChooser(quint8 key)
{
    if (m_chooser)
        return;
    // Parented to the page when there is one, so the chooser can cover more than the tab.
    QWidget *over = parentWidget() ? parentWidget() : this;
    auto *chooser = new ControllerChooseKeyView(
        m_profile.chooserKeys(key, platform()), key,
        [this](quint8 k, QWidget *parent) { return m_profile.makeKeyImage(k, true, parent); },
        [this](quint8 k) { return m_profile.keys().keyName(k); }, over,
        m_profile.chooserLook ? m_profile.chooserLook(key) : ControllerChooseKeyLook());
    const KeyConfigInfo shown = m_profile.keys().keyConfig(key, platform());
    chooser->setChangedKeyCaption(ControllerChooseKeyView::keyCaption(shown.imageName, shown.title));
    QPointer<ControllerMappingView> self(this);
    chooser->clickHandle = [self, key](quint8 chosen) {
        if (self)
            self->handleKeyChosen(chosen, key);
    };
    // The QPointer becomes null when the chooser is destroyed, which lets the next one open.
    m_chooser = chooser;
    chooser->show();
    chooser->raise();
    chooser->setFocus(Qt::OtherFocusReason);
}

void ControllerMappingView::handleKeyChosen(quint8 chosen, quint8 clicked)
{
    const ControllerKeyCatalogue &keys = m_profile.keys();
    const GamepadMode mode = platform();
    const auto function = [&](quint8 key) { return keys.keyConfig(key, mode).keyMap; };
    debugLog() << "mapping: chosen" << keys.keyName(chosen) << "for" << keys.keyName(clicked);
    // Star key on the Switch: choosing the star key itself maps K_ScreenShot to K_ScreenShot, its
    // default; choosing the turbo key maps it to K_Turbo; another key gives that key's function.
    if (isSwitch() && m_profile.starKey && clicked == *m_profile.starKey) {
        // On the Switch the star key is the screenshot key; the turbo
        // function can take its place.
        KeyMap target = function(chosen);
        if (chosen == *m_profile.starKey)
            target = KeyMap::K_ScreenShot;
        else if (m_profile.turboKey && chosen == *m_profile.turboKey)
            target = KeyMap::K_Turbo;
        remap(KeyMap::K_ScreenShot, target);
    } else {
        remap(function(clicked), function(chosen));
    }
    // During a macro walk the remap is only queued and changeKey is unchanged, so the new picture
    // appears when walkEnded() repaints.
    applyKeyStates();
}

void ControllerMappingView::remap(KeyMap source, KeyMap target)
{
    if (m_walking) {
        // The walk holds the controller's transfer: the write follows it.
        m_waitingRemaps.append({source, target});
        return;
    }
    QPointer<ControllerMappingView> self(this);
    writer().remapKey(source, target, [self](const SlotFieldWriter::Result &result) {
        if (self)
            self->writeEnded(result);
    });
    // Read right after the request, without waiting for its result, so the choice shows at once.
    // Repainting is left to the caller; a failed write is undone through refreshFromModel() in
    // writeEnded().
    const auto &keyMap = m_profile.fields.keyMapEntries().key;
    changeKey = changedKeys(QList<quint32>(keyMap.begin(), keyMap.end()), platform());
}

void ControllerMappingView::writeEnded(const SlotFieldWriter::Result &result)
{
    if (!result) {
        debugLog() << "mapping: write failed:" << result.error();
        // The session tells the failure; the writer has put the record back
        // to what the controller holds.
        refreshFromModel();
    } else if (*result == SlotFieldWriter::Outcome::Saved) {
        // The controller's record changed: its macros are read again.
        m_walkWanted = true;
    }
    emit remapFinished(result);
    // With further writes still out, the walk is left to the last of them, so a series of remaps
    // leads to one new macro read.
    if (!writer().isBusy())
        startWalk();
}
