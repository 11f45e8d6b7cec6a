#include "gamepad/views/FunctionTabPage.h"

#include <QHash>
#include <QPair>

namespace FunctionTabPages {

namespace {

using Key = QPair<QString, int>;

QHash<Key, Factory> &registry()
{
    static QHash<Key, Factory> r;
    return r;
}

} // namespace

bool registerTab(const QString &family, FunctionType type, Factory factory)
{
    registry().insert(Key(family, int(type)), std::move(factory));
    return true;
}

FunctionTabPage *make(const QString &family, FunctionType type, QWidget *parent)
{
    const auto it = registry().constFind(Key(family, int(type)));
    if (it == registry().cend() || !*it)
        return nullptr;
    return (*it)(parent);
}

bool has(const QString &family, FunctionType type) { return registry().contains(Key(family, int(type))); }

} // namespace FunctionTabPages
