// Headers nearly every translation unit includes, compiled once per target.
// Widget headers join only where the target links Qt Widgets, GoogleTest
// only for test executables.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#if __has_include(<QWidget>)
#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#endif

#ifdef TALLOWIN_PCH_TESTS
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#endif
