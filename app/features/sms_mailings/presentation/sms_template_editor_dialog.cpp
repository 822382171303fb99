/*
 * Builds the form for an SMS template in three languages, checks it and saves it. User input, a
 * tab switch, a shop change or a save step changes the fields or members and then calls render(),
 * which redraws the state from them. The chosen type selects the list of variables on offer;
 * clicking one inserts it into the text of the open tab, and the placeholders found in that text
 * become chips that remove them. submit() validates and hands the payload to the coroutine save(),
 * which closes the dialog with true on success or shows the failure and unlocks the form. The free
 * functions hold the text rules and need no dialog.
 */
#include "features/sms_mailings/presentation/sms_template_editor_dialog.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/sms_mailings/data/sms_segments.h"
#include "features/sms_mailings/sms_mailings_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QFocusEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
namespace smseditor {

// Used both for the width computed in sizeHint() and for opening the dialog; the two must agree or
// the height is computed for the wrong width.
constexpr int padding = 24;
// Set on a content field once the user placed a cursor in it; a filled-in text has none.
constexpr const char* selectionValid = "smsSelectionValid";
// Matched literally: a text with spaces inside the braces does not count as containing it.
const QString businessPhone = u"{{business_phone}}"_s;

// Taking an item out of a layout leaves its widget alive, so both are deleted, the widget first
// because the item is what leads to it. takeAt(0) returns null once the flow is empty. Lists that
// point at the chips dangle afterwards, so callers clear them too.
void clearFlow(FlowLayout* flow) {
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// setPlainText() puts the cursor at position 0. Clearing the mark tells insertSmsPlaceholder() not
// to take that for the user's choice, otherwise the placeholder would land before the text.
void setTextUnplaced(QPlainTextEdit* edit, const QString& text) {
    edit->setPlainText(text);
    edit->setProperty(selectionValid, false);
}

}  // namespace smseditor
}  // namespace

// "debt_balance_mailing_shop_3" is cut to "debt_balance_mailing" and keeps that type;
// "debt_reminder" becomes "custom". Only the part before "_shop_" is searched, so "mailing" after
// it has no effect. The two results must stay the data values of the dialog's type box.
QString editorTemplateType(const QString& sourceType) {
    const qsizetype shop = sourceType.indexOf(u"_shop_");
    const QString base = shop < 0 ? sourceType : sourceType.left(shop);
    return base.contains(u"mailing") ? u"debt_balance_mailing"_s : u"custom"_s;
}

QStringList smsPlaceholdersIn(const QString& text) {
    // The lazy .*? ends at the nearest closing braces: "{{a}} {{b}} {{a}}" gives {{a}} and {{b}},
    // where a greedy match would take the whole string as one. The dot does not match a line
    // break, so a placeholder split over two lines is not found.
    static const QRegularExpression pattern(u"\\{\\{.*?\\}\\}"_s);
    QStringList out;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured(0);
        if (!out.contains(found)) out << found;
    }
    return out;
}

bool smsTemplateMissingBusinessPhone(bool mailingType, const QString& uz, const QString& ru) {
    if (!mailingType) return false;
    // An empty Russian text is exempt, but one holding only spaces is not empty and needs the
    // placeholder. The English text is not part of the rule.
    return !uz.contains(smseditor::businessPhone) || (!ru.isEmpty() && !ru.contains(smseditor::businessPhone));
}

// The order of the checks decides which message appears when several rules are broken: name, Uzbek
// text, then the placeholder in Uzbek and in Russian. Name and Uzbek text are trimmed for the
// test, so spaces alone count as missing.
std::optional<QString> smsTemplateProblem(const QString& name, const QString& uz, const QString& ru, bool mailingType) {
    if (name.trimmed().isEmpty()) return l10n::tr(u"Название обязательно", u"Nomi kerak");
    if (uz.trimmed().isEmpty()) return l10n::tr(u"Узбекский текст обязателен", u"O'zbekcha matn kerak");
    if (mailingType && !uz.contains(smseditor::businessPhone))
        return l10n::tr(u"В узбекском тексте должна быть переменная business_phone",
                        u"Uzbek matnda business_phone o'zgaruvchisi bo'lishi shart");
    if (mailingType && !ru.isEmpty() && !ru.contains(smseditor::businessPhone))
        return l10n::tr(u"В русском тексте должна быть переменная business_phone",
                        u"Russcha matnda business_phone o'zgaruvchisi bo'lishi shart");
    return std::nullopt;
}

