/*
 * Shows an empty state in place of two seller pages. The base class does all the drawing; the two
 * subclasses only pass their page name on and keep the values of their route.
 */
#include "features/shop/presentation/seller_pages.h"

#include "router/placeholder_page.h"
#include "shared/widgets/empty_state.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

SellerStandInPage::SellerStandInPage(QString pageName, std::optional<QString> name, QString location, QWidget* parent)
    : QWidget(parent), pageName_(std::move(pageName)), name_(std::move(name)), location_(std::move(location)) {
    setObjectName(u"placeholder:"_s + pageName_);
    // A subclass of QWidget paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    state_ = new EmptyState(icons::storefront, {}, {}, this);
    state_->setObjectName(u"placeholderState"_s);
    column->addWidget(state_);
    retranslate();
}

// A name of blanks counts as none: "  Ali " gives "Ali", while "  " falls back to the title for
// the location.
QString SellerStandInPage::title() const {
    if (name_ && !name_->trimmed().isEmpty()) return name_->trimmed();
    return placeholderTitle(location_);
}

void SellerStandInPage::changeEvent(QEvent* event) {
    // The texts are set once at construction, so a change of language has to set them again.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SellerStandInPage::retranslate() {
    state_->setTitle(title());
    state_->setMessage(comingSoonText());
}

SellerProfilePage::SellerProfilePage(qint64 sellerId, QVariant extra, std::optional<QString> name, QString location,
                                     QWidget* parent)
    : SellerStandInPage(u"SellerProfilePage"_s, std::move(name), std::move(location), parent),
      sellerId_(sellerId),
      extra_(std::move(extra)) {}

SellerRoutePage::SellerRoutePage(qint64 userId, std::optional<QString> name, QString location, QWidget* parent)
    : SellerStandInPage(u"SellerRoutePage"_s, std::move(name), std::move(location), parent), userId_(userId) {}
