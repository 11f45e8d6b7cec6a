#pragma once

#include "models/quessa_mouse/QuessaMouseMacroModel.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"

#include "device/ChunkedTransfer.h"
#include "device/ConfigTransferLink.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class DeviceHub;

// The macro data chunks of one macro, through the QuessaMouse command
// queue (group 2, sub 4, never re-sent): a read `83 [ID, 00 00, offset, 33,
// 51 x 00]` is answered with its 7-byte head echoed, then the data; a write
// `03 [ID, 00 00, offset, n, data]` only with its status. An answer is taken
// only when its status is success and, for a read, its echo names the ID
// and offset asked; anything else fails the transfer.
class QuessaMouseMacroTransferLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    explicit QuessaMouseMacroTransferLink(QuessaMouseDataManager *engine, QObject *parent = nullptr);
    bool send(Request kind, const QByteArray &packet) override;
    void release() override { ++m_generation; }
    // Whether the last piece that failed reached the mouse and went
    // unanswered: the mouse may have carried it out.
    bool lastFailureUnanswered() const { return m_unanswered; }

    static QString refusedText() { return QStringLiteral("鼠标拒绝了宏数据"); }
    static QString wrongEchoText() { return QStringLiteral("鼠标回复的宏数据与请求不符"); }

private:
    QPointer<QuessaMouseDataManager> m_engine;
    quint64 m_generation = 0;
    bool m_unanswered = false;
};

// The framing of one macro's data on ChunkedTransfer: pieces of 51 bytes,
// no opening or save command; a piece of 00 or FF only is the padding past
// the macro.
ChunkedTransferFraming quessaMouseMacroFraming(quint16 macroID);

