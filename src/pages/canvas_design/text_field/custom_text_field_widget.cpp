#include "pages/canvas_design/text_field/custom_text_field_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/utils/user_notice.h"
#include "localization/string_ext.h"
#include "platform/pointer_route.h"
#include "theme/theme_data.h"

namespace {

// The field. Its document keeps no undo history (the box keeps its own), so the undo and redo of
// its context menu are the box's.
class BoxTextEdit : public QTextEdit {
public:
    BoxTextEdit(CustomTextFieldWidget* owner, QWidget* parent) : QTextEdit(parent), _owner(owner) {}
    // A paste or a drop is under way: a step of its own.
    bool inserting() const { return _inserting; }

protected:
    void insertFromMimeData(const QMimeData* source) override {
        _inserting = true;
        QTextEdit::insertFromMimeData(source);
        _inserting = false;
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu(event->pos());
        if (!menu) return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const TypingHistory& history = _owner->typingHistory();
        rewire(menu, "edit-undo", history.canUndo(), [owner = _owner] { owner->undoTyping(); });
        rewire(menu, "edit-redo", history.canRedo(), [owner = _owner] { owner->redoTyping(); });
        menu->popup(event->globalPos());
    }

private:
    template <class F>
    void rewire(QMenu* menu, const char* name, bool enabled, F act) {
        QAction* action = menu->findChild<QAction*>(QLatin1String(name));
        if (!action) return;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, _owner, act);
        action->setEnabled(enabled);
    }

    CustomTextFieldWidget* _owner;
    bool _inserting = false;
};

// Ctrl+Z with `mods` besides Ctrl, or the platform's own key for `standard`.
bool isHistoryKey(const QKeyEvent* e, Qt::KeyboardModifiers mods, QKeySequence::StandardKey standard) {
    return (e->key() == Qt::Key_Z && (e->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | mods)) ||
           e->matches(standard);
}

double currentZoom() {
    PaintingBoard* board = Application::currentBoard();
    return board && board->boardLayerBounds() ? board->getScale() : 1.0;
}

}  // namespace

CustomTextFieldWidget::CustomTextFieldWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customTextField"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    _zoomRatio = currentZoom();

    _box = new QFrame(this);
    _box->setObjectName(QStringLiteral("customTextFieldBox"));
    _box->setStyleSheet(QStringLiteral("#customTextFieldBox{background:transparent;border:1px solid %1;border-radius:4px;}")
                            .arg(kLightThemeData().primaryColor.name()));
    _field = new BoxTextEdit(this, _box);
    _field->setObjectName(QStringLiteral("customTextFieldEdit"));
    _field->setAcceptRichText(false);
    _field->setFrameShape(QFrame::NoFrame);
    _field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _field->setLineWrapMode(QTextEdit::NoWrap);
    _field->setTabChangesFocus(false);
    _field->setCursorWidth(2);
    _field->setStyleSheet(QStringLiteral("QTextEdit{background:transparent;color:black;border:none;}"));
    _field->document()->setDocumentMargin(0);
    _field->document()->setUndoRedoEnabled(false);
    _field->installEventFilter(this);
    connect(_field, &QTextEdit::textChanged, this, [this] {
        if (_formatting) return;
        recordTyping();
        onTextChanged();
    });

    _subscription = eventBus().on<DirtyEvent>([this](const std::shared_ptr<const DirtyEvent>& e) { onDirty(*e); });
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, [this](const PointerPress& p) { onPress(p); });
    setVisible(false);
}

CustomTextFieldWidget::~CustomTextFieldWidget() {
    _subscription.cancel();
    setEditingLayer(nullptr);
}

void CustomTextFieldWidget::setEditingLayer(std::shared_ptr<TextLayer> layer) {
    if (_editingLayer) _editingLayer->underEditor = false;
    _editingLayer = std::move(layer);
}

QFont CustomTextFieldWidget::boxFont() const {
    QFont f;
    if (_editingLayer && _editingLayer->fontName && !_editingLayer->fontName->isEmpty())
        f.setFamily(*_editingLayer->fontName);
    f.setPixelSize(std::max(1, int(std::lround(textPixelSize()))));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return f;
}

