/*
 * Draws the macro page's overlay widgets and reports the user's choice through std::function
 * callbacks set by the owner. In the bind dialog a tap travels from chip to diagram to dialog; the
 * dialog changes its selection and pushes the new set back down, since chips never toggle
 * themselves. Both dialogs keep the size of their parent through an event filter and centre a
 * fixed-size card in it. They end differently: the bind dialog detaches and deletes itself before
 * calling back, while the import dialog only calls back and leaves its removal to the owner.
 */
#include "models/quessa_mouse/views/QuessaMouseMacroDialogs.h"

#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "kit/KImageView.h"
#include "kit/KSymbolView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#define debugLog() qCDebug(lcTallowin).noquote()

namespace {

// Paints black at alpha 153 of 255, which is 60 percent, over the whole widget. It opens its own
// painter on the widget, so call it only from that widget's paintEvent.
void quessaDialogVeil(QWidget *w)
{
    QPainter p(w);
    p.fillRect(w->rect(), QColor(0, 0, 0, 153));
}

// The drawing with the side buttons' groups made invisible and opaque
// black fills taken out.
QByteArray quessaBindDrawing(const QByteArray &svg, QStringList *missing)
{
    // Copies the document token by token. Token kinds without a branch below, such as comments and
    // processing instructions, do not reach the output.
    QXmlStreamReader in(svg);
    QByteArray out;
    QXmlStreamWriter w(&out);
    QStringList found;
    const QStringList tags{QStringLiteral("cejian1"), QStringLiteral("cejian2")};
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            // The writer declares a namespace itself when it first meets its URI, so the prefixes
            // of the source need not survive the copy.
            w.writeStartElement(in.namespaceUri().toString(), in.name().toString());
            const QString id = in.attributes().value(QStringLiteral("id")).toString();
            for (const QXmlStreamAttribute &a : in.attributes()) {
                const QString v = a.value().toString().toLower();
                // Matches three spellings after lower-casing, so "#000", "#000000" and "Black" are
                // dropped. A fill given another way, for instance inside a style attribute, is
                // copied unchanged.
                if (a.name() == QLatin1String("fill") && (v == QLatin1String("#000") || v == QLatin1String("#000000") || v == QLatin1String("black")))
                    continue;
                w.writeAttribute(a);
            }
            if (tags.contains(id)) {
                found << id;
                // The group stays in the document but is not seen; the chip widgets are drawn in
                // its place.
                w.writeAttribute(QStringLiteral("opacity"), QStringLiteral("0"));
            }
        } else if (in.isEndElement()) {
            w.writeEndElement();
        } else if (in.isCharacters() && !in.isWhitespace()) {
            // Whitespace-only text is left out, so the copy loses its indentation but no content.
            w.writeCharacters(in.text().toString());
        } else if (in.isStartDocument()) {
            w.writeStartDocument();
        }
    }
    // A parse error discards everything written so far. The caller sees an empty array, treats the
    // drawing as not loaded, and gets no entries in `missing`.
    if (in.hasError())
        return {};
    // An absent group does not make the copy fail; its id is only handed back for the log.
    for (const QString &t : tags)
        if (!found.contains(t))
            *missing << t;
    return out;
}

} // namespace

// --- Bind chip -----------------------------------------------------------------------------------

QuessaMouseBindChipView::QuessaMouseBindChipView(int number, QWidget *parent) : QWidget(parent)
{
    // Strong focus lets Tab as well as a click reach the chip, which keyPressEvent depends on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    numberLabel = makeQuessaMouseLabel(QString::number(number), 13, QStringLiteral("#919191"), QFont::Normal, this);
    numberLabel->setAlignment(Qt::AlignCenter);
    setAccessibleName(L(number == 1 ? QStringLiteral("侧键 1") : QStringLiteral("侧键 2")));
    // Sets the fill and border colours before the first paint; until then both are invalid QColor
    // values.
    setSelected(false);
}

void QuessaMouseBindChipView::setSelected(bool selected)
{
    // Changes the state and the look only. onTap is not called, so the diagram can set chips from
    // within a tap without starting another one.
    isSelected = selected;
    m_fill = QColor(selected ? QStringLiteral("#002934") : QStringLiteral("#292929"));
    m_border = QColor(selected ? QStringLiteral("#3799B1") : QStringLiteral("#999999"));
    setQuessaMouseLabelColor(numberLabel, selected ? QStringLiteral("#B9C7CB") : QStringLiteral("#919191"));
    update();
}

void QuessaMouseBindChipView::resizeEvent(QResizeEvent *) { numberLabel->setGeometry(rect()); }

void QuessaMouseBindChipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Focus shows as a lighter border in place of the selection border. QWidget repaints on focus
    // changes by itself for a widget with a focus policy.
    p.setPen(QPen(hasFocus() ? QColor(QStringLiteral("#E6E6E6")) : m_border, 1));
    p.setBrush(m_fill);
    // The half-pixel inset centres the 1 px pen inside the widget: a chip 24 wide is outlined from
    // 0.5 to 23.5, so no edge is clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void QuessaMouseBindChipView::mousePressEvent(QMouseEvent *event)
{
    // The tap fires on the press, not on the release.
    event->accept();
    if (onTap)
        onTap();
}

void QuessaMouseBindChipView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onTap)
            onTap();
        return;
    }
    // Other keys go to QWidget, which ignores them, so they travel up to the parents. This is how
    // Escape pressed on a chip reaches the bind dialog and cancels it.
    QWidget::keyPressEvent(event);
}

// --- Bind diagram --------------------------------------------------------------------------------

const QList<QuessaMouseBindDiagramView::ChipPlace> &QuessaMouseBindDiagramView::chipLayout()
{
    // Frames are in the diagram's own coordinates. The first chip covers y 48 to 108 and the
    // second starts at 115, leaving a gap of 7. The list is built once, so the returned reference
    // stays valid.
    static const QList<ChipPlace> places{{MouseButtonID::forward, 1, QRect(0, 48, 24, 60)},
                                         {MouseButtonID::back, 2, QRect(0, 115, 24, 60)}};
    return places;
}

QuessaMouseBindDiagramView::QuessaMouseBindDiagramView(QWidget *parent) : QWidget(parent)
{
    QFile file(kitImagePath(QStringLiteral("quessa_mouse_macro")));
    QStringList missing;
    // A file that cannot be opened ends up as the same empty array as one that cannot be parsed.
    const QByteArray drawing = file.open(QIODevice::ReadOnly) ? quessaBindDrawing(file.readAll(), &missing) : QByteArray();
    auto *renderer = drawing.isEmpty() ? nullptr : new QSvgRenderer(drawing, this);
    // Without a usable renderer m_drawing stays null: hasDrawing() reports false and nothing is
    // painted, but the chips below are still created and work.
    if (!renderer || !renderer->isValid()) {
        debugLog() << QStringLiteral("quessa_mouse_macro.svg 加载失败");
        delete renderer;
    } else {
        m_drawing = renderer;
        m_drawing->setAspectRatioMode(Qt::KeepAspectRatio);
    }
    for (const QString &tag : missing)
        debugLog() << QStringLiteral("quessa_mouse_macro.svg 缺少芯片分组: ") + tag;
    for (const ChipPlace &place : chipLayout()) {
        auto *chip = new QuessaMouseBindChipView(place.number, this);
        chip->setGeometry(place.frame);
        QPointer<QuessaMouseBindDiagramView> self(this);
        const MouseButtonID button = place.button;
        // onToggle is looked up at the time of the tap, so the owner may set it after
        // construction, as the bind dialog does.
        chip->onTap = [self, button] {
            if (self && self->onToggle)
                self->onToggle(button);
        };
        chipViews.insert(button, chip);
    }
}

void QuessaMouseBindDiagramView::updateSelection(const QSet<MouseButtonID> &selection)
{
    // Visits each chip, so a button that is no longer in the set loses its highlight in the same
    // pass.
    for (auto it = chipViews.begin(); it != chipViews.end(); ++it)
        it.value()->setSelected(selection.contains(it.key()));
}

void QuessaMouseBindDiagramView::paintEvent(QPaintEvent *)
{
    if (!m_drawing)
        return;
    QPainter p(this);
    m_drawing->render(&p, QRectF(rect()));
}

// --- Bind dialog ---------------------------------------------------------------------------------

