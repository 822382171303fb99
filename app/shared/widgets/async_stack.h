#pragma once
// What a panel shows for one loader: a spinner while nothing is loaded yet, the error view with
// retry when the load failed, the content once a value is there. A loaded value stays on screen
// while it reloads and after a reload failed, as AsyncValue keeps it.
#include "core/state/async_value.h"

#include <QtWidgets/QStackedWidget>

#include <functional>

class ErrorView;
class Spinner;

class AsyncStack : public QStackedWidget {
    Q_OBJECT
public:
    enum class Page { Loading, Error, Content };

    // retry runs on the error view's button.
    explicit AsyncStack(std::function<void()> retry, int spinnerDiameter = 36, qreal spinnerStroke = 4,
                        QWidget* parent = nullptr);

    // The page shown once a value is loaded; the stack takes it over.
    void setContent(QWidget* content);

    // Shows the page for value and returns the loaded value, or null while there is none.
    template <class T>
    const T* showValue(const AsyncValue<T>& value) {
        if (const T* loaded = value.valueIf()) {
            showContent();
            return loaded;
        }
        if (value.hasError())
            showError(value.error().message);
        else
            showLoading();
        return nullptr;
    }

    void showLoading();
    void showError(const QString& message);
    void showContent();

    Page page() const;
    QWidget* content() const { return content_; }
    ErrorView* errorView() const { return errorView_; }
    QWidget* loadingPage() const { return loading_; }

private:
    QWidget* loading_;
    ErrorView* errorView_;
    QWidget* content_ = nullptr;
};
