#include "gamepad/views/ControllerProfilePage.h"
#include "gamepad/views/ControllerProfilePageOf.h"
#include "gamepad/views/ControllerProfilePageRows.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "device/GamepadManager.h"
#include "gamepad/ControllerAsk.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/views/ControllerFunctionPage.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "kit/ColorUtils.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KCustomAlertView.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <algorithm>

#include <QApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

ControllerProfilePage::ControllerProfilePage(QWidget *parent) : ControllerProfilePage(OwnTables{}, parent) {}

ControllerProfilePage::ControllerProfilePage(const OwnTables &tables, QWidget *parent)
    : BaseVC(parent), m_tables(tables)
{
    const ProfilePage::HeaderViews header = ProfilePage::makeHeaderViews(this);
    backBtn = header.backBtn;
    titleLb = header.titleLb;
    createBtn = header.createBtn;
    currentLb = header.currentLb;
    configListLb = header.configListLb;
    const bool slotTables = !m_tables.current || !m_tables.list;
    if (slotTables) {
        currentTbView = new GamepadConfigTableView(this);
        currentTbView->setObjectName(QStringLiteral("currentTbView"));
        configTbView = new GamepadConfigTableView(this);
        configTbView->setObjectName(QStringLiteral("configTbView"));
        configTbView->isCurrent = false;
        m_tables = {currentTbView, configTbView, 161, 208};
    }
    m_tables.current->setParent(this);
    m_tables.list->setParent(this);
    popTb = new PopTableView(this);
    popTb->hide();
    // The naming dialog is made once and added to the page while it is up.
    newConfigView = new CreateNewConfigView(nullptr);
    newConfigView->hide();
    setTabOrder(backBtn, createBtn);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    layoutViews();

    QPointer<ControllerProfilePage> self(this);
    if (slotTables) {
        currentTbView->clickHandle = [self](int kind, int row, QPointF, float) {
            if (self)
                self->slotRowClicked(kind == 1, row);
        };
        configTbView->clickHandle = [self](int kind, int row, QPointF, float) {
            if (self)
                self->listRowClicked(kind == 1, row);
        };
    }
    qApp->installEventFilter(this);
}

ControllerProfilePage::~ControllerProfilePage()
{
    if (newConfigView && !newConfigView->parent())
        delete newConfigView;
}

void ControllerProfilePage::installHandlers()
{
    QPointer<ControllerProfilePage> self(this);
    createBtn->clickHandle = [self] {
        if (self)
            self->createRequested();
    };
    backBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
}

void ControllerProfilePage::retranslateViews(int createTitleSize)
{
    ProfilePage::retranslateHeader({backBtn, titleLb, createBtn, currentLb, configListLb}, createTitleSize, 27);
    m_tables.current->setAccessibleName(L(QStringLiteral("当前配置")));
    m_tables.list->setAccessibleName(L(QStringLiteral("配置列表")));
}

void ControllerProfilePage::layoutViews()
{
    const int w = width();
    const auto below = [](QWidget *above, int gap) { return above->geometry().bottom() + 1 + gap; };
    // On a page shorter than both lists need (a small window) the gaps
    // close up and the stored list, which scrolls, ends at the page's foot.
    const int natural = 95 + 32 + 54 + 32 + 34 + 12 + m_tables.currentHeight + 42 + 34 + 12 + m_tables.listHeight;
    const bool compact = height() > 0 && natural > height();
    const int sectionGap = compact ? 16 : 32;
    const int listGap = compact ? 20 : 42;
    backBtn->setGeometry(0, 0, 80, 80);
    titleLb->setGeometry(0, 60, w, 35);
    createBtn->setGeometry((w - 328) / 2, below(titleLb, sectionGap), 328, 54);
    currentLb->setGeometry((w - 328) / 2, below(createBtn, sectionGap), 328, 34);
    m_tables.current->setGeometry((w - 400) / 2, below(currentLb, 12), 400, m_tables.currentHeight);
    configListLb->setGeometry((w - 328) / 2, below(m_tables.current, listGap), 328, 34);
    const int listTop = below(configListLb, 12);
    int listHeight = m_tables.listHeight;
    if (compact)
        listHeight = std::clamp(height() - 8 - listTop, std::min(listHeight, 2 * GamepadConfigTableView::rowHeight),
                                listHeight);
    m_tables.list->setGeometry((w - 400) / 2, listTop, 400, listHeight);
    if (newConfigView->parent() == this)
        newConfigView->setGeometry(rect());
}

