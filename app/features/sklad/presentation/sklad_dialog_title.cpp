/*
 * Lays out a dialog's heading: the title over a smaller subtitle, with a close button held at the
 * top right. Both labels are filled through setTexts, and the button closes the dialog the row
 * sits in, so the owner has nothing to connect.
 */
#include "features/sklad/presentation/sklad_dialog_title.h"

#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "theme/icons.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

SkladDialogTitle::SkladDialogTitle(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    subtitle_ = plainLabel(u"secondarySmall"_s, this, true);
    // Hidden until setTexts brings a subtitle, so that a title alone leaves no gap under it.
    subtitle_->hide();
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    close_ = iconButton(icons::close, u"dialogClose"_s, this);
    close_->setToolTip(l10n::tr(u"Закрыть", u"Yopish"));
    row->addWidget(close_, 0, Qt::AlignTop);
    connect(close_, &QToolButton::clicked, this, [this] { closeDialogOf(this); });
}

void SkladDialogTitle::setTexts(const QString& title, const QString& subtitle) {
    // The subtitle is mostly a product's or folder's name.
    title_->setText(format::displayText(title));
    subtitle_->setText(format::displayText(subtitle));
    // An empty subtitle hides the label again, also when an earlier call had filled it.
    subtitle_->setVisible(!subtitle.isEmpty());
}
