/*
 * Builds the adapter's save page, with the built-in save on the left and the local saves on the
 * right, and runs the flows behind its buttons, followed by a separate overlay that shows a step
 * guide. Each flow asks first, through a name dialog or a confirmation, and goes on in a callback
 * that may arrive after the page has gone, so the callbacks hold the page through a QPointer and
 * test it. Adapter traffic goes through SWendleDataManager and files through
 * SWendleLocalFileManager; a written save is followed by a new blank check and a changed file by a
 * new list load. The selected row is an index into localFiles, so the list widget and that
 * container must keep the same order.
 */
#include "models/wendle_ble_adapter/SWendleFileManagerVC.h"

#include "models/wendle_ble_adapter/SWendleDataManager.h"

#include "keyboard/views/KeyboardTabBar.h"
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageButtons.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KScrollBars.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The key is both the source text and the lookup key, kept untranslated so that a label can be
// made again whenever the language changes. It is read as UTF-8, the image name as Latin-1, so
// image names must stay within Latin-1.
struct WendleButtonText {
    const char *key;
    const char *image;
};

// The button comes back without text or image: labelWendleButton gives it both, at the end of the
// page's constructor and again at each retranslate().
KWendleTextImgButton *wendleButton(QWidget *parent)
{
    auto *b = new KWendleTextImgButton(parent);
    b->setMinimumSize(120, 64);
    return b;
}

void labelWendleButton(KWendleTextImgButton *b, const WendleButtonText &t)
{
    b->textField->setText(L(QString::fromUtf8(t.key)));
    b->imageView->setImageName(QString::fromLatin1(t.image));
    b->setAccessibleName(L(QString::fromUtf8(t.key)));
}

const WendleButtonText kInit{"初始化接收器", "initFile_h"};
const WendleButtonText kBackup{"备份", "backUp_h"};
const WendleButtonText kInsert{"载入", "insert_h"};
const WendleButtonText kRename{"重命名", "renameFile"};
const WendleButtonText kCopy{"复制", "copyFile"};
const WendleButtonText kDelete{"删除", "deleteFIle"};

// The title is created empty as well; retranslate() fills it.
QLabel *sectionTitle(QWidget *parent)
{
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setPixelSize(16);
    f.setWeight(QFont::Medium);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

// Adding the label to the row's layout makes it a child of the row, whatever parent it was created
// with. The stretch at the end keeps icon and text together at the left.
QWidget *titleRow(QWidget *parent, const QString &image, QLabel *label)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto *icon = new KImageView(image, row);
    icon->setFixedSize(24, 24);
    h->addWidget(icon);
    h->addWidget(label);
    h->addStretch();
    return row;
}

// The stock way to ask for a name, held in the page's askName. An empty start opens the dialog as
// New, any other start as Rename, so a copy, which starts from a suggested name, also uses the
// Rename form. The answer comes through `done`, and the callers take an empty name as nothing to
// do.
void defaultAskName(QWidget *page, const QString &start, const QStringList &names,
                    std::function<void(const QString &)> done)
{
    auto *dialog = new CreateNewConfigView(page);
    dialog->setType(start.isEmpty() ? CreateConfigType::New : CreateConfigType::Rename);
    dialog->str = start;
    dialog->inputTf->setText(start);
    dialog->names = names;
    dialog->setGeometry(page->rect());
    CreateNewConfigView::cancelOnEscape(dialog);
    // The handler is stored in the dialog it closes. The weak pointer avoids a cycle, and
    // deleteLater() keeps the dialog and this closure alive until the handler has returned, so
    // `done` can still be called after it.
    QPointer<CreateNewConfigView> guard(dialog);
    dialog->resultHandle = [guard, done = std::move(done)](const QString &name, CreateConfigType) {
        if (guard)
            guard->deleteLater();
        done(name);
    };
    dialog->show();
    dialog->raise();
}

} // namespace

