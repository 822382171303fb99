#pragma once
// The statistics' two shared panels: the no-access notice (a lock, the fixed title and an
// optional line of who grants access) and the error panel of a failed loader, full or as one
// row inside a card. A failure shows its message, never anything of its type.
#include "core/network/api_result.h"
#include "shared/widgets/no_access_view.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <variant>

class AppButton;
class ClampedLabel;
class ErrorView;

namespace stats {

class StatsNoAccess : public GlyphNotice {
    Q_OBJECT
public:
    explicit StatsNoAccess(QString message = {}, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QString message_;
};

// An ApiFailure, or any other error's own text.
using StatsError = std::variant<ApiFailure, QString>;
QString statsErrorText(const StatsError& error);

class StatsErrorView : public QWidget {
    Q_OBJECT
public:
    StatsErrorView(StatsError error, std::function<void()> onRetry, bool compact = false, QWidget* parent = nullptr);

    void setError(StatsError error);
    QString text() const;
    AppButton* retryButton() const;
    // The compact form's message; none in the full form.
    ClampedLabel* compactLabel() const { return compactText_; }
    ErrorView* fullView() const { return full_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    StatsError error_;
    std::function<void()> onRetry_;
    ClampedLabel* compactText_ = nullptr;
    AppButton* compactRetry_ = nullptr;
    ErrorView* full_ = nullptr;
};

}  // namespace stats
