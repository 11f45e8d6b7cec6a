/*
 * Shows a note with a "read again" button over the bottom left of its parent for as long as
 * m_unknown returns true. refresh() asks that function and shows or hides the note; a click runs
 * m_readAgain, whose end callback enables the button and refreshes again. ofWriter() builds both
 * functions on a SlotFieldWriter, whose unknownChanged signal then also triggers refresh(). The
 * parent must not be null, since the note watches its size and places itself by it.
 */
#include "gamepad/views/UnknownValueNote.h"

#include "platform/Localizer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

UnknownValueNote::UnknownValueNote(std::function<bool()> unknown,
                                   std::function<void(std::function<void()>)> readAgain, QWidget *parent)
    : QWidget(parent), m_unknown(std::move(unknown)), m_readAgain(std::move(readAgain)), m_text(new QLabel(this)),
      m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("unknownValueNote"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // Light amber on dark amber, the button the other way round: both well
    // above 4.5:1.
    setStyleSheet(QStringLiteral("#unknownValueNote { background: #3D2E0F; border-radius: 6px; }"
                                 "QLabel { color: #FFE2A8; font-size: 13px; }"
                                 "QPushButton { background: #FFE2A8; color: #1E1E1E; border: 2px solid #FFE2A8;"
                                 " border-radius: 4px; padding: 2px 10px; font-size: 13px; }"
                                 "QPushButton:focus { border-color: #40A0FF; }"));
    m_text->setWordWrap(true);
    m_button->setObjectName(QStringLiteral("unknownValueReadAgain"));
    m_button->setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    row->addWidget(m_text, 1);
    row->addWidget(m_button);
    relabel();
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { relabel(); });
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_reading || !m_readAgain)
            return;
        // Blocks a second read until the first has ended. m_readAgain must call its argument after
        // a failed read too, or the button stays disabled.
        m_reading = true;
        m_button->setEnabled(false);
        const QPointer<UnknownValueNote> self(this);
        m_readAgain([self] {
            if (!self)
                return;
            self->m_reading = false;
            self->m_button->setEnabled(true);
            self->refresh();
        });
    });
    // It follows its tab's size.
    parent->installEventFilter(this);
    // Stays hidden until a refresh() finds something unknown; otherwise it would appear together
    // with its parent.
    hide();
}

bool UnknownValueNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void UnknownValueNote::relabel()
{
    m_text->setText(L(m_textKey));
    m_button->setText(L(QStringLiteral("重新读取")));
    m_button->setAccessibleName(m_button->text());
}

UnknownValueNote *UnknownValueNote::ofWriter(std::function<SlotFieldWriter &()> writer,
                                             std::function<QList<ControllerField>()> fields,
                                             std::function<void()> read, QWidget *parent)
{
    // Made with empty functions first, because the real one captures the note itself; refresh()
    // treats an empty m_unknown as nothing unknown.
    auto *note = new UnknownValueNote({}, {}, parent);
    note->m_unknown = [note, writer, fields] {
        SlotFieldWriter &w = writer();
        // Heard from the writer of the controller shown now.
        connect(&w, &SlotFieldWriter::unknownChanged, note, &UnknownValueNote::refresh, Qt::UniqueConnection);
        return std::ranges::any_of(fields(), [&w](ControllerField f) { return w.hasUnknown(f); });
    };
    note->m_readAgain = [writer, read](std::function<void()> ended) {
        // The read's result is ignored: ended() refreshes the note, which asks the writer again
        // what is still unknown. read() comes first, so the tab shows the record before the note
        // goes, and it runs even if the note is gone by then.
        writer().readAgain([read, ended](bool) {
            if (read)
                read();
            ended();
        });
    };
    return note;
}

void UnknownValueNote::setTextKey(const QString &key)
{
    m_textKey = key;
    relabel();
}

void UnknownValueNote::refresh()
{
    const bool shown = m_unknown && m_unknown();
    place();
    setVisible(shown);
    if (shown)
        raise();
}

void UnknownValueNote::place()
{
    const QSize size = parentWidget()->size();
    // A tab 400 wide gives a note of 360, one 800 wide the limit of 460. The 76 below is the
    // height of 56 plus a gap of 20; in a shorter tab the note starts at the top edge.
    const int width = std::clamp(size.width() - 40, 200, 460);
    setGeometry(20, std::max(0, size.height() - 76), width, 56);
}
