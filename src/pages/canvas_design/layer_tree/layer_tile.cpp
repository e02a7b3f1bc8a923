/*
 * Paints one row of the layer tree and turns taps on it into controller calls. bind() stores the
 * entry and its index, then creates, keeps or drops the rename field and the lock hint to match.
 * The rect functions work from the current width, the indent and the layer kind at each call, and
 * painting, hit tests and child placement share them, so what is drawn is also what is hit. Which
 * layer is under rename, and the text typed so far, live in the controller; the row takes up a
 * change there only at its next bind().
 */
#include "pages/canvas_design/layer_tree/layer_tile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "foundation/tooltip/pel_tooltip.h"
#include "localization/string_ext.h"
#include "platform/pointer_route.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"

namespace {
constexpr int kTileArrowWidth = 18;
constexpr int kTileGap = 6;
constexpr int kTileRightPad = 12;

// The tip of a print-then-cut folder: a warning glyph and why it cannot be ungrouped.
QWidget* hintContent() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("printThenCutTip"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so the border and background do not pass down to the two labels
    // inside it.
    box->setStyleSheet(QStringLiteral("#printThenCutTip{background:white;border:1px solid #E5E6EB;border-radius:4px;}"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    auto* warn = new QLabel(IconFont::glyph(IconFont::printThenCutWarning));
    warn->setFont(IconFont::font(14));
    warn->setStyleSheet(QStringLiteral("color:#FF7D00;"));
    auto* text = new QLabel(StringExt::localString(QStringLiteral("THE_GROUP_FOR_PRINT_THEN_CUT_CAN_NOT_BE_UNGROUPED")));
    text->setFont(ButtonPaint::textFont(12));
    row->addWidget(warn);
    row->addWidget(text);
    return box;
}
}  // namespace

LayerTile::LayerTile(LayerTreeController* controller, const LayerTreeEntry& entry, int index, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("layerTile"));
    setFixedHeight(kHeight);
    bind(entry, index);
}

void LayerTile::bind(const LayerTreeEntry& entry, int index) {
    _entry = entry;
    _index = index;
    syncRename();
    syncHint();
    update();
}

bool LayerTile::isContainer() const { return LayerTreeController::isContainer(_entry.layerData.get()); }

bool LayerTile::showsHint() const {
    // The cast gives null for a null layer as well as for other kinds, so a row without a layer
    // shows no hint.
    auto* f = dynamic_cast<const FolderLayer*>(_entry.layerData.get());
    return f && f->bitmapPair;
}

QWidget* LayerTile::hintView() const { return _hint; }

QString LayerTile::name() const {
    const LayerPtr& l = _entry.layerData;
    if (!l) return {};
    return l->layerName ? *l->layerName : l->toString();
}

// ---- geometry, left to right

QRect LayerTile::arrowRect() const {
    // A row without an arrow gets a rect of zero width at the same x, which hits nothing but still
    // anchors typeRect().
    const int x = 5 + int(_entry.indent);
    return showsArrow() ? QRect(x, 0, kTileArrowWidth, kHeight) : QRect(x, 0, 0, kHeight);
}

QRect LayerTile::typeRect() const {
    // QRect::right() is left + width - 1, hence the + 1. With an indent of 20 the arrow starts at
    // 25, so a container's type view starts at 25 + 18 + 2 = 45 and that of any other layer at 25.
    return QRect(arrowRect().right() + 1 + (showsArrow() ? 2 : 0), (kHeight - kTypeSize) / 2, kTypeSize, kTypeSize);
}

// The rect is 4 px wider than the glyph on each side and takes the full height, for an easier hit.
// In a row 308 wide it starts at 276 and is 24 wide, so the centred glyph ends 12 px from the
// edge.
QRect LayerTile::eyeRect() const { return QRect(width() - kTileRightPad - kGlyphSize - 4, 0, kGlyphSize + 8, kHeight); }

QRect LayerTile::hintRect() const {
    if (!showsHint()) return QRect(eyeRect().left(), 0, 0, kHeight);
    return QRect(eyeRect().left() - kTileGap - kGlyphSize, (kHeight - kGlyphSize) / 2, kGlyphSize, kGlyphSize);
}

QRect LayerTile::nameRect() const {
    const int left = typeRect().right() + 1 + kTileGap;
    const int right = (showsHint() ? hintRect().left() : eyeRect().left()) - kTileGap;
    // The name takes what is left between the type view and the hint or eye. At width 308 and
    // indent 0, a row with neither arrow nor hint gives it 35 to 270, so 235 px. A deep indent or
    // a narrow panel would make this negative, so it stops at 0.
    return QRect(left, 6, std::max(0, right - left), kHeight - 12);
}

// ---- input

void LayerTile::tap(const QPoint& pos, Qt::KeyboardModifiers modifiers, const QString& closedEditorOf) {
    // A copy rather than a reference, so it stays the same layer if a controller call binds this
    // row to another entry.
    const LayerPtr layer = _entry.layerData;
    if (!layer) return;
    // Arrow and eye come before the rename check, so folding and visibility still work on a row
    // under rename, and neither goes on to change the selection.
    if (showsArrow() && arrowRect().contains(pos)) return _controller->toggleExpansion(_entry, _index);
    if (eyeRect().contains(pos)) return _controller->doVisibleHandler(layer);
    // The row under rename takes no press.
    if (_controller->isEditing(layer->id)) return;
    // Ctrl passes true, a plain tap passes no value. The last argument is true only when the press
    // closed the editor of this very layer; an empty id means that no editor was closed and must
    // not match.
    _controller->doSelectedHandler(layer, modifiers.testFlag(Qt::ControlModifier) ? std::optional<bool>(true) : std::nullopt,
                                   !closedEditorOf.isEmpty() && closedEditorOf == layer->id);
}

void LayerTile::doubleTap(const QPoint& pos) {
    if (_entry.layerData && nameRect().contains(pos) && !_controller->isEditing(_entry.layerId))
        _controller->enterChangeNameMode(_entry.layerData);
}

// Makes the field exist exactly while the controller reports this layer as being edited. An
// existing field is left alone, so a rebind does not reset its text or cursor.
void LayerTile::syncRename() {
    const bool editing = _entry.layerData && _controller->isEditing(_entry.layerId);
    if (!editing) {
        if (_rename) {
            _rename->hide();
            // Deleted later, because this can run from within one of the field's own signals.
            // Clearing the pointer at once lets paintEvent() draw the name again.
            _rename->deleteLater();
            _rename = nullptr;
        }
        return;
    }
    if (_rename) return;  // kept while the user types
    auto* field = new QLineEdit(_controller->nameController, this);
    field->setObjectName(QStringLiteral("renameField"));
    field->setFont(ButtonPaint::textFont(13));
    field->setGeometry(nameRect());
    field->show();
    _rename = field;
    _controller->layerFocusNode = field;
    const LayerPtr layer = _entry.layerData;
    QPointer<LayerTreeController> controller(_controller);
    // textEdited reports only the user's typing, not text set by code. The guarded pointer covers
    // a controller that is destroyed before the row.
    connect(field, &QLineEdit::textEdited, this, [controller](const QString& text) {
        if (controller) controller->nameController = text;
    });
    connect(field, &QLineEdit::returnPressed, this, [controller, layer] {
        if (controller) controller->onChangeLayerName(layer);
    });
    // A press outside the field saves it, except on a row: pressing a row closes the rename
    // without saving (the row's own handling).
    connect(&PointerRoute::instance(), &PointerRoute::pressed, field, [field, controller, layer](const PointerPress& press) {
        // The field is the context object, so the connection ends with it. Until a field put down
        // for deletion is really gone it can still get presses, and this check drops them once the
        // rename is over.
        if (!controller || !controller->isEditing(layer->id)) return;
        if (QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(press.globalPosition.toPoint())) return;
        // The receiver may be a child of a row, such as its hint, so the parents are searched too.
        for (auto* o = qobject_cast<QWidget*>(press.receiver.data()); o; o = o->parentWidget()) {
            if (qobject_cast<LayerTile*>(o)) return;
        }
        // The receiver alone may not lead to a row, so the widget under the point is looked up in
        // each visible window as well. childAt() gives null for a point outside a window, which
        // then adds nothing.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            QWidget* at = w->childAt(w->mapFromGlobal(press.globalPosition.toPoint()));
            for (; at; at = at->parentWidget()) {
                if (qobject_cast<LayerTile*>(at)) return;
            }
        }
        controller->onChangeLayerName(layer);
    });
}

