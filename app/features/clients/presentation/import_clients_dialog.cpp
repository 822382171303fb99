/*
 * Lets the user bring clients from a spreadsheet into the selected shop, in one dialog that moves
 * through five views: instructions, column mapping, progress, result and error. The content widget
 * keeps its state in plain fields, and each step changes those fields and then calls one method
 * that redraws the buttons and the current view from them. Control runs from picking and uploading
 * a file, through a preview reloaded as the mapping changes, to starting the import and polling
 * its status by timer. Network and picker steps are asynchronous, so code that resumes after a
 * wait first checks that the widget still exists, and in most places that the dialog is still
 * open.
 */
#include "features/clients/presentation/import_clients_dialog.h"

#include "core/desktop/url_opener.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "core/uploads/file_pickers.h"
#include "core/uploads/upload_repository.h"
#include "features/clients/clients_controller.h"
#include "features/clients/data/client_import_file.h"
#include "features/clients/data/clients_repository.h"
#include "features/clients/presentation/import_preview_model.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Time between two status polls. Together with importMaxPolls it gives the watching time: 60 polls
// at 2000 ms make 120 seconds.
constexpr qint64 importPollMs = 2000;
// Two minutes of asking, as the export does; a larger import goes on at the service without the
// dialog watching.
constexpr int importMaxPolls = 60;
// Appears only in the text of the instructions. The dialog itself does not count rows against it,
// so changing it here changes what the user is told and nothing else.
constexpr int importMaxRowsStated = 1000;
// Cap on the rows listed in the result view. Errors beyond it are not dropped silently:
// renderResult counts them in a closing line.
constexpr int resultErrorLines = 20;
// Cap on the rows listed under a failed import, where the general message comes first and the rows
// are only detail.
constexpr int failureErrorLines = 10;

// Both language variants are built and l10n::tr picks one. The row number is printed as the
// service gave it, with no shift between counting from zero and from one.
QString rowErrorLine(const ImportRowError& e) {
    return u"• "_s + l10n::tr(u"Строка "_s + QString::number(e.row) + u": "_s + e.message,
                              QString::number(e.row) + u"-qator: "_s + e.message);
}

