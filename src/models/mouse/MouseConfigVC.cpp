#include "models/mouse/MouseConfigVC.h"

#include "models/mouse/MouseButtonRules.h"
#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseManager.h"
#include "models/mouse/MousePageRules.h"
#include "models/mouse/MousePanels.h"
#include "models/mouse/MouseUnreadNotice.h"

#include "device/GlobalTool.h"
#include "device/KData.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/ProgressHudView.h"
#include "kit/PageFactory.h"
#include "kit/PopTableView.h"
#include "macro/MacroDataManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>

#include <set>


namespace {

// The mouse's own profile while the function page edits a stored one in
// its place (the pages edit one in-memory profile): put back when that
// page closes, or when the profile list is made again without it.
std::optional<MouseSlotConfig> &mouseProfileAside()
{
    static std::optional<MouseSlotConfig> aside;
    return aside;
}

// The mouse's own profile as the pages keep it: aside while a stored one
// is edited, else the one they edit.
MouseSlotConfig &mouseOwnProfile()
{
    std::optional<MouseSlotConfig> &aside = mouseProfileAside();
    return aside ? *aside : currentMouseSlotConfig();
}

void putBackMouseProfile()
{
    if (std::optional<MouseSlotConfig> &aside = mouseProfileAside()) {
        currentMouseSlotConfig() = *aside;
        aside.reset();
    }
    KSaveKeyData::shared().isNeedSync = true;
}

const bool registeredMouseConfigVC = PageFactory::registerPageOnFirstRequest(&MouseConfigVC::registerPage);

ConfigTableView *makeMouseProfileTable()
{
    auto *table = new ConfigTableView;
    // An empty list takes clicks again once it has rows.
    table->enableWhenFilled = true;
    return table;
}

// The writes of a mouse's profile name still out, whatever page started
// them, and the names as the mouse holds them: as they were when the first
// of them began, then as each write the mouse took left them. A write that
// ends while one begun after it is still out leaves the names to that one;
// otherwise the names become those the mouse holds (its own once taken,
// the ones before it once refused). A child of the mouse's manager, which
// holds the writes.
class MouseNameWrites : public QObject
{
public:
    static MouseNameWrites *of(MouseManager *mouse)
    {
        const QString name = QStringLiteral("mouseNameWrites");
        if (auto *found = dynamic_cast<MouseNameWrites *>(mouse->findChild<QObject *>(name, Qt::FindDirectChildrenOnly)))
            return found;
        auto *made = new MouseNameWrites(mouse);
        made->setObjectName(name);
        return made;
    }
    // Ends write `write`; whether the names are now its to decide.
    bool end(quint64 write)
    {
        out.erase(write);
        return out.empty() || *out.rbegin() < write;
    }
    std::set<quint64> out;
    quint64 latest = 0;
    QString mouseName;
    QString stored;
    QString record;

private:
    using QObject::QObject;
};

MouseNameWrites *nameWritesOf(const QPointer<QObject> &writes) { return dynamic_cast<MouseNameWrites *>(writes.data()); }

} // namespace

// --- Rows -------------------------------------------------------------------------

MouseProfileRow MouseProfileRow::of(const MouseSlotConfig &c)
{
    MouseProfileRow r;
    r.profileName = GlobalTool::utf16BigEndianBytes(c.configName, 0);
    r.flag = storedFlag;
    r.config = c;
    return r;
}

MouseSlotConfig MouseProfileRow::toConfig() const
{
    MouseSlotConfig c = config;
    c.configName = GlobalTool::utf16BigEndianString(profileName);
    return c;
}

MouseProfileRows &MouseProfileRows::shared()
{
    static MouseProfileRows rows;
    return rows;
}

QList<MouseProfileRow> MouseProfileRows::loadConfigs() const
{
    QList<MouseProfileRow> out;
    for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
        out << MouseProfileRow::of(c);
    return out;
}

void MouseProfileRows::addOrUpdateConfig(const MouseProfileRow &row) { MouseDataManager::shared().addOrUpdate(row.toConfig()); }

bool MouseProfileRows::containsConfig(const MouseProfileRow &row) const
{
    return MouseDataManager::shared().contains(row.toConfig());
}

void MouseProfileRows::updateConfig(const MouseProfileRow &row) { MouseDataManager::shared().update(row.toConfig()); }

void MouseProfileRows::removeConfig(const MouseProfileRow &row) { MouseDataManager::shared().remove(row.toConfig()); }

