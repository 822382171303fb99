/*
 * Builds the inputs that belong to one draft target and reports each edit to the owner as a key
 * and a JSON value. The constructor picks the widgets from the target once; later code tells which
 * group exists by testing its pointer for null. setDraft stores the draft, the edit flag and the
 * currency, then refresh brings values and enabled states in line and retranslate sets the texts.
 * An edit does not write to the stored draft: it goes out through the setter, and the new state
 * comes back with a later setDraft.
 */
#include "features/ai_import/presentation/ai_import_options_section.h"

#include "features/ai_support/ai_support_feature.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {
constexpr char16_t aiOptionsSparkle = 0xe65f;
}  // namespace

// A mode outside the three known ones is returned as it came, so a chip for it still has a text.
QString aiStockModeLabel(const QString& mode) {
    if (mode == u"catalog") return l10n::tr(u"Только каталог", u"Faqat katalog");
    if (mode == u"opening_stock") return l10n::tr(u"Начальный остаток", u"Boshlang'ich qoldiq");
    if (mode == u"kirim") return l10n::tr(u"Приход (от поставщика)", u"Kirim (ta'minotchidan)");
    return mode;
}

// The list is never empty, which refresh relies on when it takes the first mode as the default;
// without a list from the draft that default is catalog.
QStringList aiOfferedStockModes(const AiImportDraft& draft) {
    if (!draft.availableStockModes.isEmpty()) return draft.availableStockModes;
    return {u"catalog"_s, u"opening_stock"_s, u"kirim"_s};
}

// A target other than clients, suppliers or products gets no inputs at all, and the section stays
// an empty widget.
AiImportOptionsSection::AiImportOptionsSection(const AiImportDraft& draft, Setter setter, QWidget* parent)
    : QWidget(parent), target_(draft.target), setter_(std::move(setter)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (target_ == u"clients") {
        debts_ = new SwitchRow({}, {}, false, {}, std::nullopt, nullptr, this);
        column->addWidget(debts_);
    } else if (target_ == u"suppliers") {
        balances_ = new SwitchRow({}, {}, false, {}, std::nullopt, nullptr, this);
        column->addWidget(balances_);
    } else if (target_ == u"products") {
        stockHeading_ = plainLabel(u"hint"_s, this);
        column->addWidget(stockHeading_);
        chipRow_ = new QWidget(this);
        auto* flow = new FlowLayout(chipRow_, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // modes_ and chips_ are filled in the same order, and refresh and retranslate pair them by
        // index, so neither may be reordered or extended alone.
        modes_ = aiOfferedStockModes(draft);
        for (const QString& mode : modes_) {
            auto* chip = new AppButton(AppButton::Variant::Chip, chipRow_);
            chip->setObjectName(u"stockMode_"_s + mode);
            // The sparkle of the suggested mode stands after its label.
            chip->setLayoutDirection(Qt::RightToLeft);
            // Only the clicked chip changes here. The others keep their state until the next
            // refresh compares each of them with the draft's mode.
            connect(chip, &AppButton::clicked, this, [this, mode, chip] {
                chip->setChecked(true);  // a chip is chosen, never unchosen
                if (setter_) setter_(u"stock_mode"_s, Json(mode.toStdString()));
            });
            chips_ << chip;
            flow->addWidget(chip);
        }
        column->addWidget(chipRow_);
        suggestion_ = plainLabel(u"caption"_s, this, true);
        setTone(suggestion_, u"secondary"_s);
        column->addWidget(suggestion_);
        supplier_ = new TextField(this);
        supplier_->setObjectName(u"supplierField"_s);
        supplier_->setFixedWidth(360);
        // The draft's name is written into the field only here. refresh leaves the text alone, so
        // a draft that arrives while the user types does not overwrite the typing.
        supplier_->edit()->setText(draft.options.supplierName.value_or(QString()));
        connect(supplier_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
            const QString name = text.trimmed();
            // Runs before the setter so that the error follows the text just typed, without
            // waiting for a new draft.
            refresh();
            // The trimmed name is sent, and an empty Json value when nothing is left: " Ali " goes
            // out as "Ali", while three spaces clear the name.
            if (setter_) setter_(u"supplier_name"_s, name.isEmpty() ? Json() : Json(name.toStdString()));
        });
        column->addWidget(supplier_);
    }
    // The section starts read-only, with UZS as a placeholder currency, until the owner calls
    // setDraft with the real values.
    setDraft(draft, false, u"UZS"_s);
}

