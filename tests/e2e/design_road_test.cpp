// The design page as a user meets it in the running application: a long message reads whole in its
// toast, the LAYERS panel lists the open board's layers again after signing out and back in, and the
// canvas shortcuts work again after a refused import and a refused save.
#include "road_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/graphic/operation/layer_common_operation.h"
#include "core/provider/select_provider.h"
#include "core/utils/user_notice.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/save/save_production_widget.h"
#include "route/app_pages.h"
#include "support/test_util.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

class DesignRoad : public RoadTest {
protected:
    // The rows the LAYERS panel shows, top row first.
    std::vector<LayerPtr> panelRows() const {
        std::vector<LayerPtr> out;
        LayerTreeView* panel = designPage() ? designPage()->findChild<LayerTreeView*>() : nullptr;
        if (!panel || !panel->isVisible()) return out;
        for (int i = 0; i < panel->list()->rowCount(); ++i)
            if (LayerTile* t = panel->tile(i)) out.push_back(t->entry().layerData);
        return out;
    }
    void TearDown() override {
        LayerCommonOperation::setFilePicker(nullptr);
        RoadTest::TearDown();
    }
    // A file picker in a window of its own, as the system's is: it answers the path typed into it
    // once Return goes down there, and closes at once.
    void useWindowPicker() {
        LayerCommonOperation::setFilePicker([this](const QStringList&) {
            auto promise = std::make_shared<QPromise<std::optional<QString>>>();
            promise->start();
            picker = new QDialog(run->window());
            picker->setAttribute(Qt::WA_DeleteOnClose);
            auto* path = new QLineEdit(picker);
            path->setObjectName(QStringLiteral("path"));
            (new QVBoxLayout(picker))->addWidget(path);
            QObject::connect(path, &QLineEdit::returnPressed, picker, [promise, path, dialog = picker.data()] {
                promise->addResult(std::optional<QString>(path->text()));
                promise->finish();
                dialog->close();
            });
            picker->open();
            return promise->future();
        });
    }
    // Ctrl with `key` where the keyboard is, as a user presses it.
    static void ctrl(Qt::Key key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, key, Qt::ControlModifier);
    }
    // The canvas takes the keys after a click on an empty spot: Ctrl+A selects everything, Ctrl+S
    // opens the save dialog, which is answered here.
    SaveProductionWidget* shortcutsWork() {
        clickOnCanvas(canvas()->canvas()->rect().bottomRight() - QPointF(40, 40));
        EXPECT_TRUE(board()->selectProvider->selected.empty());
        ctrl(Qt::Key_A);
        EXPECT_TRUE(testutil::waitUntil([&] { return board()->selectProvider->selected.size() == 2; }))
            << "Ctrl+A selected " << board()->selectProvider->selected.size();
        ctrl(Qt::Key_S);
        SaveProductionWidget* save = nullptr;
        EXPECT_TRUE(testutil::waitUntil([&] { return (save = openPage<SaveProductionWidget>()) != nullptr; }))
            << "Ctrl+S opened no save dialog";
        return save;
    }

    QPointer<QDialog> picker;
};

}  // namespace

TEST_F(DesignRoad, aLongToastReadsWholeAndThePanelFollowsTheBoardAfterSigningInAgain) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());
    const std::vector<LayerPtr> drawn{ellipse, rectangle};
    ASSERT_TRUE(testutil::waitUntil([&] { return panelRows() == drawn; })) << panelRows().size() << " rows";

    // The design page's own messages, and one as long as a sentence.
    for (const QString& message : {roadText("THE_FILE_FORMAT_IS_INCORRECT"), roadText("TASK_EXECUTION_ERROR"),
                                   QStringLiteral("The selected shapes could not be welded into one outline: "
                                                  "their paths hold points that are not numbers")}) {
        UserNotice::showError(message);
        ASSERT_TRUE(testutil::waitUntil([&] {
            return EasyLoading::currentText() == message && EasyLoading::contentWidget() &&
                   EasyLoading::contentWidget()->isVisible();
        }));
        EXPECT_EQ(EasyLoading::shownText(), message);
        QWidget* box = EasyLoading::contentWidget();
        EXPECT_GT(box->width(), QFontMetrics(box->font()).horizontalAdvance(message)) << message.toStdString();
    }
    shot(QStringLiteral("long-toast"));
    EasyLoading::dismiss(false);

    ASSERT_NO_FATAL_FAILURE(signOut());
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    shot(QStringLiteral("signed-in-again"));
    EXPECT_TRUE(testutil::waitUntil([&] { return panelRows() == drawn; })) << panelRows().size() << " rows";
}

TEST_F(DesignRoad, theCanvasShortcutsWorkAfterARefusedImportAndARefusedSave) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());
    const QString big = root.filePath(QStringLiteral("big.svg"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(int(LayerCommonOperation::kMaxImportBytes) + 1, ' '));
    }
    useWindowPicker();

    // Ctrl+I, a file too big for the design: the picker closes as Return goes down, and the window
    // system drops the key's release with the picker's window.
    clickOnCanvas(canvas()->canvas()->rect().bottomRight() - QPointF(40, 40));
    ctrl(Qt::Key_I);
    ASSERT_TRUE(testutil::waitUntil([&] { return picker && picker->isVisible(); }));
    activate(picker);
    auto* path = picker->findChild<QLineEdit*>(QStringLiteral("path"));
    path->setFocus();
    QTest::keyClicks(path, big);
    QTest::keyPress(path, Qt::Key_Return);
    ASSERT_TRUE(testutil::waitUntil([&] { return !picker || !picker->isVisible(); }));
    ASSERT_TRUE(testutil::waitUntil([&] { return EasyLoading::currentText() == roadText("THE_FILE_CANNOT_BE_LARGER_THAN_5_MB"); }));
    shot(QStringLiteral("import-refused"));
    SaveProductionWidget* save = shortcutsWork();
    ASSERT_TRUE(save);

    // A save refused for its empty name; the dialog stays until its close glyph.
    ASSERT_TRUE(testutil::waitUntil([&] { return !save->controller()->folders.isEmpty(); }));
    QLineEdit* name = save->fileNameField();
    click(name);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Backspace);
    ASSERT_TRUE(name->text().isEmpty());
    click(save->saveButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return EasyLoading::currentText() == roadText("THE_FILE_NAME_CANNOT_BE_EMPTY"); }))
        << EasyLoading::currentText().toStdString();
    shot(QStringLiteral("save-refused"));
    QPointer<SaveProductionWidget> guard(save);
    click(save->closeButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    save = shortcutsWork();
    ASSERT_TRUE(save);
    shot(QStringLiteral("save-again"));
    click(save->closeButton());
}
