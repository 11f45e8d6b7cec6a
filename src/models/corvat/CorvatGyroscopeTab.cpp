#include "models/corvat/CorvatGyroscopeTab.h"

#include "models/corvat/CorvatChooseKeyView.h"
#include "models/corvat/CorvatConfigManager.h"
#include "models/corvat/CorvatMacroTab.h"
#include "models/corvat/CorvatPinnedLink.h"

#include "device/GamepadCustomCommand.h"
#include "device/GamepadHeader.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KData.h"
#include "gamepad/ControllerFieldWriter.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/views/ControllerWrites.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/UnknownValueNote.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/SlotFieldWriter.h"
#include "device/GamepadManager.h"
#include "kit/Hud.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "kit/SelectTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPanelWidth = 300;
constexpr int kPanelHeight = 250;
constexpr int kPanelTop = 70;
constexpr int kPanelLeastTop = 20;
constexpr int kPanelBottom = 8;
constexpr int kPanelGap = 42;
constexpr int kInset = 24;
constexpr int kGyroscopeRowHeight = 68;

QWidget *makePanel(QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("#%1 { background: #232323; border-radius: 8px; }").arg(name));
    return w;
}

const QString kUnsetKey = QStringLiteral("请选择");
const QStringList kMappingKeys = {QStringLiteral("关闭"), QStringLiteral("右摇杆"), QStringLiteral("左摇杆")};
const QStringList kTriggerModeKeys = {QStringLiteral("按住启用"), QStringLiteral("按下启用，再次按下关闭")};

} // namespace

// The tab's writer, kept by the write session: its writes go to the
// controller the tab was built for, whatever card is on show when they are
// sent (the save follows the field write after a wait).
ControllerFieldWriter *CorvatGyroscopeTab::motionWriter(const std::shared_ptr<GamepadDevice> &controller)
{
    auto *link = new CorvatPinnedLink(controller);
    auto *writer = new ControllerFieldWriter(link, &ControllerWriteSession::shared());
    link->setParent(writer);
    return writer;
}

std::shared_ptr<GamepadDevice> CorvatGyroscopeTab::shownController()
{
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> shown = hub ? hub->connectedGamepadDevice : nullptr;
    return shown && !shown->isRemoved() ? shown : nullptr;
}

CorvatGyroscopeTab::GyroPageProfile CorvatGyroscopeTab::asked() const
{
    GyroPageProfile p = m_profile;
    p.device = m_controller;
    p.addressed = m_hasController;
    p.to = m_askedTo;
    return p;
}

bool CorvatGyroscopeTab::GyroPageProfile::holdsRecord() const
{
    return !owner || owner().holds(device.lock(), to.slot());
}

void CorvatGyroscopeTab::GyroPageProfile::intoRecord(const SixAxisParamsRecord &r) const
{
    if (holdsRecord())
        record() = r;
}

CorvatGyroscopeTab::GyroPageProfile CorvatGyroscopeTab::GyroPageProfile::corvat()
{
    GyroPageProfile p;
    p.record = []() -> SixAxisParamsRecord & { return CorvatConfigData::shared().currentCorvatConfig.sixaxis; };
    p.owner = []() -> EditedSlotOwner & { return CorvatConfigData::shared().currentOwner; };
    p.fieldOffset = [](int slot) { return CorvatConfigManager::fieldOffset(ConfigBlockField::sixaxis, slot); };
    return p;
}

CorvatGyroscopeTab::CorvatGyroscopeTab(QWidget *parent) : CorvatGyroscopeTab(GyroPageProfile::corvat(), parent) {}

CorvatGyroscopeTab::CorvatGyroscopeTab(const GyroPageProfile &profile, QWidget *parent)
    : FunctionTabPage(parent), m_profile(profile), m_controller(shownController()),
      m_hasController(!m_controller.expired()), m_writer(motionWriter(m_controller.lock()))
{
    buildUI();
    relabel();
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { relabel(); });
    m_unknownNote = new UnknownValueNote([this] { return m_unknown; },
                                         [this](std::function<void()> ended) { readAgain(std::move(ended)); }, this);
    load();
}