// Moves the QuessaMouse's macros M1-M3 (IDs 1-3) between the application
// and the mouse: the slot list (count, ID list, bindings of buttons 1-5 in
// the active profile, names, infos; the action count of a macro whose
// events this manager read or saved since the mouse came, while the mouse
// still reports the same length for it), a macro's events (read on
// ChunkedTransfer, of the length the mouse reports or to the end of its
// data), the checked save (space, ID list, the same ID's macro read and
// deleted first, create, writes, read-back compared; a save that fails
// after the delete writes the old macro back; a write that reached the
// mouse and was never answered may have been carried out, so the macro is
// read back and the save ends as what the mouse holds, and with that read
// unanswered too the slot list is unread until a load reads the macro),
// delete, bind, unbind, rename and the local names. Each public call is
// one chain of requests; chains run one at a time in call order, a later
// call waits for the earlier to end. Every completion runs once on the GUI
// thread. Each step is judged by the status of its own reply; a delete or
// a rename that reached the mouse and went unanswered, like a save, by what
// the mouse is then read to hold, and with that read unanswered too the
// slot list is unread until a load reads that macro.
class QuessaMouseMacroDataManager : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;
    using Binding = QuessaMouseMacroBinding;

    QuessaMouseMacroDataManager(QuessaMouseDataManager *engine, QuessaMouseDeviceStore *store,
                                QObject *parent = nullptr);
    // The manager of `hub`'s engine, made on first use.
    static QuessaMouseMacroDataManager *of(DeviceHub *hub = nullptr);
    // The manager of `engine`'s mouse, made on first use.
    static QuessaMouseMacroDataManager *of(QuessaMouseDataManager *engine);

    QList<quint16> slotMacroIDs;
    QHash<quint16, Binding> macroBindings;
    QHash<MouseButtonID, Binding> buttonBindings;
    QString lastSpaceInfo = QStringLiteral("未读取");

    struct SideButton {
        const char *title;
        MouseButtonID button;
    };
    // "侧键 1" forward, then "侧键 2" back.
    static const QList<SideButton> &bindableSideButtons();

    void loadMacros(std::function<void(const QList<QuessaMouseMacro> &)> completion);
    // The actions of the macro under `id` as this manager last read or
    // saved it whole, while the mouse reports the same length for it.
    std::optional<int> knownActions(quint16 id) const;
    void readMacroEvents(quint16 id, std::function<void(const QByteArray &)> completion);
    void saveMacro(const QuessaMouseMacro &macro, Done completion);
    // What the user asked with Done in the editor: the macro saved, then
    // each side button moved to what it asks, one after another (a button
    // it no longer runs on given its own function back first, then each
    // button it gained, or all it keeps when how it runs changed; compared
    // with `previous`, the macro as the slot list last showed it). The whole
    // of it runs here to its end whatever becomes of the page that asked.
    // `completion` hears how it ended; when `teller` (the page that tells)
    // has gone by then, a failure is told over the page shown instead.
    // notRead: the slot list was not read from the mouse (its last load
    // not answered whole): nothing was written. unanswered: a write of the
    // macro went unanswered and so did the read-back of it: whether the
    // mouse holds it is not known (the slot list is unread until a load
    // reads it), and no button was moved. gone: the mouse went before the
    // save ended: nothing refused it and nothing is put back (the mouse is
    // read again when it is back).
    enum class SaveOutcome { saved, bindingsFailed, saveFailed, notRead, unanswered, gone };
    void saveWithBindings(const QuessaMouseMacro &macro, const QuessaMouseMacro &previous,
                          std::function<void(SaveOutcome)> completion, QObject *teller);
    static QString saveFailedText() { return QStringLiteral("保存失败，请重试"); }
    static QString bindingsFailedText() { return QStringLiteral("宏已保存，但按键绑定失败，请重试"); }
    static QString notReadText() { return QStringLiteral("未能读取鼠标的宏列表，未保存；已重新读取，请确认后再保存"); }
    static QString unansweredText() { return QStringLiteral("鼠标未应答，未能确认宏是否已保存，请重新读取"); }
    // A macro file's macro saved over its slot, only as the slot list read
    // from the mouse shows it: when the list is not read as this call's
    // turn comes (its last load not answered whole, or a macro an earlier
    // write left unknown), nothing is written and it ends notRead.
    // Otherwise as saveMacro(), ending in how the save ended.
    void importMacro(const QuessaMouseMacro &macro, std::function<void(SaveOutcome)> completion);
    static QString importNotReadText()
    {
        return QStringLiteral("未能读取鼠标的宏列表，未导入；请重新读取后再导入");
    }
    // Whether the last load read the slot list whole (count, IDs, the
    // buttons' bindings, which slots hold a macro) and no macro a save left
    // unanswered is still unread: saves, binds' moves and deletes wait for
    // it.
    bool slotsRead() const { return m_slotsRead; }
    // Tells a failure whose page went before it ended, once, over the page
    // on screen now.
    static void tellFailedLate(const QString &key);
    void readMacroSpace(std::function<void(const QByteArray &)> completion = {});
    void readMacroIDList(std::function<void(const QList<quint16> &)> then = {});
    // How a delete or a rename ended. done: the mouse holds the change.
    // refused: it holds what it held (its answer said so, or, the write
    // unanswered, what it was read to hold). notRead: nothing was written
    // (the slot list not read, or the macro left unknown by an earlier
    // write). unanswered: the write and the read-back of it both went
    // unanswered: whether the mouse holds the change is not known, and the
    // slot list is unread until a load reads that macro. A delete's own:
    // keysRefused: the macro is gone, but a button that ran it kept it
    // (its reset refused, or, unanswered, read back as it was).
    // keysUnknown: the macro is gone, but a button's reset and the read of
    // it both went unanswered: the slot list is unread until a load reads
    // the buttons (and resets those it reads running the macro). gone: the
    // mouse went before it ended; nothing is kept to settle later.
    enum class WriteOutcome { done, refused, notRead, unanswered, keysRefused, keysUnknown, gone };
    // Deletes the macro and gives every button that ran it its own function
    // back, each reset judged by its own answer or, unanswered, by the
    // button read back; done once the mouse is known not to hold it and
    // every such button to run its own function. A delete left unknown is
    // finished by the load that reads the macro gone: the buttons that load
    // reads running it are reset then.
    void deleteMacro(const QuessaMouseMacro &macro, std::function<void(WriteOutcome)> completion);
    // The same, true when it ended done.
    void deleteMacro(const QuessaMouseMacro &macro, Done completion);
    void bindMacro(const QuessaMouseMacro &macro, MouseButtonID button, Done completion);
    // The button's own function (1, [button]) in the active profile.
    void resetButtonMapping(MouseButtonID button, Done completion);
    // The name is kept locally whatever the mouse answers (a mouse that
    // keeps no names shows it from there). Done when the name a load shows
    // is the new one: the mouse took it, or holds no name at all. When the
    // mouse holds another name, refused, and the local name is set to the
    // mouse's, the one a load shows.
    void renameMacro(quint16 id, const QString &name, std::function<void(WriteOutcome)> completion);
    // The same, true when it ended done.
    void renameMacro(quint16 id, const QString &name, Done completion);
    static QString deleteUnansweredText() { return QStringLiteral("鼠标未应答，未能确认宏是否已删除，请重新读取"); }
    static QString deleteKeysRefusedText()
    {
        return QStringLiteral("宏已删除，但运行它的按键未能恢复原功能，请在按键设置中重新设置");
    }
    static QString deleteKeysUnknownText()
    {
        return QStringLiteral("宏已删除，但鼠标未应答，未能确认运行它的按键是否已恢复原功能，请重新读取");
    }
    static QString renameFailedText() { return QStringLiteral("重命名失败，请重试"); }
    static QString renameUnansweredText() { return QStringLiteral("鼠标未应答，未能确认宏是否已重命名，请重新读取"); }
    static QString renameNotReadText()
    {
        return QStringLiteral("未能读取鼠标的宏列表，未重命名；已重新读取，请确认后再重命名");
    }

    // Forgets what the last load learnt of the mouse (its slot IDs and
    // bindings): done when the mouse goes away, so that nothing another
    // mouse is asked about comes from this one.
    void forgetDevice();

    bool commandSucceeded(const QuessaMouseReply &reply) const;
    quint16 macroID(int slot) const;
    std::optional<Binding> binding(quint16 macroID) const;

    // The names kept in the application ("QuessaMouseMacroNames",
    // {"<id>": name}); a stored value that does not decode is set aside
    // and reported, and reads as empty.
    static inline const char *const namesKey = "QuessaMouseMacroNames";
    static QJsonObject localMacroNames();
    static std::optional<QString> localName(quint16 id);
    static void setLocalName(const QString &name, quint16 id);
    static void removeLocalName(quint16 id);

    QuessaMouseDataManager *engine() const { return m_engine; }
    bool isBusy() const { return m_running; }

