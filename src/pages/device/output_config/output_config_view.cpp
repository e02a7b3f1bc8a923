#include "pages/device/output_config/output_config_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "core/painting_board/output_board.h"
#include "localization/string_ext.h"
#include "platform/event_bus.h"

namespace {

// Paints the current output board (mat and design) into its area.
class OutputBoardView : public QWidget {
public:
    explicit OutputBoardView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("outputBoardView")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(211, 230, 235));
        Application* app = Application::instance();
        OutputBoard* board = app ? app->getTypeBoard<OutputBoard>() : nullptr;
        if (!board) return;
        painter.setClipRect(rect());
        board->paint(painter, QSizeF(size()));
    }
};

}  // namespace

OutputConfigView::OutputConfigView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("outputConfigView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 10, 20, 10);
    _cancel = new QPushButton(StringExt::localString(QStringLiteral("CANCEL")), bar);
    _cancel->setObjectName(QStringLiteral("outputCancel"));
    _cancel->setFixedSize(120, 40);
    row->addWidget(_cancel);
    row->addStretch(1);
    column->addWidget(bar);
    _board = new OutputBoardView(this);
    column->addWidget(_board, 1);

    connect(_cancel, &QPushButton::clicked, this, [] { cancelOutput(); });
}

void OutputConfigView::cancelOutput() {
    if (Application* app = Application::instance()) {
        if (OutputBoard* board = app->getTypeBoard<OutputBoard>()) app->deleteCanvasBoardById(board->id);
        EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    }
    eventBus().fireNew<DesignEditLayerOutputDirtyEvent>();
    eventBus().fireNew<CanvasDirtyEvent>();
}