CorvatGyroscopeTab::~CorvatGyroscopeTab()
{
    qApp->removeEventFilter(this);
    if (m_pendingTask)
        Scheduler::instance()->cancel(m_pendingTask);
    if (!m_writer)
        return;
    // A change still to be written is the controller's: it goes now, or
    // after the writes that are out; the last write to end lets the
    // writer go.
    if (m_dirty && syncing()) {
        runLeftWrite(m_writer, asked(), m_sixAxis, m_writesOut);
        return;
    }
    if (*m_writesOut == 0)
        m_writer->deleteLater();
}

// ---- Building ----

void CorvatGyroscopeTab::buildUI()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    m_leftView = makePanel(this, QStringLiteral("gyroMappingPanel"));
    m_centerView = makePanel(this, QStringLiteral("gyroActivationPanel"));
    m_rightView = makePanel(this, QStringLiteral("gyroTuningPanel"));

    m_effectView = new LightTextAndSelectView(m_leftView);
    m_effectView->selectBtn->clickHandle = [this] { openMappingList(); };

    m_openWayView = new LightTextAndSelectView(m_centerView);
    m_openWayView->selectBtn->clickHandle = [this] { openTriggerModeList(); };

    m_openLb = LightRows::makeLeftRowLabel(m_centerView);
    m_keyBtn = new CorvatCustomImageView(quint8(CorvatKeyType::Key_N), false, m_centerView);
    m_keyBtn->setObjectName(QStringLiteral("gyroKeyPicture"));
    m_keyBtn->setFocusPolicy(Qt::StrongFocus);
    m_keyBtn->installEventFilter(this);
    m_keyBtn->clickHandle = [this](quint8) { openKeyPicker(); };

    m_sensitivityView = new LightTextAndSliderView(m_rightView);
    m_sensitivityView->rightLb->setText(QStringLiteral("100"));
    m_sensitivityView->kSlider->setRange(0, 1);
    // The slider stands at a tenth of the sensitivity: an arrow key is one
    // level.
    m_sensitivityView->kSlider->keyStep = 0.1;
    m_sensitivityView->kSlider->onValueChanged = [this](double v) { setSensitivity(v); };
    m_deadView = new LightTextAndSliderView(m_rightView);
    m_deadView->rightLb->setText(QStringLiteral("0"));
    m_deadView->kSlider->setRange(0, 1);
    m_deadView->kSlider->onValueChanged = [this](double v) { setDeadZone(v); };

    m_mappingList = new SelectTableView(m_leftView);
    m_mappingList->hide();
    m_mappingList->clickHandle = [this](int i) { chooseMapping(i); };
    m_triggerModeList = new SelectTableView(m_centerView);
    m_triggerModeList->hide();
    m_triggerModeList->clickHandle = [this](int i) { chooseTriggerMode(i); };

    setTabOrder(m_effectView->selectBtn, m_openWayView->selectBtn);
    setTabOrder(m_openWayView->selectBtn, m_keyBtn);
    setTabOrder(m_keyBtn, m_sensitivityView->kSlider);
    setTabOrder(m_sensitivityView->kSlider, m_deadView->kSlider);

    // The three panels side by side, as high as the least gap above them
    // leaves.
    setMinimumSize(3 * kPanelWidth + 2 * kPanelGap, kPanelLeastTop + kPanelHeight + kPanelBottom);
    layoutPanels();
}

void CorvatGyroscopeTab::relabel()
{
    m_mappingModes.clear();
    for (const QString &key : kMappingKeys)
        m_mappingModes << L(key);
    m_triggerModes.clear();
    for (const QString &key : kTriggerModeKeys)
        m_triggerModes << L(key);
    m_effectView->leftLb->setText(L(QStringLiteral("映射")));
    m_effectView->selectBtn->setAccessibleName(L(QStringLiteral("映射")));
    m_openWayView->leftLb->setText(L(QStringLiteral("开启方式")));
    m_openWayView->selectBtn->setAccessibleName(L(QStringLiteral("开启方式")));
    m_openLb->setText(L(QStringLiteral("开启按键")));
    m_keyBtn->setAccessibleName(L(QStringLiteral("开启按键")));
    m_sensitivityView->leftLb->setText(L(QStringLiteral("Vexley灵敏度")));
    m_sensitivityView->kSlider->setAccessibleName(L(QStringLiteral("Vexley灵敏度")));
    m_deadView->leftLb->setText(L(QStringLiteral("死区补偿")));
    m_deadView->kSlider->setAccessibleName(L(QStringLiteral("死区补偿")));
    showMappingTitle(m_mappingTitle);
    showTriggerModeTitle(m_triggerModeTitle);
    if (m_mappingList->isVisible())
        openMappingList();
    else if (m_triggerModeList->isVisible())
        openTriggerModeList();
}

