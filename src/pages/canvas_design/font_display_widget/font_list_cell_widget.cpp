/*
 * Draws one row of a font list and keeps its status, star and highlight in step with the record it
 * holds. The constructor builds the child widgets once and picks the preview: a cached picture, a
 * picture being loaded, or the name set in the font's own family. refresh then derives the
 * changeable parts from the record and from FontPickerController, and runs again on each
 * setRecord. Clicks leave through the two callbacks, except those on the download button, which
 * calls the controller directly.
 */
#include "pages/canvas_design/font_display_widget/font_list_cell_widget.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/network_image/network_image_view.h"

namespace {
constexpr QSize kFontPreviewSize(200, 44);

// Preview pictures already fetched, so cells that scroll back into view show them at once.
QHash<QString, QImage>& fontPreviewCache() {
    static QHash<QString, QImage> cache;
    return cache;
}

QFont fontInFamily(const QString& family, int pixelSize) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    return f;
}

QPixmap tintedFontIcon(const QString& asset, const QColor& color, int size) {
    QImage img = QImage(asset).scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the icon's alpha and replaces its colour: a pixel at half alpha becomes
    // `color` at half alpha, and transparent pixels stay clear. This is why the image is first
    // converted to a format with alpha.
    p.fillRect(img.rect(), color);
    return QPixmap::fromImage(img);
}
}  // namespace

char16_t FontListCellWidget::starGlyph(const QString& isCollection) {
    // Only the text "0" gives the outline; an empty flag is drawn with the filled star.
    return isCollection == QLatin1String("0") ? IconFont::starOutline : IconFont::starFilled;
}

QColor FontListCellWidget::starColor(const QString& isCollection) {
    return isCollection == QLatin1String("0") ? QColor(0x5C, 0x63, 0x6A) : ThemeDataExtension::primaryYellow();
}

FontListCellWidget::FontListCellWidget(FontListData record, int index, IndexCallback onTap, IndexCallback onStar,
                                       FontPickerController* controller, QWidget* parent)
    : QPushButton(parent), _record(std::move(record)), _index(index), _controller(controller) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this, onTap] {
        // The callback gets the index given at construction, which setRecord does not change, so a
        // list that reorders its fonts needs new cells.
        if (onTap) onTap(_index);
    });
    const QString name = _record.fontName.value_or(QString());
    const QString family = _record.family.value_or(QString());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);

    _largeName = new QLabel(this);
    _largeName->setFont(fontInFamily(family, 26));
    _largeName->setStyleSheet(QStringLiteral("color: #33393F; background: transparent;"));
    _largeName->setMinimumWidth(40);
    _largeName->setText(name);
    // Clicks on the label fall through to the cell, so a tap on the name selects the font.
    _largeName->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_largeName, 1);

    const QString logo = _record.logo.value_or(QString());
    auto cached = fontPreviewCache().constFind(logo);
    if (cached != fontPreviewCache().constEnd()) {
        showPicture(*cached);
    } else if (!logo.isEmpty()) {
        // The view stays hidden until its picture arrives, so its fallback never shows.
        auto* view = new NetworkImageView(logo, QStringLiteral(":/assets/images/canvas/ic_down.png"), kFontPreviewSize, this);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->hide();
        _preview = view;
        connect(view, &NetworkImageView::loaded, this, [this, view, logo] {
            if (view->showsFallback()) return;  // the name in its own family stays
            fontPreviewCache().insert(logo, view->image());
            _largeName->hide();
            view->show();
        });
        row->insertWidget(0, view);
    }

    _progress = new QLabel(this);
    _progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _progress->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(kLightThemeData().primaryColorDark.name()));
    _check = new QLabel(this);
    _check->setFixedSize(24, 24);
    _check->setPixmap(tintedFontIcon(QStringLiteral(":/assets/images/canvas/ic_check_grey.png"), kLightThemeData().primaryColor, 24));
    _download = new QToolButton(this);
    _download->setAutoRaise(true);
    _download->setIcon(QIcon(QStringLiteral(":/assets/images/canvas/ic_down.png")));
    _download->setIconSize(QSize(24, 24));
    _download->setMinimumSize(20, 20);
    _download->setCursor(Qt::PointingHandCursor);
    connect(_download, &QToolButton::clicked, this, [this] {
        // The id is read at the click, so it belongs to the latest record. The returned future is
        // dropped because the controller announces the start and the end itself.
        if (_controller) (void)_controller->downloadFont(_record.id);
    });
    _star = new QToolButton(this);
    _star->setAutoRaise(true);
    _star->setFont(IconFont::font(24));
    _star->setFixedSize(30, 30);
    _star->setCursor(Qt::PointingHandCursor);
    connect(_star, &QToolButton::clicked, this, [this, onStar] {
        if (onStar) onStar(_index);
    });
    row->addWidget(_progress);
    row->addWidget(_check);
    row->addWidget(_download);
    row->addWidget(_star);

    _smallName = new QLabel(name, this);
    _smallName->setFont(fontInFamily(family, 12));
    _smallName->setStyleSheet(QStringLiteral("color: #92979E; background: transparent;"));
    _smallName->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_smallName);
    refresh();
}

