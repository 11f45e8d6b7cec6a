/*
 * Lays out and runs the settings page: a tab list on the left and, on the right, a general pane
 * (language, test firmware) and an about pane (version, links, update check). The constructor
 * creates the widgets of both panes once at fixed positions; chooseTab() then only hides one set
 * and shows the other. The language list floats over the general pane and is closed by a choice, a
 * switch to the about pane, or a press or scroll elsewhere in the window. refreshUI() renews the
 * texts in place. Click handlers that use the page hold it through a QPointer, so a call after its
 * destruction does nothing.
 */
#include "app/PavlinSettingVC.h"

#include "app/SettingTableView.h"
#include "app/ShellConfig.h"
#include "app/UpdateNewManager.h"
#include "kit/KImageView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QLayout>
#include <QMouseEvent>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The caller gives the horizontal alignment only; vertical centring is added here.
QLabel *makeLabel(QWidget *parent, int pixelSize, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: %1px;").arg(pixelSize));
    return l;
}

const QString kFiveSpaces = QStringLiteral("     ");

} // namespace

PavlinSettingVC::PavlinSettingVC(QWidget *parent) : BaseVC(parent)
{
    setObjectName(QStringLiteral("PavlinSettingVC"));
    setStyleSheet(QStringLiteral("PavlinSettingVC { background: #333333; }"));
    resize(500, 400);
    setMinimumSize(500, 400);

    leftTb = new SettingTableView(this);
    rightView = new QWidget(this);
    rightView->setObjectName(QStringLiteral("rightView"));
    titleLb = makeLabel(this, 25, Qt::AlignLeft);
    versionLb = makeLabel(rightView, 14, Qt::AlignHCenter);
    copyRightLb = makeLabel(rightView, 12, Qt::AlignHCenter);
    logo = new KImageView(QStringLiteral("Setting_Logo"), rightView);
    webBtn = new KTextLineButton(rightView);
    checkUpdate = new KSettingTitleButton(rightView);
    qestion = new KSettingTitleButton(rightView);
    centerLine = new QWidget(this);
    centerLine->setAttribute(Qt::WA_StyledBackground);
    centerLine->setStyleSheet(QStringLiteral("background: white;"));

    languageView = new QWidget(rightView);
    languageTitleLb = makeLabel(languageView, 14, Qt::AlignLeft);
    selectBtn = new KSelectButton(languageView);
    autoUpdate = new KSettingButton(rightView);
    updateTitleLb = makeLabel(rightView, 16, Qt::AlignLeft);
    selectTb = new SettingTableView(rightView);
    // No row has the index -1, so no row counts as selected; in leftTb the same field holds the
    // pane on show.
    selectTb->selectNum = -1;
    // The open list stands out from the pane: its own background and a frame.
    selectTb->setStyleSheet(QStringLiteral("SettingTableView { background: #3D3D3D; border: 1px solid #9A9A9A; }"));
    // Leaves the 1-pixel border drawn by the style sheet uncovered by the rows.
    selectTb->layout()->setContentsMargins(1, 1, 1, 1);
    selectTb->hide();

    // The heading keeps clear of the divider at its right and of the tab
    // list below it.
    titleLb->setGeometry(12, 8, 500 - 30, 50);
    leftTb->setGeometry(0, 60, 160, 400 - 60);
    rightView->setGeometry(160, 0, 340, 400);
    centerLine->setGeometry(160, 0, 1, 400);

    leftTb->datas = {L(QStringLiteral("常规")) + kFiveSpaces, L(QStringLiteral("关于")) + kFiveSpaces};
    leftTb->reloadData();
    QPointer<PavlinSettingVC> self(this);
    leftTb->clickHandle = [self](int index) {
        if (self)
            self->chooseTab(index);
    };
    titleLb->setText(L(QStringLiteral("设置")));
    updateTitleLb->setText(L(QStringLiteral("更新设置")));

    // The static parts of both panes.
    languageView->setGeometry(50, 60, 200, 68);
    languageTitleLb->setGeometry(0, 0, 200, 30);
    selectBtn->setGeometry(0, 34, 200, 34);
    updateTitleLb->setGeometry(50, 60 + 68 + 20, 200, 24);
    autoUpdate->setGeometry(50, 60 + 68 + 20 + 24, 340 - 50, 30);
    // Two entries of 42 plus the frame's two pixels make 86, so the open list spans 133 to 219.
    // That lies over the update heading (from 148) and the switch (172 to 202), which is why
    // openLanguageList() raises it. A third language needs another 42.
    selectTb->setGeometry(50, 60 + 68 + 5, 200, 2 * 42 + 2);

    logo->setGeometry((340 - 107) / 2, 87, 107, 30);
    webBtn->setGeometry(70, 87 + 30 + 1, 200, 22);
    versionLb->setGeometry(0, 87 + 30 + 1 + 18 + 30, 340, 18);
    // The copyright line wraps onto a second line rather than being cut at
    // the pane's edges; the two buttons are wide enough for their titles.
    copyRightLb->setWordWrap(true);
    copyRightLb->setGeometry(10, 87 + 30 + 1 + 18 + 30 + 18 + 10, 340 - 20, 36);
    // The two buttons sit around the pane's middle at 170: this one spans 30 to 160, the other 180
    // to 310, both starting at 295.
    checkUpdate->setGeometry(170 - 10 - 130, 400 - 75 - 30, 130, 30);
    qestion->setGeometry(170 + 10, 400 - 75 - 30, 130, 30);

    // The page opens on the general pane; this also hides the about widgets, which would otherwise
    // appear with the page.
    showGeneralPane();
    relabelCopyright();
    // Clicks and scrolls outside the open language list close it.
    qApp->installEventFilter(this);
}