void CorvatGyroscopeTab::showMappingTitle(const QString &key)
{
    m_mappingTitle = key;
    mappingButton()->setTitleAndImage(QStringLiteral("PullDown"), L(key), false);
}

void CorvatGyroscopeTab::showTriggerModeTitle(const QString &key)
{
    m_triggerModeTitle = key;
    triggerModeButton()->setTitleAndImage(QStringLiteral("PullDown"), L(key), false);
}

void CorvatGyroscopeTab::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    layoutPanels();
}

void CorvatGyroscopeTab::layoutPanels()
{
    // The panels stand 70 below the top, closer on a short page.
    const int top = std::clamp(height() - kPanelHeight - kPanelBottom, kPanelLeastTop, kPanelTop);
    const QRect center((width() - kPanelWidth) / 2, top, kPanelWidth, kPanelHeight);
    m_centerView->setGeometry(center);
    m_leftView->setGeometry(center.left() - kPanelGap - kPanelWidth, top, kPanelWidth, kPanelHeight);
    m_rightView->setGeometry(center.right() + 1 + kPanelGap, top, kPanelWidth, kPanelHeight);
    const int rowWidth = kPanelWidth - 2 * kInset;
    m_effectView->setGeometry(kInset, kInset, rowWidth, kGyroscopeRowHeight);
    m_openWayView->setGeometry(kInset, kInset, rowWidth, kGyroscopeRowHeight);
    m_sensitivityView->setGeometry(kInset, kInset, rowWidth, kGyroscopeRowHeight);
    m_deadView->setGeometry(kInset, kInset + kGyroscopeRowHeight + 30, rowWidth, kGyroscopeRowHeight);
    m_openLb->setGeometry(kInset, kInset + kGyroscopeRowHeight + 15, rowWidth, 20);
    m_keyBtn->setGeometry((kPanelWidth - 80) / 2, m_openLb->geometry().bottom() + 1 + 10, 80, 80);
    m_mappingList->setGeometry(kInset, kInset + kGyroscopeRowHeight + 5, rowWidth, 126);
    m_triggerModeList->setGeometry(kInset, kInset + kGyroscopeRowHeight + 5, rowWidth, 84);
}

KSelectButton *CorvatGyroscopeTab::mappingButton() const { return m_effectView->selectBtn; }
KSelectButton *CorvatGyroscopeTab::triggerModeButton() const { return m_openWayView->selectBtn; }

// ---- Loading ----

void CorvatGyroscopeTab::tabShown()
{
    KSaveKeyData::shared().isStopDealKey = false;
    load();
}

void CorvatGyroscopeTab::tabHidden() { closeLists(); }

void CorvatGyroscopeTab::refreshFromModel() { load(); }

void CorvatGyroscopeTab::load()
{
    // A write under way, or one still to come, carries the page's edits:
    // they are not replaced by the record in memory.
    if (isWriting() || m_dirty)
        return showRecord();
    m_sixAxis = m_profile.record();
    m_leftView->show();
    m_centerView->show();
    m_rightView->show();
    showRecord();
    const auto key = keyOfBit(m_sixAxis.keysMap);
    if (!key)
        return;
    if (m_sixAxis.flag != activeFlag) {
        m_sixAxis.mappingType = 0;
        showMappingTitle(kMappingKeys.at(0));
        m_centerView->hide();
        m_rightView->hide();
    }
    showKey(key);
}

