// SPDX-License-Identifier: MIT
// ProxyTileBench.cpp: painting a miniature tile (320 x 200, a 1280 x 800 window picture scaled
// into it, the title and icon over it) into an offscreen image: a repaint with nothing changed
// (a show, a move or an expose of the panel) and a paint after a new picture.
#include "Arvelo/Views/Chrome/ProxyTileView.h"

#include <QImage>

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

void BM_MiniatureRepaintUnchanged(benchmark::State& state) {
    QWidget host;
    views::ProxyTileView tile(&host, contentWith(pictureOf(0xff3060a0u)), {}, nullptr, nullptr);
    tile.resize(kTile);
    QImage image(kTile, QImage::Format_RGB32);
    for (auto _ : state) {
        tile.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MiniatureRepaintUnchanged)->Unit(benchmark::kMicrosecond);

void BM_MiniaturePaintNewPicture(benchmark::State& state) {
    QWidget host;
    const WindowPicture pictures[] = {pictureOf(0xff3060a0u), pictureOf(0xffa06030u)};
    views::ProxyTileView tile(&host, contentWith(pictures[0]), {}, nullptr, nullptr);
    tile.resize(kTile);
    QImage image(kTile, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        tile.setContent(contentWith(pictures[++i % 2]));
        tile.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MiniaturePaintNewPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
