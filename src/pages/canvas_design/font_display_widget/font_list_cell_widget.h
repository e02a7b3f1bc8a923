#pragma once
// One font of the online and favourites lists: the preview (the "logo" picture, else the name in
// the font's own family), the download state, the favourite star and the name in small type.
#include <QPushButton>
#include <functional>

#include "core/metadata/fontlist_model.h"

class FontPickerController;
class QLabel;
class QStackedWidget;
class QToolButton;

class FontListCellWidget : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 84;
    using IndexCallback = std::function<void(int)>;

    FontListCellWidget(FontListData record, int index, IndexCallback onTap, IndexCallback onStar,
                       FontPickerController* controller, QWidget* parent = nullptr);

    // New state of the same record (flag, download state, highlight).
    void setRecord(FontListData record);
    const FontListData& record() const { return _record; }

    // What the status shows now: "progress", "downloaded", "download" or "" (a system favourite).
    QString statusKind() const;
    QLabel* progressLabel() const { return _progress; }
    QToolButton* downloadButton() const { return _download; }
    QToolButton* starButton() const { return _star; }
    QLabel* nameFallback() const { return _largeName; }
    bool highlighted() const { return _highlighted; }

    // The star's glyph and colour for a favourite flag.
    static char16_t starGlyph(const QString& isCollection);
    static QColor starColor(const QString& isCollection);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void refresh();
    void showPicture(const QImage& image);
    FontListData _record;
    int _index;
    FontPickerController* _controller;
    bool _highlighted = false;
    QWidget* _preview = nullptr;
    QLabel* _largeName = nullptr;
    QLabel* _smallName = nullptr;
    QLabel* _progress = nullptr;
    QLabel* _check = nullptr;
    QToolButton* _download = nullptr;
    QToolButton* _star = nullptr;
};
