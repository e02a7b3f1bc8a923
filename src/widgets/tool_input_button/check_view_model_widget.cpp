/*
 * Draws the current mode in a bordered box and hands that box to a PopoverButton, together with a
 * callback that makes the list rows. A click on a row closes the popover and reports the mode with
 * its translated label. The box keeps the text of the mode given at construction, so a pick shows
 * there only once the owner builds the chooser anew.
 */
#include "widgets/tool_input_button/check_view_model_widget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "widgets/button/pressable.h"
#include "widgets/popover/popover_button.h"

namespace {
QString modeKey(ViewModeType mode) {
    return mode == ViewModeType::fill ? QStringLiteral("FILL_MODE") : QStringLiteral("CONTOUR_MODE");
}
}  // namespace

CheckViewModelWidget::CheckViewModelWidget(std::function<void(const ToolInputButtonEntity&)> onChanged,
                                           const QString& label, bool enabled, const ToolInputButtonEntity& current,
                                           QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _current(current), _enabled(enabled) {
    Q_UNUSED(label);
    setObjectName(QStringLiteral("CheckViewModelWidget"));
    const QString grey = enabled ? QStringLiteral("#131A20") : QStringLiteral("#C9CDD4");
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("viewModeBox"));
    box->setFixedSize(kWidth, kHeight);
    box->setStyleSheet(QStringLiteral("#viewModeBox{border:1px solid #C9CDD4;border-radius:4px;}"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 6, 0);
    row->setSpacing(2);
    auto* text = new QLabel(modeText());
    text->setObjectName(QStringLiteral("viewModeText"));
    text->setFont(ButtonPaint::textFont(12));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(grey));
    auto* drop = new QLabel(IconFont::glyph(IconFont::dropDown));
    drop->setFont(IconFont::font(6));
    drop->setStyleSheet(QStringLiteral("color:%1;").arg(grey));
    row->addWidget(text, 1);
    row->addWidget(drop);

    // Turns null when the chooser is destroyed, so a row that outlives it reports nothing.
    QPointer<CheckViewModelWidget> self(this);
    PopoverEntries entries = [self] {
        QList<QWidget*> rows;
        for (ViewModeType mode : {ViewModeType::fill, ViewModeType::outline}) {
            auto* entry = new QPushButton(StringExt::localString(modeKey(mode)));
            entry->setFlat(true);
            entry->setFixedHeight(kRowHeight);
            entry->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding-left:12px;border:none;color:#131A20;}"
                                                "QPushButton:hover{background:#F1F5F6;border-radius:4px;}"));
            QObject::connect(entry, &QPushButton::clicked, entry, [self, entry, mode] {
                // Closing comes before the report, and `self` is tested after it, in case the
                // chooser went away with the popover.
                closePopover(entry);
                if (self && self->_onChanged)
                    self->_onChanged(ToolInputButtonEntity{mode, StringExt::localString(modeKey(mode))});
            });
            rows << entry;
        }
        return rows;
    };
    PopoverButton::Options o;
    o.buttonMinWidth = kWidth;
    o.buttonHeight = kHeight;
    o.enabled = enabled;
    o.flatButton = enabled;
    o.listPadding = 10;
    // As wide as the wider label with the list's and the row's padding (at least 90), two rows high.
    const QFontMetrics metrics(ButtonPaint::textFont(12));
    // A label of 50 needs 50 + 20 + 24 = 94; one of 40 needs 84 and stays at 90. The 12 repeats
    // the padding-left of the row's style sheet, so the two change together.
    double width = 90;
    for (ViewModeType mode : {ViewModeType::fill, ViewModeType::outline}) {
        const int label = metrics.horizontalAdvance(StringExt::localString(modeKey(mode)));
        width = std::max(width, double(label + 2 * o.listPadding + 2 * 12));
    }
    o.popoverConstraints = BoxConstraints{width, width, 0, kMaxPopoverHeight};
    // The 2 is the number of rows `entries` makes; another mode has to be added here and in both
    // loops over the modes.
    o.popoverHeight = PopoverButtons::listHeight(2);
    _button = new PopoverButton(entries, box, o, this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_button);
}

// Translates the mode afresh; the label that _current carries is not used.
QString CheckViewModelWidget::modeText() const { return StringExt::localString(modeKey(_current.value)); }