// Labels wrap unless told otherwise. The ones that share a line with other widgets, such as the
// title or the file name, mostly pass false. An object name is set only when one is given.
QLabel* importLabel(const QString& role, QWidget* parent, const QString& name = {}, bool wrap = true) {
    QLabel* l = plainLabel(role, parent, wrap);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// Body of the import dialog, working as a small state machine. status_ selects the view, busy_
// locks the controls during a request, and showState() carries both to the screen. Steps change
// the fields first and call showState() afterwards; a change without that call stays invisible
// until the next redraw.
class ImportClientsContent final : public DialogContent {
public:
    explicit ImportClientsContent(ProviderContainer& container) : container_(container) {
        setObjectName(u"importClientsDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);

        auto* titleRow = new QHBoxLayout();
        title_ = importLabel(u"dialogTitle"_s, this, {}, false);
        titleRow->addWidget(title_, 1);
        closeX_ = iconButton(icons::close, u"importCloseX"_s, this);
        titleRow->addWidget(closeX_);
        column->addLayout(titleRow);

        // The mapping, and a result listing many failed rows, are long enough to scroll.
        stack_ = new QStackedWidget(this);
        stack_->setMinimumHeight(380);
        // Wraps a view in a scroll area. The view was created as a child of the dialog, and
        // setWidget() hands it over to the scroll area, which owns it from then on. The pages of
        // stack_ are therefore the scroll areas, not the views inside them.
        const auto scrolled = [this](QWidget* view) {
            auto* scroll = new QScrollArea(stack_);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setProperty("role", u"clearScroll"_s);
            scroll->setWidget(view);
            return scroll;
        };
        // The order of these five calls fixes the page numbers 0 to 4 that showState() uses.
        // Adding or moving a page here means changing the switch there as well.
        stack_->addWidget(buildInstructions());
        stack_->addWidget(scrolled(buildMapping()));
        stack_->addWidget(buildProgress());
        stack_->addWidget(scrolled(buildResult()));
        stack_->addWidget(buildError());
        column->addWidget(stack_, 1);

        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        // Creates a button and places it at the right end of the row, in order of creation. All
        // the buttons exist from the start; showState() shows just those that belong to the
        // current step.
        const auto action = [&](AppButton::Variant v, const QString& name) {
            auto* b = new AppButton(v, this);
            b->setObjectName(name);
            actions->addWidget(b);
            return b;
        };
        cancel_ = action(AppButton::Variant::Text, u"importCancel"_s);
        pick_ = action(AppButton::Variant::Filled, u"importPick"_s);
        otherFile_ = action(AppButton::Variant::Text, u"importOtherFile"_s);
        start_ = action(AppButton::Variant::Filled, u"importStart"_s);
        leave_ = action(AppButton::Variant::Text, u"importLeave"_s);
        done_ = action(AppButton::Variant::Filled, u"importDone"_s);
        errorClose_ = action(AppButton::Variant::Text, u"importErrorClose"_s);
        retry_ = action(AppButton::Variant::Filled, u"importRetry"_s);
        column->addLayout(actions);

        // The three ways out that may meet a running import go through closeFlow(), which asks
        // first. The buttons of the result and error views close directly, as polling has already
        // been cancelled by then.
        connect(closeX_, &QToolButton::clicked, this, [this] { spawn(closeFlow(), this); });
        connect(cancel_, &QPushButton::clicked, this, [this] { spawn(closeFlow(), this); });
        connect(leave_, &QPushButton::clicked, this, [this] { spawn(closeFlow(), this); });
        connect(pick_, &QPushButton::clicked, this, [this] { spawn(pickFile(), this); });
        connect(otherFile_, &QPushButton::clicked, this, [this] { reset(); });
        connect(retry_, &QPushButton::clicked, this, [this] { reset(); });
        connect(start_, &QPushButton::clicked, this, [this] { spawn(start(), this); });
        connect(done_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(errorClose_, &QPushButton::clicked, this, [this] { closeDialog(); });
        // Has to come last: it writes to the labels and buttons created above, and through
        // showState() also draws the first view. Called earlier, it would follow null pointers.
        retranslate();
    }

private:
    // ---- Views ----

    QWidget* buildInstructions() {
        // The texts are left empty here and in the other build methods; retranslate() and the
        // render methods fill them, so a change of language needs no rebuilding of widgets.
        auto* view = new QWidget(this);
        view->setObjectName(u"importInstructions"_s);
        auto* col = new QVBoxLayout(view);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        intro_ = importLabel(u"body"_s, view, u"importIntro"_s);
        col->addWidget(intro_);
        col->addSpacing(8);
        guideTitle_ = importLabel(u"heading"_s, view);
        col->addWidget(guideTitle_);
        // Goes over the addresses of the member pointers, so each pass creates a label and stores
        // it in its field. The order in the list is the order on screen.
        for (QLabel** l : {&formats_, &maxRows_, &anyNames_, &required_, &optional_, &exampleLine_}) {
            *l = importLabel(u"body"_s, view);
            col->addWidget(*l);
        }
        required_->setFont(theme::uiFont(14, QFont::DemiBold));
        optional_->setProperty("role", u"secondary"_s);
        auto* buttons = new QHBoxLayout();
        saveTemplate_ = new AppButton(AppButton::Variant::Outlined, view);
        saveTemplate_->setObjectName(u"importSaveTemplate"_s);
        openExample_ = new AppButton(AppButton::Variant::Text, view);
        openExample_->setObjectName(u"importOpenExample"_s);
        buttons->addWidget(saveTemplate_);
        buttons->addWidget(openExample_);
        buttons->addStretch(1);
        col->addLayout(buttons);
        col->addStretch(1);
        connect(saveTemplate_, &QPushButton::clicked, this, [this] { spawn(saveTemplate(), this); });
        connect(openExample_, &QPushButton::clicked, this, [this] { openExample(); });
        return view;
    }

    QWidget* buildMapping() {
        auto* view = new QWidget(this);
        view->setObjectName(u"importMapping"_s);
        auto* col = new QVBoxLayout(view);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        auto* fileRow = new QHBoxLayout();
        fileRow->addWidget(new IconWidget(
            icons::document, 22, [] { return AppColors::primaryColor(); }, view));
        fileName_ = importLabel(u"strong"_s, view, u"importFileName"_s, false);
        // With an ignored horizontal size hint a long file name cannot widen the dialog. The label
        // takes the width that is left, and renderMapping() shortens the text to fit it.
        fileName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        fileRow->addWidget(fileName_, 1);
        totalRows_ = importLabel(u"secondary"_s, view, u"importTotalRows"_s, false);
        fileRow->addWidget(totalRows_);
        col->addLayout(fileRow);
        mapTitle_ = importLabel(u"heading"_s, view);
        col->addWidget(mapTitle_);
        mapHint_ = importLabel(u"secondary"_s, view);
        col->addWidget(mapHint_);
        auto* grid = new QGridLayout();
        grid->setColumnStretch(1, 1);
        int row = 0;
        // One row for each import field, in the order of importfield::all. fieldLabels_ and
        // combos_ grow in step with it, and renderMapping() depends on this when it uses one index
        // for all three.
        for (ImportField f : importfield::all) {
            auto* label = importLabel(u"body"_s, view, {}, false);
            if (importfield::isRequired(f)) label->setFont(theme::uiFont(14, QFont::DemiBold));
            auto* combo = new QComboBox(view);
            combo->setObjectName(u"importColumn_"_s + QLatin1StringView(importfield::apiKey(f)));
            // The activated signal comes from a choice by the user, not from setCurrentIndex(), so
            // redrawing does not set off a new preview. Entry 0 is the dash and means no column;
            // the others are shifted by one, so entry 3 stands for column 2.
            connect(combo, &QComboBox::activated, this,
                    [this, f](int index) { setMapping(f, index <= 0 ? std::nullopt : std::optional<int>(index - 1)); });
            grid->addWidget(label, row, 0);
            grid->addWidget(combo, row, 1);
            fieldLabels_ << label;
            combos_ << combo;
            ++row;
        }
        col->addLayout(grid);
        missing_ = importLabel(u"error"_s, view, u"importRequiredMissing"_s);
        col->addWidget(missing_);

        // Concerns rows that match clients already in the shop. It is shown only when the preview
        // counts at least one such row.
        existingBox_ = new QFrame(view);
        existingBox_->setObjectName(u"importExistingBox"_s);
        existingBox_->setFrameShape(QFrame::StyledPanel);
        auto* box = new QVBoxLayout(existingBox_);
        existingText_ = importLabel(u"strong"_s, existingBox_, u"importExistingText"_s);
        addDebtAgain_ = new QCheckBox(existingBox_);
        addDebtAgain_->setObjectName(u"importAddDebtAgain"_s);
        updateExisting_ = new QCheckBox(existingBox_);
        updateExisting_->setObjectName(u"importUpdateExisting"_s);
        box->addWidget(existingText_);
        box->addWidget(addDebtAgain_);
        box->addWidget(updateExisting_);
        col->addWidget(existingBox_);
        // The choices are copied into fields at once. renderMapping() sets the boxes from these
        // fields, and start() reads the fields rather than the widgets.
        connect(addDebtAgain_, &QCheckBox::toggled, this, [this](bool on) { addDebtAgainOn_ = on; });
        connect(updateExisting_, &QCheckBox::toggled, this, [this](bool on) { updateExistingOn_ = on; });

        auto* previewRow = new QHBoxLayout();
        previewTitle_ = importLabel(u"strong"_s, view, {}, false);
        previewRow->addWidget(previewTitle_);
        previewSpinner_ = new Spinner(16, 2, {}, view);
        previewSpinner_->setObjectName(u"importPreviewSpinner"_s);
        previewRow->addWidget(previewSpinner_);
        previewRow->addStretch(1);
        col->addLayout(previewRow);
        previewModel_ = new ImportPreviewModel(this);
        previewTable_ = new QTableView(view);
        previewTable_->setObjectName(u"importPreviewTable"_s);
        previewTable_->setModel(previewModel_);
        previewTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        previewTable_->setSelectionMode(QAbstractItemView::NoSelection);
        previewTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        previewTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        previewTable_->setMinimumHeight(200);
        col->addWidget(previewTable_);
        // Stands in the place of the table when there is nothing to show, for instance before both
        // required columns are chosen or after a failed preview request.
        noPreview_ = importLabel(u"secondary"_s, view, u"importNoPreview"_s);
        noPreview_->setText(u"—"_s);
        col->addWidget(noPreview_);
        col->addStretch(1);
        return view;
    }

    QWidget* buildProgress() {
        auto* view = new QWidget(this);
        view->setObjectName(u"importProgress"_s);
        auto* col = new QVBoxLayout(view);
        col->setContentsMargins(0, 24, 0, 0);
        col->setSpacing(12);
        progressFile_ = importLabel(u"strong"_s, view);
        col->addWidget(progressFile_);
        progressBar_ = new ProgressLine(6, view);
        progressBar_->setObjectName(u"importProgressBar"_s);
        col->addWidget(progressBar_);
        progressText_ = importLabel(u"secondary"_s, view, u"importProgressText"_s);
        col->addWidget(progressText_);
        col->addStretch(1);
        return view;
    }

    QWidget* buildResult() {
        auto* view = new QWidget(this);
        view->setObjectName(u"importResult"_s);
        auto* col = new QVBoxLayout(view);
        col->setContentsMargins(0, 16, 0, 0);
        col->setSpacing(8);
        auto* head = new QHBoxLayout();
        // The glyph given here is only a start value; renderResult() sets glyph and colour
        // according to whether rows failed.
        resultIcon_ = new IconWidget(icons::checkCircle, 32, view);
        head->addWidget(resultIcon_);
        resultTitle_ = importLabel(u"heading"_s, view, u"importResultTitle"_s);
        head->addWidget(resultTitle_, 1);
        col->addLayout(head);
        imported_ = importLabel(u"body"_s, view, u"importImported"_s);
        col->addWidget(imported_);
        failedTitle_ = importLabel(u"strong"_s, view, u"importFailedTitle"_s);
        col->addWidget(failedTitle_);
        resultErrors_ = importLabel(u"body"_s, view, u"importResultErrors"_s);
        col->addWidget(resultErrors_);
        moreErrors_ = importLabel(u"secondary"_s, view, u"importMoreErrors"_s);
        col->addWidget(moreErrors_);
        col->addStretch(1);
        return view;
    }

    QWidget* buildError() {
        auto* view = new QWidget(this);
        view->setObjectName(u"importError"_s);
        auto* col = new QVBoxLayout(view);
        col->setContentsMargins(0, 24, 0, 0);
        col->setSpacing(8);
        col->addWidget(new IconWidget(
                           icons::errorOutline, 48, [] { return AppColors::errorColor(); }, view),
                       0, Qt::AlignHCenter);
        errorTitle_ = importLabel(u"heading"_s, view);
        errorTitle_->setAlignment(Qt::AlignHCenter);
        col->addWidget(errorTitle_);
        errorMessage_ = importLabel(u"body"_s, view, u"importErrorMessage"_s);
        errorMessage_->setAlignment(Qt::AlignHCenter);
        col->addWidget(errorMessage_);
        errorRows_ = importLabel(u"body"_s, view, u"importErrorRows"_s);
        col->addWidget(errorRows_);
        col->addStretch(1);
        return view;
    }

    // ---- Texts and state on screen ----

    void retranslate() override {
        title_->setText(l10n::tr(u"Импорт клиентов", u"Mijozlarni import qilish"));
        QString intro = l10n::tr(
            u"Добавьте клиентов из Excel (xlsx, xls) или CSV в Bexlora. Названия столбцов могут быть любыми: после "
            u"выбора файла вы укажете, где имя, телефон, сумма долга, дата возврата и адрес.\n <b>Имя</b> и "
            u"<b>телефон</b> обязательны, остальное — по желанию.",
            u"Excel (xlsx, xls) yoki CSV fayldagi mijozlaringizni Bexlora'ga kiritib oling. Ustun nomlari istalgancha "
            u"bo'lishi mumkin: faylni tanlaganingizdan keyin qaysi ustun ism, telefon, qarz summasi, qaytarish sanasi "
            u"va manzil ekanini tanlaysiz.\n <b>Ism</b> va <b>telefon</b> — majburiy, qolganlari ixtiyoriy.");
        // The translations carry bold tags, which are cut out here so that they do not appear as
        // text. The line break between the two sentences stays.
        intro.remove(u"<b>"_s).remove(u"</b>"_s);
        intro_->setText(intro);
        guideTitle_->setText(l10n::tr(u"Инструкции по импорту", u"Import bo'yicha ko'rsatmalar"));
        formats_->setText(u"• "_s + l10n::tr(u"Форматы файлов", u"Fayl formatlari") + u": CSV, Excel (.xlsx, .xls)"_s);
        maxRows_->setText(u"• "_s + l10n::tr(u"Максимальное количество строк", u"Maksimal qatorlar soni") + u": "_s +
                          QString::number(importMaxRowsStated));
        anyNames_->setText(u"• "_s +
                           l10n::tr(u"Названия столбцов могут быть любыми — вы сопоставите их на следующем шаге",
                                    u"Ustun nomlari istalgancha bo'lishi mumkin — keyingi qadamda moslashtirasiz"));
        required_->setText(l10n::tr(u"Обязательно", u"Majburiy") + u": "_s + importfield::label(ImportField::name) +
                           u", "_s + importfield::label(ImportField::phone));
        optional_->setText(
            l10n::tr(u"Опционально", u"Ixtiyoriy") + u": "_s + importfield::label(ImportField::debtAmount) + u", "_s +
            importfield::label(ImportField::dueDate) + u", "_s + importfield::label(ImportField::address));
        exampleLine_->setText(u"• "_s + l10n::tr(u"Пример формата", u"Misol formatda"));
        saveTemplate_->setText(l10n::tr(u"Сохранить шаблон (misol.xlsx)", u"Namuna (misol.xlsx) saqlash"));
        openExample_->setText(l10n::tr(u"Открыть пример в браузере", u"Namunani brauzerda ochish"));
        mapTitle_->setText(l10n::tr(u"Сопоставьте столбцы", u"Ustunlarni moslashtiring"));
        mapHint_->setText(l10n::tr(
            u"Выберите, в каком столбце файла находится каждое поле. Мы попробовали определить их сами.",
            u"Har bir maydon fayldagi qaysi ustunda ekanini tanlang. Biz ularni o'zimiz topishga harakat qildik."));
        missing_->setText(l10n::tr(u"Выберите столбцы с именем и телефоном", u"Ism va telefon ustunini tanlang"));
        addDebtAgain_->setText(l10n::tr(u"Снова добавить их долг", u"Ularning qarzini yana qo'shish"));
        updateExisting_->setText(l10n::tr(u"Обновить имя и адрес", u"Ism va manzilini yangilash"));
        previewTitle_->setText(l10n::tr(u"Предпросмотр данных", u"Ma'lumotlar ko'rinishi"));
        errorTitle_->setText(l10n::tr(u"Ошибка импорта", u"Import xatosi"));
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        pick_->setText(l10n::tr(u"Выбрать файл", u"Faylni tanlash"));
        otherFile_->setText(l10n::tr(u"Выбрать другой файл", u"Boshqa faylni tanlash"));
        start_->setText(l10n::tr(u"Начать импорт", u"Importni boshlash"));
        // Closing does not stop the service's import, so the button does not offer to cancel it.
        leave_->setText(l10n::tr(u"Закрыть окно", u"Oynani yopish"));
        done_->setText(l10n::tr(u"Закрыть", u"Yopish"));
        errorClose_->setText(l10n::tr(u"Закрыть", u"Yopish"));
        retry_->setText(l10n::tr(u"Повторить", u"Qayta urinish"));
        // The icons must be set again here because they are drawn with the theme colours of the
        // moment; the widgets given a colour function instead are not touched.
        refreshIcons();
        showState();
    }

    // Builds each icon as a picture in a fixed colour. White goes on the filled buttons, the
    // primary colour on the outlined and text ones.
    void refreshIcons() {
        pick_->setIcon(glyphIcon(icons::upload, Qt::white, 18));
        start_->setIcon(glyphIcon(icons::play, Qt::white, 18));
        saveTemplate_->setIcon(glyphIcon(icons::download, AppColors::primaryColor(), 18));
        openExample_->setIcon(glyphIcon(icons::openInNew, AppColors::primaryColor(), 18));
    }

    // The one place that turns status_ and busy_ into visible widgets. It may be called any number
    // of times, since it sets everything from the fields and changes none of them. Only the
    // current view is rendered; the others are brought up to date when their state is entered.
    void showState() {
        switch (status_) {
        case ImportStatus::initial: stack_->setCurrentIndex(0); break;
        case ImportStatus::uploaded: stack_->setCurrentIndex(1); break;
        case ImportStatus::importing: stack_->setCurrentIndex(2); break;
        case ImportStatus::completed: stack_->setCurrentIndex(3); break;
        case ImportStatus::error: stack_->setCurrentIndex(4); break;
        }
        // While a request runs the close button is disabled too, so closeFlow() is not entered
        // from it in the middle of an upload or a start request.
        closeX_->setEnabled(!busy_);
        const bool initial = status_ == ImportStatus::initial;
        const bool uploaded = status_ == ImportStatus::uploaded;
        cancel_->setVisible(initial);
        pick_->setVisible(initial);
        cancel_->setEnabled(!busy_);
        // Touches the busy display only when it really changes, because showState() runs often.
        // The display belongs to the first view alone; busy_ is also set while an import is being
        // started, when this button is hidden.
        if (pick_->isBusy() != (busy_ && initial)) pick_->setBusy(busy_ && initial);
        pick_->setEnabled(!busy_);
        otherFile_->setVisible(uploaded);
        otherFile_->setEnabled(!busy_);
        start_->setVisible(uploaded);
        // Needs both required columns. start() checks the same conditions again, so the disabled
        // button is not the only guard.
        start_->setEnabled(!busy_ && !mapping_.missesRequired());
        leave_->setVisible(status_ == ImportStatus::importing);
        done_->setVisible(status_ == ImportStatus::completed);
        errorClose_->setVisible(status_ == ImportStatus::error);
        retry_->setVisible(status_ == ImportStatus::error);
        if (uploaded) renderMapping();
        if (status_ == ImportStatus::importing) renderProgress();
        if (status_ == ImportStatus::completed) renderResult();
        if (status_ == ImportStatus::error) renderError();
    }

    void renderMapping() {
        const QString name = fileNameText_;
        // Cuts the name to the current width of the label, with 80 pixels as the least, since the
        // label may not have its final size before the page is first laid out. The full name stays
        // in the tooltip.
        fileName_->setText(fileName_->fontMetrics().elidedText(name, Qt::ElideRight, std::max(80, fileName_->width())));
        fileName_->setToolTip(name);
        totalRows_->setText(l10n::tr(u"Всего строк", u"Jami qatorlar") + u": "_s + QString::number(totalRowsCount_));
        // The combos were created from importfield::all, so index i means the same field in all
        // three lists.
        for (qsizetype i = 0; i < combos_.size(); ++i) {
            const ImportField f = importfield::all[i];
            QString label = importfield::label(f);
            label += importfield::isRequired(f) ? u" *"_s : u" ("_s + l10n::tr(u"Опционально", u"Ixtiyoriy") + u")"_s;
            fieldLabels_[i]->setText(label);
            QComboBox* combo = combos_[i];
            // Clearing and refilling changes the current index several times. Blocking the signals
            // keeps these steps from reaching listeners as if they were choices.
            const QSignalBlocker block(combo);
            combo->clear();
            combo->setPlaceholderText(l10n::tr(u"Выберите столбец", u"Ustunni tanlang"));
            combo->addItem(u"—"_s);
            // A column without a heading is listed by its position counted from one: an empty
            // heading at index 2 is shown as #3.
            for (qsizetype h = 0; h < headers_.size(); ++h)
                combo->addItem(headers_[h].isEmpty() ? u"#"_s + QString::number(h + 1) : headers_[h]);
            const std::optional<int> column = mapping_.column(f);
            // Reverses the shift made in the activated handler: column 2 selects entry 3. No
            // column, or an index beyond the headings of this file, selects the dash.
            combo->setCurrentIndex(column && *column < headers_.size() ? *column + 1 : 0);
            combo->setEnabled(!busy_);
        }
        missing_->setVisible(mapping_.missesRequired());
        // Without a preview the count is zero and the box is hidden. Hiding it does not alter the
        // two choices; start() sends them as they stand.
        const int existing = preview_ ? preview_->existingClients : 0;
        existingBox_->setVisible(existing > 0);
        existingText_->setText(l10n::tr(QString::number(existing) + u" строк относятся к уже существующим клиентам."_s,
                                        QString::number(existing) + u" ta qator mavjud mijozlaringizga tegishli."_s));
        {
            // The boxes follow the fields here, so their toggled handlers need not run. The inner
            // block ends the blocking as soon as both are set.
            const QSignalBlocker a(addDebtAgain_);
            const QSignalBlocker u(updateExisting_);
            addDebtAgain_->setChecked(addDebtAgainOn_);
            updateExisting_->setChecked(updateExistingOn_);
        }
        previewSpinner_->setVisible(previewLoading_);
        previewModel_->setPreview(preview_, mapping_);
        // Rows alone are not enough: with no column to display the table would be an empty frame,
        // so the model is asked as well. It must have received the preview and mapping just
        // before.
        const bool hasRows = preview_ && !preview_->rows.isEmpty() && previewModel_->columnCount() > 0;
        previewTable_->setVisible(hasRows);
        // While a preview is loading the spinner already says so, and the dash would wrongly
        // suggest that there is no data.
        noPreview_->setVisible(!hasRows && !previewLoading_);
    }

    void renderProgress() {
        progressFile_->setText(fileNameText_);
        // When the number of rows is unknown, 100 serves as the total, which also avoids dividing
        // by zero. The text below uses the same fallback.
        const int total = totalRowsCount_ > 0 ? totalRowsCount_ : 100;
        // No value is passed until the first rows are processed; after that it is a fraction. With
        // 50 of 200 rows done the bar gets 0.25.
        progressBar_->setValue(processed_ <= 0 ? std::nullopt : std::optional<double>(double(processed_) / total));
        progressText_->setText(l10n::tr(u"Обработка строк", u"Qatorlarni qayta ishlash") + u": "_s +
                               QString::number(processed_) + u"/"_s +
                               QString::number(totalRowsCount_ < 1 ? 100 : totalRowsCount_));
    }

    void renderResult() {
        // The counts are optional in the service's answer. A missing failure count is replaced by
        // the number of listed errors, so three errors without a count give 3; a missing success
        // count is replaced by the last processed count.
        const ImportStatusResult r = result_.value_or(ImportStatusResult{});
        const int failed = r.failedRows.value_or(int(r.errors.size()));
        const int imported = r.successfulRows.value_or(processed_);
        if (failed == 0) {
            resultIcon_->setGlyph(icons::checkCircle);
            resultIcon_->setColor([] { return AppColors::positive(); });
            resultTitle_->setText(l10n::tr(u"Импорт завершен", u"Import yakunlandi"));
        } else {
            resultIcon_->setGlyph(icons::warning);
            resultIcon_->setColor([] { return AppColors::warning(); });
            resultTitle_->setText(l10n::tr(u"Импорт завершён, но некоторые строки не импортированы",
                                           u"Import tugadi, lekin ba'zi qatorlar import qilinmadi"));
        }
        imported_->setText(l10n::tr(u"Импортировано клиентов: "_s + QString::number(imported),
                                    QString::number(imported) + u" ta mijoz import qilindi"_s));
        failedTitle_->setVisible(failed > 0);
        failedTitle_->setText(l10n::tr(u"Не импортировано строк: "_s + QString::number(failed) + u":"_s,
                                       QString::number(failed) + u" ta qator import qilinmadi:"_s));
        QStringList lines;
        // Lists errors only when rows count as failed. A reported count of zero keeps the list
        // hidden even if the answer carries error entries.
        if (failed > 0)
            for (qsizetype i = 0; i < r.errors.size() && i < resultErrorLines; ++i) lines << rowErrorLine(r.errors[i]);
        resultErrors_->setText(lines.join(u'\n'));
        resultErrors_->setVisible(!lines.isEmpty());
        // With 27 errors 20 are listed and this gives 7. With 5 it gives -15, which is why the
        // line is shown only for a positive value.
        const qsizetype more = r.errors.size() - resultErrorLines;
        moreErrors_->setVisible(failed > 0 && more > 0);
        moreErrors_->setText(l10n::tr(u"Ещё ошибок в строках: "_s + QString::number(more),
                                      u"Yana "_s + QString::number(more) + u" ta qatorda xato bor"_s));
    }

    void renderError() {
        errorMessage_->setText(errorMessageText_);
        QStringList lines;
        // Rows are listed only if the service itself reported the import as failed. After a failed
        // upload, a refused request or the end of watching, result_ holds no such answer and the
        // message stands alone.
        if (result_ && result_->status == ImportStatus::error)
            for (qsizetype i = 0; i < result_->errors.size() && i < failureErrorLines; ++i)
                lines << rowErrorLine(result_->errors[i]);
        errorRows_->setText(lines.join(u'\n'));
        errorRows_->setVisible(!lines.isEmpty());
    }

    // ---- Steps ----

    bool isOpen() const { return dialog() && !dialog()->isFinished(); }

    // Common end of every step that fails. It stops polling and releases busy_, so the error
    // view's buttons work. An empty message is replaced by a general one. A result with row errors
    // must be stored before the call, because showState() renders it at once.
    void fail(const QString& message) {
        poll_.cancel();
        busy_ = false;
        status_ = ImportStatus::error;
        errorMessageText_ = message.isEmpty() ? l10n::tr(u"Что-то пошло не так", u"Nimadir xato ketdi") : message;
        showState();
    }

    // Returns to the instructions and forgets the file, its mapping and its results. The choices
    // about existing clients are kept for the next file, and the poll counter is set to zero by
    // start().
    void reset() {
        poll_.cancel();
        status_ = ImportStatus::initial;
        busy_ = false;
        fileNameText_.clear();
        uploadId_.reset();
        headers_.clear();
        mapping_ = {};
        preview_.reset();
        totalRowsCount_ = 0;
        processed_ = 0;
        result_.reset();
        errorMessageText_.clear();
        showState();
    }

    // Covers choosing and uploading in one run. busy_ is raised before the first wait, so a second
    // click returns at once, and it stays up until the upload is answered, the choice is abandoned
    // or an error is shown.
    QCoro::Task<void> pickFile() {
        if (busy_) co_return;
        busy_ = true;
        showState();
        // The widget can be destroyed while the coroutine waits. After each co_await the code goes
        // through this guarded pointer, which becomes null in that case, and not through this.
        QPointer<ImportClientsContent> self(this);
        const QStringList extensions{u"csv"_s, u"xlsx"_s, u"xls"_s};
        QCoro::Task<std::optional<QString>> picking = uploads::pickFile(window(), extensions);
        const std::optional<QString> path = co_await std::move(picking);
        if (!self || !self->isOpen()) co_return;
        // Leaving the picker without a file is no failure of the import: the dialog stays on the
        // instructions, ready for another try, and only a notice appears.
        if (!path || path->isEmpty()) {
            self->busy_ = false;
            self->showState();
            showError(self, l10n::tr(u"Файл не выбран", u"Fayl tanlanmagan"));
            co_return;
        }
        // The shop is read after the picker has closed, so the upload goes to the one selected at
        // that moment. start() reads the selection again for the import.
        const std::optional<qint64> shopId = selectedShopId(self->container_.read(selectedShopProvider));
        if (!shopId) {
            self->busy_ = false;
            self->showState();
            co_return;
        }
        self->fileNameText_ = fileNameOf(*path);
        ClientsRepository& repository = self->container_.read(clientsRepositoryProvider);
        const ApiResult<ImportUploadResult> r = co_await repository.uploadImportFile(fileNameOf(*path), *path, *shopId);
        if (!self || !self->isOpen()) co_return;
        // A failed upload moves to the error view. Retrying from there goes through reset(), so
        // the user picks a file again.
        if (r.isFailure()) {
            self->fail(localizedMessage(r.failure()));
            co_return;
        }
        // All the fields that the mapping view reads are filled before showState() draws it. The
        // suggested mapping preselects the combos; if it lacks the name or phone column,
        // loadPreview() sends no request and the user has to choose first.
        self->busy_ = false;
        self->status_ = ImportStatus::uploaded;
        self->uploadId_ = r.data().uploadId;
        self->headers_ = r.data().headers;
        self->mapping_ = r.data().suggestedMappings;
        self->totalRowsCount_ = r.data().totalRows;
        self->showState();
        self->loadPreview();
    }

    // Called for each choice in a combo, including the dash, which clears the field. The preview
    // is requested again because both the shown columns and the service's answer depend on the
    // mapping.
    void setMapping(ImportField f, std::optional<int> column) {
        mapping_ = mapping_.withColumn(f, column);
        loadPreview();
    }

    void loadPreview() {
        // A preview needs an uploaded file and both required columns. Otherwise the old one is
        // dropped, since it would belong to another mapping, and the view is still redrawn to show
        // the message about missing columns.
        if (!uploadId_ || mapping_.missesRequired()) {
            preview_.reset();
            showState();
            return;
        }
        // Numbers the requests so that a slow answer cannot replace a newer one. If two quick
        // choices send requests 4 and 5, the answer to 4 finds the counter at 5 and is ignored,
        // whichever arrives first.
        const int generation = ++previewGeneration_;
        previewLoading_ = true;
        showState();
        ClientsRepository& repository = container_.read(clientsRepositoryProvider);
        QPointer<ImportClientsContent> self(this);
        spawn(repository.previewImport(mapping_, *uploadId_), this, [self, generation](ApiResult<ImportPreview> r) {
            if (!self || !self->isOpen() || generation != self->previewGeneration_) return;
            self->previewLoading_ = false;
            if (r.isSuccess()) {
                self->preview_ = r.data();
                // The preview's row count replaces the one from the upload when it is positive; a
                // zero leaves the known count in place for the progress view.
                if (r.data().totalRows > 0) self->totalRowsCount_ = r.data().totalRows;
            } else {
                // A failed preview does not end the flow. The table gives way to the dash, and the
                // import can still be started.
                self->preview_.reset();
            }
            self->showState();
        });
    }

    // Asks the service to begin and then switches to watching. The request only starts the work;
    // progress and outcome come through checkStatus().
    QCoro::Task<void> start() {
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        // The conditions are checked before anything changes, so a call that does not meet them
        // leaves the dialog as it was.
        if (!shopId || !uploadId_ || mapping_.missesRequired() || busy_) co_return;
        busy_ = true;
        showState();
        QPointer<ImportClientsContent> self(this);
        ClientsRepository& repository = container_.read(clientsRepositoryProvider);
        const ApiResult<bool> r =
            co_await repository.startImport(*uploadId_, mapping_, *shopId, updateExistingOn_, addDebtAgainOn_);
        if (!self || !self->isOpen()) co_return;
        if (r.isFailure()) {
            self->fail(localizedMessage(r.failure()));
            co_return;
        }
        self->busy_ = false;
        self->status_ = ImportStatus::importing;
        // Counters from an earlier run must not carry over: an old poll count would shorten the
        // watching time, and an old processed count would show progress too early.
        self->processed_ = 0;
        self->polls_ = 0;
        self->showState();
        // The timer is kept in poll_ so that fail(), reset(), closeFlow() and a completed import
        // can cancel it.
        self->poll_ = self->container_.read(clockProvider).every(importPollMs, self, [self] {
            if (self) self->checkStatus();
        });
    }

    // Runs on each tick of the timer. A tick that finds the previous request unanswered returns
    // before counting, so slow answers do not use up the allowed polls and requests do not
    // overlap.
    void checkStatus() {
        if (!uploadId_ || pollInFlight_) return;
        // The counter is raised first, so polls 1 to 60 are sent and the next tick, at 61, gives
        // up. This ends the watching, not the import, and the message shown through the error view
        // says so.
        if (++polls_ > importMaxPolls) {
            invalidateClientLists(container_);  // what is in by now shows
            fail(l10n::tr(u"Импорт ещё идёт на сервере. Список клиентов обновится позже.",
                          u"Import hali serverda davom etmoqda. Mijozlar ro'yxati keyinroq yangilanadi."));
            return;
        }
        pollInFlight_ = true;
        ClientsRepository& repository = container_.read(clientsRepositoryProvider);
        QPointer<ImportClientsContent> self(this);
        spawn(repository.importStatus(*uploadId_), this, [self](ApiResult<ImportStatusResult> r) {
            if (!self) return;
            // Cleared before any other check. If an early return came first, the flag would stay
            // set and every later tick would be skipped.
            self->pollInFlight_ = false;
            // An answer can arrive after the dialog has closed or the watching has ended. It must
            // not move the dialog back to another view.
            if (!self->isOpen() || self->status_ != ImportStatus::importing) return;
            if (r.isFailure()) {
                // A lost or failed poll says nothing about the import itself: the next tick asks
                // again. Only an import the service no longer knows has ended.
                // Nor does asking again help when the service refuses to say.
                const ApiFailureKind kind = r.failure().kind;
                if (kind == ApiFailureKind::notFound || kind == ApiFailureKind::unauthorized ||
                    kind == ApiFailureKind::forbidden)
                    self->fail(localizedMessage(r.failure()));
                return;
            }
            const ImportStatusResult& s = r.data();
            if (s.status == ImportStatus::error) {
                // Stored before fail(), whose redraw reads the failed rows from it. A missing
                // message becomes an empty string, which fail() replaces with its general text.
                self->result_ = s;
                self->fail(s.message.value_or(QString()));
                return;
            }
            // An answer without a count keeps the last known one, so the bar does not fall back to
            // its start.
            if (s.processedRows) self->processed_ = *s.processedRows;
            if (s.status == ImportStatus::completed) {
                // Polling stops first, then the client lists are marked stale so that they show
                // the new clients, and the final answer is kept for the result view.
                self->poll_.cancel();
                invalidateClientLists(self->container_);
                self->status_ = ImportStatus::completed;
                self->result_ = s;
            }
            self->showState();
        });
    }

    // Closes at once unless an import is running. In that case the user confirms first, because
    // the service goes on adding clients and this dialog offers no way to stop it.
    QCoro::Task<void> closeFlow() {
        QPointer<ImportClientsContent> self(this);
        if (status_ == ImportStatus::importing) {
            const bool yes = co_await confirm(
                this, l10n::tr(u"Закрыть окно импорта?", u"Import oynasini yopasizmi?"),
                l10n::tr(u"Импорт продолжится на сервере: клиенты добавятся и после закрытия окна. Отменить его "
                         u"отсюда нельзя.",
                         u"Import serverda davom etadi: oyna yopilgandan keyin ham mijozlar qo'shiladi. Uni bu yerdan "
                         u"to'xtatib bo'lmaydi."),
                l10n::tr(u"Закрыть", u"Yopish"));
            // Polling continues while the question is open, so the import may finish or fail
            // meanwhile. A refusal therefore leaves everything untouched, and the dialog shows
            // whatever state has been reached.
            if (!yes || !self || !self->isOpen()) co_return;
            self->poll_.cancel();
            // What the service has added so far shows at once; the rest on the next reload.
            invalidateClientLists(self->container_);
        }
        // Reached directly when nothing is being imported. No wait has happened on that path, so
        // self is still valid without a check.
        self->poll_.cancel();
        self->closeDialog();
    }

    // Writes an example workbook to a place the user chooses. It is built before the picker opens,
    // so no path is asked for when there is nothing to save.
    QCoro::Task<void> saveTemplate() {
        const std::optional<QByteArray> bytes = ClientImportFile::buildTemplate();
        if (!bytes) co_return;
        QPointer<ImportClientsContent> self(this);
        const std::optional<QString> path = co_await uploads::pickSavePath(
            window(), QString::fromLatin1(ClientImportFile::templateFileName), u"xlsx"_s);
        if (!path) co_return;
        // QSaveFile writes to a temporary file and replaces the target only in commit(). If a step
        // fails, a file already at that path keeps its old content.
        QSaveFile file(*path);
        QString error;
        // The steps run in order and stop at the first failure. A write shorter than the template
        // counts as one, so a cut file is not committed.
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
            error = file.errorString();
        // Comes after the writing on purpose of order: saving needs only local values, so the file
        // is complete even if the dialog has gone, and just the notice is left out.
        if (!self || !self->isOpen()) co_return;
        if (error.isEmpty())
            showSuccess(self, l10n::tr(u"Сохранено: ", u"Saqlandi: ") + *path);
        else
            showError(self, error);
    }

    void openExample() {
        // Address and opener both come from the container. No opener, an invalid address and an
        // opener that returns false all end in the same notice.
        const QUrl url = container_.read(clientImportExampleUrlProvider);
        const UrlOpener opener = container_.read(urlOpenerProvider);
        if (!(opener && url.isValid() && opener(url)) && isOpen())
            showError(this, l10n::tr(u"Не удалось открыть ссылку", u"Havolani ochib bo'lmadi"));
    }

    // Held by reference, so the container has to outlive the dialog and the requests it starts.
    ProviderContainer& container_;

    // Selects the view. It moves from initial to uploaded, importing and completed; error can be
    // entered from several steps, and reset() leads back to initial.
    ImportStatus status_ = ImportStatus::initial;
    // True while a file is being picked or uploaded and while the start request runs. It is false
    // during the import itself, so the window can be closed then.
    bool busy_ = false;
    QString fileNameText_;
    // Present only after a successful upload. Preview, start and polling all refuse to run without
    // it.
    std::optional<QString> uploadId_;
    int totalRowsCount_ = 0;
    QStringList headers_;
    // Holds positions in headers_ counted from zero, not heading texts, so files with repeated or
    // empty headings can be mapped as well.
    ImportMapping mapping_;
    std::optional<ImportPreview> preview_;
    bool previewLoading_ = false;
    // Raised for each preview request and compared when the answer arrives; only the latest number
    // is accepted.
    int previewGeneration_ = 0;
    // The defaults differ: names and addresses of existing clients are updated unless the user
    // objects, while their debts are added again only on request, since that would count the same
    // debt twice.
    bool updateExistingOn_ = true;
    bool addDebtAgainOn_ = false;
    int processed_ = 0;
    // Holds the last final answer, completed or failed. Answers from a running import update
    // processed_ only.
    std::optional<ImportStatusResult> result_;
    QString errorMessageText_;
    Timer poll_;
    bool pollInFlight_ = false;
    // Counts the status requests of the current import, not the ticks of the timer; skipped ticks
    // leave it unchanged.
    int polls_ = 0;

    // Widgets are created once in the constructor and belong to their Qt parents, so these
    // pointers are never deleted here.
    QLabel* title_ = nullptr;
    QToolButton* closeX_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* intro_ = nullptr;
    QLabel* guideTitle_ = nullptr;
    QLabel* formats_ = nullptr;
    QLabel* maxRows_ = nullptr;
    QLabel* anyNames_ = nullptr;
    QLabel* required_ = nullptr;
    QLabel* optional_ = nullptr;
    QLabel* exampleLine_ = nullptr;
    AppButton* saveTemplate_ = nullptr;
    AppButton* openExample_ = nullptr;
    QLabel* fileName_ = nullptr;
    QLabel* totalRows_ = nullptr;
    QLabel* mapTitle_ = nullptr;
    QLabel* mapHint_ = nullptr;
    // Both lists run parallel to importfield::all.
    QList<QLabel*> fieldLabels_;
    QList<QComboBox*> combos_;
    QLabel* missing_ = nullptr;
    QFrame* existingBox_ = nullptr;
    QLabel* existingText_ = nullptr;
    QCheckBox* addDebtAgain_ = nullptr;
    QCheckBox* updateExisting_ = nullptr;
    QLabel* previewTitle_ = nullptr;
    Spinner* previewSpinner_ = nullptr;
    ImportPreviewModel* previewModel_ = nullptr;
    QTableView* previewTable_ = nullptr;
    QLabel* noPreview_ = nullptr;
    QLabel* progressFile_ = nullptr;
    ProgressLine* progressBar_ = nullptr;
    QLabel* progressText_ = nullptr;
    IconWidget* resultIcon_ = nullptr;
    QLabel* resultTitle_ = nullptr;
    QLabel* imported_ = nullptr;
    QLabel* failedTitle_ = nullptr;
    QLabel* resultErrors_ = nullptr;
    QLabel* moreErrors_ = nullptr;
    QLabel* errorTitle_ = nullptr;
    QLabel* errorMessage_ = nullptr;
    QLabel* errorRows_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* pick_ = nullptr;
    AppButton* otherFile_ = nullptr;
    AppButton* start_ = nullptr;
    AppButton* leave_ = nullptr;
    AppButton* done_ = nullptr;
    AppButton* errorClose_ = nullptr;
    AppButton* retry_ = nullptr;
};

}  // namespace

// Opens the dialog and finishes when it has a result, whose value is not used. If no overlay host
// is found for the given widget, it returns without showing anything.
QCoro::Task<void> showImportClientsDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    auto* content = new ImportClientsContent(container);
    DialogOptions o;
    // Keeps the dialog from being dismissed casually, so that leaving goes through its own buttons
    // and, during an import, through the question in closeFlow().
    o.dismissible = false;
    // Width and maximum width are the same sum, 688, and should be changed together.
    o.width = 640 + 48;
    o.maxWidth = 640 + 48;
    OverlayDialog* dialog = host->open(content, o);
    (void)co_await dialog->result();
}
