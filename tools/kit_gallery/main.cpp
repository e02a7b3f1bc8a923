// kit_gallery: shows each control of the UI kit with sample values, for developers.
//   kit_gallery [--page NAME]
#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>

#include "gallery.h"
#include "localization/locale_manager.h"
#include "theme/theme_data.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kit_gallery"));
    QCommandLineParser cli;
    cli.addHelpOption();
    QCommandLineOption pageOpt(QStringLiteral("page"), QStringLiteral("Page to open first."), QStringLiteral("name"));
    cli.addOption(pageOpt);
    // Exits the process itself for --help or an unknown option, so nothing below runs in those
    // cases.
    cli.process(app);

    kLightThemeData().applyTo(app);
    LocaleManager::instance();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Penwick UI kit gallery"));
    window.resize(1280, 800);
    // Must come before the pages are built: the colour picker page reads the main window while it
    // is being constructed.
    ModalRoute::setMainWindow(&window);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* list = new QListWidget(content);
    list->setObjectName(QStringLiteral("galleryPages"));
    list->setFixedWidth(180);
    auto* stack = new QStackedWidget(content);
    // Every page is built here, up front. Each pass adds one list entry and one stack entry, which
    // keeps list row N and stack index N the same page; the connection below relies on that.
    for (const KitGallery::Page& p : KitGallery::pages()) {
        list->addItem(p.name);
        auto* scroll = new QScrollArea(stack);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        QWidget* page = p.build();
        page->setObjectName(p.name);
        scroll->setWidget(page);
        stack->addWidget(scroll);
    }
    QObject::connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    row->addWidget(list);
    row->addWidget(stack, 1);

    auto* outer = new QHBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new EasyLoadingRoot(content, &window));

    int first = 0;
    if (cli.isSet(pageOpt)) {
        // MatchFixedString compares the whole text without regard to case, so "--page dialogs"
        // finds "Dialogs" but "--page dia" finds nothing. An unknown name leaves row 0, the page
        // with the lowest order number.
        const auto found = list->findItems(cli.value(pageOpt), Qt::MatchFixedString);
        if (!found.isEmpty()) first = list->row(found.first());
    }
    // Done after the connection, so selecting the row also switches the stack.
    if (list->count() > 0) list->setCurrentRow(first);
    window.show();
    return app.exec();
}
