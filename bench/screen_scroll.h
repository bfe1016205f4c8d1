#pragma once

// A screen shown in an offscreen window and its list scrolled frame by
// frame: each iteration moves the list by step and renders one frame
// (polish, sync, render and the read-back of the grab). Beside the mean it
// reports the median and the 99th percentile of the frames' times.
#include "support/qml_ui.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace bench {

// The median and the 99th percentile of frame times, in ms, as counters.
inline void reportFrames(benchmark::State& state, std::vector<double> frames) {
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double q) { return frames[std::size_t(q * double(frames.size() - 1))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["over_16ms"] =
        double(frames.end() - std::upper_bound(frames.begin(), frames.end(), 16.0));
}

// Scrolls `list` by step a frame, from the top to its end and over again.
inline void scrollList(benchmark::State& state, QQuickWindow *window, QQuickItem *list,
                       qreal step) {
    QTest::qWait(50);
    std::vector<double> frames;
    qreal y = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        y += step;
        if (y > list->property("contentHeight").toReal() - list->height()) y = 0;
        list->setProperty("contentY", y);
        benchmark::DoNotOptimize(window->grabWindow());
        frames.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = list->property("count").toInt();
    reportFrames(state, std::move(frames));
}

// `screen`, a type of the QML module `module`, filling an 800-high window.
inline void scrollScreen(benchmark::State& state, const QString& module, const QString& screen,
                         int width, const QString& listName, qreal step) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QString error;
    const QByteArray qml = QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        import %1
        ApplicationWindow {
            width: %2
            height: 800
            visible: true
            %3 { anchors.fill: parent }
        })")
                               .arg(module)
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
    scrollList(state, window.get(), list, step);
}

}  // namespace bench
