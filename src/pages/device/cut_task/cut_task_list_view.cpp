/*
 * Shows the task dialog: an error banner, a machine selector and one card per queued task, with
 * the machine buttons below. The view keeps no task state of its own; clicks go to
 * CutTaskListController, whose announcement leads to refreshView, which reads the controller's
 * public fields. Cards are kept as long as the task list holds the same records in the same order
 * and are otherwise all rebuilt. A kept card compares its record with what it last showed and
 * updates its figures only after a change.
 */
#include "pages/device/cut_task/cut_task_list_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/device/device_manager.h"
#include "foundation/manager/user_info.h"
#include "localization/string_ext.h"
#include "pages/device/cut_task/cut_task_list_controller.h"
#include "theme/icon_font.h"
#include "widgets/dialog_content/glyph_button.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/modal_route/modal_route.h"

namespace {

QString loc(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// How a status shows: its label and colour, and the action button it offers.
struct StatusLook {
    // label and button are translation keys, put through loc when they are shown.
    const char* label;
    QRgb labelColor;
    const char* button;  // nullptr: a plain button without label
    char16_t glyph;
    // Colours the glyph and the text, and the spinner while marks are being read.
    QRgb foreground;
    QRgb fill;
};

// The looks are static, so a button can keep the returned pointer for as long as it lives. An
// unknown status gives null; the card then shows no status text and the button falls back to grey.
const StatusLook* lookOf(qint64 status) {
    static const StatusLook ready{"READY", 0xFF00B42A, "START", IconFont::taskStart, 0xFF00B42A, 0xFFCCF0D4};
    static const StatusLook processing{"IN_PROGRESS", 0xFF3183FF, "PAUSE", IconFont::taskPause, 0xFFF7BA1E, 0xFFFDF1D2};
    static const StatusLook finish{"DONE", 0xFF00B42A, "START", IconFont::taskStart, 0xFF00B42A, 0xFFCCF0D4};
    static const StatusLook pause{"PAUSE", 0xFFF7BA1E, "RECOVERY", IconFont::refresh, 0xFF5C636A, 0xFFD0D1D2};
    static const StatusLook deleted{"DELETE", 0xFF5C636A, nullptr, 0, 0xFF5C636A, 0xFFF2F3F5};
    static const StatusLook allDeleted{"UNKNOWN", 0xFF5C636A, nullptr, 0, 0xFF5C636A, 0xFFF2F3F5};
    switch (status) {
    case 0: return &ready;
    case 1: return &processing;
    case 2: return &finish;
    case 3: return &pause;
    // A restarting task looks like a running one and offers the same button.
    case 4: return &processing;  // restart
    case 5: return &deleted;
    case 6: return &allDeleted;
    default: return nullptr;
    }
}

QLabel* textLabel(const QString& text, int px, QRgb color, int weight = 400, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    // The colour sits in a style sheet, which wins over the palette: a label made here does not
    // change colour through setPalette.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(color).name(QColor::HexArgb)));
    return l;
}

// The card's action button: a rounded fill with the status's glyph and label, or a spinner.
class TaskActionButton : public QPushButton {
public:
    explicit TaskActionButton(QWidget* parent) : QPushButton(parent) {
        setFixedSize(126, 32);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        // With steps of 30 degrees every 50 ms the spinner goes round in 12 steps, or 600 ms.
        _spin.setInterval(50);
        connect(&_spin, &QTimer::timeout, this, [this] {
            _angle = (_angle + 30) % 360;
            update();
        });
    }
    // look may be null. While marks are being read the button is disabled and has no text, so a
    // click cannot reach the task; the spinner still uses the look's colours.
    void setLook(const StatusLook* look, bool readingMarks) {
        _look = look;
        _spinner = readingMarks;
        // The spinner turns only while it shows.
        if (readingMarks && !_spin.isActive()) _spin.start();
        if (!readingMarks) _spin.stop();
        // paintEvent draws whatever text() returns, so the translation is looked up here and not
        // at each repaint.
        setText(readingMarks || !look || !look->button ? QString() : loc(look->button));
        setEnabled(!readingMarks);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Draws the whole button itself without calling the base class, so a new visual state has
        // to be handled here to be seen.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill(_look ? _look->fill : 0xFFF2F3F5);
        const QColor fg(_look ? _look->foreground : 0xFF5C636A);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? fill.darker(105) : fill);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        if (_spinner) {
            p.setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Angle 0
            // starts at the top and 30 starts at one o'clock, so a growing _angle turns the
            // three-quarter arc clockwise.
            p.drawArc(QRectF(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16), (90 - _angle) * 16, 270 * 16);
            return;
        }
        if (!_look || !_look->button) return;
        const QString label = text();
        QFont f = font();
        f.setPixelSize(14);
        const int textW = QFontMetrics(f).horizontalAdvance(label);
        // Glyph, gap and label are centred as one block. A label 40 wide makes 62, so in 126
        // pixels the glyph starts at 32 and the label at 54.
        const int total = 16 + 6 + textW;
        int x = (width() - total) / 2;
        p.setPen(fg);
        p.setFont(IconFont::font(16));
        p.drawText(QRect(x, 0, 16, height()), Qt::AlignCenter, IconFont::glyph(_look->glyph));
        p.setFont(f);
        p.drawText(QRect(x + 22, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    }

private:
    const StatusLook* _look = nullptr;
    bool _spinner = false;
    QTimer _spin;
    int _angle = 0;
};

class ProgressBar : public QWidget {
public:
    explicit ProgressBar(QWidget* parent) : QWidget(parent) { setFixedSize(120, 6); }
    void setValue(double v) {
        // progressValue can go above 1, for example when a task has run more passes than its
        // repeat; the clamp keeps the bar inside its groove.
        v = std::clamp(v, 0.0, 1.0);
        if (v == _value) return;
        _value = v;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFFE5E6EB));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        if (_value <= 0) return;
        p.setBrush(QColor(0xFF3183FF));
        // The fill is a share of the fixed width: 0.375 of 120 is 45 pixels.
        p.drawRoundedRect(QRectF(0, 0, width() * _value, height()), 3, 3);
    }

private:
    double _value = 0;
};

// The buttons under the list: filled when enabled, grey when not.
QPushButton* bottomButton(const char* key, QWidget* parent) {
    auto* b = new QPushButton(loc(key), parent);
    b->setFixedHeight(36);
    b->setMinimumWidth(120);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: #3183FF; color: white; border: none; border-radius: 18px; padding: 0 20px;"
        " font-size: 14px; }"
        "QPushButton:pressed { background: #2B74E0; }"
        "QPushButton:disabled { background: #E5E6EB; color: #A9AEB8; }"));
    return b;
}

}  // namespace