void ControllerProfilePage::showMenu(const QList<QPair<QString, QString>> &items, std::function<void(int)> click)
{
    ProfilePage::showMenu(popTb, items, std::move(click));
}

void ControllerProfilePage::showCreateDialog(const QStringList &names,
                                             std::function<void(const QString &, CreateConfigType)> result)
{
    popTb->hide();
    newConfigView->setParent(this);
    newConfigView->setGeometry(rect());
    newConfigView->setType(CreateConfigType::New);
    newConfigView->str.clear();
    newConfigView->inputTf->clear();
    newConfigView->names = names;
    newConfigView->resultHandle = std::move(result);
    newConfigView->show();
    newConfigView->raise();
}

void ControllerProfilePage::showRenameDialog(const QString &name, const QStringList &names,
                                             std::function<void(const QString &)> result)
{
    popTb->hide();
    ProfilePage::setSubviewsHidden(this, true);
    newConfigView->setParent(this);
    newConfigView->setGeometry(rect());
    newConfigView->setType(CreateConfigType::Rename);
    newConfigView->str = name;
    newConfigView->inputTf->setText(name);
    newConfigView->names = names;
    m_renameResult = std::move(result);
    QPointer<ControllerProfilePage> self(this);
    newConfigView->resultHandle = [self](const QString &given, CreateConfigType type) {
        if (!self || type != CreateConfigType::Rename)
            return;
        const auto result = self->m_renameResult;
        if (result)
            result(given);
        self->closeDialog();
    };
    newConfigView->show();
    newConfigView->raise();
}

void ControllerProfilePage::closeDialog()
{
    m_renameResult = {};
    if (newConfigView->parent() == this) {
        newConfigView->hide();
        newConfigView->setParent(nullptr);
    }
    ProfilePage::setSubviewsHidden(this, false);
    popTb->hide();
}

void ControllerProfilePage::showDeleteConfirm(std::function<void(bool)> action)
{
    ProfilePage::showDeleteConfirm(this, std::move(action));
}

void ControllerProfilePage::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    if (event->spontaneous())
        return;
    // About to appear: key reports off, in its turn among the controller's
    // requests (a write still out goes first). Then, once shown, the slots
    // are read.
    switchReportsOff();
    QPointer<ControllerProfilePage> self(this);
    Scheduler::instance()->schedule(0, [self] {
        if (self && self->isCurrent)
            self->readSlots();
    }, this);
}

void ControllerProfilePage::switchReportsOff() { switchKeyReportingInTurn(true, this); }

void ControllerProfilePage::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
    popTb->hide();
}

void ControllerProfilePage::keyPressEvent(QKeyEvent *event)
{
    if (ProfilePage::escapeCloses(event, this, newConfigView, popTb))
        return;
    BaseVC::keyPressEvent(event);
}

bool ControllerProfilePage::eventFilter(QObject *watched, QEvent *event)
{
    if (ProfilePage::closesMenu(popTb, event))
        popTb->hide();
    return BaseVC::eventFilter(watched, event);
}

// --- ControllerSlotsPage -----------------------------------------------------

namespace {

// The page closes this long after the controller answered the read with an error.
constexpr int kSlotsPageErrorCloseMs = 2000;

// The "重新读取" button beside the slot rows.
constexpr int kReadAgainWidth = 120;
constexpr int kReadAgainHeight = 40;
constexpr int kReadAgainGap = 12;

} // namespace

ControllerSlotsPage::ControllerSlotsPage(QWidget *parent)
    : ControllerProfilePage(parent), m_readTurn(new QObject(this)), m_writeTurn(new QObject(this))
{
    readAgainBtn = new KTitleButton(this);
    readAgainBtn->setObjectName(QStringLiteral("readAgainBtn"));
    readAgainBtn->hide();
    QPointer<ControllerSlotsPage> self(this);
    readAgainBtn->clickHandle = [self] {
        if (self && !self->isReading())
            self->startRead();
    };
    setTabOrder(createBtn, readAgainBtn);
    relabelReadAgain();
    placeReadAgain();
    // The page is opened from its controller's card: that controller is the
    // one it reads and writes from now on.
    takeController();
}

