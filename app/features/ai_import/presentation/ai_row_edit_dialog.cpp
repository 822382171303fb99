/*
 * Lets the user correct one proposed row and reports the difference through a callback. The
 * constructor builds a text field per column from the row's values, and save compares each text
 * with the one first shown, parses those that differ and passes them on with any change of the
 * skip switch. The lists of columns, fields and hints run in parallel, so one position means the
 * same column in all three. The row itself is never modified here; it stays the reference that
 * save compares against.
 */
#include "features/ai_import/presentation/ai_row_edit_dialog.h"

#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_read.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <charconv>
#include <cmath>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

// The field's value as the user sees it: a whole number without its ".0".
QString aiEditInitial(const Json* value) {
    if (!value || value->is_null()) return {};
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // 12.0 becomes "12", while 1500.5 goes on to the general text form. Under 1e15 a whole
        // double converts to qint64 exactly.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
    }
    if (value->is_string() || value->is_number() || value->is_boolean())
        return jsonread::toText(*value).value_or(QString());
    return QString::fromStdString(value->dump());
}

// A number written with blanks between its groups and a decimal comma; nothing when it is not one.
std::optional<Json> aiEditNumber(const QString& text) {
    QString t = text;
    // "1 500,5" turns into "1500.5" here; the no-break space is removed as well, since grouped
    // numbers are often pasted with it.
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.replace(u',', u'.');
    const std::string s = t.toStdString();
    if (s.empty()) return std::nullopt;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    qint64 whole = 0;
    // Whole numbers are tried first so that "1500" stays an integer. Requiring p == end refuses a
    // partial read: "1500.5" stops at the point and falls to the double below, and "12abc" fails
    // both.
    if (auto [p, ec] = std::from_chars(begin, end, whole); ec == std::errc() && p == end) return Json(whole);
    double d = 0;
    // from_chars also accepts words such as "inf" and "nan", which JSON cannot hold, so the result
    // must be finite. An integer too large for qint64 ends up here as a double.
    if (auto [p, ec] = std::from_chars(begin, end, d); ec == std::errc() && p == end && std::isfinite(d))
        return Json(d);
    return std::nullopt;
}

// Blank text gives a JSON null, which clears the field. A number is tried only where the old value
// was one or the key is a money key, so a phone stored as text stays text even when it is all
// digits. Text that fails as a number is kept as a string.
Json aiEditParsed(const QString& key, const Json* current, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Json();
    if ((current && current->is_number()) || aiIsMoneyKey(key))
        if (std::optional<Json> n = aiEditNumber(t)) return *n;
    return Json(t.toStdString());
}

}  // namespace

