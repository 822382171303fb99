#pragma once
// The program's one window: the root view fills its central area, and the in-window layer
// (dialogs, toasts, the lock, the keyboard) lies over it.
#include <QtWidgets/QMainWindow>

class Clock;
class OverlayHost;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize initialSize{1280, 800};
    static constexpr QSize minimumLogicalSize{1024, 640};

    explicit MainWindow(Clock& clock, QWidget* parent = nullptr);
    ~MainWindow() override;

    OverlayHost* overlayHost() const { return overlay_; }
    // The widget the root view goes into (the overlay's target).
    QWidget* centralArea() const { return central_; }
    // Puts the root view into the central area; the window owns it.
    void setRoot(QWidget* root);
    QWidget* root() const { return root_; }

    // Size, minimum size and position centred on the screen's available area. Where the screen
    // is smaller than the window, the top-left corner stays on screen so the title bar is
    // reachable.
    void applyStartGeometry();
    // Restores a minimised window, shows it (also from the tray), raises it and gives it focus.
    void bringToFront();

signals:
    // Every time the window becomes visible.
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* central_ = nullptr;
    QWidget* root_ = nullptr;
    OverlayHost* overlay_ = nullptr;
};