double CustomTextFieldWidget::textPixelSize() const {
    // The letters as large as the layer draws them on the board it is on, at its zoom now.
    const double size = _editingLayer ? _editingLayer->viewFontSize() : kDefaultFontSize * _zoomRatio;
    return std::isfinite(size) ? std::min(size, kLargestPixelSize) : kLargestPixelSize;
}

double CustomTextFieldWidget::lineStep() const {
    const double step = _grid.step > 0 ? _grid.step * textPixelSize() / TextLayer::kLayoutFontSize : textPixelSize();
    return std::clamp(step, 1.0, kLargestPixelSize);
}

QPointF CustomTextFieldWidget::firstBaseline() const {
    // The outline's ink is at editorRect: the layout's start lies as far from it, at the box's size.
    const double scale = textPixelSize() / TextLayer::kLayoutFontSize;
    return _editorRect.topLeft() - _grid.ink.topLeft() * scale;
}

double CustomTextFieldWidget::getTextSizeW(const QString& text) const {
    const QFontMetricsF m(boxFont());
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, m.horizontalAdvance(line));
    return widest + 10;
}

QString CustomTextFieldWidget::boxText() const {
    // Each new line of the box as a line feed; everything else as typed (a no-break space stays one).
    QString text = _field->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool CustomTextFieldWidget::typedSomething() const { return _field->document()->toRawText() != _shownText; }

bool CustomTextFieldWidget::isBoxShown() const { return isVisible() && _box->isVisible(); }

void CustomTextFieldWidget::onDirty(const DirtyEvent& event) {
    const std::type_info& type = typeid(event);
    PaintingBoard* board = Application::currentBoard();
    if (type == typeid(RefreshCanvasTextEvent)) {
        open(static_cast<const RefreshCanvasTextEvent&>(event));
    } else if (type == typeid(CanvasDirtyEvent)) {
        const bool textSelected = board && board->selectProvider->selectedTextLayer();
        if (!textSelected && _editingLayer) {
            const QString text = boxText();
            if (!text.isEmpty()) {
                if (typedSomething()) writeBack(_editingLayer, text);
                _isEditing = false;
                letGo();
            }
        }
        rebuild();
    } else if (type == typeid(CanvasPanZoomDirtyEvent) || type == typeid(RefreshCustomTextEvent)) {
        _zoomRatio = currentZoom();
        if (_editingLayer) followLayer();
        else if (type == typeid(CanvasPanZoomDirtyEvent)) _editorRect = QRectF();
        rebuild();
    }
}

bool CustomTextFieldWidget::layerOnBoard() const {
    PaintingBoard* board = Application::currentBoard();
    const LayerPtr found = board ? board->layerProvider->getLayerDataById(_editingLayer->id) : nullptr;
    return found == _editingLayer && !found->isDeleted();
}

void CustomTextFieldWidget::followLayer() {
    if (!layerOnBoard()) return closeWithoutWriting();
    // The box keeps what was typed and stands where the layer now is, at the new zoom.
    _editorRect = _editingLayer->boundingBox(false).value_or(QRectF());
    onTextChanged();
}

void CustomTextFieldWidget::closeWithoutWriting() {
    _isEditing = false;
    setBoxText(_editingLayer->text);
    letGo();
    eventBus().fireNew<CanvasDirtyEvent>();
}

void CustomTextFieldWidget::letGo() {
    setEditingLayer(nullptr);
    Application* app = Application::instance();
    if (!app || !app->currentSessionType<TextEditSession>()) return;
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)), this);
}

