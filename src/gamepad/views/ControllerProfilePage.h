#pragma once

#include "kit/BaseVC.h"
#include "device/GamepadCustomCommand.h"
#include "device/GamepadSlotConfig.h"
#include "device/ChunkedTransfer.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "kit/CreateNewConfigView.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QMetaObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class ConfigTransferLink;
class ControllerWriteLine;
class GamepadDevice;
class GamepadConfigTableView;
class GamepadWriteConfigManager;
class KBackTextImgButton;
class KTitleButton;
class PopTableView;
class QLabel;

// What every controller profile page shows and does the same way: the back
// button, the title, the create button, the list of the controller's slots
// over the list of stored profiles, the row menu and the naming dialog.
//
// The page lays them out, relabels them (retranslateViews()), wires the
// create and back buttons each time it appears, switches the controller's
// key reports off when it is about to appear and asks the model's page to
// read the slots once it is on screen (readSlots()). Table clicks reach
// slotRowClicked() and listRowClicked() (true for the name, false for the
// menu cell); a press or wheel turn outside the open menu closes it, and
// Esc cancels the dialog or closes the menu.
class ControllerProfilePage : public BaseVC
{
    Q_OBJECT
public:
    explicit ControllerProfilePage(QWidget *parent = nullptr);
    // A profile page whose two lists are not slot lists (a keyboard's
    // profiles): the page makes them, hands them over here with their
    // heights and wires their clicks itself; currentTbView and configTbView
    // stay null.
    struct OwnTables {
        QWidget *current = nullptr;
        QWidget *list = nullptr;
        int currentHeight = 0;
        int listHeight = 0;
    };
    ControllerProfilePage(const OwnTables &tables, QWidget *parent = nullptr);
    ~ControllerProfilePage() override;

    KBackTextImgButton *backBtn = nullptr;
    QLabel *titleLb = nullptr;
    KTitleButton *createBtn = nullptr;
    QLabel *currentLb = nullptr;
    QLabel *configListLb = nullptr;
    GamepadConfigTableView *currentTbView = nullptr;
    GamepadConfigTableView *configTbView = nullptr;
    PopTableView *popTb = nullptr;
    CreateNewConfigView *newConfigView = nullptr;
    // The slot row whose menu was opened last.
    int currentConfigIndex = 0;

    void installHandlers() override;

    // Asks "确定删除？"; `action` hears whether it was confirmed.
    void showDeleteConfirm(std::function<void(bool)> action);

protected:
    // The model page's parts.
    virtual void readSlots() = 0;
    virtual void createRequested() = 0;
    virtual void slotRowClicked(bool primary, int row) = 0;
    virtual void listRowClicked(bool primary, int row) = 0;

    // Sets the texts of the shared views; the create button's title at
    // `createTitleSize` points.
    void retranslateViews(int createTitleSize);
    void layoutViews();

    // Opens the row menu with `items` (the items it holds already when
    // `items` is empty); `click` hears the index chosen. The model's page
    // places the menu.
    void showMenu(const QList<QPair<QString, QString>> &items, std::function<void(int)> click);
    // Opens the naming dialog over the page for a new profile, refusing
    // `names`; `result` hears its answer (an empty name when cancelled).
    void showCreateDialog(const QStringList &names, std::function<void(const QString &, CreateConfigType)> result);
    // Opens the naming dialog over the page to rename `name`, refusing
    // `names`; a name given reaches `result`, then the dialog closes.
    void showRenameDialog(const QString &name, const QStringList &names, std::function<void(const QString &)> result);
    // Takes the naming dialog (and the row menu) down and shows the page's
    // views again.
    void closeDialog();

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Key reports off as the page appears: for the connected device.
    virtual void switchReportsOff();

private:
    std::function<void(const QString &)> m_renameResult;
    OwnTables m_tables;
};