void ControllerSlotsPage::takeController()
{
    if (m_hasController)
        return;
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> device = hub ? hub->connectedGamepadDevice : nullptr;
    if (!device || device->isRemoved())
        return;
    m_controller.address(device);
    m_hasController = true;
    // Its card is the one shown: the platform shown is its.
    m_platform = GamepadManager::shared().currentPlatform;
}

void ControllerSlotsPage::switchReportsOff()
{
    takeController();
    if (!m_hasController) {
        ControllerProfilePage::switchReportsOff();
        return;
    }
    // To the page's controller, or (it has gone) to none.
    switchKeyReportingInTurn(true, controller(), this);
}

void ControllerSlotsPage::handControllerTo(BaseVC *page) const
{
    if (auto *functionPage = qobject_cast<ControllerFunctionPage *>(page))
        if (const std::shared_ptr<GamepadDevice> device = controller())
            functionPage->setController(device);
}

GamepadMode ControllerSlotsPage::controllerPlatform() const
{
    return m_hasController ? m_platform : GamepadManager::shared().currentPlatform;
}

void ControllerSlotsPage::notePlatform(GamepadMode platform)
{
    takeController();
    if (m_hasController)
        m_platform = platform;
    // The pages of the card shown follow it; another controller's card keeps
    // its own.
    DeviceHub *hub = DeviceHub::shared();
    const auto own = controller();
    if (!m_hasController || (own && hub && hub->connectedGamepadDevice == own))
        GamepadManager::shared().currentPlatform = platform;
}

std::shared_ptr<GamepadDevice> ControllerSlotsPage::controller() const
{
    return m_hasController ? m_controller.next(DeviceHub::shared()) : nullptr;
}

std::shared_ptr<GamepadDevice> ControllerSlotsPage::requestController(QString *whyNot) const
{
    const std::shared_ptr<GamepadDevice> device = controller();
    if (!device && whyNot)
        *whyNot = m_hasController ? GamepadTransferLink::deviceLostText() : ChunkedTransfer::noDeviceText();
    return device;
}

void ControllerSlotsPage::relabelReadAgain()
{
    readAgainBtn->setTitle(L(QStringLiteral("重新读取")), 14, kReadAgainHeight / 2.0F);
}

void ControllerSlotsPage::placeReadAgain()
{
    if (!currentTbView)
        return;
    const QRect rows = currentTbView->geometry();
    readAgainBtn->setGeometry(rows.right() + 1 + kReadAgainGap, rows.top(), kReadAgainWidth, kReadAgainHeight);
}

void ControllerSlotsPage::resizeEvent(QResizeEvent *event)
{
    ControllerProfilePage::resizeEvent(event);
    placeReadAgain();
}

void ControllerSlotsPage::setHeld(Held held)
{
    m_held = held;
    const bool offer = held == Held::Unknown;
    if (offer == readAgainBtn->isVisible())
        return;
    placeReadAgain();
    readAgainBtn->setVisible(offer);
    if (offer)
        readAgainBtn->raise();
}

bool ControllerSlotsPage::refuseUnread()
{
    if (m_held == Held::Known)
        return false;
    if (m_held == Held::Unknown) {
        debugLog() << "slot change not written: the controller's slots are not known";
        ProfilePage::showToast(L(unreadText()));
    }
    return true;
}

void ControllerSlotsPage::readBackAfter(const QString &error)
{
    // Only an error answer (or a write that never left) says the controller
    // kept what it held; after no answer it may hold the change.
    const bool kept = error == GamepadTransferLink::errorAnswerText()
        || error == GamepadTransferLink::writeFailedText() || error == ChunkedTransfer::noDeviceText()
        || error == ChunkedTransfer::busyText() || error == QStringLiteral("配置数据无法解析");
    m_readBack = kept ? ReadBack::Refused : ReadBack::Unknown;
    startRead();
}

struct ControllerSlotsPage::WriteOut {
    // Set once the page went while the write was out or waiting for its
    // turn; `next` is the change asked for after it, still to go.
    std::optional<Write> write;
    std::optional<Write> next;
    std::shared_ptr<ControllerWriteLine> line;
    QPointer<QObject> turn;
    QPointer<GamepadWriteConfigManager> writer;
    // The block went out.
    bool sent = false;
};