QuessaMouseBindButtonDialog::QuessaMouseBindButtonDialog(const QSet<MouseButtonID> &initial, QWidget *parent)
    : QWidget(parent), selection(initial)
{
    setFocusPolicy(Qt::StrongFocus);
    card = new QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262525"), 16, this);
    card->resize(595, 395);
    titleLabel = makeQuessaMouseLabel(L(QStringLiteral("选择按键")), 13, QStringLiteral("#CCCCCC"), QFont::Normal, card);
    titleLabel->setGeometry(24, 18, 400, 18);
    subtitleLabel = makeQuessaMouseLabel(L(QStringLiteral("将宏绑定至指定按键，支持绑定多个不同的按键")), 11,
                                         QStringLiteral("#898989"), QFont::Normal, card);
    subtitleLabel->setGeometry(24, 18 + 18 + 6, 440, 16);
    confirmButton = QuessaMousePageLook::button(card, L(QStringLiteral("完成")), 13, QStringLiteral("#082934"), QStringLiteral("#3799B1"), 14);
    // The button sits 22 from the right edge, at x 595 - 22 - 60 = 513, and is centred on y 27.
    // The cancel button ends 8 before it, at x 445.
    confirmButton->setGeometry(595 - 22 - 60, 27 - 14, 60, 28);
    cancelButton = QuessaMousePageLook::button(card, L(QStringLiteral("取消")), 13, QStringLiteral("#DDDDDD"), QStringLiteral("#262626"), 14);
    cancelButton->setGeometry(595 - 22 - 60 - 8 - 60, 27 - 14, 60, 28);
    diagram = new QuessaMouseBindDiagramView(card);
    // Integer arithmetic gives x = 297 - 20 - 86 = 191, which puts the diagram about 20 px left of
    // the card's centre.
    diagram->setGeometry(595 / 2 - 20 - 173 / 2, 102, 173, 240);
    diagram->updateSelection(selection);
    QPointer<QuessaMouseBindButtonDialog> self(this);
    diagram->onToggle = [self](MouseButtonID b) {
        if (!self)
            return;
        // At most one button is left after a tap. Starting from both buttons, a tap on back gives
        // {back}, and a second tap on back gives the empty set, meaning no binding.
        if (self->selection == QSet<MouseButtonID>{b})
            self->selection.clear();
        else
            self->selection = {b};
        self->diagram->updateSelection(self->selection);
    };
    connect(confirmButton, &QPushButton::clicked, this, &QuessaMouseBindButtonDialog::confirmTapped);
    connect(cancelButton, &QPushButton::clicked, this, &QuessaMouseBindButtonDialog::cancelTapped);
    // Keyboard order runs from the first chip to the second, then cancel, then confirm.
    setTabOrder(diagram->chipViews.value(MouseButtonID::forward), diagram->chipViews.value(MouseButtonID::back));
    setTabOrder(diagram->chipViews.value(MouseButtonID::back), cancelButton);
    setTabOrder(cancelButton, confirmButton);
}

void QuessaMouseBindButtonDialog::present(QWidget *host)
{
    // setParent hides a widget, so show() has to follow. The filter goes on the host for its
    // resize events, and `host` must not be null.
    setParent(host);
    setGeometry(host->rect());
    host->installEventFilter(this);
    show();
    raise();
    // Focus moves into the dialog at once so that Space, Return and Escape work without a click.
    diagram->chipViews.value(MouseButtonID::forward)->setFocus();
}

bool QuessaMouseBindButtonDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void QuessaMouseBindButtonDialog::resizeEvent(QResizeEvent *)
{
    card->move((width() - card->width()) / 2, (height() - card->height()) / 2);
}

void QuessaMouseBindButtonDialog::paintEvent(QPaintEvent *) { quessaDialogVeil(this); }
// Accepting the event stops it from propagating to the host under the veil; the wheel and context
// menu handlers do the same.
void QuessaMouseBindButtonDialog::mousePressEvent(QMouseEvent *event) { event->accept(); }
void QuessaMouseBindButtonDialog::wheelEvent(QWheelEvent *event) { event->accept(); }
void QuessaMouseBindButtonDialog::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }

void QuessaMouseBindButtonDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelTapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuessaMouseBindButtonDialog::confirmTapped()
{
    // The filter has to come off while parentWidget() still names the host, so this precedes
    // setParent(nullptr).
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(nullptr);
    hide();
    // When the callback runs, the dialog is already detached, hidden and queued for deletion. It
    // receives a copy of the selection, which may be empty.
    const auto done = onConfirm;
    const QSet<MouseButtonID> chosen = selection;
    deleteLater();
    if (done)
        done(chosen);
}

void QuessaMouseBindButtonDialog::cancelTapped()
{
    // The same teardown as confirming, but the selection is dropped and the callback learns only
    // that the dialog ended.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(nullptr);
    hide();
    const auto done = onCancel;
    deleteLater();
    if (done)
        done();
}

// --- Import dialog -------------------------------------------------------------------------------

