#pragma once

#include "gamepad/ControllerMacroWriter.h"
#include "gamepad/SlotFieldWriter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ConfigTransferLink;
class DeviceHub;
class GamepadDevice;

// The owner of the connected controller's field writes. A page does not
// hold the writes it starts: it asks the session for the writer of its
// field layout and observes its writes with completions guarded by the
// page (a QPointer), so a page that goes (Back, the tab left, the carousel
// turned, a language switch, another page opened) never cancels a write and
// is never called once gone. A write runs to its end (answer, refusal,
// time-out, the controller lost) and the store and the controller then
// agree; its save follows as the field profile says.
//
// One writer per field layout (ControllerFieldProfile with its link tag),
// made at the first ask and kept while the same controller object stays
// the hub's connected one. The writers of one controller share one line
// (ControllerWriteLine): a write of one tab asked for while another tab's
// is out waits for it, and they reach the controller in the order asked,
// each ending and told on its own (a refusal of one cancels none other). When another controller object is connected
// (unplugged and plugged again, or another controller) the writers of the
// old one are let go: at once when idle, else once their writes have
// ended (an unplug ends them with the device lost). The session is a child
// of the program's hub and goes with it, at the program's end; only then
// are writes still on their way cancelled. The connected controller's
// macro writers (macroWriter()) are held the same way and take turns in
// the same line. GUI thread only.
class ControllerWriteSession : public QObject
{
    Q_OBJECT
public:
    // Makes the transfer link a new writer goes through (the writer owns
    // it); unset: a GamepadTransferLink on the program's hub.
    using LinkMaker = std::function<ConfigTransferLink *()>;

    // The session of the program's hub (made at the first ask); without a
    // hub, one of the application.
    static ControllerWriteSession &shared();
    // The session of `hub` (made at the first ask).
    static ControllerWriteSession &of(DeviceHub &hub);

    // The writer of `profile`'s layout for the connected controller.
    // `linkTag` names the kind of link `makeLink` makes (writers of one
    // layout over different links are different writers). The reference
    // stays valid until control returns to the event loop after the
    // connected controller changed; pages ask again for each write.
    SlotFieldWriter &writer(const ControllerFieldProfile &profile, const QString &linkTag = {},
                            const LinkMaker &makeLink = {});
    // The macro writer of the connected controller over the kind of link
    // `linkTag` names (made by `makeLink`), taking turns in the same line
    // as its field writers. The same reference rule as writer()'s.
    ControllerMacroWriter &macroWriter(const QString &linkTag = {}, const ControllerMacroWriter::LinkMaker &makeLink = {});
    // The line the connected controller's writes take turns in, for a
    // writer of its own (the motion tab's) that is no writer of this
    // session: it holds the line while its write is out.
    std::shared_ptr<ControllerWriteLine> line();
    // Whether any write of the connected controller is on its way.
    bool isBusy() const;
    // Runs `fn` once every write on its way has ended (at once when none
    // is), in its turn in the controller's line: a command that must follow
    // the writes (a save on leaving) waits for them, those of the writers
    // of its own too, rather than cutting in.
    void afterWrites(std::function<void()> fn);
    // Writers of this session (tests).
    int writerCount() const { return int(m_writers.size()); }

private:
    explicit ControllerWriteSession(QObject *parent);
    static QString keyOf(const ControllerFieldProfile &profile, const QString &linkTag);
    void followDevice();
    void writerIdle();
    void runInTurn(std::function<void()> fn);

    std::weak_ptr<GamepadDevice> m_device;
    bool m_hasDevice = false;
    // The line of the connected controller's writes (the writers of the one
    // before keep theirs while they end).
    std::shared_ptr<ControllerWriteLine> m_line = std::make_shared<ControllerWriteLine>();
    QHash<QString, SlotFieldWriter *> m_writers;
    QHash<QString, ControllerMacroWriter *> m_macroWriters;
    QList<std::function<void()>> m_afterWrites;
};
