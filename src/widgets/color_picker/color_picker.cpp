/*
 * Builds a colour picker whose palette area, slider, hex field, preset and recent swatches and
 * eyedropper all edit one current colour in `_state`. A change from any of them stores the colour,
 * rewrites the hex text, reports it to the owner's callback and pushes it back to the widgets
 * through rebuild. The order of the last two differs by source, and where the report comes first a
 * QPointer guards against the callback deleting the picker. Recent colours are only read here,
 * from the preferences, on every rebuild.
 */
#include "widgets/color_picker/color_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <stdexcept>

#include "foundation/config/global_instance.h"
#include "foundation/extensions/text_editing_controller.h"
#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "platform/pointer_route.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/color_picker/color_sucker.h"
#include "widgets/dialog_content/glyph_button.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {

constexpr int kHexLength = 6;
constexpr int kGridColumns = 7;
constexpr int kCell = 28;
constexpr int kGap = 10;

// At most `max` characters: an edit that would go beyond is refused when the field is already
// full, else cut to the limit.
class LengthLimitingFormatter : public TextInputFormatter {
public:
    explicit LengthLimitingFormatter(int max) : _max(max) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override {
        if (newValue.text.size() <= _max) return newValue;
        // Typing a seventh character into "3474C7" leaves the field as it was. Pasting into a
        // field that holds three keeps the first six of the result.
        if (oldValue.text.size() == _max) return oldValue;
        const QString cut = newValue.text.left(_max);
        // The selection is cut along with the text: a caret at 8 moves to 6 and does not point
        // past the end.
        return {cut, std::min(newValue.selectionBase, int(_max)), std::min(newValue.selectionExtent, int(_max))};
    }

private:
    qsizetype _max;
};

// An empty text passes, so both callers check the length themselves.
bool isHexDigits(const QString& text) {
    for (QChar c : text) {
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F'))) {
            return false;
        }
    }
    return true;
}

// One piece of "recent_colors" as a hexadecimal integer (an optional sign, surrounding blanks
// allowed); throws on anything else, the empty text included.
qint64 parseHexPiece(const QString& piece) {
    QString t = piece.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    // Fifteen digits are 60 bits, which fit a signed 64-bit integer, so neither the conversion nor
    // the negation below can overflow. A lone sign leaves an empty text and is refused.
    bool ok = !t.isEmpty() && t.size() <= 15 && isHexDigits(t);
    const qint64 v = ok ? t.toLongLong(&ok, 16) : 0;
    if (!ok) throw std::invalid_argument(("FormatException: Invalid radix-16 number: \"" + piece + "\"").toStdString());
    return negative ? -v : v;
}

QLabel* title(const QString& text, const QFont& font, QColor color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // The same 20 px as the left margin of the swatch grids, so headings and cells line up.
    l->setContentsMargins(20, 0, 0, 0);
    return l;
}

