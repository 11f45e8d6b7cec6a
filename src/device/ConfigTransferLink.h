#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class GamepadDevice;

// How the chunked configuration transfer reaches one device. The engine
// hands over whole packets (the model's framing is built by the engine's
// framing, the report prefix by the link) and hears, for the one request in
// flight, either its answer or its failure.
//
// A link keeps at most one request pending: sending a packet replaces any
// request still pending. The device object behind the link resends an
// unanswered request on its own; when it gives up, or the device answers
// with an error, or the device goes away, the link emits failed().
class ConfigTransferLink : public QObject
{
    Q_OBJECT
public:
    // What a packet asks for; the link picks its command and the answer it
    // listens for from it. Open is the command some models need before the
    // first piece of a write (a flash erase). The Macro kinds are the
    // controllers' macro commands: a chunk of a macro's steps read, a chunk
    // of steps written, a macro region erased (the packet is the request
    // header, whose offset names the region) and a chunk of a slot's macro
    // bind table written into the configuration block. LightMode sets the
    // light mode of a controller's rings (the packet is the request header,
    // the mode in its command parameters); LightQuery asks for it and is
    // answered with the mode byte.
    enum class Request { Read, Write, Save, Open, MacroRead, MacroWrite, MacroErase, MacroBind,
                         LightMode, LightQuery };

    using QObject::QObject;
    ~ConfigTransferLink() override = default;

    // Arms the request and writes the packet; false when nothing could be
    // written (no device).
    virtual bool send(Request kind, const QByteArray &packet) = 0;
    // Ends the pending request and stops listening for its answer (the
    // answer handlers installed for it are removed).
    virtual void release() = 0;
    // A controller's link: every request goes to `device` from now on,
    // whoever is connected (null: unaddressed again). Links of other
    // devices have nothing to address.
    virtual void address(const std::shared_ptr<GamepadDevice> &device) { Q_UNUSED(device); }
    // Whether the request send() took waits, unsent, for answers its device
    // still owes (see sent()); the wait is bounded by their time.
    virtual bool isHolding() const { return false; }

signals:
    // The answer to the pending request: for a read the answer's payload,
    // for a write or save an acknowledgement (usually no bytes).
    void answered(const QByteArray &payload);
    // The pending request ended without an answer, with an error answer, or
    // the device went away; `reason` says which (a string-table key).
    void failed(const QString &reason);
    // The request send() took went out only now: it waited for answers its
    // device still owed that could not be told from its own. Its wait for
    // an answer counts from here.
    void sent();
};
