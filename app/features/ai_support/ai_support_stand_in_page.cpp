/*
 * Builds a small page from a header row (picture, title, close button) and one centred note, and
 * keeps its words in the interface's language. The constructor lays out the widgets without their
 * translated texts, then calls retranslate(), which changeEvent() calls again on a language
 * change. A click on the button leaves the page as closeRequested(); the page does not hide
 * itself.
 */
#include "features/ai_support/ai_support_stand_in_page.h"

#include "features/ai_support/ai_support_texts.h"
#include "features/ai_support/presentation/ai_support_bot_image.h"
#include "router/placeholder_page.h"
#include "shared/l10n/l10n.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

AiSupportStandInPage::AiSupportStandInPage(QWidget* parent) : QWidget(parent) {
    setObjectName(u"ai_support_page"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 8, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new AiSupportBotImage(32, this));
    title_ = new QLabel(this);
    title_->setObjectName(u"ai_support_title"_s);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(theme::uiFont(16, QFont::Bold));
    header->addWidget(title_, 1);
    close_ = new QToolButton(this);
    close_->setObjectName(u"ai_support_close"_s);
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setFixedSize(32, 32);
    // The glyph from the icon font needs that font set on the button. Without it the button shows
    // a plain multiplication sign in its ordinary font.
    if (theme::hasIconFont()) {
        close_->setFont(theme::iconFont(20));
        close_->setText(QString(QChar(icons::close)));
    } else {
        close_->setText(u"×"_s);
    }
    connect(close_, &QToolButton::clicked, this, &AiSupportStandInPage::closeRequested);
    header->addWidget(close_);
    column->addLayout(header);

    // The spare height is split 1 to 2 around the note, so with 300 pixels left over 100 go above
    // and 200 below, and the note sits above the middle.
    column->addStretch(1);
    message_ = new QLabel(this);
    message_->setObjectName(u"ai_support_message"_s);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(message_);
    column->addStretch(2);
    // Must come last: retranslate() writes through title_, close_ and message_, which have no
    // value before this.
    retranslate();
}

void AiSupportStandInPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void AiSupportStandInPage::retranslate() {
    title_->setText(ai_support_texts::title());
    close_->setToolTip(ai_support_texts::close());
    close_->setAccessibleName(ai_support_texts::close());
    message_->setText(comingSoonText());
}