QuessaMouseMacroImportDialog::QuessaMouseMacroImportDialog(QWidget *parent) : QWidget(parent)
{
    card = new QuessaMousePanelView(QStringLiteral("#1E1E1E"), QStringLiteral("#2E2E2E"), 16, this);
    card->resize(520, 280);
    titleLabel = makeQuessaMouseLabel(QString(), 16, QStringLiteral("#FFFFFF"), QFont::Medium, card);
    titleLabel->setGeometry(24, 22, 300, 22);
    subtitleLabel = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#8A8A8A"), QFont::Normal, card);
    subtitleLabel->setGeometry(24, 22 + 22 + 6, 300, 18);
    confirmButton = QuessaMousePageLook::button(card, QString(), 14, QStringLiteral("#FFFFFF"), QStringLiteral("#1C7DA8"), 18);
    confirmButton->setGeometry(520 - 24 - 84, 33 - 18, 84, 36);
    cancelButton = QuessaMousePageLook::button(card, QString(), 14, QStringLiteral("#F5F5F5"), QStringLiteral("#2A2A2A"), 18);
    cancelButton->setGeometry(520 - 24 - 84 - 12 - 84, 33 - 18, 84, 36);
    auto *row = new QuessaMouseSettingRowView(card);
    row->setGeometry(0, 68 + 18, 520, 44);
    fileRow = row;
    QPointer<QuessaMouseMacroImportDialog> self(this);
    row->onClick = [self] {
        if (self)
            self->chooseMacroFile();
    };
    // Shares the row's y of 86 and its height of 44, and lies above the row because it is created
    // later. It spans x 110 to 496.
    fileValueLabel = makeQuessaMouseLabel(QString(), 13, m_fileColor, QFont::Normal, card);
    fileValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fileValueLabel->setGeometry(110, 86, 520 - 24 - 110, 44);
    slotTitle = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#CCCCCC"), QFont::Normal, card);
    slotTitle->setGeometry(24, 130 + 14, 300, 18);
    for (int n = 1; n <= 3; ++n) {
        auto *b = QuessaMousePageLook::button(card, QStringLiteral("M%1").arg(n), 13, QStringLiteral("#D2D2D2"),
                                     n == selectedSlot ? QStringLiteral("#156080") : QStringLiteral("#2A2A2A"), 6);
        // Buttons are 44 wide with gaps of 8, so M1, M2 and M3 start at x 24, 76 and 128.
        b->setGeometry(24 + (n - 1) * (44 + 8), 162 + 10, 44, 32);
        connect(b, &QPushButton::clicked, this, [this, n] { selectSlot(n); });
        slotButtons << b;
    }
    warningLabel = makeQuessaMouseLabel(QString(), 11, QStringLiteral("#898989"), QFont::Normal, card);
    warningLabel->setGeometry(24, 204 + 14, 480, 16);
    connect(confirmButton, &QPushButton::clicked, this, &QuessaMouseMacroImportDialog::confirmTapped);
    connect(cancelButton, &QPushButton::clicked, this, &QuessaMouseMacroImportDialog::cancelTapped);
    setTabOrder(fileRow, slotButtons[0]);
    setTabOrder(slotButtons[0], slotButtons[1]);
    setTabOrder(slotButtons[1], slotButtons[2]);
    setTabOrder(slotButtons[2], cancelButton);
    setTabOrder(cancelButton, confirmButton);
    // The labels and buttons above were created without text, so this call fills them in. It
    // touches nearly all of them and must come after they exist.
    retranslate();
    // Only a parent passed to the constructor is followed; setting one later installs no filter.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

void QuessaMouseMacroImportDialog::retranslate()
{
    titleLabel->setText(L(QStringLiteral("导入宏")));
    subtitleLabel->setText(L(QStringLiteral("请根据提示完成导入")));
    confirmButton->setText(L(QStringLiteral("确定")));
    cancelButton->setText(L(QStringLiteral("取消")));
    fileRow->titleLabel->setText(L(QStringLiteral("选择宏文件")));
    fileRow->setAccessibleName(L(QStringLiteral("选择宏文件")));
    slotTitle->setText(L(QStringLiteral("选择宏位置")));
    warningLabel->setText(L(QStringLiteral("若宏位置已存在宏文件，导入新的宏文件将直接覆盖")));
    // A file name without a macro means that the last load failed, so the error is shown again in
    // the new language. A file name shown after a good load needs no translation.
    if (!importedMacro && !m_fileName.isEmpty())
        fileValueLabel->setText(L(QStringLiteral("导入失败，请检查文件是否正确")));
}

bool QuessaMouseMacroImportDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void QuessaMouseMacroImportDialog::resizeEvent(QResizeEvent *)
{
    card->move((width() - card->width()) / 2, (height() - card->height()) / 2);
}

void QuessaMouseMacroImportDialog::paintEvent(QPaintEvent *) { quessaDialogVeil(this); }
void QuessaMouseMacroImportDialog::mousePressEvent(QMouseEvent *event) { event->accept(); }

void QuessaMouseMacroImportDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelTapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuessaMouseMacroImportDialog::selectSlot(int slot)
{
    // Keeps the slot within 1 to 3, which confirmTapped relies on when it writes the slot into the
    // macro. Button i stands for slot i + 1.
    selectedSlot = std::clamp(slot, 1, 3);
    for (int i = 0; i < slotButtons.size(); ++i)
        QuessaMousePageLook::restyleButton(slotButtons[i], 13, QStringLiteral("#D2D2D2"),
                                           i + 1 == selectedSlot ? QStringLiteral("#156080") : QStringLiteral("#2A2A2A"), 6);
}

void QuessaMouseMacroImportDialog::chooseMacroFile()
{
    auto *panel = new QFileDialog(this, L(QStringLiteral("选择宏文件")));
    // The chooser runs without blocking: open() returns at once, the choice arrives by signal, and
    // the panel frees itself when closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(QStringLiteral("JSON (*.json)"));
    QPointer<QuessaMouseMacroImportDialog> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self](const QString &path) {
        if (self && !path.isEmpty())
            self->loadFile(path);
    });
    panel->open();
}