QString smsLengthCounterText(const QString& text) {
    const SmsSegmentEstimate estimate = estimateSmsSegments(text);
    // An estimate of 0 segments is still shown as 1 SMS.
    const int n = std::max(1, estimate.segments);
    return l10n::tr(u"~%1 SMS (%2/%3 симв.)", u"~%1 ta SMS (%2/%3 belgi)")
        .arg(n)
        .arg(estimate.length)
        .arg(estimate.perSegment);
}

// With "Hello Bob" and "Bob" selected (6 to 9), inserting {{client_name}} gives "Hello
// {{client_name}}" with the cursor at 21. The edit reports textChanged, which makes the dialog
// redraw its counter and chips.
void insertSmsPlaceholder(QPlainTextEdit* edit, const QString& placeholder) {
    const QString text = edit->toPlainText();
    QTextCursor cursor = edit->textCursor();
    const qsizetype length = text.size();
    if (!edit->property(smseditor::selectionValid).toBool()) {
        cursor.movePosition(QTextCursor::End);
    } else {
        const qsizetype start = std::clamp<qsizetype>(cursor.selectionStart(), 0, length);
        // The lower bound is start, so the range can be empty but never reversed.
        const qsizetype end = std::clamp<qsizetype>(cursor.selectionEnd(), start, length);
        cursor.setPosition(int(start));
        // KeepAnchor turns the two positions into a selection, which insertText() then replaces.
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    }
    cursor.insertText(placeholder);
    // textCursor() returns a copy, so the edit's own cursor moves only when this one is set back.
    edit->setTextCursor(cursor);
    // The cursor now counts as placed, so the next placeholder follows this one even if the user
    // never entered the field.
    edit->setProperty(smseditor::selectionValid, true);
}

// Only one occurrence goes per call. In "{{x}} and {{x}}" the first click leaves " and {{x}}", so
// the chip for {{x}} stays and a second click removes the rest.
void removeSmsPlaceholder(QPlainTextEdit* edit, const QString& placeholder) {
    const qsizetype at = edit->toPlainText().indexOf(placeholder);
    // Nothing to delete: the text, the cursor and the mark stay as they were.
    if (at < 0) return;
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + placeholder.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
    edit->setProperty(smseditor::selectionValid, true);
}

// ---- SmsTemplateEditorDialog