void CorvatGyroscopeTab::showRecord()
{
    m_sensitivityView->kSlider->setDoubleValue(m_sixAxis.sensitivity / 10.0);
    m_deadView->kSlider->setDoubleValue(m_sixAxis.deadCompensate / 100.0);
    m_sensitivityView->rightLb->setText(QString::number(m_sixAxis.sensitivity));
    m_deadView->rightLb->setText(QString::number(m_sixAxis.deadCompensate));
    showMappingTitle(mappingTitleOf(m_sixAxis));
    const quint8 way = m_sixAxis.triggerMode;
    showTriggerModeTitle(way == 1 || way == 2 ? kTriggerModeKeys.at(way - 1) : kUnsetKey);
}

QString CorvatGyroscopeTab::mappingTitleOf(const SixAxisParamsRecord &record)
{
    // A stick is named; a record whose flag is off (with a known key) is
    // off, and its activation and key panels are hidden; anything else,
    // the flag set with nothing mapped included (as the SGassin leaves the
    // factory), asks to choose, its panels shown.
    if (record.mappingType == 1 || record.mappingType == 2)
        return kMappingKeys.at(record.mappingType);
    if (record.flag != activeFlag && keyOfBit(record.keysMap))
        return kMappingKeys.at(0);
    return kUnsetKey;
}

void CorvatGyroscopeTab::showKey(std::optional<CorvatKeyType> key)
{
    QString image = key ? CorvatKeys::keyConfig(*key).imageName : QString();
    if (image.isEmpty())
        image = QStringLiteral("mapping_Null_Normal");
    m_keyBtn->baseImageName = image.remove(QStringLiteral("Normal"));
    m_keyBtn->setToolTip(key ? CorvatKeys::keyConfig(*key).title : QString());
    m_keyBtn->updateImage();
}

quint8 CorvatGyroscopeTab::sensitivityValue(double v) { return quint8(std::clamp(int(v * 9 + 1), 1, 10)); }

quint8 CorvatGyroscopeTab::deadZoneValue(double v) { return quint8(std::clamp(int(v * 99 + 1), 1, 100)); }

quint32 CorvatGyroscopeTab::keyBit(CorvatKeyType key) { return quint32(rawValue(CorvatMacroTab::keyFunction(key))); }

std::optional<CorvatKeyType> CorvatGyroscopeTab::keyOfBit(quint32 bits)
{
    for (CorvatKeyType k : CorvatKeys::allKeys())
        if (keyBit(k) == bits)
            return k;
    return std::nullopt;
}

// ---- Choices ----

void CorvatGyroscopeTab::openMappingList()
{
    closeLists();
    m_mappingList->datas = m_mappingModes;
    const quint8 mapping = m_sixAxis.mappingType;
    m_mappingList->currentValue = mapping <= 2 ? m_mappingModes.at(mapping) : QString();
    m_mappingList->reloadData();
    m_mappingList->show();
    m_mappingList->raise();
    qApp->installEventFilter(this);
}

void CorvatGyroscopeTab::openTriggerModeList()
{
    closeLists();
    m_triggerModeList->datas = m_triggerModes;
    const quint8 way = m_sixAxis.triggerMode;
    m_triggerModeList->currentValue = way == 1 || way == 2 ? m_triggerModes.at(way - 1) : QString();
    m_triggerModeList->reloadData();
    m_triggerModeList->show();
    m_triggerModeList->raise();
    qApp->installEventFilter(this);
}

void CorvatGyroscopeTab::closeLists()
{
    qApp->removeEventFilter(this);
    m_mappingList->hide();
    m_triggerModeList->hide();
}

bool CorvatGyroscopeTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyBtn && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            openKeyPicker();
            return true;
        }
    }
    const bool open = m_mappingList->isVisible() || m_triggerModeList->isVisible();
    if (open && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        closeLists();
        return true;
    }
    if (open && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)) {
        // A press or a wheel turn outside the lists and the two panels that
        // hold them closes the lists; the event goes on.
        const QPoint global = event->type() == QEvent::MouseButtonPress
                                  ? static_cast<QMouseEvent *>(event)->globalPosition().toPoint()
                                  : static_cast<QWheelEvent *>(event)->globalPosition().toPoint();
        bool inside = false;
        for (QWidget *w : {static_cast<QWidget *>(m_mappingList), m_leftView, m_centerView})
            if (w->isVisible() && w->rect().contains(w->mapFromGlobal(global)))
                inside = true;
        if (!inside)
            closeLists();
    }
    return FunctionTabPage::eventFilter(watched, event);
}

