#pragma once
// The save-to-cloud dialog: the folder column (title, new-folder glyph, rows, the inline name
// editor of a new folder), the files of the selected folder as a paged grid of cards, and the file
// name field with the save button. Everything it does is the controller's; it makes one controller
// per dialog and registers it by type while open.
#include <QList>
#include <QPointer>
#include <optional>

#include "foundation/manager/ai_info_manager.h"
#include "pages/save/save_production_controller.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

class SaveProductionWidget : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1050;
    static constexpr int kHeight = 686;

    SaveProductionWidget(std::optional<QList<ImageFileInfo>> fileInfo, std::optional<int> mode, int fileType,
                         QWidget* parent = nullptr);
    ~SaveProductionWidget() override;

    // Opens the dialog as a modal kit dialog that a press outside does not close.
    static SaveProductionWidget* open(QWidget* context, int fileType, std::optional<int> mode = std::nullopt,
                                      std::optional<QList<ImageFileInfo>> fileInfo = std::nullopt);
    // The design tool bar's way in: the current design (file type 0).
    static void openForDesign(QWidget* context);
    // The AI drawing page's way in: mode 1 the image shown, mode 2 all generated images.
    static void openForAiImages(QWidget* context, const QList<ImageFileInfo>& images, int mode);

    SaveProductionController* controller() const { return _controller; }

    // Parts, for tests.
    QAbstractButton* newFolderButton() const { return _newFolder; }
    QList<QPushButton*> folderRows() const { return _rows; }
    QLineEdit* renameEditor() const { return _editor; }
    QLineEdit* fileNameField() const { return _fileName; }
    QPushButton* saveButton() const { return _save; }
    QLabel* projectLabel() const { return _project; }
    QLabel* emptyLabel() const { return _empty; }
    QWidget* fileArea() const { return _fileArea; }
    QScrollArea* fileGrid() const { return _grid; }
    QList<QWidget*> cards() const { return _cards; }
    QScrollArea* dialogScroll() const { return _dialogScroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildColumn();
    QWidget* buildPane();
    void refresh();
    void refreshFolders();
    void refreshFiles();
    void refreshBottom();
    QWidget* makeCard(const productionModel& file);
    QSize cardSize() const;

    SaveProductionController* _controller = nullptr;
    QScrollArea* _dialogScroll = nullptr;
    QAbstractButton* _newFolder = nullptr;
    QVBoxLayout* _rowsLayout = nullptr;
    QList<QPushButton*> _rows;
    QLineEdit* _editor = nullptr;
    QString _folderSignature;
    QWidget* _fileArea = nullptr;
    QStackedLayout* _fileStack = nullptr;
    QLabel* _empty = nullptr;
    QScrollArea* _grid = nullptr;
    QWidget* _gridBody = nullptr;
    QGridLayout* _gridLayout = nullptr;
    QList<QWidget*> _cards;
    int _shownGeneration = -1;
    QLabel* _project = nullptr;
    QLineEdit* _fileName = nullptr;
    QPushButton* _save = nullptr;
};