void QuessaMouseMacroImportDialog::loadFile(const QString &path)
{
    // Stored before the outcome is known, because retranslate() tells a failed load from no load
    // by this name.
    m_fileName = QFileInfo(path).fileName();
    // A chosen macro file is small; one larger than 1 MiB is refused unread.
    const auto bytes = QuessaMouseFiles::readFile(path);
    // An unreadable file and one that does not parse both give no value and share the error
    // branch.
    std::optional<QuessaMouseMacro> macro = bytes ? parseQuessaMouseMacroFile(*bytes) : std::nullopt;
    if (macro) {
        importedMacro = macro;
        m_fileColor = QStringLiteral("#9C9C9C");
        // Cutting on the left keeps the end of a long file name and its extension in view.
        fileValueLabel->setText(fileValueLabel->fontMetrics().elidedText(m_fileName, Qt::ElideLeft, fileValueLabel->width()));
    } else {
        // Drops a macro loaded earlier, so confirming cannot import it while the label shows an
        // error.
        importedMacro.reset();
        m_fileColor = QStringLiteral("#E5534B");
        fileValueLabel->setText(L(QStringLiteral("导入失败，请检查文件是否正确")));
    }
    setQuessaMouseLabelColor(fileValueLabel, m_fileColor);
}

void QuessaMouseMacroImportDialog::confirmTapped()
{
    // Without a loaded macro the confirm button does nothing and the dialog stays open.
    if (!importedMacro)
        return;
    // Works on a copy, so the loaded macro keeps the values it was read with. The chosen slot
    // overrides them: with M2 selected, both slot and macroID become 2.
    QuessaMouseMacro m = *importedMacro;
    m.slot = selectedSlot;
    m.macroID = quint16(selectedSlot);
    if (onConfirm)
        onConfirm(selectedSlot, m);
}

void QuessaMouseMacroImportDialog::cancelTapped()
{
    if (onCancel)
        onCancel();
}

// --- Toast ---------------------------------------------------------------------------------------

QuessaMouseMacroToastView::QuessaMouseMacroToastView(const QString &message, bool success, QWidget *parent)
    : QWidget(parent), m_success(success)
{
    // Clicks pass through the toast to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    iconView = new KSymbolView(success ? QStringLiteral("quessa_macro_check") : QStringLiteral("quessa_macro_cross"),
                               QColor(success ? QStringLiteral("#4EC9B0") : QStringLiteral("#E5534B")), this);
    iconView->setGeometry(12, 10, 16, 16);
    label = makeQuessaMouseLabel(message, 13, QStringLiteral("#D1D1D1"), QFont::Normal, this);
    label->setGeometry(36, 0, label->sizeHint().width(), 36);
    setAccessibleName(message);
    // sizeHint() measures the label, so the label has to exist before this call.
    resize(sizeHint());
}

// Left margin, icon, gap, text and right margin: a text 100 px wide gives 12 + 16 + 8 + 100 + 14 =
// 150.
QSize QuessaMouseMacroToastView::sizeHint() const { return {12 + 16 + 8 + label->sizeHint().width() + 14, 36}; }

void QuessaMouseMacroToastView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QStringLiteral("#262626")));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}
