#include "features/suppliers/presentation/suppliers_page.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

SuppliersPage::SuppliersPage(ProviderContainer&, QWidget* title, QWidget* parent) : QWidget(parent), title_(title) {
    setObjectName(u"suppliersPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    if (!title_) {
        ownTitle_ = plainLabel(u"largeTitle"_s, this);
        title_ = ownTitle_;
    }
    title_->setParent(this);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);
    notice_ = new EmptyState(icons::inventory, QString(), QString(), this);
    column->addStretch(1);
    // A row, not an alignment flag: the wrapped text keeps its full height.
    column->addLayout(centredRow(notice_, 480));
    column->addStretch(2);
    retranslate();
}

void SuppliersPage::retranslate() {
    if (ownTitle_) ownTitle_->setText(l10n::tr(u"Поставщики", u"Ta'minotchilar"));
    notice_->setTitle(
        l10n::tr(u"Список поставщиков появится позже", u"Ta'minotchilar ro'yxati keyinroq paydo bo'ladi"));
}

void SuppliersPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