// --- the card ---------------------------------------------------------------------------------------

CutTaskCard::CutTaskCard(CutTaskListController* controller, CutTaskPtr record, int number, QWidget* parent)
    : QWidget(parent), _controller(controller), _record(std::move(record)) {
    // The card paints its own background in paintEvent, so the style sheet is not asked for one.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(24);
    // The number is the task's place in the list when the card was made. It is not updated later,
    // which is one reason why refreshView rebuilds the cards when the list changes.
    header->addWidget(textLabel(QString::number(number), 14, 0xFF1D2129, 600, this));
    const QString mode = _record->modeName ? StringExt::localString(*_record->modeName) : QString();
    const QString material = _record->taskName ? StringExt::localString(*_record->taskName) : QString();
    header->addWidget(textLabel(loc("OPERATION_TYPE") + QStringLiteral(":") + mode, 13, 0xFF5C636A, 400, this));
    header->addWidget(textLabel(loc("MATERIAL_") + QStringLiteral(":") + material, 13, 0xFF5C636A, 400, this));
    header->addStretch(1);
    auto* del = new GlyphButton(IconFont::taskDelete, 20, QColor(0xFF86909C), this);
    del->setCursor(Qt::PointingHandCursor);
    _delete = new QPushButton(this);  // a push button the tests can click, wrapping the glyph
    _delete->setFlat(true);
    _delete->setFixedSize(24, 24);
    _delete->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    del->setParent(_delete);
    // Mouse events pass through the glyph to _delete around it, whose clicked signal is the one
    // connected.
    del->setAttribute(Qt::WA_TransparentForMouseEvents);
    del->setGeometry(2, 2, 20, 20);
    header->addWidget(_delete);
    outer->addLayout(header);
    connect(_delete, &QPushButton::clicked, this, [this] { _controller->taskDelete(_record); });

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    // The titles fill row 0 and their values row 1, column by column, so a new column has to be
    // added to both rows and to the two loops that count to 5.
    const char* titles[] = {"PRODUCTION_TASK", "PROGRESS", "PASSES", "STATUS", "ACTION"};
    for (int i = 0; i < 5; ++i) grid->addWidget(textLabel(loc(titles[i]), 12, 0xFF86909C, 400, this), 0, i);

    _preview = new QLabel(this);
    _preview->setFixedSize(48, 48);
    grid->addWidget(_preview, 1, 0);

    auto* progress = new QWidget(this);
    auto* pl = new QHBoxLayout(progress);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(8);
    _bar = new ProgressBar(progress);
    pl->addWidget(_bar);
    _percent = textLabel(QString(), 13, 0xFF1D2129, 400, progress);
    _percent->setMinimumWidth(44);
    pl->addWidget(_percent);
    grid->addWidget(progress, 1, 1);

    _passes = textLabel(QString(), 13, 0xFF1D2129, 400, this);
    grid->addWidget(_passes, 1, 2);
    _status = textLabel(QString(), 13, 0xFF1D2129, 500, this);
    // The colour that textLabel put in the style sheet would hide the palette colour refresh sets,
    // so it is removed.
    _status->setStyleSheet(QString());  // coloured through its palette, per status
    grid->addWidget(_status, 1, 3);
    _action = new TaskActionButton(this);
    grid->addWidget(_action, 1, 4);
    for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, c == 1 ? 2 : 1);
    outer->addLayout(grid);
    // The status is read at the click and not when the card was built, so the action fits the
    // task's state at that moment.
    connect(_action, &QPushButton::clicked, this, [this] { _controller->taskSubsetEvent(_record, _record->status); });
    // Comes last because refresh writes to the preview, bar, labels and button created above.
    refresh();
}