void CustomTextFieldWidget::open(const RefreshCanvasTextEvent& event) {
    PaintingBoard* board = Application::currentBoard();
    setEditingLayer(event.textLayer);
    if (!_editingLayer) {
        _isEditing = false;
        letGo();
        rebuild();
        return;
    }
    _isEditing = true;
    // The board it opens on may not be the one of the last pan or zoom: its letters take this one's.
    _zoomRatio = currentZoom();
    QTimer::singleShot(kFocusDelayMs, _field, [field = _field] { field->setFocus(Qt::OtherFocusReason); });
    _grid = _editingLayer->lineGrid();
    setBoxText(_editingLayer->text);
    _editorRect = _editingLayer->boundingBox(false).value_or(QRectF());
    _marginScale = _editingLayer->fontSize(_zoomRatio) / kDefaultFontSize;
    rebuild();
    // The hidden layer leaves the canvas while the box stands in its place, and its frame with it.
    if (board) board->layerProvider->removeWhere([](const LayerPtr& l) { return isExactly<NVToolsOverlayer>(l); });
    eventBus().fireNew<CanvasDirtyEvent>();
}

void CustomTextFieldWidget::onPress(const PointerPress& press) {
    if (!_editingLayer) return;
    if (isBoxShown()) {
        // On the field as it shows: a part of the box beyond the canvas, or under the layer panel,
        // is hidden, and a press there is on what covers it.
        QWidget* top = _field->window();
        const QWidget* under = top->childAt(top->mapFromGlobal(press.globalPosition).toPoint());
        if (under && (under == _field || _field->isAncestorOf(under))) return;
    }
    // The field's own right-click menu, and any submenu of it, may lie over the canvas: a press
    // there is on the field's behalf, and the item pressed acts on the open box.
    QList<QMenu*> menus = _field->findChildren<QMenu*>();
    menus.removeIf([](const QMenu* menu) { return !menu->isVisible(); });
    if (std::any_of(menus.begin(), menus.end(),
                    [&press](const QMenu* menu) { return QRectF(menu->geometry()).contains(press.globalPosition); }))
        return;
    commit();
    if (!menus.isEmpty()) passOnBesideMenus(press, menus);
}

void CustomTextFieldWidget::passOnBesideMenus(const PointerPress& press, const QList<QMenu*>& menus) {
    // An open menu takes every press and only closes on one beside it; this one is a press outside
    // and goes on to what lies under it, as with no menu open. Closed here, the menus let a press
    // made on this window through; one the window system gave a menu's own window comes again.
    for (QMenu* menu : menus) {
        menu->setAttribute(Qt::WA_NoMouseReplay);
        menu->close();
    }
    QWindow* own = window()->windowHandle();
    if (!own || press.receiver == own) return;
    const QPointF local = own->mapFromGlobal(press.globalPosition);
    if (!QRectF(QPointF(0, 0), own->size()).contains(local)) return;
    QCoreApplication::postEvent(own, new QMouseEvent(QEvent::MouseButtonPress, local, local, press.globalPosition,
                                                     press.button, press.button, QGuiApplication::keyboardModifiers()));
}

void CustomTextFieldWidget::commit() {
    if (!_editingLayer) return;
    if (!layerOnBoard()) return closeWithoutWriting();
    _isEditing = false;
    const std::shared_ptr<TextLayer> layer = _editingLayer;
    const QString text = boxText();
    PaintingBoard* board = Application::currentBoard();
    // A look into the box writes nothing: the text stays as it was, its separators and all.
    if (!text.trimmed().isEmpty() && (!typedSomething() || writeBack(layer, text))) {
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeDirtyEvent::LayerList{layer},
                                                LayerTreeOperation::clearSingleCache);
        // The frame fits the text as it is now, and the selection's rows are drawn again (eye open).
        if (board && board->selectProvider->isSelected()) board->redrawOverLayer(board->selectProvider->selected);
        else eventBus().fireNew<CanvasDirtyEvent>();
    } else if (board) {
        // Blank, or only marks that show nothing.
        layer->setSelected(true);
        board->selectProvider->addLayer(layer);
        EventDispatcher::dispatch(DeleteLayerEvent(), this);
    }
    letGo();
    rebuild();
}