// --- Page -------------------------------------------------------------------------

void MouseConfigVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("MouseConfigVC"), [] { return new MouseConfigVC; });
}

MouseConfigVC::MouseConfigVC(MouseManager *mouse, QWidget *parent)
    : KeyboardProfilePageOf(makeMouseProfileTable(), makeMouseProfileTable(), MouseProfileRows::shared(), parent,
                            Options{.listBottomGap = 10, .keyReportsOffOnShow = false}),
      m_mouse(mouse ? mouse : &MouseManager::shared())
{
    setObjectName(QStringLiteral("MouseConfigVC"));
    // No function page of this list is open yet.
    putBackMouseProfile();
    setCurrentRow(blankProfile());
    // Shown while the mouse's profile is not read.
    auto *notice = new MouseUnreadNotice(this, unreadText());
    notice->readAgain = [this] { reload(); };
    m_unreadRow = notice;
    m_readAgainBtn = notice->readAgainButton();
    refreshUI();
}

QWidget *MouseConfigVC::readAgainButton() const { return m_readAgainBtn; }

void MouseConfigVC::resizeEvent(QResizeEvent *event)
{
    KeyboardProfilePageOf::resizeEvent(event);
    placeUnreadNotice();
}

void MouseConfigVC::placeUnreadNotice()
{
    if (!m_unreadRow || !currentTbView || m_unreadRow->isHidden())
        return;
    // Under the mouse's profile; the list and its caption make room below.
    constexpr int noticeHeight = 48, gap = 6;
    const QRect current = currentTbView->geometry();
    m_unreadRow->setGeometry(current.left(), current.bottom() + gap, current.width(), noticeHeight);
    m_unreadRow->raise();
    const int shift = noticeHeight + gap;
    for (QWidget *below : std::initializer_list<QWidget *>{configListLb, configTbView})
        if (below)
            below->move(below->x(), below->y() + shift);
    if (configTbView)
        configTbView->resize(configTbView->width(),
                             std::max(2 * ConfigTableView::kRowHeight, configTbView->height() - shift));
}

void MouseConfigVC::showUnread(bool unread)
{
    m_nameRead = !unread;
    const bool shown = m_unreadRow && !m_unreadRow->isHidden();
    if (!m_unreadRow || shown == unread)
        return;
    m_unreadRow->setVisible(unread);
    // The page laid out again, with the notice or without it.
    QResizeEvent relayout(size(), size());
    resizeEvent(&relayout);
}

bool MouseConfigVC::readFirst()
{
    if (m_nameRead)
        return true;
    showUnread(true);
    showMessage(unreadText());
    if (m_readAgainBtn)
        m_readAgainBtn->setFocus(Qt::OtherFocusReason);
    return false;
}

void MouseConfigVC::createRequested()
{
    if (readFirst())
        KeyboardProfilePageOf::createRequested();
}

void MouseConfigVC::copyCurrentRow()
{
    if (readFirst())
        KeyboardProfilePageOf::copyCurrentRow();
}

void MouseConfigVC::refreshUI()
{
    ProfilePage::retranslateHeader({backBtn, titleLb, createBtn, currentLb, configListLb}, 16, 27);
    currentTbView->setAccessibleName(L(QStringLiteral("当前配置")));
    configTbView->setAccessibleName(L(QStringLiteral("配置列表")));
    // The placeholder takes the word of the language shown.
    if (!currentRows.isEmpty() && isPlaceholder(currentRows.first()))
        setCurrentRow(blankProfile());
}

void MouseConfigVC::showEvent(QShowEvent *event)
{
    KeyboardProfilePage::showEvent(event);
    if (!event->spontaneous())
        KData::shared().keyCode = 0;
}

bool MouseConfigVC::isPlaceholder(const MouseProfileRow &row) const
{
    const QString name = nameOf(row);
    return row.flag != MouseProfileRow::storedFlag || name.isEmpty() || name == emptyProfileWord();
}

QList<MouseSlotConfig> MouseConfigVC::stored() const
{
    QList<MouseSlotConfig> out;
    for (const MouseProfileRow &r : listRows)
        out << r.toConfig();
    return out;
}

void MouseConfigVC::showMessage(const QString &key)
{
    m_message = key;
    if (!key.isEmpty())
        toast(L(key));
}

