#include "update/views/DropZoneView.h"

#include "kit/KLayerView.h"

#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
void styleLabel(QLabel *label, int pixelSize, const QColor &color)
{
    label->setFont(Kit::systemFont(pixelSize));
    Kit::setTextColor(label, color);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
}
} // namespace

DropZoneView::DropZoneView(const QStringList &fileTypes, const std::optional<QString> &text,
                           const std::optional<QString> &detailText, QWidget *parent)
    : QWidget(parent), m_defaultText(text), m_defaultDetailText(detailText)
{
    containerView = new QWidget(this);
    iconImageView = new QLabel(containerView);
    fileTypeTextField = new QLabel(containerView);
    textTextField = new QLabel(containerView);
    detailTextTextField = new QLabel(containerView);
    styleLabel(fileTypeTextField, 16, QColor(255, 255, 255));
    styleLabel(textTextField, 14, QColor(255, 255, 255, 153));
    styleLabel(detailTextTextField, 12, QColor(255, 255, 255, 64));
    setAcceptDrops(true);
    setFileTypes(fileTypes);
    setText(text);
    setDetailText(detailText);
    setupUI();
}

void DropZoneView::setupUI()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 0);
    outer->addStretch();
    outer->addWidget(containerView);
    outer->addStretch();
    auto *box = new QVBoxLayout(containerView);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    iconImageView->setFixedSize(64, 64);
    iconImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(iconImageView, 0, Qt::AlignHCenter);
    box->addSpacing(4);
    fileTypeTextField->setMaximumHeight(26);
    box->addWidget(fileTypeTextField);
    box->addSpacing(12);
    textTextField->setMaximumHeight(70);
    box->addWidget(textTextField);
    detailTextTextField->setMaximumHeight(70);
    detailTextTextField->setWordWrap(true);
    box->addWidget(detailTextTextField);
}

void DropZoneView::setFileTypes(const QStringList &types)
{
    m_fileTypes.clear();
    for (const QString &t : types)
        m_fileTypes << (t.startsWith(QLatin1Char('.')) ? t : QLatin1Char('.') + t).toLower();
    const QString first = types.value(0);
    fileTypeTextField->setText(first);
    const QFileIconProvider icons;
    iconImageView->setPixmap(icons.icon(QFileIconProvider::File).pixmap(64, 64));
}

void DropZoneView::setText(const std::optional<QString> &text)
{
    textTextField->setText(text.value_or(QString()));
}

void DropZoneView::setDetailText(const std::optional<QString> &text)
{
    detailTextTextField->setText(text.value_or(QString()));
}

void DropZoneView::setFile(const std::optional<QString> &path)
{
    if (path == m_file)
        return;
    m_file = path;
    const QString name = path ? QFileInfo(*path).fileName() : QString();
    textTextField->setText(QFontMetrics(textTextField->font()).elidedText(name, Qt::ElideMiddle, qMax(40, int(width() * 0.9))));
    textTextField->setToolTip(name);
    update();
}

bool DropZoneView::isAcceptable(const QString &path) const
{
    // Only a regular file can be firmware: folders, missing paths and
    // devices are refused whatever their name.
    if (!QFileInfo(path).isFile())
        return false;
    if (m_fileTypes.isEmpty())
        return true;
    for (const QString &type : m_fileTypes)
        if (path.endsWith(type, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<QString> DropZoneView::acceptableFile(const QMimeData *data) const
{
    if (!data)
        return std::nullopt;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (isAcceptable(path))
            return path;
        return std::nullopt; // only the first file is considered
    }
    return std::nullopt;
}

void DropZoneView::dragEnterEvent(QDragEnterEvent *event)
{
    m_hovering = acceptableFile(event->mimeData()).has_value();
    if (m_hovering)
        event->acceptProposedAction();
    else
        event->ignore();
    repaint();
}

void DropZoneView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_hovering)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropZoneView::dragLeaveEvent(QDragLeaveEvent *)
{
    m_hovering = false;
    update();
}

void DropZoneView::dropEvent(QDropEvent *event)
{
    const auto path = acceptableFile(event->mimeData());
    if (path) {
        setFile(path);
        event->acceptProposedAction();
        emit didReceiveFile(*path);
    } else {
        event->ignore();
    }
    m_hovering = false;
    update();
}

void DropZoneView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit mouseDown();
    else if (event->button() == Qt::RightButton)
        emit rightMouseDown();
}

void DropZoneView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovering)
        p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.025)));
    const int grey = m_hovering ? qRound(255 * 0.4) : qRound(255 * 0.7);
    QPen pen(QColor(grey, grey, grey, m_file ? qRound(255 * 0.2) : 255), 1.5);
    if (!m_file)
        pen.setDashPattern({6 / 1.5, 6 / 1.5});
    p.setPen(pen);
    p.drawRoundedRect(QRectF(rect()).adjusted(6, 6, -6, -6), 8, 8);
}
