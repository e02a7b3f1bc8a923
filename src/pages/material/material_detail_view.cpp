/*
 * Shows one material in a dialog that is drawn empty first and filled in when its detail arrives.
 * The constructor makes and registers the controller, then calls build(), which sends the request;
 * the reply is stored in the controller's info, and its update runs build() again. Each build()
 * throws away the previous body and makes a new one from info, so pointers to the cover, details
 * and button hold only until the next refresh. Long values are wrapped and cut by a small text
 * widget that measures and paints from the same line list.
 */
#include "pages/material/material_detail_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/material/model/material_service.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"

namespace {
QString key(const char* k) { return StringExt::localString(QString::fromLatin1(k)); }
// The two column widths fill the dialog together with the margins in build(): 30 + 220 + 40 + 320
// + 30 = 640, which is kWidth. Changing one of them means changing another.
constexpr int kCoverWidth = 220;
constexpr int kCoverHeight = 282;
constexpr int kDetailsWidth = 320;
}  // namespace

// --- controller ---------------------------------------------------------------------------------

void MaterialDetailController::getMaterialDetail(const QString& id) {
    MaterialService::getMaterialDetail(id, this, [this](HttpResult r) {
        // A failed request, a code other than "200" or a reply without data leaves info as it was
        // and triggers no rebuild, so the dialog keeps its empty rows.
        if (!r.ok) return;
        MaterialDetail detail = MaterialDetail::fromJson(r.data);
        if (detail.code != QLatin1String("200") || !detail.data) return;
        info = *detail.data;
        update({kRefreshId});
    });
}

// --- elided text --------------------------------------------------------------------------------

MaterialElidedText::MaterialElidedText(const QString& text, const QFont& font, const QColor& color, int maxLines,
                                       QWidget* parent)
    : QWidget(parent), _text(text), _color(color), _maxLines(maxLines) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on the width the layout gives: a narrower column wraps the text into more
    // lines and makes the row taller.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Breaks the text into the lines to show at this width. Both heightForWidth() and paintEvent() use
