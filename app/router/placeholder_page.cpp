#include "router/placeholder_page.h"

#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/empty_state.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t buildGlyph = 0xe869;
}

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
    state_->setMessage(l10n::tr(u"Эта страница скоро появится", u"Bu sahifa tez orada qo'shiladi") + u'\n' +
                       location_);
}

QWidget* makePlaceholderPage(const QString& pageName, const RouteMatch& match) {
    return new PlaceholderPage(pageName, match.location);
}
