// Layout passes and one title strip paint. Run with QT_QPA_PLATFORM=offscreen.
// The Rescale cases report "vs_bare": the pass's time over its baseline, a
// bare loop that gives the same widgets of the same shown dialog the same
// font and moves them to the rectangles the pass gave them, computed
// beforehand: what a pass cannot do without, minus its arithmetic and its
// bookkeeping of each control's kind (target: 1.2 or less).
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <vector>

#include "ui/MoveControl.h"
#include "ui/MyBitmapStatic.h"

namespace {

using nimla::ui::MoveControl;

// The main window's 23 controls in pixels (the template's dialog units at 1.5).
struct Control {
    const char* className;
    int x, y, w, h;
};
constexpr Control kMainWindow[] = {
    {"Button", 7, 9, 165, 37},    {"Button", 7, 46, 165, 37},   {"Button", 7, 84, 165, 37},
    {"Button", 7, 121, 165, 37},  {"Button", 7, 159, 165, 37},  {"Button", 7, 196, 165, 37},
    {"Button", 7, 234, 165, 37},  {"Button", 7, 271, 165, 37},  {"Button", 7, 309, 165, 37},
    {"Button", 7, 346, 165, 37},  {"Button", 7, 384, 165, 37},  {"Button", 7, 421, 165, 37},
    {"Button", 7, 459, 165, 37},  {"Button", 7, 496, 165, 37},  {"Button", 768, 555, 78, 28},
    {"Static", 178, 49, 667, 501}, {"Static", 178, 3, 666, 45},  {"Static", 4, 558, 171, 22},
    {"Static", 177, 558, 523, 22}, {"Edit", 702, 558, 63, 22},   {"Static", 616, 532, 31, 12},
    {"Static", 4, 3, 172, 547},   {"Static", 0, 0, 849, 586},
};

struct Fixture {
    QDialog dialog;
    QList<QWidget*> widgets;

    explicit Fixture(int count)
    {
        dialog.resize(850, 587);
        for (int i = 0; i < count; ++i) {
            const Control& c = kMainWindow[i % 23];
            auto* w = new QWidget(&dialog);
            nimla::ui::SetWindowsClass(w, c.className);
            w->setGeometry(c.x + (i / 23) % 7, c.y + (i / 23) % 5, c.w, c.h);
        }
        widgets = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // A shown window: moving a visible widget costs what the operator's
        // window costs (exposure, repaint requests), a hidden one far less.
        dialog.show();
        QCoreApplication::processEvents();
    }
};

const QSize kSizes[2] = {{1100, 760}, {850, 587}};

void BM_Rescale(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    MoveControl scaler;
    scaler.Initialise(&fixture.dialog);
    scaler.Rescale();  // the font is created once, outside the timing

    // The bare loop's rectangles: what the two sizes give, computed beforehand.
    std::vector<QRect> rects[2];
    for (int s = 0; s < 2; ++s) {
        fixture.dialog.resize(kSizes[s]);
        scaler.Rescale();
        for (QWidget* w : fixture.widgets)
            rects[s].push_back(w->geometry());
    }

    qint64 rescaleNs = 0;
    qint64 bareNs = 0;
    int flip = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        fixture.dialog.resize(kSizes[flip]);
        clock.start();
        benchmark::DoNotOptimize(scaler.Rescale());
        rescaleNs += clock.nsecsElapsed();

        state.PauseTiming();
        clock.start();
        const std::vector<QRect>& target = rects[flip];
        for (qsizetype i = 0; i < fixture.widgets.size(); ++i) {
            fixture.widgets[i]->setFont(scaler.DialogFont());
            fixture.widgets[i]->setGeometry(target[static_cast<std::size_t>(i)]);
        }
        fixture.dialog.update();
        bareNs += clock.nsecsElapsed();
        state.ResumeTiming();
        flip ^= 1;
    }
    state.counters["vs_bare"] = bareNs > 0 ? static_cast<double>(rescaleNs) / static_cast<double>(bareNs) : 0.0;
}
BENCHMARK(BM_Rescale)->Arg(23)->Arg(500);

// 444 x 30 dialog units at 1.5 pixels per unit: 666 x 45 pixels.
void BM_TitleStripPaint(benchmark::State& state)
{
    nimla::ui::MyBitmapStatic strip;
    strip.resize(666, 45);
    strip.SetText("标定检测工具");
    strip.SetRelief(static_cast<std::uint8_t>(state.range(0)));
    QImage image(666, 45, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        strip.PaintContent(painter, 666, 45);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TitleStripPaint)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
