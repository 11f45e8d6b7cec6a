/*
 * Shows a device header with an update button above a scrolling list of firmware rows, of which at
 * most one is open. setFirmwareList() stores the entries and rebuilds the rows; each row reports a
 * press through its onClick to rowPressed(), which decides what opens. The button depends on two
 * shared values, the USB flag and the stored list, and applyButtonRule() runs after either
 * changes. A press on it offers the first entry, whichever row is open. A language change renews
 * the fixed texts and, once a list has arrived, the rows too.
 */
#include "models/quessa_mouse/views/QuessaMouseFirmwareView.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KScrollBars.h"
#include "platform/Localizer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QLabel *firmwareLabel(QWidget *parent, int px, const QString &colour)
{
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    // Server-supplied names and dates are shown literally, not read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return l;
}

// Sets text, colours and width together, since the width depends on the translated text.
void stylePill(QLabel *pill, QuessaMouseFirmwareTexts::Tag tag)
{
    using namespace QuessaMouseFirmwareTexts;
    const QColor c = tagColor(tag);
    pill->setText(L(tagKey(tag)));
    pill->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,%5); border-radius: 10px;")
                            .arg(c.name())
                            .arg(c.red())
                            .arg(c.green())
                            .arg(c.blue())
                            .arg(tag == Tag::optional ? 0.22 : 0.15));
    // The measured text plus 20 px, but at least 44: 30 px of text gives 50, and 20 px gives 44
    // rather than 40.
    pill->setFixedWidth(std::max(pill->fontMetrics().horizontalAdvance(pill->text()) + 20, 44));
}

} // namespace

// Creates the widgets first, then the layout, and ends collapsed and without texts; configure()
// fills it in.
QuessaMouseFirmwareRowView::QuessaMouseFirmwareRowView(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#1F1F1F"), {}, 10, parent)
{
    titleLabel = firmwareLabel(this, 14, QStringLiteral("#CCCCCC"));
    titleLabel->setFixedHeight(20);
    newDot = new QuessaMousePanelView(QStringLiteral("#E5534B"), {}, 3, this);
    newDot->setFixedSize(6, 6);
    dateLabel = firmwareLabel(this, 14, QStringLiteral("#929292"));
    dateLabel->setFixedHeight(20);
    chevronLabel = firmwareLabel(this, 14, QStringLiteral("#999999"));
    chevronLabel->setFixedSize(16, 16);
    chevronLabel->setAlignment(Qt::AlignCenter);
    tagPill = firmwareLabel(this, 12, QStringLiteral("#CCCCCC"));
    tagPill->setFixedHeight(24);
    tagPill->setAlignment(Qt::AlignCenter);
    divider = new QuessaMousePanelView(QStringLiteral("#3D3D3D"), {}, 0, this);
    divider->setFixedHeight(1);
    bodyLabel = new QLabel(this);
    bodyLabel->setWordWrap(true);
    bodyLabel->setTextFormat(Qt::RichText);
    bodyLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bodyLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    bodyLabel->setStyleSheet(QStringLiteral("background: transparent;"));

    auto *col = new QVBoxLayout(this);
    // Kept because setExpanded() changes its margins and must invalidate it.
    m_column = col;
    col->setContentsMargins(16, 10, 16, bottomMargin);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(newDot, 0, Qt::AlignTop);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(dateLabel);
    head->addLayout(texts, 1);
    head->addSpacing(31);
    head->addWidget(tagPill, 0, Qt::AlignTop);
    head->addSpacing(20);
    head->addWidget(chevronLabel, 0, Qt::AlignTop);
    col->addLayout(head);
    // The gaps around the divider exist only while the notes show.
    m_gapAbove = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_gapBelow = new QSpacerItem(0, 11, QSizePolicy::Minimum, QSizePolicy::Fixed);
    col->addSpacerItem(m_gapAbove);
    col->addWidget(divider);
    col->addSpacerItem(m_gapBelow);
    col->addWidget(bodyLabel, 1);
    setCursor(Qt::PointingHandCursor);
    // Needs the layout, both gaps and the labels, so it comes last.
    setExpanded(false);
}

// Fills the row from one entry and works out the height its notes need. It can be called again:
// the open or closed state is kept and the height is renewed.
void QuessaMouseFirmwareRowView::configure(const FirmwareListModel &entry, bool isNew, QuessaMouseFirmwareTexts::Tag tag)
{
    using namespace QuessaMouseFirmwareTexts;
    m_tag = tag;
    titleLabel->setText(displayName(entry) + QLatin1Char(' ') + versionText(entry.fileVersion));
    newDot->setVisible(isNew);
    dateLabel->setText(releaseDateText(entry));
    const QString html = releaseNotesHtml(releaseNotes(entry, Localizer::instance()->language() == QLatin1String("en")));
    bodyLabel->setText(html);
    // The notes are laid out off screen with the label's own font and a fixed width, so the open
    // height is known before the row is shown.
    QTextDocument doc;
    doc.setDefaultFont(bodyLabel->font());
    doc.setHtml(html);
    doc.setTextWidth(notesWidth);
    // Rounded up so that the last line is not cut by a fraction of a pixel: 120.3 becomes 121.
    // Anything above 2000 is held at 2000.
    bodyHeight = std::min(int(std::ceil(doc.size().height())), 2000);
    stylePill(tagPill, tag);
    // Applies the new bodyHeight; without this an open row would keep the height of its former
    // notes.
    setExpanded(m_expanded);
}

// Switches the row between its two fixed heights. Everything that belongs to the notes changes
// together: divider, label, both gaps, bottom margin, border and chevron.
void QuessaMouseFirmwareRowView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    chevronLabel->setText(expanded ? QString(QChar(0x2304)) : QString(QChar(0x203A)));
    setBorder(expanded ? colorFromHexString(QStringLiteral("#3799B1")) : QColor(Qt::transparent), expanded ? 1.5 : 0);
    divider->setVisible(expanded);
    bodyLabel->setVisible(expanded);
    // Hiding the divider does not remove spacer items, so the gaps are set to 0 by hand, or they
    // would still take up 19 px in a collapsed row.
    m_gapAbove->changeSize(0, expanded ? 8 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_gapBelow->changeSize(0, expanded ? 11 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->setContentsMargins(16, 10, 16, expanded ? bottomMargin : 0);
    // A layout does not notice changeSize() on its spacers; it has to be invalidated to use the
    // new sizes.
    m_column->invalidate();
    // An open row with a bodyHeight of 100 is 100 plus notesTop plus bottomMargin high; a closed
    // one ignores the notes.
    setFixedHeight(expanded ? bodyHeight + notesTop + bottomMargin : collapsedHeight);
}

// The row does not toggle itself; it hands the press to its owner, which can then close the other
// rows. Other buttons, or a row without onClick, go to the base class.
void QuessaMouseFirmwareRowView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onClick) {
        event->accept();
        onClick();
        return;
    }
    QuessaMousePanelView::mousePressEvent(event);
}

