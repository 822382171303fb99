/*
 * Shows the printer settings panel together with a card listing supported printers. PrinterSection
 * builds both once, and arrange() moves the same two widgets between a side by side view and a
 * single scrolling column as resizeEvent() reports the width, so they keep their state. The list
 * card listens to a provider; a new value or a language change runs render(), which reads the
 * current value, rebuilds the pills and rows, and picks the spinner, hint or rows page.
 */
#include "features/settings/presentation/printer_section.h"

#include "core/printer/printer_settings_panel.h"
#include "core/state/container.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {
namespace {

// The content is stretched to the viewport's width and there is no horizontal bar, so whatever
// goes inside has to fit or wrap.
QScrollArea* plainScroll(QWidget* parent) {
    auto* s = new QScrollArea(parent);
    s->setFrameShape(QFrame::NoFrame);
    s->setWidgetResizable(true);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->viewport()->setAutoFillBackground(false);
    return s;
}

// The first line: paper sizes, connections and where it was checked, those present, by " · ";
// the second the note.
QString subtitleOf(const PrinterCompatibilityModel& m) {
    // Sizes "58 mm" and "80 mm" with "Bluetooth" and no date give "58 mm, 80 mm · Bluetooth". With
    // nothing present the result is empty, which rowOf() uses to hide the label.
    QStringList first;
    if (!m.paperSizes.isEmpty()) first << m.paperSizes.join(u", "_s);
    if (!m.connectionTypes.isEmpty()) first << m.connectionTypes.join(u", "_s);
    if (m.verifiedOn && !m.verifiedOn->isEmpty())
        first << settings_texts::supportedPrintersVerifiedOn() + u": "_s + *m.verifiedOn;
    QStringList lines;
    if (!first.isEmpty()) lines << first.join(u" · "_s);
    if (m.note && !m.note->isEmpty()) lines << *m.note;
    return lines.join(u'\n');
}

// The match is exact, so a status other than the two named ones, an empty one included, is shown
// as untested.
StatusPill* statusPillOf(const QString& status, QWidget* parent) {
    if (status == u"supported")
        return new StatusPill(settings_texts::supportedPrintersWorks(), AppColors::positive(), parent);
    if (status == u"unsupported")
        return new StatusPill(settings_texts::supportedPrintersNo(), AppColors::errorColor(), parent);
    return new StatusPill(settings_texts::supportedPrintersUntested(), AppColors::attention(), parent);
}

// Words and colour both follow the same flag, so they can't disagree.
StatusPill* capabilityPill(const QString& what, bool works, QWidget* parent) {
    const QString verdict = works ? settings_texts::supportedPrintersWorks() : settings_texts::supportedPrintersNo();
    return new StatusPill(what + u": "_s + verdict, works ? AppColors::positive() : AppColors::errorColor(), parent);
}

// The supported printers card; fetched while it is shown, again on its refresh.
class SupportedPrinters final : public CardFrame {
public:
    explicit SupportedPrinters(ProviderContainer& container, QWidget* parent = nullptr)
        : CardFrame(parent), container_(container) {
        setObjectName(u"supportedPrinters"_s);
        auto* head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        title_ = plainLabel(u"heading"_s, this, true);
        title_->setObjectName(u"supportedPrintersTitle"_s);
        head->addWidget(title_, 1);
        refresh_ = iconButton(icons::refresh, u"supportedPrintersRefresh"_s, this);
        // Only invalidates the provider; the new state reaches the card through the subscription,
        // not from here.
        connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(printerCompatibilityProvider); });
        head->addWidget(refresh_);
        body()->addLayout(head);

        pills_ = new QWidget(this);
        pills_->setObjectName(u"supportedPrintersPills"_s);
        pillsRow_ = new QHBoxLayout(pills_);
        pillsRow_->setContentsMargins(0, 0, 0, 0);
        pillsRow_->setSpacing(8);
        body()->addWidget(pills_);

        models_ = plainLabel(u"secondary"_s, this);
        body()->addWidget(models_);
        body()->addWidget(dividerLine(this));

        // The order in which pages are added matters, because render() picks them by index: 0 the
        // spinner, 1 the hint, 2 the rows.
        list_ = new QStackedWidget(this);
        auto* loading = new QWidget(list_);
        auto* loadingColumn = new QVBoxLayout(loading);
        loadingColumn->addWidget(new Spinner(28, 3, {}, loading), 0, Qt::AlignCenter);
        list_->addWidget(loading);
        // Serves both a failed fetch and an empty list; render() sets its text before showing it.
        hint_ = new EmptyHint(QString(), list_);
        list_->addWidget(hint_);
        auto* scroll = plainScroll(list_);
        scroll->setObjectName(u"supportedPrintersScroll"_s);
        rows_ = new QWidget;
        rows_->setObjectName(u"supportedPrintersRows"_s);
        rowsColumn_ = new QVBoxLayout(rows_);
        rowsColumn_->setContentsMargins(0, 0, 0, 0);
        rowsColumn_->setSpacing(0);
        scroll->setWidget(rows_);
        list_->addWidget(scroll);
        body()->addWidget(list_, 1);