AiRowEditDialog::AiRowEditDialog(AiImportRow row, QList<AiImportColumn> columns, SaveFn save, QWidget* parent)
    : DialogContent(parent), row_(std::move(row)), columns_(std::move(columns)), saveFn_(std::move(save)) {
    setObjectName(u"aiRowEditDialog"_s);
    skipOn_ = row_.status == AiRowStatus::skip;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    title_ = plainLabel(u"dialogTitle"_s, this);
    outer->addWidget(title_);
    auto* scroll = new QScrollArea(this);
    scroll->setProperty("role", u"clearScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    // Room at the right for the focus border, and for the scroll bar of a long row.
    column->setContentsMargins(0, 0, 2, 0);
    column->setSpacing(12);
    for (const QString& error : std::as_const(row_.errors)) {
        QLabel* l = wrappedTextLabel(u"error"_s, body);
        l->setText(error);
        column->addWidget(l);
    }
    for (const AiImportColumn& c : std::as_const(columns_)) {
        auto* f = new TextField(body);
        f->setObjectName(u"field_"_s + c.key);
        f->setLabel(c.label);
        f->edit()->setText(aiEditInitial(row_.field(c.key)));
        // Enter in any field saves the whole row, the same as the save button.
        connect(f->edit(), &QLineEdit::returnPressed, this, &AiRowEditDialog::save);
        fields_ << f;
        column->addWidget(f);
        QLabel* hint = nullptr;
        if (row_.lowConfidence.contains(c.key)) {
            f->edit()->setProperty("uncertain", true);
            hint = plainLabel(u"caption"_s, body, true);
            setTone(hint, u"uncertain"_s);
            column->addWidget(hint);
        }
        // A null is stored for a column without a hint, to keep the positions in step with
        // columns_; readers of hints_ must check for it.
        hints_ << hint;
    }
    skip_ = new SwitchRow(
        {}, {}, skipOn_,
        [this](bool on) {
            skipOn_ = on;
            refresh();
        },
        std::nullopt, nullptr, body);
    skip_->setObjectName(u"skipSwitch"_s);
    column->addWidget(skip_);
    column->addStretch(1);
    scroll->setWidget(body);
    scroll->setMinimumWidth(contentWidth);
    const int wanted = body->sizeHint().height();
    // A body 300 high gets 304, one of 600 gets 420 and scrolls.
    scroll->setMinimumHeight(std::min(wanted + 4, 420));
    outer->addWidget(scroll, 1);
    DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    connect(cancel_, &AppButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &AppButton::clicked, this, &AiRowEditDialog::save);
    outer->addLayout(actions.row);
    // The title, hints, switch and buttons were created without text and get it here; column
    // labels come from the draft and do not change with the language.
    retranslate();
    refresh();
}

// Null for a key that is not among the columns.
TextField* AiRowEditDialog::field(const QString& key) const {
    for (qsizetype i = 0; i < columns_.size(); ++i)
        if (columns_[i].key == key) return fields_[i];
    return nullptr;
}

QLabel* AiRowEditDialog::uncertainHint(const QString& key) const {
    for (qsizetype i = 0; i < columns_.size(); ++i)
        if (columns_[i].key == key) return hints_[i];
    return nullptr;
}

QString AiRowEditDialog::title() const { return title_->text(); }

void AiRowEditDialog::refresh() {
    skip_->setValue(skipOn_);
    // Disabled fields keep their text, so edits made before switching to skip are still there when
    // it is switched off, and save still reports them.
    for (TextField* f : std::as_const(fields_)) f->setEnabled(!skipOn_);
}

void AiRowEditDialog::save() {
    // Enter and the button both lead here; the flag keeps a second trigger from calling the
    // callback again.
    if (saved_) return;
    saved_ = true;
    Json changed = Json::object();
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        const QString& key = columns_[i].key;
        const Json* current = row_.field(key);
        const QString text = fields_[i]->text();
        // Compared as shown text, not as JSON: an untouched 12.0 reads "12" on both sides and is
        // left out rather than rewritten as an integer.
        if (text.trimmed() == aiEditInitial(current).trimmed()) continue;
        changed[key.toStdString()] = aiEditParsed(key, current, text);
    }
    // Set only when the switch differs from the row's status: a skipped row switched back on gives
    // false, an untouched switch gives none.
    const std::optional<bool> skip =
        skipOn_ == (row_.status == AiRowStatus::skip) ? std::nullopt : std::optional<bool>(skipOn_);
    // Copied out before closing, so that the lines after closeDialog use locals alone and do not
    // depend on the dialog still existing.
    SaveFn save = saveFn_;
    closeDialog();
    // With nothing changed the dialog just closes and the callback is not called.
    if (changed.empty() && !skip) return;
    // A change of skip alone passes a null pointer for the fields, so the receiver must check it.
    if (save) save(changed.empty() ? nullptr : std::make_shared<const Json>(std::move(changed)), skip);
}

void AiRowEditDialog::retranslate() {
    // A row without a place in the file is numbered from its draft index, so index 0 is titled as
    // row 1.
    const QString n = QString::number(row_.sourceRow.value_or(row_.index + 1));
    title_->setText(l10n::tr(u"Строка "_s + n, n + u"-qator"_s));
    for (QLabel* hint : std::as_const(hints_))
        if (hint) hint->setText(l10n::tr(u"Проверьте: AI прочитал неуверенно", u"Tekshiring: AI aniq o'qiy olmadi"));
    skip_->setTitle(l10n::tr(u"Пропустить строку", u"O'tkazib yuborish"));
    cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
}

OverlayDialog* openAiRowEditDialog(QWidget* context, AiImportRow row, QList<AiImportColumn> columns,
                                   AiRowEditDialog::SaveFn save) {
    OverlayHost* host = OverlayHost::of(context);
    // The row and the callback are dropped here, so save is never called in this case.
    if (!host) return nullptr;
    auto* content = new AiRowEditDialog(std::move(row), std::move(columns), std::move(save));
    return host->open(content,
                      {.width = AiRowEditDialog::contentWidth + 48, .maxWidth = AiRowEditDialog::contentWidth + 48});
}

}  // namespace ai_import