// Builds the header, the hint, the loading line and the scroll area. Until a list arrives there
// are no rows, and the button is disabled.
QuessaMouseFirmwareView::QuessaMouseFirmwareView(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262525"), 16, parent)
{
    deviceIcon = new KImageView(this);
    deviceIcon->setFixedSize(16, 16);
    deviceNameLabel = firmwareLabel(this, 14, QStringLiteral("#CCCCCC"));
    deviceNameLabel->setFixedHeight(20);
    updateButton = new QPushButton(this);
    updateButton->setFixedSize(60, 28);
    updateButton->setAccessibleName(QStringLiteral("firmware update"));
    updateButton->setCursor(Qt::PointingHandCursor);
    usbHintLabel = firmwareLabel(this, 12, QStringLiteral("#E6A23C"));
    usbHintLabel->setFixedHeight(17);
    loadingLabel = firmwareLabel(this, 12, QStringLiteral("#808080"));
    loadingLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    scrollView = KScrollBars::makeArea(this);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setWidgetResizable(true);
    scrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                             " QScrollArea > QWidget > QWidget { background: transparent; }"));
    scrollView->viewport()->setAutoFillBackground(false);
    scrollView->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    // Has no parent yet; setWidget() below makes the scroll area its owner.
    m_doc = new QWidget;
    m_doc->setAutoFillBackground(false);
    m_docLayout = new QVBoxLayout(m_doc);
    m_docLayout->setContentsMargins(0, 0, 0, 0);
    m_docLayout->setSpacing(8);
    // The stretch stays behind the rows, which are inserted before it, and keeps a short list at
    // the top.
    m_docLayout->addStretch(1);
    scrollView->setWidget(m_doc);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 16, 8, 14);
    col->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    header->setSpacing(8);
    header->addWidget(deviceIcon);
    header->addWidget(deviceNameLabel, 1);
    header->addWidget(updateButton);
    col->addLayout(header);
    col->addSpacing(4);
    auto *hint = new QHBoxLayout;
    hint->setContentsMargins(16, 0, 16, 0);
    hint->addWidget(usbHintLabel);
    col->addLayout(hint);
    col->addSpacing(10);
    col->addWidget(loadingLabel);
    col->addWidget(scrollView, 1);

    connect(updateButton, &QPushButton::clicked, this, [this] {
        // Tests the rule again at the click, so first() is never called on an empty list.
        if (m_models.isEmpty() || !isUpdateEnabled())
            return;
        // A copy, because onUpdate may lead to setFirmwareList(), which replaces m_models while
        // the entry is still needed for the signal. onUpdate must leave this view alive, since the
        // signal follows it.
        const FirmwareListModel chosen = m_models.first();
        if (onUpdate)
            onUpdate(chosen);
        emit updateRequested(chosen);
    });
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { applyLanguage(); });
    // The mouse's own name and picture until the host says otherwise.
    m_nameKey = QStringLiteral("鼠标");
    deviceIcon->setImageName(QStringLiteral("quessaMouse_Home"));
    refreshLocalizedTexts();
    applyButtonRule();
}

