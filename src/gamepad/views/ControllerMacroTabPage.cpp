/*
 * Drives a tab that lists macros read from the controller beside those cached on this computer,
 * and lets the user bind, rename, copy, delete, create and edit them. readMacros fills
 * m_macroArrs, reloadList merges that with the cache into the rows shown, and refreshKeyStates
 * paints the keys from those rows. A change builds a new record table and goes through
 * writeMacroThen or writeTableThen, whose observer shows the table once taken, puts the old one
 * back on failure and ends in finishChange. While a read or write is out, changes to the
 * controller are turned away and a further read is just noted in m_walkAgain. Callbacks that may
 * outlive the page hold a QPointer to it.
 */
#include "gamepad/views/ControllerMacroTabPage.h"

#include "gamepad/views/UnknownValueNote.h"
#include "kit/LineViews.h"

#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/KeyColumnsLayout.h"
#include "gamepad/views/TabScroll.h"

#include "device/DeviceHub.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "kit/CreateNewConfigView.h"
#include "kit/OverlayHost.h"
#include "kit/OverlayView.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "gamepad/views/GamePadMacroRecordView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The limit enableOrRemove sets on active rows. Binding one more button to a macro that is already
// active does not count against it.
constexpr int kMaxActive = ControllerMacroLayout::maxRecords;
// Pixels from the page's middle to the picture's centre when KeyColumnsLayout places it: a page
// 1000 wide centres the picture at 623. Families with ownButtons use the profile's pictureShift
// instead.
constexpr int kPictureShift = 123;
constexpr int kPanelWidth = 236;
// Wanted room between the panel's right edge and the picture's left edge. With the picture at x
// 500 the panel starts at 500 - 163 - 236 = 101; at x 380 the sum is -19 and kPanelMargin takes
// over.
constexpr int kPanelGap = 163;
// Vertical step per row when the menu is placed beside the list.
constexpr int kMenuRow = 51;
// The panel keeps at least this much room at the page's left edge.
constexpr int kPanelMargin = 8;
// The list's bottom in the panel (title, button, list 350 high).
constexpr int kPanelListBottom = 102 + 350;
// Below the list: the "重新读取" button, when it is offered.
constexpr int kPanelBottom = kPanelListBottom + 12 + 40;
// The panel, the picture and its key columns side by side.
constexpr int kMacroMinimumWidth = 1000;

// The raw bytes of the name are a macro's identity on this page; region, buttons and steps are not
// compared. Rows, records and dialogs are matched up through the name.
bool sameName(const ControllerMacroDataModel &a, const ControllerMacroDataModel &b) { return a.model.name == b.model.name; }

// The controller's macro writer a tab of `profile` uses.
ControllerMacroWriter &macroWriterOf(const ControllerMacroProfile &profile)
{
    // A profile that brings its own writer is served by it; otherwise the shared write session is
    // asked with the profile's link tag. The writer is looked up at each use and not stored in the
    // page.
    if (profile.writer)
        return profile.writer();
    return ControllerWriteSession::shared().macroWriter(profile.linkTag, profile.makeLink);
}

// A change that ended after its page went: its failure told once, over
// the page shown (a change cut short by the program's end is not).
void tellMacroChangeFailedLate(const ControllerMacroWriter::Done &r)
{
    // The result tests true on success, so success and cancellation both leave quietly here. A
    // cancellation is recognised by its error text.
    if (r || r.error() == ChunkedTransfer::cancelledText())
        return;
    debugLog() << "macro change failed after its page went:" << r.error();
    Hud::shared()->showToast(L(r.error()), messageHostFor(nullptr));
}


} // namespace

// Copies the slot's table into m_model before the widgets are built. No macros are read from the
// controller here: the list starts from the cache alone, and tabShown starts the first read.
ControllerMacroTabPage::ControllerMacroTabPage(ControllerMacroProfile profile, QWidget *parent)
    : FunctionTabPage(parent), m_profile(std::move(profile))
{
    if (m_profile.slotTable)
        m_model = m_profile.slotTable();
    buildUI();
}

// The menu's event filter sits on the application, not on a child of this page, so it comes off
// before the members it uses are gone. Removing a filter that is not installed does nothing.
ControllerMacroTabPage::~ControllerMacroTabPage() { qApp->removeEventFilter(this); }

// Creates the widgets before the calls at the end that use them: rebuildKeys lays out through
// m_scroll and marks keys from the rows of m_list, and relabel writes to the buttons and the
// title. A new widget used by one of these has to be created above them.
void ControllerMacroTabPage::buildUI()
{
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // black set below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    m_controllerImg = new KImageView(m_profile.frontPicture, this);
    // A family's own buttons lie on the picture: a picture passes the
    // pointer through, and its children with it, so they would hear no
    // click and no hover.
    if (m_profile.ownButtons)
        m_controllerImg->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_frontBtn = new KTitleBackGroundButton(this);
    m_frontBtn->clickHandle = [this] { showSide(0); };
    m_backBtn = new KTitleBackGroundButton(this);
    m_backBtn->clickHandle = [this] { showSide(1); };
    m_frontBtn->isSelec = true;
    // Families with ownButtons get no front and back switch, and their branch of layoutPanel gives
    // these two buttons no place.
    m_frontBtn->setVisible(!m_profile.ownButtons);
    m_backBtn->setVisible(!m_profile.ownButtons);

    m_panel = new QWidget(this);
    m_titleLb = new QLabel(m_panel);
    QFont f = m_titleLb->font();
    f.setPixelSize(20);
    m_titleLb->setFont(f);
    QPalette lp = m_titleLb->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    m_titleLb->setPalette(lp);
    m_titleLb->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_createBtn = new KTitleButton(m_panel);
    m_createBtn->clickHandle = [this] { createMacro(); };
    // Offered while the controller's macros could not be read.
    m_readAgainBtn = new KTitleButton(m_panel);
    m_readAgainBtn->setObjectName(QStringLiteral("macroReadAgain"));
    m_readAgainBtn->hide();
    m_readAgainBtn->clickHandle = [this] {
        // A click during this page's own read is dropped, since readMacros would note it and read
        // a second time. During a write it goes through and is queued.
        if (!m_walking)
            readMacros();
    };
    // The first callback tells whether a change to the synced controller ended with an unknown
    // outcome. The second asks for a new read and receives `ended`, to be called once that read is
    // over.
    m_unknownNote = new UnknownValueNote(
        [this] { return syncing() && macroWriterOf(m_profile).outcomeUnknown(); },
        [this](std::function<void()> ended) {
            // This call would start no read of its own, so `ended` runs at once and the note is
            // not left waiting.
            if (m_walking || !macroWriterOf(m_profile).outcomeUnknown())
                return ended();
            // Held until the table read in readMacros answers, which takes it out and calls it on
            // success and on failure alike.
            m_unknownReadEnded = std::move(ended);
            readMacros();
        },
        this);
    m_list = new ControllerMacroList(m_panel);
    // The press point is not used; the scroll offset is needed to put the menu beside the row that
    // was pressed.
    m_list->clickHandle = [this](bool isName, int row, QPointF, float offset) {
        if (isName)
            editMacro(row);
        else
            showMacroMenu(row, offset);
    };

    m_menu = new PopTableView(this);
    m_menu->hide();
    // The row travels as a dynamic property that showMacroMenu sets. The entry's index is cast
    // straight to Choice, so the entries there must stay in the order of that enum. The menu
    // closes first, so its application-wide filter is gone before a dialog opens.
    m_menu->clickHandle = [this](int choice) {
        const int row = m_menu->property("row").toInt();
        closeMenu();
        handleMenuChoice(row, Choice(choice));
    };

    // Narrower pages would put the panel over the keys; a short page scrolls.
    setMinimumWidth(kMacroMinimumWidth);
    m_scroll = new TabScroll(this);
    m_menu->setProperty(TabScroll::followsAnotherWidget(), true);
    rebuildKeys();
    reloadList();
    relabel();
    connect(Localizer::instance(), &Localizer::languageChanged, this, &ControllerMacroTabPage::relabel);
}