void FontListCellWidget::showPicture(const QImage& image) {
    auto* label = new QLabel(this);
    label->setFixedSize(kFontPreviewSize);
    // The scale keeps the proportions within 200 by 44: a 400 by 100 picture becomes 176 by 44, as
    // the height is the tighter limit.
    label->setPixmap(QPixmap::fromImage(image.scaled(kFontPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _preview = label;
    _largeName->hide();
    // The row is the first item of the cell's column layout; the constructor adds it before
    // calling this, and the casts rely on that order.
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout())->insertWidget(0, label);
}

void FontListCellWidget::setRecord(FontListData record) {
    // Name text, status, star and highlight follow the new record, while the preview, the small
    // name and the fonts keep what the constructor gave them; the record must therefore describe
    // the same font.
    _record = std::move(record);
    refresh();
}

QString FontListCellWidget::statusKind() const {
    if (_record.type == QStringLiteral("collect")) return {};
    // A running download is tested before a finished one, so a name found in both lists shows its
    // progress.
    if (FontPickerController::checkFontDownloading(_record.fontName)) return QStringLiteral("progress");
    if (FontPickerController::checkFontDownloaded(_record.fontName)) return QStringLiteral("downloaded");
    return QStringLiteral("download");
}

void FontListCellWidget::refresh() {
    _largeName->setText(fontMetrics().elidedText(_record.fontName.value_or(QString()), Qt::ElideRight, 10000));
    const QString kind = statusKind();
    _progress->setVisible(kind == QLatin1String("progress"));
    _check->setVisible(kind == QLatin1String("downloaded"));
    _download->setVisible(kind == QLatin1String("download"));
    if (kind == QLatin1String("progress") && _controller)
        _progress->setText(FontPickerController::progressText(_controller->getFontDownloadedProgress(_record.fontName)));
    _star->setText(IconFont::glyph(starGlyph(_record.isCollection)));
    _star->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                             .arg(starColor(_record.isCollection).name()));
    // Two empty optionals compare equal, so the test for a current name keeps an unnamed record
    // from lighting up when no font is chosen.
    const bool lit = _controller && _controller->currentFontName && _record.fontName == _controller->currentFontName;
    if (lit != _highlighted) {
        _highlighted = lit;
        update();
    }
}

void FontListCellWidget::paintEvent(QPaintEvent*) {
    // The base class is not called, so no button frame or text is drawn; the visible parts are
    // child widgets above this background.
    QPainter p(this);
    if (_highlighted) p.fillRect(rect(), ThemeDataExtension::primaryColor10());
    else if (underMouse()) p.fillRect(rect(), QColor(0, 0, 0, 8));
}