SmsTemplateEditorDialog::SmsTemplateEditorDialog(ProviderContainer& container, std::optional<SmsTemplate> existing,
                                                 std::optional<SmsTemplate> copyFrom, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      existing_(std::move(existing)),
      copyFrom_(existing_ ? std::nullopt : std::move(copyFrom)),
      mode_(existing_ ? Mode::Edit : (copyFrom_ ? Mode::Copy : Mode::New)) {
    // The initializers test existing_ and copyFrom_, not the parameters already moved from. That
    // relies on the members being declared in the order existing_, copyFrom_, mode_. When both
    // templates are given, existing wins and copyFrom is dropped.
    setObjectName(u"smsTemplateEditorDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    MailingEditorFrame frame = buildMailingEditorFrame(this, column, u"sms"_s);
    title_ = frame.title;
    scroll_ = frame.scroll;
    body_ = frame.body;
    name_ = frame.name;
    QVBoxLayout* fields = frame.fields;

    typeLabel_ = plainLabel(u"fieldLabel"_s, body_);
    fields->addWidget(typeLabel_);
    typeBox_ = new QComboBox(body_);
    typeBox_->setObjectName(u"smsTemplateType"_s);
    // The second argument is the data that findData() looks up and that becomes type_; the visible
    // caption plays no part in the logic.
    typeBox_->addItem(u"Custom"_s, u"custom"_s);
    typeBox_->addItem(u"Debt balance (mailing)"_s, u"debt_balance_mailing"_s);
    fields->addWidget(typeBox_);
    warning_ = plainLabel(u"smsEditorWarning"_s, body_, true);
    warning_->setFont(theme::uiFont(12));
    warning_->setStyleSheet(u"color: %1;"_s.arg(AppColors::errorColor().name()));
    fields->addWidget(warning_);

    tabs_ = new QTabWidget(body_);
    tabs_->setObjectName(u"smsTemplateTabs"_s);
    tabs_->setDocumentMode(true);
    // This order is the index into contents_ used for seeding, prefilling and submitting. The star
    // marks Uzbek as the text that must be filled in.
    const QString tabNames[3] = {u"O'zbek *"_s, u"Русский"_s, u"English"_s};
    const int lineHeight = QFontMetrics(theme::uiFont(14)).lineSpacing();
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QPlainTextEdit(tabs_);
        edit->setObjectName(u"smsTemplateContent%1"_s.arg(i));
        // The Tab key moves on to the next field instead of typing a tab character into the SMS.
        edit->setTabChangesFocus(true);
        edit->installEventFilter(this);
        // Focus events reach the edit itself, but mouse presses are delivered to its viewport, so
        // both are watched.
        edit->viewport()->installEventFilter(this);
        edit->setProperty(smseditor::selectionValid, false);
        // Any later setPlainText() that changes the text runs render(), which uses the counter,
        // the error box, the note and the buttons. The texts may therefore be seeded only after
        // those widgets exist.
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { render(); });
        contents_[i] = edit;
        tabs_->addTab(edit, tabNames[i]);
    }
    // The tabs are as tall as the text field; the field shows 4 to 8 lines.
    const int tabBar = tabs_->tabBar()->sizeHint().height();
    tabs_->setMinimumHeight(tabBar + 4 * lineHeight + 20);
    tabs_->setMaximumHeight(tabBar + 8 * lineHeight + 20);
    tabs_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    fields->addWidget(tabs_);
    counter_ = plainLabel(u"smsEditorCounter"_s, body_);
    counter_->setFont(theme::uiFont(12));
    fields->addWidget(counter_);

    placeholderBox_ = new QWidget(body_);
    placeholderFlow_ = new FlowLayout(placeholderBox_, 6, 6);
    placeholderFlow_->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(placeholderBox_);

    variablesHeading_ = plainLabel(u"fieldLabel"_s, body_);
    variablesHeading_->setFont(theme::uiFont(13, QFont::DemiBold));
    fields->addWidget(variablesHeading_);
    noVariables_ = plainLabel(u"mutedText"_s, body_, true);
    noVariables_->setStyleSheet(u"color: %1;"_s.arg(mutedColor().name()));
    fields->addWidget(noVariables_);
    variableBox_ = new QWidget(body_);
    variableFlow_ = new FlowLayout(variableBox_, 6, 6);
    variableFlow_->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(variableBox_);

    errorBox_ = mailingEditorErrorBox(u"smsEditorError"_s, body_);
    fields->addWidget(errorBox_);
    note_ = plainLabel(u"mutedText"_s, body_, true);
    note_->setFont(theme::uiFont(12));
    note_->setStyleSheet(u"color: %1;"_s.arg(mutedColor().name()));
    fields->addWidget(note_);
    fields->addStretch(1);

    const MailingEditorButtons buttons = addMailingEditorButtons(
        this, column, u"sms"_s, [this] { return saving_; }, [this] { submit(); });
    cancel_ = buttons.cancel;
    save_ = buttons.save;

    // The source template seeds every field.
    const std::optional<SmsTemplate>& source = existing_ ? existing_ : copyFrom_;
    if (source) {
        // The Uzbek title is preferred, then the name, then nothing. value_or() tests presence, so
        // a title that is present but empty is kept.
        name_->edit()->setText(source->titleUz.value_or(source->name.value_or(QString())));
        smseditor::setTextUnplaced(contents_[0], source->contentUz.value_or(QString()));
        smseditor::setTextUnplaced(contents_[1], source->contentRu.value_or(QString()));
        smseditor::setTextUnplaced(contents_[2], source->contentEn.value_or(QString()));
        type_ = editorTemplateType(source->type);
    }
    // Without a source, type_ is still its default "custom".
    typeBox_->setCurrentIndex(typeBox_->findData(type_));
    typeBox_->setEnabled(mode_ != Mode::Edit);
    // activated comes only from a choice by the user, so the setCurrentIndex() calls in the
    // constructor and in setTemplateType() do not call back into the type change.
    connect(typeBox_, &QComboBox::activated, this,
            [this](int index) { setTemplateType(typeBox_->itemData(index).toString()); });
    connect(name_->edit(), &QLineEdit::textChanged, this, [this] { render(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { render(); });
    connect(name_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    // Comes after type_ is settled, because the variables are looked up by type.
    listenVariables();
    // Gives the labels their first texts and draws the whole state once, so the constructor needs
    // no render() of its own.
    retranslate();
}

SmsTemplateEditorDialog::~SmsTemplateEditorDialog() = default;

// currentIndex() is -1 when no tab is current; the Uzbek field then stands in.
QPlainTextEdit* SmsTemplateEditorDialog::activeEdit() const { return contents_[std::max(0, tabs_->currentIndex())]; }

bool SmsTemplateEditorDialog::missingBusinessPhone() const {
    return smsTemplateMissingBusinessPhone(isMailingType(), contents_[0]->toPlainText(), contents_[1]->toPlainText());
}

// Watches the three fields without consuming anything: the event always goes on to the base class.
// Any focus reason other than the mouse counts as keyboard entry, a setFocus() call included.
// Tabbing into a seeded text of 40 characters moves the cursor from 0 to 40 the first time; once
// marked, the field keeps its cursor on later visits.
bool SmsTemplateEditorDialog::eventFilter(QObject* watched, QEvent* event) {
    // A cursor the user placed makes the selection count; until then inserting appends.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        for (QPlainTextEdit* edit : contents_) {
            // A press arrives from the viewport and a focus change from the edit, and either one
            // identifies the field.
            if (watched != edit && watched != edit->viewport()) continue;
            // Entered from the keyboard, a filled-in text is continued at its end; a click puts
            // the cursor where it lands.
            const bool byMouse = event->type() == QEvent::MouseButtonPress ||
                                 static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            if (!edit->property(smseditor::selectionValid).toBool() && !byMouse) edit->moveCursor(QTextCursor::End);
            edit->setProperty(smseditor::selectionValid, true);
        }
    }
    return DialogContent::eventFilter(watched, event);
}

void SmsTemplateEditorDialog::listenVariables() {
    // Assigning over the member replaces the subscription for the former type, so the dialog
    // follows one type's variables at a time. The direct call then draws them without waiting for
    // a change.
    variablesSubscription_ = container_.listen(smsTemplateVariablesProvider(type_), [this] { renderVariables(); });
    renderVariables();
}

QList<SmsTemplateVariable> SmsTemplateEditorDialog::variables() const {
    // Without a value the list is empty, which the dialog shows as having no variables.
    return container_.read(smsTemplateVariablesProvider(type_)).valueOr({});
}

void SmsTemplateEditorDialog::setTemplateType(const QString& type) {
    // A template being changed keeps its type. The box is disabled in that mode, and this holds
    // the rule for calls from code as well.
    if (mode_ == Mode::Edit) return;
    // Set first, since the variables, the prefill and the warning below are all worked out from
    // it.
    type_ = type;
    // Keeps the box in step when the type is set from code; after a user's choice it changes
    // nothing.
    typeBox_->setCurrentIndex(typeBox_->findData(type_));
    listenVariables();
    if (selectedShopId(container_.read(selectedShopProvider))) prefillFromSystem();
    // Needed even if no text was filled in: the business_phone warning depends on the type alone.
    render();
}

// Fills blank fields of a new template from the first non-custom template whose type equals type_
// exactly. A copy keeps the texts it was seeded with. If the list has no value or no match, the
// fields stay as they are.
void SmsTemplateEditorDialog::prefillFromSystem() {
    if (mode_ != Mode::New) return;
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    if (!shopId) return;
    const QList<SmsTemplate> templates = container_.read(smsTemplatesProvider(*shopId)).valueOr({});
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [this](const SmsTemplate& t) { return t.type == type_ && !t.isCustom; });
    if (found == templates.end()) return;
    // These point into the local list, which has to outlive the loop.
    const std::optional<QString>* texts[3] = {&found->contentUz, &found->contentRu, &found->contentEn};
    for (int i = 0; i < 3; ++i) {
        const QString seed = texts[i]->value_or(QString());
        // Only a field that is empty or holds just whitespace is filled, so typed text survives a
        // change of type. So does an earlier prefill: switching types again does not replace it.
        if (contents_[i]->toPlainText().trimmed().isEmpty() && !seed.isEmpty())
            smseditor::setTextUnplaced(contents_[i], seed);
    }
}