void CorvatGyroscopeTab::chooseMapping(int index)
{
    closeLists();
    if (index < 0 || index > 2)
        return;
    showMappingTitle(kMappingKeys.at(index));
    m_sixAxis.mappingType = quint8(index);
    m_sixAxis.flag = index == 0 ? 0 : activeFlag;
    m_centerView->setVisible(index != 0);
    m_rightView->setVisible(index != 0);
    changed();
}

void CorvatGyroscopeTab::chooseTriggerMode(int index)
{
    closeLists();
    if (index < 0 || index > 1)
        return;
    showTriggerModeTitle(kTriggerModeKeys.at(index));
    m_sixAxis.triggerMode = quint8(index + 1);
    changed();
}

void CorvatGyroscopeTab::openKeyPicker()
{
    if (m_picker)
        return;
    QWidget *host = window();
    auto *picker = new CorvatChooseKeyView(CorvatKeyType::Key_N, false, host);
    m_picker = picker;
    QPointer<CorvatGyroscopeTab> self(this);
    picker->clickHandle = [self](CorvatKeyType key) {
        if (self)
            self->chooseKey(key);
    };
    picker->setGeometry(host->rect());
    picker->show();
    picker->raise();
}

void CorvatGyroscopeTab::chooseKey(CorvatKeyType key)
{
    debugLog() << "motion key" << CorvatKeys::caseName(key);
    showKey(key);
    m_sixAxis.keysMap = keyBit(key);
    changed();
}

void CorvatGyroscopeTab::setSensitivity(double v)
{
    m_sixAxis.sensitivity = sensitivityValue(v);
    m_sensitivityView->rightLb->setText(QString::number(m_sixAxis.sensitivity));
    changed();
}

void CorvatGyroscopeTab::setDeadZone(double v)
{
    m_sixAxis.deadCompensate = deadZoneValue(v);
    m_deadView->rightLb->setText(QString::number(m_sixAxis.deadCompensate));
    changed();
}

// ---- Writing ----

bool CorvatGyroscopeTab::syncing() const
{
    return KSaveKeyData::shared().isNeedSync && ControllerMacroLayout::currentSlot().has_value();
}

void CorvatGyroscopeTab::changed()
{
    if (!syncing()) {
        // A stored profile (or no slot of the controller's): memory only.
        m_profile.record() = m_sixAxis;
        return;
    }
    // Written now or later (after the write out, or its pause): to the
    // slot and platform shown as the user changes it.
    m_askedTo = ControllerMacroLayout::currentTarget();
    m_dirty = true;
    scheduleWrite();
}

void CorvatGyroscopeTab::scheduleWrite()
{
    if (isWriting() || m_pendingTask || !m_dirty || !m_writer)
        return; // the running write, or the timer, picks the change up
    if (!syncing()) {
        // The page stopped editing the live slot meanwhile: memory only.
        m_dirty = false;
        m_profile.record() = m_sixAxis;
        return;
    }
    Scheduler *s = Scheduler::instance();
    const qint64 now = s->now();
    const qint64 wait = m_lastWrite ? *m_lastWrite + throttleMs - now : 0;
    if (wait <= 0)
        return startWrite();
    m_pendingTask = s->schedule(int(wait), [this] {
        m_pendingTask = 0;
        scheduleWrite();
    }, this);
}

void CorvatGyroscopeTab::flushPending()
{
    // Leaving (the page, the tab): a change waiting for its pause or for
    // the write out takes its place in the controller's line now, before
    // whatever the page asks next (the save on leaving).
    if (m_pendingTask) {
        Scheduler::instance()->cancel(m_pendingTask);
        m_pendingTask = 0;
    }
    if (!m_dirty || !m_writer)
        return;
    if (!syncing()) {
        m_dirty = false;
        m_profile.record() = m_sixAxis;
        return;
    }
    startWrite();
}