// Runs once from buildUI and again at each language change, because texts already set do not
// translate themselves. The accessible names are renewed before reloadList, whose refreshKeyStates
// builds the badge texts from them and so puts back the macro marks that the plain titles here
// overwrite.
void ControllerMacroTabPage::relabel()
{
    m_controllerImg->setAccessibleName(L(QStringLiteral("手柄图片")));
    m_frontBtn->setTitle(L(QStringLiteral("正面")), 18, 5);
    m_frontBtn->setAccessibleName(L(QStringLiteral("正面")));
    m_backBtn->setTitle(L(QStringLiteral("背面")), 18, 5);
    m_backBtn->setAccessibleName(L(QStringLiteral("背面")));
    m_createBtn->setTitle(L(QStringLiteral("新建宏")), 16, 20);
    m_createBtn->setAccessibleName(L(QStringLiteral("新建宏")));
    m_readAgainBtn->setTitle(L(QStringLiteral("重新读取")), 16, 20);
    // m_key is an optional, so this tests whether a key is picked; key index 0 counts as picked.
    m_titleLb->setText(m_key && m_profile.keys ? m_profile.keys->keyConfig(*m_key, mode()).title
                                               : L(QStringLiteral("请选择按键")));
    // The keys' titles, and the list's rows (an empty row's word).
    if (m_profile.keys)
        for (qsizetype i = 0; i < m_keyViews.size() && i < m_keyBadges.size(); ++i) {
            const QString title = m_profile.keys->keyConfig(m_keyViewKeys.at(i), mode()).title;
            m_keyViews.at(i)->setAccessibleName(title);
            m_keyBadges.at(i)->setText(title);
        }
    reloadList();
}

// Builds the editor at first use and hands out the same one from then on. Whoever opens it must
// set handlerDiss anew, or the handler of the previous opening would run.
GamePadMacroRecordView *ControllerMacroTabPage::editor()
{
    if (!m_editor) {
        m_editor = m_profile.makeEditor ? m_profile.makeEditor(this) : new GamePadMacroRecordView(this);
        // The editor covers what the page shows, scrolled or not.
        m_editor->setProperty(TabScroll::followsAnotherWidget(), true);
        if (m_profile.cache)
            m_editor->cache = m_profile.cache;
        m_editor->hide();
    }
    return m_editor;
}

// True during this page's own read and while the writer has any work, which may have been started
// by another page using the same writer.
bool ControllerMacroTabPage::isTransferring() const { return m_walking || macroWriterOf(m_profile).isBusy(); }

// Fetches the writer and makes sure its idle signal is heard, so a read queued behind its work
// gets started. Qt::UniqueConnection keeps repeated calls from connecting twice. isTransferring
// asks macroWriterOf directly and connects nothing.
ControllerMacroWriter &ControllerMacroTabPage::writer()
{
    ControllerMacroWriter &w = macroWriterOf(m_profile);
    connect(&w, &ControllerMacroWriter::idle, this, &ControllerMacroTabPage::writesEnded, Qt::UniqueConnection);
    return w;
}

// Hears the writer's idle signal. Without a noted read it does nothing, and if another transfer
// has begun by then the note stays for the next signal.
void ControllerMacroTabPage::writesEnded()
{
    // A read asked for while the controller's macro writes were out (this
    // page's, or one a page before it left) goes now, from the table they
    // left.
    if (!m_walkAgain || isTransferring())
        return;
    if (m_profile.slotTable)
        m_model = m_profile.slotTable();
    readMacros();
}

// Tells whether changes go to the controller (true) or just into the stored table (false). Without
// a hook in the profile it takes both the sync flag and a current slot.
bool ControllerMacroTabPage::syncing() const
{
    if (m_profile.syncing)
        return m_profile.syncing();
    return KSaveKeyData::shared().isNeedSync && ControllerMacroLayout::currentSlot().has_value();
}

GamepadMode ControllerMacroTabPage::mode() const { return GamepadManager::shared().currentPlatform; }

// The picked key as a bit mask for a macro's keyMap, through the family's keyBit when there is
// one, else the raw function value. It is 0 with no key picked; binds() answers false for 0, so no
// row is highlighted and enableOrRemove asks for a key.
quint32 ControllerMacroTabPage::keyMask() const
{
    if (!m_key || !m_profile.keys)
        return 0;
    const KeyMap function = m_profile.keys->keyConfig(*m_key, mode()).keyMap;
    return m_profile.keyBit ? m_profile.keyBit(function) : quint32(rawValue(function));
}

// Takes the untranslated text; the toast, the log and messageShown carry the translated one.
void ControllerMacroTabPage::toast(const QString &key)
{
    const QString text = L(key);
    debugLog() << "macro page:" << text;
    // Over the page shown: this tab may be hidden behind another by now.
    Hud::shared()->showToast(text, messageHostFor(this));
    emit messageShown(text);
}

// Taken from the merged rows, so the duplicate checks built on it cover the controller's macros
// and the cached ones alike.
QStringList ControllerMacroTabPage::macroNames() const
{
    QStringList names;
    for (const ControllerMacroDataModel &m : m_list->rows())
        names << m.model.nameText();
    return names;
}

// The records of a new table, in row order. Steps are left out: they travel separately through
// writeMacroThen.
QList<RecordMacroContent> ControllerMacroTabPage::activeRecords(const QList<ControllerMacroDataModel> &rows) const
{
    QList<RecordMacroContent> records;
    for (const ControllerMacroDataModel &m : rows)
        if (m.isActive)
            records.append(m.model);
    return records;
}

// ---- Showing ----

void ControllerMacroTabPage::tabShown()
{
    // Stays set while the tab is shown; tabHidden clears it.
    GamepadManager::shared().controlNeedStop = true;
    m_unknownNote->refresh();
    readMacros();
}

// Takes a fresh copy of the slot's table even for a hidden tab, so the next tabShown works from
// it. During a transfer m_model is left alone, because the change under way may have to put it
// back; a read queued meanwhile gets the new table through writesEnded.
void ControllerMacroTabPage::refreshFromModel()
{
    if (m_profile.slotTable && !isTransferring())
        m_model = m_profile.slotTable();
    // A tab not on screen reads when it is shown: its read would run beside
    // the shown tab's requests to the same controller, each taking the
    // other's answers.
    if (isVisible())
        readMacros();
}

