/*
 * Lays out a back button, a title column and the page's actions in one row. The header's only text
 * of its own is the back button's tooltip, so a language change refreshes that alone, and the page
 * has to set its title and subtitle again itself.
 */
#include "features/cash_register/presentation/widgets/kassa_page_header.h"

#include "core/state/container.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

KassaPageHeader::KassaPageHeader(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"kassaPageHeader"_s);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    back_ = iconButton(icons::arrowBack, u"kassaBack"_s, this);
    // The container is captured by reference and the navigator is read at the click, so the
    // container has to outlive the header.
    connect(back_, &QToolButton::clicked, this, [&container] {
        Navigator& navigator = container.read(navigatorProvider);
        if (navigator.canPop()) navigator.pop();
    });
    row_->addWidget(back_);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    title_ = elidedLabel(u"largeTitle"_s, this);
    column->addWidget(title_);
    subtitle_ = plainLabel(u"hint"_s, this);
    subtitle_->hide();
    column->addWidget(subtitle_);
    // The stretch gives the spare width to the titles, which pushes the actions to the right end.
    row_->addLayout(column, 1);
    retranslate();
}

void KassaPageHeader::setTitle(const QString& title) { title_->setText(title); }

void KassaPageHeader::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void KassaPageHeader::addAction(QWidget* action) {
    // As the parent, the header deletes the action along with itself.
    action->setParent(this);
    row_->addWidget(action);
}

void KassaPageHeader::retranslate() { back_->setToolTip(l10n::tr(u"Назад", u"Orqaga")); }

void KassaPageHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
