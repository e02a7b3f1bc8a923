#pragma once
// The image conversion dialog: the kit's 900 x 660 dialog frame over a modal barrier that a press
// outside does not close, showing the main page (picture, REPLACE, the four tool tiles) or the
// edit, contours or depict page, by its controller's `showPage`.
#include <QByteArray>
#include <QPointer>
#include <QVariantMap>
#include <functional>

#include "widgets/dialog_content/dialog_common_content_widget.h"

class MainImageConversionController;
class ModalRoute;
class QScrollArea;

class MainImageConversionView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 660;

    // Opens the dialog over `context`'s window for the picture bytes. `options` may hold "type" (a
    // ConversionType: the recommended tool); `onImported` runs after something was put on the board;
    // `onClosed` runs once when the dialog has closed, whichever way. Answers the dialog's route.
    static ModalRoute* open(QWidget* context, const QByteArray& bytes, const QVariantMap& options = {},
                            std::function<void()> onImported = {}, std::function<void()> onClosed = {});

    MainImageConversionView(const QByteArray& bytes, const QVariantMap& options, std::function<void()> onImported,
                            QWidget* parent = nullptr);
    ~MainImageConversionView() override;

    MainImageConversionController* controller() const { return _controller; }
    // The page widget on show.
    QWidget* page() const { return _page; }

private:
    void rebuild();
    QWidget* buildMainPage();

    MainImageConversionController* _controller;
    QScrollArea* _scroll = nullptr;
    QPointer<QWidget> _page;
};