QFont pixelFont(const TextStyle& style, double px) {
    TextStyle s = style;
    s.fontSize = px;
    return s.toFont();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ColorSwatchCell::ColorSwatchCell(QRgb color, QRgb border, QWidget* parent)
    : QAbstractButton(parent), _color(color), _border(border) {
    setFixedSize(kCell, kCell);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ColorSwatchCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.setOpacity(0.5);
    // Half a pixel inwards, so that the 1-px border lies on whole pixels within the cell.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor::fromRgba(_border), 1));
    p.setBrush(QColor::fromRgba(_color));
    p.drawRoundedRect(box, 3.26, 3.26);
}

// ---------------------------------------------------------------------------------------------

const std::array<QRgb, 14>& ColorPickerState::presetColors() {
    // Two rows of seven, each colour with full alpha. White must stay first, because the
    // constructor gives index 0 its own border.
    static const std::array<QRgb, 14> colors = {0xFFFFFFFF, 0xFFBB2322, 0xFFCF2B2C, 0xFFF5993D, 0xFF3A075F,
                                                0xFF352DB6, 0xFF3474C7, 0xFF089799, 0xFF0CD4D7, 0xFFF2C8CD,
                                                0xFFDBBF7D, 0xFFD7D6DB, 0xFF7E7D79, 0xFF000000};
    return colors;
}

CustomColorPicker::CustomColorPicker(QRgb initialColor, std::function<void(QRgb)> onColorUpdate,
                                     PaletteType paletteType, double areaBorderRadius, QWidget* parent)
    : QWidget(parent), _onColorUpdate(std::move(onColorUpdate)), _paletteType(paletteType) {
    setObjectName(QStringLiteral("customColorPicker"));
    setFixedWidth(kWidth);
    // Set before the child widgets are made, as the area, slider and indicator all start from it.
    _state.currentColor = HSVColor::fromColor(initialColor);
    _state.hexText = new TextEditingController(hexDigitsOf(initialColor), this);

    const TextStyle base = getCurrentTextStyle();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Ties the picker's size limits to its layout, so they follow when the recent section is shown
    // or hidden.
    col->setSizeConstraint(QLayout::SetMinAndMaxSize);

    // The palette area: the only layout used is HSV with hue.
    _area = new ColorPickerArea(_state.currentColor, [this](const HSVColor& c) { onColorChanging(c); },
                                PaletteType::hsvWithHue, this);
    _area->setBorderRadius(areaBorderRadius);
    _area->setFixedHeight(152);
    auto* areaRow = new QHBoxLayout;
    areaRow->setContentsMargins(20, 20, 20, 0);
    areaRow->addWidget(_area);
    col->addLayout(areaRow);

    // Only the slider depends on the palette type passed in; the area above is the same for all
    // types.
    _slider = new ColorPickerSlider(sliderByPaletteType(_paletteType), _state.currentColor,
                                    [this](const HSVColor& c) { onSliderChanged(c); }, this);
    // A row of 48 px less its margins of 10 above and 20 below: the slider gets 18.
    _slider->setFixedHeight(48 - 10 - 20);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setContentsMargins(10, 10, 10, 20);
    sliderRow->addWidget(_slider);
    col->addLayout(sliderRow);

    auto* hexRow = new QHBoxLayout;
    hexRow->setContentsMargins(20, 0, 23, 0);
    hexRow->setSpacing(0);
    _indicator = new ColorIndicator(_state.currentColor, kCell, kCell, this);
    _indicator->setCursor(Qt::PointingHandCursor);
    // The indicator's clicks are handled in eventFilter.
    _indicator->installEventFilter(this);
    hexRow->addWidget(_indicator);
    hexRow->addStretch();
    auto* hexLabel = new QLabel(QStringLiteral("Hex"), this);
    hexLabel->setFont(pixelFont(base, 14));
    hexLabel->setStyleSheet(QStringLiteral("color:#5C636A;"));
    hexRow->addWidget(hexLabel);
    hexRow->addSpacing(6);
    _hexField = new QLineEdit(this);
    _hexField->setObjectName(QStringLiteral("hexField"));
    _hexField->setFixedSize(140, kCell);
    _hexField->setFont(pixelFont(base, 14));
    _hexField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _hexField->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #DDEBEC;border-radius:4px;color:#131A20;"
                                            "background:transparent;padding:0 6px;}"));
    // The pattern also matches letters past F, so whether the text is a hexadecimal colour is
    // settled in applyHexText.
    new LineEditBinding(_hexField, _state.hexText,
                        {std::make_shared<FilteringTextInputFormatter>(QStringLiteral("[A-Za-z0-9]")),
                         std::make_shared<LengthLimitingFormatter>(kHexLength)});
    connect(_hexField, &QLineEdit::returnPressed, this, &CustomColorPicker::applyHexText);
    hexRow->addWidget(_hexField);
    hexRow->addSpacing(11);
    _eyedropper = new GlyphButton(IconFont::eyedropper, 24, QColor(0xFF5C636A), this);
    _eyedropper->setObjectName(QStringLiteral("eyedropperButton"));
    connect(_eyedropper, &QAbstractButton::clicked, this, &CustomColorPicker::openEyedropper);
    hexRow->addWidget(_eyedropper);
    col->addLayout(hexRow);
    col->addSpacing(15);

    _recentSection = new QWidget(this);
    _recentSection->setObjectName(QStringLiteral("recentSection"));
    auto* recentCol = new QVBoxLayout(_recentSection);
    recentCol->setContentsMargins(0, 0, 0, 0);
    recentCol->setSpacing(6);
    recentCol->addWidget(title(StringExt::localString(QStringLiteral("RECENTLY_USED")), pixelFont(base, 14), QColor(0xFF5C636A),
                               _recentSection));
    _recentGrid = new QGridLayout;
    _recentGrid->setContentsMargins(20, 0, 20, 0);
    _recentGrid->setSpacing(kGap);
    // Reserves the width of a cell in all seven columns, also those that a short row leaves empty.
    for (int c = 0; c < kGridColumns; ++c) _recentGrid->setColumnMinimumWidth(c, kCell);
    recentCol->addLayout(_recentGrid);
    recentCol->addSpacing(15);
    col->addWidget(_recentSection);
    // Hidden until rebuildRecent, at the end of the constructor, finds colours to show.
    _recentSection->hide();

    const TextStyle& large = kLightThemeData().textTheme[6];  // title large
    col->addWidget(title(StringExt::localString(QStringLiteral("RECOMMENDED")), pixelFont(large, 14), large.color, this));
    col->addSpacing(6);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 0, 20, 0);
    grid->setSpacing(kGap);
    const auto& presets = ColorPickerState::presetColors();
    for (int i = 0; i < int(presets.size()); ++i) {
        // White on white would vanish: the first cell gets the theme's border colour.
        const QRgb border = i == 0 ? ThemeDataExtension::primaryBorderColor30().rgba() : presets[i];
        auto* cell = new ColorSwatchCell(presets[i], border, this);
        cell->setObjectName(QStringLiteral("preset%1").arg(i));
        connect(cell, &QAbstractButton::clicked, this,
                [this, c = presets[i]] { onColorChanging(HSVColor::fromColor(c)); });
        // Cell 9 goes to row 9 / 7 = 1 and column 9 % 7 = 2.
        grid->addWidget(cell, i / kGridColumns, i % kGridColumns);
        _presetCells << cell;
    }
    col->addLayout(grid);

    // Presses outside this widget matter too, since they end an unfinished hex entry; the widget's
    // own mouse events would not show them.
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, &CustomColorPicker::onPointerPress);
    rebuildRecent();
}