// The controller profile page of a controller holding profile slots: the
// frame above, plus the read chain and the writes every such controller
// runs the same way. A model states what differs (readPlan(), takeBlock(),
// readRules, writeLink()); the rows, menus and operations over a block of
// slot records are ControllerSlotRowsPage (ControllerProfilePageOf.h).
//
// Reading: startRead() puts the loading overlay over the page, sends the
// plan's requests one after another (each waits at most readStepTimeoutMs
// for its answer; a request the controller gives up, an error answer or no
// answer ends the read), then reads the block. Every read ends once: in the
// block taken (slotsRead()) or in a message with the overlay gone
// (readFailed()). Leaving the page ends a running read silently. A read
// asked for while a write runs starts once the write has ended. Reads and
// writes are the controller's requests: each takes its turn in the line of
// the controller's writes (ControllerWriteSession::line()), after the
// writes of its tabs that are out, and the answers of a read's steps are
// awaited on that controller alone, so a tab's late write is neither
// overtaken nor cancelled by the page, and its refusal ends no read. A step
// answered after a resend owes the answers of its other sendings, and a
// step the controller still owes answers of its command for is held,
// unsent, until they have come or lapsed (ControllerAnswers::ask), so a
// resend's late answer never ends the step after it.
//
// Whose controller: the page is of the controller connected when it was
// made (controller()), and every read and write it asks for goes there,
// also when another controller's card is on show by the time its turn
// comes; once that controller has gone they end as the device lost and
// nothing is sent.
//
// Writing: writeBlock() writes a block, then the save command. Changes made
// while a write runs are written once it has ended, latest block only, and
// everyone who asked hears how that write ended. A failed write drops the
// waiting one, shows the failure and reads the controller again
// (readBackAfter()): the rows show what the controller holds, or, when that
// read fails too, the rows as the controller held them before the change
// (showHeldRows()); only the write's failure is told.
//
// What the page knows: until a read has succeeded, and again after a read
// failed (a read back after a write that may have been taken included), the
// page does not know what the controller holds. Then it writes nothing
// (refuseUnread(): the model's operations ask first), says so when a change
// is asked for, and offers "重新读取" beside the slot rows (readAgainBtn, a
// button reached by the keyboard too) until a read succeeds.
class ControllerSlotsPage : public ControllerProfilePage
{
    Q_OBJECT
public:
    explicit ControllerSlotsPage(QWidget *parent = nullptr);
    ~ControllerSlotsPage() override;

    // How long each request of the read chain waits for its answer.
    static constexpr int readStepTimeoutMs = 10000;

    // What a row menu entry does.
    enum class MenuAction { Move, Load, Rename, Copy, Remove, Delete };
    struct MenuEntry {
        MenuAction action;
        int slot = -1; // the target slot (from 0) of a move or a load
        QString title;
        QString image;
    };
    // The menu of slot row `row` among `slotCount` slots: "移动到配置<n>" for
    // each other slot, then "重命名", "复制", "移除", "删除".
    static QList<MenuEntry> slotMenu(int slotCount, int row);
    // The menu of a stored row: "加载到配置<n>" for each slot, then
    // "重命名", "复制", "删除".
    static QList<MenuEntry> storedMenu(int slotCount);
    // The (title, image) pairs the menu view shows.
    static QList<QPair<QString, QString>> menuItems(const QList<MenuEntry> &entries);