// Takes one of four ways: it queues itself while a transfer is out; after a change with an unknown
// outcome it reads the slot's table and calls itself again; with no records, or off the
// controller, it shows what the table says; otherwise it reads each macro's steps from the
// controller. A failed read leaves m_macroArrs as it was.
void ControllerMacroTabPage::readMacros()
{
    if (isTransferring()) {
        m_walkAgain = true;
        writer(); // heard when the writes out have ended
        return;
    }
    // Cleared as the read begins, so a request that arrives while it runs is noted again and gets
    // a read of its own.
    m_walkAgain = false;
    if (syncing() && writer().outcomeUnknown()) {
        const QPointer<ControllerMacroTabPage> self(this);
        // A change went unanswered and so did its read-back: the slot's
        // table is read from the controller first, then its macros.
        m_walking = true;
        writer().readTable(ownSlotTable(), self.data(),
                           [self](const ControllerMacroTransfer::TableResult &r) {
                               if (!self)
                                   return;
                               // Must be off before readMacros is called below, which would
                               // otherwise find the page busy and just queue itself.
                               self->m_walking = false;
                               // The member is emptied before the call, so a callback that asks
                               // for another read can store a new one without losing it.
                               if (auto ended = std::exchange(self->m_unknownReadEnded, nullptr))
                                   ended();
                               self->m_unknownNote->refresh();
                               if (!r) {
                                   self->setUnread(true);
                                   // The quiet flag serves one read: taking it out here means the
                                   // next failure is told again.
                                   if (!std::exchange(self->m_walkQuietly, false))
                                       self->toast(r.error());
                                   self->reloadList();
                                   return;
                               }
                               // The second pass picks the macros to read from this table.
                               self->m_model = *r;
                               self->readMacros();
                           });
        return;
    }
    QList<RecordMacroContent> records;
    // A table without the tag counts as empty, and a record with maxSteps 0 is an unused place.
    // Records with maxSteps 12, 0 and 5 give two macros to read.
    if (m_model.flag == recordTag)
        for (const RecordMacroContent &r : m_model.record)
            if (r.maxSteps != 0)
                records.append(r);
    if (!syncing() && !m_profile.notSyncingText.isEmpty())
        records.clear(); // a stored profile: its records name another profile's macros
    if (records.isEmpty() || !syncing()) {
        // Nothing to read, or a stored profile: its records as they are.
        m_macroArrs.clear();
        // No steps have been read for these, so their step lists stay empty.
        for (const RecordMacroContent &r : records)
            m_macroArrs.append(ControllerMacroDataModel{r, true, {}});
        // Nothing is in doubt on this path, so changes are allowed again and the button for
        // another read goes.
        setUnread(false);
        reloadList();
        return;
    }
    QPointer<ControllerMacroTabPage> self(this);
    // Set before the call: should the answer come from within readAll, the callback's reset would
    // otherwise be overwritten and the page stay busy.
    m_walking = true;
    writer().readAll(records, self.data(), [self](const ControllerMacroTransfer::WalkOutcome &r) {
        if (!self)
            return;
        self->m_walking = false;
        const bool quietly = std::exchange(self->m_walkQuietly, false);
        // Until a read succeeds the page does not know what the controller
        // runs: it changes nothing there.
        self->setUnread(!r);
        if (r) {
            self->m_macroArrs.clear();
            for (const ControllerMacro &m : r->macros)
                self->m_macroArrs.append(ControllerMacroDataModel{m.record, true, m.steps});
        } else if (quietly) {
            debugLog() << "macros not read back after a failed change:" << r.error();
        } else {
            self->toast(r.error());
        }
        // Runs after a failure too: the macros of the last good read stay, merged with the cache
        // as it is now.
        self->reloadList();
        // m_walking is off by now, so the queued read can start; if the writer still has work, it
        // queues itself again.
        if (self->m_walkAgain)
            self->readMacros();
    });
}

// Has to follow a change to m_macroArrs or to the cache, or rows and key marks show old data. If
// the controller gives one name twice, with button masks 1 and 4, joinKeys makes a single row with
// mask 5, while keepLast keeps mask 4.
void ControllerMacroTabPage::reloadList()
{
    const QList<ControllerMacroDataModel> cached = m_profile.cache ? m_profile.cache->macros(mode())
                                                               : QList<ControllerMacroDataModel>();
    m_list->setRows(ControllerMacroList::merged(m_macroArrs, cached,
                                                m_profile.laterMacroOfANameWins
                                                    ? ControllerMacroList::SameName::keepLast
                                                    : ControllerMacroList::SameName::joinKeys));
    refreshKeyStates();
}

// ---- Buttons ----

std::optional<int> ControllerMacroTabPage::macroMark(int key) const
{
    if (!m_profile.keys)
        return std::nullopt;
    const KeyMap function = m_profile.keys->keyConfig(key, mode()).keyMap;
    const quint32 mask = m_profile.keyBit ? m_profile.keyBit(function) : quint32(rawValue(function));
    const QList<ControllerMacroDataModel> &rows = m_list->rows();
    // Counts active rows in list order up to the first one that binds this key; cached rows that
    // are not active take no number. With active macros A, B and C and a key bound to C alone, the
    // mark is 3.
    int n = 0;
    for (const ControllerMacroDataModel &m : rows) {
        if (!m.isActive)
            continue;
        ++n;
        // Marks end at 5: a macro in sixth place would be shown as 5 as well.
        if (ControllerMacroList::binds(m.model.keyMap, mask))
            return std::min(n, 5);
    }
    return std::nullopt;
}

// Remakes the views, badges and lines of the keys on the side shown. The lists run in parallel,
// with index i meaning the same key in each, so they are cleared together and appended to
// together.
void ControllerMacroTabPage::rebuildKeys()
{
    // Deletes at once, not later, so this method must not be called from a key view's own click
    // handler. selectKey, which is, repaints the views and does not rebuild them.
    qDeleteAll(m_keyViews);
    m_keyViews.clear();
    qDeleteAll(m_keyBadges);
    m_keyBadges.clear();
    qDeleteAll(m_keyLines);
    m_keyLines.clear();
    m_keyViewKeys.clear();
    if (!m_profile.keys || !m_profile.makeKeyView)
        return;
    const KeyPlacement left = m_side == 0 ? KeyPlacement::frontLeft : KeyPlacement::backLeft;
    const KeyPlacement right = m_side == 0 ? KeyPlacement::frontRight : KeyPlacement::backRight;
    for (int k = 0; k < m_profile.keys->keyCount; ++k) {
        const KeyConfigInfo c = m_profile.keys->keyConfig(k, mode());
        if (c.placement != left && c.placement != right)
            continue;
        // A family may give no view for a key; such a key is left out of all the parallel lists.
        KeyImageView *v = m_profile.makeKeyView(k, this);
        if (!v)
            continue;
        // layoutPanel reads this property to choose the column.
        v->setProperty("rightColumn", c.placement == right);
        // The accessible name doubles as the key's plain title: refreshKeyStates builds the badge
        // text from it.
        v->setAccessibleName(c.title);
        // The key's title under its picture: what the key shows when its
        // picture is missing, with its pick and macro mark.
        auto *badge = new QLabel(c.title, this);
        badge->setAlignment(Qt::AlignCenter);
        // layoutPanel gives the badge the same rectangle as the key view, so the pointer has to
        // pass through it.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->show();
        badge->lower();
        m_keyBadges.append(badge);
        v->clickHandle = [this, k](quint8) { selectKey(k); };
        v->show();
        // The key is joined to its place on the picture, as on the mapping tab.
        auto *line = new KLineView(this);
        line->setObjectName(QStringLiteral("KLineView_") + m_profile.keys->keyName(k));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setVisible(!m_profile.ownButtons);
        line->lower();
        m_keyLines.append(line);
        m_keyViews.append(v);
        m_keyViewKeys.append(k);
    }
    // The new widgets have no place yet, and switching sides brings no resize event that would lay
    // them out.
    layoutPanel();
    refreshKeyStates();
}