void AiImportOptionsSection::setDraft(const AiImportDraft& draft, bool editable, const QString& currency) {
    draft_ = draft;
    editable_ = editable;
    currency_ = currency;
    refresh();
    retranslate();
}

// Safe to run repeatedly: it creates nothing and derives everything from the stored draft and the
// supplier field. It sets the error text too, so retranslate ends by calling it.
void AiImportOptionsSection::refresh() {
    if (!draft_) return;
    const AiImportOptions& o = draft_->options;
    if (debts_) {
        debts_->setValue(o.includeDebts);
        // Without editing the row is given an empty callback, so a toggle has no way to the
        // setter.
        if (editable_)
            debts_->setOnChanged([this](bool on) {
                if (setter_) setter_(u"include_debts"_s, Json(on));
            });
        else
            debts_->setOnChanged({});
    }
    if (balances_) {
        balances_->setValue(o.includeBalances);
        if (editable_)
            balances_->setOnChanged([this](bool on) {
                if (setter_) setter_(u"include_balances"_s, Json(on));
            });
        else
            balances_->setOnChanged({});
    }
    // The heading, the chips, the suggestion and the supplier field are created together, so this
    // one check covers them all.
    if (!chipRow_) return;
    // With no mode in the draft the first offered one counts as selected. A mode that is not among
    // the offered ones leaves all chips unchecked.
    const QString selected = o.stockMode.value_or(modes_.value(0));
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        chips_[i]->setChecked(modes_[i] == selected);
        chips_[i]->setEnabled(editable_);
    }
    const bool kirim = selected == u"kirim";
    supplier_->setVisible(kirim);
    supplier_->setEnabled(editable_);
    // The name is read from the field, not from the draft, and a supplier id is enough without a
    // name. With kirim selected, a field of blanks and no id, the error shows; in any other mode
    // it is cleared.
    const bool missing = supplier_->text().trimmed().isEmpty() && !o.supplierId;
    supplier_->setError(kirim && missing
                            ? l10n::tr(u"Для прихода укажите поставщика", u"Kirim uchun ta'minotchi nomini kiriting")
                            : QString());
}

void AiImportOptionsSection::retranslate() {
    if (!draft_) return;
    if (debts_) {
        debts_->setTitle(l10n::tr(u"Импортировать и долги", u"Qarzlarni ham import qilish"));
        const double total = draft_->totalDebt();
        // A total of zero leaves the subtitle empty instead of showing a sum of 0.
        debts_->setSubtitle(total > 0 ? l10n::tr(u"Всего долгов: ", u"Jami qarz: ") +
                                            ai_support::aiMoneyText(total, currency_)
                                      : QString());
    }
    if (balances_) balances_->setTitle(l10n::tr(u"Импортировать и балансы", u"Balanslarni ham import qilish"));
    if (!chipRow_) return;
    stockHeading_->setText(l10n::tr(u"Остаток", u"Qoldiq"));
    // Either the suggestion or its mode may be absent; both cases end as an empty optional.
    const std::optional<QString> suggested =
        draft_->suggestion ? draft_->suggestion->stockMode : std::optional<QString>();
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(aiStockModeLabel(modes_[i]));
        // A suggested mode that is not offered marks no chip, yet the line below still names it.
        const bool mark = suggested && *suggested == modes_[i];
        chips_[i]->setIcon(mark ? glyphIcon(aiOptionsSparkle, AppColors::primaryColor(), 16) : QIcon());
    }
    if (suggested && !suggested->isEmpty()) {
        // For kirim with the reason "Накладная поставщика" the Russian line reads "Рекомендуем:
        // Приход (от поставщика) — Накладная поставщика". The reason comes from the draft and is
        // not translated; a blank one drops the dash as well.
        QString line = l10n::tr(u"Рекомендуем", u"Tavsiya") + u": "_s + aiStockModeLabel(*suggested);
        const QString reason = draft_->suggestion->reason.value_or(QString()).trimmed();
        if (!reason.isEmpty()) line += u" — "_s + reason;
        suggestion_->setText(line);
        suggestion_->show();
    } else {
        suggestion_->hide();
    }
    supplier_->setLabel(l10n::tr(u"Название поставщика", u"Ta'minotchi nomi"));
    // The supplier error is a translated text set by refresh, so it has to be set again after a
    // language change.
    refresh();
}

void AiImportOptionsSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace ai_import
