#pragma once

// A screen shown in an offscreen window and its list scrolled frame by
// frame: each iteration moves the list by step and renders one frame
// (polish, sync, render and the read-back of the grab).
#include "support/qml_ui.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace bench {

inline void scrollScreen(benchmark::State& state, const QString& screen, int width,
                         const QString& listName, qreal step) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QString error;
    const QByteArray qml = QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        import Korvalt
        ApplicationWindow {
            width: %1
            height: 800
            visible: true
            %2 { anchors.fill: parent }
        })")
                               .arg(width)
                               .arg(screen)
                               .toUtf8();
    std::unique_ptr<QQuickWindow> window(
        showQmlWindow(&engine, qml, QUrl(QStringLiteral("qrc:/bench/screen.qml")), &error));
    if (!window) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QQuickItem *list = findAny(window->contentItem(), listName);
    if (!list) {
        state.SkipWithError(qPrintable(QStringLiteral("no list named ") + listName));
        return;
    }
    QTest::qWait(50);
    qreal y = 0;
    for (auto _ : state) {
        y += step;
        if (y > list->property("contentHeight").toReal() - 1000) y = 0;
        list->setProperty("contentY", y);
        benchmark::DoNotOptimize(window->grabWindow());
    }
    state.counters["rows"] = list->property("count").toInt();
}

}  // namespace bench