// Pairs of catalogue indexes, the key and the key whose function it now sends, for mapping
// positions that differ from their default. If the position that defaults to K_A holds the value
// of K_B, the pair is the key producing K_A and the key producing K_B. Values that are no known
// function, and functions without a key in the catalogue, are left out.
QList<std::pair<int, int>> ControllerMacroTabPage::remappedKeys() const
{
    QList<std::pair<int, int>> out;
    if (!m_profile.slotMapping || !m_profile.keys)
        return out;
    // The function each mapping position sends by default: the family's
    // table, or the position's own function.
    static constexpr std::array<KeyMap, MapKeyRecord::keyCount> ownFunctions{
        KeyMap::K_A, KeyMap::K_B, KeyMap::K_X, KeyMap::K_Y, KeyMap::K_L1, KeyMap::K_R1, KeyMap::K_L2, KeyMap::K_R2,
        KeyMap::K_L3, KeyMap::K_R3, KeyMap::K_Select, KeyMap::K_Start, KeyMap::K_Star, KeyMap::K_Home, KeyMap::K_Up,
        KeyMap::K_Down, KeyMap::K_Left, KeyMap::K_Right, KeyMap::K_P1, KeyMap::K_P2, KeyMap::K_P3, KeyMap::K_P4};
    const auto slotMap = m_profile.slotMapping();
    if (!slotMap)
        return out;
    const auto &mapping = *slotMap;
    const GamepadMode platform = mode();
    // Index i means the same mapping position in this array, in the family's table and in the
    // slot's mapping, so the order of ownFunctions must not change. A table entry that is no known
    // function leaves the position's own one in place.
    std::array<KeyMap, MapKeyRecord::keyCount> defaults = ownFunctions;
    if (m_profile.slotDefaults) {
        const ControllerKeyCatalogue::DefaultKeys table = m_profile.slotDefaults(platform);
        for (std::size_t i = 0; i < defaults.size(); ++i)
            if (const auto k = keyMapFromRaw(table[i]))
                defaults[i] = *k;
    }
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        if (mapping[i] == quint32(rawValue(defaults[i])))
            continue;
        const auto sent = keyMapFromRaw(mapping[i]);
        if (!sent)
            continue;
        const auto source = m_profile.keys->keyProducing(defaults[i], platform);
        const auto target = m_profile.keys->keyProducing(*sent, platform);
        if (!source || !target)
            continue;
        // P1 to P4 holding K_N, the value selectKey uses for no key, do not count as remapped.
        const bool backKey = defaults[i] == KeyMap::K_P1 || defaults[i] == KeyMap::K_P2 ||
                             defaults[i] == KeyMap::K_P3 || defaults[i] == KeyMap::K_P4;
        if (backKey && *sent == KeyMap::K_N)
            continue;
        out.append({*source, *target});
    }
    return out;
}

// Brings each key's picture, state, line and badge in step with the pick, the slot's mapping and
// the rows, so it has to run after a change to any of them. A macro mark wins over the pick and
// over a remap.
void ControllerMacroTabPage::refreshKeyStates()
{
    // Sent whether or not the page has key views of its own, and before they are repainted.
    emit keyStatesRefreshed();
    const QList<std::pair<int, int>> remapped = remappedKeys();
    for (qsizetype i = 0; i < m_keyViews.size(); ++i) {
        KeyImageView *v = m_keyViews.at(i);
        const int key = m_keyViewKeys.at(i);
        // A remapped key shows the picture of the key it sends, highlighted.
        bool isRemapped = false;
        // Without a slot mapping the view keeps the picture name it was made with.
        if (m_profile.slotMapping) {
            QString stem = m_profile.keys->keyConfig(key, mode()).imageName;
            for (const auto &[source, target] : remapped)
                if (source == key) {
                    stem = m_profile.keys->keyConfig(target, mode()).imageName;
                    isRemapped = true;
                }
            // Leaves the stem of the picture name: fooNormal becomes foo.
            v->baseImageName = stem.remove(QLatin1String("Normal"));
        }
        const auto mark = macroMark(key);
        if (mark) {
            v->baseMacroImageName = QStringLiteral("mapping_m%1_Selection").arg(*mark);
            v->currentState = KeyImageView::Macro;
        } else {
            // Groups as (picked or remapped) ? Selected : Normal. With no pick, the empty optional
            // equals no key.
            v->currentState = m_key == key || isRemapped ? KeyImageView::Selected : KeyImageView::Normal;
        }
        v->updateImage();
        // The line is repainted just when its highlight changes.
        if (i < m_keyLines.size() && m_keyLines.at(i)->isHighlighted != (m_key == key)) {
            m_keyLines.at(i)->isHighlighted = m_key == key;
            m_keyLines.at(i)->update();
        }
        QLabel *badge = m_keyBadges.at(i);
        const bool picked = m_key == m_keyViewKeys.at(i);
        // Starts from the plain title each time, so marks do not pile up over repeated refreshes.
        // A key titled L1 with mark 2 shows L1 and, below it, M2.
        badge->setText(mark ? QStringLiteral("%1\nM%2").arg(v->accessibleName()).arg(*mark) : v->accessibleName());
        badge->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 11px; border-radius: 6px;"
                                            " border: 1px solid %1; background: %2; }")
                                 .arg(picked ? QStringLiteral("#80D5FF") : QStringLiteral("#8C8C8C"),
                                      mark ? QStringLiteral("#296785") : QStringLiteral("#1E1E1E")));
    }
}

// An empty key clears the pick. m_key is set first because keyMask reads it.
void ControllerMacroTabPage::selectKey(std::optional<int> key)
{
    m_key = key;
    debugLog() << "macro page key" << (key ? *key : -1);
    if (key && m_profile.keys)
        m_titleLb->setText(m_profile.keys->keyConfig(*key, mode()).title);
    else
        m_titleLb->setText(L(QStringLiteral("请选择按键")));
    // Shared with the rest of the program; enableOrRemove later reads it as the function it passes
    // to afterBind.
    if (m_profile.keys)
        GamepadManager::shared().currentKey = key ? m_profile.keys->keyConfig(*key, mode()).keyMap : KeyMap::K_N;
    m_list->setCurrentKey(keyMask());
    refreshKeyStates();
}

// Any side other than 0 counts as the back. The picked key stays picked even when its view is on
// the side that is no longer shown.
void ControllerMacroTabPage::showSide(int side)
{
    m_side = side == 0 ? 0 : 1;
    m_frontBtn->isSelec = m_side == 0;
    m_backBtn->isSelec = m_side == 1;
    m_frontBtn->update();
    m_backBtn->update();
    m_controllerImg->setImageName(m_side == 0 ? m_profile.frontPicture : m_profile.backPicture);
    rebuildKeys();
}

void ControllerMacroTabPage::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    layoutPanel();
    // Tests the member and does not call editor(), which would build the editor at the first
    // resize.
    if (m_editor)
        m_editor->setGeometry(rect());
}