void CorvatGyroscopeTab::startWrite()
{
    m_dirty = false;
    ++*m_writesOut;
    m_lastWrite = Scheduler::instance()->now();
    const QPointer<CorvatGyroscopeTab> self(this);
    const QPointer<ControllerFieldWriter> writer = m_writer;
    const auto out = m_writesOut;
    const SixAxisParamsRecord written = m_sixAxis;
    runWrite(m_writer, asked(), written, [self, writer, out, written](bool ok, const QString &error) {
        writeEnded(self, writer, out, written, ok, error);
    });
}

void CorvatGyroscopeTab::runLeftWrite(ControllerFieldWriter *writer, const GyroPageProfile &profile,
                                      const SixAxisParamsRecord &written, const std::shared_ptr<int> &out)
{
    ++*out;
    const QPointer<ControllerFieldWriter> w(writer);
    runWrite(writer, profile, written,
             [w, out, written](bool ok, const QString &error) { writeEnded({}, w, out, written, ok, error); });
}

void CorvatGyroscopeTab::writeEnded(const QPointer<CorvatGyroscopeTab> &self,
                                    const QPointer<ControllerFieldWriter> &writer, const std::shared_ptr<int> &out,
                                    const SixAxisParamsRecord &written, bool ok, const QString &error)
{
    --*out;
    if (self)
        return self->finishWrite(ok, error, written);
    // The tab has gone: the failure is told on the page shown; the last
    // write to end lets the writer go.
    if (!ok)
        Hud::shared()->showToast(L(error), nullptr);
    if (*out == 0 && writer)
        writer->deleteLater();
}

void CorvatGyroscopeTab::runWrite(ControllerFieldWriter *writer, const GyroPageProfile &profile,
                                  const SixAxisParamsRecord &written,
                                  std::function<void(bool, const QString &)> done)
{
    // Its controller gone, nothing of it goes to another.
    const std::shared_ptr<GamepadDevice> to = profile.device.lock();
    if (profile.addressed && (!to || to->isRemoved()))
        return done(false, GamepadTransferLink::deviceLostText());
    // The controller's writes take turns whichever tab asked: this one goes
    // once those asked for before it have ended, and holds the line until
    // its save has.
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(to);
    const QObject *owner = writer;
    // The write ends once, however: a writer that goes (the session's end)
    // while the write waits in line or is out ends it cancelled, and the
    // caller hears so.
    struct Watch {
        bool ended = false;
        QMetaObject::Connection gone;
    };
    const auto watch = std::make_shared<Watch>();
    auto ended = [line, owner, watch, done](bool ok, const QString &error) {
        if (std::exchange(watch->ended, true))
            return;
        QObject::disconnect(watch->gone);
        line->letGo(owner);
        done(ok, error);
    };
    const auto cancelled = [ended] { ended(false, ChunkedTransfer::cancelledText()); };
    watch->gone = QObject::connect(writer, &QObject::destroyed, [line, owner, cancelled] {
        line->leave(owner);
        cancelled();
    });
    // Its controller, slot and platform are those of the user's step (the
    // caller's), and the record held as its turn is asked for.
    GyroPageProfile aimed = profile;
    aimed.heldWhenAsked = profile.record();
    line->hold(writer, [writer = QPointer<ControllerFieldWriter>(writer), aimed, written, ended, cancelled] {
        if (!writer)
            return cancelled();
        runWriteInTurn(writer, aimed, written, ended);
    }, cancelled);
}

