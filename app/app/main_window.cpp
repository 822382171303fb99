/*
 * Builds a central widget whose layout has no margins, swaps the root view inside it and sets the
 * window's size and place. The constructor makes the central widget and its layout before the
 * overlay, which takes that widget, and setRoot relies on the same layout.
 */
#include "app/main_window.h"

#include "shared/widgets/overlay_host.h"

#include <QtCore/QDebug>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(Clock& clock, QWidget* parent) : QMainWindow(parent) {
    setObjectName(u"mainWindow"_s);
    central_ = new QWidget(this);
    central_->setObjectName(u"centralArea"_s);
    auto* layout = new QVBoxLayout(central_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central_);
    overlay_ = new OverlayHost(central_, clock);
}

MainWindow::~MainWindow() = default;

void MainWindow::setRoot(QWidget* root) {
    // Without this, setting the current root again would delete it and then add the dead pointer.
    if (root_ == root) return;
    // The old view dies at once, so callers must not keep pointers to it; a null root leaves the
    // area empty.
    delete root_;
    root_ = root;
    if (root_) central_->layout()->addWidget(root_);
}

void MainWindow::applyStartGeometry() {
    setMinimumSize(minimumLogicalSize);
    resize(initialSize);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame is centred, where the platform already knows its size.
    const QSize outer = frameGeometry().size().expandedTo(size());
    // On an area 1920 wide a 1280 frame starts 320 in; on one 1024 wide, -128 becomes 0.
    const int x = area.x() + std::max(0, (area.width() - outer.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - outer.height()) / 2);
    move(x, y);
}

void MainWindow::bringToFront() {
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    qDebug().noquote() << u"Window raised"_s;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    qDebug().noquote() << u"Window shown"_s;
    emit shown();
}
