#include "keyboard/views/KeyboardLeftPanel.h"

#include "device/ChunkedTransfer.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardHeld.h"
#include "device/PavlinKBDevice.h"
#include "gamepad/views/UnknownValueNote.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyPanelWiring.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "macro/MacroTableView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWheelEvent>
#include <cmath>

KeyboardLeftPanel::KeyboardLeftPanel(DeviceHub *hub, QWidget *parent)
    : QWidget(parent)
    , titleLb(LightRows::makeTitleLabel(this))
    , createBtn(new KTitleButton(this))
    , slider(new SegmentedSlider(SegmentedSliderCell::fiveStep(), this))
    , firstBtn(new KSelectButton(this))
    , secondBtn(new KSelectButton(this))
    , sureBtn(new KTitleButton(this))
    , cancleBtn(new KTitleButton(this))
    , selectTb(new SelectTableView(this))
    , popTb(new PopTableView(this))
    , macroTb(new MacroTableView(this))
    , enableCheck(nullptr)
    , m_hub(hub ? hub : DeviceHub::shared())
{
    setObjectName(QStringLiteral("keyboardLeftPanel"));
    enableCheck = new KeyboardEnableCheck(m_hub, this);
    KeyPanelRules::wireControls(this, macroTb, &KeyboardLeftPanel::openCategoryList, &KeyboardLeftPanel::openValueList,
                                &KeyboardLeftPanel::handleListChoice, &KeyboardLeftPanel::handleMacroRowClick);
    slider->setAccessibleName(QStringLiteral("volumeLevel"));
    m_volumeNote = new UnknownValueNote(
        [self = QPointer<KeyboardLeftPanel>(this)] {
            return self && self->functionType == FunctionType::volume && self->m_volumeUnknown;
        },
        [self = QPointer<KeyboardLeftPanel>(this)](std::function<void()> ended) {
            if (!self)
                return ended();
            self->readVolumeAgain(ended);
        },
        this);
    m_volumeNote->setTextKey(QStringLiteral("键盘没有应答，无法得知此设置的值"));
    m_macroNote = new UnknownValueNote(
        [self = QPointer<KeyboardLeftPanel>(this)] {
            return self && self->functionType == FunctionType::macro && self->m_macroUnknown;
        },
        [self = QPointer<KeyboardLeftPanel>(this)](std::function<void()> ended) {
            if (!self)
                return ended();
            self->readMacrosAgain([ended](bool) { ended(); });
        },
        this);
    m_macroNote->setTextKey(QStringLiteral("键盘没有应答，无法得知此按键的宏"));
    m_pop = popTb;
    macroTb->type = MacroDeviceType::PavlinKb;
    QPointer<KeyboardLeftPanel> self(this);
    slider->setRange(1, 5);
    slider->setContinuous(false);
    slider->onValueChanged = [self](double v) {
        if (self)
            self->sliderValueChangeWithSlider(int(std::lround(v)));
    };
    // One outside-click filter for the panel's two pop-up lists.
    qApp->installEventFilter(this);
    reloadForFunctionType();
}

KeyboardLeftPanel::~KeyboardLeftPanel()
{
    qApp->removeEventFilter(this);
    if (m_pop && m_pop->parent() != this)
        delete m_pop.data();
}

void KeyboardLeftPanel::hideAllChildren()
{
    KeyPanelRules::hideControls(titleLb, createBtn, firstBtn, secondBtn, sureBtn, cancleBtn, selectTb, macroTb, m_pop);
    slider->hide();
    m_volumeNote->hide();
    m_macroNote->hide();
}

void KeyboardLeftPanel::reloadForFunctionType()
{
    hideAllChildren();
    switch (functionType) {
    case FunctionType::key:
    case FunctionType::application:
        buildKeyPanel();
        break;
    case FunctionType::macro:
        buildMacroPanel();
        break;
    case FunctionType::volume:
        buildVolumePanel();
        break;
    default:
        break;
    }
    layoutPanel();
    installHandlers();
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    enableCheck->holdOff();
}

void KeyboardLeftPanel::installHandlers() { KeyPanelRules::installHandlers(this); }

void KeyboardLeftPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installHandlers();
}

void KeyboardLeftPanel::resizeEvent(QResizeEvent *) { layoutPanel(); }

void KeyboardLeftPanel::layoutPanel()
{
    KeyPanelRules::layoutControls(size(), titleLb, firstBtn, secondBtn, createBtn, macroTb);
    layoutSaveAndCancel();
    // Volume panel: the numbers stand under the bar.
    slider->setGeometry(0, 50, width(), 45);
}

void KeyboardLeftPanel::layoutSaveAndCancel()
{
    KeyPanelRules::placeSaveAndCancel(secondBtn->isHidden() ? firstBtn : secondBtn, sureBtn, cancleBtn);
}

bool KeyboardLeftPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Esc closes an open list or menu first.
    if (KeyPanelRules::closeListsOn(watched, event, selectTb, m_pop))
        return true;
    return QWidget::eventFilter(watched, event);
}