ControllerSlotsPage::~ControllerSlotsPage()
{
    // The answers a read awaits are dropped; its turn in the controller's
    // line ends. A write out or waiting for its turn is handed to the
    // controller's write session and ends there, keeping its place in the
    // line until then.
    endReadStep();
    if (isReading())
        Hud::shared()->hideLoading();
    if (m_readLine)
        m_readLine->leave(m_readTurn);
    if (m_writing && m_writeOut) {
        QObject *session = &ControllerWriteSession::shared();
        m_writeOut->write = std::exchange(m_writing, std::nullopt);
        m_writeOut->next = std::exchange(m_waiting, std::nullopt);
        m_writeOut->line = std::exchange(m_writeLine, nullptr);
        m_writeTurn->setParent(session);
        m_writeOut->turn = m_writeTurn;
        if (m_writeOut->sent && m_writer) {
            m_writer->setParent(session);
            m_writeOut->writer = m_writer;
        }
        if (!m_handedOver) {
            // Blocks whose rows have gone with the page cannot be made any
            // more (a page that does not hand its writes over): they end,
            // told as failed.
            m_writeOut->next.reset();
            if (!m_writeOut->sent) {
                m_writeOut->line->leave(m_writeTurn);
                endWriteWithoutPage(m_writeOut, false, {});
            }
        }
        return;
    }
    if (m_writeLine)
        m_writeLine->leave(m_writeTurn);
}

void ControllerSlotsPage::handOverWrites()
{
    if (std::exchange(m_handedOver, true))
        return;
    // The rows the blocks are made of go with the page: the blocks still to
    // be sent are made now, as the page leaves them.
    const auto freeze = [](std::optional<Write> &w) {
        if (!w || !w->source)
            return;
        const auto block = w->source();
        w->source = [block] { return block; };
    };
    if (m_writeOut && !m_writeOut->sent)
        freeze(m_writing);
    freeze(m_waiting);
}

void ControllerSlotsPage::sendWithoutPage(const std::shared_ptr<WriteOut> &out)
{
    if (!out->write)
        return;
    const auto block = out->write->source ? out->write->source() : std::expected<QByteArray, QString>(QByteArray());
    if (!block) {
        debugLog() << "slot block not written:" << block.error();
        endWriteWithoutPage(out, false, block.error());
        return;
    }
    ConfigTransferLink *link = out->write->link.data();
    auto *writer = new GamepadWriteConfigManager(link, &ControllerWriteSession::shared());
    if (link)
        link->setParent(writer);
    out->writer = writer;
    out->sent = true;
    writer->write(*block, [out](const ChunkedTransfer::WriteResult &result) {
        const bool ok = result.has_value();
        const QString error = ok ? QString() : result.error();
        // The follow-up runs after the transfer has ended.
        Scheduler::instance()->schedule(0, [out, ok, error] { endWriteWithoutPage(out, ok, error); });
    });
}

void ControllerSlotsPage::endWriteWithoutPage(const std::shared_ptr<WriteOut> &out, bool ok, const QString &error)
{
    if (!out->write)
        return;
    const Write ended = *std::exchange(out->write, std::nullopt);
    if (const auto writer = std::exchange(out->writer, nullptr))
        writer->deleteLater();
    if (ok)
        debugLog() << ProfilePage::saveLineText(ended.line);
    for (const auto &done : ended.done)
        done(ok);
    if (ok && out->next) {
        // The change asked for after it goes now, in the same turn.
        out->write = std::exchange(out->next, std::nullopt);
        out->sent = false;
        sendWithoutPage(out);
        return;
    }
    const std::optional<Write> dropped = std::exchange(out->next, std::nullopt);
    if (const auto line = std::exchange(out->line, nullptr); line && out->turn)
        line->letGo(out->turn);
    if (out->turn)
        out->turn->deleteLater();
    // A failed write drops the change asked for after it: told as failed too.
    if (dropped) {
        if (dropped->link)
            dropped->link->deleteLater();
        for (const auto &done : dropped->done)
            done(false);
    }
    if (!ok)
        Hud::shared()->showToast(L(QStringLiteral("写入配置失败")) +
                                     (error.isEmpty() ? QString() : QStringLiteral(": ") + L(error)),
                                 nullptr);
}