CustomColorPicker::~CustomColorPicker() = default;

QAbstractButton* CustomColorPicker::eyedropperButton() const { return _eyedropper; }

// Takes a colour from the owner without reporting it back, so an owner that feeds reported colours
// in again starts no loop.
void CustomColorPicker::setInitialColor(QRgb color) {
    _state.currentColor = HSVColor::fromColor(color);
    rebuild();
}

void CustomColorPicker::report() {
    if (_onColorUpdate) _onColorUpdate(_state.currentColor.toColor());
}

void CustomColorPicker::onColorChanging(const HSVColor& color) {
    QPointer<CustomColorPicker> self(this);
    _state.currentColor = color;
    _state.hexText->setText(hexDigitsOf(color.toColor()));
    report();
    // The callback may have deleted the picker, so members are touched again only if it still
    // exists. As rebuild comes after the report, it also picks up recent colours that the callback
    // has stored.
    if (self) rebuild();
}

void CustomColorPicker::onSliderChanged(const HSVColor& color) {
    _state.currentColor = color;
    _state.hexText->setText(hexDigitsOf(color.toColor()));
    rebuild();
    // Reported last, with no member used afterwards, so no guard is needed here, unlike in
    // onColorChanging.
    report();
}

void CustomColorPicker::rebuild() {
    _area->setColor(_state.currentColor);
    _slider->setColor(_state.currentColor);
    _indicator->setColor(_state.currentColor);
    rebuildRecent();
}

// Reads the stored comma-separated list. With no preferences, no entry or a failing read the
// result is empty, and one malformed piece discards the whole list, not just itself.
std::vector<QRgb> CustomColorPicker::recentColors() const {
    Preferences* store = GlobalInstance::instance().preferences();
    if (!store) return {};
    std::optional<QString> text;
    try {
        text = store->getString(QStringLiteral("recent_colors"));
    } catch (const std::exception& e) {
        Log::e(this, QString::fromUtf8(e.what()));
        return {};
    }
    if (!text) return {};
    std::vector<QRgb> colors;
    try {
        for (const QString& piece : text->split(QLatin1Char(','))) {
            // The stored number carries no alpha: "3474C7" plus 0xFF000000 gives the opaque
            // 0xFF3474C7. The sum is made in 64 bits and then cut to 32.
            colors.push_back(QRgb(quint32(parseHexPiece(piece) + 0xFF000000LL)));
        }
    } catch (const std::exception& e) {
        Log::e(this, QString::fromUtf8(e.what()));
        return {};
    }
    return colors;
}