PavlinKBDevice *KeyboardLeftPanel::keyboardDevice() const
{
    PavlinKBDevice *device = m_hub ? m_hub->connectedPavlinKBDevice.get() : nullptr;
    return device && !device->isRemoved() ? device : nullptr;
}

void KeyboardLeftPanel::tell(const QString &key)
{
    emit userTold(KeyPanelRules::toast(window(), key));
}

void KeyboardLeftPanel::showDeleteAlert(std::function<void(bool)> completion)
{
    KeyPanelRules::askDelete(window(), std::move(completion));
}

// --- Volume -------------------------------------------------------------------

void KeyboardLeftPanel::buildVolumePanel()
{
    // The keyboard's own level is not asked for here: the profile read with
    // the page carries it (volumeLv), and a reported level arrives through
    // the hub's handlerGetVoice.
    titleLb->setText(L(QStringLiteral("调整音量等级")));
    titleLb->show();
    slider->show();
    if (m_hub) {
        QPointer<KeyboardLeftPanel> self(this);
        m_hub->handlerGetVoice = [self](int level) {
            if (self)
                self->showVolumeLevel(level);
        };
    }
    // A level still on its way (the panel built again meanwhile: a language
    // switch) shows as the user asked for it; its answer decides.
    const KSaveKeyData &data = KSaveKeyData::shared();
    const KeyboardRequest *out = KeyboardRequest::ofHub(m_hub, QStringLiteral("keyboardVolume"));
    const bool asked = out && out->isWaiting() && data.isNeedSync;
    showVolumeLevel(
        qMin<int>(asked ? data.currentPavlinKbConfig.volumeLv : KeyboardHeld::shownProfile(m_hub).volumeLv, 5));
    m_volumeNote->refresh();
}

void KeyboardLeftPanel::showVolumeLevel(int level)
{
    slider->setIntegerValue(qBound(1, level, 5));
    slider->update();
}

void KeyboardLeftPanel::sliderValueChangeWithSlider(int level)
{
    const int n = qBound(1, level, 5);
    slider->setIntegerValue(n);
    KData::shared().voice = QString::number(n);
    KSaveKeyData::shared().currentPavlinKbConfig.volumeLv = quint8(n);
    KeyboardRequest *request = KeyboardRequest::ofHub(m_hub, QStringLiteral("keyboardVolume"));
    if (!KSaveKeyData::shared().isNeedSync || !keyboardDevice() || !request)
        return;
    PavlinHeader h = PavlinHeader::command(PavlinCmd::KEYBOARD_WRITE_DATA_CMD);
    h.len = 1;
    h.offset = volumeOffset;
    // The level the keyboard holds is the profile read from it; it changes
    // once the keyboard has taken the new one. A refusal puts the slider
    // back to it and says so. Silence leaves the outcome unknown: the level
    // is read back from the keyboard, and the slider shows what it holds
    // (the user told only when that is not the level asked for, or that
    // read is not answered either: then the level is unknown).
    // The write, and that read, go out in one turn of the keyboard (its
    // answer slots and its line): after what is out on it, of any family,
    // and before what is asked after them.
    QPointer<KeyboardLeftPanel> self(this);
    const KeyboardTarget keyboard = KeyboardTarget::connectedOn(m_hub);
    const std::function<bool()> own = ownProfileEdited(m_hub);
    QPointer<DeviceHub> hub(m_hub);
    const QByteArray packet = h.toBytes() + QByteArray(1, char(n));
    request->runInTurn(keyboard, [self, hub, keyboard, own, n, packet](quint64 ask, const TurnQueue::End &end) {
        KeyboardRequest *write = KeyboardRequest::ofHub(hub, QStringLiteral("keyboardVolume"));
        const VolumeEnd ended{.ask = ask, .end = end};
        const bool sent = write && write->send(keyboard, packet, [self, hub, keyboard, own, n, ended](const KeyboardRequest::Result &r) {
            if (r)
                return volumeHeld(self, keyboard, own, n, n, ended);
            if (r.error() == ChunkedTransfer::noAnswerText())
                return readVolumeBack(hub, keyboard, self, own, n, ended);
            volumeHeld(self, keyboard, own, KeyboardHeld::recordOf(keyboard.device()).volumeLv, n, ended);
        });
        // Its keyboard gone while it waited: nothing goes to another, and
        // the slider goes back as when it goes while the write is out.
        if (!sent)
            volumeHeld(self, keyboard, own, KeyboardHeld::recordOf(keyboard.device()).volumeLv, n, ended);
    });
}

std::function<bool()> KeyboardLeftPanel::ownProfileEdited(DeviceHub *hub)
{
    // Once another keyboard is shown, or a stored profile is edited in its
    // place, that profile is another's.
    return KeyAfterSave::ownProfileEdited(hub);
}

