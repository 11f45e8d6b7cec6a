// Gallery sections of the QuessaMouse macro views: the action flow (chips,
// capture chip, a selected chip, the caret), the slot and add rows, the
// editor with a macro, the bind and import dialogs and the two toasts.
#include "Gallery.h"

#include "models/quessa_mouse/QuessaMouseMacroModel.h"
#include "models/quessa_mouse/views/QuessaMouseMacroDialogs.h"
#include "models/quessa_mouse/views/QuessaMouseMacroEditorView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroFlowView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroRows.h"

#include "platform/Localizer.h"

namespace {

// A macro of `slot` decoded from the mouse's event stream `hex`.
QuessaMouseMacro quessaGalleryMacro(int slot, const char *name, const char *hex)
{
    // empty(slot) supplies the starting values and the decoder then writes into the same object.
    // Settings such as boundButtons are added by the caller after that.
    QuessaMouseMacro m = QuessaMouseMacro::empty(slot);
    m.name = QString::fromUtf8(name);
    // fromHex() skips characters that are not hex digits, so the spaces in the streams only group
    // them for reading.
    decodeQuessaMouseMacroEvents(QByteArray::fromHex(hex), m);
    return m;
}

// Ctrl+C, 100 ms, Ctrl+V, a click and a wheel step down.
QuessaMouseMacro quessaGalleryCopyPaste()
{
    QuessaMouseMacro m = quessaGalleryMacro(1, "Copy & paste", "0901 0206 2032 0306 0A01 2064 0901 0219 2032 0319 0A01 "
                                                         "0101 201E 0100 10FF");
    // These settings are added by hand after decoding. A loop count of 2 together with the
    // execution once is what the editor's caption calls "run once twice".
    m.boundButtons = {MouseButtonID::forward};
    m.execution = QuessaMouseMacroExecution::once;
    m.loopCount = 2;
    return m;
}

// The order matters: the width of 420 is set first, then the actions are loaded and laid out, so
// callers can read contentHeight() at once for their tile. The width has to match the 420 of those
// tiles. `capture` is the position that waits for a key, nullopt for none.
QuessaMouseMacroDocView *quessaGalleryFlow(const QuessaMouseMacro &m, std::optional<int> capture)
{
    auto *flow = new QuessaMouseMacroDocView;
    flow->resize(420, 200);
    flow->reload(m.actions, capture);
    flow->layoutNow();
    return flow;
}

GallerySection quessaMacroFlow(QStringLiteral("QuessaMouse: macro action flow"), [] {
    auto *page = new GalleryPage(2);
    const QuessaMouseMacro m = quessaGalleryCopyPaste();
    auto *plain = quessaGalleryFlow(m, std::nullopt);
    page->add(QStringLiteral("keys, delays, a click, a wheel step"), plain, QSize(420, plain->contentHeight()));
    auto *capture = quessaGalleryFlow(m, 5);
    page->add(QStringLiteral("waiting for a key at 5"), capture, QSize(420, capture->contentHeight()));
    auto *selected = quessaGalleryFlow(m, std::nullopt);
    // value(1) yields a null pointer if there is no item at 1, and the cast yields null for a view
    // that is not an action chip. In both cases the page is still built, just without a selection.
    if (auto *chip = qobject_cast<QuessaMouseMacroActionChipView *>(selected->itemViews().value(1)))
        chip->onSelect();
    page->add(QStringLiteral("a selected chip with its badge"), selected, QSize(420, selected->contentHeight()));
    auto *caret = quessaGalleryFlow(m, std::nullopt);
    // quessaGalleryFlow() has already laid the view out without a caret, so a second layoutNow()
    // is needed before the height is read.
    caret->caretIndex = 3;
    caret->layoutNow();
    page->add(QStringLiteral("the caret of a drop at 3"), caret, QSize(420, caret->contentHeight()));
    auto *empty = quessaGalleryFlow(QuessaMouseMacro::empty(1), 0);
    // max() keeps the tile at 44 or more when the content is low: a height of 30 would become 44,
    // while 60 stays 60.
    page->add(QStringLiteral("capture in an empty macro"), empty, QSize(420, std::max(44, empty->contentHeight())));
    return page;
});

GallerySection quessaMacroRows(QStringLiteral("QuessaMouse: macro slot and add rows"), [] {
    auto *page = new GalleryPage(2);
    const QuessaMouseMacro bound = quessaGalleryCopyPaste();
    QuessaMouseMacro unbound = quessaGalleryMacro(2, "Burst fire", "0101 201E 0100 2028 0101 201E 0100");
    const struct {
        const char *caption;
        QuessaMouseMacro macro;
    } slotRows[] = {{"bound to side button 1", bound}, {"set, not bound", unbound}, {"empty", QuessaMouseMacro::empty(3)}};
    for (const auto &s : slotRows) {
        // The row is built with the slot number of the very macro it is then configured with, so
        // the two cannot differ.
        auto *row = new QuessaMouseMacroSlotView(s.macro.slot);
        row->configure(s.macro);
        page->add(QString::fromLatin1(s.caption), row, QSize(438, 56));
    }
    using Kind = QuessaMouseMacroTypeRowView::Kind;
    for (Kind kind : {Kind::keyboard, Kind::mouse, Kind::delay}) {
        auto *row = new QuessaMouseMacroTypeRowView(kind);
        page->add(QStringLiteral("add row"), row, QSize(176, 44));
    }
    auto *off = new QuessaMouseMacroTypeRowView(Kind::keyboard);
    off->setEnabledForAdd(false);
    page->add(QStringLiteral("add row while recording"), off, QSize(176, 44));
    auto *pressed = new QuessaMouseMacroTypeRowView(Kind::delay);
    // Pressing is imitated by writing the field; applyStyle() then applies it without a mouse
    // event.
    pressed->isPressed = true;
    pressed->applyStyle();
    page->add(QStringLiteral("add row pressed"), pressed, QSize(176, 44));
    page->add(QStringLiteral("drag ghost"), new QuessaMouseMacroDragGhostView(Kind::mouse, 176), QSize(176, 44));
    return page;
});

GallerySection quessaMacroEditor(QStringLiteral("QuessaMouse: macro editor"), [] {
    auto *page = new GalleryPage(1);
    auto *filled = new QuessaMouseMacroEditorView;
    filled->resize(1060, 600);
    filled->load(quessaGalleryCopyPaste());
    page->add(QStringLiteral("M1 bound, run once twice"), filled, QSize(1060, 600));
    auto *empty = new QuessaMouseMacroEditorView;
    empty->resize(1060, 600);
    empty->load(QuessaMouseMacro::empty(3));
    page->add(QStringLiteral("an empty slot"), empty, QSize(1060, 600));
    return page;
});

GallerySection quessaMacroDialogs(QStringLiteral("QuessaMouse: macro bind and import dialogs"), [] {
    auto *page = new GalleryPage(2);
    const QSize hostSize(640, 440);
    auto *bindHost = new QWidget;
    bindHost->resize(hostSize);
    // The bind dialog is made without a host and attached by present(). The import dialog further
    // down takes its host in the constructor instead and gets no such call.
    auto *bind = new QuessaMouseBindButtonDialog({MouseButtonID::forward});
    bind->present(bindHost);
    page->add(QStringLiteral("bind: side button 1 chosen"), bindHost, hostSize);
    auto *noneHost = new QWidget;
    noneHost->resize(hostSize);
    (new QuessaMouseBindButtonDialog({}))->present(noneHost);
    page->add(QStringLiteral("bind: none chosen"), noneHost, hostSize);
    auto *importHost = new QWidget;
    importHost->resize(hostSize);
    auto *import = new QuessaMouseMacroImportDialog(importHost);
    import->selectSlot(2);
    page->add(QStringLiteral("import: no file, M2"), importHost, hostSize);
    auto *failedHost = new QWidget;
    failedHost->resize(hostSize);
    auto *failed = new QuessaMouseMacroImportDialog(failedHost);
    // The `:/` prefix points into the resources compiled into the program, so the outcome does not
    // depend on the files of the machine.
    failed->loadFile(QStringLiteral(":/no-such-macro.json"));
    page->add(QStringLiteral("import: a file that is no macro"), failedHost, hostSize);
    return page;
});

GallerySection quessaMacroToasts(QStringLiteral("QuessaMouse: macro toasts"), [] {
    auto *page = new GalleryPage(2);
    // L() looks up the text with %1 still in it and the slot number goes in afterwards. Filled in
    // first, the number would make a different lookup text for every slot.
    auto *saved = new QuessaMouseMacroToastView(L(QStringLiteral("已成功保存至 M%1")).arg(1), true);
    page->add(QStringLiteral("success"), saved, saved->sizeHint());
    auto *failed = new QuessaMouseMacroToastView(L(QStringLiteral("保存失败，请重试")), false);
    page->add(QStringLiteral("failure"), failed, failed->sizeHint());
    return page;
});

} // namespace
