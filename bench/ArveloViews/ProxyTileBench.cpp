// SPDX-License-Identifier: MIT
// ProxyTileBench.cpp: painting a miniature tile (320 x 200, a 1280 x 800 window picture scaled
// into it, the title and icon over it) into an offscreen image: a repaint with nothing changed
// (a show, a move or an expose of the panel), the same through a rounded clip (a panel cut to
// its outline without a compositor) and a paint after a new picture. "pooled" counts the
// context switches of Qt's pooled threads per paint (its raster engine hands large fills to them).
#include "Arvelo/Views/Chrome/ProxyTileView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

using namespace arvelo;

namespace {

constexpr QSize kTile(320, 200);

WindowPicture pictureOf(std::uint32_t colour) {
    WindowPicture picture;
    picture.width = 1280;
    picture.height = 800;
    picture.pixels = std::make_shared<const std::vector<std::uint32_t>>(1280 * 800, colour);
    picture.size = {1280, 800};
    return picture;
}

MiniatureContent contentWith(const WindowPicture& picture) {
    MiniatureContent content;
    content.identifier = "1:100:7";
    content.title = "document.txt - Editor";
    content.identity = "editor";
    content.image = picture;
    return content;
}

// Voluntary and involuntary context switches of this process's "Thread (pooled)" threads.
long pooledSwitches() {
    long total = 0;
    const QDir tasks("/proc/self/task");
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("Thread (pooled)")) continue;
        QFile status(tasks.filePath(tid + "/status"));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches")) total += line.split('\t').last().trimmed().toLong();
    }
    return total;
}

void countPooled(benchmark::State& state, long before) {
    state.counters["pooled"] = double(pooledSwitches() - before) / double(state.iterations());
}

void BM_MiniatureRepaintUnchanged(benchmark::State& state) {
    QWidget host;
    views::ProxyTileView tile(&host, contentWith(pictureOf(0xff3060a0u)), {}, nullptr, nullptr);
    tile.resize(kTile);
    QImage image(kTile, QImage::Format_RGB32);
    tile.render(&image);
    const long before = pooledSwitches();
    for (auto _ : state) {
        tile.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    countPooled(state, before);
}
BENCHMARK(BM_MiniatureRepaintUnchanged)->Unit(benchmark::kMicrosecond);

void BM_MiniatureRepaintUnchangedRoundedClip(benchmark::State& state) {
    QWidget host;
    views::ProxyTileView tile(&host, contentWith(pictureOf(0xff3060a0u)), {}, nullptr, nullptr);
    tile.resize(kTile);
    QImage image(kTile, QImage::Format_RGB32);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(), kTile), 7, 7);
    const QRegion rounded(outline.toFillPolygon().toPolygon());
    tile.render(&image);
    const long before = pooledSwitches();
    for (auto _ : state) {
        QPainter p(&image);
        tile.render(&p, QPoint(), rounded);
        benchmark::DoNotOptimize(image.constBits());
    }
    countPooled(state, before);
}
BENCHMARK(BM_MiniatureRepaintUnchangedRoundedClip)->Unit(benchmark::kMicrosecond);

void BM_MiniaturePaintNewPicture(benchmark::State& state) {
    QWidget host;
    const WindowPicture pictures[] = {pictureOf(0xff3060a0u), pictureOf(0xffa06030u)};
    views::ProxyTileView tile(&host, contentWith(pictures[0]), {}, nullptr, nullptr);
    tile.resize(kTile);
    QImage image(kTile, QImage::Format_RGB32);
    tile.render(&image);
    const long before = pooledSwitches();
    int i = 0;
    for (auto _ : state) {
        tile.setContent(contentWith(pictures[++i % 2]));
        tile.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    countPooled(state, before);
}
BENCHMARK(BM_MiniaturePaintNewPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
