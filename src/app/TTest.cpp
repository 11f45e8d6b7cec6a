/*
 * Finds the nodes of a keyboard SVG by their class words and hands them to an SVGHoverView as two
 * id lists. The tags of the first list are derived from kKeyNames, those of the second are fixed
 * in hiddenTags(). loadSVG() ties this together: it reads the drawing, checks it, turns both tag
 * lists into ids with nodesWithTags() and replaces the view. The constructor loads one drawing at
 * once, and hoverView stays null if that fails.
 */
#include "app/TTest.h"

#include "kit/SVGHoverView.h"
#include "platform/Logging.h"

#include <QFile>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

// The keyboard key list by case name, in key-code order, then the Fn key.
const char *const kKeyNames[] = {
    "k_A", "k_B", "k_C", "k_D", "k_E", "k_F", "k_G", "k_H", "k_I", "k_J", "k_K", "k_L", "k_M",
    "k_N", "k_O", "k_P", "k_Q", "k_R", "k_S", "k_T", "k_U", "k_V", "k_W", "k_X", "k_Y", "k_Z",
    "k_1", "k_2", "k_3", "k_4", "k_5", "k_6", "k_7", "k_8", "k_9", "k_0",
    "k_Enter", "k_Esc", "k_BackSpace", "k_Tab", "k_SpaceBar",
    "kMINUS", "kEQUAL", "kLBRACE", "kRBRACE", "kBACKSLASH",
    "kSEMICOLON", "kQUOTE", "kTILDE", "kCOMMA", "kPERIOD", "kSLASH", "k_CapsLock",
    "k_F1", "k_F2", "k_F3", "k_F4", "k_F5", "k_F6", "k_F7", "k_F8", "k_F9", "k_F10", "k_F11", "k_F12",
    "k_Home", "k_PgUp", "k_Delete", "k_End", "k_PgDn", "k_Right", "k_Left", "k_Down", "k_Up",
    "k_NumLock", "k_NumDivide", "k_NumMulti", "k_NumReduce", "k_NumAdd", "k_NumEnter",
    "k_Num1", "k_Num2", "k_Num3", "k_Num4", "k_Num5", "k_Num6", "k_Num7", "k_Num8", "k_Num9", "k_Num0",
    "k_NumDel", "k_Ctrl", "k_Shift", "k_Alt", "k_Option", "k_rCtrl", "k_rShift", "k_rAlt", "k_rOption", "k_Fn",
};

// The ids of the drawing's nodes that carry each tag (their "class"
// words), in tag order; tags without a node are skipped.
QStringList nodesWithTags(const QByteArray &svg, const QStringList &tags)
{
    QMultiHash<QString, QString> byTag;
    QXmlStreamReader reader(svg);
    // A parse error also makes atEnd() true, so the loop ends with the ids gathered up to that
    // point.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attrs = reader.attributes();
        const QString id = attrs.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            continue;
        // A node may carry several words and is filed under each, so its id can turn up more than
        // once in the result.
        const QStringList words = attrs.value(QStringLiteral("class")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &w : words)
            byTag.insert(w, id);
    }
    QStringList out;
    for (const QString &tag : tags) {
        QStringList ids = byTag.values(tag);
        // QMultiHash returns the values of a key with the latest insertion first.
        std::reverse(ids.begin(), ids.end()); // document order
        out << ids;
    }
    return out;
}

} // namespace

TTest::TTest(QWidget *parent) : BaseVC(parent)
{
    setObjectName(QStringLiteral("TTest"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TTest { background: black; }"));
    loadSVG(QStringLiteral("F1"));
}

QStringList TTest::keyBackgroundTags()
{
    QStringList tags;
    for (const char *name : kKeyNames) {
        QString n = QString::fromLatin1(name);
        // The Fn key's node tag differs from its name: "k_Fn" becomes "k_fn1_bg", while "k_A"
        // simply becomes "k_a_bg".
        if (n == QLatin1String("k_Fn"))
            n = QStringLiteral("k_Fn1");
        tags << n.toLower() + QStringLiteral("_bg");
    }
    return tags;
}

QStringList TTest::hiddenTags()
{
    QStringList tags;
    // Gives "k_0_4" to "k_9_4"; with the three tags below the list has 13 entries.
    for (int d = 0; d <= 9; ++d)
        tags << QStringLiteral("k_%1_4").arg(d);
    tags << QStringLiteral("kminus_4") << QStringLiteral("kequal_4") << QStringLiteral("k_esc");
    return tags;
}

bool TTest::loadSVG(const QString &name)
{
    QByteArray svg;
    // The first folder whose file opens wins, so a drawing in ":/svg/" hides one of the same name
    // in ":/images/".
    for (const QString &dir : {QStringLiteral(":/svg/"), QStringLiteral(":/images/")}) {
        QFile f(dir + name + QStringLiteral(".svg"));
        if (f.open(QIODevice::ReadOnly)) {
            svg = f.readAll();
            break;
        }
    }
    // The check comes before the old view is deleted, so a failed load leaves the present drawing
    // on show.
    if (svg.isEmpty() || !QSvgRenderer(svg).isValid()) {
        debugLog() << "加载 SVG 失败";
        return false;
    }
    delete hoverView;
    auto *view = new SVGHoverView(svg, nodesWithTags(svg, keyBackgroundTags()), nodesWithTags(svg, hiddenTags()), this);
    view->setGeometry(180, 400, 700, 295);
    // A child created after its parent is already visible stays hidden until it is shown
    // explicitly.
    view->show();
    hoverView = view;
    return true;
}