        body()->addWidget(dividerLine(this));
        footer_ = plainLabel(u"caption"_s, this, true);
        footer_->setObjectName(u"supportedPrintersFooter"_s);
        body()->addWidget(footer_);

        // Comes after all the widgets are built, because firing at once may run render() inside
        // the constructor. The callback ignores its argument, as render() reads the provider
        // itself and so can also serve a language change.
        subscription_ = container_.listen(printerCompatibilityProvider,
                                          [this](const AsyncValue<PrinterCompatibilityResult>&) { render(); },
                                          {.fireImmediately = true});
        retranslate();
    }
    // The callback captures this, so the subscription is dropped before the card's members and
    // child widgets go.
    ~SupportedPrinters() override { subscription_ = {}; }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            // Pills, status texts and the hint are written by render(), not by retranslate(), so a
            // language change needs both.
            retranslate();
            render();
        }
        CardFrame::changeEvent(event);
    }

private:
    void retranslate() {
        title_->setText(settings_texts::supportedPrintersTitle());
        refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
        models_->setText(settings_texts::supportedPrintersModels());
        footer_->setText(settings_texts::supportedPrintersFooter());
    }

    // A layout item doesn't own its widget, so both are deleted. A stretch has no widget, and
    // deleting null does nothing. Layouts nested directly in the given one would lose their
    // widgets from view of this loop, so it suits only rows of plain widgets and stretches.
    void clear(QLayout* layout) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }

    void render() {
        const AsyncValue<PrinterCompatibilityResult> value = container_.read(printerCompatibilityProvider);
        clear(pillsRow_);
        // Null while there is no result to show. The local value is kept for the whole method
        // because the pointer is used down to the last row.
        const PrinterCompatibilityResult* result = value.valueIf();
        pills_->setVisible(result && result->capability);
        if (result && result->capability) {
            pillsRow_->addWidget(capabilityPill(settings_texts::supportedPrintersThermal(),
                                                result->capability->thermalBluetooth, pills_));
            pillsRow_->addWidget(capabilityPill(l10n::tr(u"Системная печать", u"Tizim orqali chop etish"),
                                                result->capability->systemPrint, pills_));
            pillsRow_->addStretch(1);
        }
        // The error is looked at only when there is no result; with neither, the fetch is taken to
        // be running and the spinner shows.
        if (!result) {
            if (value.hasError()) {
                hint_->setText(value.error().message);
                list_->setCurrentIndex(1);
            } else {
                list_->setCurrentIndex(0);
            }
            return;
        }
        // Rows from an earlier list stay on their hidden page here and are cleared when the next
        // list with models arrives.
        if (result->models.isEmpty()) {
            hint_->setText(settings_texts::supportedPrintersEmpty());
            list_->setCurrentIndex(1);
            return;
        }
        clear(rowsColumn_);
        for (int i = 0; i < result->models.size(); ++i) {
            // Dividers go between rows only: three models get two.
            if (i > 0) rowsColumn_->addWidget(dividerLine(rows_));
            rowsColumn_->addWidget(rowOf(result->models[i], i));
        }
        // Keeps a short list at the top instead of spreading it over the height; clear() removes
        // it with the rows next time.
        rowsColumn_->addStretch(1);
        list_->setCurrentIndex(2);
    }

    // The index goes into the object name, so the first row can be found as supportedPrinter_0.
    QWidget* rowOf(const PrinterCompatibilityModel& m, int index) {
        auto* row = new QWidget(rows_);
        row->setObjectName(u"supportedPrinter_"_s + QString::number(index));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(12);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        QLabel* title = plainLabel(QString(), row, true);
        title->setObjectName(u"supportedPrinterTitle"_s);
        title->setFont(theme::uiFont(14, QFont::Medium));
        // Trimming drops the joining space when the brand or the model is empty.
        title->setText((m.brand + u' ' + m.model).trimmed());
        text->addWidget(title);
        const QString subtitle = subtitleOf(m);
        QLabel* sub = wrappedTextLabel(u"caption"_s, row);
        sub->setObjectName(u"supportedPrinterSubtitle"_s);
        sub->setFont(theme::uiFont(12));
        sub->setText(subtitle);
        // A hidden label takes no room, so a printer without details keeps its title centred
        // beside the pill.
        sub->setVisible(!subtitle.isEmpty());
        text->addWidget(sub);
        line->addLayout(text, 1);
        line->addWidget(statusPillOf(m.status, row), 0, Qt::AlignVCenter);
        return row;
    }

    ProviderContainer& container_;
    QLabel* title_;
    QToolButton* refresh_;
    QWidget* pills_;
    QHBoxLayout* pillsRow_;
    QLabel* models_;
    QStackedWidget* list_;
    EmptyHint* hint_;
    QWidget* rows_;
    QVBoxLayout* rowsColumn_;
    QLabel* footer_;
    Subscription subscription_;
};

}  // namespace