bool CustomTextFieldWidget::writeBack(const std::shared_ptr<TextLayer>& layer, const QString& text) {
    const QString before = layer->text;
    if (!LayerTextOperation::editTexts({layer}, [&text](TextLayer& t) { return t.setText(text); })) return true;
    // A text that draws nothing would be a layer of no size, which only the layer list reaches and
    // nothing can edit: it keeps what it had. Letters that no font has are told; marks that show
    // nothing (joiners, zero-width spaces) make a text as blank as spaces do.
    if (!layer->path.isEmpty()) return true;
    const bool lacksFonts = layer->lettersWithoutFont > 0;
    layer->setText(before);
    if (!lacksFonts) return false;
    UserNotice::showError(StringExt::localString(QStringLiteral("NO_LETTER_OF_THE_TEXT_IS_IN_A_FONT")));
    return true;
}

void CustomTextFieldWidget::setBoxText(const QString& text) {
    const QSignalBlocker quiet(_field);
    // A line separator starts a line of its own, with its own direction, as in the outline.
    _field->setPlainText(QString(text).replace(QChar::LineSeparator, QChar::ParagraphSeparator));
    _field->moveCursor(QTextCursor::End);
    _shownText = _field->document()->toRawText();
    _history.reset(_shownText);
    onTextChanged();
}

void CustomTextFieldWidget::recordTyping() {
    if (_replaying) return;
    _history.record(_field->document()->toRawText(), _field->textCursor().position(),
                    static_cast<BoxTextEdit*>(_field)->inserting());
}

void CustomTextFieldWidget::undoTyping() {
    if (const std::optional<TypingHistory::Edit> edit = _history.undo()) replay(*edit);
}

void CustomTextFieldWidget::redoTyping() {
    if (const std::optional<TypingHistory::Edit> edit = _history.redo()) replay(*edit);
}

void CustomTextFieldWidget::replay(const TypingHistory::Edit& edit) {
    QTextDocument* document = _field->document();
    _replaying = true;
    QTextCursor change(document);
    change.setPosition(edit.position);
    change.setPosition(edit.position + int(edit.removed.size()), QTextCursor::KeepAnchor);
    change.insertText(edit.inserted);
    _replaying = false;
    QTextCursor caret(document);
    caret.setPosition(edit.position + int(edit.inserted.size()));
    _field->setTextCursor(caret);
}

void CustomTextFieldWidget::onTextChanged() {
    if (_formatting) return;
    _formatting = true;
    // Every line a step of the outline's below the one before. Every line starts at the left,
    // whatever its direction: alignLines() moves it where the outline draws it.
    QTextBlockFormat format;
    format.setLineHeight(lineStep(), QTextBlockFormat::FixedHeight);
    format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    QTextCursor all(_field->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    // Each line reads in the direction of its first strong letter outside isolates, as the layout
    // draws it: Qt's own choice for a line counts the letters inside isolates too.
    for (QTextBlock line = _field->document()->begin(); line.isValid(); line = line.next()) {
        const Qt::LayoutDirection direction = line.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        if (line.blockFormat().layoutDirection() == direction) continue;
        QTextBlockFormat lineDirection;
        lineDirection.setLayoutDirection(direction);
        QTextCursor(line).mergeBlockFormat(lineDirection);
    }
    _field->setFont(boxFont());
    alignLines();
    _formatting = false;
    rebuild();
}

void CustomTextFieldWidget::alignLines() {
    // As the outline measures a line: by the advance of its letters, blanks included, whatever its
    // direction.
    const LayerTextAlign align = _editingLayer ? _editingLayer->align.value_or(LayerTextAlign::Left) : LayerTextAlign::Left;
    const double share = align == LayerTextAlign::Center ? 0.5 : align == LayerTextAlign::Right ? 1 : 0;
    QTextDocument* document = _field->document();
    std::vector<double> advances;
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next()) {
        document->documentLayout()->blockBoundingRect(line);  // lays the line out
        const QTextLayout* laidOut = line.layout();
        advances.push_back(laidOut && laidOut->lineCount() > 0 ? laidOut->lineAt(0).horizontalAdvance() : 0);
    }
    const double widest = advances.empty() ? 0 : *std::max_element(advances.begin(), advances.end());
    std::size_t i = 0;
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next(), ++i) {
        const double margin = share * (widest - advances[i]);
        if (line.blockFormat().leftMargin() == margin) continue;
        QTextBlockFormat indent;
        indent.setLeftMargin(margin);
        QTextCursor(line).mergeBlockFormat(indent);
    }
}