// it, so the reserved height matches what is painted. With a limit of 8, the first seven lines
// come from the text layout and the eighth is elided from all that remains. Empty text or a width
// of zero or less gives no lines.
QStringList MaterialElidedText::lines(int width) const {
    QStringList out;
    if (_text.isEmpty() || width <= 0) return out;
    QTextLayout layout(_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before the line's length is read, because this call decides
        // where the line breaks.
        line.setLineWidth(width);
        if (out.size() == _maxLines - 1) {
            // The last allowed line takes the rest of the text, cut with an ellipsis.
            out << fontMetrics().elidedText(_text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out << _text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

int MaterialElidedText::heightForWidth(int width) const {
    // An empty value still takes the height of one line, so its row does not collapse.
    return std::max<qsizetype>(1, lines(width).size()) * fontMetrics().lineSpacing();
}

QSize MaterialElidedText::sizeHint() const {
    // Asks for the text's one-line width up to 320 pixels, and for the height the text needs once
    // wrapped at that width.
    const int w = std::min(fontMetrics().horizontalAdvance(_text), kDetailsWidth);
    return {w, heightForWidth(std::max(w, 1))};
}

void MaterialElidedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(_color);
    p.setFont(font());
    // drawText() takes the baseline, not the top, so the first line starts one ascent down.
    int y = fontMetrics().ascent();
    for (const QString& line : lines(width())) {
        p.drawText(0, y, line);
        y += fontMetrics().lineSpacing();
    }
}

// --- view ---------------------------------------------------------------------------------------

MaterialDetailView::MaterialDetailView(const QString& materialId, GoDesign onGoDesign, QWidget* parent)
    : DialogCommonContentWidget(QString(), kWidth, kHeight, QStringLiteral("close"), [this] { closeDialog(); }, new QWidget(),
                                false, Qt::AlignCenter, parent),
      _materialId(materialId), _onGoDesign(std::move(onGoDesign)) {
    _controller = new MaterialDetailController(this);
    ControllerRegistry::instance().put<MaterialDetailController>(_controller);
    _layout = new QVBoxLayout(content());
    _layout->setContentsMargins(0, 0, 0, 0);
    // Registered before build() sends the request, so the reply's update finds the callback in
    // place.
    _controller->registerRefresh(MaterialDetailController::kRefreshId, this, [this] { build(); });
    build();
}

MaterialDetailView::~MaterialDetailView() {
    // Removes the entry only while it is still this dialog's controller; one registered later by
    // another dialog stays.
    if (ControllerRegistry::instance().find<MaterialDetailController>() == _controller)
        ControllerRegistry::instance().remove<MaterialDetailController>();
}

ModalRoute* MaterialDetailView::open(QWidget* opener, const QString& materialId, GoDesign onGoDesign) {
    ModalRouteOptions o = kitDialogOptions();
    o.barrierDismissible = false;
    return showKitDialog(opener, new MaterialDetailView(materialId, std::move(onGoDesign)), o);
}

void MaterialDetailView::closeDialog() { ModalRoute::popOf(this); }

// Builds a row whose height follows its value, with 6 pixels below it as the gap to the next. A
// missing value keeps its row and shows blank text.
QWidget* MaterialDetailView::item(const QString& label, const std::optional<QString>& value, std::optional<QColor> color,
                                  QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detailRow_") + label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 6);
    line->setSpacing(0);
    auto* name = new QLabel(StringExt::localString(label), row);
    name->setObjectName(QStringLiteral("detailLabel"));
    name->setFont(ButtonPaint::textFont(12));
    name->setFixedWidth(kLabelWidth);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    name->setStyleSheet(QStringLiteral("color:%1;").arg(ThemeDataExtension::primaryTextColor30().name()));
    line->addWidget(name, 0, Qt::AlignTop);
    auto* text = new MaterialElidedText(value.value_or(QString()), ButtonPaint::textFont(12),
                                        color.value_or(ThemeDataExtension::primaryTextColor40()), kValueLines, row);
    text->setObjectName(QStringLiteral("detailValue"));
    line->addWidget(text, 1);
    return row;
}

void MaterialDetailView::build() {
    const MaterialInfo& info = _controller->info;
    // The flag limits the dialog to one request. Without it, a reply whose record has no id would
    // rebuild the body, find no id and send the request again, without end.
    if (!info.id && !_requested) {
        _requested = true;
        _controller->getMaterialDetail(_materialId);
    }
    // The old body is hidden at once because deleteLater() only frees it when control returns to
    // the event loop; until then it would show together with the new one.
    if (_body) {
        _layout->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    _body = new QWidget(content());
    _body->setObjectName(QStringLiteral("materialDetailBody"));
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(30, 16, 30, 24);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(40);

    _coverBox = new QWidget(_body);
    _coverBox->setObjectName(QStringLiteral("materialDetailCover"));
    _coverBox->setFixedSize(kCoverWidth, kCoverHeight);
    _coverBox->setAttribute(Qt::WA_StyledBackground);
    _coverBox->setStyleSheet(QStringLiteral("#materialDetailCover{background:%1;}")
                                 .arg(ThemeDataExtension::primaryFillColor10().name()));
    // The previous cover goes away with the old body, so the pointer is cleared in case this
    // record has no picture.
    _cover = nullptr;
    if (info.coverPicPath) {
        _cover = new NetworkImageView(*info.coverPicPath, QStringLiteral(":/assets/images/material/failed.png"),
                                      QSize(kCoverWidth, kCoverHeight), _coverBox);
        // Nothing shows while the picture loads; the failure picture only when it cannot.
        _cover->hide();
        connect(_cover, &NetworkImageView::loaded, _cover, [c = _cover] { c->show(); });
    }
    row->addWidget(_coverBox, 0, Qt::AlignTop);

    _details = new QWidget(_body);
    _details->setObjectName(QStringLiteral("materialDetailDetails"));
    _details->setFixedWidth(kDetailsWidth);
    auto* lines = new QVBoxLayout(_details);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    auto* name = new QLabel(info.name.value_or(QString()), _details);
    name->setObjectName(QStringLiteral("materialDetailName"));
    name->setWordWrap(true);
    name->setFont(ButtonPaint::textFont(16, 600));
    name->setStyleSheet(QStringLiteral("color:%1;").arg(ThemeDataExtension::primaryTextColor().name()));
    lines->addWidget(name);
    lines->addSpacing(16);
    lines->addWidget(item(QStringLiteral("DESIGN_TYPE"), info.designType, std::nullopt, _details));
    // Only an author that is present but empty gets the fallback; a missing one stays blank.
    std::optional<QString> author = info.author;
    if (author && author->isEmpty()) author = kAuthorFallback;
    lines->addWidget(item(QStringLiteral("AUTHOR"), author, std::nullopt, _details));
    // Any value other than 1 counts as priced and shows the price text in kPriceColor.
    const bool free = info.isFree == 1;
    lines->addWidget(item(QStringLiteral("PRICE"), free ? std::optional<QString>(key("FREE")) : info.price,
                          QColor::fromRgba(free ? kFreeColor : kPriceColor), _details));
    lines->addWidget(item(QStringLiteral("PUBLISH_DATE"), info.createTime, std::nullopt, _details));
    // The row is left out when the description is present but empty; a missing description still
    // gets a row with a blank value.
    if (!(info.description && info.description->isEmpty()))
        lines->addWidget(item(QStringLiteral("DESCRIBE"), info.description, std::nullopt, _details));
    lines->addStretch(1);
    row->addWidget(_details, 0, Qt::AlignTop);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(40);

    // The add may finish after the dialog has been closed, so both callbacks hold a guarded
    // pointer and do nothing once the view is gone.
    QPointer<MaterialDetailView> self(this);
    _goDesign = new RoundFillButton(
        [self] {
            if (!self || !self->_onGoDesign) return;
            self->_onGoDesign(true, [self] {
                if (self) self->closeDialog();
            });
        },
        key("GO_DESIGN"), TextStyle{std::nullopt, Qt::white, 500, 14, std::nullopt}, kLightThemeData().primaryColor,
        QSize(320, 36), _body);
    _goDesign->setObjectName(QStringLiteral("materialDetailGoDesign"));
    _goDesign->setMinimumWidth(122);
    _goDesign->setCursor(Qt::PointingHandCursor);
    column->addWidget(_goDesign, 0, Qt::AlignRight);
    column->addStretch(1);
    _layout->addWidget(_body);
}