void KeyboardLeftPanel::readVolumeBack(DeviceHub *hub, const KeyboardTarget &keyboard,
                                       const QPointer<KeyboardLeftPanel> &panel, const std::function<bool()> &ownEdited,
                                       int asked, const VolumeEnd &ended)
{
    // In the write's turn: nothing else goes out on the keyboard between
    // the write and this read.
    KeyboardRequest *read = KeyboardRequest::ofHub(hub, QStringLiteral("keyboardVolumeRead"));
    PavlinHeader h = PavlinHeader::command(PavlinCmd::KEYBOARD_READ_DATA_CMD);
    h.len = 1;
    h.offset = volumeOffset;
    const auto unknown = [panel, keyboard, ownEdited, asked, ended] {
        // Not answered either: the level the keyboard was last known to
        // hold, marked unknown.
        volumeHeld(panel, keyboard, ownEdited, KeyboardHeld::recordOf(keyboard.device()).volumeLv, asked, ended, true);
    };
    const bool sent = read && read->send(keyboard, h.toBytes(), [unknown, panel, keyboard, ownEdited, asked, ended](const KeyboardRequest::Result &r) {
        if (!r || r->isEmpty())
            return unknown();
        volumeHeld(panel, keyboard, ownEdited, quint8(r->at(0)), asked, ended);
    });
    if (!sent)
        unknown();
}

void KeyboardLeftPanel::volumeHeld(const QPointer<KeyboardLeftPanel> &panel, const KeyboardTarget &keyboard,
                                   const std::function<bool()> &ownEdited, int held, int asked, const VolumeEnd &ended,
                                   bool unanswered)
{
    // The write's turn ends once its outcome is shown; what waits for the
    // keyboard goes then.
    const auto endTurn = qScopeGuard([&ended, held, asked, unanswered] {
        if (ended.end)
            ended.end(held == asked && !unanswered, {});
    });
    // The record of the keyboard the level went to (none once it has gone).
    if (PavlinKBDevice *device = keyboard.device(); device && !unanswered)
        KeyboardHeld::recordOf(device).volumeLv = quint8(held);
    if (ownEdited && ownEdited())
        KSaveKeyData::shared().currentPavlinKbConfig.volumeLv = quint8(held);
    // A level asked for since decides what the slider shows.
    const KeyboardRequest *later = KeyboardRequest::ofHub(panel ? panel->m_hub.data() : nullptr,
                                                          QStringLiteral("keyboardVolume"));
    const bool superseded = later && later->lastAsked() > ended.ask;
    if (panel && !superseded)
        panel->setVolumeUnknown(unanswered);
    if (held == asked && !unanswered)
        return;
    const QString told = unanswered ? volumeUnansweredText() : volumeFailedText();
    // The level was the keyboard's once asked: a failure that comes after
    // the panel went is told on the page shown.
    if (!panel) {
        Hud::shared()->showToast(L(told), nullptr);
        return;
    }
    if (!superseded)
        panel->showVolumeLevel(held);
    panel->tell(told);
}

void KeyboardLeftPanel::setVolumeUnknown(bool unknown)
{
    m_volumeUnknown = unknown;
    if (m_volumeNote)
        m_volumeNote->refresh();
}

void KeyboardLeftPanel::readVolumeAgain(const std::function<void()> &ended)
{
    KeyboardRequest *read = KeyboardRequest::ofHub(m_hub, QStringLiteral("keyboardVolumeRead"));
    const KeyboardRequest *write = KeyboardRequest::ofHub(m_hub, QStringLiteral("keyboardVolume"));
    // A level still on its way, or read, decides by its own end.
    if (!read || read->isWaiting() || (write && write->isWaiting()) || !keyboardDevice())
        return ended();
    PavlinHeader h = PavlinHeader::command(PavlinCmd::KEYBOARD_READ_DATA_CMD);
    h.len = 1;
    h.offset = volumeOffset;
    QPointer<KeyboardLeftPanel> self(this);
    QPointer<DeviceHub> hub(m_hub);
    const KeyboardTarget keyboard = KeyboardTarget::connectedOn(m_hub);
    const std::function<bool()> own = ownProfileEdited(m_hub);
    const QByteArray packet = h.toBytes();
    // In a turn of the keyboard, as its write is.
    read->runInTurn(keyboard, [self, hub, keyboard, own, ended, packet](quint64, const TurnQueue::End &end) {
        KeyboardRequest *again = KeyboardRequest::ofHub(hub, QStringLiteral("keyboardVolumeRead"));
        const bool sent = again && again->send(keyboard, packet, [self, hub, keyboard, own, ended, end](const KeyboardRequest::Result &r) {
            const KeyboardRequest *write = KeyboardRequest::ofHub(hub, QStringLiteral("keyboardVolume"));
            // A level asked for while this read was out is newer than its answer.
            if (r && !r->isEmpty() && !(write && write->isWaiting())) {
                const int held = quint8(r->at(0));
                if (PavlinKBDevice *device = keyboard.device())
                    KeyboardHeld::recordOf(device).volumeLv = quint8(held);
                if (own())
                    KSaveKeyData::shared().currentPavlinKbConfig.volumeLv = quint8(held);
                if (self) {
                    self->showVolumeLevel(held);
                    self->setVolumeUnknown(false);
                }
            } else if (!r && self) {
                self->tell(volumeUnansweredText());
            }
            ended();
            end(bool(r), {});
        });
        if (!sent) {
            ended();
            end(false, {});
        }
    });
}