void SmsTemplateEditorDialog::submit() {
    // Return in the name field also leads here, so disabling the save button alone would not stop
    // a second save.
    if (saving_) return;
    const QString uz = contents_[0]->toPlainText();
    const QString ru = contents_[1]->toPlainText();
    const QString en = contents_[2]->toPlainText();
    // The first broken rule is shown and nothing is sent; the message stays until a later submit
    // replaces or clears it.
    if (const std::optional<QString> problem = smsTemplateProblem(name_->text(), uz, ru, isMailingType())) {
        error_ = problem;
        render();
        return;
    }
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    if (!shopId) return;
    // Set before render(), which locks the buttons from it, and before the coroutine starts.
    saving_ = true;
    error_.reset();
    SmsTemplateUpsertPayload payload;
    // The name is trimmed, while the texts go out exactly as typed, spaces and line breaks
    // included.
    payload.name = name_->text().trimmed();
    payload.type = type_;
    payload.contentUz = uz;
    // An empty Russian or English text leaves its optional field unset instead of sending an empty
    // string.
    if (!ru.isEmpty()) payload.contentRu = ru;
    if (!en.isEmpty()) payload.contentEn = en;
    payload.isForMailing = isMailingType();
    render();
    // The shop id is passed by value, so selecting another shop during the request does not
    // redirect the save.
    spawn(save(std::move(payload), *shopId), this);
}