PavlinSettingVC::~PavlinSettingVC()
{
    // The filter sits on the whole application, so it is taken off before the child widgets it
    // looks at are destroyed.
    qApp->removeEventFilter(this);
}

// Read from the LanguageManager on each call, so after a change it must be called again. Only the
// Chinese name goes through the string table.
QString PavlinSettingVC::currentLanguageName()
{
    return LanguageManager::shared().currentLanguage() == LanguageType::Chinese ? L(QStringLiteral("简体中文"))
                                                                                 : QStringLiteral("English");
}

QUrl PavlinSettingVC::webSiteUrl()
{
    return QUrl(LanguageManager::shared().currentLanguage() == LanguageType::English ? ShellConfig::webSiteInternational()
                                                                                      : ShellConfig::webSiteChina());
}

QUrl PavlinSettingVC::feedbackUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(ShellConfig::feedbackAddress());
    QUrlQuery q;
    // QUrlQuery takes percent sequences as already encoded. Encoding the texts first keeps an "&"
    // or "#" in a translation from ending the subject or body early.
    q.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(L(QStringLiteral("问题反馈")))));
    q.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(L(QStringLiteral("描述您遇到的问题")))));
    url.setQuery(q);
    return url;
}

void PavlinSettingVC::relabelCopyright()
{
    // The year is read whenever the text is set, so it stays as it was until the next relabel.
    copyRightLb->setText(L(QStringLiteral("app.copyright")).arg(QDate::currentDate().year()));
}

void PavlinSettingVC::relabelTabs()
{
    leftTb->datas = {L(QStringLiteral("常规")) + kFiveSpaces, L(QStringLiteral("关于")) + kFiveSpaces};
    leftTb->reloadData();
}

// Index 1 is the about pane; any other value selects the general pane.
void PavlinSettingVC::chooseTab(int index)
{
    // The list highlights the pane shown, also when the pane is chosen from
    // code rather than by a click on the list.
    leftTb->selectNum = index == 1 ? 1 : 0;
    if (index == 1) {
        for (QWidget *w : {languageView, static_cast<QWidget *>(autoUpdate), static_cast<QWidget *>(updateTitleLb)})
            w->hide();
        // The open language list is not part of languageView, so it has to be hidden separately.
        selectTb->hide();
        showAboutPane();
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{logo, versionLb, copyRightLb, checkUpdate, qestion, webBtn})
            w->hide();
        showGeneralPane();
    }
    // The reload is scheduled rather than called because this method can be running inside the
    // list's own clickHandle.
    Scheduler::instance()->schedule(0, [self = QPointer<PavlinSettingVC>(this)] {
        if (self)
            self->leftTb->reloadData();
    }, this);
}

// Can be called repeatedly: it reads the language and the test firmware setting afresh and
// replaces the click handlers instead of adding to them.
void PavlinSettingVC::showGeneralPane()
{
    for (QWidget *w : std::initializer_list<QWidget *>{logo, versionLb, copyRightLb, checkUpdate, qestion, webBtn})
        w->hide();
    languageView->show();
    updateTitleLb->show();
    autoUpdate->show();
    languageTitleLb->setText(L(QStringLiteral("语言")));
    selectBtn->setTitleAndImage(QStringLiteral("PullDown"), currentLanguageName(), false);
    autoUpdate->textField->setText(L(QStringLiteral("获取测试版固件")));
    autoUpdate->setIsSelect(UserSettings::isOpenGetTestFirmware());
    autoUpdate->applySelection();
    QPointer<PavlinSettingVC> self(this);
    selectBtn->clickHandle = [self] {
        if (self)
            self->openLanguageList();
    };
    autoUpdate->clickHandle = [self] {
        if (self)
            self->toggleBeta();
    };
}