void QuessaMouseFirmwareView::setDevice(const QString &name, const QString &imageName)
{
    // The name is stored as a lookup key, not as translated text, so a later language change can
    // translate it again.
    m_nameKey = name;
    deviceIcon->setImageName(imageName);
    refreshLocalizedTexts();
}

void QuessaMouseFirmwareView::refreshLocalizedTexts()
{
    deviceNameLabel->setText(L(m_nameKey));
    updateButton->setText(L(QStringLiteral("更新")));
    usbHintLabel->setText(L(QStringLiteral("仅支持USB连接更新，且档位切换至OFF")));
    loadingLabel->setText(L(QStringLiteral("加载中...")));
}

// Replaces the whole list. An empty one is allowed: it ends the loading state, leaves no rows and
// disables the button.
void QuessaMouseFirmwareView::setFirmwareList(const QList<FirmwareListModel> &list, std::optional<double> currentVersion)
{
    // applyLanguage() passes m_models itself, so `list` may be the same object; the code below
    // must not change m_models while it still reads `list`.
    m_models = list;
    m_currentVersion = currentVersion;
    // Also serves as the mark that a list has arrived, which applyLanguage() tests.
    loadingLabel->hide();
    for (QuessaMouseFirmwareRowView *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto *row = new QuessaMouseFirmwareRowView(m_doc);
        // The first entry gets the red dot. With an update_type of 0 and no version match, it is
        // tagged recommended and the later ones optional.
        row->configure(list[i], i == 0, QuessaMouseFirmwareTexts::tagOf(list[i], currentVersion, i == 0));
        // The callback holds guarded pointers, so it does nothing if the view or the row is gone
        // when it runs.
        QPointer<QuessaMouseFirmwareView> self(this);
        QPointer<QuessaMouseFirmwareRowView> pressed(row);
        row->onClick = [self, pressed] {
            if (self && pressed)
                self->rowPressed(pressed);
        };
        // With three entries the rows take places 0, 1 and 2, and the stretch moves to 3.
        m_docLayout->insertWidget(int(i), row);
        m_rows.append(row);
        // A fresh list starts with its first row open, whichever row was open before.
        row->setExpanded(i == 0);
    }
    applyButtonRule();
}

void QuessaMouseFirmwareView::rowPressed(QuessaMouseFirmwareRowView *pressed)
{
    // Read before the loop, which changes it. Pressing a closed row opens it and closes the
    // others; pressing the open row closes them all.
    const bool wasOpen = pressed->isExpanded();
    for (QuessaMouseFirmwareRowView *row : std::as_const(m_rows))
        row->setExpanded(row == pressed && !wasOpen);
}

void QuessaMouseFirmwareView::setUSBConnected(bool usb)
{
    m_isUSB = usb;
    applyButtonRule();
}

// Both conditions are needed: a USB connection without a list leaves nothing to install.
bool QuessaMouseFirmwareView::isUpdateEnabled() const { return m_isUSB && !m_models.isEmpty(); }

// Must run after every change to m_isUSB or m_models, as the button's state is not derived
// anywhere else.
void QuessaMouseFirmwareView::applyButtonRule()
{
    const bool on = isUpdateEnabled();
    updateButton->setEnabled(on);
    // The disabled style uses the same two colours at reduced opacity, 55,153,177 being #3799B1,
    // and has no focus border.
    updateButton->setStyleSheet(on ? QStringLiteral("QPushButton { color: #1F1F1F; background: #3799B1; border: none;"
                                                    " border-radius: 10px; font-size: 14px; }"
                                                    " QPushButton:focus { border: 1px solid #E8E8E8; }")
                                   : QStringLiteral("QPushButton { color: rgba(31,31,31,0.5); background: "
                                                    "rgba(55,153,177,0.35); border: none; border-radius: 10px;"
                                                    " font-size: 14px; }"));
}

// The rows translate their texts only in configure(), so they are rebuilt from the stored list and
// version. This also opens the first row again.
void QuessaMouseFirmwareView::applyLanguage()
{
    refreshLocalizedTexts();
    // isHidden() reports the label's own explicit hide, so the test also works while the whole
    // view is not on screen; isVisible() would not tell the two apart.
    if (loadingLabel->isHidden()) // a list has arrived: its tags and dates again
        setFirmwareList(m_models, m_currentVersion);
}

void QuessaMouseFirmwareView::changeEvent(QEvent *event)
{
    // Handles Qt's own language event the same way as the Localizer's signal.
    if (event->type() == QEvent::LanguageChange)
        applyLanguage();
    QuessaMousePanelView::changeEvent(event);
}
