#pragma once
// A picture from a web address in a dialog of the in-window layer: fitted inside, magnified by
// the wheel and moved by a drag, with round buttons over its top right corner to open the
// address outside the program and to close. The picture comes by the plain download, so no
// token or header of the service goes along to whatever host the address names. A spinner
// stands in while it loads, a grey broken-picture mark when it cannot be had.
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class Clock;
class IconWidget;
class QStackedWidget;
class QToolButton;
class Spinner;
class ZoomImageView;

class ImageViewer : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Shown, Failed };

    struct Options {
        // The dialog's largest size, frame included.
        QSize maxSize{720, 640};
        // The open-outside button shows only with an action.
        std::function<void()> onOpenOutside;
        QString openTooltip;
    };

    // Starts fetching url at once; an address that is not http or https fails at once.
    ImageViewer(Clock& clock, const QUrl& url, Options options, QWidget* parent = nullptr);

    State state() const { return state_; }
    ZoomImageView* view() const { return view_; }
    IconWidget* brokenMark() const { return broken_; }
    Spinner* spinner() const { return spinner_; }
    QToolButton* openButton() const { return open_; }
    QToolButton* closeButton() const { return close_; }

signals:
    void closeRequested();
    // Once, when the picture is shown or has failed.
    void settled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void present(const QImage& image);
    void placeButtons();

    State state_ = State::Loading;
    QStackedWidget* stack_ = nullptr;
    Spinner* spinner_ = nullptr;
    ZoomImageView* view_ = nullptr;
    IconWidget* broken_ = nullptr;
    QWidget* buttons_ = nullptr;
    QToolButton* open_ = nullptr;
    QToolButton* close_ = nullptr;
};

// Opens the viewer over context's window and completes when it has closed (its close button,
// Esc or a click outside). Nothing happens without an in-window layer.
QCoro::Task<void> showImageViewer(QWidget* context, Clock& clock, QUrl url, ImageViewer::Options options);