// Places everything by one of two schemes: families with ownButtons get the picture and the panel
// alone, the others also get the side buttons, key columns and lines. Both end by telling
// m_scroll, once the geometries are set.
void ControllerMacroTabPage::layoutPanel()
{
    if (m_profile.ownButtons) {
        const QSize s = m_profile.pictureSize;
        // The profile's shift moves the picture's centre. On a page 1200 wide, a shift of 100 and
        // a picture 400 wide give a left edge of 600 + 100 - 200 = 500.
        const QRect pic(width() / 2 + m_profile.pictureShift - s.width() / 2, m_profile.pictureTop, s.width(),
                        s.height());
        m_controllerImg->setGeometry(pic);
        // The panel is at least 504 high (102 + 350 + 12 + 40) even on a shorter page, so the
        // button below the list is not cut off by it.
        m_panel->setGeometry(std::max(0, pic.left() - m_profile.panelGap - kPanelWidth), 0, kPanelWidth,
                             std::max(height(), kPanelBottom));
        m_titleLb->setGeometry(0, 0, kPanelWidth, 25);
        m_createBtn->setGeometry(0, 37, kPanelWidth, 40);
        m_list->setGeometry(0, 102, kPanelWidth, 350);
        m_readAgainBtn->setGeometry(0, kPanelListBottom + 12, kPanelWidth, 40);
        m_scroll->laidOut();
        return;
    }
    // The picture, its keys and their lines lie as on the mapping tab (the
    // picture kPictureShift right of the middle, the panel at its left):
    // a short page lifts them a little and scrolls the rest.
    const KeyColumnsLayout layout(size(), width() / 2 + kPictureShift, m_profile.columnsPictureSize,
                                  m_profile.columnsPictureTop);
    const QRect pic = layout.picture();
    m_controllerImg->setGeometry(pic);
    m_frontBtn->setGeometry(layout.frontButton());
    m_backBtn->setGeometry(layout.backButton());
    // A narrow page narrows the gap between the panel and the keys.
    m_panel->setGeometry(std::max(kPanelMargin, pic.left() - kPanelGap - kPanelWidth), 0, kPanelWidth,
                         std::max(height(), kPanelBottom));
    m_titleLb->setGeometry(0, 0, kPanelWidth, 25);
    m_createBtn->setGeometry(0, 37, kPanelWidth, 40);
    m_list->setGeometry(0, 102, kPanelWidth, 350);
    m_readAgainBtn->setGeometry(0, kPanelListBottom + 12, kPanelWidth, 40);
    for (qsizetype i = 0; i < m_keyViews.size(); ++i) {
        const KeyConfigInfo c = m_profile.keys->keyConfig(m_keyViewKeys.at(i), mode());
        const bool left = !m_keyViews.at(i)->property("rightColumn").toBool();
        m_keyViews.at(i)->setGeometry(layout.keyRect(c, left));
        if (i < m_keyBadges.size())
            m_keyBadges.at(i)->setGeometry(m_keyViews.at(i)->geometry());
        if (i < m_keyLines.size()) {
            KLineView *line = m_keyLines.at(i);
            layout.placeLine(line, c, left);
            line->isHighlighted = m_key == m_keyViewKeys.at(i);
            line->lower();
        }
    }
    // Lowered after the lines, so the picture ends up beneath them.
    m_controllerImg->lower();
    m_scroll->laidOut();
}

// ---- Menu ----