void LayerTile::syncHint() {
    if (!showsHint()) {
        if (_hint) {
            _hint->hide();
            _hint->deleteLater();
            _hint = nullptr;
        }
        return;
    }
    if (!_hint) {
        auto* glyph = new QLabel(IconFont::glyph(IconFont::lockOn));
        glyph->setObjectName(QStringLiteral("printThenCutHint"));
        glyph->setFont(IconFont::font(kGlyphSize));
        glyph->setAlignment(Qt::AlignCenter);
        glyph->setStyleSheet(QStringLiteral("color:%1;").arg(ThemeDataExtension::primaryTextColor40().name(QColor::HexArgb)));
        PelTooltip::Options o;
        o.content = hintContent();
        o.waitDurationMs = 100;
        _hint = new PelTooltip(glyph, o, this);
        _hint->show();
    }
    // Placed at every bind, for a new hint and a kept one alike.
    _hint->setGeometry(hintRect());
}

void LayerTile::resizeEvent(QResizeEvent*) {
    // Only the child widgets need moving; the painted parts work out their rects anew at each
    // paint.
    if (_rename) _rename->setGeometry(nameRect());
    if (_hint) _hint->setGeometry(hintRect());
}

// ---- painting

void LayerTile::paintEvent(QPaintEvent*) {
    const LayerPtr& layer = _entry.layerData;
    if (!layer) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (layer->layerHelper.selected) p.fillRect(rect(), ThemeDataExtension::primaryFillColor20());
    const QColor ink = ThemeDataExtension::primaryTextColor();
    p.setPen(ink);
    if (showsArrow()) {
        p.setFont(IconFont::font(12));
        // Down when open, right when folded.
        p.drawText(arrowRect(), Qt::AlignCenter,
                   IconFont::glyph(_entry.expanded ? IconFont::dropArrowClosed : IconFont::arrowRight));
    }
    paintTypeView(p, typeRect());
    if (!_rename) {
        // Set again because paintTypeView() may have left its own paler pen on the painter.
        p.setPen(ink);
        p.setFont(ButtonPaint::textFont(13));
        const QRect nr = nameRect();
        p.drawText(nr, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(name(), Qt::ElideRight, nr.width()));
    }
    p.setPen(ThemeDataExtension::primaryTextColor40());
    p.setFont(IconFont::font(kGlyphSize));
    // The eye: open while visible, struck through while hidden.
    p.drawText(eyeRect(), Qt::AlignCenter,
               IconFont::glyph(layer->isVisible() ? IconFont::passwordShown : IconFont::passwordHidden));
}

