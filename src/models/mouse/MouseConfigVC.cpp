#include "models/mouse/MouseConfigVC.h"

#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseManager.h"
#include "models/mouse/MousePageRules.h"

#include "device/KData.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace {

const bool registeredMouseConfigVC = [] {
    MouseConfigVC::registerPage();
    return true;
}();

const QString kConfigButtonLook = QStringLiteral(
    "QPushButton { color: white; background: #2A2E36; border: 1px solid #4A505C; border-radius: 4px; padding: 6px 12px; }"
    "QPushButton:focus { border: 1px solid #80D5FF; }");

// The writes of one stored profile, in order, each answered before the next.
struct ApplySteps {
    QList<std::function<void(std::function<void(bool)>)>> steps;
};

} // namespace

void MouseConfigVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("MouseConfigVC"), [] { return new MouseConfigVC; });
}

MouseConfigVC::MouseConfigVC(MouseManager *mouse, QWidget *parent)
    : BaseVC(parent), m_mouse(mouse ? mouse : &MouseManager::shared())
{
    setObjectName(QStringLiteral("MouseConfigVC"));
    setStyleSheet(QStringLiteral("MouseConfigVC { background: black; }"));
    backBtn = new QPushButton(this);
    backBtn->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; font-size: 14px; }"
                                          "QPushButton:focus { color: #80D5FF; }"));
    connect(backBtn, &QPushButton::clicked, this, [this] { dismiss(); });
    m_titleLb = new QLabel(this);
    m_titleLb->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; background: transparent;"));
    currentRow = new QPushButton(this);
    currentRow->setStyleSheet(kConfigButtonLook);
    connect(currentRow, &QPushButton::clicked, this, [this] { openFunctionPage(-1); });
    m_storedLb = new QLabel(this);
    m_storedLb->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: transparent;"));
    list = new QListWidget(this);
    list->setStyleSheet(QStringLiteral("QListWidget { color: white; background: #1E2127; border: 1px solid #4A505C; }"
                                       "QListWidget::item:selected { color: black; background: #80D5FF; }"));
    connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { openFunctionPage(list->row(item)); });
    nameEdit = new QLineEdit(this);
    nameEdit->setStyleSheet(QStringLiteral("color: white; background: #2A2E36; border: 1px solid #4A505C;"));
    createBtn = new QPushButton(this);
    createBtn->setStyleSheet(kConfigButtonLook);
    connect(createBtn, &QPushButton::clicked, this, [this] { createProfile(nameEdit->text()); });
    applyBtn = new QPushButton(this);
    applyBtn->setStyleSheet(kConfigButtonLook);
    connect(applyBtn, &QPushButton::clicked, this, [this] { applyStored(list->currentRow()); });
    m_messageLb = new QLabel(this);
    m_messageLb->setStyleSheet(QStringLiteral("color: #FF8A80; font-size: 13px; background: transparent;"));
    setTabOrder(backBtn, currentRow);
    setTabOrder(currentRow, list);
    setTabOrder(list, nameEdit);
    setTabOrder(nameEdit, createBtn);
    setTabOrder(createBtn, applyBtn);
    refreshUI();
}

void MouseConfigVC::refreshUI()
{
    backBtn->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(backBtn->text());
    m_titleLb->setText(L(QStringLiteral("鼠标配置")));
    m_storedLb->setText(L(QStringLiteral("已保存的配置")));
    createBtn->setText(L(QStringLiteral("新建")));
    createBtn->setAccessibleName(createBtn->text());
    applyBtn->setText(L(QStringLiteral("应用")));
    applyBtn->setAccessibleName(applyBtn->text());
    nameEdit->setAccessibleName(L(QStringLiteral("名称")));
    nameEdit->setPlaceholderText(nameEdit->accessibleName());
    list->setAccessibleName(m_storedLb->text());
    currentRow->setAccessibleName(L(QStringLiteral("当前配置")));
    showCurrentName(m_currentName);
    if (!m_message.isEmpty())
        m_messageLb->setText(L(m_message));
    for (QLabel *l : {m_titleLb, m_storedLb, m_messageLb})
        l->adjustSize();
    backBtn->adjustSize();
}

void MouseConfigVC::installHandlers() { reload(); }