void ControllerMacroTabPage::showMacroMenu(int row, float offsetY)
{
    if (row < 0 || row >= m_list->rows().size())
        return;
    GamepadManager::shared().controlNeedStop = true;
    // Picks the first entry's word. enableOrRemove works out the binding again for itself, from
    // the key picked at that moment.
    const bool bound = ControllerMacroList::binds(m_list->rows().at(row).model.keyMap, keyMask());
    m_menu->datas = {{L(bound ? QStringLiteral("移除") : QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
                     {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
                     {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
                     {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}};
    m_menu->setProperty("row", row);
    const QPoint listTop = m_list->mapTo(this, QPoint(0, 0));
    // The menu follows the row as scrolled: row 4 with an offset of 60 gives 4 * 51 - 60 = 144
    // below the list's top.
    m_menu->setGeometry(listTop.x() + m_list->width() + 5, listTop.y() + row * kMenuRow - int(offsetY), 120, 120);
    m_menu->show();
    m_menu->raise();
    m_menu->reloadData();
    // On the application, so that a press in any widget is seen while the menu is open. Installing
    // the same filter again does not make it run twice.
    qApp->installEventFilter(this);
}

// Does no harm when no menu is open, which tabHidden relies on.
void ControllerMacroTabPage::closeMenu()
{
    qApp->removeEventFilter(this);
    m_menu->hide();
}

bool ControllerMacroTabPage::eventFilter(QObject *watched, QEvent *event)
{
    // A press or a wheel turn outside the menu, or Esc, closes it; the event
    // goes on as usual.
    if (m_menu->isVisible()) {
        const PopMenuEvent outcome = popMenuEventOutcome(m_menu, event);
        if (outcome != PopMenuEvent::keep)
            closeMenu();
        // The one outcome that also swallows the event.
        if (outcome == PopMenuEvent::closeAndConsume)
            return true;
    } else {
        // The menu can vanish without closeMenu, for instance together with its page; the filter
        // then takes itself off at the next event.
        qApp->removeEventFilter(this);
    }
    return FunctionTabPage::eventFilter(watched, event);
}

// Closing the menu also takes the filter off the application, where it would otherwise outlast the
// tab's time on screen.
void ControllerMacroTabPage::tabHidden()
{
    closeMenu();
    GamepadManager::shared().controlNeedStop = false;
}

void ControllerMacroTabPage::handleMenuChoice(int row, Choice choice)
{
    // Checked again because the list may have become shorter while the menu was open.
    if (row < 0 || row >= m_list->rows().size())
        return;
    switch (choice) {
    case Choice::enableOrRemove: return enableOrRemove(row);
    case Choice::rename: {
        auto *d = new CreateNewConfigView(this);
        d->setProperty(TabScroll::followsAnotherWidget(), true);
        m_dialog = d;
        d->setType(CreateConfigType::reNameMacro);
        d->str = m_list->rows().at(row).model.nameText();
        d->inputTf->setText(d->str);
        // The names as they are now; renameEntered tests the entered one against the list as it is
        // when the answer comes.
        d->names = macroNames();
        ParentRectFollower::pin(d, this);
        CreateNewConfigView::cancelOnEscape(d);
        QPointer<ControllerMacroTabPage> self(this);
        // The dialog remembers the name and not the row number: a reload while it is open can
        // reorder the rows. If no row has that name any more, nothing is renamed.
        const QByteArray oldName = m_list->rows().at(row).model.name;
        d->resultHandle = [self, d, oldName](const QString &name, CreateConfigType type) {
            if (self && type == CreateConfigType::reNameMacro) {
                const auto &rows = self->m_list->rows();
                for (int i = 0; i < rows.size(); ++i)
                    if (rows.at(i).model.name == oldName) {
                        self->renameEntered(i, name);
                        break;
                    }
            }
            // Runs for any answer, and also when the page has gone. The dialog is still inside its
            // own handler, so it must not be deleted at once.
            d->deleteLater();
        };
        d->show();
        d->raise();
        return;
    }
    case Choice::copy: return copyRow(row);
    case Choice::remove: {
        // Profiles that ask for no confirmation delete at once.
        if (!m_profile.confirmDelete)
            return deleteRow(row);
        auto *alert = new KCustomAlertView(L(QStringLiteral("确定删除？")), L(QStringLiteral("确认")),
                                           L(QStringLiteral("取消")), this);
        alert->setObjectName(QStringLiteral("macroDeleteConfirm"));
        QPointer<ControllerMacroTabPage> self(this);
        const QByteArray name = m_list->rows().at(row).model.name;
        alert->clickHandle = [self, name](bool confirmed) {
            if (!self || !confirmed)
                return;
            // The list may have changed while the alert was open.
            const auto &rows = self->m_list->rows();
            for (int i = 0; i < rows.size(); ++i)
                if (rows.at(i).model.name == name)
                    return self->deleteRow(i);
        };
        alert->show();
        alert->raise();
        return;
    }
    }
}

// ---- Actions ----

void ControllerMacroTabPage::enableOrRemove(int index)
{
    // The refusals come before anything is altered, and the code below works on copies of the
    // rows, so a refused change leaves the page as it was.
    if (refusedOffController())
        return;
    if (isTransferring())
        return toast(ChunkedTransfer::busyText());
    if (refuseUnread())
        return;
    QList<ControllerMacroDataModel> rows = m_list->rows();
    // `before` stays as the macro is now and `row` becomes what is wanted; the write needs both.
    const ControllerMacroDataModel before = rows.at(index);
    ControllerMacroDataModel row = before;
    const quint32 mask = keyMask();
    // The same menu entry binds and unbinds: a macro already bound to the picked key loses it, any
    // other gains it.
    const bool remove = ControllerMacroList::binds(row.model.keyMap, mask);
    if (!remove && mask == 0)
        return toast(QStringLiteral("请选择按键"));
    if (remove) {
        // Takes away the picked key's bit alone. With mask 4, a keyMap of 5 becomes 1 and the
        // macro stays active; a keyMap of 4 becomes 0 and it leaves the controller.
        row.model.keyMap &= ~mask;
        row.isActive = row.model.keyMap != 0;
        for (ControllerMacroDataModel &r : rows)
            if (sameName(r, row))
                r = row;
    } else {
        // With kMaxActive macros active, one of them can still take a second button, while a macro
        // that is just cached is refused.
        const auto active = std::ranges::count_if(rows, [](const ControllerMacroDataModel &r) { return r.isActive; });
        const bool listed = std::ranges::any_of(
            rows, [&row](const ControllerMacroDataModel &r) { return r.isActive && sameName(r, row); });
        if (active >= kMaxActive && !listed)
            return toast(QStringLiteral("最多支持4个宏"));
        // The new button is not set in row.model here. It goes to writeMacroThen as `key`, and the
        // records worked out there carry it into the rows.
        row.isActive = true;
    }

    QPointer<ControllerMacroTabPage> self(this);
    if (remove && !row.isActive) {
        // Its last button is gone: the macro leaves the controller's table
        // and is kept on this computer.
        const QList<RecordMacroContent> records = activeRecords(rows);
        // The cached copy gives up its region on the controller and is marked with the current
        // mode.
        ControllerMacroDataModel cached = row;
        cached.model.offset = 0;
        cached.model.gamepadMode = quint8(rawValue(mode()));
        // Kept on this computer once the controller let it go, whether or
        // not the page is still there.
        auto *cache = m_profile.cache;
        const GamepadMode platform = mode();
        const auto keep = [cache, cached, platform] {
            // A cached macro of that name is updated; where there is none, it is added.
            if (cache && !cache->updateMacro(cached, platform))
                cache->addMacro(cached, platform);
        };
        return writeTableThen(records, rows, true, keep, {cached.model.name});
    }

    // A macro not yet on the controller takes a free region (a cached copy
    // may still name the region of another macro).
    const bool isNew = !before.isActive;
    // The macro goes out with the buttons it has now, and the change goes beside it as mask and
    // remove. A new macro starts from no buttons, so bits left in a cached copy are not bound
    // along with the picked one.
    RecordMacroContent macro = before.model;
    if (isNew) {
        macro.offset = 0;
        macro.keyMap = 0;
    }
    // `rows` serves showTable, which takes the steps from it by name. The write itself starts from
    // the list's present records.
    rows.removeIf([&row](const ControllerMacroDataModel &r) { return sameName(r, row); });
    rows.append(row);
    const KeyMap picked = GamepadManager::shared().currentKey;
    // When afterBind has more to send to the controller, the read waits until that is done, so
    // that the two do not run at once.
    const bool rereadNow = remove || !m_profile.afterBind || !syncing();
    std::function<void()> saved;
    if (!rereadNow) {
        // The key's other use goes once the macro is on the controller,
        // whether or not the page is still there; the macros are read back
        // after that. It goes to the controller bound on now.
        DeviceHub *hub = DeviceHub::shared();
        const std::weak_ptr<GamepadDevice> device = hub ? hub->connectedGamepadDevice : nullptr;
        const GamepadMode platform = mode();
        // A weak pointer that was empty from the start is expired as well. This keeps "no
        // controller was connected" apart from "it has gone since"; in the first case afterBind
        // still runs, with a null device.
        const bool asked = !device.expired();
        saved = [afterBind = m_profile.afterBind, picked, device, asked, platform, self] {
            const auto reread = [self] {
                if (self)
                    self->readMacros();
            };
            const std::shared_ptr<GamepadDevice> to = device.lock();
            // Gone meanwhile: nothing is sent to another in its place.
            if (asked && !to)
                return reread();
            afterBind(picked, to, platform, reread);
        };
    }
    // A macro on the controller has its region erased and its steps
    // written again: the steps it held there go back if that write fails.
    std::optional<QList<RecordContent>> previousSteps;
    // Steps are offered for putting back just when the page knows them; an active macro with no
    // steps in its row gives none.
    if (!isNew && !before.lundenDatas.isEmpty())
        previousSteps = before.lundenDatas;
    writeMacroThen(macro, row.lundenDatas, isNew, activeRecords(m_list->rows()), mask, remove, false, rows,
                   rereadNow, std::move(saved), std::move(previousSteps));
}

// Ends a change that stays off the controller: the page shows the new table and the slot's stored
// one takes it over. showTable comes first because it sets m_model, which is copied from there.
void ControllerMacroTabPage::tableKept(const QList<RecordMacroContent> &records,
                                       const QList<ControllerMacroDataModel> &rows)
{
    showTable(records, rows);
    if (m_profile.slotTable)
        m_profile.slotTable() = m_model;
    finishChange(true);
}

// Makes `records` the page's table and builds the macros shown from those bound to a button. Their
// steps come from the row of the same name; without such a row the steps are empty.
void ControllerMacroTabPage::showTable(const QList<RecordMacroContent> &records,
                                       const QList<ControllerMacroDataModel> &rows)
{
    ControllerMacroWriter::setTable(m_model, records);
    m_macroArrs.clear();
    for (const RecordMacroContent &r : records) {
        if (r.keyMap == 0)
            continue;
        ControllerMacroDataModel m{r, true, {}};
        for (const ControllerMacroDataModel &row : rows)
            if (row.model.name == r.name)
                m.lundenDatas = row.lundenDatas;
        m_macroArrs.append(m);
    }
    reloadList();
}

// Builds the two callbacks for a change on the controller: `taken` shows the new table, `ended`
// settles the result. They share `before`, which stays empty until `taken` has run, so a change
// refused earlier than that puts nothing back.
ControllerMacroWriter::Observer ControllerMacroTabPage::observeChange(const QList<RecordMacroContent> &records,
                                                                      const QList<ControllerMacroDataModel> &rows,
                                                                      bool reread)
{
    QPointer<ControllerMacroTabPage> self(this);
    // What the page showed before the controller took the table: a save
    // refused after it shows that again (the controller has it back).
    struct Shown {
        RecordMacroFunRecord table;
        QList<ControllerMacroDataModel> macros;
    };
    const auto before = std::make_shared<std::optional<Shown>>();
    return {
        .taken = [self, records, rows, before] {
            if (!self)
                return;
            *before = Shown{self->m_model, self->m_macroArrs};
            self->showTable(records, rows);
        },
        .ended = [self, reread, before](const ControllerMacroWriter::Done &r) {
            if (!self)
                return tellMacroChangeFailedLate(r);
            if (!r) {
                if (*before) {
                    self->m_model = (*before)->table;
                    self->m_macroArrs = (*before)->macros;
                    self->reloadList();
                }
                // Not known what the controller holds: the tab says so and
                // changes nothing there until a read succeeds.
                if (macroWriterOf(self->m_profile).outcomeUnknown()) {
                    // No read is queued on this path. The next readMacros starts with the slot's
                    // table, because the outcome is still unknown.
                    self->setUnread(true);
                    self->m_unknownNote->refresh();
                    return self->finishChange(false, r.error());
                }
                // What the controller holds after what was put back is read
                // again (its failure is not told over the change's).
                self->m_walkAgain = true;
                self->m_walkQuietly = true;
                return self->finishChange(false, r.error());
            }
            if (reread)
                self->m_walkAgain = true;
            self->finishChange(true);
        },
    };
}

// Writes a macro's steps together with the table that names it. The binding is worked out first,
// so an error there ends the change before anything is sent or cached. `keep` updates the cache
// once the controller took the table, `saved` is handed on for after the save, and `previousSteps`
// holds what to put back into the region if the write fails.
void ControllerMacroTabPage::writeMacroThen(const RecordMacroContent &macro, const QList<RecordContent> &steps,
                                            bool isNew, const QList<RecordMacroContent> &records, quint32 key,
                                            bool unbind, bool keepOffset, const QList<ControllerMacroDataModel> &rows,
                                            bool reread, std::function<void()> saved,
                                            std::optional<QList<RecordContent>> previousSteps,
                                            std::function<void()> keep, const QList<QByteArray> &cached)
{
    const auto binding = ControllerMacroTransfer::bind(macro, int(steps.size()), isNew, records, key, unbind,
                                                       keepOffset);
    if (!binding)
        return finishChange(false, binding.error());
    const QList<RecordMacroContent> table = binding->records;
    if (refusedOffController())
        return;
    if (!syncing()) {
        // Off the controller no answer can refuse the change, so the cache follows at once and
        // needs no undo.
        if (keep)
            keep();
        return tableKept(table, rows);
    }
    auto [taken, refused] = cacheFollows(std::move(keep), cached);
    writer().writeMacro(macro, steps, isNew, records, key, unbind, keepOffset,
                        {.table = table,
                         .slotTable = ownSlotTable(),
                         .taken = std::move(taken),
                         .refused = std::move(refused),
                         .saved = std::move(saved),
                         .previousSteps = std::move(previousSteps)},
                        observeChange(table, rows, reread));
}

// Gives a function that finds the table at the moment it is called: the live one while the same
// controller and slot are still current, else a private copy. A late answer thus does not land in
// the table of another controller or slot.
std::function<RecordMacroFunRecord &()> ControllerMacroTabPage::ownSlotTable() const
{
    if (!m_profile.slotTable || !m_profile.slotOwner)
        return m_profile.slotTable;
    DeviceHub *hub = DeviceHub::shared();
    const std::weak_ptr<GamepadDevice> device = hub ? hub->connectedGamepadDevice : nullptr;
    const std::optional<int> slot = ControllerMacroLayout::currentSlot();
    // The function returns a reference, so the copy must live as long as the function does; the
    // shared pointer it holds takes care of that.
    const auto kept = std::make_shared<RecordMacroFunRecord>(m_profile.slotTable());
    return [table = m_profile.slotTable, owner = m_profile.slotOwner, device, slot, kept]() -> RecordMacroFunRecord & {
        return owner().holds(device.lock(), slot) ? table() : *kept;
    };
}

// The counterpart of writeMacroThen for changes that leave the steps in the controller alone. It
// runs the same checks and the same path off the controller, but takes the finished records.
void ControllerMacroTabPage::writeTableThen(const QList<RecordMacroContent> &records,
                                            const QList<ControllerMacroDataModel> &rows, bool reread,
                                            std::function<void()> keep, const QList<QByteArray> &cached)
{
    if (refusedOffController())
        return;
    if (!syncing()) {
        if (keep)
            keep();
        return tableKept(records, rows);
    }
    // A table the page rewrites (rename, delete, a macro's last key
    // removed) is written whole: the active records, then empty records up
    // to four, so no record of a macro that left the controller stays
    // behind the count.
    auto [taken, refused] = cacheFollows(std::move(keep), cached);
    writer().writeTable(
        {.table = records, .slotTable = ownSlotTable(), .taken = std::move(taken), .refused = std::move(refused)},
        observeChange(records, rows, reread));
}

// Splits a cache change into a `taken` step, which saves the named entries and then runs `keep`,
// and a `refused` step, which puts them back. `cached` must name every entry `keep` may touch; a
// rename therefore passes the old and the new name. An empty `keep` gives two empty functions.
std::pair<std::function<void()>, std::function<void()>>
ControllerMacroTabPage::cacheFollows(std::function<void()> keep, const QList<QByteArray> &cached) const
{
    if (!keep)
        return {};
    // The cache's macros as they were before `keep`, for a refused save to
    // put back.
    auto *cache = m_profile.cache;
    // Fixed now, because the mode may be another by the time the writer answers.
    const GamepadMode platform = mode();
    // Shared by both functions and unset until the first has run, so a refusal before that leaves
    // the cache alone.
    const auto before = std::make_shared<std::optional<ControllerMacroCacheManager::Entries>>();
    return {[cache, platform, cached, before, keep] {
                if (cache)
                    *before = cache->entries(cached, platform);
                keep();
            },
            [cache, platform, before] {
                if (cache && *before)
                    cache->restore(**before, platform);
            }};
}

// Returns true after telling the user that the controller's macros are not known. Off the
// controller an unread state blocks nothing, since nothing is sent there.
bool ControllerMacroTabPage::refuseUnread()
{
    if (!m_unread || !syncing())
        return false;
    toast(unreadText());
    return true;
}

// The button's visibility is worked out at this call and does not follow a later change of
// syncing() by itself.
void ControllerMacroTabPage::setUnread(bool unread)
{
    m_unread = unread;
    m_readAgainBtn->setVisible(unread && syncing());
}

// Refuses changes to a stored profile for families that give a text for it; with an empty text
// they are allowed. The refusal goes through finishChange, so it emits changeEnded, and the caller
// just returns.
bool ControllerMacroTabPage::refusedOffController()
{
    if (m_profile.notSyncingText.isEmpty() || syncing())
        return false;
    finishChange(false, m_profile.notSyncingText);
    return true;
}

// Emits changeEnded before a queued read starts, so the handler in macroEdited can put the old
// steps back first. If the writer still counts as busy here, the read is left to writesEnded.
void ControllerMacroTabPage::finishChange(bool ok, const QString &error)
{
    if (!ok)
        toast(error);
    emit changeEnded(ok);
    if (!isTransferring() && m_walkAgain)
        readMacros();
}

void ControllerMacroTabPage::renameEntered(int index, const QString &name)
{
    if (name.isEmpty() || index < 0 || index >= m_list->rows().size())
        return;
    // The macro's own present name is in the list too, so entering it unchanged is refused as a
    // duplicate.
    if (macroNames().contains(name))
        return toast(QStringLiteral("名称不能重复"));
    const ControllerMacroDataModel before = m_list->rows().at(index);
    ControllerMacroDataModel renamed = before;
    renamed.model.setNameText(name);
    auto *cache = m_profile.cache;
    // A macro without buttons is renamed in the cache alone, so a running transfer does not hold
    // it up.
    if (before.model.keyMap == 0) {
        if (cache) {
            cache->removeMacro(before, mode());
            cache->addMacro(renamed, mode());
        }
        return reloadList();
    }
    if (isTransferring())
        return toast(ChunkedTransfer::busyText());
    if (refuseUnread())
        return;
    QList<ControllerMacroDataModel> rows = m_list->rows();
    // The name alone changes. Region and steps stay where they are, so writing the table is
    // enough.
    for (ControllerMacroDataModel &r : rows)
        if (sameName(r, before))
            r.model.name = renamed.model.name;
    const QList<RecordMacroContent> records = activeRecords(rows);
    const GamepadMode platform = mode();
    // If the cache holds no macro under the new name, the entry under the old one is replaced. A
    // bound macro that was not cached before is in the cache afterwards.
    const auto keep = [cache, before, renamed, platform] {
        if (cache && !cache->updateMacro(renamed, platform)) {
            cache->removeMacro(before, platform);
            cache->addMacro(renamed, platform);
        }
    };
    writeTableThen(records, rows, m_profile.rereadAfterRename, keep, {before.model.name, renamed.model.name});
}

// Makes an unbound copy, steps included, in the cache; the controller is not involved. Without a
// cache nothing happens.
void ControllerMacroTabPage::copyRow(int index)
{
    const ControllerMacroDataModel row = m_list->rows().at(index);
    const QString name = row.model.nameText() + L(QStringLiteral("副本"));
    // The limit includes the suffix, at most 15 characters in all. With the two-character suffix,
    // a name of 13 passes and one of 14 is refused.
    if (name.size() >= 16)
        return toast(QStringLiteral("文件名过长"));
    ControllerMacroDataModel copy = row;
    copy.model.setNameText(name);
    // The copy still carries the source's region; enableOrRemove clears that before the copy goes
    // to the controller.
    copy.model.keyMap = 0;
    copy.isActive = false;
    auto *cache = m_profile.cache;
    if (!cache)
        return;
    if (cache->containsMacro(copy, mode()))
        return toast(QStringLiteral("已经存在"));
    cache->addMacro(copy, mode());
    reloadList();
}

void ControllerMacroTabPage::deleteRow(int index)
{
    const ControllerMacroDataModel row = m_list->rows().at(index);
    // Deleting a macro that is just cached needs no link, so it is neither held up by a transfer
    // nor refused while the controller's macros are unread.
    const bool onController = row.isActive && row.model.keyMap != 0;
    if (onController && isTransferring())
        return toast(ChunkedTransfer::busyText());
    if (onController && refuseUnread())
        return;
    QList<ControllerMacroDataModel> rows = m_list->rows();
    rows.removeIf([&row](const ControllerMacroDataModel &r) { return sameName(r, row); });
    if (!onController) {
        if (m_profile.cache)
            m_profile.cache->removeMacro(row, mode());
        reloadList();
        return;
    }
    // A macro on the controller leaves this computer's list once the
    // controller has let it go: a refused table keeps it in both.
    const QList<RecordMacroContent> records = activeRecords(rows);
    auto *cache = m_profile.cache;
    const GamepadMode platform = mode();
    writeTableThen(records, rows, true, [cache, row, platform] {
        if (cache)
            cache->removeMacro(row, platform);
    }, {row.model.name});
}

// ---- New and edit ----

void ControllerMacroTabPage::createMacro()
{
    auto *d = new CreateNewConfigView(this);
    d->setProperty(TabScroll::followsAnotherWidget(), true);
    m_dialog = d;
    d->setType(CreateConfigType::Macro);
    d->names = macroNames();
    ParentRectFollower::pin(d, this);
    CreateNewConfigView::cancelOnEscape(d);
    QPointer<ControllerMacroTabPage> self(this);
    // The answer leads to newMacroNamed, which opens the editor; the dialog itself creates no
    // macro.
    d->resultHandle = [self, d](const QString &name, CreateConfigType type) {
        if (self && type == CreateConfigType::Macro)
            self->newMacroNamed(name);
        d->deleteLater();
    };
    d->show();
    d->raise();
}

// Opens the editor on an unbound macro with one cycle and no steps. Nothing is stored here: the
// handler just reloads the list, so a macro the editor has put in the cache shows up.
void ControllerMacroTabPage::newMacroNamed(const QString &name)
{
    if (name.isEmpty())
        return;
    if (macroNames().contains(name))
        return toast(QStringLiteral("名称不能重复"));
    ControllerMacroDataModel m;
    m.model.setNameText(name);
    m.model.cyclesNum = 1;
    GamePadMacroRecordView *e = editor();
    e->currentPlatform = mode();
    e->loadMacro(m);
    QPointer<ControllerMacroTabPage> self(this);
    e->handlerDiss = [self](const ControllerMacroDataModel &) {
        if (self)
            self->reloadList();
    };
    e->setGeometry(rect());
    e->show();
    e->raise();
}

void ControllerMacroTabPage::editMacro(int index)
{
    if (index < 0 || index >= m_list->rows().size())
        return;
    // A copy, because the list may be reloaded while the editor is open. macroEdited uses it to
    // tell how the macro stood when the editing began.
    const ControllerMacroDataModel before = m_list->rows().at(index);
    GamePadMacroRecordView *e = editor();
    e->currentPlatform = mode();
    e->loadMacro(before);
    QPointer<ControllerMacroTabPage> self(this);
    e->handlerDiss = [self, before](const ControllerMacroDataModel &edited) {
        if (self)
            self->macroEdited(edited, before);
    };
    e->setGeometry(rect());
    e->show();
    e->raise();
}

// Shows a bound macro's edit at once and then sends it; if the change is refused, the changeEnded
// handler puts the held steps back. Macros that are not on the controller need just a reload of
// the list.
void ControllerMacroTabPage::macroEdited(const ControllerMacroDataModel &edited, const ControllerMacroDataModel &before)
{
    if (!before.isActive)
        return reloadList(); // the editor has cached it
    // An edit that cannot go now leaves the steps the controller holds
    // shown and cached.
    if (before.model.keyMap != 0 && isTransferring())
        return toast(ChunkedTransfer::busyText());
    if (before.model.keyMap != 0 && refuseUnread())
        return;
    // A cached copy of the bound macro follows the edit once the controller
    // took it.
    auto *cache = m_profile.cache;
    const GamepadMode platform = mode();
    const auto keep = [cache, edited, platform] {
        if (cache && cache->containsMacro(edited, platform))
            cache->updateMacro(edited, platform);
    };
    const auto held = std::ranges::find_if(m_macroArrs, [&edited](const ControllerMacroDataModel &m) {
        return sameName(m, edited);
    });
    // Copied out now, because the loop below overwrites the very element that `held` points to.
    // The copy serves the page's rollback and previousSteps.
    const std::optional<ControllerMacroDataModel> heldMacro =
        held == m_macroArrs.end() ? std::nullopt : std::optional(*held);
    // The steps alone are exchanged; the record keeps its buttons and its region.
    for (ControllerMacroDataModel &m : m_macroArrs)
        if (sameName(m, edited))
            m = ControllerMacroDataModel{m.model, true, edited.lundenDatas};
    // Bound to no button, the macro has nothing to send: the cache follows and the change ends
    // here.
    if (before.model.keyMap == 0) {
        keep();
        return reloadList();
    }
    reloadList();
    // The macro keeps the buttons it is bound to and its region.
    QList<ControllerMacroDataModel> rows = m_list->rows();
    for (ControllerMacroDataModel &r : rows)
        if (sameName(r, edited)) {
            r.lundenDatas = edited.lundenDatas;
            r.model.cyclesNum = edited.model.cyclesNum;
            r.model.intervalMs = edited.model.intervalMs;
        }
    // A refused edit shows again the steps the controller holds.
    connect(this, &ControllerMacroTabPage::changeEnded, this, [this, heldMacro](bool ok) {
        if (ok || !heldMacro)
            return;
        for (ControllerMacroDataModel &m : m_macroArrs)
            if (sameName(m, *heldMacro))
                m = *heldMacro;
        reloadList();
    }, Qt::SingleShotConnection);
    // The steps the controller holds go back into the macro's region if the
    // edit is refused after they were overwritten.
    std::optional<QList<RecordContent>> previousSteps;
    if (heldMacro && !heldMacro->lundenDatas.isEmpty())
        previousSteps = heldMacro->lundenDatas;
    // Key 0 with unbind names no button to take away, and keepOffset asks for the same region. The
    // edited cycles and interval travel in the records built from `rows`.
    writeMacroThen(before.model, edited.lundenDatas, false, activeRecords(rows), 0, true, true, rows,
                   m_profile.rereadAfterEdit, {}, std::move(previousSteps), keep, {edited.model.name});
}
