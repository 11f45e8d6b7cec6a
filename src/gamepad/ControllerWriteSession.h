#pragma once

#include "gamepad/ControllerMacroWriter.h"
#include "gamepad/SlotFieldWriter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class ConfigTransferLink;
class DeviceHub;
class GamepadDevice;

// The owner of the controllers' field writes. A page does not hold the
// writes it starts: it asks the session for the writer of its field layout
// and observes its writes with completions guarded by the page (a
// QPointer), so a page that goes (Back, the tab left, the carousel turned,
// a language switch, another page opened) never cancels a write and is
// never called once gone. A write runs to its end (answer, refusal,
// time-out, the controller lost) and the store and the controller then
// agree; its save follows as the field profile says.
//
// Each controller has its own writers, one per field layout
// (ControllerFieldProfile with its link tag), made at the first ask for the
// controller connected then, and addressed to it: every write they send,
// queued or not, goes to that controller whatever card the carousel shows
// when its turn comes, or ends as the device lost once it has gone. The
// writers of one controller share its one line (ControllerWriteLine): a
// write of one tab asked for while another tab's is out waits for it, and
// they reach the controller in the order asked, each ending and told on its
// own (a refusal of one cancels none other). That line takes its turns on
// the HID device's own line (DeviceHub::line), so a query of the receiver
// the controller is reached through (ReceiverManager) waits for the write
// out, and a write for the query out. Another controller connected
// (the carousel turned) keeps the writers and line of the one before; a
// controller that has gone (unplugged: plugged again it is a new
// controller) lets its writers go at once when idle, else once their
// writes have ended (its unplug ends them with the device lost). The
// session is a child of the program's hub and goes with it, at the
// program's end; only then are writes still on their way cancelled. Each
// controller's macro writers (macroWriter()) are held the same way and
// take turns in the same line. GUI thread only.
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

    // The writer of `profile`'s layout for the connected controller (the
    // controller the user's step is made on). `linkTag` names the kind of
    // link `makeLink` makes (writers of one layout over different links are
    // different writers). The reference stays valid until control returns
    // to the event loop after that controller has gone; pages ask again for
    // each write.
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
    // The line of `device`'s writes (a request made on that controller,
    // whichever card is shown); null `device`: the connected controller's.
    std::shared_ptr<ControllerWriteLine> lineOf(const std::shared_ptr<GamepadDevice> &device);
    // Whether any write of the connected controller is on its way.
    bool isBusy() const;
    // Runs `fn` once every write on its way to the connected controller has
    // ended (at once when none is), in its turn in that controller's line:
    // a command that must follow the writes (a save on leaving) waits for
    // them, those of the writers of its own too, rather than cutting in.
    void afterWrites(std::function<void()> fn);
    // The connected controller's block was read: no field of it is
    // unknown any more (SlotFieldWriter::isUnknown).
    void blockRead();
    // Writers of the connected controller (tests).
    int writerCount() const;

private:
    explicit ControllerWriteSession(QObject *parent);
    static QString keyOf(const ControllerFieldProfile &profile, const QString &linkTag);
    // What the session holds of one controller.
    struct Controller {
        std::weak_ptr<GamepadDevice> device;
        std::shared_ptr<ControllerWriteLine> line = std::make_shared<ControllerWriteLine>();
        QHash<QString, SlotFieldWriter *> writers;
        QHash<QString, ControllerMacroWriter *> macroWriters;
        QList<std::function<void()>> afterWrites;
    };
    // The controller `device` (null: none connected; a controller object of
    // the same device id made again is the same controller); the
    // controllers that have gone are let go first.
    Controller &controllerOf(const std::shared_ptr<GamepadDevice> &device);
    Controller &connected();
    const Controller *connectedIfKnown() const;
    std::shared_ptr<GamepadDevice> connectedDevice() const;
    void letGoOfGone();
    void writerIdle();
    static bool isBusy(const Controller &c);
    void runInTurn(const std::shared_ptr<ControllerWriteLine> &line, std::function<void()> fn);

    // By device id (0: no controller connected); a map, so that a
    // controller's entry stays where it is while others come.
    std::map<qint32, Controller> m_controllers;
};
