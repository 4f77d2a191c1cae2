// The start-up benchmark's baseline, a program of its own so that it loads
// only the toolkit's libraries: a plain QApplication and QDialog with one
// plain Qt widget for each of the main window's 23 template controls, at the
// same place and size, with the same texts (the same CJK glyphs to draw), and
// on the fifteen icon buttons the same SVG pictures drawn at the same 32 x 32
// pixels. That is what the manager's first paint shows, minus what is ours
// (the station library, the device libraries, the record, the title strip,
// the background, our button class). It reports its first finished paint
// as the manager child of app_startup_bench does, and ends at once.
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QSvgRenderer>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "mainwindow/DialogTemplate.h"
#include "ui/Text.h"

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                std::printf("painted %ld\n", usage.ru_maxrss);
                std::fflush(stdout);
                _exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

QIcon Picture(const QString& file)
{
    QSvgRenderer renderer(file);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    const nimla::DialogTemplate& t = nimla::MainWindowTemplate();
    dialog.resize(t.cx * 2, t.cy * 2);
    dialog.setWindowTitle(nimla::ui::fromGbk(t.title));
    QStringList pictures;
    QDirIterator it(QStringLiteral(":/nimla/icons"));
    while (it.hasNext())
        pictures << it.next();
    pictures.sort();
    int iconButtons = 0;
    for (const nimla::TemplateControl& c : t.controls) {
        QWidget* w = nullptr;
        const QString text = nimla::ui::fromGbk(c.text);
        if (std::strcmp(c.windowClass, "Button") == 0) {
            auto* button = new QPushButton(text, &dialog);
            if (iconButtons < 15 && !pictures.isEmpty()) {
                button->setIconSize(QSize(32, 32));
                button->setIcon(Picture(pictures[iconButtons % pictures.size()]));
                ++iconButtons;
            }
            w = button;
        } else if (std::strcmp(c.windowClass, "Edit") == 0) {
            w = new QPlainTextEdit(text, &dialog);
        } else {
            w = new QLabel(text, &dialog);
        }
        w->setGeometry(c.x * 2, c.y * 2, c.cx * 2, c.cy * 2);
    }
    FirstPaint firstPaint;
    dialog.installEventFilter(&firstPaint);
    dialog.show();
    return app.exec();
}
