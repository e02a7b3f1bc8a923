#pragma once
// The gallery's page list. A page file registers itself at start-up:
//   static const bool registered = KitGallery::addPage("Dialogs", 10, [] { return new DialogsPage; });
// Pages are listed by their order number, then by name.
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace KitGallery {

struct Page {
    QString name;
    int order = 0;
    std::function<QWidget*()> build;
};

bool addPage(const QString& name, int order, std::function<QWidget*()> build);
// Sorted by order, then name.
std::vector<Page> pages();

// A titled section of a page: a caption above a row that holds the samples.
QWidget* section(const QString& caption, const QList<QWidget*>& samples, QWidget* parent = nullptr);

}  // namespace KitGallery