private:
    using Chain = std::function<void(std::function<void()> finished)>;
    void runChain(Chain chain);
    void moveBindings(QuessaMouseMacro macro, QList<MouseButtonID> work, bool ok, std::function<void(bool)> then);
    void chainEnded();

    // Steps (inside a chain).
    void stepSpace(std::function<void(const QByteArray &)> then);
    void stepIDList(std::function<void(const QList<quint16> &)> then);
    void stepReadEvents(quint16 id, std::function<void(const QByteArray &)> then);
    // The same, none when the read of the events failed.
    void stepReadHeld(quint16 id, std::function<void(std::optional<QByteArray>)> then);
    // A button given its own function back (1, [button]): how it ended,
    // an unanswered one by the button read back.
    using ResetEnd = QuessaMouseDeviceStore::MappingEnd;
    void stepReset(MouseButtonID button, std::function<void(ResetEnd)> then);
    void stepSave(const QuessaMouseMacro &macro, const QByteArray &events, std::function<void(SaveOutcome)> then);
    void stepCreate(quint16 id, const QByteArray &events, bool listedAfterDelete, bool readInfo, Done then);
    void stepWrite(quint16 id, const QByteArray &events, Done then);
    // Puts `old` back under `id` (a save that deleted it did not end whole).
    void stepRestore(quint16 id, const QByteArray &old, Done then);
    void stepVerify(quint16 id, const QByteArray &events, Done then);
    // What the mouse holds under `id` after a save that left a write
    // unanswered: the macro written, another, or unknown (unanswered).
    enum class Held { written, other, unknown };
    void stepSettle(quint16 id, const QByteArray &events, std::function<void(Held)> then);
    // The macros a save left unknown, read at each load until answered.
    void settleUnanswered(QList<quint16> ids, std::function<void()> then);
    // The macros a delete left unknown, their infos read at each load until
    // answered; one read gone has the buttons in `found` that run it reset,
    // and `then` hears the bindings as they are after.
    using Bindings = QHash<MouseButtonID, Binding>;
    void settleDeletes(QList<quint16> ids, Bindings found, std::function<void(Bindings)> then);
    // What a delete left of the macro once the mouse holds it no more: its
    // bindings, its steps, its local name and the buttons that ran it;
    // `then` hears how the delete ended with those buttons' resets.
    void finishDelete(const QuessaMouseMacro &macro, std::function<void(WriteOutcome)> then);
    // Resets `buttons` in turn; `then` hears how each ended.
    struct Resets {
        QList<MouseButtonID> taken, refused, unknown;
    };
    void stepResetEach(QList<MouseButtonID> buttons, Resets resets, std::function<void(Resets)> then);
    // The length the mouse reports for `id`: none when not answered.
    void stepInfoLength(quint16 id, std::function<void(std::optional<quint32>)> then);
    // Whether a write of this manager left `id` unknown.
    bool unsettled(quint16 id) const;
    // Ends a save that failed: when one of its writes went unanswered, by
    // what the mouse is read to hold (`old`, when not empty, written back
    // when it holds neither).
    void endFailedSave(quint16 id, const QByteArray &events, const QByteArray &old,
                       std::function<void(SaveOutcome)> then);
    // The save of saveMacro(), ending in how it ended (after this call has
    // returned).
    // `overRead`: written only when the slot list is read as its turn
    // comes (notRead otherwise).
    void runSave(const QuessaMouseMacro &macro, std::function<void(SaveOutcome)> completion, bool overRead = false);
    void loadBindings(int index, QHash<MouseButtonID, Binding> found, std::function<void(QHash<MouseButtonID, Binding>)> then);
    void loadNames(int index, QList<QuessaMouseMacro> macros, std::function<void(QList<QuessaMouseMacro>)> then);
    void loadInfos(int index, QList<QuessaMouseMacro> macros, std::function<void(QList<QuessaMouseMacro>)> then);
    void rememberSteps(quint16 id, quint32 length, const QByteArray &events);
    quint8 profile() const;
    void send(const char *headerHex, const QByteArray &payload, QuessaMouseDataManager::Completion completion);

    QPointer<QuessaMouseDataManager> m_engine;
    QPointer<QuessaMouseDeviceStore> m_store;
    QuessaMouseMacroTransferLink m_link;
    ChunkedTransfer m_transfer;
    QList<Chain> m_chains;
    bool m_running = false;
    // The engine's count of requests ended with their mouse gone as the
    // chain running began: moved, the chain lost its mouse.
    quint64 m_goneMark = 0;
    bool goneSinceChainBegan() const { return m_engine && m_engine->goneCount() != m_goneMark; }
    // The infos carry a macro's length in bytes, not its actions: what
    // this manager last read whole of each macro (its reported length and
    // the actions in it) gives the slot list its counts.
    struct KnownSteps {
        quint32 length = 0;
        int actions = 0;
    };
    QHash<quint16, KnownSteps> m_knownSteps;
    bool m_slotsRead = false;
    bool m_slotsAnswered = false;
    bool m_idListAnswered = false;
    bool m_bindingsAnswered = false;
    bool m_infosAnswered = false;
    // Set while a save runs when one of its writes reached the mouse and
    // went unanswered, or its read-back was not answered with the macro:
    // the mouse may hold what was written.
    bool m_saveUnanswered = false;
    // The macros whose save ended unknown, with the events written.
    QHash<quint16, QByteArray> m_unsettled;
    // The macros whose delete ended unknown.
    QSet<quint16> m_unsettledDeletes;
    // The macros whose rename ended unknown, until a load reads the name.
    QSet<quint16> m_unsettledNames;
};
