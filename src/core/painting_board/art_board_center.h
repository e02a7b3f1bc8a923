#pragma once
// The registry of the design boards (at most eight) and the output board, and of the current one of
// each kind. The current board follows the UI session: the output session uses the output board.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/graphic/common/size_unit.h"
#include "core/painting_board/design_board.h"
#include "core/painting_board/output_board.h"

class UserInterfaceSession;

class ArtBoardCenter {
public:
    static constexpr int kMaxDesignBoards = 8;

    explicit ArtBoardCenter(QWidget* context);
    ~ArtBoardCenter();

    using Boards = std::vector<std::unique_ptr<PaintingBoard>>;

    PaintingBoard* getCurrentBoard(const UserInterfaceSession& session) const;
    std::vector<PaintingBoard*> getCurrentBoards(const UserInterfaceSession& session) const;

    // The current board of that kind (output for OutputBoard, design otherwise), or nullptr.
    template <class T>
    T* getTypeBoard() const {
        if constexpr (std::is_same_v<T, OutputBoard>) return static_cast<T*>(nth(false, outputIndex));
        else return dynamic_cast<T*>(nth(true, designIndex));
    }
    template <class T>
    std::vector<T*> getTypeBoards() const {
        std::vector<T*> out;
        for (PaintingBoard* b : kind(!std::is_same_v<T, OutputBoard>)) {
            if (auto t = dynamic_cast<T*>(b)) out.push_back(t);
        }
        return out;
    }
    // A new board of that kind; nullptr when a ninth design board is asked for.
    template <class T>
    T* createBoard(const UserInterfaceSession& session, const QByteArray& fontBytes = {}) {
        if constexpr (std::is_same_v<T, OutputBoard>) return createOutputBoard(fontBytes);
        else return static_cast<T*>(createDesignBoard(session));
    }

    // T = OutputBoard: the output index points at the last output board; DesignBoard: the design
    // index at the last design board.
    template <class T>
    void updateIndex() {
        if constexpr (std::is_same_v<T, OutputBoard>) outputIndex = int(kind(false).size()) - 1;
        else if constexpr (std::is_same_v<T, DesignBoard>) designIndex = int(kind(true).size()) - 1;
    }

    // Stores the display unit and asks for a repaint (the settings page writes the preference).
    void updateSizeUnit(SizeUnit unit);

    void changeBoardById(const QString& id, const UserInterfaceSession& session);
    void deleteBoardById(const QString& id, const UserInterfaceSession& session);
    // Disposes every board and starts again with one new, empty, current design board.
    void dispose();

    Boards boards;
    int designIndex = 0;
    int outputIndex = 0;
    // The display unit of rulers, inputs, tooltips and the mat.
    SizeUnit sizeUnit = SizeUnit::inch;

private:
    void _init();
    std::vector<PaintingBoard*> kind(bool design) const;
    PaintingBoard* nth(bool design, int index) const;
    OutputBoard* createOutputBoard(const QByteArray& fontBytes);
    DesignBoard* createDesignBoard(const UserInterfaceSession& session);

    QPointer<QWidget> _context;
};
