/*
 * Keeps one table from (family, tab type) to a factory and builds tab pages from it. registerTab()
 * fills the table, make() looks a factory up and runs it, and makeOrStandIn() passes the result to
 * adopt(), which replaces a null page with a title-only one. The table has no lock, so registering
 * and looking up must not overlap across threads.
 */
#include "gamepad/views/FunctionTabPage.h"

#include <QHash>
#include <algorithm>
#include <QLabel>
#include <QPair>
#include <QVBoxLayout>

namespace FunctionTabPages {

namespace {

using Key = QPair<QString, int>;

QHash<Key, Factory> &registry()
{
    // Built on the first call, so registerTab() works from static initialisers in other source
    // files, whatever order they run in.
    static QHash<Key, Factory> r;
    return r;
}

// Shown for a tab no page is registered for.
class StandInTab : public FunctionTabPage
{
public:
    StandInTab(FunctionType type, QWidget *parent) : FunctionTabPage(parent)
    {
        setObjectName(QStringLiteral("standInTab_%1").arg(int(type)));
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(functionDisplayInfo(type).title, this);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
        layout->addWidget(label);
    }
};

} // namespace

bool registerTab(const QString &family, FunctionType type, Factory factory)
{
    // Moved in, as the page factory's creators are: registering runs none
    // of the family's code.
    registry().emplace(Key(family, int(type)), std::move(factory));
    return true;
}

FunctionTabPage *make(const QString &family, FunctionType type, QWidget *parent)
{
    const auto it = registry().constFind(Key(family, int(type)));
    // An empty std::function throws when called, so it counts as no page here.
    if (it == registry().cend() || !*it)
        return nullptr;
    return (*it)(parent);
}

bool has(const QString &family, FunctionType type) { return registry().contains(Key(family, int(type))); }

QList<QPair<QString, FunctionType>> registered()
{
    QList<Key> keys = registry().keys();
    // QHash returns its keys in no fixed order.
    std::sort(keys.begin(), keys.end());
    QList<QPair<QString, FunctionType>> out;
    for (const Key &k : keys)
        out.append({k.first, FunctionType(k.second)});
    return out;
}

FunctionTabPage *standIn(FunctionType type, QWidget *parent) { return new StandInTab(type, parent); }

FunctionTabPage *adopt(FunctionTabPage *page, FunctionType type, QWidget *parent)
{
    if (!page)
        page = standIn(type, parent);
    page->setParent(parent);
    // A child hidden explicitly stays hidden when its parent is shown; without this the new tab
    // could appear along with the page.
    page->hide();
    return page;
}

FunctionTabPage *makeOrStandIn(const QString &family, FunctionType type, QWidget *parent)
{
    return adopt(make(family, type, parent), type, parent);
}

} // namespace FunctionTabPages