void MouseConfigVC::showCurrentName(const QString &rawName)
{
    // The mouse pads its name with zeros; a name of zeros is no name.
    const QString name = rawName.section(QChar(0), 0, 0).trimmed();
    m_currentName = name;
    currentRow->setText(name.isEmpty() ? L(QStringLiteral("空")) : name);
}

void MouseConfigVC::showMessage(const QString &key)
{
    m_message = key;
    m_messageLb->setText(L(key));
    m_messageLb->adjustSize();
}

void MouseConfigVC::reload()
{
    m_stored = MouseDataManager::shared().loadConfigs();
    list->clear();
    for (const MouseSlotConfig &c : m_stored)
        list->addItem(c.configName);
    // An empty list never disables the table for good.
    list->setEnabled(true);
    applyBtn->setEnabled(!m_stored.isEmpty());
    QPointer<MouseConfigVC> self(this);
    m_mouse->readDeviceName([self](const MouseManager::Result<QString> &r) {
        if (self && r)
            self->showCurrentName(*r);
    });
}

bool MouseConfigVC::createProfile(const QString &rawName)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return false;
    if (name.size() >= nameUnits) {
        showMessage(nameTooLongText());
        return false;
    }
    for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
        if (c.configName == name) {
            showMessage(nameTakenText());
            return false;
        }
    if (!m_mouse->hasMouse()) {
        showMessage(MouseManager::noMouseText());
        return false;
    }
    QPointer<MouseConfigVC> self(this);
    const auto reset = RequestType::plain(RequestType::Kind::mouseCreateNewConfigFactoryReset);
    m_mouse->request(reset, MouseManager::answerFor(*buildMouseRequest(reset)),
                     [self, name](const MouseManager::Result<QByteArray> &r) {
                         if (!self)
                             return;
                         if (!r) {
                             self->showMessage(r.error());
                             return;
                         }
                         Scheduler::instance()->schedule(nameDelayMs, [self, name] {
                             if (!self)
                                 return;
                             self->m_mouse->writeDeviceName(name, [self, name](const MouseManager::Result<QString> &n) {
                                 if (!self)
                                     return;
                                 if (!n) {
                                     self->showMessage(n.error());
                                     return;
                                 }
                                 self->showCurrentName(name.left(MouseManager::nameUnits));
                             });
                         }, self);
                     });
    return true;
}

std::optional<QString> MouseConfigVC::profileProblem(const MouseSlotConfig &c)
{
    const bool ok = c.mouseLODDistance >= 1 && c.mouseLODDistance <= 2 && c.mouseWheelDirection >= 0 &&
                    c.mouseWheelDirection <= 1 && c.mouseSpeed >= 0 && c.mouseSpeed <= MousePageRules::wheelSpeedMax &&
                    c.xyAxisDPIConfig.size() == 2;
    if (!ok)
        return invalidProfileText();
    for (const MouseFunctionKeyModel &k : c.functionKey)
        if (k.functionIndex > 255 || k.hardwareIndex > 10)
            return invalidProfileText();
    for (const XYAxisDPIConfig &a : c.xyAxisDPIConfig)
        for (quint16 d : a.dpiValues)
            if (d > MousePageRules::dpiMax)
                return invalidProfileText();
    return std::nullopt;
}