void PavlinSettingVC::openLanguageList()
{
    // chooseLanguage() uses the row number as an index into languageDatas, so these names must
    // stand in the same order as its entries. Each language is named in itself and not translated,
    // so users can find their own.
    selectTb->datas = {QStringLiteral("简体中文"), QStringLiteral("English")};
    selectTb->reloadData();
    selectTb->show();
    selectTb->raise();
}

void PavlinSettingVC::installHandlers()
{
    // Rows report by number; chooseLanguage() turns the number into a language.
    QPointer<PavlinSettingVC> self(this);
    selectTb->clickHandle = [self](int row) {
        if (self)
            self->chooseLanguage(row);
    };
}

void PavlinSettingVC::chooseLanguage(int row)
{
    // Closed before the range check, so a row outside languageDatas still closes the list but
    // changes nothing.
    selectTb->hide();
    if (row < 0 || row >= languageDatas.size())
        return;
    LanguageManager::shared().setLanguage(languageDatas[row]);
    // Must follow setLanguage(), because currentLanguageName() reads the stored choice back.
    selectBtn->setTitleAndImage(QStringLiteral("PullDown"), currentLanguageName(), false);
}

void PavlinSettingVC::toggleBeta()
{
    // The new value is the opposite of what the button shows, not of what is stored;
    // showGeneralPane() brings the two into line whenever the pane opens.
    const bool on = !autoUpdate->isSelect();
    autoUpdate->setIsSelect(on);
    autoUpdate->applySelection();
    // Stored before the signal goes out, so a receiver that reads UserSettings already finds the
    // new value.
    UserSettings::setOpenGetTestFirmware(on);
    emit betaFirmwareChanged(on);
}

void PavlinSettingVC::showAboutPane()
{
    for (QWidget *w : std::initializer_list<QWidget *>{logo, webBtn, versionLb, copyRightLb, qestion, checkUpdate})
        w->show();
    webBtn->textField->setText(L(QStringLiteral("app.website")));
    versionLb->setText(QStringLiteral("v") + BaseVC::versionText());
    checkUpdate->setTitle(L(QStringLiteral("检查更新")), 14, 16);
    qestion->setTitle(L(QStringLiteral("问题反馈")), 14, 16);
    QPointer<PavlinSettingVC> self(this);
    checkUpdate->clickHandle = [self] { UpdateNewManager::shared().checkForUpdates(self); };
    // The address is built at the click, so it follows the language chosen by then. webSiteUrl()
    // and feedbackUrl() need no page object, hence no captured pointer.
    webBtn->clickHandle = [] {
        const QUrl url = webSiteUrl();
        if (url.isValid())
            QDesktopServices::openUrl(url);
    };
    qestion->clickHandle = [] {
        const QUrl url = feedbackUrl();
        if (url.isValid())
            QDesktopServices::openUrl(url);
    };
}

void PavlinSettingVC::refreshUI()
{
    titleLb->setText(L(QStringLiteral("设置")));
    updateTitleLb->setText(L(QStringLiteral("更新设置")));
    relabelCopyright();
    relabelTabs();
    languageTitleLb->setText(L(QStringLiteral("语言")));
    autoUpdate->textField->setText(L(QStringLiteral("获取测试版固件")));
    // isHidden() tells whether the button itself was hidden, even while the whole page is off
    // screen. When the about pane is closed its texts can wait, as showAboutPane() sets them on
    // opening.
    if (!webBtn->isHidden()) {
        webBtn->textField->setText(L(QStringLiteral("app.website")));
        checkUpdate->setTitle(L(QStringLiteral("检查更新")), 14, 16);
        qestion->setTitle(L(QStringLiteral("问题反馈")), 14, 16);
    }
    // The language button's text is renewed separately, 100 ms later, by refreshLanguageTitle().
    Scheduler::instance()->schedule(100, [self = QPointer<PavlinSettingVC>(this)] {
        if (self)
            self->refreshLanguageTitle();
    }, this);
}

void PavlinSettingVC::refreshLanguageTitle()
{
    // Changes the text only and leaves the picture set by setTitleAndImage().
    selectBtn->textField->setText(currentLanguageName());
}

bool PavlinSettingVC::eventFilter(QObject *watched, QEvent *event)
{
    // Runs for events across the application, so the cheap test for an open list comes first.
    if (!selectTb->isHidden() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Rows are descendants of the list, so a press on one counts as inside and reaches its
        // handler. Objects that are not widgets give a null w and are ignored, as are presses in
        // other windows.
        const bool inside = w && (w == selectTb || selectTb->isAncestorOf(w));
        if (!inside && w && w->window() == window())
            selectTb->hide();
    }
    // The event is passed on, so the press that closes the list is not swallowed by this check.
    return BaseVC::eventFilter(watched, event);
}