void MouseConfigVC::showProfiles(const QString &rawName)
{
    // The mouse pads its name with zeros; a name of zeros is no name.
    const QString name = rawName.section(QChar(0), 0, 0).trimmed();
    m_currentName = name;
    if (name.isEmpty() || name == emptyProfileWord()) {
        setCurrentRow(blankProfile());
        return;
    }
    MouseSlotConfig c = currentMouseSlotConfig();
    c.configName = name;
    setCurrentRow(MouseProfileRow::of(c));
}

MouseConfigVC::Held MouseConfigVC::startNameWrite(Files files, Record record) const
{
    Held h;
    h.config = currentMouseSlotConfig();
    h.files = files == Files::yes;
    h.replacesRecord = record == Record::replaced;
    if (h.files && !currentRows.isEmpty() && !isPlaceholder(currentRows.first())) {
        h.filedName = currentRows.first().toConfig().configName;
        for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
            if (c.configName == h.filedName)
                h.filedOver = c;
    }
    MouseNameWrites *writes = MouseNameWrites::of(m_mouse);
    if (writes->out.empty()) {
        const Names now = namesNow(m_currentName);
        writes->mouseName = now.mouse;
        writes->stored = now.stored;
        writes->record = now.record;
    }
    h.nameWrite = ++writes->latest;
    writes->out.insert(h.nameWrite);
    h.writes = writes;
    return h;
}

MouseConfigVC::Names MouseConfigVC::namesNow(const QString &mouseName)
{
    return {mouseName, KData::shared().configName, currentMouseSlotConfig().configName};
}

std::optional<MouseConfigVC::Names> MouseConfigVC::nameTaken(const Held &h)
{
    MouseNameWrites *writes = nameWritesOf(h.writes);
    if (!writes)
        return std::nullopt;
    writes->mouseName = h.wrote.mouse;
    writes->stored = h.wrote.stored;
    writes->record = h.wrote.record;
    if (!writes->end(h.nameWrite))
        return std::nullopt;
    KData::shared().configName = writes->stored;
    currentMouseSlotConfig().configName = writes->record;
    return h.wrote;
}

std::optional<MouseConfigVC::Names> MouseConfigVC::putBackStored(const Held &h)
{
    if (h.files && !h.filedName.isEmpty()) {
        if (h.filedOver) {
            MouseDataManager::shared().addOrUpdate(*h.filedOver);
        } else {
            MouseSlotConfig filed;
            filed.configName = h.filedName;
            MouseDataManager::shared().remove(filed);
        }
    }
    if (h.replacesRecord) {
        const QString name = currentMouseSlotConfig().configName;
        currentMouseSlotConfig() = h.config;
        currentMouseSlotConfig().configName = name;
    }
    MouseNameWrites *writes = nameWritesOf(h.writes);
    if (!writes)
        return std::nullopt;
    if (!writes->end(h.nameWrite))
        return std::nullopt;
    KData::shared().configName = writes->stored;
    currentMouseSlotConfig().configName = writes->record;
    return Names{writes->mouseName, writes->stored, writes->record};
}

void MouseConfigVC::putBack(const Held &h)
{
    if (const std::optional<Names> names = putBackStored(h))
        showProfiles(names->mouse);
    // Then what the mouse holds is read again.
    reload(false);
}