void CustomColorPicker::rebuildRecent() {
    std::vector<QRgb> colors = recentColors();
    // One row of seven.
    if (colors.size() > size_t(kGridColumns)) colors.resize(kGridColumns);
    // Dragging in the area or slider rebuilds at every step; the cells are made anew only when the
    // list has changed. The flag lets the first call through even when the list is empty.
    if (_recentBuilt && colors == _shownRecent) return;
    _recentBuilt = true;
    _shownRecent = colors;
    // A deleted widget leaves its layout by itself, so the grid is empty for the new cells; the
    // list of pointers has to be cleared by hand.
    qDeleteAll(_recentCells);
    _recentCells.clear();
    for (int i = 0; i < int(colors.size()); ++i) {
        auto* cell = new ColorSwatchCell(colors[i], colors[i], _recentSection);
        cell->setObjectName(QStringLiteral("recent%1").arg(i));
        connect(cell, &QAbstractButton::clicked, this,
                [this, c = colors[i]] { onColorChanging(HSVColor::fromColor(c)); });
        _recentGrid->addWidget(cell, 0, i);
        _recentCells << cell;
    }
    // Without colours the heading goes as well, not only the row.
    _recentSection->setVisible(!colors.empty());
}

void CustomColorPicker::applyHexText() {
    const QString text = _state.hexText->text();
    // Anything but six hexadecimal digits is ignored: "34F" is not expanded, and both text and
    // colour stay as they are.
    if (text.size() != kHexLength || !isHexDigits(text)) return;
    // The digits hold no alpha, so full alpha is added: "3474C7" becomes 0xFF3474C7.
    onColorChanging(HSVColor::fromColor(0xFF000000u | text.toUInt(nullptr, 16)));
}

void CustomColorPicker::onPointerPress(const PointerPress& press) {
    if (!_hexField->hasFocus()) return;
    // The press arrives in global coordinates, so the field's rectangle is mapped to them before
    // the comparison.
    const QRect field(_hexField->mapToGlobal(QPoint(0, 0)), _hexField->size());
    if (field.contains(press.globalPosition.toPoint())) return;
    // An unfinished entry goes back to the current colour; a full one waits for Enter.
    if (_state.hexText->text().size() >= kHexLength) return;
    // With "34F" typed and 0xFF3474C7 current, a press elsewhere restores the digits of 0xFF3474C7
    // and ends editing.
    _state.hexText->setText(hexDigitsOf(_state.currentColor.toColor()));
    _hexField->clearFocus();
}

// Makes the indicator act as a button: a left release inside it reports the current colour again,
// unchanged. A release outside does nothing.
bool CustomColorPicker::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _indicator && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton && _indicator->rect().contains(me->position().toPoint())) {
            rebuild();
            report();
            return true;
        }
    }
    // Consumed here, so the indicator does not handle the press itself.
    if (watched == _indicator && e->type() == QEvent::MouseButtonPress) return true;
    return QWidget::eventFilter(watched, e);
}

void CustomColorPicker::openEyedropper() {
    // The eyedropper's callbacks may run after the picker is gone; they hold a guarded pointer and
    // then do nothing.
    QPointer<CustomColorPicker> self(this);
    ColorSucker::open(
        this,
        [self](QRgb color) {
            if (self) self->onHoveredColor(color);
        },
        [self](QRgb) {
            // The pick reports the last hovered colour already applied, not the one handed over.
            if (self) self->report();
        });
}

void CustomColorPicker::onHoveredColor(QRgb color) {
    try {
        const HSVColor hsv = HSVColor::fromColor(color);
        // An unchanged colour ends here, so moving across an even surface does not report again
        // and again.
        if (hsv == _state.currentColor) return;
        Log::d(this, QStringLiteral("selectColorCallback selectColorCallback"));
        _state.currentColor = hsv;
        // Written from the sampled colour itself, not from its HSV form, so no conversion back can
        // shift a digit.
        _state.hexText->setText(hexDigitsOf(color));
        QPointer<CustomColorPicker> self(this);
        report();
        // The same guard as in onColorChanging: the report may have deleted the picker.
        if (self) rebuild();
    } catch (const std::exception& e) {
        Log::e(this, QStringLiteral("ColorSucker color error: ") + QString::fromUtf8(e.what()));
    }
}