void CutTaskCard::refresh() {
    // Handled before the comparison below because the arrival of a picture changes none of the
    // compared values. Once a picture is set the controller is not asked again.
    if (!_hasPreview) {
        const QImage img = _controller->preview(_record);
        if (!img.isNull()) {
            _preview->setPixmap(QPixmap::fromImage(img));
            _hasPreview = true;
        }
    }
    // Only this record type can be reading registration marks; for others the cast gives null and
    // reading is false.
    const auto* mark = dynamic_cast<const CutTaskSeekMarkSvgModel*>(_record.get());
    const bool reading = mark && mark->isSeekMarkRunning;
    const QString repeat = _record->cutArgs && _record->cutArgs->repeat ? *_record->cutArgs->repeat : QString();
    // Only the running task's card changes with a message: the others keep what they show.
    Shown now{_record->status, reading, _record->progress, _record->taskCount, repeat};
    // This early return decides what can update. A value shown below that is not part of Shown
    // would stay stale until one of the compared values changed.
    if (_shown && *_shown == now) return;
    _shown = now;
    // The casts here and at the end rely on the constructor having stored a ProgressBar in _bar
    // and a TaskActionButton in _action.
    static_cast<ProgressBar*>(_bar)->setValue(CutTaskListController::progressValue(*_record));
    _percent->setText(CutTaskListController::progressPercent(*_record));
    _passes->setText(CutTaskListController::passesText(*_record));
    const StatusLook* look = lookOf(_record->status);
    _status->setText(reading ? loc("READING_MARK") : (look ? loc(look->label) : QString()));
    QPalette pal = _status->palette();
    // Blue stands in when the status is unknown or marks are being read; otherwise the look's own
    // colour applies.
    pal.setColor(QPalette::WindowText, QColor(look && !reading ? look->labelColor : 0xFF3183FF));
    _status->setPalette(pal);
    static_cast<TaskActionButton*>(_action)->setLook(look, reading);
}

void CutTaskCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xFFE5E6EB));
    p.setBrush(QColor(0xFFF7F8FA));
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and is
    // not cut off at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// --- the dialog ---------------------------------------------------------------------------------------

CutTaskListView::CutTaskListView(std::optional<QString> deviceId, QWidget* parent)
    : DialogCommonContentWidget(loc("TASK"), kWidth, kHeight, QStringLiteral("jian"), [this] { closeDialog(); },
                                new QWidget(), false, Qt::AlignCenter, parent) {
    // The dialog owns the controller as its parent; the registry entry lets other code find it by
    // type.
    _controller = new CutTaskListController(std::move(deviceId), this);
    ControllerRegistry::instance().put<CutTaskListController>(_controller);
    // The widgets must exist before the refresh is registered and onInit runs, because onInit
    // announces and refreshView uses them.
    buildContent();
    _controller->registerRefresh(CutTaskListController::kRefreshId, this, [this] { refreshView(); });
    _controller->onInit();
    _controller->onReady();
    // Fills the view once from the finished start state, whatever was announced before.
    refreshView();
}

CutTaskListController* CutTaskListView::controller() const { return _controller.data(); }