void CorvatGyroscopeTab::runWriteInTurn(ControllerFieldWriter *writer, const GyroPageProfile &profile,
                                        const SixAxisParamsRecord &written,
                                        std::function<void(bool, const QString &)> done)
{
    QPointer<ControllerFieldWriter> w(writer);
    Scheduler::instance()->schedule(writeLeadMs, [w, profile, written, done] {
        if (!w)
            return;
        // Where the record goes: the slot and platform it was asked for on.
        const int slot = profile.to.slot().value_or(-1);
        const int platform = int(profile.to.platform);
        // A request unanswered is no refusal: what the controller holds is
        // read, in the same turn. Holding `written` it goes on with
        // `taken`; holding another record, that is the slot's; the read
        // unanswered too, the write ends unanswered.
        const auto readBack = [w, profile, slot, platform, written, done](std::function<void()> taken) {
            debugLog() << "motion write unanswered: reading back what the controller holds";
            readMotion(w, profile, slot, platform,
                       [w, profile, written, done, taken](std::optional<SixAxisParamsRecord> held) {
                if (held && held->toBytes() == written.toBytes())
                    return taken();
                if (!held || !w)
                    return done(false, held ? ChunkedTransfer::cancelledText() : ChunkedTransfer::noAnswerText());
                // What it holds is the slot's, and goes back into its working
                // copy (unsaved), which a late answer may have changed.
                profile.intoRecord(*held);
                w->write(held->toBytes(), profile.fieldOffset, profile.totalLen,
                         [done](const ChunkedTransfer::WriteResult &back) {
                    if (!back)
                        debugLog() << "motion record not put back:" << back.error();
                    done(false, SlotFieldWriter::notTakenText());
                }, profile.to);
            });
        };
        w->write(written.toBytes(), profile.fieldOffset, profile.totalLen,
                 [w, profile, written, done, readBack](const ChunkedTransfer::WriteResult &r) {
            const auto afterWrite = [w, profile, written, done, readBack] {
            debugLog() << "motion record written";
            Scheduler::instance()->schedule(saveDelayMs, [w, profile, written, done, readBack] {
                // What the controller held (the record's while it holds this
                // slot; another controller's page may edit it by now).
                const SixAxisParamsRecord saved = profile.holdsRecord() ? profile.record() : profile.heldWhenAsked;
                profile.intoRecord(written);
                if (!profile.saves || !w)
                    return done(true, {});
                ChunkedTransferFraming f;
                f.openKind = ConfigTransferLink::Request::Save;
                f.openEmpty = true;
                f.openPacket = [] {
                    return GamepadHeader::commandBytes(rawValue(GamepadCustomCommand::customSaveDataCmd));
                };
                ChunkedTransfer &t = w->transfer();
                t.setFraming(f);
                t.write(QByteArray(), false, [w, profile, saved, written, f, done, readBack](const ChunkedTransfer::WriteResult &s) {
                    if (!s && s.error() == ChunkedTransfer::noAnswerText() && w) {
                        // The save unanswered: once the record is read back
                        // as written, the save goes again.
                        profile.intoRecord(saved);
                        return readBack([w, profile, written, f, done] {
                            if (!w)
                                return done(false, ChunkedTransfer::cancelledText());
                            profile.intoRecord(written);
                            w->transfer().setFraming(f);
                            w->transfer().write(QByteArray(), false, [done](const ChunkedTransfer::WriteResult &again) {
                                done(again.has_value(), again ? QString() : again.error());
                            });
                        });
                    }
                    if (s || s.error() != GamepadTransferLink::errorAnswerText() || !w)
                        return done(s.has_value(), s ? QString() : s.error());
                    // The save refused: the record is what the controller saved,
                    // and that goes back into its working copy (unsaved), where
                    // the next save of any field would otherwise keep the
                    // refused change; still in this write's turn.
                    profile.intoRecord(saved);
                    const QString refused = s.error();
                    w->write(saved.toBytes(), profile.fieldOffset, profile.totalLen,
                             [done, refused](const ChunkedTransfer::WriteResult &back) {
                        if (!back)
                            debugLog() << "motion record not put back:" << back.error();
                        done(false, refused);
                    }, profile.to);
                });
            }, w);
            };
            if (r)
                return afterWrite();
            if (r.error() == ChunkedTransfer::noAnswerText() && w)
                return readBack(afterWrite);
            done(false, r.error());
        }, profile.to);
    }, w);
}

