/*
 * Turns picture names into resource paths and draws the result scaled to fit. A view resolves its
 * name in setImageName() but opens the file only in load(), which the size queries call and
 * painting reaches through drawnRect(). Names that lead to no file are gathered in one list shared
 * by the views. At most one of m_svg and m_pixmap holds a picture at a time.
 */
#include "kit/KImageView.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Device pictures drawn once per family: a model's own picture name that
// has no file shows its family's picture.
struct Family {
    const char *picture;
    std::initializer_list<const char *> names;
};

const Family kFamilies[] = {
    {"device_controller",
     {"Cobbet-主页", "Cobbet-主页-2", "Cobbet-主页-3", "lunden", "lunden_white", "dock-gb", "ObrinDIY",
      "VexleyBTC2", "VexleyC2", "Gassin-home", "Merrow", "merrow_Xbox", "Orlet_2_4", "Sowden_home", "brindle_1",
      "vexley_ilvaneplus_01", "vexley_ilvaneplus_02", "vexley_ilvaneplus_03", "vexley_ilvane_01",
      "vexley_ilvane_02", "vexley_ilvane_03"}},
    {"device_arcade",
     {"Home_Plinket", "plinketPro_X_Home", "plinketPro_X_Home_white", "orletJoyStick", "doubleKey", "singleKey",
      "stickkey"}},
    {"device_keyboard", {"norrowkb", "keyboard_kelmar", "TamskKB_Home"}},
    {"device_mouse", {"Mouse_Xbox", "Mouse_Saveth", "mouse_umbrik_home", "Mouse_Lumen", "TamskMouse_Home"}},
    {"device_receiver", {"MirelmouseReceiver", "receiver_usbc", "brindle_receiver1", "plinketPro_Receiver"}},
    {"device_bt_adapter", {"swendleBleAdapter", "tobren2"}},
    // Update-list outlines: the Obrin kit shares the controller's outline.
    {"Merrow_OutLineNormal", {"ObrinDIY_OutLineNormal"}},
    {"Merrow_OutLine", {"ObrinDIY_OutLine"}},
    {"Merrow_OutLineSelection", {"ObrinDIY_OutLineSelection"}},
};

QString existingImagePath(const QString &name)
{
    // The order matters: when both files exist, the SVG wins.
    for (const char *ext : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(ext);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// Dynamic property looked up in setImageName(), so it must be set on the view before the name is.
constexpr const char *kDrawsItself = "drawsItself";

QStringList &missingImages()
{
    static QStringList names;
    return names;
}

} // namespace

QString kitFamilyImageName(const QString &name)
{
    for (const Family &family : kFamilies)
        for (const char *member : family.names)
            if (name == QString::fromUtf8(member))
                return QString::fromUtf8(family.picture);
    return {};
}

QString kitImagePath(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (QString path = existingImagePath(name); !path.isEmpty())
        return path;
    // The family is tried once, only by its own files: "lunden" without a file ends at
    // device_controller or at an empty path.
    const QString family = kitFamilyImageName(name);
    return family.isEmpty() ? QString() : existingImagePath(family);
}

QString kitShownImagePath(const QString &name)
{
    QString path = kitImagePath(name);
    if (path.isEmpty() && !name.isEmpty() && !missingImages().contains(name))
        missingImages().append(name);
    return path;
}

QStringList kitMissingImageNames()
{
    return missingImages();
}

void kitForgetMissingImageNames()
{
    missingImages().clear();
}

KImageView::KImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

KImageView::KImageView(const QString &imageName, QWidget *parent)
    : KImageView(parent)
{
    setImageName(imageName);
}

KImageView::~KImageView() = default;

void KImageView::setImageName(const QString &name)
{
    m_name = name;
    delete m_svg;
    m_svg = nullptr;
    m_pixmap = QPixmap();
    // A view that draws its picture itself (the keys of a keyboard from its
    // layout, where the key buttons sit) keeps the name and loads nothing.
    m_path = property(kDrawsItself).toBool() ? QString() : kitShownImagePath(name);
    // With no path there is nothing to read, so load() must return at once and not try to open an
    // empty name.
    m_loaded = m_path.isEmpty();
    updateGeometry();
    update();
}

void KImageView::load() const
{
    if (m_loaded)
        return;
    // Set before reading, so a file that fails to load is not tried again at every paint.
    m_loaded = true;
    if (m_path.endsWith(QLatin1String(".svg"))) {
        // The view is the renderer's QObject parent and deletes it with itself; the cast is needed
        // because a parent must be non-const.
        m_svg = new QSvgRenderer(m_path, const_cast<KImageView *>(this));
        if (!m_svg->isValid()) {
            delete m_svg;
            m_svg = nullptr;
        }
    } else {
        m_pixmap.load(m_path);
    }
}

void KImageView::setPixmap(const QPixmap &pixmap)
{
    m_name.clear();
    m_path.clear();
    // Marks the pixmap as read already; load() would otherwise replace it from the cleared path.
    m_loaded = true;
    delete m_svg;
    m_svg = nullptr;
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

bool KImageView::hasImage() const
{
    load();
    return m_svg != nullptr || !m_pixmap.isNull();
}

QSize KImageView::imageSize() const
{
    load();
    if (m_svg)
        return m_svg->defaultSize();
    // A 64-pixel pixmap with a device pixel ratio of 2 counts as 32.
    if (!m_pixmap.isNull())
        return m_pixmap.deviceIndependentSize().toSize();
    return {};
}

QSize KImageView::sizeHint() const
{
    const QSize s = imageSize();
    return s.isEmpty() ? QSize(0, 0) : s;
}

QRectF kitFittedRect(const QSizeF &natural, const QRectF &frame)
{
    if (natural.isEmpty() || frame.isEmpty())
        return {};
    // In a 100 by 100 frame at the origin, a 200 by 100 picture becomes 100 by 50 at top 25; a 40
    // by 40 one keeps its size and lands at 30, 30.
    QSizeF target = natural;
    if (target.width() > frame.width() || target.height() > frame.height())
        target = natural.scaled(frame.size(), Qt::KeepAspectRatio);
    return {frame.left() + (frame.width() - target.width()) / 2.0, frame.top() + (frame.height() - target.height()) / 2.0,
            target.width(), target.height()};
}

QRectF KImageView::drawnRect() const { return kitFittedRect(QSizeF(imageSize()), QRectF(rect())); }

void KImageView::paintEvent(QPaintEvent *)
{
    // Calling drawnRect() loads the picture, so m_svg is settled before it is tested below.
    const QRectF r = drawnRect();
    if (r.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_svg)
        m_svg->render(&p, r);
    else
        p.drawPixmap(r, m_pixmap, QRectF(m_pixmap.rect()));
}
