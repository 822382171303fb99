// The yardstick of scripts/memory_at_start: an empty Qt Widgets window of the program's first
// size, and nothing else. It says "Window painted" on stderr once its first paint is done.
#include <QtCore/QMetaObject>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {
class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (told_) return;
        told_ = true;
        // Queued: after the paint has reached the backing store.
        QMetaObject::invokeMethod(
            qApp, [] { std::fputs("Window painted\n", stderr); }, Qt::QueuedConnection);
    }

private:
    bool told_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 1280,
                  argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 800);
    window.show();
    return app.exec();
}
