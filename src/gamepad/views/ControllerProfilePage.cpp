#include "gamepad/views/ControllerProfilePage.h"

#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "kit/ColorUtils.h"
#include "kit/ConfigTableView.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KCustomAlertView.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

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
    backBtn->setGeometry(0, 0, 80, 80);
    titleLb->setGeometry(0, 60, w, 35);
    createBtn->setGeometry((w - 328) / 2, below(titleLb, 32), 328, 54);
    currentLb->setGeometry((w - 328) / 2, below(createBtn, 32), 328, 34);
    m_tables.current->setGeometry((w - 400) / 2, below(currentLb, 12), 400, m_tables.currentHeight);
    configListLb->setGeometry((w - 328) / 2, below(m_tables.current, 42), 328, 34);
    m_tables.list->setGeometry((w - 400) / 2, below(configListLb, 12), 400, m_tables.listHeight);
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
    // About to appear: key reports off. Then, once shown, the slots are read.
    sendKeyReportingSwitch(true);
    QPointer<ControllerProfilePage> self(this);
    Scheduler::instance()->schedule(0, [self] {
        if (self && self->isCurrent)
            self->readSlots();
    }, this);
}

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

GamepadSlotConfig ControllerProfilePage::emptySlotProfile()
{
    GamepadSlotConfig s = GamepadSlotConfig::defaultConfig();
    s.fileName = ConfigFileName::fromText(emptyProfileWord());
    return s;
}

bool ControllerProfilePage::isEmptySlotProfile(const GamepadSlotConfig &profile)
{
    return profile.fileName.text() == emptyProfileWord();
}

QStringList ControllerProfilePage::tableProfileNames() const
{
    QStringList names;
    if (!currentTbView || !configTbView)
        return names;
    for (const GamepadSlotConfig &p : currentTbView->datas)
        names << p.fileName.text();
    for (const GamepadSlotConfig &p : configTbView->datas)
        names << p.fileName.text();
    return names;
}

void ControllerProfilePage::relabelEmptySlots()
{
    const QString emptyWord = emptyProfileWord();
    if (currentTbView && !m_emptyWord.isEmpty() && m_emptyWord != emptyWord) {
        for (GamepadSlotConfig &row : currentTbView->datas)
            if (row.fileName.text() == m_emptyWord)
                row = emptySlotProfile();
        currentTbView->reloadDataOnMain();
    }
    m_emptyWord = emptyWord;
}