void MouseConfigVC::reload(bool tellFailure)
{
    // The stored list needs no mouse; the current row waits for its name.
    reloadList();
    // Until the mouse answers, the page shows that it is reading (over
    // itself: it goes with the page).
    Hud::shared()->showLoading(this);
    QPointer<ProgressHudView> loading = Hud::shared()->loadHud();
    // The page can be left while it reads (a write of the mouse's that is
    // still out makes the read wait): its back button stays above the
    // cover, and the answer finds the page gone.
    if (loading && backBtn)
        backBtn->raise();
    QPointer<MouseConfigVC> self(this);
    const auto readEnded = [loading] {
        if (loading && Hud::shared()->loadHud() == loading.data())
            Hud::shared()->hideLoading();
    };
    // The page does not know what the mouse holds: told, and nothing is
    // written over it or filed until a read succeeds.
    const auto unread = [readEnded, tellFailure, late = m_lateRead](MouseConfigVC *page, const QString &error) {
        readEnded();
        if (!page)
            return late(error);
        page->showUnread(true);
        if (tellFailure)
            page->showMessage(unreadText());
    };
    // The name, then the rest of the mouse's profile, what the list files
    // for it (the function page may never have been opened), asked for
    // together so that an action waiting for the requests out waits for
    // both; the mouse answers in order.
    auto name = std::make_shared<std::optional<MouseManager::Result<QString>>>();
    m_mouse->readDeviceName([name](const MouseManager::Result<QString> &r) { *name = r; });
    m_mouse->readProfile(mouseOwnProfile(), [self, readEnded, unread, name](
                                                const MouseManager::Result<MouseSlotConfig> &held) {
        if (!*name)
            return unread(self, MouseManager::noAnswerText());
        if (!**name)
            return unread(self, (*name)->error());
        if (!held)
            return unread(self, held.error());
        readEnded();
        if (!self)
            return;
        MouseSlotConfig &own = mouseOwnProfile();
        const QString ownName = own.configName;
        own = *held;
        own.configName = ownName;
        const QString heldName = ***name;
        // Read with no name write out, the name is the mouse's for the
        // store and the edited record too.
        if (MouseNameWrites::of(self->m_mouse)->out.empty()) {
            const QString shortName = heldName.section(QChar(0), 0, 0).trimmed();
            if (!shortName.isEmpty() && shortName != emptyProfileWord()) {
                KData::shared().configName = shortName;
                currentMouseSlotConfig().configName = shortName;
            }
        }
        self->showUnread(false);
        self->showProfiles(heldName);
    });
}

void MouseConfigVC::archiveCurrentProfile()
{
    if (currentRows.isEmpty() || isPlaceholder(currentRows.first()) || !m_nameRead)
        return;
    // The profile as the mouse holds it now (each change it took, each
    // setting read from it), under the row's name.
    MouseSlotConfig leaving = currentMouseSlotConfig();
    leaving.configName = currentRows.first().toConfig().configName;
    // Filed, each macro button names the macro the mouse runs there now,
    // so that the profile applies that macro later, whatever the mouse's
    // bindings have become.
    const QList<MacroDataModel> stored = MacroDataManager::shared().macros(MacroDeviceType::Mouse);
    for (MouseFunctionKeyModel &k : leaving.functionKey) {
        if (!k.isMacro || !k.macroName.isEmpty())
            continue;
        const std::optional<int> position = mouseButtonOfHardwareIndex(k.hardwareIndex);
        for (const MacroDataModel &m : stored)
            if (position && m.macroKeyCode.contains(quint8(*position))) {
                k.macroName = m.name;
                break;
            }
    }
    MouseDataManager::shared().addOrUpdate(leaving);
    reloadList();
}

void MouseConfigVC::renameCurrent(const QString &rawName)
{
    if (!readFirst())
        return;
    const QString name = rawName.trimmed();
    if (currentRows.isEmpty() || name.isEmpty() || name == currentRowName())
        return;
    if (name.size() >= nameUnits) {
        showMessage(nameTooLongText());
        return;
    }
    Held before = startNameWrite(Files::no, Record::kept);
    setCurrentRow(withName(currentRows.first(), name));
    currentRows.first().flag = MouseProfileRow::storedFlag;
    KData::shared().configName = name;
    currentMouseSlotConfig().configName = name;
    before.wrote = namesNow(name);
    // The mouse holds the name, so the next visit shows it again.
    QPointer<MouseConfigVC> self(this);
    m_mouse->writeDeviceName(name, [self, name, before](const MouseManager::Result<QString> &r) {
        if (!r) {
            if (!self) {
                putBackStored(before);
                tellMouseWriteFailedLate(r.error());
                return;
            }
            self->putBack(before);
            self->showMessage(r.error());
            return;
        }
        if (const std::optional<Names> names = nameTaken(before); names && self)
            self->showProfiles(names->mouse);
    });
}

void MouseConfigVC::removeCurrent()
{
    if (!readFirst())
        return;
    // Filed as the mouse holds it once the writes out have ended.
    QPointer<MouseConfigVC> self(this);
    m_mouse->afterRequests([self] {
        if (!self)
            return tellMouseWriteFailedLate(notAppliedText());
        if (!self->readFirst())
            return;
        const Held before = self->startNameWrite(Files::yes, Record::kept);
        self->archiveCurrentProfile();
        KData::shared().configName.clear();
        self->clearMouseName(before);
    });
}

void MouseConfigVC::clearKeyboard()
{
    if (readFirst())
        clearMouseName(startNameWrite(Files::no, Record::kept));
}