QCoro::Task<void> SmsTemplateEditorDialog::save(SmsTemplateUpsertPayload payload, qint64 shopId) {
    // The dialog can be destroyed while the request is awaited; the QPointer then turns null,
    // whereas this would dangle.
    QPointer<SmsTemplateEditorDialog> self(this);
    // Present only in edit mode. A copy has no existing_, so it is saved as a new template and its
    // source is left alone.
    const std::optional<qint64> templateId = existing_ ? std::optional<qint64>(existing_->id) : std::nullopt;
    const bool updating = templateId.has_value();
    auto saving = saveSmsTemplate(container_, std::move(payload), shopId, templateId);
    const ApiResult<SmsTemplate> result = co_await std::move(saving);
    // Checked before any member is touched after the wait. hasClosed() covers a dialog that was
    // closed but still exists.
    if (!self || hasClosed()) co_return;
    if (result.isFailure()) {
        // Unlocks the form for another try; with saving_ left true, submit() would return at once
        // from then on. After a success it stays true until the dialog closes, which blocks a
        // repeat.
        saving_ = false;
        error_ = result.failure().message;
        render();
        co_return;
    }
    showSuccess(this, updating ? l10n::tr(u"Шаблон обновлён", u"Shablon yangilandi")
                               : l10n::tr(u"Шаблон создан (на модерации)", u"Shablon yaratildi (moderatsiyada)"));
    // This value is what showSmsTemplateEditorDialog() hands its caller as "saved".
    closeDialog(true);
}

void SmsTemplateEditorDialog::dialogClosed() {
    // Dropped on closing, not on destruction, so changes of the shop or the variables no longer
    // redraw a closed dialog.
    subscriptions_.clear();
    variablesSubscription_ = Subscription();
}

