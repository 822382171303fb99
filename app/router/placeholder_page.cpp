#include "router/placeholder_page.h"

#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/overlay_host.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t buildGlyph = 0xe869;
}  // namespace

QString comingSoonText() { return l10n::tr(u"Эта страница скоро появится", u"Bu sahifa tez orada qo'shiladi"); }

PlaceholderPage::PlaceholderPage(QString pageName, QString location, QWidget* parent)
    : QWidget(parent), pageName_(std::move(pageName)), location_(std::move(location)) {
    setObjectName(u"placeholder:"_s + pageName_);
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    // The location is outside text (a deep link, a stored location): EmptyState shows it plain.
    state_ = new EmptyState(buildGlyph, pageName_, {}, this);
    state_->setObjectName(u"placeholderState"_s);
    column->addWidget(state_);
    retranslate();
}

void PlaceholderPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PlaceholderPage::retranslate() {
    state_->setMessage(comingSoonText() + u'\n' + location_);
}

QWidget* makePlaceholderPage(const QString& pageName, const RouteMatch& match) {
    return new PlaceholderPage(pageName, match.location);
}

namespace {

OverlayDialog* openPlaceholderDialog(QWidget* context, const QString& title) {
    auto* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new QWidget;
    content->setObjectName(u"placeholderDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* state = new EmptyState(buildGlyph, title, comingSoonText(), content);
    column->addWidget(state);
    auto* close = new AppButton(AppButton::Variant::Outlined, content);
    close->setObjectName(u"placeholderClose"_s);
    close->setText(l10n::tr(u"Закрыть", u"Yopish"));
    column->addWidget(close, 0, Qt::AlignRight);
    DialogOptions options;
    options.width = 400;
    options.initialFocus = close;
    OverlayDialog* dialog = host->open(content, options);
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->dismiss();
    });
    return dialog;
}

}  // namespace

QCoro::Task<void> showPlaceholderDialog(QWidget* context, QString title) {
    OverlayDialog* dialog = openPlaceholderDialog(context, title);
    if (!dialog) co_return;
    co_await dialog->result();
}