// The widgets are all built before retranslate() runs, because that call writes to every label and
// button. The blank check and the first file load come last, since their results are written into
// those same widgets.
SWendleFileManagerVC::SWendleFileManagerVC(QWidget *parent) : BaseVC(parent), askName(defaultAskName)
{
    // The page is the adapter's shown as it opens: everything it reads and
    // writes goes to that adapter.
    if (SWendleDataManager *m = SWendleDataManager::of())
        m_adapter = m->adapter();
    // A plain child widget paints its palette's window colour only with auto fill on; without it
    // the black set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(24, 16, 24, 48);
    backBtn = new KBackTextImgButton(this);
    backBtn->setFixedSize(80, 80);
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->clickHandle = [this] { dismiss(); };
    // The adapter's tab bar, centred over the page: its one tab ("存档") is
    // this page, so a click on it changes nothing and no handler is set.
    topView = KeyboardTabBar::makeWendleTabBar(this);
    topView->setObjectName(QStringLiteral("topView"));
    // The width follows the number of tabs, so a single tab makes the bar exactly tabWidth wide.
    topView->setFixedSize(int(topView->tabs().size()) * tabWidth, 86);
    // Both widgets share cell (0, 0) with different alignments. The bar is therefore centred on
    // the full width of the page; in a cell of its own it would be pushed aside by the 80 pixels
    // of the back button.
    auto *top = new QGridLayout;
    top->addWidget(backBtn, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(topView, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    root->addLayout(top);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    // The stretch of 1 gives the columns all the height the top row leaves.
    root->addLayout(columns, 1);

    // The built-in save.
    auto *left = new QVBoxLayout;
    builtinTitleLabel = sectionTitle(this);
    left->addWidget(titleRow(this, QStringLiteral("onlineFIle"), builtinTitleLabel));
    auto *builtinItemView = new QWidget(this);
    builtinItemView->setObjectName(QStringLiteral("builtinItemView"));
    // The rule is tied to the object name so that the border and background stay on the frame and
    // are not taken over by the label inside it.
    builtinItemView->setStyleSheet(QStringLiteral(
        "#builtinItemView { background: #1A1A1A; border-radius: 8px; border: 1px solid #FFFFFF; }"));
    auto *itemBox = new QVBoxLayout(builtinItemView);
    itemBox->setContentsMargins(12, 12, 12, 12);
    builtinItemLabel = new QLabel(builtinItemView);
    builtinItemLabel->setAlignment(Qt::AlignCenter);
    builtinItemLabel->setMinimumHeight(120);
    QFont big = builtinItemLabel->font();
    big.setPixelSize(18);
    builtinItemLabel->setFont(big);
    builtinItemLabel->setStyleSheet(QStringLiteral("color: white; background: #2A2A2A; border-radius: 6px;"));
    itemBox->addWidget(builtinItemLabel);
    left->addWidget(builtinItemView, 1);
    auto *builtinButtons = new QHBoxLayout;
    builtinButtons->setSpacing(18);
    initBtn = wendleButton(this);
    backupBtn = wendleButton(this);
    insertBtn = wendleButton(this);
    for (auto *b : {initBtn, backupBtn, insertBtn})
        builtinButtons->addWidget(b);
    left->addLayout(builtinButtons);
    columns->addLayout(left, 1);

    // The local saves.
    auto *right = new QVBoxLayout;
    localTitleLabel = sectionTitle(this);
    right->addWidget(titleRow(this, QStringLiteral("localFile"), localTitleLabel));
    localTableView = new QListWidget(this);
    localTableView->setStyleSheet(QStringLiteral(
        "QListWidget { background: #1A1A1A; border-radius: 8px; border: 1px solid #3A3A3A; color: white; }"
        "QListWidget::item { height: 44px; border-bottom: 1px solid #2A2A2A; }"
        "QListWidget::item:selected { background: #2A2A2A; border-radius: 6px; }"));
    KScrollBars::style(localTableView);
    localTableView->setAccessibleName(QStringLiteral("local saves"));
    right->addWidget(localTableView, 1);
    auto *localButtons = new QHBoxLayout;
    localButtons->setSpacing(18);
    reNameBtn = wendleButton(this);
    copyBtn = wendleButton(this);
    deleteBtn = wendleButton(this);
    for (auto *b : {reNameBtn, copyBtn, deleteBtn})
        localButtons->addWidget(b, 1);
    right->addLayout(localButtons);
    columns->addLayout(right, 1);

    // A starting look until applyEnabledLook() sets one by state. The member called deleteButton
    // is the part that carries the button's background here.
    for (auto *b : {initBtn, backupBtn, insertBtn, reNameBtn, copyBtn, deleteBtn}) {
        b->deleteButton->setStyleSheet(QStringLiteral("background: #2A2A2A; border-radius: 8px;"));
    }
    // Each call places its second widget right after its first, so the calls have to form a chain:
    // back, tab bar, the built-in save's buttons, the list, then the list's buttons. A widget
    // added to the page needs its link put in at the right place.
    setTabOrder(backBtn, topView);
    setTabOrder(topView, initBtn);
    setTabOrder(initBtn, backupBtn);
    setTabOrder(backupBtn, insertBtn);
    setTabOrder(insertBtn, localTableView);
    setTabOrder(localTableView, reNameBtn);
    setTabOrder(reNameBtn, copyBtn);
    setTabOrder(copyBtn, deleteBtn);

    // Dimmed buttons still take their clicks; the flows check what they need.
    initBtn->clickHandle = [this] { startInitialise(); };
    backupBtn->clickHandle = [this] { startBackup(); };
    insertBtn->clickHandle = [this] { startInsert(); };
    reNameBtn->clickHandle = [this] { renameLocal(selectedLocalRow); };
    copyBtn->clickHandle = [this] { copyLocal(selectedLocalRow); };
    deleteBtn->clickHandle = [this] { deleteLocal(); };
    // The row is -1 when the list has no current item, which refreshLocalButtons() treats as no
    // selection. reloadLocalFiles() blocks this signal and sets the row itself.
    connect(localTableView, &QListWidget::currentRowChanged, this, [this](int row) {
        selectedLocalRow = row;
        refreshLocalButtons();
    });

    retranslate();
    refreshLocalButtons();
    // The answer arrives through a callback, so the built-in save's name is filled in once the
    // adapter was read or failed to answer.
    startBlankCheck();
    reloadLocalFiles();
}

// A transfer this page started is the adapter's: it runs to its end when
// the page goes, and its progress text goes when it ends.
SWendleFileManagerVC::~SWendleFileManagerVC() = default;

// Safe to repeat: it looks every text up again from its key. The built-in save's name is made anew
// from the two state flags rather than from the text on show, which is already translated.
void SWendleFileManagerVC::retranslate()
{
    backBtn->textField->setText(L(QStringLiteral("主页")));
    backBtn->setAccessibleName(L(QStringLiteral("主页")));
    topView->retranslate();
    builtinTitleLabel->setText(L(QStringLiteral("内置存档")));
    localTitleLabel->setText(L(QStringLiteral("本地存档")));
    labelWendleButton(initBtn, kInit);
    labelWendleButton(backupBtn, kBackup);
    labelWendleButton(insertBtn, kInsert);
    labelWendleButton(reNameBtn, kRename);
    labelWendleButton(copyBtn, kCopy);
    labelWendleButton(deleteBtn, kDelete);
    // The built-in save's name follows the language too.
    if (m_builtinBlank || m_builtinUnknown) {
        // The unknown state has to be tested first. An unanswered check resets m_builtinBlank, and
        // reading the empty optional would be undefined; the condition above guarantees that it
        // holds a value once the unknown case is ruled out.
        builtinFileName = L(m_builtinUnknown ? unknownSaveKey()
                            : *m_builtinBlank ? QStringLiteral("空")
                                              : QStringLiteral("默认存档"));
        refreshBuiltinSave();
    }
}

void SWendleFileManagerVC::refreshUI() { retranslate(); }

// Changes the look and the "dimmed" property only. The button is not disabled, so its clickHandle
// still runs and each flow has to check its own preconditions.
void SWendleFileManagerVC::applyEnabledLook(KWendleTextImgButton *button, bool enabled)
{
    button->deleteButton->setStyleSheet(enabled ? QStringLiteral("background: #333333; border-radius: 8px;")
                                                : QStringLiteral("background: #2A2A2A; border-radius: 8px;"));
    button->setWindowOpacity(enabled ? 1.0 : 0.35);
    button->setProperty("dimmed", !enabled);
}

// Does nothing until a name has been set, so the buttons keep their starting look before the first
// check ends.
void SWendleFileManagerVC::refreshBuiltinSave()
{
    if (!builtinFileName || builtinFileName->isEmpty())
        return;
    builtinItemLabel->setText(*builtinFileName);
    // The comparison is between translated texts, so builtinFileName has to be in the current
    // language. That is why retranslate() makes the name again before it calls this.
    const bool filled = *builtinFileName != L(QStringLiteral("空"));
    applyEnabledLook(initBtn, filled);
    applyEnabledLook(backupBtn, filled);
}

// insertBtn stands on the built-in side but needs a local save to load, so it follows the selected
// row with the other three. With three files, rows 0 to 2 light the buttons, while -1 and 3 dim
// them.
void SWendleFileManagerVC::refreshLocalButtons()
{
    const bool selected = selectedLocalRow >= 0 && selectedLocalRow < localFiles.size();
    for (auto *b : {reNameBtn, copyBtn, deleteBtn, insertBtn})
        applyEnabledLook(b, selected);
}

namespace {

// The local saves already told as unreadable (by path), once per run.
QSet<QString> &wendleToldUnreadable()
{
    // It lives outside the page object, so opening the page again does not repeat a toast already
    // shown.
    static QSet<QString> told;
    return told;
}

} // namespace

// Names are joined into one text, so two files "a" and "b" appear as "a, b" where the translation
// has its %1. A translation without %1 would show no names.
QString SWendleFileManagerVC::unreadableText(const QStringList &names)
{
    return L(QStringLiteral("这个存档无法读取：%1")).replace(QLatin1String("%1"), names.join(QStringLiteral(", ")));
}

// Makes localFiles, the list widget and the selection agree again; the flows call it after they
// change a file. When loading fails, both containers keep their former content and the widget is
// filled again from that.
void SWendleFileManagerVC::reloadLocalFiles()
{
    QStringList unreadable;
    if (auto list = SWendleLocalFileManager::shared().loadProfiles(&unreadable)) {
        localFiles = *list;
        unreadableFiles = unreadable;
    }
    // A save that does not decode stays on disk as it is; its name is told
    // once and stays taken.
    QStringList fresh;
    for (const QString &name : std::as_const(unreadableFiles)) {
        // The full path is the key, so a file of the same name in another directory counts as a
        // different one and is told separately.
        const QString path = QDir(SWendleLocalFileManager::shared().directory()).filePath(name);
        if (!wendleToldUnreadable().contains(path)) {
            wendleToldUnreadable().insert(path);
            fresh << name;
        }
    }
    if (!fresh.isEmpty())
        Hud::shared()->showToast(unreadableText(fresh), topContentView(), unreadableToastSeconds);
    // Holds the list's signals back until the function returns, so that clearing and filling it
    // cannot run the row handler midway. The selection is therefore reset by hand below.
    const QSignalBlocker block(localTableView);
    localTableView->clear();
    for (const auto &[name, profile] : std::as_const(localFiles)) {
        // Passing the list to the constructor appends the item and hands it to the list, which
        // deletes it on clear().
        auto *item = new QListWidgetItem(name, localTableView);
        item->setTextAlignment(Qt::AlignCenter);
    }
    // The old index may now point at a different file, so no selection outlives a reload.
    selectedLocalRow = -1;
    refreshLocalButtons();
}

// Includes the saves that could not be read: their files still occupy their names, although they
// have no row in the list.
QStringList SWendleFileManagerVC::takenNames() const
{
    QStringList names = unreadableFiles;
    for (const auto &entry : std::as_const(localFiles))
        names << entry.first;
    return names;
}

// Asks whether the adapter's save equals the blank template and turns the answer into the name
// shown. It leaves exactly one state behind: unknown with no blank value, or known with one. It
// also runs after each write to show what the adapter really holds.
void SWendleFileManagerVC::startBlankCheck()
{
    SWendleDataManager *m = SWendleDataManager::of();
    if (!m)
        return;
    QPointer<SWendleFileManagerVC> self(this);
    m->verifyBlankSave(m_adapter, [self](std::optional<bool> blank, const QString &text) {
        debugLog() << text;
        if (!self)
            return;
        // An adapter that did not answer leaves its save unknown: said so,
        // once, until a check reads it.
        if (!blank) {
            // Taken before the flag is set, so that only the change to unknown is told. Failed,
            // failed, read, failed gives two toasts: the first failure, and the one after the
            // successful read cleared the flag.
            const bool told = self->m_builtinUnknown;
            self->m_builtinUnknown = true;
            self->m_builtinBlank.reset();
            self->builtinFileName = L(unknownSaveKey());
            self->refreshBuiltinSave();
            if (!told)
                Hud::shared()->showToast(L(unreadSaveKey()), topContentView(), toastSeconds);
            return;
        }
        self->m_builtinUnknown = false;
        self->m_builtinBlank = *blank;
        self->builtinFileName = L(*blank ? QStringLiteral("空") : QStringLiteral("默认存档"));
        self->refreshBuiltinSave();
    });
}

// The answer reaches only the handler, true for going ahead, so the rest of a flow belongs there
// and not after the call. The handler is moved into the alert, so whatever it captures must stay
// valid while the question is open.
void SWendleFileManagerVC::showConfirm(const QString &messageKey, std::function<void(bool)> handler)
{
    auto *alert = new KCustomAlertView(L(messageKey), L(QStringLiteral("确定")), L(QStringLiteral("取消")), this);
    alert->clickHandle = std::move(handler);
}

// Takes the progress text down before it shows a result. An empty toast only hides the text, which
// the failure paths use before they show a message of their own. It is called without a page, so
// it also serves transfers whose page has gone.
void SWendleFileManagerVC::endTransfer(const QString &toast)
{
    Hud::shared()->hideText();
    if (!toast.isEmpty())
        Hud::shared()->showToast(toast, topContentView(), toastSeconds);
}

// The shared end of initialising and loading: shows the progress text, writes the image to the
// page's adapter and reports the outcome. Callers ask for confirmation first, because this
// replaces the adapter's save.
void SWendleFileManagerVC::writeImage(const QByteArray &image, const QString &successToast, const QString &progressKey)
{
    Hud::shared()->showText(L(progressKey), topContentView());
    SWendleDataManager *m = SWendleDataManager::of();
    QPointer<SWendleFileManagerVC> self(this);
    // It captures the toast by value and the page weakly, since the write can outlast the page.
    // The toasts come before the page is tested and so appear either way; only the new check and
    // the button refresh need the page.
    const auto done = [self, successToast](SWendleDataManager::SaveWrite result) {
        // A write that did not end well says so, and whether the adapter
        // still holds its save; with or without the page, on the page
        // shown. Then the adapter is read again: the page shows what it
        // holds (a write that went unanswered may have been taken).
        endTransfer(result.written ? successToast : QString());
        if (!result.written)
            Hud::shared()->showToast(L(result.kept ? QStringLiteral("存档写入失败") : notKeptKey()), topContentView(),
                                     toastSeconds);
        if (!self)
            return;
        self->startBlankCheck();
        self->refreshLocalButtons();
    };
    // Stops an image of the wrong size before anything is sent. An empty array, which
    // startInitialise() passes when no template could be loaded, has size 0 and ends here: the
    // progress text goes, the adapter is read again, and `done` is not called.
    if (!m || image.size() != qsizetype(SWendleDataManager::saveSize)) {
        debugLog() << "Error: Data size must be exactly 32768 bytes";
        Hud::shared()->hideText();
        startBlankCheck();
        return;
    }
    m->writeSave(m_adapter, image, done);
}

// Drops the local selection first, since initialising uses the blank template and not a chosen
// file.
void SWendleFileManagerVC::startInitialise()
{
    selectedLocalRow = -1;
    localTableView->clearSelection();
    refreshLocalButtons();
    QPointer<SWendleFileManagerVC> self(this);
    showConfirm(QStringLiteral("是否初始化存档数据？"), [self](bool ok) {
        if (!self || !ok)
            return;
        // Loaded only after the confirmation, so a cancelled question costs no file access.
        const auto blank = SWendleLocalFileManager::shared().loadBlankTemplate();
        self->writeImage(blank.value_or(QByteArray()), QStringLiteral("存档初始化成功"),
                         QStringLiteral("存档初始化中，请勿关闭软件或拔掉接收器"));
    });
}

void SWendleFileManagerVC::startBackup()
{
    selectedLocalRow = -1;
    refreshLocalButtons();
    // The list is taken when the dialog opens and does not follow files that appear while it is
    // open.
    const QStringList names = takenNames();
    QPointer<SWendleFileManagerVC> self(this);
    askName(this, QString(), names, [self](const QString &name) {
        if (!self || name.isEmpty())
            return;
        Hud::shared()->showText(L(QStringLiteral("存档备份中，请勿关闭软件或拔掉接收器")), topContentView());
        SWendleDataManager *m = SWendleDataManager::of();
        // The progress text is already up at this point, so this way out has to take it down too.
        if (!m)
            return Hud::shared()->hideText();
        // The backup is kept with or without the page.
        m->readSave(self->m_adapter, [self, name](std::optional<QByteArray> save) {
            if (!save) {
                endTransfer({});
                Hud::shared()->showToast(L(QStringLiteral("存档读取失败")), topContentView(), toastSeconds);
                return;
            }
            auto &store = SWendleLocalFileManager::shared();
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // A profile of the same name is removed only now, when the whole save has been read,
            // so a failed read leaves it as it was. The result of the removal is ignored and the
            // save is tried anyway.
            if (store.profileExists(name))
                (void)store.deleteProfile(name);
            // Both time fields get the same UTC instant, read once above, so a new backup starts
            // with equal times.
            if (const auto saved = store.saveProfile(ProfileModel{*save, name, now, now}, name); !saved) {
                debugLog() << "[备份] 失败:" << saved.error().description();
                endTransfer({});
                return;
            }
            if (self)
                self->reloadLocalFiles();
            endTransfer(QStringLiteral("保存成功"));
        });
    });
}

void SWendleFileManagerVC::startInsert()
{
    QPointer<SWendleFileManagerVC> self(this);
    // The row is looked up when the answer comes, not when the question opens. If the list was
    // reloaded meanwhile the row is -1 and nothing is written.
    showConfirm(QStringLiteral("是否确认覆盖原存档"), [self](bool ok) {
        if (!self || !ok || self->selectedLocalRow < 0 || self->selectedLocalRow >= self->localFiles.size())
            return;
        self->writeImage(self->localFiles[self->selectedLocalRow].second.data, QStringLiteral("保存成功"),
                         QStringLiteral("存档备份中，请勿关闭软件或拔掉接收器"));
    });
}

void SWendleFileManagerVC::renameLocal(int row)
{
    if (row < 0 || row >= localFiles.size())
        return;
    // The name is copied because a row number would lose its meaning if the list were reloaded
    // while the dialog is open.
    const QString old = localFiles[row].first;
    const QStringList names = takenNames();
    QPointer<SWendleFileManagerVC> self(this);
    // An empty or unchanged name ends the flow without touching a file. After a failed rename the
    // list is not reloaded, so the selection stays too.
    askName(this, old, names, [self, old](const QString &name) {
        if (!self || name.isEmpty() || name == old)
            return;
        if (const auto r = SWendleLocalFileManager::shared().renameProfile(old, name); !r) {
            debugLog() << "[重命名] 失败:" << r.error().description();
            return;
        }
        self->reloadLocalFiles();
    });
}

void SWendleFileManagerVC::copyLocal(int row)
{
    if (row < 0 || row >= localFiles.size())
        return;
    const QString old = localFiles[row].first;
    const QStringList names = takenNames();
    QPointer<SWendleFileManagerVC> self(this);
    // The suggestion is the old name plus a translated suffix, so "a" becomes "a副本" in the source
    // language. It is not checked against the taken names here; those go to the dialog.
    askName(this, old + L(QStringLiteral("副本")), names, [self, old](const QString &name) {
        if (!self || name.isEmpty() || name == old)
            return;
        if (const auto r = SWendleLocalFileManager::shared().copyProfile(old, name); !r) {
            debugLog() << "[复制] 失败:" << r.error().description();
            return;
        }
        self->reloadLocalFiles();
    });
}

// Takes no row, unlike renaming and copying: the selection is read again once the answer is there,
// so the file deleted is the one selected at that moment.
void SWendleFileManagerVC::deleteLocal()
{
    if (selectedLocalRow < 0)
        return;
    QPointer<SWendleFileManagerVC> self(this);
    showConfirm(QStringLiteral("确认删除"), [self](bool ok) {
        if (!self || !ok)
            return;
        if (self->selectedLocalRow < self->localFiles.size()) {
            const QString name = self->localFiles[self->selectedLocalRow].first;
            if (const auto r = SWendleLocalFileManager::shared().deleteProfile(name); !r)
                debugLog() << "[删除] 失败:" << r.error().description();
        }
        // Runs after a failed deletion as well, so the list shows what can be loaded from disk and
        // not what was meant to happen.
        self->reloadLocalFiles();
        self->localTableView->clearSelection();
    });
}

// --- The step guide ---------------------------------------------------------------------------

SWendleGuideShowView::SWendleGuideShowView(QWidget *parent) : QWidget(parent)
{
    // The children are placed by fixed coordinates inside a panel of fixed size, so a change of
    // the 560 by 329 has to be carried through to the geometries below and to resizeEvent(). With
    // a margin of 40 on both sides the texts are 560 - 80 = 480 wide.
    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("guidePanel"));
    panel->setStyleSheet(QStringLiteral("#guidePanel { background: #171717; border-radius: 10px; }"));
    panel->setFixedSize(560, 329);
    // The text is looked up once, at creation, so a guide already open keeps its language.
    const auto label = [this](int px, const QString &key) {
        auto *l = new QLabel(L(key), panel);
        QFont f = l->font();
        f.setPixelSize(px);
        l->setFont(f);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
        return l;
    };
    titleLb = label(18, QStringLiteral("请根据提示完成更新"));
    // The no-break spaces keep "USB" on the same line as the words around it when the label wraps.
    contentLb1 = label(16, QStringLiteral("1、断开\u00A0USB\u00A0连接。"));
    contentLb2 = label(16, QStringLiteral("2、按住接收器配对键不放，并重新将接收器连接到\u00A0PC。"));
    titleLb->setGeometry(40, 32, 480, 22);
    contentLb1->setGeometry(40, 78, 480, 22);
    contentLb2->setGeometry(40, 106, 480, 44);
    iconImg = new KImageView(QStringLiteral("orletAdapterLight"), panel);
    // The top edge comes to 329 - 40 - 120 = 169, which leaves the same margin of 40 below the
    // picture as at its left.
    iconImg->setGeometry(40, 329 - 40 - 120, 180, 120);
    auto *close = new KCustomImgButton(QColor(QStringLiteral("#171717")), QColor(QStringLiteral("#242424")),
                                       QColor(Qt::yellow), panel);
    close->imageView->setImageName(QStringLiteral("icon_close"));
    // The left edge comes to 560 - 24 - 16 = 520, so the 16 pixel button ends 24 pixels from the
    // panel's right edge.
    close->setGeometry(560 - 24 - 16, 24, 16, 16);
    close->setAccessibleName(QStringLiteral("close"));
    QPointer<SWendleGuideShowView> self(this);
    // The view does not close itself: it only calls dismissHandler, and whoever shows the guide
    // has to set that and remove the view. Without a handler the click does nothing.
    close->clickHandle = [self] {
        if (self && self->dismissHandler)
            self->dismissHandler();
    };
    sureBtn = close;
}

void SWendleGuideShowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // An alpha of 178 out of 255 darkens what lies behind by about 70 percent. The panel is a
    // child widget, so it is painted on top and keeps its own colour.
    p.fillRect(rect(), QColor(0, 0, 0, 178));
}

void SWendleGuideShowView::resizeEvent(QResizeEvent *)
{
    // The fixed-size panel is placed by hand, as no layout does it. In a view of 1280 by 720 it
    // lands at 640 - 280 = 360 and 360 - 169 = 191.
    panel->move(width() / 2 - 280, height() / 2 - 169);
}

// Accepting the press keeps it from travelling on to the parent widget, so a click beside the
// panel neither reaches the page nor closes the guide.
void SWendleGuideShowView::mousePressEvent(QMouseEvent *event) { event->accept(); }