// Builds both cards without a parent and both views empty; arrange() then places the cards, and
// that gives them their parents.
PrinterSection::PrinterSection(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"printerSection"_s);
    auto* card = new CardFrame;
    card->setObjectName(u"printerSettingsCard"_s);
    card->setPadding(20);
    card->body()->addWidget(new PrinterSettingsPanel(container, {}, card));
    settingsCard_ = card;
    supported_ = new SupportedPrinters(container);

    stack_ = new QStackedLayout(this);
    wideView_ = new QWidget(this);
    auto* wideRow = new QHBoxLayout(wideView_);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->setSpacing(16);
    leftScroll_ = plainScroll(wideView_);
    leftScroll_->setObjectName(u"printerSettingsScroll"_s);
    // Stretches 5 and 4 share the width left after the 16 pixel gap: of 916 pixels, 500 go to the
    // settings and 400 to the list, as far as minimum sizes allow.
    wideRow->addWidget(leftScroll_, 5);
    auto* right = new QWidget(wideView_);
    rightColumn_ = new QVBoxLayout(right);
    rightColumn_->setContentsMargins(0, 0, 0, 0);
    wideRow->addWidget(right, 4);
    stack_->addWidget(wideView_);

    narrowView_ = plainScroll(this);
    narrowView_->setObjectName(u"printerSectionScroll"_s);
    auto* narrowInner = new QWidget;
    narrowColumn_ = new QVBoxLayout(narrowInner);
    narrowColumn_->setContentsMargins(0, 0, 0, 0);
    narrowColumn_->setSpacing(16);
    // Stays last, because arrange() inserts the cards at 0 and 1, ahead of it.
    narrowColumn_->addStretch(1);
    narrowView_->setWidget(narrowInner);
    stack_->addWidget(narrowView_);
    // Gives the cards a place before the width is known; the first resize event switches to the
    // wide view if there is room.
    arrange(false);
}

// Moves the two cards into the view for the given mode. Resizes that keep the mode return at once,
// and arranged_ lets the very first call through whatever wide_ holds.
void PrinterSection::arrange(bool wide) {
    if (arranged_ && wide == wide_) return;
    arranged_ = true;
    wide_ = wide;
    // setWidget would delete what the scroll held: take it out first.
    if (leftScroll_->widget() == settingsCard_) leftScroll_->takeWidget();
    // Removing a widget from a layout that doesn't hold it changes nothing, so the previous mode
    // needn't be checked.
    narrowColumn_->removeWidget(settingsCard_);
    narrowColumn_->removeWidget(supported_);
    rightColumn_->removeWidget(supported_);
    if (wide) {
        // Undoes setFixedHeight() of the narrow mode, which sets both the minimum and the maximum;
        // otherwise the card would stay 480 high beside the settings.
        supported_->setMinimumHeight(0);
        supported_->setMaximumHeight(QWIDGETSIZE_MAX);
        leftScroll_->setWidget(settingsCard_);
        rightColumn_->addWidget(supported_);
        stack_->setCurrentWidget(wideView_);
    } else {
        // In the scrolling column nothing else limits the height, so a fixed one makes a long list
        // scroll inside its own card.
        supported_->setFixedHeight(480);
        narrowColumn_->insertWidget(0, settingsCard_);
        narrowColumn_->insertWidget(1, supported_);
        stack_->setCurrentWidget(narrowView_);
    }
    // Qt hides a widget when its parent changes, so both cards are shown again after the move.
    settingsCard_->show();
    supported_->show();
}

void PrinterSection::resizeEvent(QResizeEvent* event) {
    // Uses the new width from the event; a width equal to sideBySideWidth already counts as wide.
    arrange(event->size().width() >= sideBySideWidth);
    QWidget::resizeEvent(event);
}

}  // namespace settings