    bool isReading() const { return m_readPhase != ReadPhase::Idle; }
    bool isWriting() const { return m_writing.has_value(); }
    // Whether the page knows what the controller holds: its last read
    // succeeded (or a write the controller refused left it as it was read).
    bool knowsHeld() const { return m_held == Held::Known; }
    // A read failed and none has succeeded since.
    bool readHasFailed() const { return m_held == Held::Unknown; }
    // Offered while a read has failed and none has succeeded since.
    KTitleButton *readAgainBtn = nullptr;
    // What the page says when a change is asked for while it does not know
    // what the controller holds (a string-table key).
    static QString unreadText() { return QStringLiteral("未能读取手柄中的配置，请点击“重新读取”"); }
    // Hands the result of a block read to the page: taken and shown, or
    // the read fails with its message.
    void handleReadResult(const ChunkedTransfer::ReadResult &result);
    // The controller the page is of (null: none was connected when it
    // opened, or it has gone).
    std::shared_ptr<GamepadDevice> controller() const;
    // The platform of the page's controller: the one shown as the page took
    // it, then as its own reads found it (the platform shown while the page
    // has no controller). The page's requests are framed with it, whichever
    // card is shown when their turn comes.
    GamepadMode controllerPlatform() const;
    // A function page opened from this page is of this page's controller.
    void handControllerTo(BaseVC *page) const;

signals:
    // A read ended: with the block taken and shown, or with `reason` (a
    // string-table key).
    void slotsRead();
    void readFailed(const QString &reason);
    // A write (the block and its save) ended.
    void writeFinished(bool ok);

protected:
    // What a read sends and reads.
    struct ReadPlan {
        // The requests the controller answers before the block is read
        // (the slot-data and set-platform requests), in order.
        QList<GamepadCustomCommand> steps;
        // Starts the block read; its completion runs once.
        std::function<void(ChunkedTransfer::ReadCompletion)> readBlock;
        // Ends a running block read.
        std::function<void()> cancelBlock;
        // The transfer the block read goes over: its link is addressed to
        // the page's controller before the read starts.
        ChunkedTransfer *transfer = nullptr;
    };
    struct ReadRules {
        // A read asked for while one runs starts over (else it is ignored).
        bool restartRunning = false;
        // With no controller connected the read fails at once.
        bool needsController = true;
        // The block is handled after the transfer has ended (else within
        // its completion).
        bool blockLater = true;
        // An error answer of the controller reads "读取配置失败,请升级最新固件"
        // and closes the page two seconds later.
        bool errorAnswerCloses = false;
        // A set-platform answer that arrives while another page covers
        // this one ends the read.
        bool platformAnswerNeedsPage = false;
    };
    ReadRules readRules;

    // Starts a read (see the class comment).
    void startRead();
    // Ends a running read silently, overlay down.
    void cancelRead();
    virtual ReadPlan readPlan() { return {}; }
    // The block read: parsed, kept and shown. An error (a string-table key)
    // fails the read; an empty error ends it quietly (the model has said
    // why itself).
    virtual std::expected<void, QString> takeBlock(const QByteArray &block)
    {
        Q_UNUSED(block);
        return {};
    }
    // Every end of a read, once the overlay is down.
    virtual void readEnded() {}
    // A read of the page's controller found it on `platform`: the page's
    // requests are framed with it from now on, and the pages shown follow it
    // while that controller's card is the one shown.
    void notePlatform(GamepadMode platform);
    // Key reports off for the page's controller alone.
    void switchReportsOff() override;

    // True when a change of the slots must not be written: the page does
    // not know what the controller holds. After a failed read it says so
    // (unreadText()); before the first read has ended it refuses silently.
    bool refuseUnread();
    // After a write that failed with `error`: the controller is read again;
    // should that read fail too, the rows go back to what the controller
    // held before the change (showHeldRows()) without a second message and,
    // unless the controller refused the write (it then holds what it held),
    // the page no longer knows what it holds.
    void readBackAfter(const QString &error);
    // The rows as the controller held them before the changes not taken.
    virtual void showHeldRows() {}
    // Places readAgainBtn beside the slot rows (after a model moved them)
    // and titles it in the language shown.
    void placeReadAgain();
    void relabelReadAgain();

