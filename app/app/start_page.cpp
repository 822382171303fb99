/*
 * Builds a centred card of four plain-text labels and fills in their wording. The constructor
 * creates the labels once and then calls retranslate(), which changeEvent() calls again on a
 * language change, so translated wording is set in one place. The version and address strings stay
 * in members because their labels are composed anew on each of those calls.
 */
#include "app/start_page.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/layouts.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QLabel* plainLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Without this Qt guesses the format, and an address or version that looks like markup would
    // be rendered instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}
}  // namespace

StartPage::StartPage(QString version, QString baseUrl, QWidget* parent)
    : QWidget(parent), versionText_(std::move(version)), baseUrl_(std::move(baseUrl)) {
    setObjectName(u"startPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->addStretch(1);

    auto* card = new CardFrame(this);
    card->setPadding(40);
    card->body()->setSpacing(10);

    title_ = plainLabel(card, u"startTitle"_s);
    title_->setText(u"Bexlora"_s);
    title_->setFont(theme::uiFont(40, QFont::Bold));
    title_->setForegroundRole(QPalette::Highlight);
    greeting_ = plainLabel(card, u"startGreeting"_s);
    greeting_->setFont(theme::uiFont(17, QFont::Medium));
    version_ = plainLabel(card, u"startVersion"_s);
    version_->setFont(theme::uiFont(14));
    version_->setForegroundRole(QPalette::Dark);
    server_ = plainLabel(card, u"startServer"_s);
    server_->setFont(theme::uiFont(14));
    server_->setForegroundRole(QPalette::Dark);
    server_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    card->body()->addWidget(title_);
    card->body()->addSpacing(4);
    card->body()->addWidget(greeting_);
    card->body()->addSpacing(12);
    card->body()->addWidget(version_);
    card->body()->addWidget(server_);

    // Not an alignment flag: the wrapped greeting would lose its second line.
    outer->addLayout(centredRow(card, 520));
    outer->addStretch(1);
    // Must come after the labels are created, as it writes through three of the pointers, and
    // those labels have no text until now.
    retranslate();
}

void StartPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void StartPage::retranslate() {
    greeting_->setText(l10n::tr(u"Учёт долгов и торговля для вашего магазина",
                                u"Do'koningiz uchun qarzlar hisobi va savdo"));
    // The translated prefix carries its own trailing space: "1.4.23" shows as "Versiya 1.4.23" in
    // Uzbek.
    version_->setText(l10n::tr(u"Версия ", u"Versiya ") + versionText_);
    server_->setText(l10n::tr(u"Сервер: ", u"Server: ") + baseUrl_);
}