void MouseConfigVC::applyStored(int row)
{
    // A stale row is not acted on: the profile is looked up afresh by name.
    if (row < 0 || row >= m_stored.size())
        return;
    const QString wanted = m_stored[row].configName;
    std::optional<MouseSlotConfig> found;
    for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
        if (c.configName == wanted) {
            found = c;
            break;
        }
    if (!found) {
        reload();
        return;
    }
    if (!m_mouse->hasMouse()) {
        showMessage(MouseManager::noMouseText());
        emit applyEnded(false);
        return;
    }
    if (const auto problem = profileProblem(*found)) {
        showMessage(*problem);
        emit applyEnded(false);
        return;
    }
    const MouseSlotConfig c = *found;
    MouseManager *mouse = m_mouse;
    using Next = std::function<void(bool)>;
    using Step = std::function<void(Next)>;
    auto ok = [](Next next) { return [next](const auto &r) { next(bool(r)); }; };
    auto steps = std::make_shared<QList<std::pair<int, Step>>>();
    auto send = [mouse](const RequestType &r) {
        return [mouse, r](Next next) {
            mouse->request(r, MouseManager::answerFor(*buildMouseRequest(r)),
                           [next](const MouseManager::Result<QByteArray> &a) { next(bool(a)); });
        };
    };
    steps->append({0, send(RequestType::plain(RequestType::Kind::mouseFactoryReset))});
    steps->append({nameDelayMs, [mouse, c, ok](Next n) { mouse->writeDeviceName(c.configName, ok(n)); }});
    for (const MouseFunctionKeyModel &k : c.functionKey)
        steps->append({0, [mouse, k, ok](Next n) { mouse->configureKey(k.hardwareIndex, k.functionIndex, ok(n)); }});
    steps->append({0, [mouse, c, ok](Next n) { mouse->setHandMode(c.handMode == HandMode::leftHand, ok(n)); }});
    steps->append({0, [mouse, c, ok](Next n) { mouse->setReportRate(c.dpiConfig.currentIndex, ok(n)); }});
    steps->append({0, [mouse, c, ok](Next n) { mouse->setWheelSpeed(quint8(c.mouseSpeed), ok(n)); }});
    steps->append({0, [mouse, c, ok](Next n) { mouse->setLODDistance(quint8(c.mouseLODDistance), ok(n)); }});
    steps->append({0, [mouse, c, ok](Next n) { mouse->setWheelDirection(quint8(c.mouseWheelDirection), ok(n)); }});
    for (int axis = 0; axis < 2; ++axis) {
        XYAxisDPIConfig a = c.xyAxisDPIConfig[axis];
        a.axis = quint8(axis);
        steps->append({axis == 0 ? axisDelayMs : 0, send(RequestType::xyAxisDPIConfig(a))});
    }

    const quint64 run = ++m_applyRun;
    QPointer<MouseConfigVC> self(this);
    auto runStep = std::make_shared<std::function<void(int)>>();
    *runStep = [self, steps, runStep, run, c](int i) {
        if (!self || self->m_applyRun != run)
            return;
        if (i == steps->size()) {
            // Unlisted only once every write was answered.
            MouseDataManager::shared().remove(c);
            self->showMessage(QString());
            self->reload();
            emit self->applyEnded(true);
            return;
        }
        auto go = [self, steps, runStep, run, i] {
            if (!self || self->m_applyRun != run)
                return;
            (*steps)[i].second([self, runStep, run, i](bool answered) {
                if (!self || self->m_applyRun != run)
                    return;
                if (!answered) {
                    self->showMessage(MouseManager::noAnswerText());
                    emit self->applyEnded(false);
                    return;
                }
                (*runStep)(i + 1);
            });
        };
        const int delay = (*steps)[i].first;
        if (delay > 0)
            Scheduler::instance()->schedule(delay, go, self);
        else
            go();
    };
    (*runStep)(0);
}

void MouseConfigVC::openFunctionPage(int row)
{
    if (row >= int(m_stored.size()))
        return;
    if (row < 0) {
        KSaveKeyData::shared().isNeedSync = true;
    } else {
        KSaveKeyData::shared().isNeedSync = false;
        currentMouseSlotConfig() = m_stored[row];
    }
    QPointer<MouseConfigVC> self(this);
    presentChildPage(QStringLiteral("MouseFunctionVC"), [self, row](BaseVC *page) {
        page->dismissHandler = [self, row] {
            if (self)
                self->functionPageClosed(row);
        };
    });
}

void MouseConfigVC::functionPageClosed(int row)
{
    // A profile-mode return stores the edited copy.
    if (row >= 0 && !KSaveKeyData::shared().isNeedSync)
        MouseDataManager::shared().addOrUpdate(currentMouseSlotConfig());
    KSaveKeyData::shared().isNeedSync = true;
    closeChildPage();
    reload();
}

void MouseConfigVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    const int left = 24;
    backBtn->move(left, 20);
    m_titleLb->move(left, 56);
    currentRow->setGeometry(left, 104, std::min(width() - 2 * left, 420), 40);
    m_storedLb->move(left, 160);
    list->setGeometry(left, 188, std::min(width() - 2 * left, 420), std::max(120, height() - 188 - 110));
    const int y = list->geometry().bottom() + 12;
    nameEdit->setGeometry(left, y, 200, 32);
    createBtn->setGeometry(left + 212, y, 100, 32);
    applyBtn->setGeometry(left + 324, y, 100, 32);
    m_messageLb->move(left, y + 44);
}