void ControllerSlotsPage::releaseReadTurn()
{
    m_readInLine = false;
    if (const auto line = std::exchange(m_readLine, nullptr))
        line->leave(m_readTurn);
}

void ControllerSlotsPage::hideEvent(QHideEvent *event)
{
    ControllerProfilePage::hideEvent(event);
    if (!event->spontaneous())
        cancelRead();
}

// --- Menus ---------------------------------------------------------------------

QList<ControllerSlotsPage::MenuEntry> ControllerSlotsPage::slotMenu(int slotCount, int row)
{
    QList<MenuEntry> out;
    for (int k = 1; k <= slotCount; ++k) {
        if (k - 1 == row)
            continue;
        out << MenuEntry{MenuAction::Move, k - 1, L(QStringLiteral("移动到配置")) + QString::number(k),
                         QStringLiteral("PlatFormSetting%1_Enter").arg(k)};
    }
    out << MenuEntry{MenuAction::Rename, -1, L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")}
        << MenuEntry{MenuAction::Copy, -1, L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")}
        << MenuEntry{MenuAction::Remove, -1, L(QStringLiteral("移除")), QStringLiteral("Remove_Enter")}
        << MenuEntry{MenuAction::Delete, -1, L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")};
    return out;
}

QList<ControllerSlotsPage::MenuEntry> ControllerSlotsPage::storedMenu(int slotCount)
{
    QList<MenuEntry> out;
    for (int k = 1; k <= slotCount; ++k)
        out << MenuEntry{MenuAction::Load, k - 1, L(QStringLiteral("加载到配置%1").arg(k)),
                         QStringLiteral("PlatFormSetting%1_Enter").arg(k)};
    out << MenuEntry{MenuAction::Rename, -1, L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")}
        << MenuEntry{MenuAction::Copy, -1, L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")}
        << MenuEntry{MenuAction::Delete, -1, L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")};
    return out;
}

QList<QPair<QString, QString>> ControllerSlotsPage::menuItems(const QList<MenuEntry> &entries)
{
    QList<QPair<QString, QString>> items;
    for (const MenuEntry &e : entries)
        items << qMakePair(e.title, e.image);
    return items;
}

// --- Reading -------------------------------------------------------------------

void ControllerSlotsPage::startRead()
{
    if (isWriting()) {
        // Read once the running write has ended.
        m_readAfterWrite = true;
        return;
    }
    if (isReading()) {
        if (!readRules.restartRunning)
            return;
        cancelRead();
    }
    m_readAfterWrite = false;
    // A page made while no controller was connected is of the first one
    // connected when it reads.
    takeController();
    QString whyNot;
    const std::shared_ptr<GamepadDevice> device = requestController(&whyNot);
    if (readRules.needsController && !device) {
        failRead(whyNot);
        return;
    }
    if (m_readInLine)
        return; // its turn comes
    // The read is one of the page's controller's requests: it waits behind
    // the writes to that controller that are out (a tab's field writes,
    // another page's), and writes asked for while it runs wait for it, so
    // neither overtakes nor cancels the other.
    releaseReadTurn();
    m_readLine = ControllerWriteSession::shared().lineOf(device);
    m_readInLine = true;
    QPointer<ControllerSlotsPage> self(this);
    m_readLine->hold(m_readTurn, [self] {
        if (!self)
            return;
        self->m_readInLine = false;
        self->readOnTurn();
    });
}

void ControllerSlotsPage::readOnTurn()
{
    QString whyNot;
    if (readRules.needsController && !requestController(&whyNot)) {
        failRead(whyNot);
        return;
    }
    m_readPlan = readPlan();
    ++m_readRun;
    Hud::shared()->showLoading(topContentView());
    if (m_readPlan.steps.isEmpty()) {
        readBlockNow();
        return;
    }
    m_readPhase = ReadPhase::Steps;
    sendReadStep();
}

void ControllerSlotsPage::sendReadStep()
{
    endReadStep();
    DeviceHub *hub = DeviceHub::shared();
    QString whyNot;
    const auto device = requestController(&whyNot);
    if (!device) {
        failRead(whyNot);
        return;
    }
    const quint64 run = m_readRun;
    QPointer<ControllerSlotsPage> self(this);
    // Only this controller's answer to this step moves the read on; only
    // its refusal of this step ends it. Answered after a resend, the step
    // owes the answers of its other sendings.
    const GamepadCustomCommand command = m_readPlan.steps.first();
    const auto writeStep = [self, run, command, to = std::weak_ptr<GamepadDevice>(device)] {
        if (!self || self->m_readRun != run || self->m_readPhase != ReadPhase::Steps)
            return;
        self->writeReadStep(command, to.lock());
    };
    if (!hub) {
        writeStep();
        return;
    }
    m_stepWatch.awaiting(device->deviceId(), rawValue(command), std::nullopt);
    hub->controllerAnswers().ask(device->deviceId(),
                                 {.command = rawValue(command),
                                  .offset = std::nullopt,
                                  .answered = [self, run, command, hub](const QByteArray &) {
                                      if (!self || self->m_readRun != run)
                                          return;
                                      self->m_stepWatch.oweOtherSendings(hub);
                                      self->readStepAnswered(command);
                                  },
                                  .refused = [self, run, hub] {
                                      if (self && self->m_readRun == run && self->m_readPhase == ReadPhase::Steps) {
                                          self->m_stepWatch.oweOtherSendings(hub);
                                          self->failRead(GamepadTransferLink::errorAnswerText(), true);
                                      }
                                  },
                                  .owner = this},
                                 writeStep);
}

void ControllerSlotsPage::writeReadStep(GamepadCustomCommand command, const std::shared_ptr<GamepadDevice> &device)
{
    if (!device || device->isRemoved()) {
        failRead(GamepadTransferLink::deviceLostText());
        return;
    }
    const quint64 run = m_readRun;
    QPointer<ControllerSlotsPage> self(this);
    m_stepFailed = connect(device.get(), &GamepadDevice::requestFailed, this, [this, run](GamepadDevice::Failure f) {
        if (m_readRun == run && m_readPhase == ReadPhase::Steps)
            failRead(GamepadTransferLink::failureText(int(f)));
    });
    // Counted from its sending.
    m_stepTimeout = Scheduler::instance()->schedule(readStepTimeoutMs, [self, run] {
        if (self && self->m_readRun == run && self->m_readPhase == ReadPhase::Steps)
            self->failRead(GamepadTransferLink::noAnswerText());
    }, this);
    m_stepWatch.sending(device);
    if (command == GamepadCustomCommand::customSetConfigPlatformCmd)
        device->armAndWriteCommand(command, setPlatformHeader(controllerPlatform()));
    else
        device->armAndWriteCommand(command);
}

void ControllerSlotsPage::endReadStep()
{
    if (DeviceHub *hub = DeviceHub::shared())
        hub->controllerAnswers().drop(this);
    disconnect(m_stepFailed);
    m_stepFailed = {};
    if (m_stepTimeout)
        Scheduler::instance()->cancel(std::exchange(m_stepTimeout, 0));
}

void ControllerSlotsPage::readStepAnswered(GamepadCustomCommand command)
{
    // Only the answer to the request on its way moves the read on.
    if (m_readPhase != ReadPhase::Steps || m_readPlan.steps.isEmpty() || m_readPlan.steps.first() != command)
        return;
    if (command == GamepadCustomCommand::customSetConfigPlatformCmd && readRules.platformAnswerNeedsPage
        && !isCurrent) {
        cancelRead();
        return;
    }
    m_readPlan.steps.removeFirst();
    if (!m_readPlan.steps.isEmpty()) {
        sendReadStep();
        return;
    }
    readBlockNow();
}

void ControllerSlotsPage::readBlockNow()
{
    endReadStep();
    m_readPhase = ReadPhase::Block;
    if (!m_readPlan.readBlock) {
        failRead(ChunkedTransfer::noDeviceText());
        return;
    }
    // Every piece is read from the page's controller (unaddressed when the
    // page has none: the model's link finds its own).
    if (m_readPlan.transfer && m_readPlan.transfer->link())
        m_readPlan.transfer->link()->address(controller());
    const quint64 run = m_readRun;
    QPointer<ControllerSlotsPage> self(this);
    m_readPlan.readBlock([self, run](const ChunkedTransfer::ReadResult &result) {
        if (!self || self->m_readRun != run || self->m_readPhase != ReadPhase::Block)
            return;
        if (!self->readRules.blockLater) {
            self->handleReadResult(result);
            return;
        }
        // Handled after the transfer has ended.
        Scheduler::instance()->schedule(0, [self, run, result] {
            if (self && self->m_readRun == run)
                self->handleReadResult(result);
        }, self);
    });
}

void ControllerSlotsPage::handleReadResult(const ChunkedTransfer::ReadResult &result)
{
    if (!result) {
        failRead(result.error(), result.error() == GamepadTransferLink::errorAnswerText());
        return;
    }
    const auto taken = takeBlock(*result);
    if (!taken) {
        if (taken.error().isEmpty())
            endReadQuietly();
        else
            failRead(taken.error());
        return;
    }
    // What the controller holds is known again, every field of it.
    ControllerWriteSession::shared().blockRead();
    endReadStep();
    m_readPhase = ReadPhase::Idle;
    m_readBack = ReadBack::None;
    setHeld(Held::Known);
    releaseReadTurn();
    Hud::shared()->hideLoading();
    debugLog() << "读取配置Success";
    readEnded();
    emit slotsRead();
}

ControllerSlotsPage::ReadBack ControllerSlotsPage::endReadQuietly()
{
    endReadStep();
    const bool covered = isReading();
    ++m_readRun;
    m_readPhase = ReadPhase::Idle;
    const ReadBack readBack = std::exchange(m_readBack, ReadBack::None);
    // After a refused write the controller holds what it held before the
    // change; otherwise the page no longer knows what it holds.
    if (readBack != ReadBack::None)
        showHeldRows();
    if (readBack != ReadBack::Refused)
        setHeld(Held::Unknown);
    releaseReadTurn();
    if (covered)
        Hud::shared()->hideLoading();
    readEnded();
    return readBack;
}

void ControllerSlotsPage::failRead(const QString &reason, bool errorAnswer)
{
    const ReadBack readBack = endReadQuietly();
    debugLog() << "slot read failed:" << reason;
    if (readBack != ReadBack::None) {
        // The write's failure has been told; the read's would take its place.
        emit readFailed(reason);
        return;
    }
    if (errorAnswer && readRules.errorAnswerCloses) {
        if (isCurrent) {
            ProfilePage::showToast(L(QStringLiteral("读取配置失败,请升级最新固件")));
            QPointer<ControllerSlotsPage> self(this);
            Scheduler::instance()->schedule(kSlotsPageErrorCloseMs, [self] {
                if (self)
                    self->dismiss();
            }, this);
        }
    } else {
        ProfilePage::showToast(L(QStringLiteral("读取配置失败")) + QStringLiteral(": ") + L(reason));
    }
    emit readFailed(reason);
}

void ControllerSlotsPage::cancelRead()
{
    if (m_readInLine) {
        // Never sent: it leaves the line.
        releaseReadTurn();
        if (std::exchange(m_readBack, ReadBack::None) != ReadBack::None)
            showHeldRows();
        return;
    }
    if (!isReading())
        return;
    const bool block = m_readPhase == ReadPhase::Block;
    endReadStep();
    ++m_readRun;
    m_readPhase = ReadPhase::Idle;
    // A read back given up leaves the rows as the controller held them
    // before the failed change (the next read shows what it holds now).
    if (std::exchange(m_readBack, ReadBack::None) != ReadBack::None)
        showHeldRows();
    if (block && m_readPlan.cancelBlock)
        m_readPlan.cancelBlock();
    releaseReadTurn();
    Hud::shared()->hideLoading();
    readEnded();
}

// --- Writing -------------------------------------------------------------------

void ControllerSlotsPage::writeBlock(BlockSource source, ProfilePage::SaveLine line, std::function<void(bool)> done)
{
    Write write{std::move(source), line, {}, {}, {}};
    if (done)
        write.done << std::move(done);
    // The link is made as the write is asked for, addressed to the
    // controller asked of: the write may go out after the page has gone,
    // and whichever card is shown then, it goes to the one it was asked of.
    write.link = writeLink();
    if (!write.link)
        write.link = new GamepadTransferLink(nullptr, m_writeTurn);
    write.link->setParent(m_writeTurn);
    takeController();
    if (const auto device = controller()) {
        write.link->address(device);
        write.device = device;
    } else if (m_hasController) {
        // The page's controller has gone: nothing is sent to another.
        write.source = [] { return std::unexpected(GamepadTransferLink::deviceLostText()); };
    }
    if (m_readInLine) {
        // A read still waiting for its turn would show the rows as they
        // were before this change: the write goes in its place, and the
        // controller is read once the write has ended.
        releaseReadTurn();
        m_readAfterWrite = true;
    }
    if (isWriting()) {
        // Only the latest block is written once the running write ends.
        if (m_waiting) {
            write.done = m_waiting->done + write.done;
            if (m_waiting->link)
                m_waiting->link->deleteLater();
        }
        m_waiting = std::move(write);
        return;
    }
    startWrite(std::move(write));
}

void ControllerSlotsPage::startWrite(Write write)
{
    m_writing = std::move(write);
    // The block goes out on its turn among its controller's requests: after
    // the writes of its tabs that are out, before those asked later.
    m_writeLine = ControllerWriteSession::shared().lineOf(m_writing->device.lock());
    const auto out = std::make_shared<WriteOut>();
    m_writeOut = out;
    QPointer<ControllerSlotsPage> self(this);
    m_writeLine->hold(m_writeTurn, [self, out] {
        if (self)
            self->writeOnTurn();
        else
            sendWithoutPage(out); // the page went while it waited
    });
}

void ControllerSlotsPage::writeOnTurn()
{
    if (!m_writing)
        return;
    const auto block = m_writing->source ? m_writing->source() : std::expected<QByteArray, QString>(QByteArray());
    if (!block) {
        debugLog() << "slot block not written:" << block.error();
        writeEnded(false, block.error());
        return;
    }
    if (m_writer)
        m_writer->deleteLater();
    ConfigTransferLink *link = m_writing->link.data();
    m_writer = new GamepadWriteConfigManager(link, this);
    if (link)
        link->setParent(m_writer);
    QPointer<ControllerSlotsPage> self(this);
    const auto out = m_writeOut;
    out->sent = true;
    m_writer->write(*block, [self, out](const ChunkedTransfer::WriteResult &result) {
        const bool ok = result.has_value();
        const QString error = ok ? QString() : result.error();
        // The follow-up runs after the transfer has ended, with the page or
        // (it went meanwhile) without it.
        Scheduler::instance()->schedule(0, [self, out, ok, error] {
            if (self)
                self->writeEnded(ok, error);
            else
                endWriteWithoutPage(out, ok, error);
        });
    });
}

void ControllerSlotsPage::writeEnded(bool ok, const QString &error)
{
    if (!m_writing)
        return;
    const Write ended = *std::exchange(m_writing, std::nullopt);
    m_writeOut.reset();
    if (const auto line = std::exchange(m_writeLine, nullptr))
        line->letGo(m_writeTurn);
    if (ok)
        debugLog() << ProfilePage::saveLineText(ended.line);
    for (const auto &done : ended.done)
        done(ok);
    if (!ok) {
        debugLog() << "slot write failed:" << error;
        if (m_waiting) {
            const Write dropped = *std::exchange(m_waiting, std::nullopt);
            if (dropped.link)
                dropped.link->deleteLater();
            for (const auto &done : dropped.done)
                done(false);
        }
        ProfilePage::showToast(L(QStringLiteral("写入配置失败")) + QStringLiteral(": ") + L(error));
        emit writeFinished(false);
        // What the controller holds now is shown again.
        readBackAfter(error);
        return;
    }
    emit writeFinished(true);
    if (m_waiting) {
        startWrite(*std::exchange(m_waiting, std::nullopt));
        return;
    }
    writesEnded();
    if (std::exchange(m_readAfterWrite, false))
        startRead();
}

// --- Stored rows -----------------------------------------------------------------

QString ControllerProfileRows::copyName(const QString &name) { return name + L(QStringLiteral("副本")); }

bool ControllerProfileRows::copyNameFits(const QString &name, int maxUnits, bool limitIncluded)
{
    const bool fits = limitIncluded ? name.size() <= maxUnits : name.size() < maxUnits;
    if (!fits)
        ProfilePage::showToast(L(QStringLiteral("文件名过长")));
    return fits;
}

void ControllerProfileRows::refuseCopy() { ProfilePage::showToast(L(QStringLiteral("已经存在"))); }

std::optional<int> controllerMenuSlotNumber(const QString &title)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const auto m = digits.match(title);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = m.captured().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}
