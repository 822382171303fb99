#pragma once
// The views of the self-update service, each following updateServiceProvider:
//
//   topBar->addWidget(new UpdatePill(container));            // the shell's top bar
//   support->addWidget(new UpdateSettingsCard(container));   // account settings
//   auto* gate = new MandatoryUpdateGate(container, scaffold); // wraps the whole shell
//   window->setCentralWidget(gate);
//
// The first of them to appear builds the service, which starts its 15-second timer.
#include "core/state/subscription.h"
#include "core/update/update_state.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class AppButton;
class IconWidget;
class ProviderContainer;
class QLabel;
class QProgressBar;
class Spinner;

namespace update {
// The glyphs of the update views (Material Icons code points).
inline constexpr char16_t updateGlyph = 0xe923;
// Progress in per cent as the views show it: 0.004 -> 0, 0.996 -> 100.
int percentOf(double progress);
// That version is available and how to install it on a system that runs no installer.
QString installByHandText(const QString& version);
}  // namespace update

// A ring that shows a fraction, 18 px by default.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 18, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;
    double value_ = 0;
};

// The top bar's pill: the download's progress, the button that installs a ready update, or a
// note that a version to install by hand is available. Takes no space in any other phase.
class UpdatePill : public QWidget {
    Q_OBJECT
public:
    explicit UpdatePill(ProviderContainer& container, QWidget* parent = nullptr);
    ~UpdatePill() override;

    QWidget* progressRow() const { return progressRow_; }
    QLabel* progressLabel() const { return progressLabel_; }
    ProgressRing* ring() const { return ring_; }
    Spinner* ringSpinner() const { return ringSpinner_; }
    AppButton* installButton() const { return button_; }
    Spinner* buttonSpinner() const { return buttonSpinner_; }
    QLabel* availableLabel() const { return available_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    QWidget* progressRow_;
    ProgressRing* ring_;
    Spinner* ringSpinner_;
    QLabel* progressLabel_;
    AppButton* button_;
    Spinner* buttonSpinner_;
    QLabel* available_;
    Subscriptions subs_;
};

// The account settings' card: the running version, the state and one action.
class UpdateSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit UpdateSettingsCard(ProviderContainer& container, QWidget* parent = nullptr);
    ~UpdateSettingsCard() override;

    QLabel* titleLabel() const { return title_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* lastCheckedLabel() const { return lastChecked_; }
    AppButton* actionButton() const { return button_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    QLabel* title_;
    QLabel* status_;
    QLabel* lastChecked_;
    AppButton* button_;
    Subscriptions subs_;
};

// Covers the whole shell while the running version is below the manifest's minimum: the shell
// stays underneath, disabled, until an update is installed. Never a bar that cannot move: when
// the offered version cannot satisfy the minimum, or the download failed, it says so and offers
// to check again.
class MandatoryUpdateGate : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of child.
    MandatoryUpdateGate(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    // The child built by makeChild(gate) in its place: a tree moved into the gate would be
    // styled again whole.
    MandatoryUpdateGate(ProviderContainer& container, const std::function<QWidget*(QWidget*)>& makeChild,
                        QWidget* parent = nullptr);
    ~MandatoryUpdateGate() override;

    QWidget* child() const { return child_; }
    QWidget* layer() const { return layer_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* textLabel() const { return text_; }
    QLabel* errorLabel() const { return error_; }
    QProgressBar* progressBar() const { return bar_; }
    AppButton* installButton() const { return install_; }
    AppButton* retryButton() const { return retry_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void init(QWidget* child);
    void render();

    ProviderContainer& container_;
    QWidget* child_ = nullptr;
    QWidget* layer_;
    QWidget* card_;
    QLabel* title_;
    QLabel* text_;
    QLabel* error_;
    QProgressBar* bar_;
    AppButton* install_;
    AppButton* retry_;
    Subscriptions subs_;
};

// The dialog before an installation the user starts; installs only when confirmed. Returns
// when the dialog closed (and, when confirmed, when the installation failed).
QCoro::Task<void> confirmInstallUpdate(QWidget* context, ProviderContainer* container);
