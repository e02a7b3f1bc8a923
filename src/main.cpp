#include <QApplication>
#include <QLabel>

// Start-up is filled in by the foundation work; this shows the window.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Penwick"));
    QWidget w;
    w.setWindowTitle(QStringLiteral("Penwick"));
    w.resize(1280, 800);
    w.show();
    return app.exec();
}