void MouseConfigVC::clearMouseName(const Held &started)
{
    setCurrentRow(blankProfile());
    m_currentName.clear();
    Held before = started;
    before.wrote = namesNow(QString());
    QPointer<MouseConfigVC> self(this);
    m_mouse->writeDeviceName(emptyProfileWord(), [self, before](const MouseManager::Result<QString> &r) {
        if (r) {
            if (const std::optional<Names> names = nameTaken(before); names && self)
                self->showProfiles(names->mouse);
            return;
        }
        if (!self) {
            putBackStored(before);
            tellMouseWriteFailedLate(r.error());
            return;
        }
        self->putBack(before);
        self->showMessage(r.error());
    });
}

bool MouseConfigVC::startProfile(const QString &rawName)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return false;
    if (name.size() >= nameUnits) {
        showMessage(nameTooLongText());
        return false;
    }
    if (allProfileNames().contains(name) || MouseDataManager::shared().contains([&] {
            MouseSlotConfig c;
            c.configName = name;
            return c;
        }())) {
        showMessage(nameTakenText());
        return false;
    }
    if (!m_mouse->hasMouse()) {
        showMessage(MouseManager::noMouseText());
        return false;
    }
    // The list files the profile leaving the mouse as the mouse holds it
    // once the writes still out (and a read of its name) have ended.
    QPointer<MouseConfigVC> self(this);
    m_mouse->afterRequests([self, name] {
        if (self)
            self->startNamed(name);
        else
            tellMouseWriteFailedLate(notAppliedText());
    });
    return true;
}

void MouseConfigVC::startNamed(const QString &name)
{
    if (!m_mouse->hasMouse()) {
        showMessage(MouseManager::noMouseText());
        return;
    }
    // Nothing goes over a profile the page did not read.
    if (!readFirst())
        return;
    // The profile leaving the mouse goes into the list; the new one is a
    // default profile under the new name.
    Held before = startNameWrite(Files::yes, Record::replaced);
    archiveCurrentProfile();
    MouseSlotConfig fresh = MouseSlotConfig::makeDefault();
    fresh.configName = name;
    currentMouseSlotConfig() = fresh;
    setCurrentRow(MouseProfileRow::of(fresh));
    KData::shared().configName = name;
    before.wrote = namesNow(name.left(MouseManager::nameUnits));
    QPointer<MouseConfigVC> self(this);
    QPointer<MouseManager> mouse(m_mouse);
    const auto reset = RequestType::plain(RequestType::Kind::mouseCreateNewConfigFactoryReset);
    // The reset left unanswered may have been carried out: the mouse's
    // name is read back from it (a reset mouse has none), and that decides.
    const auto resetEnded = [self, mouse, name, before](const MouseManager::Result<QByteArray> &r) {
                         if (!r) {
                             // The mouse was not reset: it keeps its profile.
                             if (!self) {
                                 putBackStored(before);
                                 tellMouseWriteFailedLate(r.error());
                                 return;
                             }
                             self->putBack(before);
                             self->showMessage(r.error());
                             return;
                         }
                         // Reset: the name follows a second later, to the
                         // mouse reset, with or without this page.
                         const std::shared_ptr<MouseDevice> target = mouse ? mouse->addressed() : nullptr;
                         Scheduler::instance()->schedule(nameDelayMs, [self, mouse, target, name, before] {
                             const auto named = [self, before](const MouseManager::Result<QString> &n) {
                                 // Reset, named or not: the new profile is
                                 // the mouse's.
                                 const std::optional<Names> names = nameTaken(before);
                                 if (!self) {
                                     if (!n)
                                         tellMouseWriteFailedLate(n.error());
                                     return;
                                 }
                                 if (!n) {
                                     // Not named: the name it has is read again.
                                     self->reload(false);
                                     self->showMessage(n.error());
                                     return;
                                 }
                                 if (names)
                                     self->showProfiles(names->mouse);
                             };
                             if (!mouse)
                                 return named(std::unexpected(MouseManager::noMouseText()));
                             mouse->addressing(target, [&] { mouse->writeDeviceName(name, named); });
                         });
    };
    m_mouse->request(reset, MouseManager::answerFor(*buildMouseRequest(reset)),
                     [mouse, resetEnded](const MouseManager::Result<QByteArray> &r) {
                         if (r || r.error() != MouseManager::noAnswerText() || !mouse)
                             return resetEnded(r);
                         mouse->firstInLine([&] {
                             mouse->readDeviceName([resetEnded, r](const MouseManager::Result<QString> &held) {
                                 if (held && held->section(QChar(0), 0, 0).trimmed().isEmpty())
                                     return resetEnded(QByteArray());
                                 resetEnded(held ? MouseManager::Result<QByteArray>(
                                                       std::unexpected(MouseManager::notTakenText()))
                                                 : MouseManager::Result<QByteArray>(
                                                       std::unexpected(MouseManager::unknownText())));
                             });
                         });
                     });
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
    if (row < 0 || row >= listRows.size())
        return;
    applyNamed(listRows[row].toConfig().configName, false);
}