    using BlockSource = std::function<std::expected<QByteArray, QString>()>;
    // Writes the block `source` gives when the write starts, then the save
    // command; `line` is the console line of a good save; `done` hears
    // whether the controller acknowledged the save.
    void writeBlock(BlockSource source, ProfilePage::SaveLine line, std::function<void(bool)> done = {});
    // The link a write goes over; nullptr: the connected controller's.
    virtual ConfigTransferLink *writeLink() { return nullptr; }
    // The last write ended well and none is waiting.
    virtual void writesEnded() {}
    // The page goes: the blocks of its writes still to be sent are made of
    // the rows as they stand, so that the controller's write session sends
    // them without the page. Called first by the destructor of the class
    // whose members a block source reads (once is enough).
    void handOverWrites();

    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class ReadPhase { Idle, Steps, Block };
    // What the page knows of the controller's slots: nothing read yet, the
    // last read's (or written) rows, or unknown since a read failed.
    enum class Held { NotYet, Known, Unknown };
    // The read under way is the read back after a failed write: the
    // controller kept what it held (refused), or may have taken it.
    enum class ReadBack { None, Refused, Unknown };
    struct Write {
        BlockSource source;
        ProfilePage::SaveLine line = ProfilePage::SaveLine::BeforeSending;
        QList<std::function<void(bool)>> done;
        // The link it goes over, made when it was asked for and addressed
        // to the controller it was asked of (`device`).
        QPointer<ConfigTransferLink> link;
        std::weak_ptr<GamepadDevice> device;
    };

    // The read's turn in the controller's line has come.
    void readOnTurn();
    // The read's place in the controller's line is given up.
    void releaseReadTurn();
    void writeOnTurn();
    void sendReadStep();
    // Writes the read step for `command` to `device` (gone: the read fails).
    void writeReadStep(GamepadCustomCommand command, const std::shared_ptr<GamepadDevice> &device);
    void readStepAnswered(GamepadCustomCommand command);
    void endReadStep();
    void readBlockNow();
    void failRead(const QString &reason, bool errorAnswer = false);
    // Ends a failed read; says whether it was a read back (and which).
    ReadBack endReadQuietly();
    void setHeld(Held held);

    void startWrite(Write write);
    void writeEnded(bool ok, const QString &error);
    // A write out or waiting for its turn when the page goes is the
    // controller's: the page hands it over, and it is sent and ends without
    // the page (its callers told, a failure told on the page shown).
    struct WriteOut;
    static void sendWithoutPage(const std::shared_ptr<WriteOut> &out);
    static void endWriteWithoutPage(const std::shared_ptr<WriteOut> &out, bool ok, const QString &error);

    // Takes the connected controller as the page's, unless it has one.
    void takeController();
    // The page's controller for a request asked now: null, with the reason
    // the request ends (no controller, or the page's gone).
    std::shared_ptr<GamepadDevice> requestController(QString *whyNot) const;

    // The page's controller (addressed once known).
    ControllerPin m_controller;
    bool m_hasController = false;
    GamepadMode m_platform = GamepadMode::none;

    ReadPhase m_readPhase = ReadPhase::Idle;
    Held m_held = Held::NotYet;
    ReadBack m_readBack = ReadBack::None;
    quint64 m_readRun = 0;
    ReadPlan m_readPlan;
    QMetaObject::Connection m_stepFailed;
    quint64 m_stepTimeout = 0;
    // The step out, for what it owes once answered.
    ControllerRequestWatch m_stepWatch;
    bool m_readAfterWrite = false;
    // The read's and the write's turns in the line of the controller's
    // requests (ControllerWriteSession::line()); each its own owner there.
    QObject *m_readTurn = nullptr;
    QObject *m_writeTurn = nullptr;
    std::shared_ptr<ControllerWriteLine> m_readLine;
    std::shared_ptr<ControllerWriteLine> m_writeLine;
    bool m_readInLine = false;

    GamepadWriteConfigManager *m_writer = nullptr;
    std::optional<Write> m_writing;
    std::optional<Write> m_waiting;
    std::shared_ptr<WriteOut> m_writeOut;
    bool m_handedOver = false;
};