void LayerTile::paintTypeView(QPainter& p, const QRect& r) {
    const LayerPtr& layer = _entry.layerData;
    if (isContainer()) {
        p.setPen(ThemeDataExtension::primaryTextColor40());
        p.setFont(IconFont::font(18));
        p.drawText(r, Qt::AlignCenter, IconFont::glyph(_entry.expanded ? IconFont::folderOpen : IconFont::folderClosed));
        return;
    }
    if (auto* image = dynamic_cast<const ImageLayer*>(layer.get())) {
        QImage img = image->image;
        // Falls back to decoding the layer's bytes when it holds no ready image. The result stays
        // local, so the layer is not changed by painting; if decoding fails too, the frame stays
        // empty.
        if (img.isNull()) img = QImage::fromData(image->imageBytes);
        if (!img.isNull()) p.drawImage(r, img);
        return;
    }
    const std::shared_ptr<QPicture> picture = _controller->getSvgString(layer);
    if (!picture) return;
    const QRectF bounds = picture->boundingRect();
    // Also keeps the divisions below from dividing by zero.
    if (bounds.isEmpty()) return;
    // Fitted inside the frame and centred.
    const double s = std::min(r.width() / bounds.width(), r.height() / bounds.height());
    // The steps apply to the picture in reverse order: its centre moves to the origin, it is
    // scaled, then it moves to the frame's centre. A 100 by 50 picture in the 24 by 24 frame gets
    // min(0.24, 0.48) = 0.24 and is drawn 24 by 12. Without save and restore, the name and eye
    // painted afterwards would be shifted and scaled too.
    p.save();
    p.translate(QRectF(r).center());
    p.scale(s, s);
    p.translate(-bounds.center());
    p.drawPicture(0, 0, *picture);
    p.restore();
}