void MouseConfigVC::applyNamed(const QString &wanted, bool waited)
{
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
    // A button that runs a macro gets the macro written; without it the
    // profile cannot be written whole, and nothing is sent.
    const auto macros = MouseProfileWriter::macrosFor(c, MacroDataManager::shared().macros(MacroDeviceType::Mouse));
    if (!macros) {
        showMessage(macroMissingText());
        emit applyEnded(false);
        return;
    }
    // The list files the profile leaving the mouse as the mouse holds it
    // once the writes still out (and a read of its name) have ended.
    if (!waited && m_mouse->pendingRequests() > 0) {
        QPointer<MouseConfigVC> self(this);
        m_mouse->afterRequests([self, wanted] {
            if (self)
                self->applyNamed(wanted, true);
            else
                tellMouseWriteFailedLate(notAppliedText());
        });
        return;
    }
    // Nothing goes over a profile the page did not read.
    if (!readFirst()) {
        emit applyEnded(false);
        return;
    }
    // The profile leaving the mouse goes into the list; the applied one is
    // shown as the mouse's.
    Held before = startNameWrite(Files::yes, Record::replaced);
    archiveCurrentProfile();
    setCurrentRow(MouseProfileRow::of(c));
    currentMouseSlotConfig() = c;
    before.wrote = namesNow(c.configName);
    QPointer<MouseConfigVC> self(this);
    QPointer<MouseManager> mouse(m_mouse);
    // The mouse's writer holds the apply to its end, with or without this
    // page; the page hears the end while it lives.
    const auto ended = [self, c, before](bool answered) {
        // Unlisted only once every write was answered.
        if (answered) {
            MouseDataManager::shared().remove(c);
            nameTaken(before);
        }
        // Not taken: the list and the profile the pages edit go back
        // to the mouse's, with or without this page.
        if (!answered && !self) {
            putBackStored(before);
            tellMouseWriteFailedLate(MouseManager::noAnswerText());
        }
        if (!self)
            return;
        if (!answered) {
            self->putBack(before);
            self->showMessage(MouseManager::noAnswerText());
            emit self->applyEnded(false);
            return;
        }
        self->showMessage(QString());
        self->reload();
        emit self->applyEnded(true);
    };
    MouseProfileWriter::of(m_mouse).writeCounting(c, *macros, [mouse, before, ended](bool answered, int taken) {
        // Past the reset the mouse holds neither profile whole: what it
        // held (as filed) is written back, then it is read.
        if (answered || taken < 1 || !mouse)
            return ended(answered);
        MouseSlotConfig held = before.config;
        if (!before.filedName.isEmpty())
            held.configName = before.filedName;
        for (const MouseSlotConfig &filed : MouseDataManager::shared().loadConfigs())
            if (!before.filedName.isEmpty() && filed.configName == before.filedName)
                held = filed;
        const auto heldMacros = MouseProfileWriter::macrosFor(held, MacroDataManager::shared().macros(MacroDeviceType::Mouse));
        debugLog() << "Mouse profile not applied whole: the profile it held is written back";
        MouseProfileWriter::of(mouse).write(held, heldMacros.value_or(QMap<quint8, MacroDataModel>()),
                                            [ended](bool) { ended(false); });
    });
}

void MouseConfigVC::openFunctionPage(int row)
{
    if (row >= int(listRows.size()))
        return;
    popTb->hide();
    if (row < 0) {
        KSaveKeyData::shared().isNeedSync = true;
    } else {
        // Kept aside while the stored profile is edited: the mouse's own is
        // what the list files when another is applied.
        if (KSaveKeyData::shared().isNeedSync)
            mouseProfileAside() = currentMouseSlotConfig();
        KSaveKeyData::shared().isNeedSync = false;
        currentMouseSlotConfig() = listRows[row].toConfig();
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
    putBackMouseProfile();
    closeFunctionPage();
    reload();
}