void CorvatGyroscopeTab::readMotion(ControllerFieldWriter *writer, const GyroPageProfile &profile, int slot,
                                    int platform, std::function<void(std::optional<SixAxisParamsRecord>)> done)
{
    const std::optional<quint32> at = profile.fieldOffset ? profile.fieldOffset(slot) : std::nullopt;
    if (!writer || !at || writer->isBusy())
        return done(std::nullopt);
    ChunkedTransferFraming f = controllerConfigFraming(GamepadMode(platform));
    f.exactAnswers = true;
    f.readRequest = [blockRequest = f.readRequest, offset = *at](quint32 from, quint16 length, quint32 total) {
        return blockRequest(offset + from, length, total);
    };
    ChunkedTransfer &t = writer->transfer();
    t.setFraming(f);
    t.read(quint32(SixAxisParamsRecord::size), [done](const ChunkedTransfer::ReadResult &r) {
        if (!r)
            return done(std::nullopt);
        const auto record = SixAxisParamsRecord::fromBytes(*r);
        done(record ? std::optional<SixAxisParamsRecord>(*record) : std::nullopt);
    });
}

void CorvatGyroscopeTab::readAgain(std::function<void()> ended)
{
    if (!m_writer)
        return ended();
    // In its turn among the tab's controller's requests.
    const std::shared_ptr<GamepadDevice> controller = m_controller.lock();
    if (m_hasController && (!controller || controller->isRemoved()))
        return ended();
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(controller);
    const QPointer<CorvatGyroscopeTab> self(this);
    const QPointer<ControllerFieldWriter> w(m_writer);
    const QObject *owner = m_writer;
    const int slot = ControllerMacroLayout::currentSlot().value_or(-1);
    const int platform = int(GamepadManager::shared().currentPlatform);
    GyroPageProfile profile = m_profile;
    profile.device = m_controller;
    profile.addressed = m_hasController;
    profile.to = ControllerMacroLayout::currentTarget();
    line->hold(m_writer, [self, w, line, owner, slot, platform, profile, ended] {
        readMotion(w, profile, slot, platform, [self, line, owner, profile, ended](std::optional<SixAxisParamsRecord> held) {
            line->letGo(owner);
            if (held && self && profile.holdsRecord()) {
                profile.record() = *held;
                self->m_unknown = false;
                self->m_unknownNote->refresh();
                self->load();
            }
            ended();
        });
    }, ended);
}

void CorvatGyroscopeTab::keepLaterChanges(const SixAxisParamsRecord &written)
{
    // The record the tab shows, while it holds the slot of the change
    // waiting, on the tab's controller.
    const GyroPageProfile shown = asked();
    if (!shown.holdsRecord())
        return;
    const SixAxisParamsRecord &held = m_profile.record();
    using R = SixAxisParamsRecord;
    const auto keep = [&](auto R::*field) {
        if (m_sixAxis.*field == written.*field)
            m_sixAxis.*field = held.*field;
    };
    keep(&R::flag);
    keep(&R::keysMap);
    keep(&R::triggerMode);
    keep(&R::sensitivity);
    keep(&R::deadCompensate);
    keep(&R::mappingType);
    showRecord();
    if (const auto key = keyOfBit(m_sixAxis.keysMap))
        showKey(key);
}

void CorvatGyroscopeTab::finishWrite(bool ok, const QString &error, const SixAxisParamsRecord &written)
{
    // A failure unanswered is one whose read back went unanswered too.
    const bool unknown = !ok && error == ChunkedTransfer::noAnswerText();
    if (ok || unknown) {
        m_unknown = unknown;
        m_unknownNote->refresh();
    }
    if (!ok) {
        const QString text = L(error);
        debugLog() << "motion write failed:" << text;
        Hud::shared()->showToast(text, ControllerWrites::failureHost(this));
        emit messageShown(text);
        // With no later change waiting, the tab shows again what the
        // controller holds (the record keeps only what was written); a
        // change waiting goes out over what the controller holds, not
        // with the values it did not take. Unanswered, what it holds is
        // not known: the page's values stay.
        if (!m_dirty && !isWriting())
            load();
        else if (m_dirty && !unknown)
            keepLaterChanges(written);
    }
    emit writeEnded(ok);
    scheduleWrite();
}

namespace {
const bool registeredCorvatGyroscopeTab = FunctionTabPages::registerTab(
    QStringLiteral("corvat"), FunctionType::gyroscope,
    [](QWidget *parent) -> FunctionTabPage * { return new CorvatGyroscopeTab(parent); });
} // namespace
