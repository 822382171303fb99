/*
 * Turns an import outcome into a fixed set of widgets: a tinted box with icon, heading, counts and
 * row errors, and the buttons below it. The constructor decides from the outcome which widgets
 * exist, and retranslate fills in their texts and hides the empty lines, both at the start and
 * after a language change. The outcome does not change after construction, so the tone is worked
 * out once and shared by the box, the icon and the heading.
 */
#include "features/ai_import/presentation/ai_import_result_panel.h"

#include "features/ai_import/ai_import_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

// The box behind the outcome, tinted and bordered in its tone.
class ToneBox : public QWidget {
public:
    // The colour is a function asked at each paint, so the box follows a colour that changes while
    // it is on screen. The function must not be empty, since calling an empty one throws.
    ToneBox(std::function<QColor()> color, QWidget* parent) : QWidget(parent), color_(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = color_();
        p.setPen(QPen(c, 1));
        p.setBrush(withAlpha(c, 0.10));
        // A pen of width 1 is centred on the outline. Moving the rectangle in by half a pixel
        // keeps the whole border inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    std::function<QColor()> color_;
};

QString toneName(AiImportResultPanel::Tone tone) {
    switch (tone) {
    case AiImportResultPanel::Tone::green: return u"positive"_s;
    case AiImportResultPanel::Tone::orange: return u"warning"_s;
    case AiImportResultPanel::Tone::red: return u"danger"_s;
    }
    return {};
}

}  // namespace

AiImportResultPanel::AiImportResultPanel(AiImportOutcome outcome, QWidget* parent)
    : QWidget(parent), outcome_(std::move(outcome)) {
    setMaximumWidth(520);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    const Tone t = tone();
    box_ = new ToneBox([t] { return colorOf(t); }, this);
    auto* inner = new QVBoxLayout(box_);
    inner->setContentsMargins(20, 20, 20, 20);
    inner->setSpacing(6);
    icon_ = new IconWidget(
        outcome_.failed > 0 ? icons::warning : icons::checkCircle, 56, [t] { return colorOf(t); }, box_);
    inner->addWidget(icon_, 0, Qt::AlignHCenter);
    heading_ = wrappedTextLabel(u"heading"_s, box_);
    heading_->setAlignment(Qt::AlignHCenter);
    setTone(heading_, toneName(t));
    inner->addWidget(heading_);
    // The four labels match the four entries of the array in retranslate by index; a new count
    // needs a change in both places.
    for (int i = 0; i < 4; ++i) {
        QLabel* line = plainLabel(u"body"_s, box_);
        counts_ << line;
        inner->addWidget(line);
    }
    // Only the first maxListedErrors errors get a label. Of 7 errors 5 are listed, and the
    // remaining 2 are left to the line made below.
    const qsizetype listed = std::min<qsizetype>(outcome_.rowErrors.size(), maxListedErrors);
    for (qsizetype i = 0; i < listed; ++i) {
        QLabel* line = wrappedTextLabel(u"body"_s, box_);
        errors_ << line;
        inner->addWidget(line);
    }
    more_ = plainLabel(u"hint"_s, box_);
    inner->addWidget(more_);
    outer->addWidget(box_);
    // Without created or updated rows there is nothing to open, and open_ stays null; retranslate
    // checks for that.
    if (outcome_.created + outcome_.updated > 0) {
        open_ = new AppButton(AppButton::Variant::Filled, this);
        connect(open_, &AppButton::clicked, this, &AiImportResultPanel::openRequested);
        outer->addWidget(open_);
    }
    close_ = new AppButton(AppButton::Variant::Outlined, this);
    connect(close_, &AppButton::clicked, this, &AiImportResultPanel::closeRequested);
    outer->addWidget(close_);
    retranslate();
}

// No failures is green even if nothing was imported. With 3 created and 2 failed the tone is
// orange; with 0 created, 0 updated and 7 failed it is red.
AiImportResultPanel::Tone AiImportResultPanel::tone() const {
    if (outcome_.failed == 0) return Tone::green;
    return outcome_.created + outcome_.updated > 0 ? Tone::orange : Tone::red;
}

QColor AiImportResultPanel::colorOf(Tone tone) {
    switch (tone) {
    case Tone::green: return QColor(0x17B26A);
    case Tone::orange: return AppColors::warning();
    case Tone::red: return AppColors::red();
    }
    return {};
}

// Asks isHidden rather than isVisible, so the result is right even when the panel itself has never
// been shown. The error labels need no check, as they are never hidden.
QStringList AiImportResultPanel::lines() const {
    QStringList out{heading_->text()};
    for (QLabel* l : counts_)
        if (!l->isHidden()) out << l->text();
    for (QLabel* l : errors_) out << l->text();
    if (!more_->isHidden()) out << more_->text();
    return out;
}

void AiImportResultPanel::retranslate() {
    heading_->setText(texts::doneHeading(outcome_.failed > 0));
    // The order here is the order on screen: added, updated, skipped, failed. A count of zero
    // hides its line.
    const std::pair<QString, qint64> counts[] = {{texts::added(), outcome_.created},
                                                 {texts::updated(), outcome_.updated},
                                                 {texts::skipped(), outcome_.skipped},
                                                 {texts::failed(), outcome_.failed}};
    for (int i = 0; i < 4; ++i) {
        counts_[i]->setText(counts[i].first + QString::number(counts[i].second));
        counts_[i]->setVisible(counts[i].second > 0);
    }
    // The labels belong to the first row errors in the same order, so one index serves both lists.
    for (qsizetype i = 0; i < errors_.size(); ++i)
        errors_[i]->setText(texts::rowError(outcome_.rowErrors[i].row, outcome_.rowErrors[i].message));
    // Rows with errors but no label of their own: 7 - 5 = 2. With five errors or fewer it is 0 and
    // the line stays hidden.
    const qsizetype rest = outcome_.rowErrors.size() - errors_.size();
    more_->setVisible(!errors_.isEmpty() && rest > 0);
    more_->setText(texts::moreErrors(rest));
    if (open_) open_->setText(texts::open());
    close_->setText(texts::close());
}

void AiImportResultPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace ai_import