CutTaskListView::~CutTaskListView() {
    // If another dialog has put its own controller in the registry, that entry is left alone and
    // this controller is only closed. Nothing is done when the controller has already been
    // destroyed.
    if (_controller && ControllerRegistry::instance().find<CutTaskListController>() == _controller) {
        ControllerRegistry::instance().remove<CutTaskListController>();
    } else if (_controller) {
        _controller->onClose();
    }
}

void CutTaskListView::closeDialog() {
    // When no modal route was popped the dialog removes itself. The deletion is deferred because
    // this is called from a click inside the dialog.
    if (!ModalRoute::popOf(this)) deleteLater();
}

void CutTaskListView::showEvent(QShowEvent* e) {
    DialogCommonContentWidget::showEvent(e);
    // Brings the content up to date with what changed while the dialog was hidden.
    refreshView();
}

QWidget* CutTaskListView::buildContent() {
    QWidget* root = content();
    auto* v = new QVBoxLayout(root);
    v->setContentsMargins(24, 12, 24, 20);
    v->setSpacing(12);

    _banner = new QWidget(root);
    _banner->setObjectName(QStringLiteral("cutTaskErrorBanner"));
    // The id selector limits the background to the banner; a bare rule would also apply to the
    // label and button inside it.
    _banner->setStyleSheet(QStringLiteral("#cutTaskErrorBanner { background: #FFECE8; border-radius: 6px; }"));
    auto* bl = new QHBoxLayout(_banner);
    bl->setContentsMargins(12, 8, 12, 8);
    bl->addWidget(textLabel(loc("FAIL_TO_READ_REGISTRATION_MARKS") + QStringLiteral("，"), 13, 0xFFF53F3F, 400, _banner));
    auto* how = new QPushButton(loc("HOW_TO_SOLVE"), _banner);
    how->setFlat(true);
    how->setCursor(Qt::PointingHandCursor);
    how->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: #3183FF; text-decoration: underline;"
        " font-size: 13px; padding: 0; }"));
    connect(how, &QPushButton::clicked, this, [this] { _controller->openSeekMarkHelp(); });
    bl->addWidget(how);
    bl->addStretch(1);
    v->addWidget(_banner);

    auto* hint = new QLabel(root);
    QFont hf = hint->font();
    hf.setPixelSize(14);
    hint->setFont(hf);
    hint->setStyleSheet(QStringLiteral("color: #4E5969;"));
    const QString hintText = loc("SELECT_THE_TASK_LOAD_THE_MATERIAL_AND_CLICK_START_OR_PRESS_THE_BOTTOM_TO_MAKE");
    // The 48 are the left and right margins of 24 set above. A translation too long for the line
    // is cut with an ellipsis, and the tooltip keeps its full text.
    hint->setText(QFontMetrics(hf).elidedText(hintText, Qt::ElideRight, kWidth - 48));
    hint->setToolTip(hintText);
    v->addWidget(hint);

    _dropdownRow = new QWidget(root);
    auto* dl = new QHBoxLayout(_dropdownRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addStretch(1);
    v->addWidget(_dropdownRow);

    // The order in which pages are added matters: refreshView picks 0 for the empty notice and 1
    // for the list.
    _stack = new QStackedWidget(root);
    _noData = textLabel(loc("NO_DATA"), 14, 0xFF86909C, 400, _stack);
    _noData->setAlignment(Qt::AlignCenter);
    _stack->addWidget(_noData);

    auto* listPage = new QWidget(_stack);
    auto* lv = new QVBoxLayout(listPage);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(16);
    _scroll = new QScrollArea(listPage);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    QPalette white = _scroll->viewport()->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    _scroll->viewport()->setPalette(white);
    auto* cardsHost = new QWidget(_scroll);
    cardsHost->setPalette(white);
    _cardLayout = new QVBoxLayout(cardsHost);
    _cardLayout->setContentsMargins(0, 0, 6, 0);
    _cardLayout->setSpacing(12);
    // The stretch takes up the space left over, so a few cards stay at the top. It must remain the
    // last item, since refreshView inserts cards just before it.
    _cardLayout->addStretch(1);
    _scroll->setWidget(cardsHost);
    lv->addWidget(_scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(16);
    buttons->addStretch(1);
    _load = bottomButton("LOADING", listPage);
    _unload = bottomButton("UNLOADING", listPage);
    _bladeReset = bottomButton("BLADE_RESET", listPage);
    _clear = bottomButton("CLEAR_TASK", listPage);
    for (QPushButton* b : {_load, _unload, _bladeReset, _clear}) buttons->addWidget(b);
    buttons->addStretch(1);
    lv->addLayout(buttons);
    connect(_load, &QPushButton::clicked, this, [this] { _controller->loadEvent(); });
    connect(_unload, &QPushButton::clicked, this, [this] { _controller->unloadEvent(); });
    connect(_bladeReset, &QPushButton::clicked, this, [this] { _controller->goHomeEvent(); });
    connect(_clear, &QPushButton::clicked, this, [this] { _controller->clearTask(); });
    _stack->addWidget(listPage);
    v->addWidget(_stack, 1);
    return root;
}

void CutTaskListView::rebuildDropdown() {
    CutTaskListController* c = _controller;
    std::vector<SelectValue> items(c->deviceList.begin(), c->deviceList.end());
    // Falls back to the first machine for display only; the controller's own selection is not
    // changed. Without machines there is no value to show.
    const std::optional<SelectValue> shown =
        c->selectValue ? c->selectValue : items.empty() ? std::nullopt : std::optional<SelectValue>(items.front());
    _dropdownRow->setVisible(!items.empty());
    // The selector stays while there are machines, so that a pick on its way when the machines
    // change is reported for the machine clicked, or not at all when it went.
    if (_dropdown && !items.empty()) {
        // shown is worked out before this line because items is moved away here.
        static_cast<CustomDropdownMenu<SelectValue>*>(_dropdown)->setItems(std::move(items), shown);
        return;
    }
    if (_dropdown) {
        // Reached only when the last machine has gone. deleteLater waits for the event loop, so
        // hiding the selector and taking it out of the layout makes it disappear at once.
        _dropdown->hide();
        _dropdownRow->layout()->removeWidget(_dropdown);
        _dropdown->deleteLater();
        _dropdown = nullptr;
    }
    if (items.empty()) return;
    CustomDropdownMenu<SelectValue>::Options o;
    o.buttonWidth = 260;
    o.hint = loc("UNCONNECTED_DEVICE");
    // The callback holds a QPointer, so a pick that arrives after the controller is gone does
    // nothing.
    QPointer<CutTaskListController> ctl = c;
    // Entries are compared by device id alone, so a machine whose name or version details changed
    // still counts as the chosen one.
    auto* dd = new CustomDropdownMenu<SelectValue>(
        shown, items,
        [ctl](const SelectValue& v) {
            if (ctl) ctl->selectDevice(v);
        },
        o, _dropdownRow, [](const SelectValue& a, const SelectValue& b) { return a.deviceId == b.deviceId; });
    _dropdown = dd;
    _dropdownRow->layout()->addWidget(dd);
}

void CutTaskListView::refreshView() {
    CutTaskListController* c = _controller;
    // The controller may be destroyed before the view; there is nothing left to show then.
    if (!c) return;
    _banner->setVisible(c->errorType != ErrorType::normal);
    rebuildDropdown();

    // Tasks alone are not enough: the selected machine must be connected and must have reported a
    // status, otherwise the empty notice stays up.
    const bool showList = !c->taskList.isEmpty() && c->currentDevice() && c->deviceHasStatus();
    _stack->setCurrentIndex(showList ? 1 : 0);

    bool same = _cards.size() == c->taskList.size();
    // Compares the record pointers in order, so a changed status or progress does not count as a
    // change of list and the existing cards stay in place.
    for (int i = 0; same && i < _cards.size(); ++i) same = _cards[i]->record() == c->taskList[i];
    if (!same) {
        // Deleting a card also takes it out of the layout, which leaves just the stretch. When the
        // second of three tasks goes, all three cards are deleted and two new ones are numbered 1
        // and 2.
        for (CutTaskCard* card : _cards) delete card;
        _cards.clear();
        int n = 1;
        for (const auto& t : c->taskList) {
            auto* card = new CutTaskCard(c, t, n++, _cardLayout->parentWidget());
            // count() - 1 is the place of the stretch, so each card lands above it and below the
            // cards already added.
            _cardLayout->insertWidget(_cardLayout->count() - 1, card);
            _cards.append(card);
        }
    } else {
        for (CutTaskCard* card : _cards) card->refresh();
    }

    const bool paper = c->devicePaperStatus();
    // A paused task counts as busy too. The controller's click handlers make their own checks,
    // since the machine's state can change between a refresh and a click.
    const bool busy = c->deviceHasRunningTask();
    // Loading needs an empty machine and unloading a loaded one, so at most one of the two is
    // enabled.
    _load->setEnabled(!paper && !busy);
    _unload->setEnabled(paper && !busy);
    _bladeReset->setEnabled(!busy);
    // Stays enabled even while a task runs; clearTask then refuses and shows the reason.
    _clear->setEnabled(true);
}