void CustomTextFieldWidget::rebuild() {
    PaintingBoard* board = Application::currentBoard();
    const bool textSelected = board && board->selectProvider->selectedTextLayer();
    const bool show = textSelected && !_editorRect.isNull() && _isEditing && _editingLayer;
    // The layer's drawing gives way to the box exactly while the box shows.
    if (_editingLayer && _editingLayer->underEditor != show) {
        _editingLayer->underEditor = show;
        eventBus().fireNew<CanvasDirtyEvent>();
    }
    if (!show) {
        clearMask();
        setVisible(false);
        return;
    }
    // The box's lines stand where the outline draws them: its first baseline on the outline's, each
    // next a step below. It holds the outline's ink and the box's lines with their letters and
    // caret, with the spacing above and below.
    QTextDocument* document = _field->document();
    const QPointF baseline = firstBaseline();
    const QTextBlock first = document->begin();
    document->documentLayout()->blockBoundingRect(first);  // lays the line out
    QTextFrame* root = document->rootFrame();
    QTextFrameFormat frame = root->frameFormat();
    const QTextLine line = first.layout()->lineCount() > 0 ? first.layout()->lineAt(0) : QTextLine();
    const double baselineInDocument =
        line.isValid() ? first.layout()->position().y() + line.y() + line.ascent() - frame.topMargin() : 0;
    const QFontMetricsF metrics(boxFont());
    const int lines = std::max(1, document->blockCount());
    const double documentTop = baseline.y() - baselineInDocument;
    const double lastBaseline = baseline.y() + (lines - 1) * lineStep();
    const double inkTop = std::min(_editorRect.top(), baseline.y() - metrics.ascent());
    const double inkBottom = std::max(_editorRect.bottom(), lastBaseline + metrics.descent());
    // Within what a widget can measure, whatever the text's size.
    const auto bounded = [](double v) { return std::isfinite(v) ? std::clamp(v, -kLargestBox, kLargestBox) : 0.0; };
    const double top = bounded(std::floor(std::min(inkTop - kPaddingTop, documentTop)) - 1);
    const double bottom =
        bounded(std::ceil(std::max(inkBottom + kPaddingBottom, documentTop + lines * lineStep())) + 1);
    const double left = bounded(std::floor(std::min(_editorRect.left(), baseline.x())) - 1);
    const double minimum = _editorRect.width() + 10 * _marginScale;
    const double width = bounded(std::max(std::clamp(getTextSizeW(boxText()), minimum, 5 * minimum),
                                          std::ceil(_editorRect.right()) + 1 - left));
    const QRect boxRect(QPoint(int(left), int(top)), QSize(int(std::ceil(width)), int(bottom - top)));
    frame.setTopMargin(std::clamp(bounded(documentTop) - (top + 1), 0.0, kLargestBox));
    frame.setLeftMargin(std::clamp(bounded(baseline.x()) - (left + 1), 0.0, kLargestBox));
    frame.setRightMargin(0);
    frame.setBottomMargin(0);
    if (frame != root->frameFormat()) {
        const bool formatting = std::exchange(_formatting, true);
        root->setFrameFormat(frame);
        _formatting = formatting;
    }
    _box->setGeometry(boxRect);
    _field->setGeometry(1, 1, boxRect.width() - 2, boxRect.height() - 2);
    setMask(QRegion(boxRect));
    _box->show();
    setVisible(true);
}

bool CustomTextFieldWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // Tab neither inserts a character nor moves the focus.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            event->accept();
            return true;
        }
        // Undo and redo are the box's, never a shortcut of the design.
        const bool undo = isHistoryKey(keyEvent, {}, QKeySequence::Undo);
        const bool redo = !undo && isHistoryKey(keyEvent, Qt::ShiftModifier, QKeySequence::Redo);
        if (undo || redo) {
            if (event->type() == QEvent::KeyPress) {
                if (undo) undoTyping();
                else redoTyping();
            }
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