// Also supplies the initial texts, called at the end of the constructor. The tab names and the
// type captions are fixed and not set here.
void SmsTemplateEditorDialog::retranslate() {
    switch (mode_) {
    case Mode::Edit: title_->setText(l10n::tr(u"Редактировать шаблон", u"Shablonni tahrirlash")); break;
    case Mode::Copy: title_->setText(l10n::tr(u"Создать из шаблона", u"Shablondan yangi yaratish")); break;
    case Mode::New: title_->setText(l10n::tr(u"Новый шаблон", u"Yangi shablon")); break;
    }
    name_->setLabel(l10n::tr(u"Название", u"Nomi") + u" *"_s);
    typeLabel_->setText(l10n::tr(u"Тип", u"Turi"));
    warning_->setText(l10n::tr(u"Переменная business_phone обязательна в тексте",
                               u"business_phone o'zgaruvchisi matnga qo'shilishi shart"));
    for (QPlainTextEdit* edit : contents_) edit->setPlaceholderText(l10n::tr(u"Текст шаблона", u"Shablon matni"));
    variablesHeading_->setText(l10n::tr(u"Добавить переменную", u"O'zgaruvchi qo'shish"));
    noVariables_->setText(
        l10n::tr(u"Для этого типа шаблона нет переменных", u"Bu turdagi shablon uchun o'zgaruvchilar yo'q"));
    note_->setText(l10n::tr(u"Отправка возможна после одобрения Eskiz", u"Eskiz tasdiqlashidan keyin yuborish mumkin"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    save_->setText(mode_ == Mode::Edit ? l10n::tr(u"Сохранить", u"Saqlash") : l10n::tr(u"Создать", u"Yaratish"));
    // Forces the placeholder chips to be built again: their captions and tooltips depend on the
    // language even when the placeholders are the same.
    shownPlaceholdersLanguage_.clear();
    renderVariables();
    render();
}

// Draws everything from the current fields and members, so it can be called after any change and
// in any number. The counter and the placeholder chips follow the open tab, while the warning
// looks at the Uzbek and Russian texts whichever tab is open.
void SmsTemplateEditorDialog::render() {
    warning_->setVisible(missingBusinessPhone());
    const QString text = activeEdit()->toPlainText();
    counter_->setText(smsLengthCounterText(text));
    // The counter turns orange from the second segment on, when one message is sent as several
    // SMS.
    const bool several = estimateSmsSegments(text).segments >= 2;
    counter_->setStyleSheet(u"color: %1;"_s.arg((several ? mailingOrange() : mutedColor()).name()));
    errorBox_->setText(error_.value_or(QString()));
    errorBox_->setVisible(error_.has_value());
    note_->setVisible(mode_ != Mode::Edit);
    save_->setBusy(saving_);
    save_->setEnabled(!saving_);
    cancel_->setEnabled(!saving_);
    renderPlaceholders();
    // Lines that come and go change the height the dialog asks for.
    updateGeometry();
}

void SmsTemplateEditorDialog::renderPlaceholders() {
    // Reads the open tab only, so switching tabs swaps the chips for those of the other text.
    const QStringList found = smsPlaceholdersIn(activeEdit()->toPlainText());
    const QString lang = localeOf(this);
    // Built again only when they change: a keystroke elsewhere keeps the chips (and their focus).
    if (found == shownPlaceholders_ && lang == shownPlaceholdersLanguage_) return;
    shownPlaceholders_ = found;
    shownPlaceholdersLanguage_ = lang;
    smseditor::clearFlow(placeholderFlow_);
    placeholderChips_.clear();
    const QList<SmsTemplateVariable> offered = variables();
    for (const QString& placeholder : found) {
        QString caption = placeholder;
        // The caption is the variable's description in the current language. A placeholder that
        // the current type does not offer keeps its raw text, such as {{abc}}.
        for (const SmsTemplateVariable& v : offered)
            if (v.variable == placeholder) {
                caption = v.describe(lang);
                break;
            }
        auto* chip = new AppButton(caption, AppButton::Variant::Chip, placeholderBox_);
        chip->setObjectName(u"smsPlaceholderChip"_s);
        // The caption may be a description, so the raw placeholder is kept on the chip as well.
        chip->setProperty("placeholder", placeholder);
        chip->setIcon(glyphIcon(icons::close, mutedColor(), 14));
        // Right-to-left layout puts the close icon after the caption instead of before it.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setToolTip(l10n::tr(u"Нажмите, чтобы удалить", u"O'chirish uchun bosing"));
        connect(chip, &QAbstractButton::clicked, this,
                [this, placeholder] { removeSmsPlaceholder(activeEdit(), placeholder); });
        placeholderFlow_->addWidget(chip);
        placeholderChips_ << chip;
    }
    placeholderBox_->setVisible(!found.isEmpty());
}

// Rebuilds the chips on offer for the current type. It runs when the type, the variables or the
// language change, not on each keystroke.
void SmsTemplateEditorDialog::renderVariables() {
    smseditor::clearFlow(variableFlow_);
    variableChips_.clear();
    const QList<SmsTemplateVariable> offered = variables();
    const QString lang = localeOf(this);
    for (const SmsTemplateVariable& v : offered) {
        // The star marks a required variable; the tooltip shows the raw placeholder that a click
        // inserts.
        auto* chip = new AppButton(v.describe(lang) + (v.isRequired ? u" *"_s : QString()), AppButton::Variant::Chip,
                                   variableBox_);
        chip->setObjectName(u"smsVariableChip"_s);
        chip->setIcon(glyphIcon(icons::table, AppColors::primaryColor(), 16));
        chip->setToolTip(v.variable);
        // Copied into the handler, as the loop's variable is gone by the time of the click. The
        // field is looked up at the click too, so the text goes into the tab open then.
        const QString placeholder = v.variable;
        connect(chip, &QAbstractButton::clicked, this,
                [this, placeholder] { insertSmsPlaceholder(activeEdit(), placeholder); });
        variableFlow_->addWidget(chip);
        variableChips_ << chip;
    }
    noVariables_->setVisible(offered.isEmpty());
    variableBox_->setVisible(!offered.isEmpty());
    // The chips of the text are described by what is offered now.
    shownPlaceholders_.clear();
    if (counter_) renderPlaceholders();
    updateGeometry();
}

// Asks for the full height of the form instead of the scroll area's own hint. With a hint of 500
// in all, 200 of it from the scroll area, and a form 420 high, the result is 500 - 200 + 420 =
// 720. The width is 640 - 2 * 24 = 592.
QSize SmsTemplateEditorDialog::sizeHint() const {
    const int width = dialogWidth - 2 * smseditor::padding;
    const QSize own = DialogContent::sizeHint();
    // Wrapped labels and chip flows grow taller as they get narrower, so the height is taken at
    // the real width where the form supports it.
    const int inner = body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height();
    return {width, own.height() - scroll_->sizeHint().height() + inner};
}

SmsTemplateEditorDialog* openSmsTemplateEditorDialog(QWidget* context, ProviderContainer& container,
                                                     std::optional<SmsTemplate> existing,
                                                     std::optional<SmsTemplate> copyFrom) {
    // Tested before the dialog is constructed, so nothing is built that has no layer to appear in.
    if (!OverlayHost::of(context)) return nullptr;
    auto* content = new SmsTemplateEditorDialog(container, std::move(existing), std::move(copyFrom));
    // Editing starts in the Uzbek text, a new template or a copy in its name. The cast gives both
    // branches one pointer type.
    QWidget* focus = content->mode() == SmsTemplateEditorDialog::Mode::Edit
                         ? static_cast<QWidget*>(content->contentEdit(0))
                         : content->nameField()->edit();
    return openMailingDialog(context, content, SmsTemplateEditorDialog::dialogWidth, smseditor::padding, focus)
               ? content
               : nullptr;
}

QCoro::Task<bool> showSmsTemplateEditorDialog(QWidget* context, ProviderContainer& container,
                                              std::optional<SmsTemplate> existing,
                                              std::optional<SmsTemplate> copyFrom) {
    SmsTemplateEditorDialog* content =
        openSmsTemplateEditorDialog(context, container, std::move(existing), std::move(copyFrom));
    const QVariant result = co_await mailingDialogResult(content);
    // A QVariant without a value reads as false, so a dialog closed without saving counts as not
    // saved.
    co_return result.toBool();
}

}  // namespace mailings
